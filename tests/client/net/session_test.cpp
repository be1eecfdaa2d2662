// The game-server session, the handler table and managed connections, against the test peer.

#include <gtest/gtest.h>

#include "engine/draw/draw.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/menu/message_boxes_standin.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "client/world/hud_standin.h"
#include "tests/client/net/peer_process.h"

extern std::uint32_t ReloginTicket;

namespace {

bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done, int limitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
  close(s);
  return ntohs(sa.sin_port);
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ClientStateFlags = 0;
    ReloginTicket = 0;
    g_InputState.keys = 0;
  }
  void TearDown() override {
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* q = Net_GetQuestionBox()) App_CloseQuestion(q);
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    ClientStateFlags = 0;
  }
};

TEST_F(Session, RegistrationTableInOrder) {
  std::int32_t count = 0;
  const HandlerRow* rows = Net_GetHandlerRows(&count);
  ASSERT_EQ(count, 214);
  EXPECT_EQ(rows[0].code, 0);
  EXPECT_EQ(rows[0].handler, &Net_OnConnectionStatus);
  EXPECT_EQ(rows[1].code, 2003);
  EXPECT_EQ(rows[25].code, 4077);
  EXPECT_EQ(rows[26].code, 8);
  EXPECT_EQ(rows[count - 1].code, 4212);
  int polled = 0;
  for (int i = 0; i < count; ++i) polled += rows[i].handler == kNetReplySlot;
  EXPECT_EQ(polled, 25);
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(Net_HandlerOf(rows[i].code), rows[i].handler) << rows[i].code;
    EXPECT_EQ(Net_FlagByteOf(rows[i].code), 1) << rows[i].code;
  }
}

TEST_F(Session, RegistrationStopsAtTheFirstFailure) {
  std::int32_t count = 0;
  const HandlerRow* rows = Net_GetHandlerRows(&count);
  ASSERT_EQ(Net_RegisterHandler(8, &Net_OnConnectionStatus, 1), 1);  // taken before the table
  EXPECT_EQ(Net_RegisterAllHandlers(), 0);
  EXPECT_EQ(Net_HandlerOf(4077), kNetReplySlot);  // registered before the failure
  EXPECT_EQ(Net_HandlerOf(rows[27].code), nullptr);
}

TEST_F(Session, ConnectKeepFlagLoseShowBoxAndReturnToStart) {
  // The developer command "SIGN -300 7" sends message 3147: u32 0, kind 1, |A| 300, B 7.
  nettest::PeerProcess peer("accept\nexpect 3147 9 scrambled serial=0 payload=hex:00000000012c010700\nclose\n");
  ASSERT_NE(peer.port(), 0);
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ASSERT_NE(Net_Connect("127.0.0.1", peer.port()), 0);
  EXPECT_EQ(Net_IsConnected(), 0);  // set by the status handler once connected
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  ClientStateFlags |= client_state::kWarnOnConnectionLoss;
  ReloginTicket = 77;
  ASSERT_EQ(Dbg_RunDevCommand("sign -300 7"), 1);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 0; }));
  EXPECT_EQ(peer.Finish(), 0);
  Net_PollGameServer();  // the poll after the loss ends the session
  EXPECT_EQ(GameSocketId, -1);
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
  EXPECT_EQ(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);
  EXPECT_EQ(ReloginTicket, 0u);
  SceneObject* box = Net_GetLostBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Hud_StandinLayerOf(box), 398);
  const int opened = Menu_StandinOpenCount(76);
  Hud_StandinRunFrame();
  EXPECT_EQ(Menu_StandinOpenCount(76), opened + 1);
  EXPECT_EQ(ClientStateFlags & client_state::kChangeScene, 0u);
  Menu_StandinAnswer(76, 1);
  Hud_StandinRunFrame();
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);  // scene 0 requested
  // The box stays until the request's fade-out has covered the screen.
  for (int i = 0; i < 100 && Gfx_GetFadeState() != 0; ++i) Gfx_UpdateFade();
  EXPECT_EQ(Gfx_GetFadeState(), 0);
  Hud_StandinRunFrame();
  EXPECT_EQ(Net_GetLostBox(), nullptr);
}

TEST_F(Session, LossWithoutWarnFlagOnlyClearsTheSession) {
  // The peer closes only after the client has spoken, so the client is seen connected first
  // however the two processes are scheduled.
  nettest::PeerProcess peer("accept\nrecv\nclose\n");
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ASSERT_NE(Net_Connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  ASSERT_EQ(Dbg_RunDevCommand("sign -300 7"), 1);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 0; }));
  EXPECT_EQ(Net_GetLostBox(), nullptr);
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Session, RefusedConnectIsALossWithoutBox) {
  ClientStateFlags = 0;
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  const int port = ClosedPort();
  if (Net_Connect("127.0.0.1", port) == 0) return;  // refused at once: also a failed connect
  for (int i = 0; i < 200 && Net_GetDefaultConnection(); ++i) {
    Net_PollGameServer();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(Net_GetLostBox(), nullptr);
}

TEST_F(Session, TwoLossesShowOneBoxAndEnterConfirms) {
  Net_ShowConnectionLost(0);
  SceneObject* first = Net_GetLostBox();
  ASSERT_NE(first, nullptr);
  Net_ShowConnectionLost(31);
  EXPECT_EQ(Net_GetLostBox(), first);
  EXPECT_EQ(first->data[0], 24);
  Hud_StandinRunFrame();
  g_InputState.keys = input_keys::kEnter << 16;
  Hud_StandinRunFrame();
  g_InputState.keys = 0;
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
}

std::vector<std::int32_t> g_answers;
void Record(SceneObject*, SceneObject*, std::int32_t value) { g_answers.push_back(value); }

TEST_F(Session, QuestionBoxAnswersOnceAndRefusesASecond) {
  g_answers.clear();
  ASSERT_EQ(App_AskQuestion(2, nullptr, &Record), 1);
  EXPECT_EQ(App_AskQuestion(2, nullptr, &Record), 0);
  Hud_StandinRunFrame();  // first frame, then the draw pass
  EXPECT_EQ(g_answers, (std::vector<std::int32_t>{0x20000000, -1}));
  Menu_StandinAnswer(75, 6);
  Hud_StandinRunFrame();
  EXPECT_EQ(g_answers.back(), 6);
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
  EXPECT_EQ(Menu_Get(75), nullptr);
}

TEST_F(Session, QuestionClosedElsewhereEndsWithoutCallback) {
  g_answers.clear();
  ASSERT_EQ(App_AskQuestion(1, nullptr, &Record), 1);
  Menu_Close(75);
  Hud_StandinRunFrame();
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
}

TEST_F(Session, CloseQuestionLeavesOtherBoxesAlone) {
  ASSERT_EQ(App_AskQuestion(1, nullptr, &Record), 1);
  SceneObject* open = Net_GetQuestionBox();
  SceneObject other;
  App_CloseQuestion(&other);
  EXPECT_EQ(Net_GetQuestionBox(), open);
  Net_ShowConnectionLost(0);  // the lost box closes the question first
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
  EXPECT_EQ(Menu_Get(75), nullptr);
}

TEST_F(Session, FailedBoxCreationGivesZero) {
  Hud_StandinFailNextCreate();
  EXPECT_EQ(App_AskQuestion(1, nullptr, &Record), 0);
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
}

int g_managedId = 0;
std::string g_managedText;
int OnManaged(const uint8_t* payload, int length, int id, const MessageHeader*) {
  g_managedId = id;
  g_managedText.assign(reinterpret_cast<const char*>(payload), static_cast<std::size_t>(length));
  Net_CloseManagedConnection(id);  // as the status reply handler does
  return 0;
}

TEST_F(Session, ManagedConnectionMessagesCarryTheHandle) {
  nettest::PeerProcess peer("accept\nexpect 7 0\nexpect 7 100 packed serial=0\nsend 700 0 text:load\nwait-close\n");
  ASSERT_EQ(Net_RegisterHandler(700, &OnManaged, 1), 1);
  CConnectManager& m = Net_GetConnectManager();
  m.SetNextHandle(-1);
  const std::int32_t h = Net_OpenManagedConnection("127.0.0.1", peer.port());
  ASSERT_EQ(h, -1);
  ASSERT_TRUE(PollUntil([h] { Net_PollManagedConnection(h); }, [h] { return Net_GetManagedConnectionState(h) == 1; }));
  EXPECT_EQ(Net_SendOnManagedConnection(h, 7, nullptr, 0, 1), 1);
  const int mode = Net_GetCompressionMode();
  Net_SetCompressionMode(0);  // managed messages pack whatever the mode
  const std::vector<std::uint8_t> zeros(100, 0);
  EXPECT_EQ(Net_SendOnManagedConnection(h, 7, zeros.data(), 100, 1), 1);
  Net_SetCompressionMode(mode);
  g_managedId = 0;
  ASSERT_TRUE(PollUntil([h] { Net_PollManagedConnection(h); }, [] { return g_managedId != 0; }));
  EXPECT_EQ(g_managedId, -1);
  EXPECT_EQ(g_managedText, "load");
  EXPECT_EQ(m.Count(), 0u);
  Net_CloseManagedConnection(h);  // the second close is ignored
  EXPECT_EQ(Net_GetManagedConnectionState(h), 0);
  EXPECT_EQ(Net_SendOnManagedConnection(h, 7, nullptr, 0, 1), 0);
  EXPECT_EQ(peer.Finish(), 0);
  const std::int32_t next = Net_OpenManagedConnection("127.0.0.1", ClosedPort());
  if (next != 0) {
    EXPECT_EQ(next, 1);  // after -1 comes 1
  }
}

TEST_F(Session, RefusedManagedConnectKeepsItsHandle) {
  const std::int32_t h = Net_OpenManagedConnection("127.0.0.1", ClosedPort());
  if (h == 0) return;  // refused at once
  for (int i = 0; i < 100; ++i) {
    Net_PollManagedConnection(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Net_GetManagedConnectionState(h), 0);
  EXPECT_EQ(Net_GetConnectManager().Count(), 1u);
  Net_GetConnectManager().CloseAll();
  EXPECT_EQ(Net_GetConnectManager().Count(), 0u);
}

}  // namespace
