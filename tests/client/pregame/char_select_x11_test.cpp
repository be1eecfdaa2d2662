// Character select in a real window under a private X server: three filled slot panels, the
// selected one bright, with their HP and MP bars. The presented frame is kept as
// char_select.png among the test artefacts. Skipped when Xvfb, libX11 or the TrueType face is
// missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

TEST(CharSelectX11, ThreeFilledSlotsShowInTheWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/charseldemo/charseldemo", .optional = true})) return;
  const std::string png = (qvtest::ArtefactDir() / "char_select.png").string();
  qvtest::WindowProgram app;
  if (!session.LaunchDemo(app, png)) return;
  const std::string log = ReadFile(app.log);
  int sw = 0, sh = 0, px = 0, py = 0;
  ASSERT_EQ(std::sscanf(log.c_str(), "ready %dx%d panel %d %d", &sw, &sh, &px, &py), 4) << log;

  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  // Each panel's frame border, 282 pixels apart; the first (selected) one at full brightness.
  const auto gold = [](const Rgb& c) { return c.r > 150 && c.g > 120 && c.b < 130; };
  const auto dimGold = [](const Rgb& c) { return c.r > 50 && c.r < 160 && c.g > 40 && c.b < 80; };
  const auto red = [](const Rgb& c) { return c.r > 120 && c.g < 90 && c.b < 90; };
  WindowShot shot;
  session.ScreenshotWhen(window, shot, [&](const WindowShot& s) {
    return s.w == sw && s.h == sh && gold(s.At(px + 100, py));
  });
  ASSERT_EQ(shot.w, sw);
  ASSERT_EQ(shot.h, sh);
  EXPECT_TRUE(gold(shot.At(px + 100, py)));
  for (int n = 1; n < 3; ++n) EXPECT_TRUE(dimGold(shot.At(px + 282 * n + 100, py))) << "panel " << n;
  // HP bars: the first at 85 percent, the third at 5 percent of 194 pixels, dimmed with its panel
  // (it is not the selected one).
  const auto dimRed = [](const Rgb& c) { return c.r > 60 && c.r <= 140 && c.g < 50 && c.b < 50; };
  const int barY = py + 92 + 7;
  EXPECT_TRUE(red(shot.At(px + 20 + 158, barY)));
  EXPECT_FALSE(red(shot.At(px + 20 + 172, barY)));
  const Rgb third = shot.At(px + 564 + 20 + 4, barY);
  EXPECT_TRUE(dimRed(third)) << int(third.r) << "," << int(third.g) << "," << int(third.b);
  EXPECT_FALSE(dimRed(shot.At(px + 564 + 20 + 30, barY)));
  // Nothing above the panels but the background.
  for (int x = 0; x < sw; x += 16) EXPECT_LT(shot.At(x, 100).r + shot.At(x, 100).g + shot.At(x, 100).b, 30);
}

}  // namespace
