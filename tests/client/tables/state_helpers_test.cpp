/*
 * Exercises the helpers that read and change the client's shared game state. Tests write raw bytes
 * or fields into the block behind G(), or put records into the stage table, then call a State_ or
 * Tbl_ helper and check what comes back. This state outlives a single test, so the fixture resets
 * it on both sides of every test. Many expectations build on earlier calls in the same test, so
 * steps can't be reordered freely.
 */
#include "client/tables/state_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/player_view.h"
#include "engine/platform/os/time.h"
#include "tests/support/test_env.h"

namespace {

class GameStateHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearStageTable();
    State_ResetRecentNames();
    State_SetForcedMusic(0);
    World_ResetPlayerViewForTest();
  }
  // Also unloads the stage info, which SetUp does not do, so positions read by one test don't
  // reach the next.
  void TearDown() override {
    State_SetForcedMusic(0);
    State_ResetRecentNames();
    Tbl_ClearStageTable();
    Tbl_LoadStageInfo(nullptr);
    World_ResetPlayerViewForTest();
    State_FreeAllForTest();
  }
  // Asks for the block on every use instead of keeping a pointer, because State_FreeAllForTest
  // runs between tests. The result is dereferenced unchecked.
  static GameState& G() { return *State_GetGameState(); }
  // Copies bytes because the records are byte arrays and offsets such as 37 are not aligned for a
  // 32-bit store.
  static void Put32(std::uint8_t* at, std::int32_t v) { std::memcpy(at, &v, 4); }
  qvtest::TempDir dir_;
};

// The list holds 20 names, newest first. A negative index gives an empty string, while an index
// past the last name gives null, so callers must tell the two apart.
TEST_F(GameStateHelpers, RecentNamesMoveToTheFrontAndTheOldestFallsOff) {
  EXPECT_EQ(State_GetRecentName(0), nullptr);
  EXPECT_STREQ(State_GetRecentName(-1), "");
  for (int i = 0; i < 20; ++i) State_TouchRecentName(("name" + std::to_string(i)).c_str());
  EXPECT_STREQ(State_GetRecentName(0), "name19");
  EXPECT_STREQ(State_GetRecentName(5), "name14");
  State_TouchRecentName("NAME14");  // found without regard to case: moved, not copied
  EXPECT_STREQ(State_GetRecentName(0), "name14");
  EXPECT_STREQ(State_GetRecentName(1), "name19");
  // After 20 touches index k holds name(19-k). Moving index 5 to the front shifts indices 0 to 4
  // down by one and leaves index 6 as it was.
  EXPECT_STREQ(State_GetRecentName(6), "name13");
  State_TouchRecentName("name14");
  EXPECT_STREQ(State_GetRecentName(1), "name19") << "the front entry stays where it is";
  State_TouchRecentName("fresh");  // a 21st name: the oldest (name0) goes
  EXPECT_STREQ(State_GetRecentName(0), "fresh");
  EXPECT_STREQ(State_GetRecentName(19), "name1");
  EXPECT_EQ(State_GetRecentName(20), nullptr);
}

// Counted from the first call, the steps fall at 0, 100, 200, 300, 3000 and 3010. The fourth call
// is refused, and at 3000 a new window has opened.
TEST_F(GameStateHelpers, RepeatThrottleAllowsThreeAWindow) {
  os::headless::Advance(10000);
  struct Step {
    std::uint32_t advance;
    std::int32_t allowed;
  } steps[] = {{0, 1}, {100, 1}, {100, 1}, {100, 0}, {2700, 1}, {10, 1}};
  for (const Step& s : steps) {
    os::headless::Advance(s.advance);
    EXPECT_EQ(State_AllowRepeat(), s.allowed) << s.advance;
  }
}

TEST_F(GameStateHelpers, StagePositions) {
  const std::string path = dir_.Write("STAGE_INFO.TXT",
                                      "[stage]\ncode=3\nx=10\ny=20\n[stage]\ncode=4\nx=10\n"
                                      "[stage]\ncode=251\nx=1\ny=1\n[stage]\ncode=250\nx=0\ny=0\n")
                               .string();
  Tbl_LoadStageInfo(path.c_str());
  EXPECT_EQ(Tbl_HasStagePosition(3), 1);
  EXPECT_EQ(Tbl_HasStagePosition(4), 0) << "without y";
  // A position of 0,0 counts, so it is the presence of both keys that matters and not their
  // values.
  EXPECT_EQ(Tbl_HasStagePosition(250), 1);
  EXPECT_EQ(Tbl_HasStagePosition(251), 0);
  EXPECT_EQ(Tbl_HasStagePosition(3750), 0) << "outside a temporary war stage";
  // The own map is set before the temporary stage is entered; with both in place 3750 has a
  // position, though the file gives none.
  State_SetOwnMap(3750);
  State_EnterTempStage(77);
  EXPECT_EQ(Tbl_HasStagePosition(3750), 1);
  EXPECT_EQ(Tbl_HasStagePosition(3699), 0);
  State_ClearTempStage();
}

// Byte 5 of a city entry is the index of its holder, so city 10 leads to holders[7]. Player forces
// start at 11, which makes force 22 entry 11. The other forces count from 1 in forceValues, so
// force 2 reads element 1.
TEST_F(GameStateHelpers, CitiesHoldersAndForces) {
  G().cities[10][5] = 7;
  G().holders[7][0] = 0x55;
  EXPECT_EQ(State_GetCityEntry(10), G().cities[10]);
  EXPECT_EQ(State_GetCityEntry(3710), G().cities[10]) << "a war stage names its city";
  EXPECT_EQ(State_GetCityEntry(250), nullptr);
  EXPECT_EQ(State_GetCityEntry(3851), nullptr);
  EXPECT_EQ(State_GetCityEntry(-1), nullptr);
  EXPECT_EQ(State_GetCityHolder(10), G().holders[7]);
  G().cities[10][5] = 80;
  // Holder index 80 is out of range and gives null instead of an address behind the array.
  EXPECT_EQ(State_GetCityHolder(10), nullptr);
  EXPECT_EQ(State_GetForceEntry(11), G().playerForces[0]);
  EXPECT_EQ(State_GetForceEntry(22), G().playerForces[11]);
  EXPECT_EQ(State_GetForceEntry(10), nullptr);
  G().forceValues[1] = 900;
  // The value of a player force is stored low byte first at offsets 29 and 30: 0x34 and 0x12 read
  // as 0x1234.
  G().playerForces[2][29] = 0x34;
  G().playerForces[2][30] = 0x12;
  EXPECT_EQ(State_GetForceValue(2), 900);
  EXPECT_EQ(State_GetForceValue(13), 0x1234);
  EXPECT_EQ(State_GetForceValue(31), 0);
  // Copies five letters without a NUL; the name ends properly because the byte after them is still
  // zero.
  std::memcpy(G().playerForces[2] + 4, "Azure", 5);
  EXPECT_STREQ(State_GetForceName(13), "Azure");
}

TEST_F(GameStateHelpers, WarTests) {
  StageRecord war;
  war.code = 5;
  war.stageMode = 1;
  ASSERT_TRUE(Tbl_PutStageRecord(war));
  World_SetStageForTest(5);
  // Code 0 stands for the stage the player is on, here 5. Stage 6 has no record and so is no war
  // stage.
  EXPECT_EQ(Tbl_IsWarStage(0), 1);
  EXPECT_EQ(Tbl_IsWarStage(6), 0);
  EXPECT_EQ(State_IsWarStageActive(0), 0) << "the war switch is off";
  G().warSwitch = 1;
  EXPECT_EQ(State_IsWarStageActive(0), 1);
  EXPECT_EQ(State_IsWarStageActive(5), 1);
  EXPECT_EQ(State_InHistoryMap(), 0);
  Tbl_GetMutableStageRecord(5)->warKind = 2;
  EXPECT_EQ(State_InHistoryMap(), 1);
}

TEST_F(GameStateHelpers, MarksAndTimers) {
  State_SetObjectMark(0, 5);
  // Object 0 is refused, so it takes up no slot.
  EXPECT_EQ(State_FindObjectMark(0), nullptr);
  State_SetObjectMark(40, 500);
  State_SetObjectMark(41, 300);
  ASSERT_NE(State_FindObjectMark(40), nullptr);
  State_SetObjectMark(40, 800);  // the same object: its value is replaced
  // A mark is handed out as raw bytes with its remaining time at offset 4, hence the copy into an
  // integer.
  std::int32_t v;
  std::memcpy(&v, State_FindObjectMark(40) + 4, 4);
  EXPECT_EQ(v, 800);
  G().timeLimit = 700;
  State_TickTimers(400);
  std::memcpy(&v, State_FindObjectMark(40) + 4, 4);
  EXPECT_EQ(v, 400);
  EXPECT_EQ(State_FindObjectMark(41), nullptr) << "a mark whose time ran out is not found";
  EXPECT_EQ(G().timeLimit, 300);
  G().timeLimit = 0xFFFF;
  State_TickTimers(100);
  EXPECT_EQ(G().timeLimit, 0xFFFF) << "no limit";
  // Eleven slots: the slot of the run-out mark is taken again; a twelfth mark finds no room.
  for (std::int32_t object = 100; object < 110; ++object) State_SetObjectMark(object, 10);
  // Mark 40 still has 300 left and keeps its slot, so these ten marks fill the other ten.
  EXPECT_NE(State_FindObjectMark(109), nullptr);
  State_SetObjectMark(200, 10);
  EXPECT_EQ(State_FindObjectMark(200), nullptr);
  EXPECT_EQ(State_ClearObjectMark(40), State_GetGameState());
  EXPECT_EQ(State_FindObjectMark(40), nullptr);
}

TEST_F(GameStateHelpers, SoldierTimesCountDownOnlyForShownSoldiers) {
  std::uint8_t* shown = G().soldiers[0];
  std::uint8_t* hidden = G().soldiers[1];
  for (std::uint8_t* s : {shown, hidden}) {
    s[83] = 1;           // time flag
    s[85] = 100;         // remaining time 100
  }
  Put32(shown + 37, 9);  // a scene object
  State_TickSoldierTimes(30);
  EXPECT_EQ(shown[85], 70);
  EXPECT_EQ(hidden[85], 100);
  // Taking 500 from the remaining 70 stops at 0 and does not wrap round.
  State_TickSoldierTimes(500);
  EXPECT_EQ(shown[85], 0);
}

// The own id takes its name from the army block, other ids from the channel entries, with the id
// at offset 0 and the name at offset 5. Party indices count from 1, so slot 4 gives 5 and 0 means
// not found.
TEST_F(GameStateHelpers, MemberNamesAndParty) {
  EXPECT_EQ(State_GetMemberName(5), nullptr) << "no army channel";
  G().own.armyChannelId = 5;
  std::memcpy(G().armyBlock + 1579, "Wolves", 6);
  Put32(G().armyChannels[2], 9);
  std::memcpy(G().armyChannels[2] + 5, "Hawk", 4);
  EXPECT_STREQ(State_GetMemberName(5), "Wolves");
  EXPECT_STREQ(State_GetMemberName(9), "Hawk");
  EXPECT_EQ(State_GetMemberName(10), nullptr);
  EXPECT_EQ(State_GetMemberName(0), nullptr);

  Put32(G().party[4], 2000);
  Put32(G().party[5], 7200001);
  EXPECT_EQ(State_GetPartyIndex(2000), 0) << "the party switch is off";
  G().partySwitch = 1;
  EXPECT_EQ(State_GetPartyIndex(2000), 5);
  EXPECT_EQ(State_GetPartyIndex(7200001), 0) << "only player ids";
  // Unused party slots hold 0, so an id of 0 must not match one of them.
  EXPECT_EQ(State_GetPartyIndex(0), 0);
}

TEST_F(GameStateHelpers, SignalMusicEveryFourGameHours) {
  std::int32_t time[9] = {};
  time[2] = 4;
  EXPECT_EQ(Tbl_GetSignalMusicTime(1), 96);
  EXPECT_EQ(Tbl_GetSignalMusicTime(5), 62);
  EXPECT_EQ(Tbl_GetSignalMusicTime(6), 0);
  // Drive the next signal hour to 4: from 0, a call at hour 0 advances it.
  while (State_GetNextSignalHour() != 4) {
    time[2] = State_GetNextSignalHour();
    State_PlaySignalMusic(time, 0);  // force 0 plays nothing, the hour still advances
  }
  time[2] = 4;
  State_PlaySignalMusic(time, 2);
  EXPECT_EQ(State_GetForcedMusic(), 35);
  EXPECT_EQ(State_IsSignalPlaying(), 1);
  EXPECT_EQ(State_GetNextSignalHour(), 8);
  // Clearing the track first makes a second start visible. The next signal hour is already 8, so a
  // call at hour 4 is not due.
  State_SetForcedMusic(0);
  State_PlaySignalMusic(time, 2);
  EXPECT_EQ(State_GetForcedMusic(), 0) << "a second call in that hour does nothing";
  State_CheckForcedMusicEnd();
  // The playing flag is kept apart from the forced track: it stays set although the track was just
  // put to 0.
  EXPECT_EQ(State_IsSignalPlaying(), 1) << "79 s have not passed";
  State_ResetSignalMusic();
  EXPECT_EQ(State_IsSignalPlaying(), 0);
  // A player force with music kind 2: track 43.
  G().playerForces[1][26] = 2;
  // With a null time there is no hour to compare, and the music starts at once. Force 12 is
  // playerForces[1], whose byte 26 holds the music kind.
  State_PlaySignalMusic(nullptr, 12);
  EXPECT_EQ(State_GetForcedMusic(), 43);
  State_ResetSignalMusic();
  State_SetForcedMusic(0);
  G().playerForces[1][26] = 9;
  State_PlaySignalMusic(nullptr, 12);
  EXPECT_EQ(State_GetForcedMusic(), 0) << "no valid kind";
}

struct LightCase {
  std::int32_t lightMode, level;
};

TEST_F(GameStateHelpers, GameTimeSetsTheLightOfTheStage) {
  // The negative modes give their absolute value held to 5..16: -3 is raised to 5, -20 is cut to
  // 16 and -9 stays 9. That last case must stay last, because the unforced check below expects
  // level 9 to be still in place.
  const LightCase cases[] = {{1, 16}, {2, 5}, {-3, 5}, {-20, 16}, {-9, 9}};
  Tbl_SetLightState(16, 0);  // a light map to set levels on
  StageRecord stage;
  stage.code = 960;  // stages 950..999 play no signal music
  ASSERT_TRUE(Tbl_PutStageRecord(stage));
  World_SetStageForTest(960);
  for (const LightCase& c : cases) {
    Tbl_GetMutableStageRecord(960)->lightMode = c.lightMode;
    State_SetGameTime(1000000, 1);
    EXPECT_EQ(Tbl_GetLightLevel(), c.level) << c.lightMode;
  }
  std::int32_t minute = G().gameTime[1];
  EXPECT_GE(minute, 0);
  // Without force the light waits 20 s of game time.
  Tbl_GetMutableStageRecord(960)->lightMode = 1;
  // Ten seconds after the forced update the new mode 1 has no effect yet; at twenty the level
  // becomes 16.
  State_SetGameTime(1000010, 0);
  EXPECT_EQ(Tbl_GetLightLevel(), 9);
  State_SetGameTime(1000020, 0);
  EXPECT_EQ(Tbl_GetLightLevel(), 16);
}

}  // namespace
