// The component window base: the life states a window runs through from the manager's update
// pass (with and without Show), Close, Dismiss, Restart and the close result, the step
// machine with its idle and waiting steps, and the modal blocker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "tests/client/net/peer_process.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_helpers.h"
#include "client/pregame/components/window_base.h"
#include "tests/client/pregame/components/component_fixture.h"

namespace kmwndtest {
namespace {

// A window without a parent is moved through its life by update passes, and LogWindow records
// which hooks run on the way. A pass takes it from opening to show, then to active, and from
// closing to closed; Show, Close, Dismiss and Restart change the state between passes. The step
// table is filled on the first open, so tests that set steps run passes first. A step then runs an
// action, waits for a network reply or does nothing, and controls follow the current step.
class LogWindow : public CWndMenuBase {
 public:
  LogWindow(CUIObject* parent, const UIParams& p) : CWndMenuBase(parent, p) {}
  void OnFirstOpen() override {
    Log().push_back("OnFirstOpen");
    // The count comes first and is fixed from then on: entries are accepted for steps 0 to 9, and
    // a later SetStepCount changes nothing.
    SetStepCount(10);
    SetStepEntry(2, &LogWindow::Count, 0, nullptr, 9, 9, 9);
    // The last three numbers are the steps taken on a time-out (5), without a session (6) and when
    // no handler is given (7).
    SetStepEntry(3, &CWndMenuBase::WaitReply, 2004, &LogWindow::Answer, 5, 6, 7);
    SetStepEntry(4, nullptr, 0, nullptr, 9, 9, 9);
  }
  void OnOpen() override { Log().push_back("OnOpen"); }
  void OnClosed() override { Log().push_back("OnClosed"); }
  void OnRestart() override { Log().push_back("OnRestart"); }
  void Count(std::int32_t) { ++counted; }
  void Answer(const std::uint8_t*, std::int32_t) { Log().push_back("Answer"); }
  int counted = 0;
};

class KmwndWindowBase : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    UIParams p = Box(0, 0, 200, 100);
    window = std::make_unique<LogWindow>(nullptr, p);
    window->Create(p);
  }
  void TearDown() override {
    window->DestroyChildren();
    DisposeObject(std::move(window));
  }
  // One pass moves the life state by one at most, so the tests count passes: two to reach active,
  // a third for the idle step 1.
  void Pass() { window->Update(1, 0, 0, 20); }
  std::unique_ptr<LogWindow> window;
};

TEST_F(KmwndWindowBase, OpensOnItsOwnAndRunsFirstOpenOnce) {
  EXPECT_EQ(window->GetLifeState(), life_state::kOpening);
  EXPECT_EQ(window->IsActive(), 1);
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnFirstOpen"});
  EXPECT_EQ(window->GetLifeState(), life_state::kShow);
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnOpen"});
  EXPECT_EQ(window->GetLifeState(), life_state::kActive);
  EXPECT_EQ(window->GetEnabled(), 1);
  EXPECT_EQ(window->GetStep(), 0);
  Pass();
  EXPECT_EQ(window->GetStep(), 1) << "step 0 becomes the idle step";

  // The 3 bytes include the ending zero, which lets the result be read as a string once the window
  // has closed.
  window->Close(kResultOk, "ab", 3);
  EXPECT_EQ(window->GetLifeState(), life_state::kClosing);
  // Close on an active window only marks it; this pass runs OnClosed, hides it and switches it
  // off.
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnClosed"});
  EXPECT_EQ(window->GetLifeState(), life_state::kClosed);
  EXPECT_EQ(window->IsVisible(), 0);
  EXPECT_EQ(window->IsActive(), 0);
  EXPECT_EQ(window->GetEnabled(), 0);
  const void* data = nullptr;
  std::int32_t size = 0;
  EXPECT_EQ(window->GetResult(&data, &size), kResultOk);
  ASSERT_EQ(size, 3);
  EXPECT_STREQ(static_cast<const char*>(data), "ab");

  window->Show();
  EXPECT_EQ(window->GetResult(nullptr, nullptr), kResultNone);
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnOpen"}) << "shown again it runs only OnOpen";
  EXPECT_EQ(window->GetLifeState(), life_state::kActive);
}

TEST_F(KmwndWindowBase, CloseBeforeActiveHidesAtOnceWithoutOnClosed) {
  // One pass leaves the window in the show state: OnFirstOpen has run but OnOpen has not, so Close
  // has no OnOpen to answer with OnClosed.
  Pass();
  TakeLog();
  window->Close(kResultCancel, nullptr, 0);
  EXPECT_EQ(window->GetLifeState(), life_state::kClosed);
  EXPECT_EQ(window->IsVisible(), 0);
  EXPECT_EQ(window->IsActive(), 0);
  Pass();
  EXPECT_TRUE(TakeLog().empty());
  // Shown again after having opened once, it skips OnFirstOpen.
  window->Show();
  EXPECT_EQ(window->GetLifeState(), life_state::kShow);
}

TEST_F(KmwndWindowBase, ShowOnAClosingWindowRestartsIt) {
  Pass();
  Pass();
  TakeLog();
  window->RequestClose();
  EXPECT_EQ(window->GetLifeState(), life_state::kClosing);
  // The close is dropped inside Show itself: OnRestart runs without a pass, OnClosed does not run,
  // and the result goes back to 0.
  window->Show();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnRestart"});
  EXPECT_EQ(window->GetLifeState(), life_state::kShow);
  EXPECT_EQ(window->GetResult(nullptr, nullptr), 0);
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnOpen"});
  window->SetStep(4);
  window->Restart();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnRestart"});
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnOpen"});
  EXPECT_EQ(window->GetStep(), 0) << "OnOpen comes with step 0 again";
}

TEST_F(KmwndWindowBase, DismissPutsAWindowAwayBeforeItOpens) {
  window->Dismiss();
  EXPECT_EQ(window->GetLifeState(), life_state::kClosed);
  EXPECT_EQ(window->IsVisible(), 0);
  Pass();
  EXPECT_TRUE(TakeLog().empty());
  // Dismissing did not use up the first open, so OnFirstOpen still gets its turn to fill the step
  // table.
  window->Show();
  EXPECT_EQ(window->GetLifeState(), life_state::kOpening) << "never opened: it opens from the start";
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"OnFirstOpen"});
}

TEST_F(KmwndWindowBase, StepsRunTheirActionsAndWait) {
  Pass();
  Pass();
  Pass();
  window->SetStep(2);
  Pass();
  Pass();
  // The action runs once in each pass while the step stays at 2.
  EXPECT_EQ(window->counted, 2);
  window->SetStep(4);
  Pass();
  EXPECT_EQ(window->GetStep(), 4) << "a step without action waits";
  window->SetStep(12);
  Pass();
  EXPECT_EQ(window->GetStep(), 12) << "a step beyond the table runs nothing";
  // The session is down: the waiting step leaves by its disconnect step without polling.
  ASSERT_EQ(Net_IsConnected(), 0);
  TakeLog();
  window->SetStep(3);
  Pass();
  // Step 6 is the disconnect step of entry 3, and the empty log below shows that Answer was not
  // called.
  EXPECT_EQ(window->GetStep(), 6);
  EXPECT_TRUE(TakeLog().empty());
  // Entries beyond the count and a second table are ignored.
  window->SetStepEntry(10, &LogWindow::Count, 0, nullptr, 1, 1, 1);
  EXPECT_EQ(window->GetStepAction(10), nullptr);
  window->SetStepCount(3);
  EXPECT_EQ(window->GetStepCount(), 10);
  ASSERT_NE(window->GetStepReply(3), nullptr);
  EXPECT_EQ(window->GetStepReply(3)->replyCode, 2004);
  EXPECT_EQ(window->GetStepReply(3)->stepOnTimeout, 5);
  EXPECT_EQ(window->GetStepReply(3)->stepOnNoHandler, 7);
}

TEST_F(KmwndWindowBase, WaitingStepsFollowTheReplySlotWhileConnected) {
  ASSERT_TRUE(qvtest::StartHudPool());
  Menu_Init();
  Net_Startup();
  Net_Init(5000, 2);
  Net_AllocReplySlots();
  ClientStateFlags = 0;
  nettest::PeerProcess peer("accept\nwait-close\n");
  ASSERT_NE(peer.port(), 0);
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ASSERT_NE(Net_Connect("127.0.0.1", peer.port()), 0);
  // Polled until the session is up, since the waiting step would otherwise leave by its disconnect
  // step 6.
  ASSERT_TRUE(qvtest::PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  Pass();
  Pass();
  Pass();
  TakeLog();

  // Not armed: the time-out step.
  window->SetStep(3);
  Pass();
  // No reply has been asked for with Net_ExpectReply, which counts as a time-out.
  EXPECT_EQ(window->GetStep(), 5);
  // Armed and waiting: the step stays.
  Net_ExpectReply(0, 2004, 41, 1);
  window->SetStep(3);
  Pass();
  EXPECT_EQ(window->GetStep(), 3);
  // The reply came: the step's handler chooses.
  const std::uint8_t payload[2] = {1, 2};
  Net_StoreReply(0, 2004, payload, 2);
  Pass();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Answer"});
  // Answer does not call SetStep, so the step stays at 3; a handler has to move the window on by
  // itself.
  EXPECT_EQ(window->GetStep(), 3);
  // A step without a handler goes to its no-handler step.
  window->SetStepEntry(3, &CWndMenuBase::WaitReply, 2004, nullptr, 5, 6, 7);
  Net_StoreReply(0, 2004, payload, 2);
  Pass();
  EXPECT_EQ(window->GetStep(), 7);
  EXPECT_TRUE(TakeLog().empty());

  Net_Disconnect();
  Net_GetConnectManager().CloseAll();
  // The boxes are fetched through the session's getters, so they are removed before
  // Net_ResetSessionBoxes, and the HUD pool is stopped last.
  if (SceneObject* q = Net_GetQuestionBox()) App_CloseQuestion(q);
  if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
  Net_ResetSessionBoxes();
  Net_FreeTables();
  ClientStateFlags = 0;
  qvtest::StopHudPool();
}

TEST_F(KmwndWindowBase, ControlsActOnlyInTheirStepsWhileEnabled) {
  CUIButton* ok = window->AddButton(1, "OK", 0);
  ASSERT_NE(ok, nullptr);
  ok->AddStep(1);
  // The button has the tree's IsActive too, so the call names CControlled to ask for the
  // controller's flag.
  EXPECT_EQ(ok->CControlled::IsActive(), 0) << "the controller is off until the window shows";
  Pass();
  Pass();
  Pass();
  EXPECT_EQ(ok->CControlled::IsActive(), 1);
  window->SetStep(2);
  // SetStep switches the controls at once; no pass is needed.
  EXPECT_EQ(ok->CControlled::IsActive(), 0);
}

TEST_F(KmwndWindowBase, ModalWindowKeepsOneBlocker) {
  EXPECT_EQ(window->GetBlocker(), nullptr);
  window->SetModal(0);
  EXPECT_EQ(window->GetBlocker(), nullptr) << "no change, no blocker";
  window->SetModal(1);
  const SceneObject* blocker = window->GetBlocker();
  ASSERT_NE(blocker, nullptr);
  window->SetModal(0);
  window->SetModal(1);
  // Turning modal off keeps the blocker for the next time, so its address is unchanged.
  EXPECT_EQ(window->GetBlocker(), blocker);
  EXPECT_EQ(window->IsModal(), 1);
}

}  // namespace
}  // namespace kmwndtest
