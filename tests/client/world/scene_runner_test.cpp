#include "client/world/scene_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/chat_frame.h"
#include "client/world/frame_loop.h"
#include "client/world/status_bar.h"
#include "engine/draw/draw.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "tests/support/hud_pool.h"

// The test's own forms of services the runner calls (the stage table is filled in SetUp with a
// floor map at 5 and 500 and no record for scene 7), an agreement that can be declined,
// and a per-frame hook that plays a script of requests.
namespace {
bool g_agree = true;
std::function<void()> g_everyFrame;
std::vector<std::int32_t> g_minimapStages;
std::int32_t g_requestOnMinimap = -1;
}  // namespace

// Own test program: the agreement, the notice queue and the minimap are recorded here, replacing
// their real definitions for this file's cases only.
std::int32_t World_RunUserAgreement() { return g_agree ? 1 : 0; }
void Hud_PumpNoticeQueue() {
  if (g_everyFrame) g_everyFrame();
}
void Hud_PumpCharacterNoticeQueue() {}
void Minimap_EnterStage(std::int32_t stage) {
  g_minimapStages.push_back(stage);
  if (g_requestOnMinimap >= 0) World_RequestScene(g_requestOnMinimap, g_requestOnMinimap);
}

namespace {

class SceneRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    World_ResetRunnerForTest();
    World_ResetFrameCountersForTest();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    ClientStateFlags = 0;
    Gfx_StopFade();
    g_agree = true;
    g_everyFrame = nullptr;
    g_minimapStages.clear();
    g_requestOnMinimap = -1;
    passes_ = 0;
    Tbl_ClearStageTable();
    for (std::int32_t code = 0; code <= kStageMaxCode; ++code) {
      if (code == 7) continue;
      StageRecord r;
      r.code = code;
      if (code == 5 || code == 500) r.flags = kStageFloor;
      Tbl_PutStageRecord(r);
    }
  }
  void TearDown() override {
    g_everyFrame = nullptr;
    ClientStateFlags = 0;
    Gfx_StopFade();
    State_FreeAllForTest();
    World_ResetRunnerForTest();
    Tbl_ClearStageTable();
  }
  // The game main: request scene 0, install the first frame callback and run scenes until the
  // quit bit is set; the entered scenes in order.
  std::vector<std::int32_t> RunGame(int maxScenes = 10) {
    std::vector<std::int32_t> entered;
    World_RequestScene(0, 0);
    World_SetFrameCallback(World_FrameStart);
    for (int i = 0; i < maxScenes && !(ClientStateFlags & client_state::kQuit); ++i) {
      World_RunScene();
      entered.push_back(World_GetSceneState().currentScene);
    }
    return entered;
  }
  int passes_;
  SceneObject scratch_;  // an address no getter answers
};

TEST_F(SceneRunner, EntersSceneZeroThenRequestedSceneThenQuits) {
  std::vector<std::pair<std::int32_t, int>> seen;  // (scene, pass in scene)
  g_everyFrame = [&] {
    const std::int32_t scene = World_GetSceneState().currentScene;
    if (seen.empty() || seen.back().first != scene) seen.push_back({scene, 0});
    const int pass = ++seen.back().second;
    if (scene == 0 && pass == 3) {
      EXPECT_EQ(World_RequestScene(1, 1), 0);
    }
    if (scene == 1 && pass == 5) {
      EXPECT_EQ(World_RequestQuit(), 0);
    }
  };
  const std::vector<std::int32_t> entered = RunGame();
  EXPECT_EQ(entered, (std::vector<std::int32_t>{0, 1}));
  EXPECT_NE(ClientStateFlags & client_state::kQuit, 0u);
  EXPECT_EQ(World_GetSceneState().previousScene, 0);
  // Each scene ran on past its request until the fade-out ended.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_GT(seen[0].second, 3 + 1);
  EXPECT_GT(seen[1].second, 5 + 1);
  EXPECT_EQ(Gfx_GetFadeState(), 0);
  EXPECT_EQ(World_IsInWorldScene(), 1);
}

TEST_F(SceneRunner, RequestRulesAndLastPairWins) {
  EXPECT_EQ(World_RequestScene(3, 3), 0);
  EXPECT_EQ(World_RequestScene(4, 9), 0);  // both accepted; the second pair is kept
  EXPECT_EQ(World_GetSceneState().requestedScene, 4);
  EXPECT_EQ(World_GetSceneState().requestedLevel, 9);
  EXPECT_EQ(ClientStateFlags & 0xE0000000u, 0xA0000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(World_RequestQuit()), client_state::kChangeScene);  // a change is pending
  ClientStateFlags = 0;
  EXPECT_EQ(World_RequestQuit(), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(World_RequestScene(5, 5)), client_state::kQuit);  // refused after quit
  EXPECT_EQ(World_GetSceneState().requestedScene, 4);
}

TEST_F(SceneRunner, ScriptsReadTheEntryTheSceneWasRequestedWith) {
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (scene, entry)
  g_everyFrame = [&] {
    const std::int32_t scene = World_GetSceneState().currentScene;
    if (seen.empty() || seen.back().first != scene) seen.push_back({scene, World_GetStageEntry()});
    if (scene == 0 && !(ClientStateFlags & client_state::kChangeScene)) World_RequestScene(5, 500);
    if (scene == 5) World_RequestQuit();
  };
  RunGame();
  EXPECT_EQ(seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {5, 500}}));
}

TEST_F(SceneRunner, BootBuffersAreMadeOnceAndZeroed) {
  EXPECT_EQ(World_GetBootBuffer(3, nullptr), nullptr);
  for (std::int32_t which : {1, 2}) {
    which == 1 ? World_AllocBootBuffer1() : World_AllocBootBuffer2();
    std::size_t size = 0;
    std::uint8_t* buffer = World_GetBootBuffer(which, &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, which == 1 ? 20000u : 23200u);
    buffer[size - 1] = 7;
    // A second boot step keeps the buffer and what the world wrote into it.
    which == 1 ? World_AllocBootBuffer1() : World_AllocBootBuffer2();
    EXPECT_EQ(World_GetBootBuffer(which, nullptr), buffer);
    EXPECT_EQ(buffer[size - 1], 7);
    buffer[size - 1] = 0;
    EXPECT_TRUE(std::all_of(buffer, buffer + size, [](std::uint8_t b) { return b == 0; }));
  }
}

TEST_F(SceneRunner, AStageLoadedInPlaceSetsOrClearsTheWorldFloor) {
  World_ApplyStageRecord(Tbl_GetStageRecord(5));  // a floor map
  EXPECT_NE(ClientStateFlags & client_state::kFreeCamera, 0u);
  World_ApplyStageRecord(nullptr);
  EXPECT_NE(ClientStateFlags & client_state::kFreeCamera, 0u);
  World_ApplyStageRecord(Tbl_GetStageRecord(6));
  EXPECT_EQ(ClientStateFlags & client_state::kFreeCamera, 0u);
}

TEST_F(SceneRunner, DeclinedAgreementQuitsAtOnce) {
  g_agree = false;
  int frames = 0;
  g_everyFrame = [&] { ++frames; };
  EXPECT_EQ(RunGame(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(frames, 0);
  EXPECT_NE(ClientStateFlags & client_state::kQuit, 0u);
}

TEST_F(SceneRunner, DisplayRebuildPulsesOnePass) {
  std::vector<bool> pulse;
  int pass = 0;
  g_everyFrame = [&] {
    ++pass;
    pulse.push_back((ClientStateFlags & 0x200000u) != 0);
    if (pass == 2) ClientStateFlags |= client_state::kPixelFormatChanged;
    if (pass == 6) World_RequestQuit();
  };
  RunGame();
  ASSERT_GE(pulse.size(), 6u);
  EXPECT_EQ(std::vector<bool>(pulse.begin(), pulse.begin() + 6),
            (std::vector<bool>{false, false, true, false, false, false}));
}

TEST_F(SceneRunner, WorldSceneTakesEntryPositionAndScriptRequestReturnsEarly) {
  GameState* gs = State_GetGameState();
  gs->own.head.x = 11;
  gs->own.head.y = 12;
  World_SetEntryPosition(300, 400);
  bool asked = false;
  g_everyFrame = [&] {
    const std::int32_t scene = World_GetSceneState().currentScene;
    if (scene == 0 && !asked) asked = World_RequestScene(5, 5) == 0;
    if (scene == 6 && !(ClientStateFlags & client_state::kQuit)) World_RequestQuit();
  };
  g_requestOnMinimap = 6;  // a script on entering map 5 asks for map 6
  const std::vector<std::int32_t> entered = RunGame();
  EXPECT_EQ(entered, (std::vector<std::int32_t>{0, 5, 6}));
  EXPECT_EQ(g_minimapStages, (std::vector<std::int32_t>{5}));  // map 6 has no floor
  gs = State_GetGameState();  // the record moved to a fresh block on entering map 5
  EXPECT_EQ(+gs->own.head.x, 300);
  EXPECT_EQ(+gs->own.head.y, 400);
  EXPECT_EQ(State_GetOwnMap(), 5);
  std::int32_t x = 0, y = 0;
  World_TakeEntryPosition(&x, &y);  // nothing pending: the stored position
  EXPECT_EQ(x, 300);
}

TEST_F(SceneRunner, TheStatusBarsStateEndsWithTheSceneThatHeldIt) {
  // Map 5 has a floor and opens the status bar; map 6 has none.
  ASSERT_TRUE(qvtest::StartHudPool(2000));
  bool askedFive = false, askedSix = false;
  int passesInFive = 0, passesInSix = 0;
  std::int32_t modeInFive = -2, modeInSix = -2;
  SceneObject* scrollInFive = nullptr;
  SceneObject* scrollInSix = &scratch_;
  std::string inputInSix = "unread";
  g_everyFrame = [&] {
    const std::int32_t scene = World_GetSceneState().currentScene;
    if (scene == 0 && !askedFive) askedFive = World_RequestScene(5, 5) == 0;
    if (scene == 5 && !askedSix) {
      ++passesInFive;
      if (Win_StatusBar_GetMode() >= 0) {
        Win_StatusBar_SetMode(2);
        modeInFive = Win_StatusBar_GetMode();
        scrollInFive = Win_StatusBar_GetChatScrollBar();
      }
      if (modeInFive >= 0 || passesInFive > 30) askedSix = World_RequestScene(6, 6) == 0;
    }
    if (scene == 6 && ++passesInSix == 2) {
      modeInSix = Win_StatusBar_GetMode();
      scrollInSix = Win_StatusBar_GetChatScrollBar();
      Win_Chat_GetRing().input[0] = '\0';
      Win_StatusBar_SetChatInput("to nobody");  // no bar, so no edit box takes it
      inputInSix = Win_Chat_GetRing().input;
      World_RequestQuit();
    }
  };
  EXPECT_EQ(RunGame(), (std::vector<std::int32_t>{0, 5, 6}));
  EXPECT_EQ(modeInFive, 2);
  EXPECT_NE(scrollInFive, nullptr);
  EXPECT_EQ(modeInSix, -1);
  EXPECT_EQ(scrollInSix, nullptr);
  EXPECT_EQ(inputInSix, "");
  qvtest::StopHudPool();
}

TEST_F(SceneRunner, SceneWithoutStageRecordIsFatal) {
  bool asked = false;
  g_everyFrame = [&] {
    if (World_GetSceneState().currentScene == 0 && !asked) asked = World_RequestScene(7, 7) == 0;
  };
  const std::int32_t result = Plat_SetRecoveryPoint([&] { RunGame(); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(std::string(Plat_GetFatalText()).find("Level=7"), std::string::npos);
  Plat_SetFatalText(nullptr);
}

}  // namespace
