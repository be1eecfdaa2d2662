/*
 * Parses effect lines from a one-block text and checks which fields and kind bits they set. The
 * Parse helper installs a problem sink, runs both parsers in turn over the same block, and returns
 * the filled block with the problem numbers raised. Kind bits are recorded even where a value is
 * missing or out of range, so a set bit alone does not prove that its value was read.
 */
#include "client/tables/effect_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/table_read.h"

namespace {

// The effect block of one block "[x]" holding `lines`, and the problems it raised.
struct Parsed {
  EffectBlock block;
  std::vector<std::int32_t> problems;
};
Parsed Parse(const std::string& lines) {
  Parsed p;
  Tbl_SetProblemSink([&](const TableProblem& t) { p.problems.push_back(t.number); });
  DefTextScope text("[x]\n" + lines, "effect.txt");
  Tbl_ParseEffectBlock(&p.block, text.First("x"));
  Tbl_ParseEffectBlock2(&p.block, text.First("x"));
  // The sink refers to the local `p`, so it has to go before the function returns.
  Tbl_SetProblemSink(nullptr);
  return p;
}

TEST(EffectBlock, FunctionShapes) {
  Parsed p = Parse("function=1,5,6,100,200\n");
  EXPECT_EQ(p.block.k1[0], 5);
  EXPECT_EQ(p.block.k1[1], 6);
  EXPECT_EQ(p.block.k1[2], 20);
  EXPECT_EQ(p.block.kinds, 0x80000001u);
  p = Parse("function=0x40,7\n");
  EXPECT_EQ(p.block.k40[0], 7);
  EXPECT_EQ(p.block.k40[1], 0);
  EXPECT_EQ(p.block.kinds, 0x40u);
  EXPECT_TRUE(p.problems.empty());
  p = Parse("function=0x200000,9,50\n");
  EXPECT_EQ(p.block.kinds, 0x200000u);
  // Attribute 9 is out of range: the kind bit is set, but no attribute may be written.
  for (std::uint8_t b : p.block.attributes) EXPECT_EQ(b, 0);
  p = Parse("function=0x200000,2,30,40\nfunction=0x10000000,3,9\nfunction=0x2000,4\n");
  EXPECT_EQ(p.block.attributes[2], 40);  // the low byte of the range
  EXPECT_EQ(p.block.range10000000, (3 << 16) + 9);
  EXPECT_EQ(p.block.value2000, 4);
  p = Parse("function=0x40000000,0x40\nfunction=0x10000\n");
  EXPECT_EQ(p.block.status, 0x40u);
  // The bits are 0x40000000 and 0x10000 from the two lines, plus 0x80000000 for the status bit
  // that carries a value. The 0x10000 line is marked although its value is missing.
  EXPECT_EQ(p.block.kinds, 0xC0010000u);  // 0x40 is a value-carrying status bit
  EXPECT_EQ(p.problems, std::vector<std::int32_t>({209}));  // 0x10000 lacks its value
}

TEST(EffectBlock, FunctionTwoForms) {
  Parsed p = Parse("function2=0x80000000,1,2,3\n");
  // The last number is stored first: 1,2,3 gives 3, then 2.
  EXPECT_EQ(p.block.formA[0][0], 3);
  EXPECT_EQ(p.block.formA[0][1], 2);
  EXPECT_EQ(p.block.kinds, 0u);
  EXPECT_EQ(p.block.kinds2, 0x80000000u);
  p = Parse("function2=0x1,1,2\n");
  EXPECT_EQ(p.problems, std::vector<std::int32_t>({209}));
  // The line is one number short, so nothing is stored, yet its bit still reaches kinds2.
  EXPECT_EQ(p.block.formB[0][0], 0);
  EXPECT_EQ(p.block.kinds2, 1u);
  p = Parse("function2=0x10,1,2,3\nfunction2=0x4000,4,5,6\n");
  // The bit picks both the form and the row: 0x10 fills row 1 of formC with the first, third and
  // second number, while 0x4000 goes to row 4 of formB.
  EXPECT_EQ(p.block.formC[1][0], 1);
  EXPECT_EQ(p.block.formC[1][1], 3);
  EXPECT_EQ(p.block.formC[1][2], 2);
  EXPECT_EQ(p.block.formB[4][0], 4);
  EXPECT_EQ(p.block.formB[4][1], 6);
  EXPECT_EQ(p.block.kinds, 0x80000000u);
  p = Parse("function2=0x40000000,0x1000000\n");
  EXPECT_EQ(p.block.status2, 0x1000000u);
  EXPECT_EQ(p.block.kinds, 0x80000000u);
}

}  // namespace
