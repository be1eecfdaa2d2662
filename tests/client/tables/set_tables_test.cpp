/*
 * Loads item-shop, item, set, set-effect and set-name tables from small text files in a temporary
 * directory and checks what the getters return. The tables are global, so the fixture clears them
 * and sets the server mode back to 0 both before and after a test. Items are loaded before the
 * sets that name them, and the set code then shows up in the item records. The effect-pair cases
 * run through a parameterized fixture built on the common one.
 */
#include "client/tables/set_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "engine/platform/errors.h"
#include "tests/support/test_env.h"

namespace {

class SetTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearSetTables();
    Tbl_ClearItemTable();
    State_SetServerMode(0);
    // The sink captures this fixture by pointer, so TearDown has to take it out before the object
    // dies; a later load would otherwise report into freed memory.
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearSetTables();
    Tbl_ClearItemTable();
    State_SetServerMode(0);
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_F(SetTables, TheFileNamePicksTheModeShopAndTheNormalItemShopHasNoQuota) {
  const std::string block = "[item_shop]\ncode=9\ntype=2\nitem_id=77\ncost=15\nitem_attr=1,4\nitem_quota=5\n";
  Tbl_LoadItemShopTable(Write("ScoreModeShop.txt", block).c_str());
  Tbl_LoadItemShopTable(Write("ItemModeShop.txt", block + "[item_shop]\ncode=10\ntype=0\nitem_id=5\n").c_str());
  const ModeShopRecord* score = Tbl_GetScoreShopRecord(9);
  const ModeShopRecord* item = Tbl_GetItemShopRecord(9);
  ASSERT_NE(score, nullptr);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(static_cast<int>(score->itemQuota), 5);
  // The block does say item_quota=5, but under this file name the value becomes -1, while the
  // score shop keeps the 5.
  EXPECT_EQ(static_cast<int>(item->itemQuota), -1);
  // No key in the block gives a number, so this 1 is the loader's default.
  EXPECT_EQ(static_cast<int>(item->itemNumber), 1);
  // The listed values are joined into one number: item_attr=1,4 gives 5.
  EXPECT_EQ(static_cast<unsigned>(item->itemAttr), 5u);
  // Type 0 leaves the slot empty although its code was given.
  EXPECT_EQ(Tbl_GetItemShopRecord(10), nullptr);
  EXPECT_EQ(Tbl_GetItemShopRecord(5001), nullptr);
  EXPECT_EQ(Tbl_GetItemShopRecord(0), nullptr);
  // The classic copies are read only in server mode 4 once loaded.
  Tbl_LoadItemShopTable(Write("ItemModeShopClassic.txt", "[item_shop]\ncode=9\ntype=1\nitem_id=78\n").c_str());
  // In mode 0 the classic load must not touch the normal record, so item 77 stays visible although
  // the classic file names 78 for the same code.
  EXPECT_EQ(Tbl_GetItemShopRecord(9)->itemId, 77);
  State_SetServerMode(4);
  EXPECT_EQ(Tbl_GetItemShopRecord(9)->itemId, 78);
  // No classic score shop was loaded, so mode 4 still reads the score record.
  EXPECT_EQ(Tbl_GetScoreShopRecord(9)->itemId, 77);
  EXPECT_TRUE(problems_.empty());
}

TEST_F(SetTables, ASetCountsItsPiecesAndMarksItsItems) {
  Tbl_LoadItemTable(Write("ITEM.TXT", "[ini]\nmax=65000\n[item]\ncode=10\n[item]\ncode=20\n[item]\ncode=30\n").c_str());
  Tbl_LoadSetItemTable(
      Write("SetItem.txt", "[set_item]\ncode=4\nname=900\nitem_weapon=10\nitem_head=20\neff_2=11\neff_11=12\n"
                           "[set_item]\ncode=501\nitem_weapon=30\n")
          .c_str());
  const SetItemRecord* set = Tbl_GetSetItemRecord(4);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(static_cast<int>(set->pieceCount), 2);
  // The key's number less 2 is the index: eff_2 lands in effects[0] and eff_11 in effects[9].
  EXPECT_EQ(static_cast<int>(set->effects[0]), 11);
  EXPECT_EQ(static_cast<int>(set->effects[9]), 12);
  EXPECT_EQ(Tbl_GetItemRecord(10)->setCode, 4);
  EXPECT_EQ(Tbl_GetItemRecord(20)->setCode, 4);
  // A code beyond the table is skipped and marks nothing.
  EXPECT_EQ(Tbl_GetSetItemRecord(501), nullptr);
  EXPECT_EQ(Tbl_GetItemRecord(30)->setCode, 0);
}

// One block body and the pairs it must give, in order. The name becomes the test's suffix, so it
// may hold only characters that googletest allows there.
struct EffectCase {
  const char* name;
  const char* keys;
  std::vector<std::pair<int, int>> pairs;
};

class SetEffectPairs : public SetTables, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(SetEffectPairs, BuildInOrder) {
  Tbl_LoadSetEffectTable(Write("SetEffect.txt", std::string("[set_effect]\ncode=1000\n") + GetParam().keys).c_str());
  const SetEffectRecord* r = Tbl_GetSetEffectRecord(1000);
  ASSERT_NE(r, nullptr);
  std::vector<std::pair<int, int>> got;
  // Slots of kind 0 are empty and are skipped, so the comparison covers the filled pairs and their
  // order, not their slot numbers.
  for (const BonusPair16& p : r->pairs)
    if (p.kind != 0) got.emplace_back(p.kind, p.value);
  EXPECT_EQ(got, GetParam().pairs);
}

// Worked values: leech_hp=9,3 packs the first number into the low byte and the second into the
// next, 0x0309, and a single 1 counts for both, 0x0101. anti_function=5,7 has bits 0 and 2 set in
// the 5, giving kinds 40 and 42, each with value 7. Six equal attributes become one pair of kind
// 7. The last case gives sixteen keys, and leech_st, the sixteenth, finds no room. Output order
// follows the loader, not the file: add_str comes first in its text but last in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetEffectPairs,
    ::testing::Values(
        EffectCase{"ZeroNamedKeyHasNoPair", "add_hp=0\nadd_mp=5\n", {{34, 5}}},
        EffectCase{"LeechRangePacks", "leech_hp=9,3\n", {{59, 0x0309}}},
        EffectCase{"SixEqualAttributesMerge",
                   "add_str=4\nadd_int=4\nadd_mind=4\nadd_con=4\nadd_dex=4\nadd_leader=4\n",
                   {{7, 4}}},
        EffectCase{"UnequalAttributesStaySeparate", "add_str=4\nadd_dex=2\n", {{1, 4}, {5, 2}}},
        EffectCase{"AntiFunctionBitsEachGiveAPair", "anti_function=5,7\n", {{40, 7}, {42, 7}}},
        EffectCase{"NamedBeforeSkillBeforeAttributes", "add_str=1\nadd_skill=3\nadd_hit=2\n",
                   {{27, 2}, {64, 3}, {1, 1}}},
        EffectCase{"FifteenPairsAtMost",
                   "add_hp=1\nadd_mp=1\nadd_hit=1\nadd_miss=1\nadd_attack_speed=1\nsub_cast_delay=1\nno_stop_cast=1\n"
                   "add_attackx2_ratio=1\nreduce_super_dmg=1\nreduce_gen_magic_dmg=1\nadd_attack_power=1\n"
                   "add_defense=1\nadd_magic_power=1\nleech_hp=1\nleech_mp=1\nleech_st=1\n",
                   {{33, 1}, {34, 1}, {27, 1}, {28, 1}, {29, 1}, {31, 1}, {32, 1}, {47, 1}, {62, 1}, {63, 1},
                    {56, 1}, {57, 1}, {58, 1}, {59, 0x0101}, {60, 0x0101}}}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

TEST_F(SetTables, SetNamesGrowAndKeepWhatWasRead) {
  EXPECT_EQ(Tbl_GetSetNameRoom(), 50);
  Tbl_LoadSetNameTable(
      Write("SetName.txt", "[set_name]\nid=60\nset_name=7001\n[set_name]\nid=2\nset_name=7002\n"
                           "[set_name]\nid=80\nset_name=7003\n[set_name]\nid=0\nset_name=1\n")
          .c_str());
  // The room starts at 50. Id 60 does not fit and raises it to 70, id 2 fits, and id 80 raises it
  // again to 90; the names stored before the second growth must survive it.
  EXPECT_EQ(Tbl_GetSetNameRoom(), 90);
  EXPECT_EQ(Tbl_GetSetNameId(60), 7001);
  EXPECT_EQ(Tbl_GetSetNameId(2), 7002);
  EXPECT_EQ(Tbl_GetSetNameId(80), 7003);
  // The block with id=0 names text 1, yet nothing is stored for it.
  EXPECT_EQ(Tbl_GetSetNameId(0), 0);
  EXPECT_EQ(Tbl_GetSetNameId(91), 0);
}

TEST_F(SetTables, SetNamesGrowToTenPastTheId) {
  Tbl_LoadSetNameTable(Write("SetName.txt", "[set_name]\nid=60\nset_name=5\n").c_str());
  EXPECT_EQ(Tbl_GetSetNameRoom(), 70);
}

// The second path is never written, so the load cannot open it and must leave the record of the
// first load in place.
TEST_F(SetTables, AMissingFileKeepsThePreviousTable) {
  Tbl_LoadSetEffectTable(Write("SetEffect.txt", "[set_effect]\ncode=3\nadd_hp=2\n").c_str());
  Tbl_LoadSetEffectTable((dir_.path() / "missing.txt").string().c_str());
  EXPECT_NE(Tbl_GetSetEffectRecord(3), nullptr);
}

}  // namespace
