/*
 * Applies level, attribute and AI definition texts directly from memory, without files on disk,
 * and checks which entries are accepted and what lookups return outside the lists. The tables are
 * global and cleared around a fixture test. The light tests need no table: one pins the curve over
 * a cycle, and the other ties clock time to that curve.
 */
#include "client/tables/level_tables.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "client/tables/table_read.h"

namespace {

class LevelTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearLevelTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // Removed before the fixture goes away, because the sink writes into its problems_ member.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearLevelTables();
  }
  std::vector<std::int32_t> problems_;
};

// A level is accepted only if it is the next one and within item_max. Here 1 and 2 go in, 4 is
// skipped because 3 is due, 3 goes in, and 6 exceeds 5, which leaves three levels. The skipped 4
// is not picked up later.
TEST_F(LevelTables, LevelListTakesIndexesOnlyInOrder) {
  DefTextScope text(
      "[exp]\nitem_max=5\nlevel=1,100\nlevel=2,300\nlevel=4,900\nlevel=3,600\nlevel=6,1\n"
      "[exp]\nitem_max=9\nlevel=1,7\n"
      "[soldier_exp]\nitem_max=2\nlevel=1,50\nlevel=2,80\nlevel=3,99\n",
      "Table_LevelUp.txt");
  Tbl_ApplyLevelUpText(text);
  EXPECT_EQ(Tbl_GetLevelUpCount(), 3) << "4 came before 3; 6 is beyond item_max";
  // Level 0 belongs to an existing list and costs nothing; without a list it gives kNoLevelExp, as
  // the next test shows.
  EXPECT_EQ(Tbl_GetLevelUpExp(0), 0);
  EXPECT_EQ(Tbl_GetLevelUpExp(1), 100) << "only the first exp block is read";
  EXPECT_EQ(Tbl_GetLevelUpExp(3), 600);
  EXPECT_EQ(Tbl_GetLevelUpExp(4), kNoLevelExp) << "levels past the count lie outside the list";
  EXPECT_EQ(Tbl_GetLevelUpExp(-1), kNoLevelExp);
  EXPECT_EQ(Tbl_GetSoldierLevelCount(), 2);
  EXPECT_EQ(Tbl_GetSoldierLevelExp(2), 80);
  // Skipped levels are dropped silently.
  EXPECT_TRUE(problems_.empty());
}

TEST_F(LevelTables, NoListWithoutItemMax) {
  for (const char* body : {"[exp]\nlevel=1,5\n", "[exp]\nitem_max=0\nlevel=1,5\n", "[exp]\nitem_max=-3\n", ""}) {
    DefTextScope text(body, "t.txt");
    Tbl_ApplyLevelUpText(text);
    EXPECT_EQ(Tbl_GetLevelUpCount(), 0) << body;
    EXPECT_EQ(Tbl_GetLevelUpExp(1), kNoLevelExp) << body;
    EXPECT_EQ(Tbl_GetLevelUpExp(0), kNoLevelExp) << body;
  }
  // A file that cannot be opened must also leave the table without a list.
  Tbl_LoadLevelUpTable("/nonexistent/Table_LevelUp.txt");
  EXPECT_EQ(Tbl_GetLevelUpExp(1), kNoLevelExp);
}

TEST_F(LevelTables, AttributeRowsDefaultToOneAndSkipBlocksWithoutTheirLevel) {
  DefTextScope text(
      "[ini]\ntype_max=3\n[type]\nattr_level=4\nstr=9\n[type]\nstr=5\n[type]\nattr_level=5\nstr=8\n"
      "[type]\nattr_level=0\nleader=2\n",
      "Table_AttrLevel.txt");
  Tbl_ApplyAttrLevelText(text);
  // With type_max=3 the rows run from 0 to 4, one past the stated maximum, so the block for level
  // 5 is dropped.
  EXPECT_EQ(Tbl_GetAttrLevelRowCount(), 5);
  ASSERT_NE(Tbl_GetAttrLevelRow(4), nullptr);
  EXPECT_EQ(Tbl_GetAttrLevelRow(4)->str, 9);
  EXPECT_EQ(Tbl_GetAttrLevelRow(4)->dex, 1);
  EXPECT_EQ(Tbl_GetAttrLevelRow(0)->leader, 2);
  // A row that a block fills starts from 1 in the attributes the block does not name.
  EXPECT_EQ(Tbl_GetAttrLevelRow(0)->str, 1);
  EXPECT_EQ(Tbl_GetAttrLevelRow(1)->str, 0) << "rows no block filled stay zero";
  EXPECT_EQ(Tbl_GetAttrLevelRow(5), nullptr);
}

TEST_F(LevelTables, AiRecordsKeepTheirDefaultsAndCodeZero) {
  DefTextScope text("[ini]\nai_max=1\n[ai]\ncode=0\nai_ratio_cast=33\n[ai]\ncode=2\n[ai]\ncode=3\n[ai]\nai_move_range=4\n",
                    "AI_Table.txt");
  Tbl_ApplyAiText(text);
  ASSERT_NE(Tbl_GetAiRecord(0), nullptr);
  const AiRecord& r = *Tbl_GetAiRecord(0);
  EXPECT_EQ(r.ratioCast, 33);
  const std::int32_t defaults[] = {r.ratioLock,   r.ratioCheckStatus, r.ratioCheckHp,     r.magicHpPerc,
                                   r.ratioEscape, r.escapeHp,         r.ratioHpLow,       r.hpLowPercent,
                                   r.lockLeaderTarget, r.lockAttackLeader, r.returnRatio, r.returnRange};
  const std::int32_t want[] = {20, 20, 20, 10, 10, 10, 60, 15, 10, 10, 20, 10};
  // The two arrays are matched by position, so a default added to one must be added to the other
  // at the same place.
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(defaults[i], want[i]) << i;
  ASSERT_NE(Tbl_GetAiRecord(2), nullptr) << "ai_max + 1 is still a record";
  EXPECT_EQ(Tbl_GetAiRecord(2)->ratioHpLow, 60);
  EXPECT_EQ(Tbl_GetAiRecord(3), nullptr);
  EXPECT_EQ(Tbl_GetAiRecord(-1), nullptr);
  EXPECT_EQ(Tbl_GetAiRecord(1)->ratioLock, 0) << "a record no block filled stays zero";
}

// Light is 16 until second 300, then falls by 1 every 20 seconds: at 519, 219 / 20 = 10 steps give
// 6, and at 520 it reaches 5. It stays there until 2719, then climbs at the same pace to 16 at
// 2920 and holds to the end of the 7200 seconds.
TEST(DayNightLight, TwoHourCycle) {
  const struct {
    std::int32_t s, light;
  } cases[] = {{0, 16},   {299, 16}, {300, 16},  {320, 15},  {519, 6},   {520, 5},   {2699, 5},
               {2719, 5}, {2720, 6}, {2919, 15}, {2920, 16}, {7199, 16}, {1000, 5}};
  for (const auto& c : cases) EXPECT_EQ(Tbl_DayNightLightOfCycle(c.s), c.light) << c.s;
}

TEST(DayNightLight, ReadsTheLocalTimeOfDay) {
  for (std::int32_t t : {0, 1234567, 1700000000, 1700000400, 1700002900}) {
    const std::time_t at = t;
    std::tm parts{};
    ASSERT_NE(localtime_r(&at, &parts), nullptr);
    // Built from local time, as the function under test does, so the expectation holds in whatever
    // time zone the test runs.
    const std::int32_t s = (parts.tm_sec + 60 * parts.tm_min + 3600 * parts.tm_hour) % 7200;
    EXPECT_EQ(Tbl_GetDayNightLight(t), Tbl_DayNightLightOfCycle(s)) << t;
  }
}

}  // namespace
