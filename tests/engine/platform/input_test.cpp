// Key, character, mouse and wheel state fed through injected window messages.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tests/support/window_support.h"

using os::Msg;

namespace {

class InputTest : public ::testing::Test {
 protected:
  // Resets the shared window and input state first, then opens a 1024 x 768 window; the scaling
  // tests below rely on that size.
  void SetUp() override {
    qvtest::ResetWindowWorld();
    qvtest::OpenTestWindow(1024, 768);
    Plat_SetRunInBackground();
  }
  // Sends one key message. The last two flags are set on a release only, so a second press sent
  // through here looks just like the first, and an auto-repeat has to be recognised from the
  // stored key state.
  static void Key(uint32_t vk, uint32_t scan, bool ext, bool down, bool alt = false) {
    uint32_t id = alt ? (down ? os::WM_SYSKEYDOWN : os::WM_SYSKEYUP) : (down ? os::WM_KEYDOWN : os::WM_KEYUP);
    qvtest::Send(Msg{id, vk, os::MakeKeyParam(scan, ext, alt, !down, !down)});
  }
};

// `vk` is the generic code the message carries, `scan` and `ext` tell the side, and `expected` is
// the code under which the key must be found down.
struct SidedCase {
  uint32_t vk, scan;
  bool ext;
  uint32_t expected;
};

class SidedKeyTest : public InputTest, public ::testing::WithParamInterface<SidedCase> {};

TEST_P(SidedKeyTest, DownAndUpSetAndClearTheSidedCode) {
  const SidedCase& c = GetParam();
  Key(c.vk, c.scan, c.ext, true);
  EXPECT_EQ(Plat_IsKeyDown(c.expected), 1);
  for (uint32_t generic : {16u, 17u, 18u}) EXPECT_EQ(Plat_IsKeyDown(generic), 0) << generic;
  // Keys without a sided code keep their own, and for them this check would contradict the one
  // above.
  if (c.expected != c.vk) {
    EXPECT_EQ(Plat_IsKeyDown(c.vk), 0);
  }
  // The last key down keeps the generic code of the message.
  EXPECT_EQ(Plat_GetLastKeyDown(), static_cast<int32_t>(c.vk));
  Key(c.vk, c.scan, c.ext, false);
  EXPECT_EQ(Plat_IsKeyDown(c.expected), 0);
  // A release does not touch the last key down.
  EXPECT_EQ(Plat_GetLastKeyDown(), static_cast<int32_t>(c.vk));
}

// Shift is told apart by scan code (0x2A gives 160, 0x36 gives 161), Ctrl and Alt by the extended
// flag. Enter with the flag becomes 141, while 0x2E with the flag stays as it is, so the flag
// alone must not change a code.
INSTANTIATE_TEST_SUITE_P(Keys, SidedKeyTest,
                         ::testing::Values(SidedCase{16, 0x2A, false, 160}, SidedCase{16, 0x36, false, 161},
                                           SidedCase{17, 0x1D, false, 162}, SidedCase{17, 0x1D, true, 163},
                                           SidedCase{18, 0x38, false, 164}, SidedCase{18, 0x38, true, 165},
                                           SidedCase{13, 0x1C, false, 13}, SidedCase{13, 0x1C, true, 141},
                                           SidedCase{'A', 0x1E, false, 'A'}, SidedCase{0x2E, 0x53, true, 0x2E}));

TEST_F(InputTest, AltKeysArriveAsSystemKeysAndStillCount) {
  Key('S', 0x1F, false, true, /*alt=*/true);
  EXPECT_EQ(Plat_IsKeyDown('S'), 1);
}

TEST_F(InputTest, PressedIsReportedInTheFirstFrameOnly) {
  // Down and up between two updates (a tap): pressed in that update, not down, and not again.
  Key('Q', 0x10, false, true);
  // The release comes before any update has looked, so the press must be remembered apart from the
  // live down state.
  Key('Q', 0x10, false, false);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('Q'), 1);
  EXPECT_EQ(Plat_IsKeyDown('Q'), 0);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('Q'), 0);
  // Held over three frames: pressed in the first only.
  Key('W', 0x11, false, true);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('W'), 1);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('W'), 0);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('W'), 0);
  EXPECT_EQ(Plat_IsKeyDown('W'), 1);
  // Low 8 bits only.
  EXPECT_EQ(Plat_IsKeyDown(0x100 + 'W'), 1);
}

TEST_F(InputTest, RepeatsOfAHeldKeyAreNoNewPress) {
  Key('E', 0x12, false, true);
  Plat_UpdateKeyStates();
  ASSERT_EQ(Plat_IsKeyPressed('E'), 1);
  // This latch is separate from the per-frame pressed set: it holds until taken, and taking it
  // clears it.
  ASSERT_EQ(Plat_TakeKeyWentDown('E'), 1);
  Key('E', 0x12, false, true);  // the keyboard's auto-repeat
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('E'), 0);
  EXPECT_EQ(Plat_TakeKeyWentDown('E'), 0);
  // Up and down again within one frame is a new press of a key that looks held throughout.
  Key('E', 0x12, false, false);
  Key('E', 0x12, false, true);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_IsKeyPressed('E'), 1);
  EXPECT_EQ(Plat_TakeKeyWentDown('E'), 1);
  EXPECT_EQ(Plat_TakeKeyWentDown('E'), 0);
}

// Buttons that went down are kept until taken, even when released within the same frame.
TEST_F(InputTest, AButtonTapIsKeptUntilTaken) {
  qvtest::Send(Msg{os::WM_LBUTTONDOWN, os::MK_LBUTTON, 0});
  qvtest::Send(Msg{os::WM_LBUTTONUP, 0, 0});
  // A start value no button state gives, so a call that fails to write its output is noticed.
  uint32_t b = 0xDEAD;
  Plat_GetMouseState(&b, nullptr, nullptr, nullptr);
  EXPECT_EQ(b, 0u);  // the live word follows the last message
  EXPECT_EQ(Plat_TakeButtonsWentDown(), 0x1u);
  EXPECT_EQ(Plat_TakeButtonsWentDown(), 0u);
  // Held over frames: once; a right button joining later: only the right one.
  qvtest::Send(Msg{os::WM_LBUTTONDOWN, os::MK_LBUTTON, 0});
  EXPECT_EQ(Plat_TakeButtonsWentDown(), 0x1u);
  // The message lists both held buttons (0x1 and 0x2), but only the one not held before counts as
  // having gone down.
  qvtest::Send(Msg{os::WM_RBUTTONDOWN, os::MK_LBUTTON | os::MK_RBUTTON, 0});
  EXPECT_EQ(Plat_TakeButtonsWentDown(), 0x2u);
  Plat_ClearMouseButtons();
  // Clearing must also drop a press that nobody has taken yet, not just the live word.
  qvtest::Send(Msg{os::WM_MBUTTONDOWN, os::MK_MBUTTON, 0});
  Plat_ClearMouseButtons();
  EXPECT_EQ(Plat_TakeButtonsWentDown(), 0u);
}

struct WheelCase {
  std::vector<int> moves;  // one message each, then a read
  std::vector<int> reports;
};

class WheelTest : public InputTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, ReportsWholeNotchesAndKeepsTheRest) {
  const WheelCase& c = GetParam();
  ASSERT_EQ(c.moves.size(), c.reports.size());
  for (size_t i = 0; i < c.moves.size(); ++i) {
    // The wheel movement is a signed 16-bit value in the upper half: -200 becomes 0xFF38 and then
    // 0xFF380000. Going through the unsigned type keeps the sign from spreading further.
    uint32_t wp = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(c.moves[i]))) << 16;
    qvtest::Send(Msg{os::WM_MOUSEWHEEL, wp, 0});
    int32_t wheel = 12345;
    Plat_GetMouseState(nullptr, nullptr, nullptr, &wheel);
    EXPECT_EQ(wheel, c.reports[i]) << "step " << i;
  }
}

// Each read gives whole multiples of 120, rounded toward zero, and carries the rest over. 60 gives
// 0 and keeps 60, and another 60 makes 120. -200 gives -120 and keeps -80, so -40 more makes -120
// again. In the last case -60 and 120 leave 60, which is still no notch.
INSTANTIATE_TEST_SUITE_P(Wheel, WheelTest,
                         ::testing::Values(WheelCase{{60, 60}, {0, 120}}, WheelCase{{-200, 0}, {-120, 0}},
                                           WheelCase{{-200, -40}, {-120, -120}}, WheelCase{{240}, {240}},
                                           WheelCase{{-60, 120}, {0, 0}}));

// If the first read threw its rest away, -80 alone would give 0 at the second read, not -120.
TEST_F(InputTest, WheelKeepsMinus80AfterMinus200) {
  qvtest::Send(Msg{os::WM_MOUSEWHEEL, 0xFF380000u, 0});  // -200
  int32_t wheel = 0;
  Plat_GetMouseState(nullptr, nullptr, nullptr, &wheel);
  EXPECT_EQ(wheel, -120);
  qvtest::Send(Msg{os::WM_MOUSEWHEEL, 0xFFB00000u, 0});  // -80 more: -160 -> -120, keeps -40
  Plat_GetMouseState(nullptr, nullptr, nullptr, &wheel);
  EXPECT_EQ(wheel, -120);
}

TEST_F(InputTest, WheelWithALowFirstParameterIsIgnored) {
  // The upper half is 0, so bits in the lower half must not turn into movement.
  qvtest::Send(Msg{os::WM_MOUSEWHEEL, 0x0000FFFFu, 0});
  int32_t wheel = 1;
  Plat_GetMouseState(nullptr, nullptr, nullptr, &wheel);
  EXPECT_EQ(wheel, 0);
}

struct ButtonCase {
  std::vector<Msg> msgs;
  uint32_t buttons;
};

class ButtonTest : public InputTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, ButtonWordFollowsTheLastMessage) {
  for (const Msg& m : GetParam().msgs) qvtest::Send(m);
  uint32_t b = 0xDEAD;
  Plat_GetMouseState(&b, nullptr, nullptr, nullptr);
  EXPECT_EQ(b, GetParam().buttons);
}

// The low half holds the buttons down: 1 left, 2 right, 4 middle; Shift is left out. A
// double-click message copies those bits into the high half as well, so right plus middle (6)
// becomes 0x60006, not just the button that was clicked.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTest,
    ::testing::Values(ButtonCase{{{os::WM_LBUTTONDOWN, os::MK_LBUTTON, 0}}, 0x1},
                      ButtonCase{{{os::WM_RBUTTONDOWN, os::MK_RBUTTON | os::MK_SHIFT, 0}}, 0x2},
                      ButtonCase{{{os::WM_MBUTTONDOWN, os::MK_MBUTTON | os::MK_LBUTTON, 0}}, 0x5},
                      ButtonCase{{{os::WM_LBUTTONDBLCLK, os::MK_LBUTTON, 0}}, 0x10001},
                      ButtonCase{{{os::WM_RBUTTONDBLCLK, os::MK_RBUTTON | os::MK_MBUTTON, 0}}, 0x60006},
                      // The next button message replaces the whole word, double-click bits too.
                      ButtonCase{{{os::WM_LBUTTONDBLCLK, os::MK_LBUTTON, 0}, {os::WM_LBUTTONUP, 0, 0}}, 0x0},
                      ButtonCase{{{os::WM_LBUTTONDBLCLK, os::MK_LBUTTON, 0}, {os::WM_RBUTTONDOWN, os::MK_LBUTTON | os::MK_RBUTTON, 0}},
                                 0x3},
                      // A move leaves the buttons alone.
                      ButtonCase{{{os::WM_LBUTTONDOWN, os::MK_LBUTTON, 0}, {os::WM_MOUSEMOVE, 0, 0}}, 0x1}));

TEST_F(InputTest, WindowModeScalesClientPointsToTheScreen) {
  // The client area is half the 1024 x 768 screen each way, so points double: 100 * 1024 / 512 =
  // 200 and 50 * 768 / 384 = 100.
  qvtest::Send(Msg{os::WM_SIZE, 0, os::MakePointParam(512, 384)});
  qvtest::Send(Msg{os::WM_LBUTTONDOWN, os::MK_LBUTTON, os::MakePointParam(100, 50)});
  int32_t x = 0, y = 0;
  Plat_GetMouseState(nullptr, &x, &y, nullptr);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  // A minimised window reports 0 x 0: the last real size stays and nothing divides by zero.
  qvtest::Send(Msg{os::WM_SIZE, os::SIZE_MINIMIZED, os::MakePointParam(0, 0)});
  qvtest::Send(Msg{os::WM_MOUSEMOVE, 0, os::MakePointParam(10, 20)});
  Plat_GetMouseState(nullptr, &x, &y, nullptr);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 40);
  int32_t cw = 0, ch = 0;
  Plat_GetClientSize(&cw, &ch);
  EXPECT_EQ(cw, 512);
  EXPECT_EQ(ch, 384);
}

TEST_F(InputTest, PointsAreUnsignedHalves) {
  // A client area as large as the screen makes the scale 1, so the raw halves show through: the
  // low one gives x = 1, and the high one gives y = 65535 rather than -1.
  qvtest::Send(Msg{os::WM_SIZE, 0, os::MakePointParam(1024, 768)});
  qvtest::Send(Msg{os::WM_MOUSEMOVE, 0, static_cast<int32_t>(0xFFFF0001u)});
  int32_t x = 0, y = 0;
  Plat_GetMouseState(nullptr, &x, &y, nullptr);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0xFFFF);
}

TEST_F(InputTest, TypedChineseArrivesAsBig5BytePairs) {
  // The two characters are the Big5 pairs A4 A4 and A4 E5. Each byte arrives as its own code, with
  // the key 0x41 in the high byte. Plat_KeyBuffer(1) only asks whether something is there and
  // Plat_KeyBuffer(0) takes it, so the loop asks first and never runs into the wait.
  os::headless::InjectText("中文", 0x1E);
  Plat_PumpMessages();
  std::vector<int32_t> codes;
  while (Plat_KeyBuffer(1)) codes.push_back(Plat_KeyBuffer(0));
  // Scan 0x1E maps to 'A'; the character bytes follow in order.
  EXPECT_EQ(codes, (std::vector<int32_t>{0x41A4, 0x41A4, 0x41A4, 0x41E5}));
}

TEST_F(InputTest, KeyDownAndItsCharacterComeBackAsOneCode) {
  qvtest::Send(Msg{os::WM_KEYDOWN, 'B', os::MakeKeyParam(0x30, false, false, false, false)});
  qvtest::Send(Msg{os::WM_CHAR, 'b', os::MakeKeyParam(0x30, false, false, false, false)});
  EXPECT_NE(Plat_KeyBuffer(1), 0);
  // The key-down ('B', 0x42) and its character ('b', 0x62) merge into 0x4262; were they two
  // entries, the buffer would not be empty afterwards.
  EXPECT_EQ(Plat_ReadKey(), 0x4262);
  EXPECT_EQ(Plat_KeyBuffer(1), 0);
  EXPECT_EQ(Plat_ReadKey(), 0);
  // A key without a character comes back with 0 in the low byte.
  qvtest::Send(Msg{os::WM_KEYDOWN, os::VK_LEFT, os::MakeKeyParam(0x4B, true, false, false, false)});
  EXPECT_EQ(Plat_ReadKey(), os::VK_LEFT << 8);
}

TEST_F(InputTest, FullRingDropsThe256thCharacter) {
  // Equal read and write positions mean an empty ring, so one slot stays free: 255 characters fit,
  // and the 256th is dropped instead of making the full ring look empty.
  for (int i = 0; i < 256; ++i) Plat_OnKeyChar(os::MakeKeyParam(0x1E, false, false, false, false), 'a');
  int32_t r = -1, w = -1;
  Plat_GetKeyRing(&r, &w);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(w, 255);
  int n = 0;
  // The limit ends the loop if the ring never reports empty.
  while (Plat_KeyBuffer(1) && n < 1000) {
    Plat_KeyBuffer(0);
    ++n;
  }
  EXPECT_EQ(n, 255);
}

TEST_F(InputTest, WaitingForAKeyTakesAScheduledMessage) {
  uint32_t now = os::TickMs();
  // The message is due 30 ms from now, so the buffer is still empty when the read below starts and
  // the call has to wait for it. The key 'Z' comes from scan code 0x2C.
  os::headless::InjectAt(now + 30, Msg{os::WM_CHAR, 'z', os::MakeKeyParam(0x2C, false, false, false, false)});
  EXPECT_EQ(Plat_KeyBuffer(0), ('Z' << 8) | 'z');
  // The signed difference stays right even if the tick counter wraps during the wait.
  EXPECT_GE(static_cast<int32_t>(os::TickMs() - now), 30);
  // With nothing queued or scheduled, the wait gives up instead of hanging.
  EXPECT_EQ(Plat_KeyBuffer(0), 0);
  EXPECT_EQ(Plat_KeyBuffer(7), 0);
}

TEST_F(InputTest, ClearAndResetForgetKeys) {
  Key('C', 0x2E, false, true);
  Plat_OnKeyChar(os::MakeKeyParam(0x2E, false, false, false, false), 'c');
  Plat_UpdateKeyStates();
  // Empties only the character ring; the held key stays down until Plat_ResetKeys, which clears
  // the down and pressed states.
  Plat_ClearKeyBuffer();
  EXPECT_EQ(Plat_KeyBuffer(1), 0);
  EXPECT_EQ(Plat_IsKeyDown('C'), 1);
  Plat_ResetKeys();
  EXPECT_EQ(Plat_IsKeyDown('C'), 0);
  EXPECT_EQ(Plat_IsKeyPressed('C'), 0);
}

TEST_F(InputTest, TakePressedKeyGivesTheLowestAndSkipsKey170) {
  // 'D' goes down first, yet 'A' is returned: the lower code wins, not the earlier press. 'D' is
  // not returned by the next call either.
  Key('D', 0x20, false, true);
  Key('A', 0x1E, false, true);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_TakePressedKey(), 'A');  // lowest bit of the first non-zero word
  EXPECT_EQ(Plat_TakePressedKey(), 0);    // the update inside cleared the pressed set
  // 170 is lower than 200 and would win if it were not left out.
  Plat_OnKeyDown(os::MakeKeyParam(0, false, false, false, false), 170);
  Plat_OnKeyDown(os::MakeKeyParam(0, false, false, false, false), 200);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Plat_TakePressedKey(), 200);
}

TEST_F(InputTest, ClearMouseButtons) {
  qvtest::Send(Msg{os::WM_LBUTTONDOWN, os::MK_LBUTTON, 0});
  Plat_ClearMouseButtons();
  // Starts non-zero so that the 0 below must have been written by the call.
  uint32_t b = 1;
  Plat_GetMouseState(&b, nullptr, nullptr, nullptr);
  EXPECT_EQ(b, 0u);
}

}  // namespace
