// Display modes, window placement, surfaces and presenting on the headless backend.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/display/display.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/video.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tests/support/window_support.h"

namespace {

// Fixture for the display tests: each one starts from a reset window world with a 1920 x 1080
// desktop and a 1024 x 768 test window, but no display mode set. A test that needs a back surface
// must set a mode itself.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetWindowWorld();
    os::headless::SetDesktop(1920, 1080);
    // Borders of 4 on each side and a caption of 23 make a framed window 8 wider and 4 + 4 + 23 =
    // 31 taller than its client area. The placement tests count on these numbers.
    os::headless::SetFrameMetrics(os::FrameMetrics{4, 4, 23});
    qvtest::OpenTestWindow(1024, 768);
    // Without this a present is counted but LastFrame has no pixels to compare. Both switches live
    // outside the fixture object, so TearDown turns them back.
    os::headless::KeepFrames(true);
    Plat_SuppressMessageBoxes(1);
  }
  void TearDown() override {
    os::headless::KeepFrames(false);
    Plat_SuppressMessageBoxes(0);
  }
};

// A mode number and the description expected for it; four zeros stand for a number that has no
// mode.
struct ModeCase {
  int32_t mode;
  GfxModeInfo info;
};

class ModeTableTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTableTest, ModeNumbersGiveTheirSizes) {
  // The fields start at -7, a value no case expects, so a field the call leaves unwritten fails
  // even where the expected answer is 0.
  GfxModeInfo got{-7, -7, -7, -7};
  Gfx_GetModeInfo(GetParam().mode, &got);
  EXPECT_EQ(got.width, GetParam().info.width);
  EXPECT_EQ(got.height, GetParam().info.height);
  EXPECT_EQ(got.depth, GetParam().info.depth);
  EXPECT_EQ(got.buffering, GetParam().info.buffering);
}

// The zero rows cover a hole inside the table (24), the first number after 33, one further out
// (40) and a negative one. These must give zeros too, not stale or stray values.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTableTest,
    ::testing::Values(ModeCase{0, {640, 480, 8, 0}}, ModeCase{3, {640, 480, 16, 0}}, ModeCase{9, {1024, 768, 16, 1}},
                      ModeCase{12, {1024, 768, 16, kGfxBufferingBlit}}, ModeCase{15, {1366, 768, 16, kGfxBufferingBlit}},
                      ModeCase{16, {1360, 768, 16, kGfxBufferingBlit}}, ModeCase{23, {1920, 1440, 16, kGfxBufferingBlit}},
                      ModeCase{24, {0, 0, 0, 0}}, ModeCase{25, {1024, 600, 16, kGfxBufferingBlit}},
                      ModeCase{33, {1768, 992, 16, kGfxBufferingBlit}}, ModeCase{34, {0, 0, 0, 0}},
                      ModeCase{40, {0, 0, 0, 0}}, ModeCase{-1, {0, 0, 0, 0}}));

TEST_F(DisplayTest, ModesWithoutASizeFail) {
  // With the depth check out of the way, the -1 answers below come from the mode number itself; a
  // depth mismatch answers -2.
  Gfx_SkipDepthCheck();
  EXPECT_EQ(Gfx_SetDisplayMode(24, 0, 1), -1);
  EXPECT_EQ(Gfx_SetDisplayMode(40, 1, 1), -1);
  // Palette modes are not offered.
  EXPECT_EQ(Gfx_SetDisplayMode(0, 1, 1), -1);
}

TEST_F(DisplayTest, FirstWindowPlacementCentresAndLaterReturnRestores) {
  // The first windowed placement is computed: x = (1920 - 4 - 1024) / 2 = 446 and y = (1080 - 15 -
  // 768) / 2 = 148, where 31 / 2 is cut to 15. The outer size is 1032 x 799.
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  os::Rect o = os::headless::State().outer;
  EXPECT_EQ(o.x, (1920 - 4 - 1024) / 2);
  EXPECT_EQ(o.y, (1080 - 31 / 2 - 768) / 2);
  EXPECT_EQ(o.w, 1024 + 8);
  EXPECT_EQ(o.h, 768 + 31);
  // The player moves the window, goes full screen and comes back.
  os::SetPlacement(100, 60, 1032, 799);
  // Going full screen must remember the moved frame at 100, 60, because the return to a window
  // restores it instead of centring again at 446, 148.
  ASSERT_EQ(Gfx_SetDisplayMode(12, 1, 1), 0);
  EXPECT_EQ(os::headless::State().style, os::Style::Popup);
  EXPECT_TRUE(os::headless::State().full_screen);
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  o = os::headless::State().outer;
  EXPECT_EQ(o.x, 100);
  EXPECT_EQ(o.y, 60);
  EXPECT_EQ(o.w, 1032);
  EXPECT_EQ(o.h, 799);
  EXPECT_EQ(os::headless::State().style, os::Style::Framed);
  EXPECT_FALSE(os::headless::State().full_screen);
}

TEST_F(DisplayTest, TopIsAtLeast23AndZeroOnASmallDesktop) {
  Gfx_SkipDepthCheck();
  // On this desktop the centring formula gives y = (800 - 15 - 768) / 2 = 8, which is raised to
  // 23.
  os::headless::SetDesktop(1100, 800);
  // Whatever the last argument 0 leaves out, the call still succeeds and records the mode and the
  // window flag that Gfx_GetDisplayMode reads back.
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 0), 0);
  int32_t mode = -1, full = -1;
  Gfx_GetDisplayMode(&mode, &full);
  EXPECT_EQ(mode, 12);
  EXPECT_EQ(full, 0);
  // The reset makes the next windowed call a first placement again; otherwise it would count as a
  // later return. The depth check is skipped anew after each reset.
  Gfx_ResetDisplayForTests();
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  EXPECT_EQ(os::headless::State().outer.y, 23);
  Gfx_ResetDisplayForTests();
  Gfx_SkipDepthCheck();
  // A desktop no larger than the client area would centre at x = -2 and y = -7. Both come out as
  // 0, and the minimum top of 23 does not apply.
  os::headless::SetDesktop(1024, 768);
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  EXPECT_EQ(os::headless::State().outer.x, 0);
  EXPECT_EQ(os::headless::State().outer.y, 0);
}

TEST_F(DisplayTest, WindowOnAWrongDepthDesktopNeedsTheCheckSkipped) {
  os::headless::SetDesktopDepth(32);
  // Plat_Init runs again after the desktop depth changes, so the platform layer starts from the
  // 32-bit desktop.
  Plat_Init(os::kMainWindow, 1024, 768, 2);
  // The refusal has its own code, -2, and leaves no display open, so the same call can be repeated
  // once the check is skipped.
  EXPECT_EQ(Gfx_SetDisplayMode(12, 0, 1), -2);
  EXPECT_FALSE(os::DisplayOpen());
  Gfx_SkipDepthCheck();
  EXPECT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  // Skipping affects setting a mode, not this query: on the 32-bit desktop it still answers 1 for
  // 16 bits, 2 for 8 bits and 0 for the matching 32.
  EXPECT_EQ(Gfx_CheckDesktopDepth(16), 1);
  EXPECT_EQ(Gfx_CheckDesktopDepth(8), 2);
  EXPECT_EQ(Gfx_CheckDesktopDepth(32), 0);
}

TEST_F(DisplayTest, Rgb555PrimaryGivesOneAndItsPixelMask) {
  os::headless::ForceFormat(os::PixelFormat::Rgb555);
  // Both 0 and 1 are successes here: 1 says that the primary surface is 5-5-5. A caller that takes
  // every non-zero result for a failure would reject a working display.
  EXPECT_EQ(Gfx_SetDisplayMode(12, 1, 1), 1);
  EXPECT_EQ(Gfx_IsRgb555(), 1);
  EXPECT_EQ(Gfx_GetPixelMask(), 0x7BDE);
  os::headless::ForceFormat(os::PixelFormat::Rgb565);
  EXPECT_EQ(Gfx_SetDisplayMode(12, 1, 1), 0);
  EXPECT_EQ(Gfx_IsRgb555(), 0);
  EXPECT_EQ(Gfx_GetPixelMask(), 0xF800);
}

TEST_F(DisplayTest, BlitModesBlitAndFlipChainsFlip) {
  // Mode 12 is listed with blit buffering and mode 9 with buffering 1, a flip chain. The same
  // Gfx_BlitToWindow call must therefore raise a different counter in each.
  ASSERT_EQ(Gfx_SetDisplayMode(12, 1, 1), 0);
  EXPECT_NE(PlatformFlags & plat_flags::kPresentByBlit, 0u);
  int32_t flips0, blits0, flips, blits;
  // The counters are compared as differences. The baseline is read again after the second mode
  // change, so nothing that change may add is mistaken for the present under test.
  Gfx_GetPresentCounts(&flips0, &blits0);
  Gfx_BlitToWindow();
  Gfx_GetPresentCounts(&flips, &blits);
  EXPECT_EQ(flips - flips0, 0);
  EXPECT_EQ(blits - blits0, 1);
  ASSERT_EQ(Gfx_SetDisplayMode(9, 1, 1), 0);
  EXPECT_EQ(PlatformFlags & plat_flags::kPresentByBlit, 0u);
  Gfx_GetPresentCounts(&flips0, &blits0);
  Gfx_BlitToWindow();
  Gfx_GetPresentCounts(&flips, &blits);
  EXPECT_EQ(flips - flips0, 1);
  EXPECT_EQ(blits - blits0, 0);
}

TEST_F(DisplayTest, ToggleNeedsTheFallbackAndChecksTheDepth) {
  // Gfx_ToggleFullScreen answers with the state it leaves, 1 for full screen and 0 for a window,
  // not with success or failure. The four calls give 1 (not allowed), 1 (wrong depth), 0 (now a
  // window) and 1 (full screen again).
  ASSERT_EQ(Gfx_SetDisplayMode(12, 1, 1), 0);
  EXPECT_EQ(Gfx_ToggleFullScreen(), 1);  // toggling not allowed: nothing changes
  EXPECT_TRUE(os::headless::State().full_screen);
  Gfx_EnableModeFallback();
  os::headless::SetDesktopDepth(32);
  Plat_Init(os::kMainWindow, 1024, 768, 2);
  EXPECT_EQ(Gfx_ToggleFullScreen(), 1);  // a 32-bit desktop cannot show the 16-bit window
  Gfx_SkipDepthCheck();
  EXPECT_EQ(Gfx_ToggleFullScreen(), 0);
  EXPECT_FALSE(os::headless::State().full_screen);
  EXPECT_EQ(Gfx_ToggleFullScreen(), 1);
  EXPECT_TRUE(os::headless::State().full_screen);
}

TEST_F(DisplayTest, OnlyFourLocksAreRecorded) {
  ASSERT_EQ(Gfx_SetDisplayMode(12, 1, 1), 0);
  // Five locks are taken without an unlock between them, and all succeed. The fifth goes
  // unrecorded, so the unlock below reports 4; a second call finds nothing left, and the back
  // surface is free.
  for (int i = 0; i < 5; ++i) {
    void* p = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(Gfx_LockBackSurface(&p, &pitch), 0);
    EXPECT_NE(p, nullptr);
    EXPECT_GE(pitch, 1024 * 2);
  }
  EXPECT_EQ(Gfx_UnlockAllSurfaces(), 4);
  EXPECT_EQ(Gfx_UnlockAllSurfaces(), 0);
  EXPECT_FALSE(os::BackLocked());
}

TEST_F(DisplayTest, LockFailsWithoutADisplay) {
  // The fixture opens a window but no display, so there is no back surface to lock.
  void* p = nullptr;
  int32_t pitch = 0;
  EXPECT_EQ(Gfx_LockBackSurface(&p, &pitch), -1);
}

// Draws colour bars through the locked back surface and checks the presented frame.
void DrawBars(int w, int h) {
  // A display mode of at least w x h must be set before the call. The assertion below leaves only
  // this helper, not the calling test.
  void* p = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(Gfx_LockBackSurface(&p, &pitch), 0);
  for (int y = 0; y < h; ++y) {
    // The pitch is in bytes and may exceed w * 2, so the row address is worked out on a byte
    // pointer before the cast to pixels.
    auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch);
    // Eight vertical bars, with the row number mixed in so that a shifted row shows up. With w =
    // 800, x = 250 lies in bar 2, and row 3 holds 0x2222 ^ 3 = 0x2221.
    for (int x = 0; x < w; ++x) row[x] = static_cast<uint16_t>((x * 8 / w) * 0x1111 ^ y);
  }
  Gfx_UnlockBackSurface();
}

// A forced primary format, the success code that setting a mode gives for it (0 for 5-6-5, 1 for
// 5-5-5), and whether the mode is full screen.
struct FormatCase {
  os::PixelFormat format;
  int32_t result;
  bool full;
};

class PresentTest : public DisplayTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(PresentTest, PresentedFrameIsTheBackSurface) {
  Gfx_SkipDepthCheck();
  os::headless::ForceFormat(GetParam().format);
  ASSERT_EQ(Gfx_SetDisplayMode(11, GetParam().full ? 1 : 0, 1), GetParam().result);
  DrawBars(800, 600);
  Gfx_BlitToWindow();
  const os::headless::FrameView& f = os::headless::LastFrame();
  ASSERT_EQ(f.w, 800);
  ASSERT_EQ(f.h, 600);
  EXPECT_EQ(f.format, GetParam().format);
  EXPECT_EQ(f.full_screen, GetParam().full);
  // A sample of the frame is enough: the column step of 53 is less than the bar width of 100, so
  // each of the eight bars is hit, and the rows read vary the low bits.
  for (int y = 0; y < 600; y += 37) {
    for (int x = 0; x < 800; x += 53) {
      ASSERT_EQ(f.At(x, y), static_cast<uint16_t>((x * 8 / 800) * 0x1111 ^ y)) << x << "," << y;
    }
  }
}

// Unless a test asks for them, presents are counted but their frames are not kept.
TEST_F(DisplayTest, PresentedFramesAreKeptOnlyWhenAsked) {
  // Undoes what the fixture switched on; the present count must still rise while the frame's pixel
  // list stays empty.
  os::headless::KeepFrames(false);
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(11, 0, 1), 0);
  DrawBars(800, 600);
  const int before = os::headless::PresentCount();
  Gfx_BlitToWindow();
  EXPECT_GT(os::headless::PresentCount(), before);
  EXPECT_TRUE(os::headless::LastFrame().pixels.empty());
  os::headless::KeepFrames(true);
  Gfx_BlitToWindow();
  ASSERT_EQ(os::headless::LastFrame().w, 800);
  // Column 799 lies in the last bar, 799 * 8 / 800 = 7, so row 1 holds 0x7777 ^ 1 = 0x7776.
  EXPECT_EQ(os::headless::LastFrame().At(799, 1), static_cast<uint16_t>(7 * 0x1111 ^ 1));
}

INSTANTIATE_TEST_SUITE_P(Formats, PresentTest,
                         ::testing::Values(FormatCase{os::PixelFormat::Rgb565, 0, false},
                                           FormatCase{os::PixelFormat::Rgb555, 1, false},
                                           FormatCase{os::PixelFormat::Rgb565, 0, true},
                                           FormatCase{os::PixelFormat::Rgb555, 1, true}));

// The presented frame against the back surface, pixel for pixel: whole frames of even widths
// (rows end to end) and odd ones (padded rows), and parts of a frame, which leave the rest of the
// last frame as it was.
struct BackCopyCase {
  // Frame size and the rectangle to present; the rectangle counts only when part is true,
  // otherwise the whole frame is presented.
  int w, h;
  bool part;
  os::Rect rect;
};
class BackCopyTest : public DisplayTest, public ::testing::WithParamInterface<BackCopyCase> {};

TEST_P(BackCopyTest, PresentedFrameIsTheBackSurfaceWhereItWasPresented) {
  const BackCopyCase& c = GetParam();
  os::PixelFormat format{};
  // The display is opened below the mode table, which lets the cases use sizes that no mode
  // offers, such as 1023 x 767 or 1 x 3.
  ASSERT_TRUE(os::OpenDisplay(c.w, c.h, false, &format));
  auto expected = [](std::uint32_t seed, int x, int y) {
    // The seeds used below, 1 and 7777, differ by 7776, which is 972 after the shift by 3. Every
    // pixel therefore changes between the two paintings, and an old one cannot pass for a new one.
    return static_cast<uint16_t>((seed + std::uint32_t(y) * 40503u + std::uint32_t(x) * 977u) >> 3);
  };
  auto paint = [&](std::uint32_t seed) {
    os::Surface s;
    ASSERT_TRUE(os::LockBack(s));
    ASSERT_GE(s.pitch_bytes, c.w * 2);
    for (int y = 0; y < c.h; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(s.pixels) + std::size_t(y) * s.pitch_bytes);
      for (int x = 0; x < c.w; ++x) row[x] = expected(seed, x, y);
      // The padding of a row is never shown.
      for (int x = c.w; x < s.pitch_bytes / 2; ++x) row[x] = 0xDEAD;
    }
    os::UnlockBack();
  };
  // The first painting is presented whole as a base. After the second, pixels outside the
  // rectangle must still show seed 1.
  paint(1);
  os::Present();
  paint(7777);
  os::Present(c.part ? &c.rect : nullptr);
  const os::headless::FrameView& f = os::headless::LastFrame();
  ASSERT_EQ(f.w, c.w);
  ASSERT_EQ(f.h, c.h);
  // The kept frame has no row padding, whatever the pitch of the back surface was.
  ASSERT_EQ(f.pixels.size(), std::size_t(c.w) * std::size_t(c.h));
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      // The loops stay inside the frame, so a rectangle that hangs over is cut by them: {-5, 470,
      // 700, 40} leaves all columns of rows 470 to 479.
      const bool inside =
          !c.part || (x >= c.rect.x && x < c.rect.x + c.rect.w && y >= c.rect.y && y < c.rect.y + c.rect.h);
      ASSERT_EQ(f.At(x, y), expected(inside ? 7777 : 1, x, y)) << x << "," << y;
    }
  }
}

// The last case has a height of 0: an empty rectangle presents nothing, unlike a null one, which
// presents everything.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BackCopyTest,
    ::testing::Values(BackCopyCase{800, 600, false, {}}, BackCopyCase{1023, 767, false, {}},
                      BackCopyCase{2, 1, false, {}}, BackCopyCase{1, 3, false, {}},
                      BackCopyCase{640, 480, true, {0, 100, 640, 50}},     // whole rows
                      BackCopyCase{641, 480, true, {0, 100, 641, 50}},     // whole padded rows
                      BackCopyCase{640, 480, true, {-5, 470, 700, 40}},    // cut to the frame
                      BackCopyCase{640, 480, true, {10, 20, 300, 200}},    // a box
                      BackCopyCase{640, 480, true, {0, 0, 640, 0}}));      // nothing

TEST_F(DisplayTest, RectPresentScalesClientRectangleToTheScreen) {
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(12, 0, 1), 0);
  // A black frame goes out before the bars are drawn, so a pixel the rectangle does not reach
  // reads 0. The points tested below are non-zero in the bars.
  Gfx_BlitToWindow();  // all zero
  DrawBars(1024, 768);
  // The client area is now half the screen in each direction, so client coordinates grow to about
  // twice their value on the screen.
  Plat_SetClientSize(512, 384);
  GfxRect r{0, 0, 100, 50};
  Gfx_BlitRectToWindow(&r);
  const os::headless::FrameView& f = os::headless::LastFrame();
  // Right edge 100 * (1024 * 65536 / 513) >> 16 = 199: columns 0..198 came over, 199 did not.
  EXPECT_EQ(f.At(198, 10), static_cast<uint16_t>((198 * 8 / 1024) * 0x1111 ^ 10));
  EXPECT_EQ(f.At(199, 10), 0);
  EXPECT_EQ(f.At(10, 120), 0);
}

TEST_F(DisplayTest, ScreenBitmapLayout) {
  ASSERT_EQ(Gfx_CreateScreenDib(320, 240, 2), 1);
  // The header is a 40-byte bitmap header: a negative height means the top row comes first, and
  // compression 3 means that channel masks follow the header.
  const GfxBitmapHeader* h = Gfx_GetScreenDibHeader();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->size, 40u);
  EXPECT_EQ(h->width, 320);
  EXPECT_EQ(h->height, -240);
  EXPECT_EQ(h->bitCount, 16);
  EXPECT_EQ(h->compression, 3u);
  EXPECT_EQ(h->sizeImage, 320u * 240u * 2u);
  const auto* colours = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(h) + 40);
  EXPECT_EQ(colours[0], 0xF800u);
  EXPECT_EQ(colours[1], 0x07E0u);
  EXPECT_EQ(colours[2], 0x001Fu);
  EXPECT_EQ(colours[3], 0u);
  // The pixels start 1064 bytes in: the 40-byte header and then 1024 bytes, the room of 256
  // four-byte entries, of which the masks take the first three.
  EXPECT_EQ(static_cast<uint8_t*>(Gfx_GetScreenBits()) - reinterpret_cast<const uint8_t*>(h), 1064);
  // Failure is 0 here, where the display calls use 0 for success. The second size would need
  // 20,000,000,000 bytes, more than 32 bits can count.
  EXPECT_EQ(Gfx_CreateScreenDib(0, 240, 2), 0);
  EXPECT_EQ(Gfx_CreateScreenDib(100000, 100000, 2), 0);
}

TEST_F(DisplayTest, ScreenBitmapPresentsThroughTheCallback) {
  Gfx_SkipDepthCheck();
  Gfx_SetScreenSize(640, 480);
  ASSERT_EQ(Gfx_CreateScreenDib(640, 480, 2), 1);
  ASSERT_EQ(Gfx_SetDisplayMode(10, 0, 1), 0);
  auto* px = static_cast<uint16_t*>(Gfx_GetScreenBits());
  // Neighbouring pixels differ by 7 and the values wrap at 16 bits, hence the same cast in the
  // expectations.
  for (int i = 0; i < 640 * 480; ++i) px[i] = static_cast<uint16_t>(i * 7);
  ASSERT_EQ(Gfx_PresentScreenBitmap(), 0);
  const os::headless::FrameView& f = os::headless::LastFrame();
  EXPECT_EQ(f.At(5, 3), static_cast<uint16_t>((3 * 640 + 5) * 7));
  EXPECT_EQ(f.At(639, 479), static_cast<uint16_t>((479 * 640 + 639) * 7));
  EXPECT_EQ(Plat_FileCallbacks().present, static_cast<PlatPresentFn>(Gfx_CopyFromScreen8));
}

TEST_F(DisplayTest, ScreenCopiesTakeWholeRowsCutToTheTarget) {
  Gfx_SetScreenSize(4, 3);
  ASSERT_EQ(Gfx_CreateScreenDib(4, 3, 2), 1);
  auto* px = static_cast<uint16_t*>(Gfx_GetScreenBits());
  for (int i = 0; i < 12; ++i) px[i] = static_cast<uint16_t>(0x100 + i);
  for (PlatPresentFn copy : {Gfx_CopyFromScreen8, Gfx_CopyFromScreenDwords}) {
    // Both copiers take the target's pitch in bytes: 12 is six pixels, two more than a source row
    // has, and 4 is two pixels, half a row.
    uint16_t target[3][6];
    std::memset(target, 0xEE, sizeof target);
    copy(12, target);  // a wider target: the rest of each row stays
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(target[y][x], 0x100 + y * 4 + x);
      EXPECT_EQ(target[y][4], 0xEEEE);
    }
    uint16_t narrow[3][2];
    copy(4, narrow);  // a narrower target takes what fits
    // Row 2, column 1 of the source is pixel 2 * 4 + 1 = 9: the source still advances by its own
    // full rows when the target is narrower.
    EXPECT_EQ(narrow[2][1], 0x100 + 9);
  }
}

TEST_F(DisplayTest, DrawPixelsDirectIsClippedAndShown) {
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(10, 0, 1), 0);
  uint16_t block[4 * 3];
  for (int i = 0; i < 12; ++i) block[i] = static_cast<uint16_t>(0x1000 + i);
  // At y = -1 the block's first row is cut, so screen (638, 0) shows block pixel 4 and (639, 1)
  // shows pixel 9. No separate present follows: the call shows its own result.
  Gfx_DrawPixelsDirect(block, 4, 3, 4, 638, -1);  // hangs over the right and top edges
  const os::headless::FrameView& f = os::headless::LastFrame();
  EXPECT_EQ(f.At(638, 0), 0x1004);
  EXPECT_EQ(f.At(639, 1), 0x1009);
}

TEST_F(DisplayTest, BltRectStretchesWithinTheBackSurfaceAndRefusesBadRectangles) {
  Gfx_SkipDepthCheck();
  ASSERT_EQ(Gfx_SetDisplayMode(10, 0, 1), 0);
  DrawBars(640, 480);
  // Rectangles hold left, top, right and bottom, the last two exclusive. An 80 x 10 source fills
  // 160 x 20, so target (159, 119) reads source (79, 9). Unstretched bars would leave 119 in the
  // low bits there instead of 9.
  GfxRect src{0, 0, 80, 10}, dst{0, 100, 160, 120};
  ASSERT_EQ(Gfx_BltRect(kGfxBackSurface, &dst, kGfxBackSurface, &src, 0, nullptr), 0);
  Gfx_BlitToWindow();
  const os::headless::FrameView& f = os::headless::LastFrame();
  EXPECT_EQ(f.At(10, 100), static_cast<uint16_t>((5 * 8 / 640) * 0x1111 ^ 0));
  EXPECT_EQ(f.At(159, 119), static_cast<uint16_t>((79 * 8 / 640) * 0x1111 ^ 9));
  // The target ends at 700 on a 640-wide surface, and the call refuses it instead of clipping. An
  // empty rectangle and a surface number of 7 are refused as well.
  GfxRect outside{600, 0, 700, 10};
  EXPECT_NE(Gfx_BltRect(kGfxBackSurface, &outside, kGfxBackSurface, &src, 0, nullptr), 0);
  GfxRect empty{5, 5, 5, 9};
  EXPECT_NE(Gfx_BltRect(kGfxBackSurface, &empty, kGfxBackSurface, &src, 0, nullptr), 0);
  EXPECT_NE(Gfx_BltRect(7, &dst, kGfxBackSurface, &src, 0, nullptr), 0);
}

// A display result and the engine code expected for it. Even the result 0 has a non-zero code, 20,
// so a code must not be tested against 0 for success.
struct ErrorCase {
  uint32_t result;
  int32_t code;
};
class ErrorCodeTest : public ::testing::TestWithParam<ErrorCase> {};
TEST_P(ErrorCodeTest, DisplayResultsMapToEngineCodes) {
  EXPECT_EQ(Gfx_DirectDrawErrorCode(GetParam().result), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Codes, ErrorCodeTest,
                         ::testing::Values(ErrorCase{0, 20}, ErrorCase{0x88760005u, 21}, ErrorCase{0x80004005u, 37},
                                           ErrorCase{0x80070057u, 48}, ErrorCase{0x887601C2u, 108},
                                           ErrorCase{0x8876024Eu, 116}, ErrorCase{0x88760230u, 120},
                                           ErrorCase{0x12345678u, 121}));

TEST(DisplayHelpers, BytesToPixelsWritesExactlyN) {
  // The length 5 is odd and out[5] is a guard: code that writes pixels in pairs would overwrite
  // its 1. Each byte fills both halves of its pixel, as 0x80 gives 0x8080.
  uint16_t out[6] = {1, 1, 1, 1, 1, 1};
  const uint8_t in[5] = {0, 1, 0x80, 0xFF, 7};
  Gfx_BytesToPixels(out, in, 5);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0x0101);
  EXPECT_EQ(out[2], 0x8080);
  EXPECT_EQ(out[3], 0xFFFF);
  EXPECT_EQ(out[4], 0x0707);
  EXPECT_EQ(out[5], 1);
}

}  // namespace
