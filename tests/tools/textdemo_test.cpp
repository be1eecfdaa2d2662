// The text demo under a private X server: the real window shows the Chinese lines as separate
// glyph-coloured characters. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

// Runs of columns with ink in rows [y0, y1) between x0 and x1, where `ink` picks the pixels;
// a run ends at a blank column.
template <typename Ink>
std::vector<std::pair<int, int>> InkRuns(const WindowShot& s, int x0, int x1, int y0, int y1, Ink ink) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = x0; x <= x1; ++x) {
    bool any = false;
    for (int y = y0; x < x1 && y < y1 && !any; ++y) any = ink(s.At(x, y));
    if (any && start < 0) start = x;
    if (!any && start >= 0) {
      runs.push_back({start, x - start});
      start = -1;
    }
  }
  return runs;
}

int InkCount(const WindowShot& s, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += s.At(x, y).r + s.At(x, y).g + s.At(x, y).b > 0;
  return n;
}

TEST(TextdemoX11, ChineseLinesShowAsSeparateColouredCharacters) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/textdemo/textdemo"})) return;
  qvtest::TempDir tmp;
  const std::string png = tmp.str() + "/frame.png";
  qvtest::WindowProgram app;
  if (!session.LaunchDemo(app, png)) return;
  const std::string log = ReadFile(app.log);
  int sw = 0, sh = 0, tx = 0, ty = 0, tw = 0, th = 0;
  ASSERT_EQ(std::sscanf(log.c_str(), "ready %dx%d text %d %d %d %d", &sw, &sh, &tx, &ty, &tw, &th), 6)
      << log;

  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  // The frame may take a moment to reach the window after it was mapped.
  const auto white = [](const Rgb& c) { return c.r > 100 && c.g > 100 && c.b > 100; };
  const auto green = [](const Rgb& c) { return c.g > 80 && c.g > c.r + 50 && c.g > c.b + 50; };
  const auto red = [](const Rgb& c) { return c.r > 80 && c.r > c.g + 50 && c.r > c.b + 50; };
  WindowShot shot;
  std::vector<std::pair<int, int>> first;
  session.ScreenshotWhen(window, shot, [&](const WindowShot& s) {
    if (s.w != sw || s.h != sh) return false;
    first = InkRuns(s, tx, tx + 8 * 16 + 8, ty, ty + 16, white);
    return first.size() >= 6;
  });
  ASSERT_EQ(shot.w, sw);
  ASSERT_EQ(shot.h, sh);

  // First line: eight white characters; each of them leaves a gap to the next one, is about
  // a cell wide and has enough ink to be a real glyph rather than noise.
  EXPECT_GE(first.size(), 6u);
  EXPECT_LE(first.size(), 12u);
  int wide = 0;
  for (const auto& [x, w] : first) wide += w >= 8 && w <= 16;
  EXPECT_GE(wide, 6);
  EXPECT_GT(InkCount(shot, tx, tx + 8 * 16, ty, ty + 16), 8 * 30);

  // Second line: green characters, then red ones further right.
  const int y2 = ty + th / 3;
  auto greens = InkRuns(shot, tx, tx + 16 * 16, y2, y2 + 16, green);
  auto reds = InkRuns(shot, tx, tx + 16 * 16, y2, y2 + 16, red);
  EXPECT_GE(greens.size(), 3u);
  EXPECT_GE(reds.size(), 3u);
  if (!greens.empty() && !reds.empty()) {
    EXPECT_LT(greens.back().first, reds.front().first);
  }
  EXPECT_GE(InkRuns(shot, tx, tx + 16 * 16, y2, y2 + 16, white).size(), 1u);  // the plain middle word

  // Nothing outside the text area.
  EXPECT_EQ(InkCount(shot, 0, sw, ty + th + 8, sh), 0);
  EXPECT_EQ(InkCount(shot, 0, sw, 0, ty - 4), 0);
}

}  // namespace
