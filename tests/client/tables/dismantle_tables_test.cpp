/*
 * Writes small table files into a temporary folder, loads them by path and checks the dismantling
 * and stage effect records that result. Dismantling records are found by the position of their
 * block, counted from 1, and stage effects by the code in the block. Both tables and the problem
 * sink last for the whole process, so the fixture clears them around each case.
 */
#include "client/tables/dismantle_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

class DismantleTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearDismantleTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // The sink writes into `problems_` of this object and must not outlive it.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearDismantleTables();
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_F(DismantleTables, EveryBlockCountsAndEmptyLevelsHaveNoRecord) {
  Tbl_LoadDismantlingTable(Write("Dismantling_table.txt",
                                 "[Dismantling]\nlevel=2\nw_item=10\n[Dismantling]\nlevel=0\nw_item=4\nw_num=1\n"
                                 "[Dismantling]\nlevel=5\nw_item=11\nw_num=2\na_item=12\n")
                               .c_str());
  // The block with level=0 has no record but still takes number 2, so the one after it stays
  // number 3.
  EXPECT_EQ(Tbl_GetDismantleCount(), 3);
  const DismantleRecord* first = Tbl_GetDismantleRecord(1);
  ASSERT_NE(first, nullptr);
  // An item counts only together with its number: the first block lacks w_num and keeps 0, and the
  // third loses its a_item the same way while its w_item stays.
  EXPECT_EQ(first->wItem, 0);  // no w_num
  EXPECT_EQ(Tbl_GetDismantleRecord(2), nullptr);
  const DismantleRecord* third = Tbl_GetDismantleRecord(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->wItem, 11);
  EXPECT_EQ(third->aItem, 0);
  EXPECT_EQ(Tbl_GetDismantleRecord(4), nullptr);
  EXPECT_EQ(Tbl_GetDismantleRecord(0), nullptr);
}

TEST_F(DismantleTables, BlocksPastTwoHundredAreDropped) {
  std::string text;
  // The 30 blocks past the limit are ignored without disturbing the first 200.
  for (int i = 0; i < 230; ++i) text += "[Dismantling]\nlevel=1\n";
  Tbl_LoadDismantlingTable(Write("Dismantling_table.txt", text).c_str());
  EXPECT_EQ(Tbl_GetDismantleCount(), 200);
  EXPECT_NE(Tbl_GetDismantleRecord(200), nullptr);
  EXPECT_EQ(Tbl_GetDismantleRecord(201), nullptr);
}

TEST_F(DismantleTables, StageEffectsKeepTheLastValueOfTypes76And77) {
  Tbl_LoadStageEffectTable(Write("stage_effect.txt",
                                 "[ini]\nmax=4\n[stage_effect]\ncode=4\neffect_mode=3\neffct_type=76,5\n"
                                 "effct_type=77,6\neffct_type=76,9\n[stage_effect]\ncode=5\n")
                               .c_str());
  const StageEffectRecord* r = Tbl_GetStageEffectRecord(4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->effectMode, 3);
  EXPECT_EQ(r->value76, 9);
  EXPECT_EQ(r->value77, 6);
  // The list keeps each line in file order, so the first 76 is still there with 5, while value76
  // holds the later 9.
  EXPECT_EQ(r->effects[0].value, 5);
  EXPECT_EQ(r->effects[2].value, 9);
  // Code 5 lies above max=4, and such a block is skipped without a problem being reported.
  EXPECT_EQ(Tbl_GetStageEffectRecord(5), nullptr);
  EXPECT_TRUE(problems_.empty());
}

TEST_F(DismantleTables, AShortEffectLineIsReportedAndKeptAndTheSixteenthDropped) {
  std::string text = "[ini]\nmax=2\n[stage_effect]\ncode=1\neffct_type=12\n";
  for (int i = 0; i < 16; ++i) text += "effct_type=30," + std::to_string(i) + "\n";
  Tbl_LoadStageEffectTable(Write("stage_effect.txt", text).c_str());
  const StageEffectRecord* r = Tbl_GetStageEffectRecord(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(problems_, std::vector<std::int32_t>{209});
  EXPECT_EQ(r->effects[0].kind, 12);
  EXPECT_EQ(r->effects[0].value, 0);
  // A record has 15 effect slots. The short line takes slot 0, so the lines with values 0 to 13
  // fill slots 1 to 14, and those with 14 and 15 find no room.
  EXPECT_EQ(r->effects[14].value, 13);
}

TEST_F(DismantleTables, NoMaxChangesNothing) {
  Tbl_LoadStageEffectTable(Write("a.txt", "[ini]\nmax=3\n[stage_effect]\ncode=2\n").c_str());
  Tbl_LoadStageEffectTable(Write("b.txt", "[stage_effect]\ncode=1\n").c_str());
  Tbl_LoadStageEffectTable(Write("c.txt", "[ini]\nmax=0\n[stage_effect]\ncode=1\n").c_str());
  EXPECT_NE(Tbl_GetStageEffectRecord(2), nullptr);
  // A missing max and a max of 0 both leave the table loaded before them whole, records and
  // capacity alike.
  EXPECT_EQ(Tbl_GetStageEffectCapacity(), 3);
}

}  // namespace
