// The status bar in the real window under a private X server, with chat lines in Chinese: the
// rows show inked characters (the army line in green), the world above the bar stays empty, and
// the frame (status_bar.png) and the window's pixels (status_bar_x11.ppm) are kept as the run's
// artefacts. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

template <typename Ink>
int Count(const WindowShot& s, int x0, int x1, int y0, int y1, Ink ink) {
  int n = 0;
  for (int y = y0; y < y1 && y < s.h; ++y)
    for (int x = x0; x < x1 && x < s.w; ++x) n += ink(s.At(x, y)) ? 1 : 0;
  return n;
}

TEST(StatusBarDemoX11, ChatRowsInChineseShowInTheBar) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/statusbardemo/statusbardemo"})) return;
  const std::string png = (qvtest::ArtefactDir() / "status_bar.png").string();
  qvtest::WindowProgram app;
  if (!session.LaunchDemo(app, png)) return;
  const std::string log = ReadFile(app.log);
  int sw = 0, sh = 0, bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_EQ(std::sscanf(log.c_str(), "ready %dx%d bar %d %d %d %d", &sw, &sh, &bx, &by, &bw, &bh), 6)
      << log;

  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  const auto bright = [](const Rgb& c) { return c.r + c.g + c.b > 240; };
  const auto green = [](const Rgb& c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 60; };
  // The rows: x 276 for 8 x 54 cells, from 12 pixels below the bar's top, seven rows of 17.
  const int rx0 = bx + 276, rx1 = bx + 276 + 8 * 54, ry0 = by + 12, ry1 = by + 12 + 7 * 17;
  WindowShot shot;
  session.ScreenshotWhen(window, shot, [&](const WindowShot& s) {
    return s.w == sw && s.h == sh && Count(s, rx0, rx1, ry0, ry1, bright) > 500;
  });
  ASSERT_EQ(shot.w, sw);
  ASSERT_EQ(shot.h, sh);
  EXPECT_TRUE(WritePpm(qvtest::ArtefactDir() / "status_bar_x11.ppm", shot));

  EXPECT_GT(Count(shot, rx0, rx1, ry0, ry1, bright), 500);
  // The fourth message (an army line) is green and wraps onto a second row.
  EXPECT_GT(Count(shot, rx0, rx1, ry0 + 3 * 17, ry0 + 5 * 17, green), 100);
  // Nothing is drawn above the bar.
  EXPECT_EQ(Count(shot, 0, sw, 0, by - 8, bright), 0);
}

}  // namespace
