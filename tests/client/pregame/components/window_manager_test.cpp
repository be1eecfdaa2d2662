// The component windows in the client's frame: the kmwnd command-line word, window 10004 shown
// through WndMgr_Show and run from its engine object, and a component in it clicked through
// the platform's mouse, the input record and the world pointer's marking, as in a real run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/pregame/components/window_manager.h"
#include "client/shell/startup.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"
#include "tests/client/pregame/components/component_fixture.h"
#include "tests/support/hud_pool.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

TEST(KmwndCoreSwitch, KmwndWordChoosesTheComponentWindows) {
  struct Case {
    const char* line;
    bool on;
  };
  for (const Case& c : {Case{"window kmwnd", true}, Case{"KMWND", true}, Case{"window nosfx", false}, Case{"", false}}) {
    App_ResetStartupValues();
    ClientSettings s{};
    App_ApplyCommandLine(c.line, s);
    EXPECT_EQ(g_Startup.componentWindows, c.on) << c.line;
  }
  App_ResetStartupValues();
}

TEST(KmwndCoreWindowManager, LoginWindowRunsFromItsEngineObjectAndTakesClicks) {
  Plat_ResetInputForTests();
  App_ResetInput();
  g_InputState = InputState{};
  ClientStateFlags = 0;
  TakeLog();
  ASSERT_TRUE(qvtest::StartHudPoolWithPointer(256, 900));

  EXPECT_EQ(WndMgr_Show(10005, 1), 0);  // no such window yet
  EXPECT_EQ(WndMgr_Show(10004, 0), 0);  // not made without `create`
  ASSERT_EQ(WndMgr_Show(10004, 1), 1);
  CUIObject* window = WndMgr_GetWindow(10004);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPlane(), 396);
  EXPECT_GT(window->GetWidth(), 1);

  LogBox* box = AddBox(*window, "box", Box(200, 150, 80, 30));
  Listener listener;
  listener.BindAll(box);
  const auto frame = [] {
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
  };
  const auto point = [](std::int32_t x, std::int32_t y) { return os::MakePointParam(x, y); };
  Plat_OnMouseMove(0, point(220, 160));
  for (int i = 0; i < 3; ++i) frame();
  Plat_OnMouseButton(os::MK_LBUTTON, point(220, 160));
  for (int i = 0; i < 2; ++i) frame();
  Plat_OnMouseButton(0, point(220, 160));
  for (int i = 0; i < 3; ++i) frame();
  const auto log = TakeLog();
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
  window->AdoptChild(std::make_unique<Throws>(window, p, "throws"), false);
  frame();
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  EXPECT_THAT(TakeLog(), ::testing::IsSupersetOf({"box.gone", "throws.gone"}));
  ASSERT_EQ(WndMgr_Show(10004, 1), 1);
  frame();
  EXPECT_NE(WndMgr_GetWindow(10004), nullptr);

  WndMgr_Shutdown();
  EXPECT_EQ(WndMgr_GetWindow(10004), nullptr);
  EXPECT_EQ(WndMgr_Show(10004, 1), 0);
  EXPECT_TRUE(TakeLog().empty());
  qvtest::StopHudPool();
}

}  // namespace
}  // namespace kmwndtest
