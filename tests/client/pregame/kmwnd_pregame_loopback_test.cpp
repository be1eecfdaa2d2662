// The component pre-game windows against the scenario login server over loopback, started as
// the client starts them (WndMgr_Show(10004, 1)) and run from the window manager's engine
// object: the login road's transcript against the C-style road's, the line chooser, the
// failures that end in the message box, the slot fetch; and the message box and agreement
// windows on their own.
//
// Differences between the two roads that the windows are built to have:
// - a server with a single line: the component window takes line 0, the C-style one line 1;
//   neither sends 2141, so the transcripts agree;
// - the component window fetches the records itself and closes once character select (10005)
//   is shown; the C-style window hands over to its own character select.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/components/wnd_law.h"
#include "client/pregame/components/wnd_login.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_session.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/shell/server_list.h"
#include "client/world/hud_objects.h"
#include "client/world/session_messages.h"
#include "client/world/start_screen.h"
#include "client/menu/kit/window_elements.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/loopback_port.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tools/common/sample_account.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/serverlist/serverlist_tool.h"
#include "tools/testpeer/sample_scenario.h"

namespace {

using pregametest::ServerThread;
using pregametest::SerialOf;
using qvtest::ClosedPort;

// Texts the tests tell apart.
const std::vector<std::pair<int, std::string>> kTexts = {
    {16, "OK"},         {17, "Cancel"},    {18, "connecting"}, {19, "cannot connect"},
    {20, "account %d to %d"}, {21, "password %d to %d"}, {23, "timed out"}, {24, "connection lost"},
    {41, " line one"},  {42, " line two"}, {20599, " (best)"},  {20607, "line refused"}, {21317, "queued"}};

class KmwndPregameLoopback : public pregametest::LoginLoopback {
 protected:
  void SetUp() override {
    LoginLoopback::SetUp();
    if (HasFatalFailure()) return;
    WndMgr_ResetForTests();
  }
  void TearDown() override {
    WndMgr_ResetForTests();
    LoginLoopback::TearDown();
  }

  static CWndMenuLogin* Login() { return dynamic_cast<CWndMenuLogin*>(WndMgr_GetWindow(10004)); }
  static CWndMenuMessageBox* Box() { return dynamic_cast<CWndMenuMessageBox*>(WndMgr_GetWindow(10002)); }
  static int Step() { return Login() != nullptr ? Login()->GetStep() : -1; }
  // The message box on show (kind and text), or "none".
  static std::string BoxShown() {
    CWndMenuMessageBox* b = Box();
    if (b == nullptr || b->GetLifeState() > KMWnd::life_state::kActive || !b->IsVisible()) return "none";
    return std::to_string(b->GetKind()) + " " + (b->GetText() != nullptr ? b->GetText()->GetText() : "");
  }

  // Opens the component login window the way the client does and waits for its idle step.
  void OpenComponent() {
    ASSERT_EQ(WndMgr_Show(10004, 1), 1);
    ASSERT_TRUE(FramesUntil([] { return Login() != nullptr && Login()->GetLifeState() == 2 && Step() == 1; }));
  }
  void SubmitComponent(const char* account, const char* password) {
    Login()->GetAccountEdit()->SetText(account);
    Login()->GetPasswordEdit()->SetText(password);
    Login()->SubmitLogin();
  }
  // The line chooser's row, then its OK.
  void ChooseRow(int row) {
    CWndSubLoginSubServer* chooser = Login()->GetLineChooser();
    ASSERT_TRUE(FramesUntil([&] { return chooser->GetLifeState() == 2; }));
    chooser->GetList()->SelectSlot(row);
    chooser->OnOk(nullptr);
  }

  // The C-style road, driven as its own loopback test drives it.
  void RunCStyleRoad(int lineRow) {
    Open();
    if (HasFatalFailure()) return;
    PressLogin(sampleaccount::kAccount, sampleaccount::kPassword);
    ASSERT_TRUE(FramesUntil([this] { return State() == kLoginWaitingForLine; }));
    ChooseLine(Login_GetLinePopup(Login_GetWindow()), lineRow);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(FramesUntil([] { return Login_GetWindow() == nullptr; }));
  }
};

TEST_F(KmwndPregameLoopback, TheComponentRoadSendsWhatTheCStyleRoadSends) {
  std::vector<std::string> cStyle;
  {
    ServerThread server(testpeer::SampleScenario());
    WriteServerIni(1, server.port());
    RunCStyleRoad(1);
    if (HasFatalFailure()) return;
    cStyle = server.ReceivedWithoutSerials();
  }
  Net_Disconnect();
  Login_ResetSessionData();
  Cfg_SetLastAccount("");
  Cfg_SetLastServer(-1);

  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(1, server.port());
  OpenComponent();
  EXPECT_EQ(Login()->GetServerList()->ItemCount(), 1);
  EXPECT_EQ(Login_GetServerId(), 100);
  SubmitComponent(sampleaccount::kAccount, sampleaccount::kPassword);
  ASSERT_TRUE(FramesUntil([] { return Step() == 16; })) << "step " << Step();
  EXPECT_EQ(Login()->GetLineChooser()->GetLineCount(), 2);
  ChooseRow(1);
  ASSERT_TRUE(FramesUntil([] { return WndMgr_GetWindow(10004) == nullptr; })) << "step " << Step();
  // Character select is up, no box is left over it, the password is gone.
  EXPECT_NE(WndMgr_GetWindow(10005), nullptr);
  EXPECT_EQ(BoxShown(), "none");
  EXPECT_EQ(Login_PasswordText[0], '\0');
  EXPECT_EQ(Login_GetLine(), 2);
  EXPECT_EQ(CharSel_GetSelectedSlot(), 0);

  const std::vector<std::string> component = server.ReceivedWithoutSerials();
  EXPECT_EQ(component, cStyle);
  ASSERT_GE(component.size(), 5u) << ::testing::PrintToString(server.Transcript());
  EXPECT_NE(component[1].find("2141"), std::string::npos);
  EXPECT_NE(component[1].find("line=2"), std::string::npos);
  // The line choice and the slot list reuse the login's serial; each record request has its own.
  const std::vector<std::string> r = server.Received();
  EXPECT_EQ(SerialOf(r[1]), SerialOf(r[0]));
  EXPECT_EQ(SerialOf(r[2]), SerialOf(r[0]));
  EXPECT_NE(SerialOf(r[3]), SerialOf(r[0]));
  EXPECT_NE(SerialOf(r[4]), SerialOf(r[3]));
  for (const std::string& l : server.Transcript()) EXPECT_EQ(l.find("sample"), std::string::npos) << l;
}

TEST_F(KmwndPregameLoopback, OneLineSkipsTheChooserWithLineZero) {
  ServerThread server(std::string(
      "account player1 sample\nlines 1 20\ncharacter 1001 Alpha 12\ncharacter 0 Nobody 12\ncharacter 1003 Gamma 14\n"));
  WriteServerIni(1, server.port());
  OpenComponent();
  SubmitComponent("player1", "sample");
  ASSERT_TRUE(FramesUntil([] { return WndMgr_GetWindow(10004) == nullptr; })) << "step " << Step();
  EXPECT_EQ(Login_GetLine(), 0);
  const std::vector<std::string> r = server.ReceivedWithoutSerials();
  ASSERT_EQ(r.size(), 4u) << ::testing::PrintToString(server.Transcript());
  EXPECT_EQ(r[0].find("recv 1 2001 "), 0u);
  EXPECT_EQ(r[1], "recv 1 2008 len=21 account=player1");
  EXPECT_NE(r[2].find("id=1001"), std::string::npos);
  EXPECT_NE(r[3].find("id=1003"), std::string::npos);
  // Slots 0 and 2 hold their records, slot 1 is zero-filled, slot 0 is selected.
  std::uint32_t id0 = 0, id2 = 0;
  std::memcpy(&id0, CharSel_GetSlot(0)->record + 8, 4);
  std::memcpy(&id2, CharSel_GetSlot(2)->record + 8, 4);
  EXPECT_EQ(id0, 1001u);
  EXPECT_EQ(id2, 1003u);
  const std::uint32_t empty = CharSel_GetSlot(1)->characterId;
  EXPECT_EQ(empty, 0u);
  EXPECT_EQ(CharSel_GetSelectedSlot(), 0);
}

TEST_F(KmwndPregameLoopback, NoCharacterAsksForNoRecordAndOpensCharacterSelect) {
  ServerThread server(std::string("account player1 sample\nlines 1 20\n"));
  WriteServerIni(1, server.port());
  OpenComponent();
  SubmitComponent("player1", "sample");
  ASSERT_TRUE(FramesUntil([] { return WndMgr_GetWindow(10005) != nullptr; })) << "step " << Step();
  for (const std::string& l : server.Received()) EXPECT_EQ(l.find(" 2028 "), std::string::npos) << l;
}

TEST_F(KmwndPregameLoopback, CancelInTheChooserStartsTheScreenOverWithoutAMessage) {
  ServerThread server(testpeer::SampleScenario());
  WriteServerIni(1, server.port());
  OpenComponent();
  SubmitComponent(sampleaccount::kAccount, sampleaccount::kPassword);
  ASSERT_TRUE(FramesUntil([] { return Step() == 16; }));
  CWndSubLoginSubServer* chooser = Login()->GetLineChooser();
  ASSERT_TRUE(FramesUntil([&] { return chooser->GetLifeState() == 2; }));
  chooser->OnCancel(nullptr);
  ASSERT_TRUE(FramesUntil([] { return Step() == 1 && Net_IsConnected() == 0; }));
  EXPECT_EQ(BoxShown(), "none");
  EXPECT_FALSE(chooser->IsVisible());
  EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(KmwndPregameLoopback, RefusedLineChoiceShowsItsTextAndOkStartsOver) {
  chattest::TextTable texts(kTexts);
  ASSERT_TRUE(texts.ok());
  struct Case {
    int result;
    const char* text;
  };
  for (const Case c : {Case{0, "2 line refused"}, Case{2, "2 cannot connect"}}) {
    ServerThread server(std::string("account player1 sample\nlines 2 10,20\ngroup-result ") +
                                                         std::to_string(c.result) + "\n");
    WriteServerIni(1, server.port());
    OpenComponent();
    SubmitComponent("player1", "sample");
    ASSERT_TRUE(FramesUntil([] { return Step() == 16; }));
    ChooseRow(0);
    ASSERT_TRUE(FramesUntil([] { return Step() == 10; })) << "step " << Step();
    EXPECT_EQ(BoxShown(), c.text);
    EXPECT_EQ(Net_IsConnected(), 0);
    EXPECT_EQ(Login()->GetSerial(), -1);
    // The box's OK (its button's click) starts the screen over.
    KMWnd::UIEvent click{};
    click.code = KMWnd::ui_event::kClick;
    Box()->OnNotify(click, Box()->GetOkButton());
    ASSERT_TRUE(FramesUntil([] { return Step() == 1; }));
    WndMgr_ResetForTests();
  }
}

TEST_F(KmwndPregameLoopback, ShortAccountOrPasswordShowsTheRuleAndSendsNothing) {
  chattest::TextTable texts(kTexts);
  ASSERT_TRUE(texts.ok());
  struct Case {
    const char* account;
    const char* password;
    const char* shown;
  };
  for (const Case c : {Case{"abcde", "sample", "2 account 6 to 20"}, Case{"player1", "12345", "2 password 6 to 20"},
                       Case{"abcdefghijklmnopqrstu", "sample", "none"}}) {
    ServerThread server(testpeer::SampleScenario());
    WriteServerIni(1, server.port());
    OpenComponent();
    SubmitComponent(c.account, c.password);
    Frame();
    if (std::string(c.shown) == "none") {
      // 21 letters: the box keeps 20 of them, which is a valid account.
      EXPECT_EQ(Login()->GetAccountEdit()->GetText().size(), 20u);
    } else {
      EXPECT_EQ(BoxShown(), c.shown);
      EXPECT_EQ(Step(), 1);
      for (int i = 0; i < 10; ++i) Frame();
      EXPECT_EQ(Net_IsConnected(), 0);
      EXPECT_TRUE(server.Transcript().empty()) << ::testing::PrintToString(server.Transcript());
    }
    WndMgr_ResetForTests();
    Net_Disconnect();
  }
}

TEST_F(KmwndPregameLoopback, RefusedLoginShowsTheServersTextAndEndsTheSession) {
  ServerThread server(std::string("account player1 sample\nrefuse 8 no such account here\n"));
  WriteServerIni(1, server.port());
  OpenComponent();
  SubmitComponent("player1", "wrong1");
  ASSERT_TRUE(FramesUntil([] { return Step() == 10 && Net_IsConnected() == 0; })) << "step " << Step();
  EXPECT_EQ(BoxShown(), "2 no such account here");
  EXPECT_EQ(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);
}

TEST_F(KmwndPregameLoopback, ClosedPortSaysSoAndOkStartsOver) {
  chattest::TextTable texts(kTexts);
  ASSERT_TRUE(texts.ok());
  WriteServerIni(1, ClosedPort());
  OpenComponent();
  SubmitComponent("player1", "sample");
  // Refused at once (step 10 with text 19), or by a later poll: then the login deadline ends
  // the wait for the connection (step 9, text 23, step 10).
  ASSERT_TRUE(FramesUntil([] {
    os::headless::Advance(1000);
    return Step() == 10;
  })) << "step " << Step();
  EXPECT_TRUE(BoxShown() == "2 cannot connect" || BoxShown() == "2 timed out") << BoxShown();
  EXPECT_EQ(Net_IsConnected(), 0);
  Login()->RestartOnOk();
  ASSERT_TRUE(FramesUntil([] { return Step() == 1; }));
}

// ---- the message box and the agreement on their own ----

TEST_F(KmwndPregameLoopback, MessageBoxKindsButtonsAndSerials) {
  struct Case {
    int kind;
    bool ok, cancel, number;
  };
  for (const Case c : {Case{1, false, false, false}, Case{2, true, false, false}, Case{3, false, true, false},
                       Case{4, true, true, false}, Case{5, true, true, false}, Case{6, true, true, true}}) {
    const int serial = WndMgr_MessageBox(c.kind, "text", "OK", nullptr, nullptr, "Cancel", nullptr, nullptr);
    ASSERT_GT(serial, 0) << c.kind;
    CWndMenuMessageBox* b = Box();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetKind(), c.kind);
    EXPECT_EQ(b->GetOkButton()->IsVisible() != 0, c.ok) << c.kind;
    EXPECT_EQ(b->GetCancelButton()->IsVisible() != 0, c.cancel) << c.kind;
    EXPECT_EQ(b->GetNumberEdit()->IsVisible() != 0, c.number) << c.kind;
    if (c.number) {
      EXPECT_EQ(b->GetNumberEdit()->GetText(), "1");
    }
    EXPECT_EQ(b->GetText()->GetText(), "text");
    EXPECT_EQ(b->GetLayer(), 1);
    EXPECT_EQ(b->IsModal(), 1);
  }
  // Kinds 4 and 5 place their buttons alike.
  EXPECT_EQ(WndMgr_MessageBox(7, "x", "OK", nullptr, nullptr, "Cancel", nullptr, nullptr), -1);
  EXPECT_EQ(Box()->GetKind(), 6);
  // Two requests: the second replaces the first; the first serial no longer closes it.
  const int first = WndMgr_MessageBox(2, "one", "OK", nullptr, nullptr, nullptr, nullptr, nullptr);
  const int second = WndMgr_MessageBox(1, "two", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(WndMgr_CloseMessageBox(first), 0);
  EXPECT_EQ(BoxShown(), "1 two");
  EXPECT_EQ(WndMgr_CloseMessageBox(second), 1);
  EXPECT_EQ(Box()->GetSerial(), -1);
}

namespace {
// A window whose callbacks say what they saw.
class AskingWindow : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void Ok() { okBoxKind = BoxKindNow(); ++oks; }
  void Cancel() { ++cancels; }
  static int BoxKindNow() {
    auto* b = dynamic_cast<CWndMenuMessageBox*>(WndMgr_GetWindow(10002));
    return b != nullptr ? b->GetLifeState() : -1;
  }
  int oks = 0, cancels = 0, okBoxKind = -1;
};
}  // namespace

TEST_F(KmwndPregameLoopback, MessageBoxCallsTheCallbackBeforeItClosesWithItsResult) {
  ASSERT_NE(WndMgr_Init(), nullptr);
  KMWnd::UIParams p;
  AskingWindow asker(nullptr, p);
  WndMgr_MessageBox(4, "sure?", "OK", &asker, static_cast<KMWnd::WndCallback>(&AskingWindow::Ok), "Cancel", &asker,
                    static_cast<KMWnd::WndCallback>(&AskingWindow::Cancel));
  ASSERT_TRUE(FramesUntil([] { return Box()->GetLifeState() == KMWnd::life_state::kActive; }));
  KMWnd::UIEvent click{};
  click.code = KMWnd::ui_event::kClick;
  EXPECT_TRUE(Box()->OnNotify(click, Box()->GetOkButton()));
  EXPECT_EQ(asker.oks, 1);
  EXPECT_EQ(asker.okBoxKind, KMWnd::life_state::kActive);  // the box was still up
  EXPECT_EQ(Box()->GetResultCode(), KMWnd::kResultOk);
  EXPECT_EQ(asker.cancels, 0);
  // Cancel: result 2; an event other than a click is not taken.
  WndMgr_MessageBox(4, "again?", "OK", &asker, static_cast<KMWnd::WndCallback>(&AskingWindow::Ok), "Cancel", &asker,
                    static_cast<KMWnd::WndCallback>(&AskingWindow::Cancel));
  click.code = KMWnd::ui_event::kDoubleClick;
  EXPECT_FALSE(Box()->OnNotify(click, Box()->GetCancelButton()));
  click.code = KMWnd::ui_event::kClick;
  EXPECT_TRUE(Box()->OnNotify(click, Box()->GetCancelButton()));
  EXPECT_EQ(asker.cancels, 1);
  EXPECT_EQ(Box()->GetResultCode(), KMWnd::kResultCancel);
}

TEST_F(KmwndPregameLoopback, AgreementAnswersTheLastPressAndScrollsEighteenPixelsALine) {
  World_AgreementAnswer() = -1;
  ASSERT_EQ(WndMgr_Show(10003, 1), 1);
  auto* law = dynamic_cast<CWndMenuLaw*>(WndMgr_GetWindow(10003));
  ASSERT_NE(law, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return law->GetLifeState() == KMWnd::life_state::kActive && law->GetStep() == 1; }));
  law->OnAgree(nullptr);
  EXPECT_EQ(World_AgreementAnswer(), 1);
  law->OnDisagree(nullptr);
  EXPECT_EQ(World_AgreementAnswer(), 0);
  // The window does not close on either answer.
  Frame();
  EXPECT_EQ(law->GetLifeState(), KMWnd::life_state::kActive);
  // No agreement text here: the range is 0 or less and the bar cannot move.
  EXPECT_LE(law->GetScrollRange(), 0);
  law->GetScrollBar()->SetScrollPos(5);
  EXPECT_EQ(law->GetScrollBar()->GetScrollPos(), 0);
  // A bar moved to 5 draws the text 90 pixels higher.
  KMWnd::UIEvent moved{};
  moved.code = KMWnd::ui_event::kScrolled;
  moved.SetInt(0, 5);
  EXPECT_TRUE(law->OnNotify(moved, law->GetScrollBar()));
  EXPECT_EQ(law->GetLawText()->GetContentOffsetY(), -90);
  // Hidden by whoever showed it: destroyed.
  WndMgr_Hide(10003, 1);
  Frame();
  EXPECT_EQ(WndMgr_GetWindow(10003), nullptr);
}

TEST_F(KmwndPregameLoopback, AWindowGoneWhileItsMessageIsUpIsNotCalledBack) {
  ASSERT_NE(WndMgr_Init(), nullptr);
  {
    KMWnd::UIParams p;
    AskingWindow asker(nullptr, p);
    WndMgr_MessageBox(2, "bye", "OK", &asker, static_cast<KMWnd::WndCallback>(&AskingWindow::Ok), nullptr, nullptr,
                      nullptr);
  }
  ASSERT_TRUE(FramesUntil([] { return Box()->GetLifeState() == KMWnd::life_state::kActive; }));
  KMWnd::UIEvent click{};
  click.code = KMWnd::ui_event::kClick;
  EXPECT_TRUE(Box()->OnNotify(click, Box()->GetOkButton()));
  EXPECT_EQ(Box()->GetResultCode(), KMWnd::kResultOk);
}

}  // namespace
