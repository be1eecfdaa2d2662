// The sample game's synthesis recipes, items and texts (see sample_synthesis.h).

#include "tools/samplegame/sample_synthesis.h"

namespace samplegame {

// Builds the synthesis data as plain table text and a list of name texts. Recipes, item records
// and texts are joined only by number: recipe 1 takes item 1040, whose record names text 939020,
// which SynthesisNameTexts fills with the herb's name. A code or text id changed in one of the
// three therefore has to change in the others. The two table functions build a fresh string on
// each call, while the texts are built once and shared by reference.
std::string SampleCompositeTable() {
  const std::string n = std::to_string(kSampleHerb), o = std::to_string(kSampleOre);
  return "; The crafting NPC's recipes.\r\n"
         "[ini]\r\nmax = 640\r\n"
         "; A make recipe: two herbs and one ore make a tonic.\r\n"
         "[composite]\r\ncode = 1\r\nname = 939010\r\nitem = " + n + ",2," + o + ",1\r\nresult = " +
         std::to_string(kSampleTonic) + "\r\namount = 1\r\ntype = 0x20\r\nfail_ratio = 30\r\n"
         "; An item recipe: a weapon blessed with one ore.\r\n"
         "[composite]\r\ncode = 2\r\nname = 939011\r\nitem = " + o + ",1\r\ntype = 0x1\r\nbless = 1\r\nfail_ratio = 40\r\n"
         "; A second make recipe the road teaches later: three herbs make a tonic.\r\n"
         "[composite]\r\ncode = 3\r\nname = 939012\r\nitem = " + n + ",3\r\nresult = " + std::to_string(kSampleTonic) +
         "\r\namount = 1\r\ntype = 0x20\r\nfail_ratio = 20\r\n";
}

std::string SampleSynthesisItems() {
  // The codes are written out here, while the recipes take theirs from kSampleHerb, kSampleOre and
  // kSampleTonic; changing a constant without its record leaves a recipe pointing at no item of
  // this table.
  return "; The crafting NPC's ingredients, the tonic they make and a charm that raises the rate.\r\n"
         "[item]\r\ncode = 1040\r\nname = 939020\r\nsell = 1\r\n"
         "[item]\r\ncode = 1041\r\nname = 939021\r\nsell = 1\r\n"
         "[item]\r\ncode = 1042\r\nname = 939022\r\nsell = 2\r\n"
         "[item]\r\ncode = 9941\r\nname = 939023\r\nsell = 1\r\n";
}

const std::vector<SampleText>& SynthesisNameTexts() {
  // The item levels (25) and target levels (20) of the option panel read as their numbers.
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> v;
    for (int i = 1; i <= 25; ++i) v.push_back(std::to_string(i));
    return v;
  }();
  static const std::vector<SampleText> texts = [] {
    std::vector<SampleText> t = {
      {939001, "我想合成物品。"}, {939002, "藥師"}, {939003, "想合成甚麼呢？"}, {5000025, "煉金術"}, {939010, "調製補藥"}, {939011, "祝福武器"}, {939012, "草藥補藥"},
      {939020, "草藥"}, {939021, "礦石"}, {939022, "補藥"}, {939023, "幸運符"},
      {20459, "製作"}, {20460, "加工"}, {20468, "學會了合成配方：%s"},
      {20469, "購買材料"}, {20470, "合成物品"}, {20554, "可合成次數 %d"}, {20739, "放入 %s × %d"},
      {20950, "剩餘升級次數 %d"}, {24498, "背包裡沒有選擇的符咒。"},
      {21173, "背包裡沒有 %s。"}, {50100035, "初級符"}, {50100036, "中級符"}, {50100037, "高級符"},
      {50100038, "幸運符"}, {50100039, "保護符"}, {50100040, "特級保護符"}, {5010006, "升到目標"},
      {5010007, "逐一升級"}, {50100041, "模式"}, {50100042, "等級"}, {50100043, "目標"},
      {5000331, "寵物服務"}, {5000435, "需要甚麼服務呢？"}, {5000436, "物品服務"}, {5000437, "軍團服務"},
      {20043, "服務"}, {24222, "種類"}, {24223, "需要材料"}, {24224, "合成結果"}, {24225, "材料"},
      {24226, "說明"}, {24227, "加工效果"}, {24232, "適用"}, {24233, "武器"}, {24247, "（可祝福）"},
    };
    // Ids 50100010 to 50100034 read 1 to 25 and 50100050 to 50100069 read 1 to 20, so i = 4 gives
    // id 50100014 the text 5. The c_str() pointers stay valid because numbers is static, built
    // before texts and not changed afterwards.
    for (int i = 0; i < 25; ++i) t.push_back({50100010 + i, numbers[static_cast<std::size_t>(i)].c_str()});
    for (int i = 0; i < 20; ++i) t.push_back({50100050 + i, numbers[static_cast<std::size_t>(i)].c_str()});
    return t;
  }();
  return texts;
}

}  // namespace samplegame
