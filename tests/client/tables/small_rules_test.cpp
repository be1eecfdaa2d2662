/*
 * Runs small number rules over lists of inputs with their expected results: scaling, fixed code
 * lookups, rebirth levels and a generated code table. The code table has to be built before its
 * lookups give anything but 0, so its test frees it first and again at the end.
 */
#include "client/tables/small_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SmallRules, ScalesAndStretches) {
  const struct {
    int a, b, want;
  } square[] = {{2, 50, 2}, {13, 50, 38}, {30, 200, 30 + 484}, {100, 200, 100 + 484}, {3, 1000, 3}};
  // The added part stops growing: with 200 as second value both 30 and 100 gain 484, while 2 and 3
  // come back unchanged.
  for (const auto& c : square) EXPECT_EQ(Tbl_ScaleBySquare(c.a, c.b), c.want) << c.a << "," << c.b;
  EXPECT_EQ(Tbl_StretchAbove20(20), 20);
  // Values up to 20, negative ones included, pass through; the first one above jumps from 21 to
  // 29.
  EXPECT_EQ(Tbl_StretchAbove20(21), 29);
  EXPECT_EQ(Tbl_StretchAbove20(-5), -5);
}

TEST(SmallRules, FixedCodes) {
  EXPECT_EQ(Tbl_IsDesertStage(433), 1);
  EXPECT_EQ(Tbl_IsDesertStage(434), 0);
  const int tiers[][2] = {{0, 0}, {1, 350}, {2, 350}, {3, 1000}, {4, 5000}, {5, 10000}, {6, 0}, {-1, 0}};
  for (const auto& t : tiers) EXPECT_EQ(Tbl_GetItemTierValue(t[0]), t[1]) << t[0];
  for (int job : {1, 2, 5}) EXPECT_EQ(Tbl_GetTypeGroup(job), 1);
  for (int job : {0, 3, 4, 6, 99}) EXPECT_EQ(Tbl_GetTypeGroup(job), 2);
  EXPECT_EQ(Tbl_IsCode2001To2040(2001), 1);
  EXPECT_EQ(Tbl_IsCode2001To2040(2040), 1);
  EXPECT_EQ(Tbl_IsCode2001To2040(2041), 0);
  EXPECT_EQ(Tbl_IsCode2001To2040(0x10000 + 2005), 1);  // only the 16-bit value counts
}

TEST(SmallRules, RebirthOpensByRow) {
  // The second number picks the row and with it the lowest level: 120 for 0, 160 for 1, 200 for 2.
  // 3 and -1 have no row, so even level 250 stays closed.
  const struct {
    int level, done, open;
  } cases[] = {{119, 0, 0}, {120, 0, 1}, {159, 1, 0}, {160, 1, 1}, {200, 2, 1}, {199, 2, 0}, {250, 3, 0}, {250, -1, 0}};
  for (const auto& c : cases) {
    std::int32_t item = 0;
    EXPECT_EQ(Tbl_GetRebirthRule(c.level, c.done, &item), c.open) << c.level << "/" << c.done;
    if (c.open) {
      EXPECT_EQ(item, 13121);
    }
  }
  // The item is optional output; a null pointer must not stop the answer.
  EXPECT_EQ(Tbl_GetRebirthRule(120, 0, nullptr), 1);
}

TEST(SmallRules, ScriptCodeRowsHoldDistinctTwelveBitCodes) {
  Tbl_FreeScriptCodeTable();
  EXPECT_EQ(Tbl_GetScriptCode(0, 1), 0);
  Tbl_BuildScriptCodeTable();
  for (int row = 0; row < 41; ++row) {
    // A set drops duplicates, so 25 entries at the end mean that the row's 25 codes all differ.
    // Different rows are not compared.
    std::set<int> codes;
    for (int column = 1; column <= 25; ++column) {
      const int code = Tbl_GetScriptCode(row, column);
      EXPECT_GT(code, 0);
      EXPECT_LT(code, 0x1000);
      codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 25u) << "row " << row;
  }
  // Rows run from 0 to 40 but columns from 1 to 25. Outside them the answer is 0, which cannot be
  // mistaken for a code because the codes are above 0.
  EXPECT_EQ(Tbl_GetScriptCode(0, 0), 0);
  EXPECT_EQ(Tbl_GetScriptCode(0, 26), 0);
  EXPECT_EQ(Tbl_GetScriptCode(41, 1), 0);
  EXPECT_EQ(Tbl_GetScriptCode(-1, 1), 0);
  // The same constants give the same table every time.
  const int first = Tbl_GetScriptCode(7, 3);
  Tbl_BuildScriptCodeTable();
  EXPECT_EQ(Tbl_GetScriptCode(7, 3), first);
  Tbl_FreeScriptCodeTable();
}

}  // namespace
