/*
 * Opens the developer console in a real HUD object pool and works it through simulated platform
 * input. Characters and keys are only queued by the Plat_ calls; Frame() passes them on and lets
 * the HUD objects act, so a check on the console comes after a frame. The developer flags, the
 * hidden-interface switch and the pool are shared state, which SetUp and TearDown put back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/problem_reports.h"
#include "tests/support/hud_pool.h"
#include "client/world/control_services.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/input.h"

namespace {

class DevConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_ResetInputForTests();
    ClientStateFlags = 0;
    App_ResetInput();
    DevFlags = 0;
    Hud_SetInterfaceHidden(0);
    ASSERT_TRUE(qvtest::StartHudPool());
  }
  void TearDown() override {
    Hud_SetInterfaceHidden(1);
    Frame();  // closes a console a test left open
    Hud_SetInterfaceHidden(0);
    qvtest::StopHudPool();
    DevFlags = 0;
  }
  static void Frame() {
    Obj_ClearHitRects();
    App_UpdateInput();
    qvtest::HudFrame();
  }
  static void TypeLine(const char* text) {
    // One frame per character, so the edit box handles each before the next arrives; "\r" submits
    // the line.
    for (const char* p = text; *p; ++p) {
      Plat_OnKeyChar(0, static_cast<std::uint8_t>(*p));
      Frame();
    }
  }
  static void Key(std::uint32_t vk) {
    Plat_OnKeyDown(0, vk);
    Plat_OnKeyUp(0, vk);
    Frame();
  }
  // The console's edit box: the other object the console made.
  static SceneObject* Box(SceneObject* window) {
    // Tells the box from the window by elimination on plane 398, so it needs no other live object
    // there.
    for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
      SceneObject* o = Obj_GetSlot(i);
      if (o && (o->stateFlags & kObjLive) && o != window && o->plane == 398) return o;
    }
    return nullptr;
  }
};

TEST_F(DevConsoleTest, LinesRunAsDeveloperCommandsAndUpBringsTheLastBack) {
  std::int32_t closed = 0;
  SceneObject* window = Dbg_OpenConsole(&closed);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->plane, 398);
  EXPECT_EQ(Dbg_OpenConsole(&closed), window);  // one at a time
  Frame();
  SceneObject* box = Box(window);
  ASSERT_NE(box, nullptr);
  TypeLine("fps\r");
  EXPECT_EQ(DevFlags & dev_flags::kFps, dev_flags::kFps);
  ASSERT_NE(box->editText, nullptr);
  EXPECT_STREQ(box->editText, "");  // ready for the next line
  Key(38);
  EXPECT_STREQ(box->editText, "fps");
  // Submits the recalled text without retyping it, so the same command runs a second time.
  TypeLine("\r");
  EXPECT_EQ(DevFlags & dev_flags::kFps, 0u);  // toggled back
  TypeLine("draw\r");
  // Key 40 recalls the last line too, which is now "draw".
  Key(40);
  EXPECT_STREQ(box->editText, "draw");
  EXPECT_EQ(closed, 0);
}

TEST_F(DevConsoleTest, HidingTheInterfaceClosesItAndCountsUp) {
  // Starting from 5 tells counting up from merely setting the value to 1.
  std::int32_t closed = 5;
  SceneObject* window = Dbg_OpenConsole(&closed);
  ASSERT_NE(window, nullptr);
  Frame();
  const std::int32_t live = qvtest::HudLiveCount();
  Hud_SetInterfaceHidden(1);
  Frame();
  EXPECT_EQ(closed, 6);
  // The two objects gone are the window and its edit box.
  EXPECT_EQ(qvtest::HudLiveCount(), live - 2);
  Hud_SetInterfaceHidden(0);
  // A new console starts with an empty last line.
  SceneObject* again = Dbg_OpenConsole(nullptr);
  ASSERT_NE(again, nullptr);
  Frame();
  Key(38);
  SceneObject* box = Box(again);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->editText, "");
}

TEST_F(DevConsoleTest, NoWindowNoConsole) {
  {
    // With the pool filled there is no slot for the window, and opening must report that with
    // null.
    qvtest::PoolFiller full;
    EXPECT_EQ(Dbg_OpenConsole(nullptr), nullptr);
  }
}

}  // namespace
