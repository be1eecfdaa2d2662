/*
 * Feeds small definition texts to the army table parsers and looks the records up by code. Each
 * text mixes valid lines with short, out-of-range and codeless ones, so the checks pin down what
 * is stored and what is skipped. The tables are global, so the fixture empties them before and
 * after a test. A text's scope closes before the lookups, so records must not depend on it.
 */
#include "client/tables/army_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/table_read.h"

namespace {

class ArmyTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearArmyTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearArmyTables();
  }
  std::vector<std::int32_t> problems_;
};

TEST_F(ArmyTables, FormationOffsetsAndAttributes) {
  {
    // Lists are read as pairs. The pos values put 40,-20 in slot 3, and attr_resist stores 5 at
    // index 1 and 9 at index 8.
    DefTextScope text(
        "[ini]\nmax=3\n[matrix]\ncode=2\npos=0,0,1,1,2,2,40,-20\nhp=5\nattr_resist=1,5,8,9,9,3\nattr_attack=1,5,2\n"
        "[matrix]\ncode=1\npos=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19\n[matrix]\ncode=0\nmove=3\n"
        "[matrix]\ncode=4\n[matrix]\ncode=5\n[matrix]\nhp=1\n",
        "Matrix.txt");
    Tbl_ApplyMatrixText(text);
  }
  EXPECT_EQ(Tbl_GetMatrixCount(), 4);
  const MatrixRecord* r = Tbl_GetMatrixRecord(2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->hp, 5);
  EXPECT_EQ(r->attrResist[1], 5);
  EXPECT_EQ(r->attrResist[8], 9);
  EXPECT_EQ(r->attrAttack[1], 0) << "an odd list is not used";
  // Started at 1 so that a lookup which writes nothing cannot pass. Direction 5 mirrors x, giving
  // -40, while direction 4 keeps 40.
  std::int32_t x = 1, y = 1;
  ASSERT_TRUE(Tbl_GetMatrixSlot(2, 3, 5, &x, &y));
  EXPECT_EQ(x, -40);
  EXPECT_EQ(y, -20);
  ASSERT_TRUE(Tbl_GetMatrixSlot(2, 3, 4, &x, &y));
  EXPECT_EQ(x, 40);
  EXPECT_FALSE(Tbl_GetMatrixSlot(2, 10, 5, &x, &y));
  EXPECT_FALSE(Tbl_GetMatrixSlot(7, 0, 5, &x, &y));
  for (const auto& p : Tbl_GetMatrixRecord(1)->pos) EXPECT_EQ(p[0] | p[1], 0) << "19 values keep every offset 0";
  // The later block without a code does not replace record 0, which keeps its move of 3.
  EXPECT_EQ(Tbl_GetMatrixRecord(0)->move, 3);
  EXPECT_NE(Tbl_GetMatrixRecord(4), nullptr) << "codes 0..max + 1";
  EXPECT_EQ(Tbl_GetMatrixRecord(5), nullptr);
}

TEST_F(ArmyTables, QuestRowsFromStepLines) {
  {
    // The first number of a step line picks the row and the next three fill it: 1,600,2,3 puts 3
    // in rows[1][2]. Row 33 is still read after the lines for rows 34 and -1.
    DefTextScope text(
        "[mission]\ncode=12\nrepeat=1\nstep=0,500,0,0\nstep=1,600,2,3\nstep=2,700,5\nstep=34,1,1,1\nstep=-1,1,1,1\n"
        "step=33,9,9,9\n[mission]\ncode=801\nstep=0,1,1,1\n[mission]\nstep=0,1,1,1\n",
        "MISSION.TXT");
    Tbl_ApplyMissionText(text);
  }
  const MissionRecord* m = Tbl_GetMissionRecord(12);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->repeat, 1);
  EXPECT_EQ(m->rows[0][0], 500);
  EXPECT_EQ(m->rows[1][2], 3);
  EXPECT_EQ(m->rows[2][0], 0) << "a step line of three values is ignored";
  EXPECT_EQ(m->rows[33][0], 9);
  EXPECT_EQ(Tbl_GetMissionRecord(801), nullptr);
  // A block without a code is dropped and does not become record 0.
  EXPECT_EQ(Tbl_GetMissionRecord(0), nullptr);
}

TEST_F(ArmyTables, OfficerBonusesAndTheCharacterLookup) {
  {
    // In anti_status_ratio the first number selects a slot: 16 leads to index 1 and 1 to index 4,
    // while 64 and the line without a value leave no trace. A surplus third value, as in 1,6,99,
    // is ignored.
    DefTextScope text(
        "[officer]\ncode=9\nname=777\nadd_attr_dex=4\neq_magic_resist=2,300\neq_magic_resist=9,5\n"
        "anti_status_ratio=16,5\nanti_status_ratio=1,6,99\nanti_status_ratio=64,7\nanti_status_ratio=8\n"
        "add_skill=101,3\nadd_skill=7\nadd_skill=102,4\nadd_skill=103,5\nfunction=0x2000,9\n"
        "[officer]\ncode=1\nname=1\n[officer]\ncode=1500\n[officer]\ncode=1499\n",
        "Officer.txt");
    Tbl_ApplyOfficerText(text);
  }
  const OfficerRecord* o = Tbl_GetOfficerRecord(9);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name, 777);
  EXPECT_EQ(o->addAttr[4], 4);
  // 300 does not fit a byte, so 300 & 0xFF leaves 44.
  EXPECT_EQ(o->magicResist[2], 300 & 0xFF) << "the low byte of the range's low half";
  const std::uint8_t statuses[6] = {0, 5, 0, 0, 6, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o->statusResist[i], statuses[i]) << i;
  EXPECT_EQ(o->addSkill[0], 101);
  EXPECT_EQ(o->addSkillLevel[1], 4);
  EXPECT_EQ(o->addSkill[1], 102) << "a short line does not count; the third skill is ignored";
  EXPECT_EQ(o->functionFlags, 0x2000u);
  EXPECT_EQ(Tbl_GetOfficerRecord(1500), nullptr);
  // 1499 is the highest code accepted; 1500 is refused.
  EXPECT_NE(Tbl_GetOfficerRecord(1499), nullptr);

  // Zero-initialised, so officerCode starts at 0 and the lookup falls to record 1, which the text
  // defines. Code 10 has no record and gives null.
  WorldCharacter c{};
  EXPECT_EQ(State_GetOfficerRecord(&c), Tbl_GetOfficerRecord(1)) << "officer code 0 reads as 1";
  c.officerCode = 9;
  EXPECT_EQ(State_GetOfficerRecord(&c), o);
  c.officerCode = 10;
  EXPECT_EQ(State_GetOfficerRecord(&c), nullptr);
  EXPECT_EQ(State_GetOfficerRecord(nullptr), nullptr);
}

TEST_F(ArmyTables, NoNpcArmies) {
  EXPECT_EQ(Tbl_GetArmyCount(), 0);
  EXPECT_EQ(Tbl_GetArmyRecord(1), nullptr);
  EXPECT_EQ(Tbl_GetArmyListRecord(1), nullptr);
}

}  // namespace
