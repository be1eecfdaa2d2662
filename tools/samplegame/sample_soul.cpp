// The sample game's soul cards and soul upgrade (see sample_soul.h).

#include "tools/samplegame/sample_soul.h"

#include <strings.h>

#include <cstdio>

#include "tools/common/sample_soul.h"

namespace samplegame {

namespace {

// Writes one [item] block per card, in the order of the codes array, and links each card to the
// next one in that order. The first pass gives the blue card icon 5, level 1 and the red card's
// code as next_code; the last gives the gold card icon 7, level 3 and next_code 0, which ends the
// chain.
std::string SoulItemLevels() {
  using namespace sample_soul;
  std::string s = "; Soul cards: face, level, what a card gives when merged, the next card and its need.\r\n";
  // The order must match kCardExp, kCardNextExp and kCardPrice, which are read with the same
  // index.
  const int codes[3] = {kCardBlue, kCardRed, kCardGold};
  for (int i = 0; i < 3; ++i) {
    // Seven int values at their longest still fit in 256 bytes; check this again when adding a
    // key, because snprintf cuts the text without an error.
    char block[256];
    std::snprintf(block, sizeof block,
                  "[item]\r\ncode = %d\r\nbig_icon = %d\r\nlevel = %d\r\nexp = %d\r\nnext_code = %d\r\nnext_exp = %d\r\n"
                  "gold = %d\r\n",
                  codes[i], 5 + i, i + 1, kCardExp[i], i < 2 ? codes[i + 1] : 0, kCardNextExp[i], kCardPrice[i]);
    s += block;
  }
  return s;
}

std::string SoulBookRecords() {
  using namespace sample_soul;
  std::string s = "; The soul upgrade's sample entries: type 1 groups 2 and 3, type 2 groups 501 and 502.\r\n";
  for (const BookRow& r : kBookRows) {
    // The buffer is reused for the optional second part, so its text is added to s before it is
    // written again.
    char block[512];
    std::snprintf(block, sizeof block,
                  "[EquipBook]\r\nid = %d\r\nname = %d\r\ngroup = %d\r\nrank = %d\r\ntype = %d\r\nactiveID = 1\r\n"
                  "item1 = %d\r\nitemNum1 = %d\r\nbless1 = %d\r\n%s = %d\r\n",
                  r.id, r.name, r.group, r.rank, r.type, r.item1, r.num1, r.bless1, r.key, r.value);
    s += block;
    // item2 of 0 means the entry needs one material only, and its item2 keys are left out. They
    // come last so that they still belong to the [EquipBook] block opened above.
    if (r.item2 != 0) {
      std::snprintf(block, sizeof block, "item2 = %d\r\nitemNum2 = %d\r\nbless2 = %d\r\n", r.item2, r.num2, r.bless2);
      s += block;
    }
  }
  return s;
}

}  // namespace

// Adds the entry without looking for one of the same name, so a second call on the same list would
// duplicate it.
void AddSampleSoulFiles(std::vector<paktool::Entry>* entries) {
  entries->push_back({"data\\ItemLevel.txt", SoulItemLevels()});
}

// Extends the first entry with this name, in any letter case, or creates it when there is none.
// Call it after the step that adds the base table, whose text should end with a line break, since
// the records are joined on directly. Each call appends the records again.
void AppendSampleSoulBook(std::vector<paktool::Entry>* entries) {
  for (paktool::Entry& e : *entries)
    if (strcasecmp(e.name.c_str(), "data\\EQUIPBOOK.txt") == 0) {
      e.bytes += SoulBookRecords();
      return;
    }
  entries->push_back({"data\\EQUIPBOOK.txt", SoulBookRecords()});
}

// Returns only the text, leaving the caller to place it. The name values 955001 to 955011 must
// exist in SoulNameTexts, and type2 2097152 is 0x200000 in decimal.
std::string SampleSoulItems() {
  using namespace sample_soul;
  char block[512];
  std::snprintf(block, sizeof block,
                "; Soul cards (type2 0x200000) and the soul upgrade's materials (the crystal stacks).\r\n"
                "[item]\r\ncode = %d\r\nname = 955001\r\nsell = 1\r\ntype2 = 2097152\r\n"
                "[item]\r\ncode = %d\r\nname = 955002\r\nsell = 1\r\ntype2 = 2097152\r\n"
                "[item]\r\ncode = %d\r\nname = 955003\r\nsell = 1\r\ntype2 = 2097152\r\n"
                "[item]\r\ncode = %d\r\nname = 955010\r\nsell = 1\r\ntype = 32\r\n"
                "[item]\r\ncode = %d\r\nname = 955011\r\nsell = 1\r\n",
                kCardBlue, kCardRed, kCardGold, kCrystal, kCharm);
  return block;
}

// The list is built on the first call and the reference stays valid afterwards. Texts with %d keep
// a place for a number, so a changed wording must keep it.
const std::vector<SampleText>& SoulNameTexts() {
  static const std::vector<SampleText> texts = {
      {955001, "青魂卡"}, {955002, "赤魂卡"}, {955003, "金魂卡"}, {955010, "魂晶"}, {955011, "精鐵護符"},
      {955100, "麒麟圖鑑"}, {955101, "青龍圖鑑"}, {955102, "白虎圖鑑"}, {955103, "朱雀圖鑑"}, {955104, "玄武圖鑑"},
      {5005001, "魂卡"}, {5005002, "魂卡裝備"}, {5005003, "魂卡融合"}, {5005004, "等級 %d"},
      {5005006, "融合材料"}, {5005007, "融合"}, {5005010, "經驗"}, {5005011, "可得"},
      {5005013, "確定要融合這些魂卡嗎？"},
      {5005015, "把魂卡拖到格子裡裝備。"}, {5005016, "右鍵點格子裡的魂卡卸下。"}, {5005017, "卸下需要背包有空位。"},
      {5005018, "六張魂卡同時有效。"}, {5005019, "魂卡可以融合升級。"},
      {5005020, "把主卡拖到左上的格子。"}, {5005021, "在背包右鍵點魂卡放入材料。"}, {5005022, "最多放入三十二張材料。"},
      {5005023, "右鍵點材料取出。"}, {5005024, "融合後材料消失。"}, {5005025, "融合要付材料的金錢。"},
      {5005026, "材料的經驗加到主卡上。"}, {5005027, "經驗滿了主卡就升級。"},
      {5005035, "請先放入主卡。"}, {5005036, "材料沒有經驗。"}, {5005037, "經驗"},
      {5005499, "裝備圖鑑"}, {5005500, "寶物圖鑑"}, {5005501, "確定要升級嗎？"}, {5005502, "第%d階"},
      {5005504, "升級材料"}, {5005510, "已達成"}, {5005511, "未達成"},
  };
  return texts;
}

std::vector<SampleCardPanel> SampleSoulPanels() {
  std::vector<SampleCardPanel> p = {
      {"Shape\\Menu\\scrollBG.SHP", 16, 118, 0x1082},  {"Shape\\Menu\\btn21_1.SHP", 38, 38, 0xC618},       {"Shape\\Menu\\btn21_2.SHP", 38, 38, 0xA534},
  };
  // The material frame (hun_8) is near black under its light and grey counts; the rows not
  // reached (hun_10) a middle grey under their black names and bonuses.
  const unsigned short kHunColours[22] = {0x2945, 0x2965, 0x07E0, 0x4208, 0xFFE0, 0x2124, 0x2124, 0x0841, 0x2124,
                                          0x9CD3, 0x0410, 0x2124, 0xFD20, 0x8410, 0x8410, 0x8410, 0x07E0, 0x07FF,
                                          0xF81F, 0xFFE0, 0xFFE0, 0xFFE0};
  // hun_1 and hun_2 (the upgrade's tab strip), the state lamps hun_3..5 and the rank badges
  // hun_14..22 are drawn with the screens' pictures.
  const int kHunSizes[22][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {420, 400}, {0, 0}, {207, 66},
                                {400, 50},  {420, 76}, {420, 76}, {0, 0},  {420, 76}, {0, 0}, {0, 0}, {0, 0},
                                {0, 0},   {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  // k is the number in the file name, while both tables count from 0: k = 8 reads index 7 and
  // gives hun_8 at 207 by 66 in 0x0841.
  for (int k = 1; k <= 22; ++k) {
    // A width of 0 marks a shape drawn elsewhere, so its colour above is not used; only hun_6, 8,
    // 9, 10, 11 and 13 get past this.
    if (kHunSizes[k - 1][0] == 0) continue;
    p.push_back({"Shape\\Menu\\hun_" + std::to_string(k) + ".SHP", kHunSizes[k - 1][0], kHunSizes[k - 1][1],
                 kHunColours[k - 1]});
  }
  // The materials' icons (the book cards, the crystal, the charm) are drawn with the screens' pictures.
  return p;
}

}  // namespace samplegame
