// The login window against the scenario login server over loopback: the scrambled server.ini
// points at the server, the log-in button is pressed the way the automatic login presses it,
// and the server's transcript shows the login road in order with the request serials echoed.
// Variants: the line pop-up, a refused login with the server's text, an account too short
// (nothing sent), a list of 45 servers (second page), the wait for confirmation (result 15).

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_session.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/world/hud_objects.h"
#include "client/world/session_messages.h"
#include "client/world/control_services.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/loopback_port.h"
#include "tests/support/test_helpers.h"
#include "tools/common/sample_account.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/serverlist/serverlist_tool.h"
#include "tools/testpeer/login_server.h"
#include "tools/testpeer/sample_scenario.h"

namespace {

using pregametest::ServerThread;
using qvtest::ClosedPort;

class LoginWindowLoopback : public pregametest::LoginLoopback {};

// A server that lets the client connect (the system completes the handshake) and never answers.
using SilentServer = qvtest::ListeningPort;

// The texts the failure boxes show.
const std::vector<std::pair<int, std::string>> kFailureTexts = {
    {19, "cannot connect"}, {23, "timed out"}, {24, "connection lost"}};

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(LoginWindowLoopback, SingleLineLoginFetchesEveryRecordWithSerialsEchoed) {
  ServerThread server(
      "account player1 sample\nlines 1 20\ncharacter 1001 Alpha 12\ncharacter 1003 Gamma 14\n");
  WriteServerIni(1, server.port());
  Open();
  EXPECT_EQ(Login_GetListRowCount(), 1);
  EXPECT_EQ(Login_GetServerId(), 100);
  PressLogin("player1", "sample");

  ASSERT_TRUE(FramesUntil([&] { return Contains(server.Received(), "2028") && State() == LoginStep_HandOver; }))
      << "state " << State();
  // The two characters went into slots 0 and 1, slot 2 is cleared; slot 0 is selected.
  const std::uint32_t first = CharSel_GetSlot(0)->characterId, third = CharSel_GetSlot(2)->characterId;
  EXPECT_EQ(first, 1001u);
  std::uint32_t id = 0;
  std::memcpy(&id, CharSel_GetSlot(1)->record + 8, 4);
  EXPECT_EQ(id, 1003u);
  EXPECT_EQ(third, 0u);
  EXPECT_EQ(CharSel_GetSelectedSlot(), 0);
  EXPECT_EQ(Login_GetLine(), 1);
  ASSERT_TRUE(FramesUntil([&] { return Login_GetWindow() == nullptr; })) << "state " << State();
  // Handed over: the password has been wiped.
  EXPECT_EQ(Login_PasswordText[0], '\0');

  const std::vector<std::string> r = server.Received();
  ASSERT_EQ(r.size(), 4u) << ::testing::PrintToString(server.Transcript());
  const std::string loginSerial = pregametest::SerialOf(r[0]);
  EXPECT_EQ(r[0].rfind("recv 1 2001 " + loginSerial + " len=64 account=player1 password=ok version=", 0), 0u) << r[0];
  EXPECT_EQ(r[1], "recv 1 2008 " + loginSerial + " len=21 account=player1");
  EXPECT_EQ(r[2].rfind("recv 1 2028 ", 0), 0u);
  EXPECT_NE(r[2].find("id=1001"), std::string::npos);
  EXPECT_NE(r[3].find("id=1003"), std::string::npos);
  const std::vector<std::string> sent = server.Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], "send 1 2003 " + loginSerial);
  EXPECT_EQ(sent[1], "send 1 2009 " + loginSerial);
  // Each record request carried a serial of its own, and its reply echoed it.
  for (int i = 2; i < 4; ++i) {
    const std::string s = pregametest::SerialOf(r[i]);
    EXPECT_NE(s, loginSerial);
    EXPECT_EQ(sent[i], "send 1 2033 " + s);
  }
  for (const std::string& l : server.Transcript()) EXPECT_EQ(l.find("sample"), std::string::npos) << l;
}

TEST_F(LoginWindowLoopback, TwoLinesOpenThePopupAndTheChosenLineIsSent) {
  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(1, server.port());
  Open();
  PressLogin(sampleaccount::kAccount, sampleaccount::kPassword);
  ASSERT_TRUE(FramesUntil([&] { return State() == kLoginWaitingForLine; })) << "state " << State();
  SceneObject* popup = Login_GetLinePopup(Login_GetWindow());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Login_GetPopupLineCount(), 2);
  // The player picks the second row.
  ChooseLine(popup, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(FramesUntil([&] { return Login_GetWindow() == nullptr; })) << "state " << State();
  EXPECT_EQ(Login_GetLine(), 2);

  const std::vector<std::string> r = server.Received();
  ASSERT_EQ(r.size(), 5u) << ::testing::PrintToString(server.Transcript());
  EXPECT_EQ(r[0].find("recv 1 2001 "), 0u);
  EXPECT_EQ(r[1].find("recv 1 2141 "), 0u);
  EXPECT_NE(r[1].find("line=2"), std::string::npos);
  EXPECT_EQ(r[2].find("recv 1 2008 "), 0u);
  EXPECT_EQ(r[3].find("recv 1 2028 "), 0u);
  EXPECT_EQ(r[4].find("recv 1 2028 "), 0u);
  // The line choice and the list reuse the login's serial.
  const std::string s = pregametest::SerialOf(r[0]);
  EXPECT_NE(r[1].find(s + " "), std::string::npos);
  EXPECT_NE(r[2].find(s + " "), std::string::npos);
}

TEST_F(LoginWindowLoopback, RefusedLoginShowsTheServersTextAndDropsTheConnection) {
  ServerThread server("account player1 sample\nrefuse 8 no such account here\n");
  WriteServerIni(1, server.port());
  Open();
  PressLogin("player1", "wrong1");
  ASSERT_TRUE(FramesUntil([&] { return State() == kLoginShowingMessage && Net_IsConnected() == 0; }))
      << "state " << State();
  EXPECT_STREQ(Dlg_GetMessageLine(0), "no such account here");
  EXPECT_EQ(Dlg_GetMessageKind(75), MsgBox_Ok);
  // The player confirms: back to the resting step and the input.
  ASSERT_TRUE(FramesUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); }));
  ASSERT_TRUE(FramesUntil([&] { return State() == kLoginWaitingForInput; }));
  const std::vector<std::string> r = server.Received();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("password=wrong"), std::string::npos) << r[0];
}

// Every refusal the login server can answer, and the text its box shows; results the table does
// not list show text 81.
TEST_F(LoginWindowLoopback, EveryRefusalResultShowsItsTextAndDropsTheConnection) {
  const struct {
    std::uint32_t result;
    int text;
  } cases[] = {{1, 80},     {2, 81},     {3, 82},     {4, 83},      {5, 84},       {6, 85},      {7, 85},
               {9, 87},     {10, 88},    {11, 97},    {12, 98},     {13, 24393},   {14, 21087},  {16, 21313},
               {17, 81},    {18, 81},    {19, 21318}, {20, 24339},  {21, 5000457}, {22, 81},     {0xFFFFFFFFu, 81}};
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& c : cases)
    if (c.text != 81) rows.push_back({c.text, "refusal " + std::to_string(c.text)});
  rows.push_back({81, "refusal 81"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    TearDown();
    SetUp();
    chattest::TextTable texts(rows);
    ASSERT_TRUE(texts.ok());
    ServerThread server("account player1 sample\nrefuse " + std::to_string(c.result) + "\n");
    WriteServerIni(1, server.port());
    Open();
    PressLogin("player1", "wrong1");  // the server answers a wrong password with the result
    ASSERT_TRUE(FramesUntil([&] { return State() == kLoginShowingMessage && Net_IsConnected() == 0; }))
        << "state " << State();
    EXPECT_EQ(Dlg_GetMessageKind(75), MsgBox_Ok);
    EXPECT_STREQ(Dlg_GetMessageLine(0), ("refusal " + std::to_string(c.text)).c_str());
    ASSERT_TRUE(FramesUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); }));
    ASSERT_TRUE(FramesUntil([&] { return State() == kLoginWaitingForInput; }));
  }
}

TEST_F(LoginWindowLoopback, ShortAccountOrPasswordIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* account;
    const char* password;
  };
  for (const Case c : {Case{"abcde", "sample"}, Case{"player1", "12345"}}) {
    ServerThread server(testpeer::SampleScenario());
    WriteServerIni(1, server.port());
    Open();
    PressLogin(c.account, c.password);
    ASSERT_TRUE(FramesUntil([&] { return State() == kLoginShowingMessage; }));
    EXPECT_EQ(Dlg_GetMessageKind(75), MsgBox_Ok);
    EXPECT_EQ(std::string(Dlg_GetMessageLine(0)).find("%d"), std::string::npos);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Net_IsConnected(), 0);
    EXPECT_TRUE(server.Transcript().empty()) << ::testing::PrintToString(server.Transcript());
    // Nothing was remembered.
    EXPECT_STREQ(Cfg_GetLastAccount(), "");
    Login_ForgetWindowsForTests();
    Menu_Close(75);
  }
}

TEST_F(LoginWindowLoopback, FortyFiveServersMakeEightyRowsWithTheLastOnPageTwo) {
  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(45, server.port());
  Open();
  EXPECT_EQ(Login_GetListRowCount(), 80);
  EXPECT_STREQ(Login_GetListRowText(44), "Server45");
  EXPECT_FALSE(Login_IsListRowDisabled(44));
  for (int row = 45; row < 80; ++row) {
    EXPECT_TRUE(Login_IsListRowDisabled(row)) << row;
    EXPECT_STREQ(Login_GetListRowText(row), "") << row;
  }
  // No remembered server: the last entry is selected, on page 2.
  EXPECT_EQ(Login_GetSelectedServer(), 44);
  EXPECT_EQ(Login_GetServerId(), 144);
  EXPECT_EQ(Login_GetPage(), 2);
  EXPECT_EQ(Login_GetListPosition(), 40);
  // Page buttons: back to 1, not below; forward to 2, not beyond.
  SceneObject* w = Login_GetWindow();
  for (const auto& [button, page] : std::vector<std::pair<int, int>>{{11, 1}, {11, 1}, {12, 2}, {12, 2}}) {
    Obj_SetActive(w, 0);
    Login_ButtonCallback2(w, 5, button);
    Frame();
    EXPECT_EQ(Login_GetPage(), page) << button;
    EXPECT_EQ(Login_GetListPosition(), (page - 1) * 40);
  }
}

TEST_F(LoginWindowLoopback, ASceneChangeEndsTheWindowsRowsAndTypedPassword) {
  WriteServerIni(3, ClosedPort());
  Open();
  Login_SetAccountAndPassword(Login_GetWindow(), "player1", "typed secret");
  ASSERT_GT(Login_GetListRowCount(), 0);
  ASSERT_NE(Login_PasswordText[0], '\0');
  // The scene reset's order: the windows end, then the records they left, then the pool.
  Menu_Shutdown();
  Menu_FreeAllUiRecords();
  Obj_ResetPool();
  EXPECT_EQ(Login_GetWindow(), nullptr);
  EXPECT_EQ(Login_GetListRowCount(), 0);
  EXPECT_EQ(Login_PasswordText[0], '\0');
  EXPECT_EQ(Menu_GetActiveEditGroup(), nullptr);
}

// Back at the login window after a logout: the account box is made over the account the window
// starts with (the remembered one, else nothing), so its caret stands at the end of that text and
// not where the account of the ended session ended.
TEST_F(LoginWindowLoopback, AfterALogoutTheAccountCaretStandsAtTheEndOfTheShownAccount) {
  WriteServerIni(3, ClosedPort());
  for (const char* remembered : {"", "player1"}) {
    SCOPED_TRACE(std::string("remembered account \"") + remembered + "\"");
    Cfg_SetLastAccount(remembered);
    Open();
    Login_SetAccountAndPassword(Login_GetWindow(), "longeraccount", "typed secret");
    // The session ends (a logout or the way back to the login): the scene resets and the world's
    // scene 0 opens the login window again.
    Menu_Shutdown();
    Menu_FreeAllUiRecords();
    Obj_ResetPool();
    Open();
    EXPECT_STREQ(Login_AccountText, remembered);
    EditGroup* group = Menu_GetActiveEditGroup();
    ASSERT_NE(group, nullptr);
    SceneObject* account = Menu_FindGroupEdit(group, 1);
    ASSERT_NE(account, nullptr);
    std::int32_t caret = -1, selectionEnd = -1;
    Obj_GetEditCaret(account, &caret, &selectionEnd);
    EXPECT_EQ(caret, static_cast<std::int32_t>(std::strlen(remembered)));
    EXPECT_EQ(selectionEnd, 0) << "nothing is selected";
    Menu_Shutdown();
    Menu_FreeAllUiRecords();
    Obj_ResetPool();
  }
}

TEST_F(LoginWindowLoopback, ExactlyFortyServersKeepOnePage) {
  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(40, server.port());
  Open();
  EXPECT_EQ(Login_GetListRowCount(), 40);
  SceneObject* w = Login_GetWindow();
  Obj_SetActive(w, 0);
  Login_ButtonCallback2(w, 5, 12);
  Frame();
  EXPECT_EQ(Login_GetPage(), 1);
}

TEST_F(LoginWindowLoopback, WaitingLoginContinuesOnceConfirmed) {
  ServerThread server("account player1 sample\nlogin-result 15\nlines 1 20\ncharacter 1001 A 1\n");
  WriteServerIni(1, server.port());
  Open();
  PressLogin("player1", "sample");
  ASSERT_TRUE(FramesUntil([&] { return State() == LoginStep_WaitConfirm; })) << "state " << State();
  EXPECT_EQ(Dlg_GetMessageKind(75), MsgBox_NoButton);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(State(), LoginStep_WaitConfirm);
  Msg_SetLoginConfirmed(1);
  ASSERT_TRUE(FramesUntil([&] { return Login_GetWindow() == nullptr; })) << "state " << State();
  const std::vector<std::string> r = server.Received();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].find("recv 1 2008 "), 0u);
}

TEST(LoginKeys, OnlyLettersAndDigitsAreTyped) {
  for (const char* ok : {"a", "Z", "0", "9", "q"})
    EXPECT_EQ(Login_EditKeyCallback(nullptr, 1, static_cast<unsigned char>(ok[0])), 1) << ok;
  for (int refused : {int{'-'}, int{' '}, int{'@'}, int{'.'}, 0xA4, 0x81}) EXPECT_EQ(Login_EditKeyCallback(nullptr, 1, refused), 0) << refused;
}

TEST_F(LoginWindowLoopback, HeldTicketLogsInWithoutTheScriptAndIsUsedOnce) {
  ServerThread server("account player1 sample\nlines 1 20\n");
  WriteServerIni(1, server.port());
  Login_SetReloginTicket(0xA1A2A3A4u, 0xB1B2B3B4u);
  ASSERT_NE(Login_ShowLoginWindow(), nullptr);
  // With a ticket the window presses log in by itself; the (empty) boxes are not checked.
  ASSERT_TRUE(FramesUntil([&] { return Contains(server.Received(), "2008"); })) << "state " << State();
  EXPECT_FALSE(Login_HasReloginTicket());
  const std::vector<std::string> r = server.Received();
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].find("recv 1 2004 "), 0u) << r[0];
  EXPECT_EQ(r[1].find("recv 1 2008 "), 0u) << r[1];
}

TEST_F(LoginWindowLoopback, EscapeLeavesTheGameAndRemembersTheAccountWhenTicked) {
  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(3, server.port());
  Open();
  Login_SetAccountAndPassword(Login_GetWindow(), "player1", "sample");
  Login_RememberBoxCallback(Login_GetWindow(), 5, 0);
  Plat_OnKeyDown(0, 27);
  Frame();
  Plat_OnKeyUp(0, 27);
  EXPECT_EQ(State(), LoginStep_Leaving);
  EXPECT_NE(ClientStateFlags & client_state::kQuit, 0u);
  EXPECT_STREQ(Cfg_GetLastAccount(), "player1");
  EXPECT_EQ(Cfg_GetLastServer(), 2);
  EXPECT_TRUE(server.Transcript().empty());
}

TEST_F(LoginWindowLoopback, TwelveAnnouncedLinesShowTenRows) {
  std::uint8_t reply[26] = {};
  reply[8] = 12;  // line count
  for (int i = 0; i < 10; ++i) reply[12 + i] = static_cast<std::uint8_t>(10 * i);
  SceneObject* popup = Login_ShowServerGroupPopup(nullptr, reply);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Login_GetPopupLineCount(), 10);
  EXPECT_EQ(Login_GetPopupSelectedRow(), 0);
  // Keyboard rows past the last line are ignored.
  Login_LinePopupRowCallback(popup, 5, static_cast<std::int32_t>(0xFE000000u) | 11);
  EXPECT_EQ(Login_GetPopupSelectedRow(), 0);
  // Nine cells show the rows; the bar beside them tells of the tenth and follows the choice.
  SceneObject* bar = Login_GetPopupScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Obj_GetParent(bar), popup);
  EXPECT_EQ(Obj_GetScrollLength(bar), 10);
  EXPECT_EQ(Obj_GetValue(bar), 0);
  Login_LinePopupRowCallback(popup, 5, static_cast<std::int32_t>(0xFE000000u) | 9);
  EXPECT_EQ(Login_GetPopupSelectedRow(), 9);
  EXPECT_EQ(Obj_GetValue(bar), 1);
  EXPECT_EQ(Login_ShowServerGroupPopup(nullptr, nullptr), nullptr);
}

TEST_F(LoginWindowLoopback, ClosedPortSaysTheServerCannotBeReachedAndLeadsBackToTheInput) {
  chattest::TextTable texts(kFailureTexts);
  ASSERT_TRUE(texts.ok());
  WriteServerIni(1, ClosedPort());
  Open();
  PressLogin("player1", "sample");
  // Refused at once: the window's own box; refused by a later poll: the connection manager's
  // notice. Text 19 either way, never a silent wait.
  ASSERT_TRUE(FramesUntil([] { return Dlg_GetMessageKind(75) == MsgBox_Ok || Dlg_GetMessageKind(76) == MsgBox_Ok; }))
      << "state " << State();
  const int box = Dlg_GetMessageKind(75) == MsgBox_Ok ? 75 : 76;
  EXPECT_STREQ(Dlg_GetMessageLine(0), "cannot connect");
  EXPECT_EQ(Net_IsConnected(), 0);
  ASSERT_TRUE(FramesUntil([box] { return Dlg_PressMessageButton(box, kMsgBoxOk); }));
  if (box == 75)
    ASSERT_TRUE(FramesUntil([this] { return State() == kLoginWaitingForInput; }));
  else  // the notice starts the login scene again
    ASSERT_TRUE(FramesUntil([] { return (ClientStateFlags & client_state::kChangeScene) != 0; }));
}

TEST_F(LoginWindowLoopback, SilentServerEndsTheLoginAtItsDeadline) {
  chattest::TextTable texts(kFailureTexts);
  ASSERT_TRUE(texts.ok());
  SilentServer server;
  WriteServerIni(1, server.port());
  Open();
  PressLogin("player1", "sample");
  ASSERT_TRUE(FramesUntil([this] { return State() == LoginStep_WaitLogin; })) << "state " << State();
  os::headless::Advance(19000);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(State(), LoginStep_WaitLogin);  // still within the deadline
  EXPECT_EQ(Dlg_GetMessageKind(75), -1);
  os::headless::Advance(1000);
  Frame();
  EXPECT_EQ(State(), kLoginShowingMessage);
  EXPECT_EQ(Dlg_GetMessageKind(75), MsgBox_Ok);
  EXPECT_STREQ(Dlg_GetMessageLine(0), "timed out");
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(Msg_IsLoginOverdue(), 0);
  ASSERT_TRUE(FramesUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); }));
  ASSERT_TRUE(FramesUntil([this] { return State() == kLoginWaitingForInput; }));
}

TEST_F(LoginWindowLoopback, AConnectionThatNeverCompletesEndsAtTheDeadlineToo) {
  chattest::TextTable texts(kFailureTexts);
  ASSERT_TRUE(texts.ok());
  SilentServer server;
  WriteServerIni(1, server.port());
  Open();
  PressLogin("player1", "sample");
  // Frames without the network poll: the connect is never announced, as with a server that
  // drops the handshake.
  auto frameWithoutNetwork = [] {
    Plat_UpdateKeyStates();
    App_UpdateInput();
    Obj_RunFrame(0, nullptr);
  };
  for (int i = 0; i < 5; ++i) frameWithoutNetwork();
  EXPECT_EQ(State(), LoginStep_SendLogin);
  os::headless::Advance(20000);
  frameWithoutNetwork();
  EXPECT_EQ(State(), kLoginShowingMessage);
  EXPECT_STREQ(Dlg_GetMessageLine(0), "timed out");
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
}

}  // namespace
