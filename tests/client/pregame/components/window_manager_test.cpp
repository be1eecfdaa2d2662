// The component windows in the client's frame: the kmwnd command-line word, window 10004 shown
// through WndMgr_Show and run from its engine object, and a component in it clicked through
// the platform's mouse, the input record and the world pointer's marking, as in a real run; the
// window manager's registry, layers and the creation and destruction windows ask for inside
// its passes; the message box serials; the plain functions after the shutdown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

#include "client/pregame/components/window_manager.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/shell/startup.h"
#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "tests/client/pregame/components/component_fixture.h"
#include "tests/support/hud_pool.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

// Each line is parsed into a fresh ClientSettings, but the answer is read from the global
// g_Startup. The word counts in lower or upper case and with or without other words beside it;
// another word or an empty line leaves the flag off.
TEST(KmwndCoreSwitch, KmwndWordChoosesTheComponentWindows) {
  struct Case {
    const char* line;
    bool on;
  };
  for (const Case& c : {Case{"window kmwnd", true}, Case{"KMWND", true}, Case{"window nosfx", false}, Case{"", false}}) {
    // Without this reset the flag set by the two matching lines would still be on when "window
    // nosfx" and the empty line are checked.
    App_ResetStartupValues();
    ClientSettings s{};
    App_ApplyCommandLine(c.line, s);
    EXPECT_EQ(g_Startup.componentWindows, c.on) << c.line;
  }
  // The last case leaves its values in the global, so they are put back for the tests that follow
  // in the same process.
  App_ResetStartupValues();
}

TEST(KmwndCoreWindowManager, LoginWindowRunsFromItsEngineObjectAndTakesClicks) {
  // Input is held in several places: the platform layer, the client's own input state, the input
  // record and the flag word. All are cleared before the pool starts, so that no button or capture
  // bit from an earlier test reaches the click below.
  Plat_ResetInputForTests();
  App_ResetInput();
  g_InputState = InputState{};
  ClientStateFlags = 0;
  TakeLog();
  ASSERT_TRUE(qvtest::StartHudPoolWithPointer(256, 900));

  WndMgr_ResetForTests();
  EXPECT_EQ(WndMgr_Show(11, 1), 0);     // a text is no window
  EXPECT_EQ(WndMgr_Show(10004, 0), 0);  // not made without `create`
  ASSERT_EQ(WndMgr_Show(10004, 1), 1);
  CUIObject* window = WndMgr_GetWindow(10004);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPlane(), 396);
  // The login window stands 201 pixels right of the centred 1024-wide design area, 30 down.
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // On a 1280 by 1024 screen the x is (1280 - 1024) / 2 + 201 = 329 and the y is (1024 - 768) / 2
  // + 30 = 158. On a screen narrower than 1024 the margin would be negative; max holds it at 0, so
  // x stays 201.
  EXPECT_EQ(window->GetX(), std::max(0, (sw - 1024) / 2) + 201);
  EXPECT_EQ(window->GetY(), std::max(0, (sh - 768) / 2) + 30);

  LogBox* box = AddBox(*window, "box", Box(200, 150, 80, 30));
  Listener listener;
  listener.BindAll(box);
  // The order follows the input's path: the platform's state first, then the client's input
  // record, then the engine objects that read it. A mouse message posted before a call is thus
  // seen within that same frame.
  const auto frame = [] {
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
  };
  // The box lies at (200, 150) inside the window, wherever the window stands on the screen.
  const std::int32_t wx = window->GetX(), wy = window->GetY();
  const auto point = [wx, wy](std::int32_t x, std::int32_t y) { return os::MakePointParam(wx + x, wy + y); };
  // Point (220, 160) is 20 pixels right of and 10 below the box's corner, well inside its 80 by 30
  // area.
  Plat_OnMouseMove(0, point(220, 160));
  for (int i = 0; i < 3; ++i) frame();
  Plat_OnMouseButton(os::MK_LBUTTON, point(220, 160));
  for (int i = 0; i < 2; ++i) frame();
  // The first argument is the mask of buttons held, so 0 at the same point is the release that
  // completes the click.
  Plat_OnMouseButton(0, point(220, 160));
  for (int i = 0; i < 3; ++i) frame();
  const auto log = TakeLog();
  // The lines are searched for one by one, since other lines may stand between them and their
  // number depends on how many frames ran.
  EXPECT_NE(std::find(log.begin(), log.end(), "box.OnMouseEnter"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "box.OnPress 1"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "delegate click 1"), log.end());
  EXPECT_EQ(ClientStateFlags & kComponentCapture, 0u);

  // Shown again: the same window.
  EXPECT_EQ(WndMgr_Show(10004, 1), 1);
  EXPECT_EQ(WndMgr_GetWindow(10004), window);

  // A parameter error while the window runs ends at the manager: the window goes, the client runs on.
  struct Throws : LogBox {
    using LogBox::LogBox;
    void OnUpdate(std::uint8_t, std::int32_t, std::int32_t, std::int32_t) override {
      UIParams none;
      none.GetData(param_key::kX);
    }
  };
  UIParams p = Box(0, 0, 5, 5);
  // The window takes ownership of the child. When the child's OnUpdate throws in the next frame,
  // the window is freed with both children, so `window` and `box` must not be used after that
  // frame.
  window->AdoptChild(std::make_unique<Throws>(window, p, "throws"), false);
  frame();
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  EXPECT_THAT(TakeLog(), ::testing::IsSupersetOf({"box.gone", "throws.gone"}));
  // The failure does not block the id: a new window can be made under it and survives a frame.
  ASSERT_EQ(WndMgr_Show(10004, 1), 1);
  frame();
  EXPECT_NE(WndMgr_GetWindow(10004), nullptr);

  WndMgr_Shutdown();
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  // Even with `create` set nothing is made after the shutdown. The reset below clears that state,
  // so later tests can start the manager again.
  EXPECT_EQ(WndMgr_Show(10004, 1), 0);
  EXPECT_TRUE(TakeLog().empty());
  WndMgr_ResetForTests();
  qvtest::StopHudPool();
}

// A window that logs its life and runs what a test gives it in its active frames and draws.
class TestWindow : public CWndMenuBase {
 public:
  TestWindow(CUIObject* parent, const UIParams& p, std::string name) : CWndMenuBase(parent, p), name_(std::move(name)) {}
  ~TestWindow() override { Log().push_back(name_ + ".gone"); }
  void OnFirstOpen() override { Log().push_back(name_ + ".OnFirstOpen"); }
  void OnOpen() override { Log().push_back(name_ + ".OnOpen"); }
  void OnHideAll() override { Log().push_back(name_ + ".OnHideAll"); }
  // The base runs first, then the test's function, which runs once per assignment.
  void OnActiveFrame(std::int32_t elapsed) override {
    CWndMenuBase::OnActiveFrame(elapsed);
    if (onFrame) {
      auto run = std::move(onFrame);
      // The function is moved to a local and the member emptied before the call, so the callback
      // may set a new onFrame, and one that throws is not run again.
      onFrame = nullptr;
      run();
    }
  }
  void OnDraw(std::int32_t plane, std::int32_t x, std::int32_t y) override {
    Log().push_back(name_ + ".draw");
    if (onDraw) onDraw();
    CWndMenuBase::OnDraw(plane, x, y);
  }
  // onFrame is used up by one active frame; onDraw stays set and runs in each draw.
  std::function<void()> onFrame, onDraw;

 private:
  std::string name_;
};

// A manager of the test's own: ids 20001 to 20009 are test windows, 10002 the message box.
class TestManager : public CWndMenuManager {
 protected:
  // Id 20003 gives a window named "w3" in the log. Ids outside the range go to the base class,
  // which makes the real message box for 10002 and nothing for 0 or 11.
  std::unique_ptr<CUIObject> MakeWindowObject(std::int32_t id, UIParams& params) override {
    if (id >= 20001 && id <= 20009) {
      auto w = std::make_unique<TestWindow>(nullptr, params, "w" + std::to_string(id - 20000));
      w->Create(params);
      return w;
    }
    return CWndMenuManager::MakeWindowObject(id, params);
  }
};

class KmwndWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(256, 900));
    ASSERT_NE(manager.CreateHost(), nullptr);
  }
  // Windows go while their host still exists, and the pool stops last. The log is emptied after
  // DestroyAll because the destructors write their ".gone" lines there.
  void TearDown() override {
    manager.DestroyAll();
    manager.DestroyHost();
    TakeLog();
    qvtest::StopHudPool();
  }
  // The host's procedure is called directly, without an engine frame: 0 asks for an update pass
  // and -1 for a draw pass, so a test decides exactly when each runs.
  void Update() { manager.HostProc(manager.GetHost(), 0); }
  void Draw() { manager.HostProc(manager.GetHost(), -1); }
  // The unchecked cast holds only for ids 20001 to 20009; a message box from 10002 is not a
  // TestWindow.
  TestWindow* Make(std::int32_t id) {
    UIParams p;
    return static_cast<TestWindow*>(manager.Create(id, p, 0));
  }
  TestManager manager;
};

TEST_F(KmwndWindowManager, RegistersByIdInLayersAndUpdateOrder) {
  TestWindow* w1 = Make(20001);
  ASSERT_NE(w1, nullptr);
  EXPECT_EQ(w1->GetPlane(), 396);
  EXPECT_EQ(Make(20001), w1) << "a registered id gives its window";
  ASSERT_NE(Make(20002), nullptr);
  UIParams p;
  EXPECT_EQ(manager.Create(11, p, 1), nullptr) << "a component that is no window";
  EXPECT_EQ(manager.Create(0, p, 1), nullptr);
  EXPECT_EQ(manager.Exists(11), 0);
  EXPECT_EQ(manager.UpdateIds(), (std::vector<std::int32_t>{20001, 20002}));
  EXPECT_EQ(manager.LayerIds(0), (std::vector<std::int32_t>{20001, 20002}));
  ASSERT_NE(manager.Open(10002, 1), nullptr);
  EXPECT_EQ(manager.LayerIds(1), std::vector<std::int32_t>{10002}) << "the message box draws above";
  EXPECT_EQ(manager.Get(10002)->GetLayer(), 1);
  TakeLog();
  Draw();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w1.draw", "w2.draw"}));
}

TEST_F(KmwndWindowManager, AWindowOpenedInsideTheUpdatePassRunsFromTheNextPass) {
  TestWindow* w1 = Make(20001);
  CWndMenuBase* seen = nullptr;
  // onFrame runs only in active frames, and a new window's first pass gives just OnFirstOpen, as
  // the last check here shows. Two passes bring w1 far enough.
  Update();
  Update();
  TakeLog();
  w1->onFrame = [&] {
    UIParams p;
    manager.Create(20002, p, 1);
    seen = manager.Get(20002);
  };
  Update();
  ASSERT_NE(seen, nullptr) << "registered at once";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{}) << "not updated in the pass that made it";
  EXPECT_EQ(manager.UpdateIds(), (std::vector<std::int32_t>{20001, 20002}));
  EXPECT_EQ(manager.LayerIds(0), std::vector<std::int32_t>{20001}) << "drawn from the next draw pass";
  // The layer list takes in the new window only as this pass ends: the pass logs w1 alone, and
  // afterwards the list holds both.
  Draw();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"w1.draw"});
  EXPECT_EQ(manager.LayerIds(0), (std::vector<std::int32_t>{20001, 20002}));
  Update();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"w2.OnFirstOpen"});
}

TEST_F(KmwndWindowManager, ADestroyInsideTheUpdatePassIsDeferredToItsEnd) {
  TestWindow* w1 = Make(20001);
  TestWindow* w2 = Make(20002);
  Update();
  Update();
  TakeLog();
  // Each flag starts at the value that fails its check, so the test also fails if the callback
  // never runs.
  bool inactiveAtOnce = false, pending = false, reopened = true;
  // w1 comes before w2 in the update order, so w2 is destroyed before its own turn in the same
  // pass. Closing it again while it waits must not free it twice: the log holds a single
  // "w2.gone".
  w1->onFrame = [&] {
    manager.Destroy(20002);
    inactiveAtOnce = w2->IsActive() == 0;
    pending = manager.IsPendingDestroy(20002) == 1;
    reopened = manager.Open(20002, 1) != nullptr;
    manager.CloseWindow(20002);
  };
  Update();
  EXPECT_TRUE(inactiveAtOnce);
  EXPECT_TRUE(pending);
  EXPECT_FALSE(reopened) << "an id waiting for destruction cannot be opened again";
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"w2.gone"}) << "w2 ran no frame and was freed at the pass end";
  EXPECT_EQ(manager.Get(20002), nullptr);
  EXPECT_EQ(manager.IsPendingDestroy(20002), 0);
  EXPECT_EQ(manager.UpdateIds(), std::vector<std::int32_t>{20001});
  // Outside a pass it goes at once.
  manager.Destroy(20001);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"w1.gone"});
}

TEST_F(KmwndWindowManager, TheDrawPassRefusesCreationAndDestruction) {
  TestWindow* w1 = Make(20001);
  // Starting from a non-null pointer, a null afterwards proves that the callback ran and Create
  // refused.
  CWndMenuBase* made = w1;
  w1->onDraw = [&] {
    UIParams p;
    made = manager.Create(20003, p, 1);
    // Here w1 asks for its own destruction while its OnDraw is still running; granting it would
    // free the object under the call.
    manager.Destroy(20001);
  };
  Draw();
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(manager.Exists(20001), 1);
  EXPECT_EQ(manager.Exists(20003), 0);
}

TEST_F(KmwndWindowManager, HideAllHidesEveryWindowAndDropsTheHost) {
  // Made in reverse, so the expected log shows that HideAll goes by ascending id and not by
  // creation order. The windows stay registered though the host is gone.
  Make(20002);
  Make(20001);
  TakeLog();
  manager.HideAll();
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w1.OnHideAll", "w2.OnHideAll"}));
  EXPECT_EQ(manager.GetHost(), nullptr);
  EXPECT_EQ(manager.Get(20001)->IsVisible(), 0);
  EXPECT_EQ(manager.Get(20002)->IsVisible(), 0);
}

TEST_F(KmwndWindowManager, AWindowThatThrowsGoesTheOthersRunOn) {
  TestWindow* w1 = Make(20001);
  Make(20002);
  Update();
  Update();
  w1->onFrame = [] {
    UIParams none;
    none.GetData(param_key::kX);
  };
  TakeLog();
  Update();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"w1.gone"});
  EXPECT_EQ(manager.Exists(20002), 1);
}

TEST_F(KmwndWindowManager, MessageBoxSerialsCloseOnlyTheirBox) {
  EXPECT_EQ(manager.CloseMessageBox(-1), 1) << "no box: nothing to close";
  const std::int32_t first = manager.MessageBox(2, "one", "OK", nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::int32_t second = manager.MessageBox(4, "two", "OK", nullptr, nullptr, "Cancel", nullptr, nullptr);
  EXPECT_EQ(second, first + 1);
  // An unknown kind gives -1 and leaves the box as it was, still kind 4.
  EXPECT_EQ(manager.MessageBox(9, "bad", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  auto* box = dynamic_cast<CWndMenuMessageBox*>(manager.Get(10002));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetKind(), 4);
  EXPECT_TRUE(box->IsModal());
  Update();
  Update();
  EXPECT_EQ(manager.CloseMessageBox(first), 0) << "a stale serial leaves the newer box up";
  EXPECT_EQ(box->GetLifeState(), life_state::kActive);
  // Serial -1 closes whichever box is up. The box loses its serial at once but is hidden only by
  // the next update pass.
  EXPECT_EQ(manager.CloseMessageBox(-1), 1);
  EXPECT_EQ(box->GetSerial(), -1);
  Update();
  EXPECT_EQ(box->IsVisible(), 0);
  // Destroyed, the box is made anew for the next message.
  manager.Destroy(10002);
  EXPECT_GE(manager.MessageBox(1, "three", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_NE(manager.Get(10002), nullptr);
}

using KmwndWindowPlain = KmwndWindowManager;

// The fixture supplies the object pool; the WndMgr_ functions work on the manager
// WndMgr_GetManager returns, not on the fixture's own.
TEST_F(KmwndWindowPlain, FunctionsAnswerZeroAfterShutdown) {
  WndMgr_ResetForTests();
  EXPECT_EQ(WndMgr_Show(10004, 0), 0) << "not made without create";
  EXPECT_EQ(WndMgr_Open(10004, 0), 1) << "Open makes a missing window";
  EXPECT_NE(WndMgr_GetManager()->GetHost(), nullptr) << "the first call starts the manager";
  // With 0 the window is closed but stays registered, which is why Show succeeds next without
  // `create`. WndMgr_Close removes it from the registry.
  WndMgr_Hide(10004, 0);
  EXPECT_EQ(WndMgr_GetWindow(10004)->GetLifeState(), life_state::kClosed);
  EXPECT_EQ(WndMgr_Show(10004, 0), 1) << "a registered window shows again";
  WndMgr_Close(10004);
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  WndMgr_HideAll();
  EXPECT_EQ(WndMgr_GetManager()->GetHost(), nullptr);
  EXPECT_EQ(WndMgr_Show(10004, 1), 1);
  EXPECT_NE(WndMgr_GetManager()->GetHost(), nullptr) << "the next call starts it again";

  // Unlike HideAll, after which the next call brings the host back, the shutdown lasts: Show and
  // Open give 0, and Close and Hide do nothing.
  WndMgr_Shutdown();
  EXPECT_EQ(WndMgr_GetManager()->GetHost(), nullptr);
  EXPECT_EQ(WndMgr_Show(10004, 1), 0);
  EXPECT_EQ(WndMgr_Open(10004, 1), 0);
  WndMgr_Close(10004);
  WndMgr_Hide(10004, 1);
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  EXPECT_EQ(WndMgr_GetManager()->GetHost(), nullptr) << "nothing starts the manager any more";
  WndMgr_ResetForTests();
}

}  // namespace
}  // namespace kmwndtest
