/*
 * Applies history battle, soul set, city guard and job texts straight from strings and checks the
 * records they leave. A history text also writes into stage records and map indexes, so the stages
 * are put in place first. Names and colours of the sides are then looked up through stage, war
 * kind and history together. The fixture clears the soldier and stage tables, the server mode and
 * the loaded texts, since all of them are global.
 */
#include "client/tables/soldier_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/state.h"
#include "client/tables/table_read.h"
#include "engine/platform/errors.h"
#include "tests/support/test_env.h"

namespace {

class SoldierTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearSoldierTables();
    Tbl_ClearStageTable();
    State_SetServerMode(0);
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearSoldierTables();
    Tbl_ClearStageTable();
    State_SetServerMode(0);
    // One test loads its own name texts; without this they would still be there for the tests that
    // follow.
    Text_ResetTables();
  }
  // Puts a stage with only a code and a mode. Call it before History, which changes the war kind
  // and mode of stages that are already in the table.
  void Stage(std::int32_t code, std::int32_t mode) {
    StageRecord r;
    r.code = code;
    r.stageMode = mode;
    Tbl_PutStageRecord(r);
  }
  void History(const std::string& text) {
    DefTextScope scope(text, "HistoryBattle.txt");
    Tbl_ApplyHistoryText(scope);
  }
  // Loads soul sets inside a recovery point: false when a fatal error stopped the load.
  bool SoulSets(const std::string& text) {
    return Plat_SetRecoveryPoint([&] {
             DefTextScope scope(text, "SoulSet.txt");
             Tbl_ApplySoulSetText(scope);
           }) == 0;
  }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_F(SoldierTables, HistoryBattlesWriteTheirStagesAndMaps) {
  Stage(110, 1);
  Stage(120, 1);
  Stage(130, 3);
  History(
      "[history]\ncode=3\ntype=7\nenter_map=100\nbattle_map=110\nleft_color=255,0,0\nright_color=1,2\n"
      "reward_item=5,6\nleft_reborn_area=1,2,3\nleft_country=9001\n"
      "[history]\ncode=4\ntype=4\nbattle_map=120\n"
      "[history]\ncode=5\ntype=0\nenter_map=101\nbattle_map=130\n"
      "[history]\ncode=21\ntype=1\nbattle_map=140\n[history]\ncode=6\ntype=2\nenter_map=5000\nbattle_map=1001\n");
  const HistoryBattleRecord* h = Tbl_GetHistoryRecord(3);
  ASSERT_NE(h, nullptr);
  // Colours are packed as 5-6-5 bits, so 255,0,0 fills just the top five: 0xF800.
  EXPECT_EQ(h->leftColor, 0xF800);
  EXPECT_EQ(h->rightColor, 0) << "a colour needs exactly three values";
  EXPECT_EQ(h->rewardItem[1], 6);
  EXPECT_EQ(h->leftRebornArea[0], 0) << "a reborn area needs exactly four values";
  // The battle's type is copied into the stage as its war kind, and for type 7 the stage mode also
  // moves from 1 to 5.
  EXPECT_EQ(Tbl_GetStageRecord(110)->warKind, 7);
  EXPECT_EQ(Tbl_GetStageRecord(110)->stageMode, 5);
  EXPECT_EQ(Tbl_GetStageRecord(120)->warKind, 4);
  EXPECT_EQ(Tbl_GetStageRecord(120)->stageMode, 1) << "types 4 and 5 leave the stage mode";
  EXPECT_EQ(Tbl_GetHistoryRecord(5), nullptr) << "type 0 leaves the slot empty";
  // Battle 5 names this stage but has type 0, so neither the stage nor the index of its entry map
  // 101 is written.
  EXPECT_EQ(Tbl_GetStageRecord(130)->stageMode, 3);
  EXPECT_EQ(Tbl_GetHistoryIndexOfMap(101), 0);
  EXPECT_EQ(Tbl_GetHistoryRecord(21), nullptr);
  EXPECT_NE(Tbl_GetHistoryRecord(6), nullptr) << "maps beyond 1000 are kept out of the indexes only";
  // The index leads from the entry map to the battle map: battle 3 is entered from 100 and fought
  // on 110.
  EXPECT_EQ(Tbl_GetHistoryIndexOfMap(100), 110);
  EXPECT_EQ(Tbl_GetHistoryOfMap(110), h);
  // Battle 6 does name 1001 as its battle map, but that number is past the indexed range.
  EXPECT_EQ(Tbl_GetHistoryOfMap(1001), nullptr);
  EXPECT_EQ(Tbl_GetHistoryIndexOfMap(0), 0);
}

TEST_F(SoldierTables, SideNamesAndColoursByWarKind) {
  const std::string texts = dir_.Write("NAMES.TXT",
                                       "[name]\nitem=20074,A\nitem=20075,B\nitem=20076,C\nitem=21563,D\nitem=21564,E\n"
                                       "item=9001,Left\n")
                                .string();
  Text_ResetTables();
  // The same file fills both text tables, so the fixed side names and the history battle's own
  // 9001 can be resolved.
  Text_LoadResourceTables(texts.c_str());
  Text_LoadNameTable(texts.c_str());
  // Each row gives the text ids of sides 1 to 3. Kinds 1, 20, 2 and 3 reorder the same three
  // texts, kind 10 brings two texts of its own, and kind 6 shows the plain order.
  const struct {
    std::int32_t warKind;
    std::int32_t side1, side2, side3;
  } kinds[] = {{1, 20074, 20076, 20075}, {20, 20074, 20076, 20075}, {2, 20075, 20074, 20076},
               {3, 20075, 20076, 20074}, {10, 21563, 21564, 20076}, {6, 20074, 20075, 20076}};
  for (const auto& k : kinds) {
    // Each round puts stage 50 again, and the new record replaces that of the round before.
    StageRecord r;
    r.code = 50;
    r.warKind = k.warKind;
    Tbl_PutStageRecord(r);
    EXPECT_EQ(Tbl_GetStageForceNameId(50, 1), k.side1) << k.warKind;
    EXPECT_EQ(Tbl_GetStageForceNameId(50, 2), k.side2) << k.warKind;
    EXPECT_EQ(Tbl_GetStageForceNameId(50, 3), k.side3) << k.warKind;
    EXPECT_EQ(Tbl_GetStageForceNameId(50, 4), 0) << k.warKind;
  }
  EXPECT_EQ(Tbl_GetStageForceNameId(51, 1), 0) << "no stage";
  // The loop ended with kind 6 in stage 50, so side 2 is text 20075, which the file gives as B.
  EXPECT_STREQ(Tbl_GetStageForceName(50, 2), "B");

  // A history battle of kind 7 entered from map 60 names its sides by its own texts.
  Stage(70, 1);
  History("[history]\ncode=2\ntype=7\nenter_map=60\nbattle_map=70\nleft_country=9001\nleft_color=0,0,255\n");
  // No stage 60 was ever put. The name is found through the history index, which leads from entry
  // map 60 to battle map 70.
  EXPECT_STREQ(Tbl_GetStageForceName(60, 1), "Left");
  EXPECT_EQ(Tbl_GetStageForceNameId(60, 2), 0) << "right_country 0 gives text 0";
  // A history battle names two sides only; side 3 falls back to the common text.
  EXPECT_EQ(Tbl_GetStageForceNameId(70, 3), 20076);

  // The war kind is the argument here, not the one in stage 70, which is 7 by now. Kind 2 swaps
  // the first two countries: side 1 takes colour 2 and side 2 takes colour 1.
  EXPECT_EQ(Tbl_GetStageSideColor(70, 2, 1), Tbl_GetCountryColor(2));
  EXPECT_EQ(Tbl_GetStageSideColor(70, 2, 2), Tbl_GetCountryColor(1));
  EXPECT_EQ(Tbl_GetStageSideColor(70, 10, 2), Tbl_GetCountryColor(3));
  EXPECT_EQ(Tbl_GetStageSideColor(70, 3, 3), Tbl_GetCountryColor(11));
  // 0,0,255 fills the low five bits of the packed colour.
  EXPECT_EQ(Tbl_GetStageSideColor(70, 7, 1), 0x001Fu) << "the history colour as stored";
  EXPECT_EQ(Tbl_GetStageSideColor(70, 7, 3), Tbl_GetCountryColor(11));
  // Stage 71 has no history battle, so even side 1 gets colour 11, the same as side 3 above.
  EXPECT_EQ(Tbl_GetStageSideColor(71, 7, 1), Tbl_GetCountryColor(11));
  EXPECT_EQ(Tbl_GetStageForceColor(70, 7, 1), Tbl_GetStageSideColor(70, 7, 1));
}

TEST_F(SoldierTables, SoulSetRolesPositionsAndFatalLines) {
  ASSERT_TRUE(SoulSets(
      "[SoulSet]\ncode=80\nmap_code=5\nrole=1,2,3,4,5,0,0,0,0,0,6,7,8,9,10,0,1,1,1,1\nbattle_map_pos=2,3\n"
      "[SoulSet]\ncode=81\n[SoulSet]\ncode=0\nmap_code=1\n"));
  const SoulSetRecord* s = Tbl_GetSoulSetRecord(80);
  ASSERT_NE(s, nullptr);
  // The role line is read in groups of five. The twenty numbers make four groups: 1 to 5 is kept,
  // the zeros are dropped, 6 to 10 moves up to index 1, and 0,1,1,1,1 is dropped because its
  // character is 0.
  EXPECT_EQ(s->roles[0].character, 1);
  EXPECT_EQ(s->roles[1].character, 6) << "the empty group is dropped and the next moves up";
  EXPECT_EQ(s->roles[1].need3, 10);
  EXPECT_EQ(s->roles[2].character, 0);
  // Tiles become units by 64 alone, 2 to 128 and 3 to 192, without the half tile that would give
  // the centre.
  EXPECT_EQ(s->battleMapPos[0], 128);
  EXPECT_EQ(s->battleMapPos[1], 192);
  // A block that holds nothing but its code leaves no record.
  EXPECT_EQ(Tbl_GetSoulSetRecord(81), nullptr);
  EXPECT_EQ(Tbl_GetSoulSetRecord(0), nullptr);
  // The lines carry three, one, three and no values, none of them a count their key accepts. The
  // error is fatal to the load, and the recovery point in SoulSets turns it into a false result so
  // that the test run can go on.
  for (const char* bad : {"role=1,2,3\n", "battle_map_pos=1\n", "battle_pos_1=1,2,3\n", "battle_pos_2=\n"}) {
    EXPECT_FALSE(SoulSets(std::string("[SoulSet]\ncode=7\n") + bad + "[SoulSet]\ncode=8\n")) << bad;
    EXPECT_EQ(Tbl_GetSoulSetRecord(8), nullptr) << bad << " ends the load";
  }
}

TEST_F(SoldierTables, CityGuardsAndJobTables) {
  {
    // The braces end this text's scope before the next text is opened.
    DefTextScope text(
        "[city_guard]\ncity=260\nselect_role=1,2\nguard_data=1,2,3,4,5,6\nguard_data=1,2,3,4,5\nguard_data=7,7,7,7,7,7\n"
        "[city_guard]\ncity=261\n",
        "CityGuard.txt");
    Tbl_ApplyCityGuardText(text);
  }
  const CityGuardRecord* g = Tbl_GetCityGuardRecord(260);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(static_cast<int>(g->guards[0].f), 6);
  EXPECT_EQ(static_cast<int>(g->guards[1].a), 0) << "a line of five values ends the guard entries";
  // The line of sevens is complete, but it stands after the short one and is no longer read.
  EXPECT_EQ(static_cast<int>(g->guards[2].a), 0);
  EXPECT_EQ(Tbl_GetCityGuardRecord(261), nullptr);

  {
    DefTextScope text("[CNPCJobUp]\ncode=500\nnew_job=3,4\nnew_job=5\nnew_job=6,7\n[CNPCJobUp]\ncode=501\n",
                      "CNPCJobUp.txt");
    Tbl_ApplyJobUpText(text, "DATA\\CNPCJobUp.txt");
  }
  ASSERT_NE(Tbl_GetJobUpRecord(500), nullptr);
  // Unlike a guard line, a short new_job line is only skipped: 5 is passed over and 6,7 takes the
  // second slot.
  EXPECT_EQ(Tbl_GetJobUpRecord(500)->newJobFirst[1], 6);
  EXPECT_EQ(Tbl_GetJobUpRecord(500)->newJobSecond[1], 7);
  EXPECT_EQ(Tbl_GetJobUpRecord(501), nullptr);
  {
    DefTextScope text("[CNPC_ChangeItem]\ncode=200\nitem_code=31\n", "CNPC_ChangeItem.txt");
    Tbl_ApplyChangeItemText(text, "DATA\\CNPC_ChangeItem.txt");
  }
  State_SetServerMode(4);
  EXPECT_EQ(Tbl_GetChangeItemRecord(200)->itemCode, 31) << "no classic copy: the normal record";
  {
    DefTextScope text("[CNPC_ChangeItem]\ncode=200\nitem_code=32\n", "classic");
    // Now a classic copy exists, so mode 4 reads 32, while the normal record keeps its 31 for mode
    // 0.
    Tbl_ApplyChangeItemText(text, "DATA\\CNPC_ChangeItem_Classic.txt");
  }
  EXPECT_EQ(Tbl_GetChangeItemRecord(200)->itemCode, 32);
  State_SetServerMode(0);
  EXPECT_EQ(Tbl_GetChangeItemRecord(200)->itemCode, 31);
}

}  // namespace
