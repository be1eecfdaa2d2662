/*
 * Feeds key, character and mouse events to the platform layer, calls App_UpdateInput once per
 * simulated frame, and checks what lands in g_InputState. In its keys and mouse words the low 16
 * bits tell what is down now, and the same bit 16 places higher tells that it went down in this
 * frame. Events sent between two updates belong to the later one. All of this state is global, so
 * the fixture resets the platform side and the input record before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/resource/level_files.h"
#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"

namespace {

constexpr std::uint32_t kVkReturn = 13, kVkLeft = 0x25, kVkSpace = 0x20;
// Packs a position as window messages do, y in the high half and x in the low half: Point(40, 50)
// is 0x320028. An x above 65535 would spill into y.
constexpr std::int32_t Point(int x, int y) { return (y << 16) | x; }

class FrameInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointer positions map from the window to the screen: both at their start-up sizes.
    Gfx_ResetDisplayForTests();
    Plat_ResetWindowStateForTests();
    Plat_ResetInputForTests();
    ClientStateFlags = 0;
    App_ResetInput();
    g_InputState.mouseX = g_InputState.mouseY = 0;
  }
  void TearDown() override {
    Plat_ResetInputForTests();
    ClientStateFlags = 0;
  }
};

TEST_F(FrameInput, HeldKeyIsDownEveryFrameButWentDownOnlyInTheFirst) {
  // One event is sent for three frames, so the later frames depend on the remembered key state.
  // Enter is bit 0x20, and 0x200000 is that bit shifted up by 16.
  Plat_OnKeyDown(0, kVkReturn);
  for (int frame = 0; frame < 3; ++frame) {
    App_UpdateInput();
    EXPECT_EQ(g_InputState.keys & 0x20u, 0x20u) << frame;
    EXPECT_EQ(g_InputState.keys & 0x200000u, frame == 0 ? 0x200000u : 0u) << frame;
  }
  Plat_OnKeyUp(0, kVkReturn);
  App_UpdateInput();
  EXPECT_EQ(g_InputState.keys & 0x200020u, 0u);
}

// A key or button whose press and release both came before the frame (a touchpad tap, a
// remote desktop, an input tool) went down in that frame; its down bit stays the live state.
struct TapCase {
  // The member pointer picks the keys or the mouse word, so one test body serves both. The lambdas
  // must capture nothing, or they would not convert to these plain function pointers.
  const char* name;
  void (*press)();
  void (*release)();
  std::uint32_t InputState::*word;
  std::uint32_t wentDown;
};

class FrameTap : public FrameInput, public ::testing::WithParamInterface<TapCase> {};

TEST_P(FrameTap, APressReleasedWithinTheFrameStillWentDownOnce) {
  const TapCase& c = GetParam();
  c.press();
  c.release();
  App_UpdateInput();
  // The mask covers both halves, here 0x200000 and 0x20 for Enter. Equality with wentDown alone
  // shows that the down bit is clear, since the key is already up when the frame runs.
  EXPECT_EQ(g_InputState.*c.word & (c.wentDown | (c.wentDown >> 16)), c.wentDown) << "went down, not down";
  App_UpdateInput();
  EXPECT_EQ(g_InputState.*c.word & (c.wentDown | (c.wentDown >> 16)), 0u) << "once";
}

// The last argument turns each name into part of the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Taps, FrameTap,
    ::testing::Values(
        TapCase{"Enter", [] { Plat_OnKeyDown(0, kVkReturn); }, [] { Plat_OnKeyUp(0, kVkReturn); },
                &InputState::keys, 0x200000u},
        TapCase{"Space", [] { Plat_OnKeyDown(0, kVkSpace); }, [] { Plat_OnKeyUp(0, kVkSpace); }, &InputState::keys,
                0x400000u},
        TapCase{"LeftButton", [] { Plat_SetMouseButtons(0x1, Point(40, 50)); },
                [] { Plat_SetMouseButtons(0x0, Point(40, 50)); }, &InputState::mouse, 0x10000u},
        TapCase{"RightButton", [] { Plat_SetMouseButtons(0x2, Point(40, 50)); },
                [] { Plat_SetMouseButtons(0x0, Point(40, 50)); }, &InputState::mouse, 0x20000u}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing only the state at the two frames would see the button down both times and miss the
// click. The press in between has to be remembered.
TEST_F(FrameInput, AClickTappedWhileTheButtonWasHeldIsANewClick) {
  Plat_SetMouseButtons(0x1, Point(1, 1));
  App_UpdateInput();
  ASSERT_EQ(g_InputState.mouse, 0x10001u);
  App_UpdateInput();
  ASSERT_EQ(g_InputState.mouse, 0x1u);
  Plat_SetMouseButtons(0x0, Point(1, 1));  // up and down again within one frame
  Plat_SetMouseButtons(0x1, Point(1, 1));
  App_UpdateInput();
  EXPECT_EQ(g_InputState.mouse, 0x10001u);
}

TEST_F(FrameInput, ResetForgetsATapNotYetSeen) {
  Plat_OnKeyDown(0, kVkReturn);
  Plat_OnKeyUp(0, kVkReturn);
  Plat_SetMouseButtons(0x1, Point(1, 1));
  Plat_SetMouseButtons(0x0, Point(1, 1));
  // Without this reset the next update would report 0x200000 in keys and 0x10000 in mouse, as the
  // tap tests show.
  App_ResetInput();
  App_UpdateInput();
  EXPECT_EQ(g_InputState.keys, 0u);
  EXPECT_EQ(g_InputState.mouse, 0u);
}

// The record's mouse position is a world point: the client-area point plus the camera.
TEST_F(FrameInput, MousePositionIsTheClientPointPlusTheCamera) {
  const qvtest::TempDir dir;
  levelwriter::Level level;
  std::string error;
  // The camera needs a world to move in: 40 by 30 tiles of 64 leave room for the offset (100, 50).
  ASSERT_TRUE(levelwriter::ParseDescription("tilesize 64\ntile 0 solid 1\nworld 40 30\n", &level, &error)) << error;
  const std::string stem = (dir.path() / "LEVEL001").string();
  ASSERT_TRUE(levelwriter::WriteLevel(level, stem, &error)) << error;
  ASSERT_EQ(Gfx_LoadWorldMap((stem + ".wrd").c_str()), 0);
  Gfx_SetCamera(100, 50);
  Plat_OnMouseMove(0, Point(150, 250));
  App_UpdateInput();
  // 150 + 100 across and 250 + 50 down.
  EXPECT_EQ(g_InputState.mouseX, 250);
  EXPECT_EQ(g_InputState.mouseY, 300);
  // No mouse event follows, so the change to (150, 250) shows that each update works the position
  // out again from the last client point.
  Gfx_SetCamera(0, 0);
  App_UpdateInput();
  EXPECT_EQ(g_InputState.mouseX, 150);
  EXPECT_EQ(g_InputState.mouseY, 250);
  // The loaded map is global and would otherwise stay for later tests.
  Gfx_FreeLevel();
}

TEST_F(FrameInput, KeypadEnterCountsAsEnter) {
  // Code 141 sets the same two bits as kVkReturn.
  Plat_OnKeyDown(0, 141);
  App_UpdateInput();
  EXPECT_EQ(g_InputState.keys & 0x200020u, 0x200020u);
}

TEST_F(FrameInput, ClickAndArrowInOneFrameDropTheArrowAndLeaveNavigationOff) {
  Plat_OnKeyDown(0, kVkLeft);
  // The click wins over the arrow pressed in the same frame, whichever event came first in that
  // frame being the arrow here.
  Plat_SetMouseButtons(0x1, Point(10, 10));
  App_UpdateInput();
  EXPECT_EQ(g_InputState.keys & 0x1u, 0x1u);       // still down
  EXPECT_EQ(g_InputState.keys & 0x10000u, 0u);     // its went-down bit dropped
  EXPECT_EQ(g_InputState.mouse, 0x10001u);
  EXPECT_EQ(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
}

TEST_F(FrameInput, NavigationFlagFollowsKeysWheelAndMouse) {
  Plat_OnKeyDown(0, kVkSpace);
  App_UpdateInput();
  EXPECT_NE(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
  App_UpdateInput();  // nothing new: stays
  EXPECT_NE(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
  Plat_OnMouseMove(0, Point(5, 6));
  App_UpdateInput();
  EXPECT_EQ(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
  // The delta travels in the high half, so -120 becomes 0xFF880000 and must be read back as
  // signed. The point stays at (5, 6), so no mouse move clears the flag in the same frame.
  Plat_AddWheelDelta(static_cast<std::uint32_t>(-120) << 16, Point(5, 6));
  App_UpdateInput();
  EXPECT_EQ(g_InputState.wheel, -120);
  EXPECT_NE(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
  Plat_SetMouseButtons(0x2, Point(5, 6));  // a button going down clears it too
  App_UpdateInput();
  EXPECT_EQ(ClientStateFlags & client_state::kKeyboardNavigation, 0u);
}

TEST_F(FrameInput, InjectedKeyIsDeliveredOnceAndTheBufferWaits) {
  Plat_OnKeyChar(0, 'a');
  // The injected key goes ahead of the typed one and takes up the whole frame, leaving 'a' in the
  // buffer for the next update.
  App_InjectFrameKey('z');
  App_UpdateInput();
  EXPECT_EQ(App_GetFrameKey(), 'z');
  App_UpdateInput();
  EXPECT_EQ(App_GetFrameKey() & 0xFF, 'a');  // the typed key was not read in the first frame
  App_UpdateInput();
  EXPECT_EQ(App_GetFrameKey(), 0);
  // Takes effect at once, with no update in between.
  App_SetFrameKey(7);
  EXPECT_EQ(App_GetFrameKey(), 7);
}

TEST_F(FrameInput, MouseWordAndConsumedClicks) {
  Plat_SetMouseButtons(0x1 | 0x10, Point(30, 40));
  App_UpdateInput();
  // The platform's 0x10 becomes 0x4 here, so the two buttons read 0x5, and 0x5 shifted up by 16
  // gives the went-down half.
  EXPECT_EQ(g_InputState.mouse, 0x50005u);
  EXPECT_EQ(g_InputState.rawButtons, 0x5u);
  EXPECT_EQ(g_InputState.mouseX, 30);
  EXPECT_EQ(g_InputState.mouseY, 40);
  App_UpdateInput();
  EXPECT_EQ(g_InputState.mouse, 0x5u);
  App_ClearMouseBits(0x1);  // a window took the left click
  EXPECT_EQ(g_InputState.mouse, 0x4u);
  // The next frame is compared with the word as it was left, now without 0x1. The held left button
  // therefore looks new, while 0x4 does not.
  App_UpdateInput();
  EXPECT_EQ(g_InputState.mouse, 0x10005u);  // left counts as newly down again
  Plat_OnMouseButton(0x1, Point(30, 40));    // double click: bit 16 in the raw word
  App_UpdateInput();
  EXPECT_EQ(g_InputState.rawButtons, 0x10001u);
  EXPECT_EQ(g_InputState.mouse & 0xFFFFu, 0x1u);
}

TEST_F(FrameInput, ResetForgetsEverything) {
  Plat_OnKeyDown(0, kVkReturn);
  Plat_OnKeyChar(0, 'q');
  App_InjectFrameKey('x');
  // This frame delivers 'x', so 'q' is still buffered and Enter still held when the reset comes.
  // The checks after the second update depend on that.
  App_UpdateInput();
  App_ResetInput();
  EXPECT_EQ(g_InputState.keys, 0u);
  EXPECT_EQ(g_InputState.previousKeys, 0u);
  EXPECT_EQ(g_InputState.frameKey, 0);
  EXPECT_EQ(g_InputState.injectedKey, 0);
  App_UpdateInput();
  EXPECT_EQ(g_InputState.keys, 0u);  // key states were cleared too
  EXPECT_EQ(App_GetFrameKey(), 0);   // and the keyboard buffer emptied
}

}  // namespace
