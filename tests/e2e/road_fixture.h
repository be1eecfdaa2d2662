#pragma once
// The road tests' fixture: the test server (testpeer's sample road, as a program), the engine
// pool with the client's processes, the network, and the world steps of the road, shared by
// the test that starts in the world and the one that walks the whole road to it. Each step
// names itself when it fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/hud_objects.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/process_table.h"
#include "client/world/scene_runner.h"
#include "client/world/status_bar.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "tests/e2e/road_support.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/sample_road.h"

namespace roadtest {

inline constexpr std::int32_t kCell = 64;
inline constexpr std::int32_t kGrid = 32;  // stage 1 (25 x 19 cells) fits
inline const std::int32_t kPlayer = static_cast<std::int32_t>(testpeer::kRoadCharacterIds[0]);
inline const std::int32_t kWalker = static_cast<std::int32_t>(testpeer::kRoadWalkerId);

class RoadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    World_ResetRunnerForTest();
    // The engine pool with the client's processes, the characters' definitions (their process
    // walks them) and the callback definitions of the windows and boxes.
    ASSERT_EQ(Obj_InitPool(2200, World_GetProcessTable(), kObjClientProcessCodes), 1);
    ASSERT_NE(Obj_NewDefinition(0, 0), nullptr);
    DefineCharacters(kCharacterObjectDefinition, 22);
    DefineCharacters(kAppearingObjectDefinition, 28);
    ASSERT_EQ(Hud_InstallCallbackDefinitions(), 1);
    World_ResetCharacterTable();
    cells_.assign(std::size_t(kGrid) * kGrid, 0);
    Path_SetGrid(cells_.data(), kGrid, kGrid);
    Path_AllocSearchBuffers();
    ClientStateFlags = 0;
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
    World_ResetPresenceState();
    Msg_ResetRequestState();
    Msg_SetRequestSendHook(nullptr);  // requests go over the wire
    Win_Chat_Reset();
    Menu_Init();
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);

    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    ASSERT_NE(server_.port(), 0) << "step: the test server starts";
  }
  void TearDown() override {
    Menu_CloseAll();
    for (int i = 0; i < 4; ++i) Frame();  // closing windows slide out and free their records
    Menu_Init();
    Win_Chat_Reset();
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    World_ResetCharacterTable();
    Path_SetGrid(nullptr, 0, 0);
    Path_ResetRouteBuffers();
    Obj_FreePool();
    State_FreeAllForTest();
    World_ResetPlayerViewForTest();
    World_ResetRunnerForTest();
    World_ResetPresenceState();
    Msg_ResetRequestState();
    Gfx_StopFade();
    ClientStateFlags = 0;
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
  }

  static void DefineCharacters(std::int32_t definition, std::int32_t processCode) {
    SceneObject* d = Obj_NewDefinition(definition, 0);
    ASSERT_NE(d, nullptr);
    d->plane = 20;
    d->processCode = processCode;
    d->shapeId = -1;
  }

  // One client frame: the network, the input, the objects (windows, boxes, characters).
  virtual void Frame() {
    Net_PollGameServer();
    Plat_UpdateKeyStates();
    App_UpdateInput();
    Obj_RunFrame(0, nullptr);
    Gfx_UpdateFade();
  }
  bool FramesUntil(const std::function<bool()>& done, int limitMs = 15000) {
    return qvtest::PollUntil([this] { Frame(); }, done, limitMs);
  }
  static std::int32_t CellOf(std::int32_t v) { return v / kCell; }
  std::string Dump() const { return "server transcript:\n" + server_.Dump(); }

  // ---- the world steps -------------------------------------------------------------------

  // With the game connection up: the player's first character stands where the road puts it
  // on stage 1 and its first frame goes to the server.
  void FirstFrameInTheWorld() {
    ASSERT_EQ(Net_IsConnected(), 1) << "step: the game connection is up";
    // What the scene runner does between the scenes: the requested scene becomes the current
    // one and the change is over once the screen has faded.
    SceneState& scene = World_GetSceneState();
    scene.currentScene = scene.requestedScene;
    scene.currentLevel = scene.requestedLevel;
    ClientStateFlags &= ~(client_state::kChangeScene | client_state::kSceneTransition);
    Gfx_StopFade();
    ClientStateFlags |= client_state::kWarnOnConnectionLoss;
    own_ = WorldCharacter{};
    own_.id = kPlayer;
    own_.x = testpeer::kRoadStartX;
    own_.y = testpeer::kRoadStartY;
    own_.sizeCells = 1;
    own_.occupancyClass = 1;
    own_.bodyCode = 12;
    own_.hpPercent = 100;
    own_.action = 255;
    SceneObject* own = World_CreateCharacterObject(own_.x, own_.y, kPlayer, 12, &own_);
    ASSERT_NE(own, nullptr) << "step: the player's character is made";
    World_SetPlayerForTest(Obj_GetHandle(own), kPlayer);
    State_GetGameState()->own.head.id = kPlayer;
    ASSERT_NE(Net_SendMessage(0, 0, 3003, &kPlayer, 4, 0), 0) << "step: the player's first frame goes out";
    ASSERT_TRUE(FramesUntil([&] { return server_.Has({" 3003 "}); }))
        << "step: the player's first frame reaches the server\n" << Dump();
  }

  // The world's status bar with its chat opens, and the server's welcome notice is a chat row.
  void TheStatusBarAndChatShow() {
    SceneObject* bar = Menu_Open(MenuId_StatusBar, nullptr);
    ASSERT_NE(bar, nullptr) << "step: the status bar opens";
    ASSERT_TRUE(FramesUntil([&] { return ElementView(bar).lifeState() == MenuWindow_Active; }))
        << "step: the status bar takes input";
    ASSERT_TRUE(FramesUntil([] { return Win_Chat_GetRing().count > 0; }))
        << "step: the server's welcome notice reaches the chat\n" << Dump();
    EXPECT_TRUE(server_.Has({"send ", " 4087 "}));
  }

  void APasserByWalksAcross() {
    ASSERT_TRUE(FramesUntil([] { return World_FindCharacterObject(kWalker) != nullptr; }))
        << "step: the passer-by comes into view\n" << Dump();
    ASSERT_TRUE(FramesUntil([] {
      SceneObject* w = World_FindCharacterObject(kWalker);
      return w != nullptr && CellOf(w->x) == CellOf(testpeer::kRoadWalkerToX);
    })) << "step: the passer-by walks across the stage (at " << World_FindCharacterObject(kWalker)->x << ")\n" << Dump();
    EXPECT_EQ(CellOf(World_FindCharacterObject(kWalker)->y), CellOf(testpeer::kRoadWalkerY));
  }

  // The click on the ground four cells right and two down of the player.
  void AClickWalksThePlayerThere() {
    const std::int32_t col = CellOf(testpeer::kRoadStartX) + 4, row = CellOf(testpeer::kRoadStartY) + 2;
    ASSERT_EQ(Msg_RequestMove(col * kCell + 20, row * kCell + 20), 1) << "step: the click becomes a move request";
    ASSERT_TRUE(FramesUntil([&] { return server_.Has({" 3197 ", "bytes="}); }))
        << "step: the move request reaches the server\n" << Dump();
    EXPECT_TRUE(server_.Has({"send ", " 4008 "})) << "step: the server answers with the walk\n" << Dump();
    SceneObject* own = World_FindCharacterObject(kPlayer);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return CellOf(own->x) == col && CellOf(own->y) == row; }))
        << "step: the player's character walks to the clicked cell (at " << own->x << "," << own->y << ")\n" << Dump();
    EXPECT_EQ(Net_IsConnected(), 1);
    EXPECT_EQ(Net_GetLostBox(), nullptr);
  }

  // The server dies while the player walks: the connection-lost box, and Enter on it asks for
  // the login scene.
  void TheServerDiesMidWalk() {
    ASSERT_EQ(Msg_RequestMove(CellOf(testpeer::kRoadStartX) * kCell + 3 * kCell, testpeer::kRoadStartY), 1);
    server_.Kill();
    ASSERT_TRUE(FramesUntil([] { return Net_GetLostBox() != nullptr; })) << "step: the connection-lost box shows";
    EXPECT_EQ(Net_IsConnected(), 0);
    for (int i = 0; i < 3; ++i) Frame();
    Plat_OnKeyDown(0, 13);
    const bool answered = FramesUntil([] { return (ClientStateFlags & client_state::kChangeScene) != 0; });
    Plat_OnKeyUp(0, 13);
    ASSERT_TRUE(answered) << "step: answering the box with Enter leads back to the login scene";
    EXPECT_EQ(World_GetSceneState().requestedScene, 0);
  }

  TestServer server_;
  WorldCharacter own_{};
  std::vector<std::uint32_t> cells_;
};

}  // namespace roadtest
