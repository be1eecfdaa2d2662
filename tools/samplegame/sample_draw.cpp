// The sample game's card draw, generals and faith window (see sample_draw.h).

#include "tools/samplegame/sample_draw.h"

#include <cstdio>

namespace samplegame {

namespace {

// Per general: rarity, portrait and the first attribute it gives (0: a hit bonus instead).
struct SampleGeneralRow {
  int rarity, icon, strength;
};
constexpr SampleGeneralRow kSampleGenerals[kSampleGeneralCount] = {
    {1, 1, 5}, {2, 2, 5}, {3, 3, 0}, {4, 5, 0}, {1, 6, 0}, {2, 7, 0}, {3, 8, 0}, {5, 9, 0},
};

std::string SampleDrawPools() {
  // Pool 1 takes one ticket a draw, pool 2 two; each shows three of the sample cards.
  return "; The mall's two draw pools.\r\n"
         "[DrawCard]\r\nid = 1\r\ntotal_weight = 100\r\ndrop_id_1 = 2150\r\nweight_1 = 100\r\nneed_item_count = 1\r\n"
         "show_card_ID_1 = 2150\r\nshow_card_ID_2 = 2151\r\nshow_card_ID_3 = 2152\r\n"
         "[DrawCard]\r\nid = 2\r\ntotal_weight = 100\r\ndrop_id_1 = 2155\r\nweight_1 = 100\r\nneed_item_count = 2\r\n"
         "show_card_ID_1 = 2155\r\nshow_card_ID_2 = 2156\r\nshow_card_ID_3 = 2157\r\n";
}

std::string SampleGenerals() {
  // Eight named generals, then plain ones up to code 30 so that the grid scrolls.
  std::string s = "; The sample generals 1..30.\r\n";
  for (int i = 0; i < kSampleGeneralCodes; ++i) {
    const SampleGeneralRow r = i < kSampleGeneralCount ? kSampleGenerals[i] : SampleGeneralRow{1, 1, 0};
    char block[128];
    std::snprintf(block, sizeof block, "[set_general]\r\ncode = %d\r\nrarity = %d\r\nicon = %d\r\n", i + 1,
                  r.rarity, r.icon);
    s += block;
  }
  return s;
}

std::string SampleGeneralSets() {
  std::string s = "; What each sample general gives once owned.\r\n";
  for (int i = 0; i < kSampleGeneralCount; ++i) {
    char block[160];
    if (kSampleGenerals[i].strength != 0)
      std::snprintf(block, sizeof block, "[set_general_set]\r\ncode = %d\r\nname = %d\r\nlevel = 1\r\nadd_str = %d\r\n",
                    i + 1, 5000501 + i, kSampleGenerals[i].strength);
    else
      std::snprintf(block, sizeof block, "[set_general_set]\r\ncode = %d\r\nname = %d\r\nlevel = 1\r\nadd_hit = %d\r\n",
                    i + 1, 5000501 + i, i + 1);
    s += block;
  }
  return s;
}

// An animation of `frames` frames: consecutive names "<stem>0001.SHP" ...
void AddFrames(std::vector<SampleCardPanel>* p, const std::string& stem, int frames, int size, unsigned short colour) {
  for (int f = 1; f <= frames; ++f) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.SHP", stem.c_str(), f);
    p->push_back({name, size, size, static_cast<unsigned short>(colour + f)});
  }
}

}  // namespace

void AddSampleDrawFiles(std::vector<paktool::Entry>* entries) {
  entries->push_back({"data\\CARDCOLLECTIONDRAW.txt", SampleDrawPools()});
  entries->push_back({"data\\General.txt", SampleGenerals()});
  entries->push_back({"data\\General_Set.txt", SampleGeneralSets()});
}

std::string SampleDrawItems() {
  return "; The card draw's tickets.\r\n"
         "[item]\r\ncode = 15607\r\nname = 954001\r\nsell = 1\r\n"
         "[item]\r\ncode = 15608\r\nname = 954002\r\nsell = 1\r\n";
}

const std::vector<SampleText>& DrawNameTexts() {
  static const std::vector<SampleText> texts = {
      {954001, "銅抽卡券"}, {954002, "金抽卡券"},
      // The mall's card draw.
      {5005356, "銅卡池"}, {5005357, "金卡池"}, {5005358, "集滿進度可換取稀有化身卡"},
      {5005359, "抽一次"}, {5005360, "抽一次"}, {5005361, "抽十次"}, {5005362, "抽十次"},
      {5005363, "金抽卡券不足。"}, {5005364, "確定用%s %d張%s嗎？"}, {24484, "%s不足。"},
      {5005365, "一、每次抽卡用一張銅抽卡券。#二、抽到的卡片放入收藏。#三、抽十次一次用十張。"},
      {5005370, "一、每次抽卡用兩張金抽卡券。#二、金卡池的卡片品質更高。#三、抽十次一次用二十張。"},
      // The generals collection: filters and the generals' names.
      {5000488, "已擁有"}, {5000489, "未擁有"}, {5000490, "全部"},
      {5000501, "關羽"}, {5000502, "張飛"}, {5000503, "趙雲"}, {5000504, "馬超"},
      {5000505, "黃忠"}, {5000506, "魏延"}, {5000507, "姜維"}, {5000508, "諸葛亮"},
      {24033, "雙擊率"},
      // The faith window: its title, page captions and field labels.
      {5005223, "信仰"}, {5005215, "屬性"}, {5005216, "抗性"}, {5005220, "攻擊"}, {5005221, "法力"},
      {5005217, "防禦"}, {5005222, "法術減免"}, {5005224, "減超傷"}, {5005225, "減魔傷"},
      {5005226, "風攻"}, {5005227, "火攻"}, {5005228, "水攻"}, {5005229, "地攻"}, {5005230, "雷攻"},
      {5005231, "毒攻"}, {5005232, "光攻"}, {5005233, "闇攻"},
      {5005234, "風防"}, {5005235, "火防"}, {5005236, "水防"}, {5005237, "地防"}, {5005238, "雷防"},
      {5005239, "毒防"}, {5005240, "光防"}, {5005241, "闇防"},
      {20635, "攻擊力"}, {20636, "防禦力"},
      // The ability details window beside the status window: its subtitle, value labels, the
      // grid's section titles and its six resistance labels.
      {5005245, "詳細能力"}, {5005246, "總攻擊"}, {5005255, "爆擊率"}, {5005248, "總防禦"}, {5005249, "防禦加成"},
      {5005253, "攻擊加成"}, {5005250, "閃避率"}, {5005251, "減傷"}, {5005254, "冷卻縮減"}, {24030, "法術攻擊"},
      {5005256, "屬性攻擊"}, {5005257, "屬性防禦"}, {5005258, "狀態抗性"}, {5005259, "抗毒"}, {5005260, "抗暈"},
      {5005261, "抗冰凍"}, {5005262, "抗混亂"}, {5005263, "抗石化"}, {5005264, "抗沉默"},
  };
  return texts;
}

std::vector<SampleCardPanel> SampleDrawPanels() {
  std::vector<SampleCardPanel> p = {
      {"Shape\\Menu\\itemMallGacha.SHP", 660, 420, 0x2124}, {"Shape\\Menu\\itemMallMap.SHP", 660, 420, 0x18C3},
      {"Shape\\Menu\\itemMallCard.SHP", 84, 97, 0x6B4D},    {"Shape\\Menu\\itemMallSoul.SHP", 40, 40, 0x781F},
      {"Shape\\Menu\\itemMallBar_1.SHP", 180, 12, 0x2945},  {"Shape\\Menu\\itemMallBar_2.SHP", 180, 12, 0xFFE0},
      {"Shape\\Menu\\005oh_12.SHP", 16, 16, 0xFBE0},
      // The tickets (slips smaller than a bag cell, drawn with the screens' pictures) have their
      // names written 23 pixels after them.
      {"Shape\\Menu\\fam_19.shp", 190, 40, 0x2945},
      {"Shape\\Menu\\fam_20.shp", 200, 385, 0x2124},        {"Shape\\Menu\\fam_0.shp", 82, 91, 0x4208},
      {"Shape\\Menu\\fam_1.shp", 82, 91, 0x801F},           {"Shape\\Menu\\fam_2.shp", 82, 91, 0x001F},
      // The generals' quality frames carry the white number and name: deep green and orange.
      {"Shape\\Menu\\fam_3.shp", 82, 91, 0x0400},           {"Shape\\Menu\\fam_4.shp", 82, 91, 0xA200},
      {"Shape\\Menu\\fam_21.shp", 82, 91, 0x8410},
  };
  AddFrames(&p, "Shape\\Mag\\ks\\F", 34, 24, 0xF800);
  AddFrames(&p, "Shape\\Mag\\ks\\L", 14, 24, 0xFFE0);
  AddFrames(&p, "Shape\\Mag\\ks\\card\\G", 44, 12, 0x07E0);
  AddFrames(&p, "Shape\\Mag\\ks\\card\\B", 44, 12, 0x001F);
  AddFrames(&p, "Shape\\Mag\\ks\\card\\P", 44, 12, 0x801F);
  AddFrames(&p, "Shape\\Mag\\ks\\card\\Y", 44, 12, 0xFFE0);
  // The pools' looping animations beside the draw buttons (pool 1's at 223, 435, its draw-ten
  // button at 243, 457: 20 pixels end before the button) are drawn with the screens' pictures.
  return p;
}

}  // namespace samplegame
