// The sample game's organisation roles, role card and organisation war texts (see sample_org.h).

#include "tools/samplegame/sample_org.h"

namespace samplegame {

std::string SampleSoulSetTable() {
  // role = four groups of character code, card value, required value, merit, money.
  return "; The roles of stage 1: two for jobs 1, 2 and 5, two for the others.\r\n"
         "[SoulSet]\r\ncode = 1\r\nmap_code = 1\r\n"
         "role = 2400,1,0,500,10000,2401,2,0,800,20000,2402,3,10,500,10000,2403,4,30,1200,50000\r\n"
         "battle_map_pos = 10,10\r\nbattle_pos_1 = 8,8\r\nbattle_pos_2 = 12,12\r\n";
}

std::string SampleOrgItems() {
  return "; The organisation role card.\r\n"
         "[item]\r\ncode = 5054\r\nname = 952001\r\nsell = 1\r\n";
}

std::string SampleOrgCharacters() {
  return "; The four roles' characters (the role cards name them).\r\n"
         "[character]\r\ncode = 2400\r\nname = 952010\r\nlevel = 50\r\n"
         "[character]\r\ncode = 2401\r\nname = 952011\r\nlevel = 50\r\n"
         "[character]\r\ncode = 2402\r\nname = 952012\r\nlevel = 50\r\n"
         "[character]\r\ncode = 2403\r\nname = 952013\r\nlevel = 50\r\n";
}

std::string SampleOrgWarShop() {
  return "; The organisation-war NPC's service (shop 79, the road's war NPC).\r\n"
         "[shop]\r\ncode = 79\r\nShopName = 959000\r\n"
         "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 959000\r\nboss_msg = 959001\r\n";
}

const std::vector<SampleText>& OrgNameTexts() {
  static const std::vector<SampleText> texts = {
      {952001, "職位卡"}, {952010, "護衛"}, {952011, "將軍"}, {952012, "軍師"}, {952013, "謀士"},
      // The organisation choice window (its title, column heads and button, 20030, 20594, 20665 and
      // 20670-20672, are named with the organisation bar, which shows them first).
      {20682, "卡"}, {20673, "功勳不足。"}, {20674, "你的職業不能擔任這個職位。"},
      {20675, "這個職位的人數已滿。"}, {21341, "你已經持有這個職位的卡片。"},
      // The organisation war windows.
      {20969, "組織戰"}, {20970, "報名組織戰"}, {20971, "應戰"}, {20972, "支持"}, {20973, "領取獎金"},
      {20974, "組織戰說明"},
      {20975, "組織戰每天有三場。軍團長可以押上金錢與一件物品報名一個場次，其他軍團長可以應戰。"
               "任何人都可以出錢支持一方，每一方最多一百人、總額一百萬。"},
      {20976, "選擇場次"}, {20977, "可報名"}, {20978, "已報名"}, {20979, "報名內容"}, {20980, "場次"},
      {20981, "金額"}, {20982, "押品"}, {20983, "選擇押品"}, {20984, "戰場"}, {20985, "應戰內容"},
      {20987, "等待應戰"}, {20988, "你的報名"}, {20989, "時間"}, {20990, "請選擇對手"}, {20991, "拒絕"},
      {20992, "目前的戰場"}, {20993, "接下來的戰場"}, {20994, "支持總額"}, {20995, "支持人數"},
      {20996, "賠率"}, {20997, "支持金額"}, {20998, "應戰的軍團"}, {20999, "這個場次已被報名。"},
      {21003, "人數至少為一。"}, {21008, "你不能支持自己軍團的戰場。"}, {21009, "支持總額不能超過一百萬。"},
      {21010, "支持人數已滿。"}, {21011, "組織戰已經開始。"}, {21013, "這件物品沒有剩餘的強化次數。"},
      {21014, "這件物品不能押上。"}, {21015, "這件物品不能交易。"}, {21018, "最近戰果"}, {21019, "贏"},
      {21020, "敗"}, {21021, "和"}, {21022, "查詢"}, {21026, "等待回覆"}, {21027, "對手"},
      {21028, "你的應戰"}, {21029, "報名金額"}, {21030, "押品可不選"},
      // The organisation-war NPC's name and greeting.
      {959000, "戰場使者"}, {959001, "組織戰要開始了，你要參加嗎？"},
  };
  return texts;
}

}  // namespace samplegame
