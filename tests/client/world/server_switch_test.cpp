// The server switch against the scripted game server over loopback: the phases in order, the
// 3001 and 3002 requests byte for byte with one serial, the scene and entry position asked for,
// and the refusals and failures that give up.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/world/scene_runner.h"
#include "client/world/server_switch.h"
#include "engine/platform/format_keys.h"
#include "engine/platform/os/time.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/login_server.h"

namespace {

using qvtest::PollUntil;

using ServerThread = qvtest::LoginServerThread;

class ServerSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    Menu_Init();  // no box left open by an earlier test
    g_InputState.keys = 0;
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    ClientStateFlags = 0;
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    State_GetGameState()->own.head.id = 4242;
    World_ResetRunnerForTest();
    World_ResetServerSwitch();
  }
  void TearDown() override {
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    State_FreeAllForTest();
    ClientStateFlags = 0;
    *Msg_GetWorldEntryRecord() = ServerSwitchRecord{};
    qvtest::StopHudPool();
  }
  // The connection-lost box is up with this text.
  static void ExpectLostBox(std::int32_t text) {
    SceneObject* box = Net_GetLostBox();
    ASSERT_NE(box, nullptr) << "the player is told the connection is gone";
    EXPECT_EQ(box->data[0], text);
  }
  void FillRecord(int port) {
    ServerSwitchRecord& r = *Msg_GetWorldEntryRecord();
    r = ServerSwitchRecord{};
    r.ticket = 777;
    r.scene = 7;
    r.entryX = 1000;
    r.entryY = 900;
    std::strcpy(r.address, "127.0.0.1");
    r.port = port;
  }
  // Steps once a frame (the network polled as the frame loop does) until the phase is one of
  // `stops`; the phases seen on the way, each once.
  std::vector<int> RunUntil(std::initializer_list<int> stops) {
    std::vector<int> phases{World_GetServerSwitchPhase()};
    auto stopped = [&] {
      for (int s : stops)
        if (World_GetServerSwitchPhase() == s) return true;
      return false;
    };
    EXPECT_TRUE(PollUntil(
        [&] {
          Net_PollGameServer();
          World_StepServerSwitch();
          if (phases.back() != World_GetServerSwitchPhase()) phases.push_back(World_GetServerSwitchPhase());
        },
        stopped));
    return phases;
  }
};

std::vector<std::uint8_t> WordBytes(std::initializer_list<std::int32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::int32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i)));
  return out;
}

TEST_F(ServerSwitch, ConnectsLogsInChecksAndRequestsTheScene) {
  ServerThread server("game-login 0\ncheck-uid 1 5000\n");
  ASSERT_NE(server.port(), 0);
  FillRecord(server.port());
  ClientStateFlags = client_state::kInWorld;

  const std::vector<int> phases = RunUntil({server_switch::kDone, server_switch::kGivenUp});
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 100}));

  // 3001 went out only after the connection was up, 3002 with the same serial; both as the
  // server read them off the wire.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return server.Messages().size() >= 3; }));
  std::vector<testpeer::Message> requests;
  for (const testpeer::Message& m : server.Messages())
    if (m.code == 3001 || m.code == 3002) requests.push_back(m);
  ASSERT_EQ(requests.size(), 2u);
  const std::uint32_t serial = World_GetServerSwitchSerial();
  EXPECT_NE(serial, 0u);
  EXPECT_EQ(requests[0].code, 3001);
  EXPECT_EQ(requests[0].serial, serial);
  EXPECT_EQ(requests[0].payload, WordBytes({static_cast<std::int32_t>(qv::keys::kGameLoginConstant)}));
  EXPECT_EQ(requests[1].code, 3002);
  EXPECT_EQ(requests[1].serial, serial);
  EXPECT_EQ(requests[1].payload, WordBytes({4242, 777}));

  // The scene of the record is requested and will be entered at the record's position.
  EXPECT_EQ(World_GetSceneState().requestedScene, 7);
  EXPECT_EQ(World_GetSceneState().requestedLevel, 7);
  std::int32_t x = -1, y = -1;
  World_TakeEntryPosition(&x, &y);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 900);
  EXPECT_NE(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);

  const auto received = server.Received();
  const std::string s = std::to_string(serial);
  EXPECT_EQ(received[0], "recv 1 3001 serial=" + s + " len=4 constant=ok");
  EXPECT_EQ(received[1], "recv 1 3002 serial=" + s + " len=8 id=4242 value=777");
  EXPECT_EQ(received[2].rfind("recv 1 3151 serial=0 len=91", 0), 0u) << received[2];
}

TEST_F(ServerSwitch, RefusalsGiveUp) {
  struct Case {
    const char* name;
    const char* scenario;
    std::vector<int> phases;
  } cases[] = {
      {"login refused", "game-login 5\n", {0, 1, 2, 1000}},
      {"character refused", "game-login 0\ncheck-uid 0\n", {0, 1, 2, 3, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World_ResetServerSwitch();
    ServerThread server(c.scenario);
    FillRecord(server.port());
    ClientStateFlags = client_state::kInWorld;
    EXPECT_EQ(RunUntil({server_switch::kDone, server_switch::kGivenUp}), c.phases);
    EXPECT_EQ(World_GetSceneState().requestedScene, 0);
    EXPECT_EQ(Net_IsConnected(), 0);
    EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
    ExpectLostBox(24);  // a refusal: the plain connection-lost text
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
  }
}

// The game server takes the connection and never answers the login: after its 60 seconds the
// switch gives up with the time-out text, and the box's OK takes the player to the start scene.
TEST_F(ServerSwitch, UnansweredLoginTimesOut) {
  ServerThread server("game-login none\n");
  FillRecord(server.port());
  ClientStateFlags = client_state::kInWorld;
  EXPECT_EQ(RunUntil({server_switch::kWaitLogin}), (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return !server.Messages().empty(); }));
  World_StepServerSwitch();  // the wait starts
  os::headless::Advance(59'000);
  World_StepServerSwitch();
  EXPECT_EQ(World_GetServerSwitchPhase(), server_switch::kWaitLogin);
  EXPECT_EQ(Net_GetLostBox(), nullptr);
  os::headless::Advance(2'000);
  World_StepServerSwitch();
  EXPECT_EQ(World_GetServerSwitchPhase(), server_switch::kGivenUp);
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
  ExpectLostBox(23);
  qvtest::HudFrame();
  for (int i = 0; i < 5 && !Dlg_PressMessageButton(76, kMsgBoxOk); ++i) qvtest::HudFrame();
  for (int i = 0; i < 5 && !(ClientStateFlags & client_state::kChangeScene); ++i) qvtest::HudFrame();
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
  EXPECT_EQ(World_GetSceneState().requestedScene, 0);
}

TEST_F(ServerSwitch, NoServerRetriesTwiceThenGivesUp) {
  FillRecord(1);  // nothing listens on port 1
  std::strcpy(Msg_GetWorldEntryRecord()->address, "no.such.host.invalid");
  ClientStateFlags = client_state::kInWorld;
  EXPECT_EQ(RunUntil({server_switch::kGivenUp, server_switch::kDone}), (std::vector<int>{0, 50, 51, 1000}));
  ExpectLostBox(24);
}

TEST_F(ServerSwitch, NothingRunsWithoutTheSwitchFlag) {
  FillRecord(1);
  World_StepServerSwitch();
  EXPECT_EQ(World_GetServerSwitchPhase(), 0);
  EXPECT_EQ(Net_IsConnected(), 0);
}

}  // namespace
