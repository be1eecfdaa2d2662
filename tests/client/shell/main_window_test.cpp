// The main window: resolutions, placement, the window procedure and Alt+Enter (headless).
#include <gtest/gtest.h>

#include "client/tables/client_flags.h"
#include "client/shell/main_window.h"
#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/video.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tests/support/window_support.h"


using os::Msg;

namespace {

// Runs the main window on the headless platform, whose desktop, message queue and window record
// are shared state, so both sides are reset before each test. Tests pass messages straight to the
// window procedure and then look at the recorded window, the queue or the client's own flags.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetWindowWorld();
    App_ResetMainWindowForTests();
    os::headless::SetDesktop(1920, 1080);
    // The border is 4 on each side and the caption is 23, so a framed window is 8 wider and 4 + 4
    // + 23 = 31 taller than its client area.
    os::headless::SetFrameMetrics(os::FrameMetrics{4, 4, 23});
  }
  // App_CreateMainWindow takes no arguments, so size and mode have to be set before it.
  // App_SetDisplayMode is not called here; tests that need the display call it themselves.
  void Open(int w, int h, bool full, bool borderless = false) {
    App_SetScreenSize(w, h);
    App_SetFullScreen(full ? 1 : 0);
    App_SetBorderless(borderless ? 1 : 0);
    ASSERT_EQ(App_CreateMainWindow(), os::kMainWindow);
    Plat_Init(App_GetMainWindow(), w, h, 2);
    Plat_SetRunInBackground();
    Gfx_SkipDepthCheck();
    Gfx_SetScreenSize(w, h);
  }
  static void Proc(const Msg& m) { App_WindowProc(m); }
  // Parameter of a first press with Alt held. The key code itself travels in the message's other
  // field.
  static int32_t SysKey(uint32_t, uint32_t scan) { return os::MakeKeyParam(scan, false, true, false, false); }
};

TEST_F(MainWindowTest, ResolutionIndexGivesItsSizeAndOutOfRangeStoresZero) {
  struct Row {
    int32_t index, w, h, stored;
  };
  // The table ends at index 12. 13, -1 and 99 fall back to the size of index 0 and also replace
  // the stored index with 0.
  const Row rows[] = {{0, 1024, 768, 0},    {1, 1280, 768, 1},   {3, 1366, 768, 3},   {4, 1360, 768, 4},
                      {5, 1680, 1050, 5},   {10, 1920, 1080, 10}, {11, 1600, 1200, 11}, {12, 1920, 1200, 12},
                      {13, 1024, 768, 0},   {-1, 1024, 768, 0},  {99, 1024, 768, 0}};
  for (const Row& r : rows) {
    // Stored beforehand so that a bad index is really there to be overwritten.
    App_SetSavedResolutionIndex(r.index);
    App_ResolutionFromIndex(r.index);
    int32_t w = 0, h = 0;
    App_GetWindowSize(&w, &h);
    EXPECT_EQ(w, r.w) << r.index;
    EXPECT_EQ(h, r.h) << r.index;
    EXPECT_EQ(App_GetSavedResolutionIndex(), r.stored) << r.index;
  }
  EXPECT_EQ(App_ResolutionEntry(7).modeId, 27);
  EXPECT_EQ(App_ResolutionEntry(11).modeId, 20);
}

TEST_F(MainWindowTest, Index10NeedsFullHdAndIndex11Needs1600x1200) {
  os::headless::SetModes({{1920, 1080, 16}});
  App_ProbeDisplayModes();
  // Available although the mode list lacks 1024 by 768: index 0 does not depend on the probe.
  EXPECT_EQ(App_IsResolutionAvailable(0), 1);
  EXPECT_EQ(App_IsResolutionAvailable(10), 1);
  EXPECT_EQ(App_IsResolutionAvailable(11), 0);
  // The bit number is the resolution index: 1 << 10 is 0x400.
  EXPECT_EQ(App_GetModeProbeBits(), 0x400u);
  // Starts the second probe afresh, so that the bit found for index 10 cannot carry over.
  App_ResetMainWindowForTests();
  os::headless::SetModes({{1600, 1200, 16}});
  App_ProbeDisplayModes();
  EXPECT_EQ(App_IsResolutionAvailable(10), 0);
  EXPECT_EQ(App_IsResolutionAvailable(11), 1);
  EXPECT_EQ(App_IsResolutionAvailable(13), 0);
  EXPECT_EQ(App_IsResolutionAvailable(-1), 0);
}

TEST_F(MainWindowTest, WindowIsFoundByItsClassAndTitle) {
  Open(1024, 768, false);
  os::headless::WindowRecord r = os::headless::State();
  EXPECT_EQ(r.class_name, "KMTRDE_QRVOL");
  EXPECT_EQ(r.title_big5, "QarvellanOnLine");
  EXPECT_EQ(r.style, os::Style::Framed);
  EXPECT_EQ(r.outer.w, 1024 + 8);
  EXPECT_EQ(r.outer.h, 768 + 31);
  // Integer arithmetic throughout: x is 892 / 2 = 446. For y, 31 / 2 is 15, then 297 / 2 is 148,
  // less the caption gives 125.
  EXPECT_EQ(r.outer.x, (1920 - 4 - 1024) / 2);
  EXPECT_EQ(r.outer.y, (1080 - 31 / 2 - 768) / 2 - 23);
}

TEST_F(MainWindowTest, FullScreenWindowIsATopmostPopupAtTheOrigin) {
  Open(1280, 800, true);
  os::headless::WindowRecord r = os::headless::State();
  EXPECT_EQ(r.style, os::Style::Popup);
  EXPECT_TRUE(r.topmost);
  // No frame is added in this mode, so the outer width equals the requested width.
  EXPECT_EQ(r.outer.x, 0);
  EXPECT_EQ(r.outer.w, 1280);
}

TEST_F(MainWindowTest, FramedWindowAsWideAsTheDesktopHangsItsFrameOutside) {
  Open(1920, 1080, false);
  // Shifting left by the border puts the client area at the desktop's left edge. Upwards the shift
  // is half the caption, 23 / 2 = 11.
  EXPECT_EQ(os::headless::State().outer.x, -4);
  EXPECT_EQ(os::headless::State().outer.y, -(23 / 2));
}

TEST_F(MainWindowTest, BorderlessNeedsTheDesktopSize) {
  // 1024 by 768 does not match the 1920 by 1080 desktop, so the borderless request is dropped and
  // the saved mode becomes framed too.
  Open(1024, 768, false, /*borderless=*/true);
  EXPECT_EQ(App_IsBorderless(), 0);
  EXPECT_EQ(App_GetSavedWindowMode(), kAppWindowFramed);
}

TEST_F(MainWindowTest, AltF4PostsCloseAndOtherAltKeysAreOrdinaryKeys) {
  Open(1024, 768, false);
  // Opening may leave messages behind, and the count below must come from the key alone.
  os::headless::ClearQueue();
  Proc(Msg{os::WM_SYSKEYDOWN, os::VK_F4, SysKey(os::VK_F4, 0x3E)});
  ASSERT_EQ(os::headless::PendingCount(), 1u);
  Msg m;
  ASSERT_TRUE(os::GetMsg(m, false));
  EXPECT_EQ(m.id, os::WM_CLOSE);
  // The key was used up as a command, so it must not also appear as held to the game.
  EXPECT_EQ(Plat_IsKeyDown(os::VK_F4), 0);
  Proc(Msg{os::WM_SYSKEYDOWN, 'S', SysKey('S', 0x1F)});
  EXPECT_EQ(Plat_IsKeyDown('S'), 1);
  EXPECT_EQ(os::headless::PendingCount(), 0u);
  // F10 without Alt comes as a system key too, and is an ordinary key.
  Proc(Msg{os::WM_SYSKEYDOWN, os::VK_F10, os::MakeKeyParam(0x44, false, false, false, false)});
  EXPECT_EQ(Plat_IsKeyDown(os::VK_F10), 1);
  // System characters are swallowed.
  Proc(Msg{os::WM_SYSCHAR, 's', SysKey('S', 0x1F)});
  EXPECT_EQ(Plat_KeyBuffer(1), static_cast<int32_t>(os::VK_F10));  // only the last key down waits
}

TEST_F(MainWindowTest, PrintScreenReleaseIsTakenOnce) {
  Open(1024, 768, false);
  Proc(Msg{os::WM_KEYDOWN, os::VK_SNAPSHOT, os::MakeKeyParam(0x37, true, false, false, false)});
  // The press alone reports nothing; the release sets the mark, and taking it clears it.
  EXPECT_EQ(App_TakePrintScreen(), 0);
  Proc(Msg{os::WM_KEYUP, os::VK_SNAPSHOT, os::MakeKeyParam(0x37, true, false, true, true)});
  EXPECT_EQ(App_TakePrintScreen(), 1);
  EXPECT_EQ(App_TakePrintScreen(), 0);
}

TEST_F(MainWindowTest, AltEnterSwitchesAndAFormatChangeRaisesTheClientFlag) {
  Open(1024, 768, false);
  // AltEnterBeforeTheBootChangesNothing sends the same key without this call, and there the window
  // stays as it is.
  Gfx_EnableModeFallback();
  ASSERT_EQ(App_SetDisplayMode(), 0);
  EXPECT_FALSE(os::headless::State().full_screen);
  // Cleared first, so that finding it set later proves the switch raised it. The forced format
  // below supplies the change of pixel format.
  ClientStateFlags &= ~0x400000u;
  os::headless::ForceFormat(os::PixelFormat::Rgb555);
  // A lambda without captures can still reach a static. The separate assignment sets it back when
  // the test is repeated in one process.
  static int hooks;
  hooks = 0;
  // The hook runs in the middle of the switch. If the nested key press got through, it would run
  // the hook again and the count would pass 1.
  App_SetDisplayToggleHook([] {
    ++hooks;
    // A second Alt+Enter while the switch runs is ignored.
    App_WindowProc(Msg{os::WM_SYSKEYDOWN, os::VK_RETURN, os::MakeKeyParam(0x1C, false, true, false, false)});
  });
  Proc(Msg{os::WM_SYSKEYDOWN, os::VK_RETURN, os::MakeKeyParam(0x1C, false, true, false, false)});
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(App_IsFullScreen(), 1);
  EXPECT_TRUE(os::headless::State().full_screen);
  EXPECT_EQ(App_GetSavedWindowMode(), kAppWindowFullScreen);
  EXPECT_EQ(App_GetPixelFormatWord(), 1);
  EXPECT_NE(ClientStateFlags & 0x400000u, 0u);
  EXPECT_EQ(Plat_IsKeyDown(os::VK_RETURN), 0);
  // And back to the window.
  Proc(Msg{os::WM_SYSKEYDOWN, os::VK_RETURN, os::MakeKeyParam(0x1C, false, true, false, false)});
  EXPECT_EQ(App_IsFullScreen(), 0);
  EXPECT_EQ(App_GetSavedWindowMode(), kAppWindowFramed);
  EXPECT_EQ(os::headless::State().style, os::Style::Framed);
}

TEST_F(MainWindowTest, AltEnterBeforeTheBootChangesNothing) {
  Open(1024, 768, false);
  // The display is set up here, so a closed display is not what makes the key do nothing.
  ASSERT_EQ(App_SetDisplayMode(), 0);
  Proc(Msg{os::WM_SYSKEYDOWN, os::VK_RETURN, os::MakeKeyParam(0x1C, false, true, false, false)});
  EXPECT_EQ(App_IsFullScreen(), 0);
  EXPECT_FALSE(os::headless::State().full_screen);
}

TEST_F(MainWindowTest, ActivationOnlyActsOnChangeAndMovesTheCursor) {
  Open(1920, 1080, false, /*borderless=*/true);
  EXPECT_EQ(App_IsBorderless(), 1);
  // Losing activation gives the cursor back and takes the borderless window off the top, so other
  // windows can cover it. Activation undoes both.
  Proc(Msg{os::WM_ACTIVATEAPP, 0, 0});
  EXPECT_EQ(App_IsActive(), 0);
  EXPECT_TRUE(os::headless::State().cursor_shown);
  EXPECT_FALSE(os::headless::State().topmost);
  Proc(Msg{os::WM_ACTIVATEAPP, 1, 0});
  EXPECT_EQ(App_IsActive(), 1);
  EXPECT_FALSE(os::headless::State().cursor_shown);
  EXPECT_EQ(os::headless::State().style, os::Style::Popup);
  EXPECT_TRUE(os::headless::State().topmost);
  EXPECT_EQ(os::headless::State().outer.w, 1920);
  // The same state again does nothing: the cursor stays hidden.
  Proc(Msg{os::WM_ACTIVATEAPP, 1, 0});
  EXPECT_FALSE(os::headless::State().cursor_shown);
  // A move over the frame shows it.
  Proc(Msg{os::WM_NCMOUSEMOVE, 0, 0});
  EXPECT_TRUE(os::headless::State().cursor_shown);
  // A move inside the client area hides the cursor again, where the move over the frame had shown
  // it.
  Proc(Msg{os::WM_MOUSEMOVE, 0, os::MakePointParam(5, 5)});
  EXPECT_FALSE(os::headless::State().cursor_shown);
}

TEST_F(MainWindowTest, FailedResolutionChangeRestoresTheSizeAndStoresIndexZero) {
  Open(1280, 800, false);
  App_SetSavedResolutionIndex(2);
  ASSERT_EQ(App_SetDisplayMode(), 0);
  // The new index is stored before the change is tried. On failure the old size returns, but the
  // index becomes 0 and not the earlier 2.
  App_SetSavedResolutionIndex(6);
  // Fails one open only, so going back to the old size can succeed and the display ends up open.
  os::headless::FailNextOpen();
  App_ChangeResolution(6);
  int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(App_GetSavedResolutionIndex(), 0);
  EXPECT_TRUE(os::DisplayOpen());
  // A change that works resizes everything.
  App_SetSavedResolutionIndex(6);
  App_ChangeResolution(6);
  App_GetWindowSize(&w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
  // The graphics layer keeps its own copy of the size, which has to follow the window's.
  Gfx_GetScreenSize(&w, &h);
  EXPECT_EQ(h, 1024);
  EXPECT_EQ(os::headless::State().outer.h, 1024 + 31);
}

TEST_F(MainWindowTest, DestroyStopsOutputAndQuits) {
  Open(1024, 768, false);
  os::headless::ClearQueue();
  // Needed before WM_CLOSE for the close to go ahead. The window procedure then queues WM_DESTROY,
  // which the test passes on by hand.
  Plat_AllowClose();
  Proc(Msg{os::WM_CLOSE, 0, 0});
  Msg m;
  ASSERT_TRUE(os::GetMsg(m, false));
  ASSERT_EQ(m.id, os::WM_DESTROY);
  Proc(m);
  EXPECT_EQ(Plat_IsStopping(), 1);
  // GetMsg returns false for WM_QUIT but still fills in the message, so its id can be checked.
  EXPECT_FALSE(os::GetMsg(m, false));
  EXPECT_EQ(m.id, os::WM_QUIT);
}

TEST_F(MainWindowTest, PaintRepresentsOnlyWhenAsked) {
  Open(1024, 768, false);
  ASSERT_EQ(App_SetDisplayMode(), 0);
  // Only the difference counts, as setting up the display may already have presented something.
  int before = os::headless::PresentCount();
  Proc(Msg{os::WM_PAINT, 0, 0});
  EXPECT_EQ(os::headless::PresentCount(), before);
  App_SetPaintRefresh();
  Proc(Msg{os::WM_PAINT, 0, 0});
  EXPECT_EQ(os::headless::PresentCount(), before + 1);
}

TEST_F(MainWindowTest, ImeStateDrivesGdiMode) {
  App_SetImeActive(1);
  // Bit 2 of the shell flags and the platform's GDI flag have to rise and fall together.
  EXPECT_EQ(App_GetShellFlags() & 2u, 2u);
  EXPECT_NE(PlatformFlags & plat_flags::kGdiMode, 0u);
  App_SetImeActive(0);
  EXPECT_EQ(App_GetShellFlags() & 2u, 0u);
  EXPECT_EQ(PlatformFlags & plat_flags::kGdiMode, 0u);
}

TEST_F(MainWindowTest, CapsLockAndTexts) {
  os::headless::SetCapsLock(true);
  Open(1024, 768, false);
  Proc(Msg{os::WM_KEYDOWN, 'A', os::MakeKeyParam(0x1E, false, false, false, false)});
  EXPECT_EQ(App_GetCapsLock(), 1);
  EXPECT_STREQ(App_GetWindowTitle(), "QarvellanOnLine");
  // The getters return Big5 bytes, so the literal is converted before comparing. The prompt's 26
  // below is likewise a count of bytes, not characters.
  EXPECT_EQ(std::string(App_GetAgreeText()), os::Big5("我同意"));
  EXPECT_EQ(std::string(App_GetDisagreeText()), os::Big5("我不同意"));
  EXPECT_EQ(std::string(App_GetAgreementPrompt()).size(), 26u);
}

}  // namespace
