#include "client/world/frame_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/shell/main_window.h"
#include "client/shell/problem_reports.h"
#include "client/world/scene_runner.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"

namespace {

class FramePacing : public ::testing::Test {
 protected:
  void SetUp() override {
    World_ResetFrameCountersForTest();
    World_ResetRunnerForTest();
    DevFlags = 0;
    Plat_SetFrameRate(60);
  }
  void TearDown() override {
    os::headless::SetForeground(true);
    World_ResetRunnerForTest();
    World_ResetFrameCountersForTest();
  }
  // Runs passes until the first full second has been measured. Answers the passes and the
  // passes whose previous present found a frame due, both counted in that second.
  std::pair<int, int> RunOneSecond() {
    World_FrameStart();
    std::uint32_t start = World_GetFrameCounters().secondStart;
    int passes = 1, drawnCounted = 0;
    bool lastDrawn = World_GetFrameCounters().frameDrawn == 1;
    for (int guard = 0; guard < 100000; ++guard) {
      World_Frame();
      ++passes;
      if (lastDrawn) ++drawnCounted;
      // The pass that ends the second counts in it.
      if (World_GetFrameCounters().secondStart != start) return {passes, drawnCounted};
      lastDrawn = World_GetFrameCounters().frameDrawn == 1;
    }
    ADD_FAILURE() << "no second ended";
    return {0, 0};
  }
};

TEST_F(FramePacing, FirstCallbackInstallsTheFrameAndRateClass20) {
  World_SetFrameCallback(nullptr);
  World_FrameStart();
  EXPECT_EQ(World_GetRateClass(), 20);
  EXPECT_EQ(World_GetFrameCallback(), &World_Frame);
  EXPECT_EQ(World_GetFrameCounters().framesThisSecond, 1);
  EXPECT_EQ(World_GetFrameCounters().drawnThisSecond, 0);
}

TEST_F(FramePacing, InFrontEveryPassIsDrawnAtSixtyFrames) {
  os::headless::SetForeground(true);
  const auto [passes, drawn] = RunOneSecond();
  const FrameCounters& c = World_GetFrameCounters();
  EXPECT_EQ(c.framesPerSecond, passes);
  EXPECT_EQ(c.drawnPerSecond, drawn);
  EXPECT_GE(c.framesPerSecond, 55);
  EXPECT_LE(c.framesPerSecond, 61);
  EXPECT_GE(c.drawnPerSecond, c.framesPerSecond - 1);
  EXPECT_EQ(c.rateClass, 20);
}

TEST_F(FramePacing, InTheBackgroundLateFramesAreSkipped) {
  os::headless::SetForeground(false);
  const auto [passes, drawn] = RunOneSecond();
  const FrameCounters& c = World_GetFrameCounters();
  EXPECT_EQ(c.framesPerSecond, passes);
  EXPECT_EQ(c.drawnPerSecond, drawn);
  // An 80 ms sleep per drawn pass: about twelve drawn passes a second, the late ones skipped.
  EXPECT_GE(c.drawnPerSecond, 10);
  EXPECT_LE(c.drawnPerSecond, 13);
  EXPECT_GT(c.framesPerSecond, c.drawnPerSecond);
  EXPECT_EQ(c.rateClass, 10);
}

TEST_F(FramePacing, BackgroundDrawingOnlyWhenWindowed) {
  os::headless::SetForeground(false);
  DevFlags = 2;
  App_SetFullScreen(0);
  RunOneSecond();
  // 10 ms sleeps: the pacer keeps up with most frames.
  EXPECT_GE(World_GetFrameCounters().drawnPerSecond, 40);
  EXPECT_EQ(World_GetFrameCounters().rateClass, 20);
  // Full screen: the option changes nothing.
  World_ResetFrameCountersForTest();
  App_SetFullScreen(1);
  RunOneSecond();
  EXPECT_LE(World_GetFrameCounters().drawnPerSecond, 13);
  App_SetFullScreen(0);
}

}  // namespace
