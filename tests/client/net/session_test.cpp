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

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "tests/support/hud_pool.h"
#include "tests/client/net/peer_process.h"
#include "tests/support/loopback_port.h"
#include "tests/support/test_helpers.h"

extern std::uint32_t ReloginTicket;

namespace {

using qvtest::PollUntil;

using qvtest::ClosedPort;

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    Menu_Init();  // no box left open by an earlier test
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
    qvtest::StopHudPool();
  }
};

TEST_F(Session, RegistrationTableInOrder) {
  // The registration list written out on its own, group by group in registration order: the
  // owning subsystem and its codes (2: the connection status and the polled replies).
  struct Group {
    std::int32_t owner;
    std::vector<std::int32_t> codes;
  };
  const std::vector<Group> groups = {
      {2, {0}},
      {2, {2003, 2004, 2009, 2011, 2017, 2019, 2021, 2029, 2030, 2031, 2032, 2033, 2034, 2035, 2043, 2045, 2118, 2122, 2142, 2151, 2242, 4001, 4002, 4003, 4077}},
      {5, {8, 167, 2005, 2007, 2041, 2171, 2172, 2213, 2223, 3254, 4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014, 4015, 4016, 4017, 4018, 4019, 4020, 4021, 4022, 4044, 4059, 4060, 4061, 4062, 4083, 4084, 4086, 4087, 4089, 4090, 4098, 4100, 4101, 4107, 4121, 4122, 4126, 4127, 4128, 4129, 4136, 4138, 4139, 4140, 4142, 4143, 4144, 4152, 4157, 4163, 4165, 4174, 4175, 4176, 4178, 4179, 4180, 4196, 4197, 4198, 4200, 4202, 4205, 4206, 4208, 4209}},
      {6, {2037, 2039}},
      {8, {3243, 3245, 3247, 3248, 3250, 3269, 3271, 3272, 3274, 3275, 3280, 4173, 4183, 4185, 4187, 4189, 4192, 4194}},
      {9, {3262, 3291, 3297, 3299, 3300, 3316, 3318, 3320, 3322, 4028, 4029, 4030, 4031, 4032, 4033, 4034, 4035, 4036, 4037, 4068, 4079, 4080, 4082, 4096, 4097, 4102, 4103, 4104, 4106, 4123, 4124, 4130, 4131, 4132, 4150, 4166, 4181, 4203, 4210}},
      {10, {3281, 3306, 3307, 4025, 4026, 4027, 4045, 4046, 4047, 4052, 4053, 4054, 4055, 4056, 4057, 4058, 4063, 4081, 4092, 4093, 4094, 4095, 4105, 4108, 4109, 4110, 4111, 4112, 4113, 4114, 4115, 4116, 4117, 4118, 4119, 4120, 4137, 4141, 4145, 4147, 4148, 4149, 4151, 4154, 4155, 4156, 4161, 4162, 4164, 4168, 4169, 4170, 4171, 4172, 4204, 4212}},
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> want;
  for (const Group& g : groups)
    for (std::int32_t code : g.codes) want.emplace_back(code, g.owner);
  ASSERT_EQ(want.size(), 215u);
  std::int32_t count = 0;
  const HandlerRow* rows = Net_GetHandlerRows(&count);
  ASSERT_EQ(count, 215);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(rows[i].code, want[static_cast<std::size_t>(i)].first) << "row " << i;
    EXPECT_EQ(rows[i].subsystem, want[static_cast<std::size_t>(i)].second) << "row " << i << " code " << rows[i].code;
    // Code 0 is the connection status; the other rows of subsystem 2 are the polled replies,
    // and no other subsystem's row is polled.
    if (i == 0) EXPECT_EQ(rows[i].handler, &Net_OnConnectionStatus);
    else EXPECT_EQ(rows[i].handler == kNetReplySlot, rows[i].subsystem == 2) << "code " << rows[i].code;
  }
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
  EXPECT_EQ(box->plane, 398);
  EXPECT_EQ(Menu_Get(76), nullptr);
  qvtest::HudFrame();
  ASSERT_NE(Menu_Get(76), nullptr);  // the first frame opens the notice
  EXPECT_EQ(Dlg_GetMessageKind(76), MsgBox_Ok);
  EXPECT_EQ(ClientStateFlags & client_state::kChangeScene, 0u);
  // The player presses OK once the box takes input.
  for (int i = 0; i < 5 && !Dlg_PressMessageButton(76, kMsgBoxOk); ++i) qvtest::HudFrame();
  EXPECT_EQ(ClientStateFlags & client_state::kChangeScene, 0u);
  qvtest::HudFrame();  // the box hands the answer over
  qvtest::HudFrame();
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);  // scene 0 requested
  // The box stays until the request's fade-out has covered the screen.
  for (int i = 0; i < 100 && Gfx_GetFadeState() != 0; ++i) Gfx_UpdateFade();
  EXPECT_EQ(Gfx_GetFadeState(), 0);
  qvtest::HudFrame();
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
  // The poll that saw the loss closed the connection: nothing of it is polled again.
  EXPECT_EQ(GameSocketId, -1);
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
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

TEST_F(Session, ConnectFailingLaterWithTheWarnFlagSaysTheServerCannotBeReached) {
  ClientStateFlags = client_state::kWarnOnConnectionLoss;
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  if (Net_Connect("127.0.0.1", ClosedPort()) == 0) GTEST_SKIP() << "refused at once: the caller's own box";
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_GetLostBox() != nullptr; }));
  EXPECT_EQ(Net_GetLostBox()->data[0], 19);  // not "lost": there never was a session
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);  // closed at once, not reported again
  EXPECT_EQ(GameSocketId, -1);
  EXPECT_EQ(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);
}

TEST_F(Session, TwoLossesShowOneBoxAndEnterConfirms) {
  Net_ShowConnectionLost(0);
  SceneObject* first = Net_GetLostBox();
  ASSERT_NE(first, nullptr);
  Net_ShowConnectionLost(31);
  EXPECT_EQ(Net_GetLostBox(), first);
  EXPECT_EQ(first->data[0], 24);
  qvtest::HudFrame();
  g_InputState.keys = input_keys::kEnter << 16;
  qvtest::HudFrame();
  g_InputState.keys = 0;
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
}

std::vector<std::int32_t> g_answers;
void Record(SceneObject*, SceneObject*, std::int32_t value) { g_answers.push_back(value); }

TEST_F(Session, QuestionBoxAnswersOnceAndRefusesASecond) {
  g_answers.clear();
  ASSERT_EQ(App_AskQuestion(2, nullptr, &Record), 1);
  EXPECT_EQ(App_AskQuestion(2, nullptr, &Record), 0);
  qvtest::HudFrame();  // the first frame; the engine draws the box from the next one
  EXPECT_EQ(g_answers, (std::vector<std::int32_t>{0x20000000}));
  // The question needs the game server: while it is not connected the box takes no answer.
  for (int i = 0; i < 5; ++i) qvtest::HudFrame();
  EXPECT_FALSE(Dlg_PressMessageButton(75, kMsgBoxCancel));
  GameSocketId = Net_GetPolledSocket();
  Net_OnConnectionStatus(nullptr, 0, 0, nullptr);  // the status handler records the connection
  ASSERT_EQ(Net_IsConnected(), 1);
  for (int i = 0; i < 5 && !Dlg_PressMessageButton(75, kMsgBoxCancel); ++i) qvtest::HudFrame();
  qvtest::HudFrame();  // the box writes the answer
  qvtest::HudFrame();  // the question reads it
  EXPECT_EQ(g_answers.back(), kMsgBoxCancel);
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
  EXPECT_EQ(Menu_Get(75), nullptr);
}

TEST_F(Session, QuestionClosedElsewhereEndsWithoutCallback) {
  g_answers.clear();
  ASSERT_EQ(App_AskQuestion(1, nullptr, &Record), 1);
  Menu_Close(75);
  qvtest::HudFrame();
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
  {
    qvtest::PoolFiller full;
    EXPECT_EQ(App_AskQuestion(1, nullptr, &Record), 0);
  }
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
  // A server that takes the connect: a handle is always handed out, and after -1 it is 1, never
  // 0 (which answers a failed open).
  qvtest::ListeningPort listener;
  const std::int32_t next = Net_OpenManagedConnection("127.0.0.1", listener.port());
  EXPECT_EQ(next, 1);
  Net_CloseManagedConnection(next);
}

// A status event of a connection other than the game connection (one given up, or another
// socket) changes nothing of the session: neither a connect nor a loss.
TEST_F(Session, StatusEventsOfAnotherConnectionAreIgnored) {
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ClientStateFlags = client_state::kWarnOnConnectionLoss;
  const std::int32_t kept = GameSocketId;
  GameSocketId = Net_GetPolledSocket() + 1000;  // the game connection is some other socket
  const std::uint8_t loss[4] = {};
  for (const std::uint8_t* event : {static_cast<const std::uint8_t*>(nullptr), loss}) {
    Net_OnConnectionStatus(event, 0, 0, nullptr);
    EXPECT_EQ(Net_IsConnected(), 0);
    EXPECT_EQ(Net_GetLostBox(), nullptr);
    EXPECT_NE(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);
  }
  GameSocketId = kept;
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
