// The sample game's NPC services (see sample_npc_services.h).

#include "tools/samplegame/sample_npc_services.h"

namespace samplegame {

// The whole table is one literal built from adjacent strings, so each key needs its own CR-LF or
// it would run into the next key. The codes are written out again elsewhere: 2200 to 2204 as
// constants in the header, and all twelve in the icon list of sample_screens.cpp, which paints one
// Shape\Item picture per code. A new or renumbered item has to be changed there too.
std::string SampleNpcServiceItems() {
  // Each name is a text id that NpcServiceNameTexts must define: 948040 to 948045 for the goods
  // and cards, 948021 to 948026 for the orbs and materials. Cards 2202, 2203 and 2204 share
  // use_magic_id 7, while 2205 has 1.
  return "; Goods the service NPC sells under a name: a cheap seal whose price rounds to nothing at\r\n"
         "; the NPC's rate, and a banner.\r\n"
         "[item]\r\ncode = 2200\r\nname = 948040\r\ncost = 3\r\nsell = 1\r\n"
         "[item]\r\ncode = 2201\r\nname = 948041\r\ncost = 5000\r\nsell = 100\r\n"
         "; A soldier card the services level, rename and charge for, the robot's charm card and\r\n"
         "; the card a level-up makes.\r\n"
         "[item]\r\ncode = 2202\r\nname = 948042\r\ntype = 0x2000\r\ntype2 = 0x100000\r\nsell = 50\r\nuse_magic_id = 7\r\n"
         "[item]\r\ncode = 2203\r\nname = 948043\r\ntype2 = 0x400000\r\nsell = 20\r\nuse_magic_id = 7\r\n"
         "[item]\r\ncode = 2204\r\nname = 948044\r\ntype = 0x2000\r\nsell = 80\r\nuse_magic_id = 7\r\n"
         "; A war-horse card whose kind the conversion takes (its records name kind 1).\r\n"
         "[item]\r\ncode = 2205\r\nname = 948045\r\ntype = 0x2000\r\nsell = 60\r\nuse_magic_id = 1\r\n"
         "; The conversion and exchange targets, their material and the soul crystal.\r\n"
         "[item]\r\ncode = 48721\r\nname = 948021\r\nsell = 1\r\n"
         "[item]\r\ncode = 48722\r\nname = 948022\r\nsell = 1\r\n"
         "[item]\r\ncode = 48723\r\nname = 948023\r\nsell = 1\r\n"
         "[item]\r\ncode = 48724\r\nname = 948024\r\nsell = 1\r\n"
         "[item]\r\ncode = 48725\r\nname = 948025\r\nsell = 1\r\n"
         "[item]\r\ncode = 5890\r\nname = 948026\r\nsell = 1\r\n";
}

// These records lean on the other tables: shop 61 lists items 2200 and 2201 from
// SampleNpcServiceItems, and shop 62 reaches its destinations through teleport_id 2, the code of
// the record in SampleNpcServiceTeleports. Changing a number on one side breaks the link.
std::string SampleNpcServiceShops() {
  // In each record ShopName and boss_name carry the same text id, so a rename touches both. Shops
  // 78 and 63 have different names but share the greeting 948006. The backdrop BG_Store.jpg and
  // the keeper and face pictures numbered 101 are made in sample_screens.cpp.
  return "; The service NPC (shop 61): goods under a name and the services of the bag.\r\n"
         "[shop]\r\ncode = 61\r\nShopName = 948001\r\nShopType = 3\r\nitem = 2200,2201\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 948001\r\nboss_msg = 948002\r\n"
         "; The ferryman (shop 62) with his seven destinations.\r\n"
         "[shop]\r\ncode = 62\r\nShopName = 948003\r\nShopType = 11\r\nteleport_id = 2\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 948003\r\nboss_msg = 948004\r\n"
         "; The road's organisation NPC (shop 78): its entrance of kind 9 offers the organisation bar.\r\n"
         "[shop]\r\ncode = 78\r\nShopName = 948007\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 948007\r\nboss_msg = 948006\r\n"
         "; The city lord (shop 64): his entrance of kind 8 runs the home city.\r\n"
         "[shop]\r\ncode = 64\r\nShopName = 948008\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 948008\r\nboss_msg = 948009\r\n"
         "; The organisation's NPC (shop 63).\r\n"
         "[shop]\r\ncode = 63\r\nShopName = 948005\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 948005\r\nboss_msg = 948006\r\n";
}

// All seven destinations sit in one record, as repeated data lines under code 2, the number the
// ferryman's shop names.
std::string SampleNpcServiceTeleports() {
  // Reading the third line, 948012,300,1,10,7: the place named by text 948012 costs 300 and lands
  // on stage 1 at cell 10,7. Each line adds 100 to the fare and one to the first cell coordinate,
  // ending at 700 and cell 14,7.
  return "; The ferryman's destinations: name, fare, stage and cell.\r\n"
         "[teleport]\r\ncode = 2\r\n"
         "data = 948010,100,1,8,7\r\ndata = 948011,200,1,9,7\r\ndata = 948012,300,1,10,7\r\n"
         "data = 948013,400,1,11,7\r\ndata = 948014,500,1,12,7\r\ndata = 948015,600,1,13,7\r\n"
         "data = 948016,700,1,14,7\r\n";
}

// The record finds its card by kind, not by item code: dov_type 7 equals the use_magic_id of card
// 2202. If that value changes in SampleNpcServiceItems, this one must follow.
std::string SampleJobUpTable() {
  // Each new_job line is a pair, the resulting item first and its material second: 2204 takes
  // 48725, and 48721 takes 5890.
  return "; The soldier card 2202 (use_magic_id 7) rises to 2204 with one refining stone, or to the\r\n"
         "; red orb with a soul crystal.\r\n"
         "[CNPCJobUp]\r\ncode = 1\r\ndov_type = 7\r\nlevel = 1\r\nnew_job = 2204, 48725\r\nnew_job = 48721, 5890\r\n";
}

// ScreenNameTexts appends this list to the other windows' lists without removing repeated ids, so
// an id should be named in one list only. The soldier and organisation windows rely on some
// entries here, such as 20145 to 20148, 20486 and 20670 to 20672.
const std::vector<SampleText>& NpcServiceNameTexts() {
  // The %s and %d marks must keep their kind and order: 5000335 takes a number and then three
  // strings. The fee of 500,000 is spelled out in words in both 5000440 and 5000442, so a new fee
  // means editing both.
  static const std::vector<SampleText> texts = {
      {948001, "雜貨商"}, {948002, "要辦甚麼事呢？"}, {948003, "船夫"}, {948004, "要去哪裡？"},
      {948005, "組織使者"}, {948006, "歡迎加入組織。"}, {948007, "組織官"}, {948008, "城主"}, {948009, "城裡的事都可以找我商量。"},
      {948010, "北港"}, {948011, "南港"}, {948012, "東島"}, {948013, "西島"}, {948014, "漁村"},
      {948015, "山城"}, {948016, "古都"},
      {948021, "赤兔寶珠"}, {948022, "青龍寶珠"}, {948023, "白虎寶珠"}, {948024, "玄武寶珠"},
      {948025, "精煉石"}, {948026, "魂晶"},
      {948040, "小印"}, {948041, "軍旗"}, {948042, "小兵卡"}, {948043, "符咒卡"}, {948044, "精兵卡"}, {948045, "戰馬卡"},
      {33, "等級"}, {20030, "返回"}, {20145, "購買物品"}, {20146, "出售卡片"}, {20147, "恢復體力"}, {20148, "兵種升級"},
      {20253, "搭船"}, {20260, "請輸入名稱"}, {20409, "等級 %d 以上才能建立軍團。"}, {20410, "主城屬於別的勢力，不能建立軍團。"},
      {20411, "你已經在軍團裡了。"}, {20412, "建立軍團要有 %d 以上的金錢。"}, {20741, "建立軍團要有 %d 以上的功勳。"},
      {20413, "建立軍團"}, {20416, "請輸入軍團名稱"},
      {20417, "軍團名稱："}, {20486, "更改名稱"}, {20490, "材料：%s"}, {20492, "這張卡片沒有使用中。"},
      {20493, "等級需要 %d 以上。"}, {20494, "背包裡沒有需要的材料。"}, {20522, "確定要出售嗎？"},
      {20556, "%s（%d）"}, {20557, "請選擇目的地"}, {20594, "組織"}, {20595, "前往組織據點"}, {20647, "組織事務"},
      {20664, "組織選項"}, {20665, "選擇角色"}, {20666, "請選擇要辦的事"}, {20668, "加入組織"},
      {20669, "退出組織"}, {20670, "功勳"}, {20671, "聲望"}, {20672, "人數"},
      {20681, "身分：%s  %d / %d"}, {20712, "確定要出售選擇的物品嗎？"}, {20820, "開放：%s"},
      {21328, "這件物品已被鎖定。"}, {24451, "城戰"},
      {5000028, "放入物品"}, {5000029, "得到物品"}, {5000048, "機器人升級"}, {5000049, "機器人改名"},
      {5000050, "機器人恢復"}, {5000051, "機器人免費"}, {5000052, "成功率"}, {5000071, "這張符咒卡沒有使用中。"},
      {5000072, "符咒卡等級需要 %d 以上。"}, {5000073, "可升級的兵種"}, {5000074, "背包裡沒有升級材料。"},
      {5000075, "確定要出售符咒卡嗎？"}, {5000076, "請輸入符咒卡名稱"}, {5000330, "特殊服務"},
      {5000332, "選擇轉換目標"}, {5000335, "將 %d 級的%s「%s」轉換成%s嗎？"}, {5000353, "機器人轉換"},
      {5000354, "這件物品不能轉換。"}, {5000355, "這件物品沒有使用中。"}, {5000357, "物品等級不足。"},
      {5000361, "轉換後物品的等級會保留。"}, {5000434, "請選擇轉換目標。"}, {5000438, "開始服務"},
      {5000439, "確定要為「%s」服務嗎？"}, {5000440, "把要服務的物品從背包拖到下方的格子，每次收費五十萬。"},
      {5000441, "請選擇兌換目標。"}, {5000442, "金錢不足五十萬。"}, {5000443, "這件物品不能服務。"},
      {5000445, "選擇兌換目標"}, {5000446, "開始兌換"}, {5000447, "確定要兌換%s嗎？"},
      {5000448, "四個精煉石加上魂晶可以兌換一顆寶珠。"}, {5000449, "材料不足。"}, {5000450, "背包已滿。"},
      {5000452, "請先放入物品。"}, {20247, "身上裝備"}, {24210, "兵種"}, {24211, "忠誠"}, {24212, "統率"}, {20250, "回到主城"}, {20251, "付費回城"},
  };
  // The static list is built on the first call and lives until the program ends, so callers may
  // keep the reference.
  return texts;
}

}  // namespace samplegame
