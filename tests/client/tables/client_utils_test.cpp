/*
 * Exercises the client helpers on file names, random numbers, weather particles, cooldowns, stage
 * groups and the slot ring by calling them directly and comparing their results. The helpers keep
 * their state for the whole process, so the fixture resets them, the player view, the stage and
 * soldier tables and the own state words both before and after each case. The two file-name tests
 * need none of that and run without the fixture. Cases that need a stage, a player or a war switch
 * put it in place first and then query the helper.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/tables/client_utils.h"

#include <cstdlib>
#include <set>

#include "client/tables/game_state.h"
#include "client/tables/own_state_words.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "tests/support/hud_pool.h"
#include "client/tables/client_flags.h"
#include "client/world/player_view.h"
#include "client/world/world_camera.h"
#include "engine/resource/level_files.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"

namespace {

// The stage and history tables and the game state's words as at process start.
inline void ResetUtilsTables() {
  Tbl_ClearStageTable();
  Tbl_ClearSoldierTables();
  State_ClearOwnStateWords();
}


// The helper edits the characters in place, so the argument is taken by value to give it a
// private, writable copy. The string keeps its length, which fits only because one character is
// replaced by exactly one other.
std::string Sanitized(std::string s) {
  Text_SanitizeFileName(s.data());
  return s;
}

// Only a dot at the very start is replaced; later ones stay. In the "..\..\SAVES\QRVO" row the
// first dot becomes "_", the second stays, each backslash becomes "_", and the inner ".." is left
// alone because without separators it can no longer climb a folder. The "x\xA4" row ends in a lead
// byte with no trail byte, which must be kept without stepping past the terminator.
TEST(SanitizeFileName, ReplacesWhatCouldLeaveTheFolderAndKeepsValidNames) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Warrior01", "Warrior01"},
      {"a@b?c/d:e*f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"..\\..\\SAVES\\QRVO", "_._.._SAVES_QRVO"},
      {"..", "_."},
      {".", "_"},
      {".hidden", "_hidden"},
      {"a.b", "a.b"},
      // Big5 pairs whose trail byte is "\" (0x5C) or "|" (0x7C) stay whole.
      {"\xA5\x5C\xA6\x7C", "\xA5\x5C\xA6\x7C"},
      {"\xA4\xA4/", "\xA4\xA4_"},
      {"x\xA4", "x\xA4"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Sanitized(c.in), c.out) << c.in;
}

TEST(SanitizeFileName, NullIsIgnored) { Text_SanitizeFileName(nullptr); }

class ClientUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, though gtest still runs TearDown. The weather
    // cases depend on this pool: App_StartWeather returns 0 when it is full.
    ASSERT_TRUE(qvtest::StartHudPool());
    App_ResetUtilsForTests();
    World_ResetPlayerViewForTest();
    ResetUtilsTables();
    // Fixed numbers make the helper's own draws repeat from run to run, and
    // OwnPairLeavesTheEngineGeneratorAlone compares against exactly this pair.
    App_SetRandomSeed(12345, 678);
    // No shape-name table here: the weather's shape names report as unknown.
    Plat_SuppressMessageBoxes(1);
  }
  void TearDown() override {
    Plat_SuppressMessageBoxes(0);
    App_ResetUtilsForTests();
    World_ResetPlayerViewForTest();
    ResetUtilsTables();
    qvtest::StopHudPool();
  }
};

// Each case draws many times and checks the set of values met.
TEST_F(ClientUtilsTest, RandomPairRanges) {
  // The upper end is not reached by the range and spread draws: 0,10 gives 0..9. A reversed range
  // still starts at its first number, so 9,3 has distance 6 and gives 9..14, while a spread starts
  // at the smaller one, so 7,1 gives 1..6. Two halves add two draws of half the distance: for 20,0
  // each is 0..9, so the sum ends at 18. In the whole-word rows the distance wraps to -1, which
  // leaves only the low end.
  struct Case {
    const char* name;
    std::int32_t (*draw)(std::int32_t, std::int32_t);
    std::int32_t a, b, low, high;
  } cases[] = {
      {"range 5,6 is always 5", App_RandomRange, 5, 6, 5, 5},
      {"range 9,3 gives 9..14", App_RandomRange, 9, 3, 9, 14},
      {"range 0,10", App_RandomRange, 0, 10, 0, 9},
      {"two halves 10,10", App_RandomTwoHalves, 10, 10, 10, 10},
      {"two halves 20,0", App_RandomTwoHalves, 20, 0, 0, 18},
      {"spread 4,4", App_RandomSpread, 4, 4, 4, 4},
      {"spread 0,5", App_RandomSpread, 0, 5, 0, 4},
      {"spread 7,1", App_RandomSpread, 7, 1, 1, 6},
      // Scripts pass any words: a distance past the word wraps as the 32-bit word does.
      {"range of the whole word wraps to its low end", App_RandomRange, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN},
      {"spread of the whole word wraps to its low end", App_RandomSpread, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    std::set<std::int32_t> seen;
    // The ends of the two-halves case are the rarest values: 18 needs 9 twice, about one draw in
    // 100, so 2000 draws meet it some 20 times. Far fewer draws would make the checks on the ends
    // unreliable.
    for (int i = 0; i < 2000; ++i) seen.insert(c.draw(c.a, c.b));
    // The set is ordered, so its first and last elements are the smallest and largest values
    // drawn.
    EXPECT_EQ(*seen.begin(), c.low) << c.name;
    EXPECT_EQ(*seen.rbegin(), c.high) << c.name;
  }
}

// Two halves of the widest pair stay inside it; the sanitizer build also sees no overflow.
TEST_F(ClientUtilsTest, TwoHalvesOfTheWidestPairStayInside) {
  for (int i = 0; i < 200; ++i) {
    const std::int32_t v = App_RandomTwoHalves(INT32_MAX, INT32_MIN);
    EXPECT_LT(v, INT32_MAX);
    // The distance here is 4000000000, which does not fit a signed 32-bit word, yet the result
    // must still lie between the two ends.
    const std::int32_t w = App_RandomSpread(-2000000000, 2000000000);
    EXPECT_GE(w, -2000000000);
    EXPECT_LE(w, 2000000000);
  }
}

TEST_F(ClientUtilsTest, OwnPairLeavesTheEngineGeneratorAlone) {
  Plat_SeedRandom(99, 100);
  const std::uint32_t expected = Plat_Random();
  // Seeding again rewinds the engine generator to the point before `expected` was drawn. If
  // App_Random took even one number from it, the next Plat_Random would differ.
  Plat_SeedRandom(99, 100);
  for (int i = 0; i < 10; ++i) App_Random();
  EXPECT_EQ(Plat_Random(), expected);
  // The own pair moves on, and is seeded from the clock only when it is zero.
  std::uint32_t a = 0, b = 0;
  App_GetRandomSeed(&a, &b);
  EXPECT_FALSE(a == 12345 && b == 678);
  // The pair is not zero at this point, so this call must leave it as it is.
  App_SeedRandom();
  std::uint32_t a2 = 0, b2 = 0;
  App_GetRandomSeed(&a2, &b2);
  EXPECT_EQ(a2, a);
  App_SetRandomSeed(0, 0);
  App_SeedRandom();
  App_GetRandomSeed(&a2, &b2);
  // Seeding from the clock stores the complement of the first word in the second, so the two can
  // never both be zero afterwards.
  EXPECT_EQ(b2, ~a2);
}

TEST_F(ClientUtilsTest, WeatherParticleCountsAndSpread) {
  // The particle count is n squared, at least 1 and at most 2500: 10 gives 100, 0 gives 1, and 80
  // would give 6400 but is capped. A spread of 0 asks for one derived from n, and the expected
  // values match 1638 / n in whole numbers: 163 for 10, 32 for 50, and 1638 for n = 0, which
  // counts as 1. Any other spread is kept as given.
  struct Case {
    std::int32_t kind, n, spread, wantCount, wantSpread;
  } cases[] = {
      {kWeatherSnow, 80, 30, 2500, 30},
      {kWeatherRain, 10, 0, 100, 163},
      {kWeatherPetals, 0, 0, 1, 1638},
      {kWeatherMaple, 50, 0, 2500, 32},
      {7, 3, 9, 9, 9},
  };
  for (const auto& c : cases) {
    ASSERT_NE(App_StartWeather(c.kind, c.n, c.spread, 100), 0);
    EXPECT_EQ(App_GetWeatherParticleCount(), c.wantCount) << c.n;
    EXPECT_EQ(App_GetWeatherSpread(), c.wantSpread) << c.n;
    EXPECT_EQ(App_IsWeatherHidden(), 0);  // visibility 100 never hides
    const WeatherParticle* p = App_GetWeatherParticles();
    for (std::int32_t i = 0; i < App_GetWeatherParticleCount(); ++i) {
      EXPECT_EQ(p[i].state, 1);
      EXPECT_GE(p[i].height, 1);
      EXPECT_LE(p[i].height, 1001);
      EXPECT_LE(std::abs(p[i].x - p[i].cellX), c.wantSpread);
    }
  }
  EXPECT_GE(App_GetWeatherTimer(), 240000);
  EXPECT_LE(App_GetWeatherTimer(), 600000);
  {
    // The filler lives only in this block, so the pool has room again before TearDown runs.
    qvtest::PoolFiller full;
    EXPECT_EQ(App_StartWeather(kWeatherSnow, 10, 0, 100), 0);
  }
}

TEST_F(ClientUtilsTest, WeatherVisibilityZeroHidesAlmostAlways) {
  int hidden = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_NE(App_StartWeather(kWeatherSnow, 1, 0, 0), 0);
    hidden += App_IsWeatherHidden();
  }
  // The choice is drawn at random on each start, so a few visible results out of 200 are allowed.
  EXPECT_GE(hidden, 190);
}

TEST_F(ClientUtilsTest, WeatherFramesMoveParticlesDownAndRainWaits) {
  // A side of 4 gives 16 particles. Across 400 frames of 20, which add up to 8000, they have time
  // to fall and reach the waiting state 0 that is looked for below.
  ASSERT_NE(App_StartWeather(kWeatherRain, 4, 0, 100), 0);
  World_SetFrameDeltaForTest(20);
  SceneObject dummy;
  for (int frame = 0; frame < 400; ++frame) {
    App_WeatherProc(&dummy, 0);
    App_WeatherProc(&dummy, -1);
  }
  const WeatherParticle* p = App_GetWeatherParticles();
  bool sawWaiting = false;
  for (std::int32_t i = 0; i < App_GetWeatherParticleCount(); ++i) {
    EXPECT_NE(p[i].state, 2);  // rain never fades on the ground
    sawWaiting = sawWaiting || p[i].state == 0;
    EXPECT_LE(std::abs(p[i].x), 1024);
    EXPECT_LE(std::abs(p[i].y), 1024);
  }
  EXPECT_TRUE(sawWaiting);
}

// Particles fall through the world camera's view: one at the camera's point shows at the
// view's centre column and reference row, raised by its height; one behind the eye not at all.
TEST_F(ClientUtilsTest, WeatherParticlesProjectThroughTheWorldCamera) {
  ClientStateFlags |= client_state::kFreeCamera;
  Win_View_Reset();
  Win_View_SetBounds();
  const ViewRecord* v = Win_View_GetRecord();
  ASSERT_GT(v->cameraHeight, 0);
  WeatherParticle p{};
  p.x = v->cameraX;
  p.y = v->cameraDepth;
  p.height = 100;
  std::int32_t point[2] = {0, 0};
  EXPECT_EQ(App_ProjectWeatherParticle(p, point), 0x10000);
  // The point includes the graphics camera's offset on both axes, so it has to be added to the
  // view's own numbers. A result of 0x10000 goes with a height of 100 raising the row by exactly
  // 100.
  EXPECT_EQ(point[0], v->centreColumn + Gfx_GetCameraX());
  EXPECT_EQ(point[1], v->referenceRow - 100 + Gfx_GetCameraY());
  p.y = v->cameraDepth + v->eye + 10;  // behind the eye
  EXPECT_EQ(App_ProjectWeatherParticle(p, point), 0);
  ClientStateFlags &= ~client_state::kFreeCamera;
}

TEST_F(ClientUtilsTest, CooldownsAndColumns) {
  // This is the helper's own map, taken by reference, so the entries pushed here are the ones
  // App_ClearCooldowns removes. An id clears that character alone, and 0 clears everyone.
  auto& map = App_GetCooldownMap();
  map[5].push_back({1, 100});
  map[6].push_back({2, 200});
  App_ClearCooldowns(5);
  EXPECT_EQ(map.count(5), 0u);
  EXPECT_EQ(map.count(6), 1u);
  App_ClearCooldowns(0);
  EXPECT_TRUE(map.empty());

  World_SetPlayerForTest(0, 77);
  EXPECT_EQ(App_CooldownColumn(77), 0);
  // On a war stage while the war switch is on.
  StageRecord war;
  war.code = 5;
  war.stageMode = 1;
  ASSERT_TRUE(Tbl_PutStageRecord(war));
  World_SetStageForTest(5);
  State_GetGameState()->warSwitch = 1;
  // Column 1 needs the player's own id as well as the war: 78 still gets 0 on the same stage with
  // the switch on.
  EXPECT_EQ(App_CooldownColumn(77), 1);
  EXPECT_EQ(App_CooldownColumn(78), 0);
  // The switch goes off first so that the last result can come only from altCooldown.
  State_GetGameState()->warSwitch = 0;
  State_GetOwnStateWords().altCooldown = 1;
  EXPECT_EQ(App_CooldownColumn(77), 1);
}

TEST_F(ClientUtilsTest, StageGroupsAndItemLevels) {
  EXPECT_EQ(App_FindItemLevel(10), nullptr);
  App_AddStageGroup(101, 100);
  App_AddStageGroup(102, 100);
  EXPECT_EQ(App_IsGroupedStage(101), 1);
  EXPECT_EQ(App_IsGroupedStage(0), 0);
  EXPECT_EQ(App_IsGroupedStage(5), 0);
  EXPECT_EQ(App_IsStageOfGroup(100, 102), 1);
  // The first argument is a group and the second a stage; 101 was added as a stage, so it is no
  // group.
  EXPECT_EQ(App_IsStageOfGroup(101, 102), 0);
  StageRecord grouped;
  grouped.code = 101;
  grouped.mark = 1;
  Tbl_PutStageRecord(grouped);
  StageRecord free = grouped;
  free.code = 7;
  Tbl_PutStageRecord(free);
  StageRecord flagless = grouped;
  flagless.code = 8;
  flagless.mark = 0;
  Tbl_PutStageRecord(flagless);
  // A grouped stage passes only with its own group and a last argument of 1. An ungrouped stage
  // such as 7 ignores both and passes on its mark alone, so 8, with mark 0, and 9, with no record,
  // are refused.
  EXPECT_EQ(App_StageAllowsGroup(101, 100, 1), 1);
  EXPECT_EQ(App_StageAllowsGroup(101, 100, 0), 0);
  EXPECT_EQ(App_StageAllowsGroup(101, 99, 1), 0);
  EXPECT_EQ(App_StageAllowsGroup(7, 99, 0), 1);
  EXPECT_EQ(App_StageAllowsGroup(8, 99, 1), 0);
  EXPECT_EQ(App_StageAllowsGroup(9, 99, 1), 0);
}

TEST_F(ClientUtilsTest, SlotRingWalksAroundTheGrid) {
  // The points are the border cells of a 5 by 5 grid, 38 apart, clockwise from the top left: x
  // runs from 30 to 30 + 4 * 38 = 182 and y from 88 to 240. The border has 4 * 5 - 4 = 16 cells,
  // since each corner is shared by two sides.
  const SlotPoint want[16] = {{30, 88},   {68, 88},   {106, 88},  {144, 88},
                              {182, 88},  {182, 126}, {182, 164}, {182, 202},
                              {182, 240}, {144, 240}, {106, 240}, {68, 240},
                              {30, 240},  {30, 202},  {30, 164},  {30, 126}};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(App_GetSlotRing()[i].x, want[i].x) << i;
    EXPECT_EQ(App_GetSlotRing()[i].y, want[i].y) << i;
  }
}

TEST_F(ClientUtilsTest, SceneWordAndPathBuffer) {
  App_SetSceneWord(4);
  EXPECT_EQ(App_GetSceneWord(), 4);
  App_InitPathBuffer();
  EXPECT_STREQ(App_GetPathBuffer(), Plat_GetStartDir());
  App_PreloadShapes(0, 5, 0);  // nothing for a first id of 0
  App_PreloadShapes(-1, 5, 0);
  EXPECT_EQ(App_OnSceneText("x"), 0);
}

}  // namespace
