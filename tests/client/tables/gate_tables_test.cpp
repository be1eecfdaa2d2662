/*
 * Loads small table texts, written to a temporary directory, through the real gate and general
 * loaders and reads the records back by code. The tables and the server mode are global, so the
 * fixture clears them before and after a test. The mode decides at lookup time which gate costs
 * are served. Several tests depend on the order of loads, since later files can extend or replace
 * records of earlier ones.
 */
#include "client/tables/gate_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/state.h"
#include "tests/support/test_env.h"

namespace {

// Problem numbers go into problems_ through a sink that captures this fixture, so TearDown has to
// remove the sink before the fixture dies.
class GateTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearGateTables();
    State_SetServerMode(0);
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearGateTables();
    State_SetServerMode(0);
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

// The block names twelve bonuses but a record has room for ten pairs. The values run from 1 to 12,
// so the value 10 in the last pair shows that the tenth bonus took it and the last two were
// dropped.
TEST_F(GateTables, AGeneralSetKeepsItsFirstTenBonuses) {
  Tbl_LoadGeneralSetTable(
      Write("General_Set.txt",
            "[set_general_set]\ncode=6400\nlevel=3\nadd_hp=1\nadd_mp=2\nadd_hit=3\nadd_miss=4\nadd_attack_speed=5\n"
            "sub_cast_delay=6\nno_stop_cast=7\nadd_attackx2_ratio=8\nreduce_super_dmg=9\nreduce_gen_magic_dmg=10\n"
            "add_attack_power=11\nadd_defense=12\n")
          .c_str());
  const GeneralSetRecord* r = Tbl_GetSetGeneralSetRecord(6400);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pairs[0].kind, 33);
  EXPECT_EQ(r->pairs[9].kind, 63);
  EXPECT_EQ(r->pairs[9].value, 10);
  EXPECT_EQ(Tbl_GetSetGeneralSetRecord(6401), nullptr);
}

TEST_F(GateTables, GeneralsDefaultTheirRarityAndKnowTheHighestCode) {
  // With no table loaded the highest code is reported as 1, not 0.
  EXPECT_EQ(Tbl_GetSetGeneralMaxCode(), 1);
  Tbl_LoadGeneralTable(Write("General.txt", "[set_general]\ncode=12\nicon=4\n[set_general]\ncode=300\nrarity=3\n"
                                            "[set_general]\ncode=6401\n")
                           .c_str());
  ASSERT_NE(Tbl_GetSetGeneralRecord(12), nullptr);
  EXPECT_EQ(Tbl_GetSetGeneralRecord(12)->rarity, 1);
  EXPECT_EQ(Tbl_GetSetGeneralRecord(300)->rarity, 3);
  // Code 6401 is out of range and must not raise the maximum, although it stands last in the file.
  EXPECT_EQ(Tbl_GetSetGeneralMaxCode(), 300);
}

// The success setting is added to a base rate that depends on the step. Step 6 has base 90, so
// success=3 gives 93; step 15 has base 5 and gives 8. Steps up to 5, including 0 and negative
// ones, give 100. The second active block with success=50 must be ignored, or step 6 would differ.
TEST_F(GateTables, GateStepSuccessRates) {
  Tbl_LoadEightGatesNeedTable(
      Write("EightGatesNeed.txt", "[eight_gates_need]\nnumber=1\nmoney=100\nexp=5\n[eight_gates_active]\nsuccess=3\n"
                                  "active=1\n[eight_gates_active]\nsuccess=50\n")
          .c_str());
  const struct {
    int n, rate;
  } cases[] = {{4, 100}, {5, 100}, {6, 93}, {14, 13}, {15, 8}, {0, 100}, {-3, 100}};
  for (const auto& c : cases) EXPECT_EQ(Tbl_GetEightGatesSuccessRate(c.n), c.rate) << "n " << c.n;
  ASSERT_NE(Tbl_GetEightGatesNeedRecord(1), nullptr);
  EXPECT_EQ(Tbl_GetEightGatesNeedRecord(1)->money, 100);
  EXPECT_EQ(Tbl_GetEightGatesNeedRecord(11), nullptr);
  EXPECT_EQ(Tbl_GetEightGatesSettings()->active, 1);
}

// A setting of 0 adds nothing, which exposes the base rates that GateStepSuccessRates sees raised
// by 3.
TEST_F(GateTables, SuccessZeroGivesTheBareRate) {
  Tbl_LoadEightGatesNeedTable(Write("EightGatesNeed.txt", "[eight_gates_active]\nsuccess=0\n").c_str());
  EXPECT_EQ(Tbl_GetEightGatesSuccessRate(6), 90);
  EXPECT_EQ(Tbl_GetEightGatesSuccessRate(15), 5);
}

TEST_F(GateTables, TheClassicGateCostsServeModeFour) {
  Tbl_LoadEightGatesNeedTable(
      Write("EightGatesNeed.txt", "[eight_gates_need]\nnumber=2\nmoney=10\n[eight_gates_active]\nsuccess=1\n").c_str());
  // The second load fills a separate set of costs and settings; the first set is still served
  // below until the mode changes.
  Tbl_LoadEightGatesNeedTable(Write("EightGatesNeed_Classic.txt",
                                    "[eight_gates_need]\nnumber=2\nmoney=20\n[eight_gates_active]\nsuccess=2\n")
                                  .c_str());
  EXPECT_EQ(Tbl_GetEightGatesNeedRecord(2)->money, 10);
  EXPECT_EQ(Tbl_GetEightGatesSettings()->success, 1);
  // The switch takes effect on the next lookup, without loading anything again.
  State_SetServerMode(4);
  EXPECT_EQ(Tbl_GetEightGatesNeedRecord(2)->money, 20);
  EXPECT_EQ(Tbl_GetEightGatesSettings()->success, 2);
}

TEST_F(GateTables, ExtraAttackLinesOfAttributesZeroToEightOnly) {
  Tbl_LoadExtraTable(Write("Extra_Table.txt",
                           "[ini]\nmax=150\n[extra]\ncode=99\ntype=1,2\nitem=5\nitem=6\n"
                           "extra_attack_type=2,5\nextra_attack_type=9,1,1\nextra_attack_type=0,1,2\n"
                           "[extra]\ncode=100\n")
                         .c_str());
  const ExtraRecord* r = Tbl_GetExtraRecord(99);
  ASSERT_NE(r, nullptr);
  // The listed type values are combined as bits: 1 and 2 give 3.
  EXPECT_EQ(r->type, 3u);
  EXPECT_EQ(r->items[1], 6);
  // Pairs come out in attribute order, not file order: attribute 0 stands last in the file but
  // fills the first pair. The kind is 67 plus the attribute, so attribute 2 becomes 69.
  EXPECT_EQ(r->pairs[0][0], 67);
  // The two numbers of the line share one value, the first in the high 16 bits and the second in
  // the low 16.
  EXPECT_EQ(r->pairs[0][1], (1 << 16) | 2);
  EXPECT_EQ(r->pairs[1][0], 69);
  EXPECT_EQ(r->pairs[1][1], (5 << 16) | 5);
  // The line for attribute 9 lies past the last attribute, 8, and takes up no pair.
  EXPECT_EQ(r->pairs[2][0], 0);
  // A max of 150 gives room for 100 codes.
  EXPECT_EQ(Tbl_GetExtraRecord(100), nullptr);
}

TEST_F(GateTables, LaterGateFilesAddToTheFirstAndNeedIt) {
  const std::string two = Write("EightGates2.txt", "[eight_gates]\ncode=7\nlevel=9\n");
  // With no first gate file loaded there is nothing to add to, so code 7 is dropped here and has
  // to be loaded again later.
  Tbl_AddEightGatesFile(two.c_str());
  EXPECT_EQ(Tbl_GetEightGatesRecord(7), nullptr);
  Tbl_LoadEightGatesFirst(
      Write("EightGates1.txt", "[eight_gates]\ncode=5\nlevel=1\nadd_hp=4\n[eight_gates]\ncode=801\n").c_str());
  // File 3 is loaded before file 2 here; both extend the first file whichever comes first.
  Tbl_LoadEightGates3Table(Write("EightGates3.txt", "[eight_gates]\ncode=5\nlevel=3\n").c_str());
  Tbl_LoadEightGates2Table(two.c_str());
  ASSERT_NE(Tbl_GetEightGatesRecord(5), nullptr);
  EXPECT_EQ(Tbl_GetEightGatesRecord(5)->level, 3);
  // A later block replaces the whole record: the add_hp bonus of the first file is gone, not
  // merged with the new level.
  EXPECT_EQ(Tbl_GetEightGatesRecord(5)->pairs[0].kind, 0);
  EXPECT_EQ(Tbl_GetEightGatesRecord(7)->level, 9);
  EXPECT_EQ(Tbl_GetEightGatesRecord(801), nullptr);
  // Codes 5 and 7. Code 5 came from two files but counts once, and 801 is out of range.
  EXPECT_EQ(Tbl_CountEightGates(), 2);
}

// The cases cover a kind already present (4 + 10 = 14), a new kind that takes the empty pair, and
// kind 0, which marks an empty pair and so must be ignored together with its value 9.
TEST_F(GateTables, MergeBonusPairsAddsToTheSameKindOrTheFirstEmptyPair) {
  const BonusPair16 base[3] = {{27, 5}, {33, 4}, {0, 0}};
  const struct {
    BonusPair16 added;
    BonusPair16 want[3];
  } cases[] = {{{33, 10}, {{27, 5}, {33, 14}, {0, 0}}},
               {{40, 1}, {{27, 5}, {33, 4}, {40, 1}}},
               {{0, 9}, {{27, 5}, {33, 4}, {0, 0}}}};
  for (const auto& c : cases) {
    // The merge writes into the array it is given, so a fresh copy of the base keeps one case from
    // affecting the next.
    BonusPair16 pairs[3] = {base[0], base[1], base[2]};
    Tbl_MergeBonusPairs(pairs, 3, &c.added, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pairs[i].kind, c.want[i].kind) << "added kind " << c.added.kind << " pair " << i;
      EXPECT_EQ(pairs[i].value, c.want[i].value) << "added kind " << c.added.kind << " pair " << i;
    }
  }
  // Full pairs drop what has no place.
  BonusPair16 full[2] = {{1, 1}, {2, 2}};
  const BonusPair16 extra{3, 3};
  // Kind 3 matches neither pair and no pair is empty, so the existing entries must stay.
  Tbl_MergeBonusPairs(full, 2, &extra, 1);
  EXPECT_EQ(full[1].kind, 2);
}

TEST_F(GateTables, ConvertItemsByCode) {
  Tbl_LoadConvertItemTable(
      Write("CNPC_ConvertItem.txt", "[CNPC_ConvertItem]\ncode=2000\ndov_cost=70\n[CNPC_ConvertItem]\ncode=2001\n").c_str());
  ASSERT_NE(Tbl_GetConvertItemRecord(2000), nullptr);
  EXPECT_EQ(Tbl_GetConvertItemRecord(2000)->dovCost, 70);
  // The block for 2001 has no dov_cost and leaves no record, and the empty problem list below
  // shows that this is not reported.
  EXPECT_EQ(Tbl_GetConvertItemRecord(2001), nullptr);
  EXPECT_TRUE(problems_.empty());
}

}  // namespace
