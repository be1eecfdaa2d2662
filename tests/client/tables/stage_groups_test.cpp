/*
 * Registers stage groups from script calls, then counts worn pieces by item set. Both parts keep
 * global state, which their fixtures clear before and after a test. The piece counter takes the
 * set code from the item table, so that fixture first puts four items there.
 */
#include "client/tables/stage_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/tables/client_utils.h"
#include "client/tables/item_table.h"

namespace {

void Call(std::int32_t function, std::vector<std::int32_t> args) {
  // Pads the list with zeros to full length, since a call with too few arguments registers
  // nothing.
  args.resize(kScriptCallArgs, 0);
  Tbl_RegisterStageGroupCall(function, args);
}

class StageGroups : public ::testing::Test {
 protected:
  void SetUp() override { App_ClearStageGroups(); }
  void TearDown() override { App_ClearStageGroups(); }
};

TEST_F(StageGroups, TeleportCallsGroupTheirStages) {
  // Goes first on purpose: it makes 302 a group of its own, and the next call, which names 302
  // under group 300, can no longer move it.
  Call(55, {0, 0, 0, 302});
  Call(57, {300, 301, 0, 302});
  Call(56, {400, 401, 402, 403});
  Call(57, {0, 500, 501, 0});
  EXPECT_EQ(App_IsStageOfGroup(300, 300), 1);
  EXPECT_EQ(App_IsStageOfGroup(300, 301), 1);
  EXPECT_EQ(App_IsStageOfGroup(302, 302), 1) << "the first call naming a stage decides its group";
  EXPECT_EQ(App_IsGroupedStage(0), 0);
  EXPECT_EQ(App_IsGroupedStage(400), 0) << "other functions register nothing";
  EXPECT_EQ(App_IsGroupedStage(500), 0) << "group 0 is never registered";
  Call(57, {});
  // Passes the list directly, because the helper would pad it to full length.
  Tbl_RegisterStageGroupCall(57, std::vector<std::int32_t>{1, 2});
  EXPECT_EQ(App_IsGroupedStage(1), 0) << "a call without its arguments registers nothing";
  Tbl_RegisterScriptStageGroups();
}

class WornSets : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearItemTable();
    Tbl_ClearWornSets();
    // Items 11 and 12 share set 3, 13 belongs to set 8, and 14 to none.
    for (auto [code, set] : {std::pair{11, 3}, {12, 3}, {13, 8}, {14, 0}}) {
      ItemRecord r;
      r.code = static_cast<decltype(r.code)>(code);
      r.setCode = static_cast<std::uint16_t>(set);
      Tbl_PutItemRecord(r);
    }
  }
  void TearDown() override {
    Tbl_ClearWornSets();
    Tbl_ClearItemTable();
  }
};

TEST_F(WornSets, CountsPiecesOncePerItemInFirstCountedOrder) {
  // The second 11 adds nothing and 12 brings set 3 to two pieces. 0 and 99 have no item record and
  // 14 has no set, so only 13 opens another entry.
  for (std::int32_t code : {11, 11, 12, 0, 14, 99, 13}) Tbl_CountWornPiece(code);
  ASSERT_EQ(Tbl_CountWornSets(), 2);
  std::int32_t set = -1, count = -1;
  Tbl_GetWornSet(1, &set, &count);
  EXPECT_EQ(set, 3);
  EXPECT_EQ(count, 2);
  Tbl_GetWornSet(2, &set, &count);
  EXPECT_EQ(set, 8);
  EXPECT_EQ(count, 1);
  // Entries are numbered from 1. Outside the list both outputs are set to 0, so the 8 and 1 of the
  // last good call do not linger.
  for (std::int32_t n : {0, 3, -1}) {
    Tbl_GetWornSet(n, &set, &count);
    EXPECT_EQ(set, 0) << n;
    EXPECT_EQ(count, 0) << n;
  }
  Tbl_ClearWornSets();
  Tbl_CountWornPiece(11);
  Tbl_GetWornSet(1, &set, &count);
  EXPECT_EQ(count, 1) << "a clear forgets what was counted";
}

}  // namespace
