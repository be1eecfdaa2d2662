/*
 * Feeds small definition texts to the composite and drop parsers and reads the records back by
 * code. Each text is wrapped in a DefTextScope, applied under a file name, and then looked up; the
 * name decides whether the normal or the classic copy is filled, and the server mode decides which
 * one the lookups read. Tables, mode and problem sink belong to the process, so the fixture resets
 * them around each case. Only one DefTextScope may be alive at a time.
 */
#include "client/tables/composite_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/state.h"
#include "client/tables/table_read.h"

namespace {

class CompositeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearCompositeTables();
    State_SetServerMode(0);
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // The sink captures `this`, so it has to be removed before the fixture is destroyed.
    Tbl_SetProblemSink(nullptr);
    State_SetServerMode(0);
    Tbl_ClearCompositeTables();
  }
  // The pairs of recipe 3 made of `keys`, as (kind, value) until the first empty pair.
  std::vector<std::pair<std::int32_t, std::int32_t>> Pairs(const std::string& keys) {
    // Recipe 3 is loaded again on each call with no clearing in between, so the cases also show
    // that a reload drops the pairs of the one before.
    DefTextScope text("[ini]\nmax=10\n[composite]\ncode=3\n" + keys, "Composite_Table.txt");
    Tbl_ApplyCompositeText(text, "Composite_Table.txt");
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    const CompositeRecord* r = Tbl_GetCompositeRecord(3);
    if (r == nullptr) return out;
    // Empty slots are skipped wherever they stand, so a gap between two pairs does not show in the
    // result.
    for (const auto& p : r->bonus)
      if (p[0] != 0) out.emplace_back(p[0], p[1]);
    return out;
  }
  using P = std::vector<std::pair<std::int32_t, std::int32_t>>;
  std::vector<std::int32_t> problems_;
};

TEST_F(CompositeTable, BonusPairsFollowTheirRules) {
  // A pair's value packs two 16-bit halves, and a single number fills both: 5 becomes 0x50005.
  // With two numbers the first goes into the low half, so add_con=9,2 gives (2 << 16) | 9.
  const std::int32_t five = (5 << 16) | 5;
  // The magic keys hold an attribute from 1 to 8 and two numbers, the first going into the high
  // half; a last number of 0 takes the first one's value, so 3,4,0 gives 4 in both halves, and
  // attribute 9 is ignored. The anti_function number is a single bit that picks the kind, 40 for
  // bit 0 and 45 for 32, which is bit 5; 64 lies past the last one and adds nothing.
  const struct {
    const char* name;
    std::string keys;
    P want;
  } cases[] = {
      {"all attributes equal", "add_str=5\nadd_int=5\nadd_mind=5\nadd_con=5\nadd_dex=5\nadd_leader=5\n", {{7, five}}},
      {"one attribute", "add_str=5\n", {{1, five}}},
      {"attribute range", "add_con=9,2\n", {{4, (2 << 16) | 9}}},
      {"named key kept at 0", "add_hit=0\n", {{27, 0}}},
      {"named keys in their order", "add_mp=1\nadd_kill=2\nadd_hit=3\n", {{27, 0x30003}, {30, 0x20002}, {34, 0x10001}}},
      {"magic attack all equal", [] {
         std::string s;
         // All eight attributes carry the same numbers, so they collapse into the single kind 16
         // instead of taking eight slots.
         for (int a = 1; a <= 8; ++a) s += "magic_attack_type=" + std::to_string(a) + ",4,6\n";
         return s;
       }(), {{16, (4 << 16) | 6}}},
      {"magic defense one attribute, high 0", "magic_defense_type=3,4,0\nmagic_defense_type=9,1,1\n", {{19, (4 << 16) | 4}}},
      {"eight different attacks keep six", [] {
         std::string s;
         // Each attack differs here, so none merge, and attribute a becomes kind 7 + a. A record
         // has six slots: attributes 7 and 8 and the three named keys that follow find no room and
         // are dropped.
         for (int a = 1; a <= 8; ++a) s += "magic_attack_type=" + std::to_string(a) + "," + std::to_string(a) + ",9\n";
         return s + "add_hit=1\nadd_miss=1\nadd_hp=1\n";
       }(), {{8, 0x10009}, {9, 0x20009}, {10, 0x30009}, {11, 0x40009}, {12, 0x50009}, {13, 0x60009}}},
      {"skill attack never merged", "skill_attack_type=2,1,1\n", {{49, 0x10001}}},
      {"anti_function shapes", "anti_function=1,7\nanti_function=32,2,3\nanti_function=64,1\n", {{40, 7}, {45, 0x20003}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pairs(c.keys), c.want) << c.name;
}

TEST_F(CompositeTable, BlessDismountTypeAndMagicRules) {
  DefTextScope text(
      "[ini]\nmax=700\n[composite]\ncode=3\nbless=10\ndismount=1\ntype=4062\n"
      "[composite]\ncode=4\nbless=10\ntype=4062\nadd_magic=9\n[composite]\ncode=5\nadd_magic_level=4\n"
      "[composite]\nname=7\n[composite]\ncode=640\n[composite]\ncode=641\n",
      "Composite_Table.txt");
  Tbl_ApplyCompositeText(text, "Composite_Table.txt");
  EXPECT_EQ(Tbl_GetCompositeCount(), 640) << "max 700 is capped";
  const CompositeRecord* a = Tbl_GetCompositeRecord(3);
  ASSERT_NE(a, nullptr);
  // The dismount key cancels the bless of 10, while recipe 4, without that key, keeps it.
  EXPECT_EQ(a->bless, 0);
  EXPECT_EQ(a->type, 4062u) << "no bless left, so no type change";
  const CompositeRecord* b = Tbl_GetCompositeRecord(4);
  // Bless clears bit 0x10 of the type: 4062 - 16 = 4046.
  EXPECT_EQ(b->type, 4046u);
  // The block gives no fail ratio and gets the default of 20, which is why the success asked for
  // below is 100 - 20 = 80.
  EXPECT_EQ(b->failRatio, 20);
  // add_magic alone sets both its level and its ratio to 1.
  EXPECT_EQ(b->addMagicLevel, 1);
  EXPECT_EQ(b->addMagicRatio, 1);
  EXPECT_EQ(Tbl_GetCompositeRecord(5)->addMagicLevel, 0) << "read only with add_magic";
  EXPECT_NE(Tbl_GetCompositeRecord(640), nullptr);
  EXPECT_EQ(Tbl_GetCompositeRecord(641), nullptr);
  ASSERT_NE(Tbl_GetCompositeRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetCompositeRecord(0)->name, 0) << "a block without code is skipped";
  EXPECT_EQ(Tbl_GetCompositeSuccess(4, nullptr, nullptr), 80);
  EXPECT_EQ(Tbl_GetCompositeSuccess(641, nullptr, nullptr), 0);
}

TEST_F(CompositeTable, WithoutIniOnlyCodeZero) {
  DefTextScope text("[composite]\ncode=0\nresult=5\n[composite]\ncode=1\n", "Composite_Table.txt");
  Tbl_ApplyCompositeText(text, "Composite_Table.txt");
  // With no [ini] block the count stays 0, so code 0 is the only one in range and code 1 is
  // dropped.
  EXPECT_EQ(Tbl_GetCompositeCount(), 0);
  ASSERT_NE(Tbl_GetCompositeRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetCompositeRecord(0)->result, 5);
  EXPECT_EQ(Tbl_GetCompositeRecord(1), nullptr);
}

TEST_F(CompositeTable, DropLinesFillTheirRecords) {
  // A drop line is a code followed by pairs, so a valid one holds an odd count of numbers. Code 11
  // and code -1 are out of range, and the empty line gives nothing.
  DefTextScope text(
      "[ini]\nmax=9\n[drop]\ndrop=7,100,50000000,200,50000000\ndrop=8,100\ndrop=11,1,2\ndrop=-1,1,2\ndrop=\n"
      "drop=7,300,1\n[drop]\ndrop=9,1,1\n",
      "DropItem_Client.txt");
  Tbl_ApplyDropText(text, "DropItem_Client.txt");
  const DropRecord* r = Tbl_GetDropRecord(7);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pairs[0][0], 300) << "a later line overwrites what it gives";
  EXPECT_EQ(r->pairs[0][1], 1);
  EXPECT_EQ(r->pairs[1][0], 200) << "and leaves the rest";
  for (const std::int32_t id : {8, 9}) {  // an even line is ignored; only the first drop block is read
    const DropRecord* empty = Tbl_GetDropRecord(id);
    ASSERT_NE(empty, nullptr) << id;
    EXPECT_EQ(empty->pairs[0][0], 0) << id;
    EXPECT_EQ(empty->pairs[0][1], 0) << id;
  }
  EXPECT_NE(Tbl_GetDropRecord(10), nullptr) << "codes 0..count";
  EXPECT_EQ(Tbl_GetDropRecord(11), nullptr);
  EXPECT_EQ(Tbl_GetDropRecord(-1), nullptr);
  // The count is max + 1, and codes run up to and including it, so max=9 makes 10 the last valid
  // code.
  EXPECT_EQ(Tbl_GetDropCount(), 10);
}

TEST_F(CompositeTable, EveryCodeUpToTheCountIsARecord) {
  DefTextScope text("[ini]\nmax=6\n[composite]\ncode=2\nresult=1\n", "Composite_Table.txt");
  Tbl_ApplyCompositeText(text, "Composite_Table.txt");
  // Codes 0, 1, 3 and 7 have no block but lie within max + 1 = 7, so a lookup returns a blank
  // record, not null.
  for (const std::int32_t code : {0, 1, 3, 7}) {
    const CompositeRecord* r = Tbl_GetCompositeRecord(code);
    ASSERT_NE(r, nullptr) << code;
    EXPECT_EQ(r->result, 0) << code;
    EXPECT_EQ(r->failRatio, 0) << code << ": no block, no default";
    EXPECT_EQ(r->bonus[0][0], 0) << code;
  }
  EXPECT_EQ(Tbl_GetCompositeRecord(8), nullptr);
  EXPECT_EQ(Tbl_GetCompositeRecord(2)->result, 1);
}

TEST_F(CompositeTable, ClassicCopiesByNameAndServerMode) {
  {  // one definition text at a time: the database is the process's
    DefTextScope normal("[ini]\nmax=5\n[composite]\ncode=2\nresult=1\n[drop]\ndrop=2,1,1\n", "Composite_Table.txt");
    Tbl_ApplyCompositeText(normal, "DATA\\Composite_Table.txt");
    Tbl_ApplyDropText(normal, "DATA\\DropItem_Client.txt");
  }
  State_SetServerMode(4);
  EXPECT_EQ(Tbl_GetCompositeRecord(2)->result, 1) << "no classic copy loaded";
  {
    // The scope's own name plays no part in the choice; the "Classic" in the path passed to the
    // apply calls does.
    DefTextScope classic("[ini]\nmax=5\n[composite]\ncode=2\nresult=9\n[drop]\ndrop=2,5,5\n", "classic");
    Tbl_ApplyCompositeText(classic, "DATA\\Composite_Table_Classic.txt");
    Tbl_ApplyDropText(classic, "DATA\\DropItem_ClientClassic.txt");
  }
  // The mode is still 4 from above, so the same lookup that fell back to the normal copy now finds
  // the classic one.
  EXPECT_EQ(Tbl_GetCompositeRecord(2)->result, 9);
  EXPECT_EQ(Tbl_GetDropRecord(2)->pairs[0][0], 5);
  State_SetServerMode(0);
  EXPECT_EQ(Tbl_GetCompositeRecord(2)->result, 1);
  EXPECT_EQ(Tbl_GetDropRecord(2)->pairs[0][0], 1);
  // A file that cannot be read leaves the table as it was.
  Tbl_LoadCompositeTable("/nonexistent/Composite_Table.txt");
  EXPECT_EQ(Tbl_GetCompositeRecord(2)->result, 1);
}

}  // namespace
