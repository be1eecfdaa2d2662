// The minimap: markers and their clipping, the held-button re-aim, the one-second walk steps
// and the direct move within 640 pixels.

#include "client/world/minimap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/shell/input_state.h"
#include "client/world/keyboard_walk.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "world_fixture.h"

namespace {

using namespace worldtest;

// Drives the minimap through scripted mouse states and a clock moved by hand, then reads back its
// state and the log of sent messages. The fixture gives it a picture and a world size, from which
// the 16.16 scales between world pixels and the strip at (748, 698) follow. Mouse input goes
// through a tick, which may set a target; the walk step turns a target into walk requests, paced
// by a deadline. Input, minimap state and walk counter are global, so they are put back between
// tests.
constexpr std::int32_t kPicture = 5;

class Minimap : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Minimap_Reset();
    // The 272 by 41 picture size and the world size together determine the scales, so both are set
    // before a test runs.
    Minimap_SetPicture(kPicture, 0, 0, 272, 41);
    Minimap_SetWorldSize(kGrid, kGrid);
    g_InputState = InputState{};
  }
  void TearDown() override {
    Minimap_Reset();
    g_InputState = InputState{};
    WorldFixture::TearDown();
  }
  static void Mouse(std::int32_t x, std::int32_t y, std::uint32_t buttons) {
    g_InputState.mouseX = x;
    g_InputState.mouseY = y;
    g_InputState.mouse = buttons;
    // Changing the input state alone does nothing here; the tick is what makes the minimap look at
    // it.
    Minimap_Tick();
  }
  static std::int32_t WorldX(std::int32_t sx) {
    // Inverts the strip mapping with the same truncating division. On a grid of 100 tiles the
    // scale is 17825792 / 6400 = 2785, so screen x 800 gives (52 << 16) / 2785 = 1223.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(sx - 748) << 16) / Minimap_GetScaleX());
  }
  static std::int32_t WorldY(std::int32_t sy) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(sy - 698) << 16) / Minimap_GetScaleY());
  }
  std::size_t Moves() const {
    std::size_t n = 0;
    // Each comparison adds 0 or 1. The total covers the log so far, so tests compare it with an
    // earlier count or a known one.
    for (const SentMessage& s : SentLog()) n += s.code == wire::kWalkRequest;
    return n;
  }
};

TEST_F(Minimap, ScalesFitTheStripAndAZeroSizedMapGivesNoScale) {
  // 0x1100000 is 272 << 16 and 0x290000 is 41 << 16: picture size in 16.16 fixed point, divided by
  // the world size in pixels at 64 per tile.
  EXPECT_EQ(Minimap_GetScaleX(), 0x1100000 / (kGrid * 64));
  EXPECT_EQ(Minimap_GetScaleY(), 0x290000 / (kGrid * 64));
  EXPECT_EQ(Minimap_GetState().sx, 0x10000) << "a 272-pixel picture fills the strip";
  // A world size of zero must yield scale 0 rather than a division by zero.
  Minimap_SetWorldSize(0, 0);
  EXPECT_EQ(Minimap_GetScaleX(), 0);
}

TEST_F(Minimap, AMapWithoutItsPictureIgnoresClicksButKeepsItsWorldScales) {
  Minimap_SetPicture(0, 0, 0, 0, 0);
  Minimap_SetWorldSize(kGrid, kGrid);
  Mouse(800, 710, 0);
  Mouse(800, 710, 1);
  // Longer than the one-second hold that would otherwise set a target, so the missing target is
  // due to the missing picture.
  os::headless::Advance(1500);
  Mouse(800, 710, 1);
  EXPECT_EQ(Minimap_GetState().targetX, -1);
  EXPECT_EQ(Minimap_GetState().clickState, 0);
  EXPECT_GT(Minimap_GetScaleX(), 0);
}

TEST_F(Minimap, MarkersAreCutToTheStrip) {
  struct Case {
    const char* name;
    std::int32_t x, y, w, h;
    std::int32_t left, top;
  };
  // Same product and shift as the expected marker centre; the 64-bit product is narrowed only
  // after the shift.
  auto cx = [](std::int32_t x) { return static_cast<std::int32_t>((static_cast<std::int64_t>(x) * Minimap_GetScaleX()) >> 16); };
  auto cy = [](std::int32_t y) { return static_cast<std::int32_t>((static_cast<std::int64_t>(y) * Minimap_GetScaleY()) >> 16); };
  const Case cases[] = {
      {"left edge starts at 748", 0, 3200, 4, 4, 748, 698 + cy(3200) - 2},
      {"a tiny marker grows to 2 x 2", 3200, 3200, 0, 1, 748 + cx(3200) - 1, 698 + cy(3200) - 1},
      {"top edge starts at 698", 3200, 0, 4, 4, 748 + cx(3200) - 2, 698},
      {"near the bottom", 3200, 6399, 4, 4, 748 + cx(3200) - 2, 698 + cy(6399) - 2},
  };
  for (const Case& c : cases) {
    // Markers are centred, so left is the centre minus half the width. At x = 0 and width 4 that
    // would be 748 - 2 = 746, which is cut to 748.
    Minimap_AddDot(c.x, c.y, 0x02BB, c.w, c.h, 0);
    EXPECT_EQ(Minimap_GetState().lastLeft, c.left) << c.name;
    EXPECT_EQ(Minimap_GetState().lastTop, c.top) << c.name;
  }
}

TEST_F(Minimap, HoldingTheLeftButtonReAimsOncePerSecond) {
  // The pointer first rests on the strip with no button down, which arms click state 1; the press
  // then moves it to 2.
  Mouse(800, 710, 0);
  EXPECT_EQ(Minimap_GetState().clickState, 1);
  Mouse(800, 710, 1);
  EXPECT_EQ(Minimap_GetState().clickState, 2);
  EXPECT_EQ(Minimap_GetState().targetX, -1) << "the press itself aims nothing";
  os::headless::Advance(1000);
  Mouse(800, 710, 1);
  EXPECT_EQ(Minimap_GetState().targetX, WorldX(800));
  EXPECT_EQ(Minimap_GetState().targetY, WorldY(710));
  const std::size_t stepsAfterAim = Moves();
  EXPECT_EQ(stepsAfterAim, 1u) << "the first walk step is due at once";
  // Ten frames of 90 ms make 900 ms, still short of the next re-aim; the 100 ms that follow
  // complete the second.
  for (int frame = 0; frame < 10; ++frame) {
    os::headless::Advance(90);
    Mouse(900, 720, 1);
  }
  EXPECT_EQ(Minimap_GetState().targetX, WorldX(800)) << "not every frame";
  EXPECT_EQ(Moves(), stepsAfterAim);
  os::headless::Advance(100);
  Mouse(900, 720, 1);
  EXPECT_EQ(Minimap_GetState().targetX, WorldX(900));
  EXPECT_EQ(Minimap_GetState().targetY, WorldY(720));
}

TEST_F(Minimap, ASecondPressClearsTheTargetAndLeavingTheStripResetsTheClick) {
  Minimap_SetTarget(100, 100);
  Mouse(800, 710, 0);
  Mouse(800, 710, 2);
  EXPECT_EQ(Minimap_GetState().targetX, -1);
  // (10, 10) lies outside the strip, which starts at (748, 698).
  Mouse(10, 10, 0);
  EXPECT_EQ(Minimap_GetState().clickState, 0);
}

// A walk by keyboard drops the minimap's target; a position fix during it cuts the walk to at
// most two more frames and never lengthens it.
TEST_F(Minimap, AKeyboardWalkDropsTheTarget) {
  Minimap_SetTarget(100, 100);
  Key_SetWalkCounter(0);
  // Control case: with the counter at zero a tick off the strip keeps the target, so its later
  // loss comes from the keyboard walk.
  Mouse(10, 10, 0);
  EXPECT_EQ(Minimap_GetState().targetX, 100);
  Key_SetWalkCounter(9);
  Key_CapWalkCounter(2);
  EXPECT_EQ(Key_GetWalkCounter(), 2);
  Key_CapWalkCounter(5);
  EXPECT_EQ(Key_GetWalkCounter(), 2);
  Mouse(10, 10, 0);
  EXPECT_EQ(Minimap_GetState().targetX, -1);
  Key_SetWalkCounter(0);
}

TEST_F(Minimap, WithinSixHundredFortyPixelsOneDirectMoveAndNoStepping) {
  // The target x is 2560 + 600 = 3160. The request carries it rounded down to its tile: 3160 & ~63
  // = 3136.
  const std::int32_t tx = 40 * 64 + 600, ty = 40 * 64 + 32;
  Minimap_SetTarget(tx, ty);
  std::uint32_t deadline = Plat_GetTicks();
  MinimapWalk_Step(&deadline);
  // Stops the test if nothing was sent, since back() on an empty log is undefined.
  ASSERT_EQ(Moves(), 1u);
  MsgWalk m{};
  std::memcpy(&m, SentLog().back().bytes.data(), sizeof m);
  EXPECT_EQ(m.points[0].x, tx & ~63);
  EXPECT_EQ(Minimap_GetState().targetX, -1);
  os::headless::Advance(1000);
  MinimapWalk_Step(&deadline);
  EXPECT_EQ(Moves(), 1u);
}

TEST_F(Minimap, AFarTargetIsApproachedOneStepPerSecond) {
  Minimap_SetTarget(90 * 64, 40 * 64 + 32);
  // Starting the deadline at the current tick makes the first step due at once. The same variable
  // is passed to each call, so the pacing carries over.
  std::uint32_t deadline = Plat_GetTicks();
  MinimapWalk_Step(&deadline);
  EXPECT_EQ(Moves(), 1u);
  EXPECT_EQ(Minimap_GetState().targetX, 90 * 64) << "the target stays until it is near";
  MinimapWalk_Step(&deadline);
  EXPECT_EQ(Moves(), 1u) << "the next step waits a second";
  os::headless::Advance(1000);
  MinimapWalk_Step(&deadline);
  EXPECT_EQ(Moves(), 2u);
}

}  // namespace
