// The sample game's incarnation cards (see sample_cards.h).

#include "tools/samplegame/sample_cards.h"

#include <cstdio>

namespace samplegame {

namespace {

// Per card: rank and one bonus key with its value.
struct SampleCardRow {
  int rank;
  const char* key;
  int value;
};
constexpr SampleCardRow kSampleCardRows[kSampleCardCount] = {
    {1, "HP", 30},         {2, "MP", 20},        {3, "AttackPower", 12}, {4, "Defense", 8},
    {0, "add_hit", 5},     {1, "add_miss", 4},   {2, "HP", 40},          {3, "MP", 35},
    {6, "AttackPower", 20}, {0, "Defense", 3},   {1, "add_hit", 7},      {2, "add_miss", 6},
};

std::string SampleCardCollection() {
  std::string s = "; The sample cards: ids and NPCs 2150..2161, faces 1..12 (the fourth shows its NPC face).\r\n";
  for (int i = 0; i < kSampleCardCount; ++i) {
    const SampleCardRow& r = kSampleCardRows[i];
    char block[256];
    std::snprintf(block, sizeof block,
                  "[CardCollection]\r\nid = %d\r\nname = %d\r\nicon = %d\r\nnpc_id = %d\r\nrank = %d\r\n%s = %d\r\n",
                  kSampleCardFirstId + i, 947001 + i, i + 1 == kSampleCardNoFace ? 999 : i + 1,
                  kSampleCardFirstId + i, r.rank, r.key, r.value);
    s += block;
    // The first card's preview rides with its character's weapon and shield.
    if (i == 0) s += "equip_weapon = 1\r\nequip_shield = 1\r\nequip_horse = 1\r\n";
  }
  return s;
}

std::string SampleCardGroups() {
  return "; Two groups: the four guardians and the pair the road's player completes.\r\n"
         "[CardGroup]\r\nid = 1\r\nname = 947020\r\ncard0 = 2150\r\ncard1 = 2151\r\ncard2 = 2152\r\ncard3 = 2153\r\n"
         "HP = 100\r\n"
         "[CardGroup]\r\nid = 2\r\nname = 947021\r\ncard0 = 2150\r\ncard1 = 2151\r\nMP = 50\r\nadd_hit = 3\r\n";
}

}  // namespace

void AddSampleCardFiles(std::vector<paktool::Entry>* entries) {
  entries->push_back({"data\\CardCollection.txt", SampleCardCollection()});
  entries->push_back({"data\\CARDGROUP.txt", SampleCardGroups()});
}

std::string SampleCardCharacters() {
  return "; The first card's character: a rider with a spear (pose 3) and a shield.\r\n"
         "[character]\r\ncode = 2150\r\nname = 947001\r\nlevel = 30\r\nequip_weapon = 15620\r\n"
         "equip_horse = 15621\r\nequip_shield = 15622\r\n";
}

std::string SampleCardItems() {
  return "; The card window's items: the refine materials, the soul stone and the incarnation jade.\r\n"
         "[item]\r\ncode = 15600\r\nname = 947030\r\nsell = 1\r\n"
         "[item]\r\ncode = 15601\r\nname = 947031\r\nsell = 1\r\n"
         "[item]\r\ncode = 15602\r\nname = 947032\r\nsell = 1\r\n"
         "[item]\r\ncode = 15603\r\nname = 947033\r\nsell = 1\r\n"
         "[item]\r\ncode = 15604\r\nname = 947034\r\nsell = 1\r\n"
         "[item]\r\ncode = 15605\r\nname = 947035\r\nsell = 1\r\n"
         "[item]\r\ncode = 15606\r\nname = 947036\r\nsell = 1\r\n"
         "[item]\r\ncode = 15492\r\nname = 947037\r\nsell = 1\r\n"
         "[item]\r\ncode = 15620\r\nname = 947038\r\nwid = 3001\r\nwait_type = 2\r\n"
         "[item]\r\ncode = 15621\r\nname = 947039\r\nwid = 3002\r\n"
         "[item]\r\ncode = 15622\r\nname = 947040\r\nwid = 3003\r\n";
}

const std::vector<SampleText>& CardNameTexts() {
  static const std::vector<SampleText> texts = {
      {947001, "青龍"}, {947002, "白虎"}, {947003, "朱雀"}, {947004, "玄武"}, {947005, "麒麟"}, {947006, "鳳凰"},
      {947007, "貔貅"}, {947008, "饕餮"}, {947009, "應龍"}, {947010, "白澤"}, {947011, "畢方"}, {947012, "九尾"},
      {947020, "四聖獸"}, {947021, "龍虎雙星"},
      {947030, "白色魂石"}, {947031, "綠色魂石"}, {947032, "藍色魂石"}, {947033, "紫色魂石"}, {947034, "橙色魂石"},
      {947035, "紅色魂石"}, {947036, "換魂石"}, {947037, "化身玉"},
      {947038, "青龍槍"}, {947039, "青龍駒"}, {947040, "青龍盾"},
      {5005298, "提升"}, {5005299, "降低"}, {5005354, "操作太頻繁，請稍候。"},
      {5005371, "化身卡收藏"}, {5005372, "卡片組合"}, {5005373, "卡片煉化"}, {5005374, "換魂"},
      {5005375, "商城"}, {5005376, "變身"},
      {5005379, "白色"}, {5005380, "綠色"}, {5005381, "藍色"}, {5005382, "紫色"}, {5005383, "橙色"},
      {5005384, "品質："}, {5005385, "用化身玉變身"}, {5005386, "比較"}, {5005387, "化身開關"},
      {5005399, "已完成"}, {5005400, "未完成"}, {5005401, "煉化記錄"}, {5005402, "煉化結果"},
      {5005403, "材料"}, {5005404, "數量 %d"}, {5005405, "材料種類"}, {5005407, "化身屬性"},
      {5005412, "顯示屬性"}, {5005413, "換魂記錄"}, {5005414, "換魂需要十個%s。"}, {5005415, "紫色品質以上的化身可以換魂。"},
      {5005416, "需要"}, {5005417, "套用"}, {5005422, "確定用化身玉變身嗎？"}, {5005432, "煉化完畢。"},
      {5005433, "材料不足，自動煉化停止。"}, {5005434, "停止煉化"}, {5005435, "確定用%s %d個換魂嗎？"},
      {5005436, "確定套用新的化身卡嗎？"}, {5005437, "%s換成了%s。"}, {5005438, "換魂得到%s。"},
      {5005439, "換魂得到%s，返還%s。"},
      {5005469, "一、每次煉化用十個同色魂石。#二、煉化出的卡片放入收藏。#三、材料不足時自動煉化停止。"},
      {5005470, "一、紫色品質以上的化身才能換魂。#二、每次換魂用十個換魂石。#三、換魂後可以套用新的卡片。"},
      {5005482, "請先選擇已擁有的卡片。"}, {20941, "全部"}, {20128, "完成"}, {24511, "%s抗性"},
      {5050024, "%s技能"}, {24046, "爆擊"}, {24230, "機率"},
  };
  return texts;
}

// The pages' panels are parchment, as the pages write on them in dark ink (colour 9): each
// panel holds every text its page writes beside it, so none lands on the bare window.
// The card frames (KS05_*) carry the black card names under the faces, the show button (ks06)
// its black caption: none is darker than a middle grey.
// Edit13 carries the cards' dark filter names and the soul upgrade's white one: a middle slate
// (Rgb 96, 100, 110) keeps both readable.
constexpr unsigned short kCardParchment = 0xD634, kCardParchmentRow = 0xE6D7, kCardTabBar = 0xCDD1,
                         kCardEditBox = 0x632D;

// The rank frames carry the card's name in black (the collection's cells and the mall's pools):
// the violet of rank 3 is a light one (luma above 130), on which black reads 6:1.
std::vector<SampleCardPanel> SampleCardPanels() {
  std::vector<SampleCardPanel> p = {
      {"Shape\\Menu\\ks02.shp", 370, 420, kCardParchment},
      {"Shape\\Menu\\ks03.shp", 520, 420, kCardParchment},     {"Shape\\Menu\\ks09.shp", 900, 400, kCardParchment},
      {"Shape\\Menu\\ks10_2.shp", 540, 170, kCardParchmentRow}, {"Shape\\Menu\\ks11.shp", 880, 400, kCardParchment},
      {"Shape\\Menu\\ks13.shp", 880, 400, kCardParchment},     {"Shape\\Menu\\ks14_0.shp", 20, 20, 0x4A69},
      {"Shape\\Menu\\KS05_1.shp", 84, 97, 0x8410},             {"Shape\\Menu\\KS05_2.shp", 84, 97, 0x07E0},
      {"Shape\\Menu\\KS05_3.shp", 84, 97, 0x6CBF},             {"Shape\\Menu\\KS05_4.shp", 84, 97, 0x801F},
      {"Shape\\Menu\\KS05_5.shp", 84, 97, 0xFC00},             {"Shape\\Menu\\KS05_6_1.shp", 84, 97, 0x6B6D},
      {"Shape\\Menu\\KS05_7.SHP", 84, 4, 0xFFE0},              {"Shape\\Menu\\Edit13.SHP", 90, 20, kCardEditBox},
      {"Shape\\Menu\\ks06_1.SHP", 64, 28, 0xBDD7},             {"Shape\\Menu\\ks06_2.SHP", 64, 28, 0x9CD3},
      {"Shape\\Mag\\Effect\\Dot\\E0001.SHP", 3, 3, 0xFFE0},   {"Shape\\Mag\\Effect\\Dot\\A0001.SHP", 3, 3, 0xFFFF},
  };
  for (int k = 1; k <= 4; ++k) {
    p.push_back({"Shape\\Menu\\ks01_" + std::to_string(k) + ".shp", 970, 40, kCardTabBar});
    p.push_back({"Shape\\Menu\\ks12_" + std::to_string(k) + ".shp", 34, 34, static_cast<unsigned short>(0x2104 * k)});
  }
  // Each card's standing figure. The jade's and the soul stones' icons and the first card's rider
  // are drawn with the screens' pictures.
  for (int i = 0; i < kSampleCardCount; ++i)
    p.push_back({"Shape\\NPCBody\\" + std::to_string(kSampleCardFirstId + i) + "\\w01\\w0001.shp", 40, 80,
                 static_cast<unsigned short>(0x0841 * static_cast<unsigned>(i + 3))});
  // The fourth card's NPC face, which stands in for its own; the other cards show the job faces
  // 1..12 the screens draw.
  char name[48];
  std::snprintf(name, sizeof name, "Shape\\Face\\NPC\\%03d.shp", kSampleCardFirstId + kSampleCardNoFace - 1);
  p.push_back({name, 50, 50, static_cast<unsigned short>(0x1111 * static_cast<unsigned>(kSampleCardNoFace))});
  return p;
}

}  // namespace samplegame
