// Activation, close requests, the pump, the cursor and the platform life cycle.
#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/video.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tests/support/test_env.h"
#include "tests/support/window_support.h"

using os::Msg;

namespace {

int g_destroys = 0;
int g_others = 0;

// Destroy messages are counted and stop here; key presses are counted and still go on to the
// routing procedure like the rest.
intptr_t CountingProc(const Msg& m) {
  if (m.id == os::WM_DESTROY) {
    ++g_destroys;
    return 0;
  }
  if (m.id == os::WM_KEYDOWN) ++g_others;
  return qvtest::RoutingProc(m);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetWindowWorld(5000);
    g_destroys = 0;
    g_others = 0;
    qvtest::OpenTestWindow(1024, 768, CountingProc);
  }
};

struct ActivationCase {
  bool background;
  std::vector<std::pair<uint32_t, int>> steps;  // (advance ms, activation value) each
  uint32_t excluded;                             // excluded time gained
  bool pausedAtEnd;
};

class ActivationTest : public WindowTest, public ::testing::WithParamInterface<ActivationCase> {};

// Excluded time is booked when a pause ends, not while it runs. In the first case the pause starts
// at 0 and ends at 0 + 100 + 200 = 300 ms; restarting it at the second deactivation would give
// 200. In the last case the value 2 does not resume, so 10 ms pass and the gain is still 0.
TEST_P(ActivationTest, PauseStartsOnceAndInactiveTimeIsExcludedOnlyWithoutBackground) {
  const ActivationCase& c = GetParam();
  if (c.background) Plat_SetRunInBackground();
  uint32_t before = Plat_GetExcludedTime();
  for (auto [ms, active] : c.steps) {
    // The clock moves before the message goes out, so a step's milliseconds belong to the state
    // left by the step before.
    os::headless::Advance(ms);
    qvtest::Send(Msg{os::WM_ACTIVATEAPP, static_cast<uint32_t>(active), 0});
  }
  EXPECT_EQ(Plat_GetExcludedTime() - before, c.excluded);
  EXPECT_EQ((PlatformFlags & plat_flags::kPaused) != 0, c.pausedAtEnd);
  EXPECT_EQ(Plat_IsPaused(), c.background ? 0 : (c.pausedAtEnd ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Activation, ActivationTest,
    ::testing::Values(
        // Deactivating twice starts the pause once: the whole 300 ms are excluded.
        ActivationCase{false, {{0, 0}, {100, 0}, {200, 1}}, 300, false},
        // Activating while running changes nothing.
        ActivationCase{false, {{50, 1}, {50, 1}}, 0, false},
        // Running in the background keeps inactive time in the clock.
        ActivationCase{true, {{0, 0}, {400, 1}}, 0, false},
        // Only exactly 1 activates.
        ActivationCase{false, {{0, 0}, {10, 2}}, 0, true}));

// A close leads to a destroy only when closing is allowed and the query, if one is set, does not
// answer 0. The count stays 0 through the first two attempts, reaches 1 once the query is removed,
// and stays 1 after closing is forbidden again.
TEST_F(WindowTest, CloseNeedsPermissionAndTheQuery) {
  qvtest::Send(Msg{os::WM_CLOSE, 0, 0});
  EXPECT_EQ(g_destroys, 0);  // before the boot allows it
  Plat_AllowClose();
  Plat_SetCloseQuery([](PlatWindow) -> int32_t { return 0; });
  qvtest::Send(Msg{os::WM_CLOSE, 0, 0});
  Plat_PumpMessages();
  EXPECT_EQ(g_destroys, 0);
  Plat_SetCloseQuery(nullptr);
  qvtest::Send(Msg{os::WM_CLOSE, 0, 0});
  Plat_PumpMessages();
  EXPECT_EQ(g_destroys, 1);
  Plat_ForbidClose();
  qvtest::Send(Msg{os::WM_CLOSE, 0, 0});
  EXPECT_EQ(g_destroys, 1);
}

TEST_F(WindowTest, PausedPumpWithoutBackgroundReturnsOnActivation) {
  // Background running would make Plat_IsPaused answer 0, so it must be off for the paused pump to
  // be reached.
  Plat_ClearRunInBackground();
  qvtest::Send(Msg{os::WM_ACTIVATEAPP, 0, 0});
  ASSERT_EQ(Plat_IsPaused(), 1);
  uint32_t t = os::TickMs();
  // The activation has to be queued before the pump starts, because the paused pump blocks until
  // one arrives.
  os::headless::InjectAt(t + 0, Msg{os::WM_ACTIVATEAPP, 1, 0});
  os::headless::Inject(Msg{os::WM_KEYDOWN, 'K', 0});
  // The blocking pump handles messages up to the activation and leaves the rest queued.
  Plat_PumpMessages();
  EXPECT_EQ(Plat_IsPaused(), 0);
  EXPECT_EQ(os::headless::PendingCount(), 0u) << "key came before the activation in queue order";
  EXPECT_EQ(g_others, 1);
}

TEST_F(WindowTest, BackgroundPumpDrainsTheQueue) {
  Plat_SetRunInBackground();
  for (int i = 0; i < 5; ++i) os::headless::Inject(Msg{os::WM_KEYDOWN, 'K', 0});
  Plat_PumpMessages();
  EXPECT_EQ(g_others, 5);
  EXPECT_EQ(os::headless::PendingCount(), 0u);
}

TEST_F(WindowTest, StopOutputActsOnce) {
  EXPECT_EQ(Plat_IsStopping(), 0);
  // The return value is the state before the call: 0 for the call that stops output, 1 when it had
  // stopped already.
  EXPECT_EQ(Plat_StopOutput(), 0);
  EXPECT_EQ(Plat_IsStopping(), 1);
  EXPECT_EQ(Plat_StopOutput(), 1);
}

// Both cursor calls return 1 when they switch the state and 0 when it already holds.
TEST_F(WindowTest, CursorCounterChangesOnlyAcrossItsTwoStates) {
  EXPECT_EQ(Plat_ShowCursor(), 0);  // shown at start
  EXPECT_EQ(Plat_HideCursor(), 1);
  EXPECT_FALSE(os::headless::State().cursor_shown);
  EXPECT_EQ(Plat_HideCursor(), 0);
  EXPECT_EQ(Plat_ShowCursor(), 1);
  EXPECT_TRUE(os::headless::State().cursor_shown);
  // After output stopped the counter still moves but the system cursor is left alone.
  Plat_StopOutput();
  EXPECT_EQ(Plat_HideCursor(), 1);
  EXPECT_TRUE(os::headless::State().cursor_shown);
}

TEST_F(WindowTest, MoveAndSizeMessagesAreStored) {
  qvtest::Send(Msg{os::WM_MOVE, 0, os::MakePointParam(33, 44)});
  // The size differs from the 1024 x 768 the window was opened with, so reading it back shows that
  // the message was stored.
  qvtest::Send(Msg{os::WM_SIZE, 0, os::MakePointParam(800, 600)});
  int32_t x, y, w, h;
  Plat_GetWindowPos(&x, &y);
  Plat_GetClientSize(&w, &h);
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 44);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(WindowTest, TitleGoesToTheWindowAsBig5) {
  EXPECT_EQ(Plat_SetWindowTitle("\xA4\xA4\xA4\xE5"), 1);
  EXPECT_EQ(os::headless::State().title_big5, "\xA4\xA4\xA4\xE5");
}

// Absence has no single value: the drive and volume calls answer 0, the track calls -1, the
// joystick poll sets its top bit and the caps pointer is null.
TEST_F(WindowTest, DevicesReportAbsent) {
  EXPECT_EQ(Plat_IsCdromPath("D:\\"), 0);
  EXPECT_EQ(Plat_WaitForCdDrive("D:\\GAME"), 0);
  EXPECT_EQ(Plat_GetCdMode(), 0);
  EXPECT_EQ(Plat_GetCdTrackLength(1), -1);
  EXPECT_EQ(Plat_PlayCdTrack(1), -1);
  EXPECT_EQ(Plat_InitJoysticks(), 0u);
  EXPECT_EQ(Plat_PollJoysticks() & 0x80000000u, 0x80000000u);
  EXPECT_EQ(Plat_GetJoystickButtonsPressed(), 0u);
  EXPECT_EQ(Plat_GetJoystickCaps(0), nullptr);
  uint32_t v = 7;
  EXPECT_EQ(Plat_GetWaveVolume(&v), 0);
  EXPECT_EQ(Plat_SetAuxLevel(200), 0);
}

TEST_F(WindowTest, ShutdownReleasesTheDisplayAndTheScreenBitmap) {
  Gfx_SkipDepthCheck();
  ASSERT_GE(Gfx_SetDisplayMode(12, 0, 1), 0);
  // Without these two checks the ones after shutdown would also pass if nothing had ever been
  // opened.
  ASSERT_TRUE(os::DisplayOpen());
  ASSERT_NE(Gfx_GetScreenBits(), nullptr);
  Plat_Shutdown();
  EXPECT_FALSE(os::DisplayOpen());
  EXPECT_EQ(Gfx_GetScreenBits(), nullptr);
  EXPECT_EQ(Plat_IsStopping(), 1);
}

TEST_F(WindowTest, InitRecordsTheDesktop) {
  // Plat_Init records size and depth when it is called, so both must be set first.
  os::headless::SetDesktop(1600, 900);
  os::headless::SetDesktopDepth(8);
  Plat_Init(os::kMainWindow, 640, 480, 2);
  int32_t w = 0, h = 0;
  Plat_GetDesktopSize(&w, &h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 900);
  EXPECT_EQ(Plat_GetDesktopDepth(), 8);
  EXPECT_EQ(Plat_IsPaletteDesktop(), 1);
  const GfxBitmapHeader* hd = Gfx_GetScreenDibHeader();
  ASSERT_NE(hd, nullptr);
  EXPECT_EQ(hd->width, 640);
  // A negative height marks a bitmap whose rows run from top to bottom.
  EXPECT_EQ(hd->height, -480);
}

TEST_F(WindowTest, InitStartsTheOpenFileCountAtZero) {
  qvtest::TempDir dir;
  const std::string path = dir.Write("open.txt", "x").string();
  const PlatHandle h = Plat_CreateFile(path.c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  ASSERT_GE(Plat_GetOpenFileCount(), 1);
  // The file is still open here: init sets the count to zero without regard to live handles.
  Plat_Init(os::kMainWindow, 640, 480, 2);
  EXPECT_EQ(Plat_GetOpenFileCount(), 0);
  Plat_CloseFile(h);
  Plat_Init(os::kMainWindow, 640, 480, 2);
  EXPECT_EQ(Plat_GetOpenFileCount(), 0);
}

}  // namespace
