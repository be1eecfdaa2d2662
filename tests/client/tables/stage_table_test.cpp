/*
 * Writes stage texts to a temporary file, loads them and checks the records, picture paths, music
 * choice and cooldowns. A load that opens its file replaces the whole table, which lets a test
 * load again and again with the same code. Music depends on the stage, the war switch and a forced
 * track, so the fixture resets these along with the history tables and the cooldowns.
 */
#include "client/tables/stage_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/tables/game_state.h"
#include "client/tables/own_state_words.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/tables/table_read.h"
#include "engine/platform/os/time.h"
#include "tests/support/test_env.h"

namespace {

// The stage and history tables and the game state's words as at process start.
inline void ResetStageTables() {
  Tbl_ClearStageTable();
  Tbl_ClearSoldierTables();
  // Also puts the war switch back, which would otherwise change the music in later tests.
  State_ClearOwnStateWords();
}


class StageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStageTables();
    Tbl_ClearCooldownMap();
    State_SetForcedMusic(0);
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    ResetStageTables();
    Tbl_ClearCooldownMap();
    State_SetForcedMusic(0);
  }
  // Rewrites the same file on each call. The path is kept in a member so that a test can derive
  // from it a path that does not exist.
  void Load(const std::string& text) {
    file_ = dir_.Write("STAGE.TXT", text).string();
    Tbl_LoadStageTable(file_.c_str());
  }
  qvtest::TempDir dir_;
  std::string file_;
  std::vector<std::int32_t> problems_;
};

// The key lines of one case and the values expected in its record; effect0 and effect1 are the two
// entries of effectData.
struct StageCase {
  const char* keys;  // the body of one "stage" block with code 1
  std::int32_t pkLeft, effect0, effect1, paymapKind, paymapValue, floorAniNumber;
};

// Keys that depend on other keys, one block each.
const StageCase kCases[] = {
    {"", 350, 0, 0, 0, 0, 0},                                         // defaults
    {"pk_x_range=77\n", 77, 0, 0, 0, 0, 0},
    {"pk_left=5\npk_x_range=77\n", 5, 0, 0, 0, 0, 0},                 // range read only when both are 0
    {"pk_right=9\n", 0, 0, 0, 0, 0, 0},
    {"effect_data=12\n", 350, 12, 80, 0, 0, 0},
    {"effect_data=40,150\n", 350, 30, 100, 0, 0, 0},                  // caps
    {"effect_data=7,60\n", 350, 7, 60, 0, 0, 0},
    {"effect_data=7,60,9\n", 350, 7, 60, 0, 0, 0},                  // more than two: the 80 stays out
    {"paymap=1\n", 350, 0, 0, 0, 0, 0},                               // one value
    {"paymap=3,9\n", 350, 0, 0, 0, 0, 0},                             // unknown kind
    {"paymap=2,9\n", 350, 0, 0, 2, 9, 0},
    {"floor_ani_number=4\n", 350, 0, 0, 0, 0, 0},                     // no floor_ani: not read
    {"floor_ani=fl%d.shp\nfloor_ani_number=4\n", 350, 0, 0, 0, 0, 4},
};

TEST_F(StageTable, KeysThatDependOnOtherKeys) {
  for (const StageCase& c : kCases) {
    SCOPED_TRACE(c.keys);
    // The load replaces the table, so nothing from the case before can show in this record.
    Load(std::string("[stage]\ncode=1\n") + c.keys);
    const StageRecord* r = Tbl_GetStageRecord(1);
    ASSERT_NE(r, nullptr);
    // With neither side given, the range applies, 350 unless pk_x_range says otherwise. One side
    // is enough to shut it out: pk_right=9 alone leaves pkLeft at 0, not 350.
    EXPECT_EQ(r->pkLeft, c.pkLeft);
    EXPECT_EQ(r->effectData[0], c.effect0);
    // A single value gets 80 as its partner, so 12 gives 12 and 80. Given values are capped at 30
    // and 100, which turns 40,150 into 30,100; without the key both stay 0.
    EXPECT_EQ(r->effectData[1], c.effect1);
    EXPECT_EQ(r->paymapKind, c.paymapKind);
    EXPECT_EQ(r->paymapValue, c.paymapValue);
    EXPECT_EQ(r->floorAniNumber, c.floorAniNumber);
    EXPECT_EQ(r->name, 1);  // default name text
  }
}

TEST_F(StageTable, RecordsByCodeWithFlagsListsAndBounds) {
  Load(
      "[stage]\ncode=0\nname=20\n"
      "[stage]\nname=99\n"  // no code: skipped
      "[stage]\ncode=4000\n"
      "[stage]\ncode=-3\n"
      "[stage]\ncode=12\nname=300\npic=7\nmusic=14\nfloor=1\nforce_pk=2\nstage_mode=1\nbg1=3,4,5\n"
      "sfx2=1,2,3\nno_use_horse=1\nno_use_cnpc=1\nmark=1\nspecial_effect=-2\nlight_mode=-9\n"
      "[stage]\ncode=3999\nname=5\n"
      "[stage]\ncode=12\nname=301\n");  // a later block of a code wins
  // Only codes 0, 12 and 3999 count. The block without a code and those with 4000 and -3 are
  // dropped, and the two blocks of code 12 make one stage.
  EXPECT_EQ(Tbl_GetStageCount(), 3);
  ASSERT_NE(Tbl_GetStageRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetStageNameId(0), 20);
  EXPECT_EQ(Tbl_GetStageNameId(3999), 5);
  EXPECT_EQ(Tbl_GetStageRecord(4000), nullptr);
  EXPECT_EQ(Tbl_GetStageRecord(-1), nullptr);
  EXPECT_EQ(Tbl_GetStageNameId(12), 301);
  EXPECT_EQ(Tbl_GetStageMode(12), 0);  // the later block is read whole
  // Loads the full block alone, since in the first text the later block of code 12 had wiped its
  // fields.
  Load(
      "[stage]\ncode=12\nname=300\npic=7\nmusic=14\nfloor=1\nforce_pk=2\nstage_mode=1\nbg1=3,4,5\n"
      "sfx2=1,2,3\nno_use_horse=1\nno_use_cnpc=1\nmark=1\nspecial_effect=-2\nlight_mode=-9\n");
  const StageRecord* r = Tbl_GetStageRecord(12);
  ASSERT_NE(r, nullptr);
  // force_pk=2 sets one flag bit; the number 2 itself is not kept here.
  EXPECT_EQ(r->flags, kStageFloor | kStageForcePk);
  EXPECT_EQ(Tbl_GetStageMode(12), 1);
  EXPECT_EQ(r->bg1[0], 3);
  EXPECT_EQ(r->bg1[2], 5);
  EXPECT_EQ(r->bg1[3], 0);
  EXPECT_EQ(r->sfx2[2], 3);
  EXPECT_EQ(r->sfx1[0], 0);
  EXPECT_EQ(Tbl_GetStageNoHorse(12), 1);
  EXPECT_EQ(Tbl_GetStageNoSoldier(12), 1);
  EXPECT_EQ(Tbl_GetStageGroupFlag(r), 1);
  EXPECT_EQ(r->specialEffect, -2);
  EXPECT_EQ(r->lightMode, -9);
  EXPECT_EQ(Tbl_GetStageMusic(12), 14);
  EXPECT_EQ(Tbl_GetStageNameId(0), 0);  // the second load replaced the table
}

TEST_F(StageTable, LongFloorAnimationNameIsCutOnACharacterBoundary) {
  std::string name(254, 'a');
  name += "\xA4\x40";  // a double-byte character across the 255-byte limit
  name += "tail";
  Load("[stage]\ncode=2\nfloor_ani=" + name + "\n");
  const StageRecord* r = Tbl_GetStageRecord(2);
  ASSERT_NE(r, nullptr);
  // Only one byte is left after the 254 letters. The character needs two, so it is dropped whole
  // instead of leaving its lead byte at the end.
  EXPECT_EQ(std::strlen(r->floorAni), 254u);
  EXPECT_EQ(r->floorAni[255], '\0');
}

TEST_F(StageTable, MissingFileKeepsThePreviousTable) {
  Load("[stage]\ncode=3\n");
  Tbl_LoadStageTable((file_ + ".missing").c_str());
  EXPECT_NE(Tbl_GetStageRecord(3), nullptr);
  Tbl_ClearStageTable();
  EXPECT_EQ(Tbl_GetStageRecord(3), nullptr);
  EXPECT_EQ(Tbl_GetStagePicturePath(3), nullptr);
  EXPECT_EQ(Tbl_GetStageImage(3), nullptr);
  // Lookups for an absent stage differ in their answer: music gives -1, the name id 0, and the
  // picture a null pointer.
  EXPECT_EQ(Tbl_GetStageMusic(3), -1);
  EXPECT_EQ(Tbl_GetStageNameId(3), 0);
}

TEST_F(StageTable, PicturePathsAndMusic) {
  Load("[stage]\ncode=1\npic=5\nmusic=3\n[stage]\ncode=2\npic=1234\n");
  // The number is padded to at least three digits; 1234 below keeps all four.
  EXPECT_STREQ(Tbl_GetStagePicturePath(1), "SPL\\STAGE005.JPG");
  EXPECT_STREQ(Tbl_GetStagePicturePath(2), "SPL\\STAGE1234.JPG");
  EXPECT_EQ(Tbl_GetStageImageId(1), 0);  // no shape of that name
  EXPECT_EQ(Tbl_GetStageMusic(1), 3);
  EXPECT_EQ(Tbl_GetStageMusic(9), -1);
  // A war stage while the war switch is on plays the war track.
  StageRecord war;
  war.code = 9;
  war.stageMode = 1;
  war.music = 4;
  ASSERT_TRUE(Tbl_PutStageRecord(war));
  Tbl_LoadPlayersTable(nullptr);
  State_GetGameState()->warSwitch = 1;
  // With the switch on, track 7 replaces the stage's own 4, which returns once the switch is off.
  EXPECT_EQ(Tbl_GetStageMusic(9), 7);
  State_GetGameState()->warSwitch = 0;
  EXPECT_EQ(Tbl_GetStageMusic(9), 4);
  State_SetForcedMusic(40);
  // A forced track beats the stage's own music, for war stages and ordinary ones alike.
  EXPECT_EQ(Tbl_GetStageMusic(9), 40);
  EXPECT_EQ(Tbl_GetStageMusic(1), 40);
}

TEST_F(StageTable, Cooldowns) {
  EXPECT_EQ(Tbl_IsCooldownRunning(5), 0);
  Tbl_StartCooldown(5, 10000);
  EXPECT_EQ(Tbl_IsCooldownRunning(5), 1);
  Tbl_StartCooldown(5, 100);  // a shorter one keeps the longer
  // Had the shorter time replaced the longer, the cooldown would be over by now. The two steps add
  // up to 10001 ms, just past the 10000 asked for.
  os::headless::Advance(5000);
  EXPECT_EQ(Tbl_IsCooldownRunning(5), 1);
  os::headless::Advance(5001);
  EXPECT_EQ(Tbl_IsCooldownRunning(5), 0);
  Tbl_StartCooldown(6, 250000);  // more than 200 s ahead: stale
  // Time has not moved since the start; the 250000 ms alone make the entry count as not running.
  EXPECT_EQ(Tbl_IsCooldownRunning(6), 0);
  Tbl_StartCooldown(7, 1000);
  Tbl_ClearCooldownMap();
  EXPECT_EQ(Tbl_IsCooldownRunning(7), 0);
}

}  // namespace
