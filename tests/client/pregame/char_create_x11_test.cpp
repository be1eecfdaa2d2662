// Character creation in a real window under a private X server: the attribute panel with its
// six bars, the preview and description frames and the buttons. The presented frame is kept as
// char_create.png among the test artefacts. Skipped when Xvfb, libX11 or the TrueType face is
// missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

TEST(CharCreateX11, TheCreationWindowShowsItsPanelsAndBars) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/charseldemo/charseldemo", .optional = true})) return;
  const std::string png = (qvtest::ArtefactDir() / "char_create.png").string();
  qvtest::WindowProgram app;
  if (!session.Launch(app, {session.program(), "--create", "--seconds", "900", "--screenshot", png},
                      session.Env({"QV_PIXEL555=0"})))
    return;
  const std::string log = ReadFile(app.log);
  int sw = 0, sh = 0, px = 0, py = 0;
  ASSERT_EQ(std::sscanf(log.c_str(), "ready %dx%d panel %d %d", &sw, &sh, &px, &py), 4) << log;
  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;

  // The attribute panel's gold border, the preview's and description's blue borders.
  const auto gold = [](const Rgb& c) { return c.r > 150 && c.g > 120 && c.b < 130; };
  const auto blue = [](const Rgb& c) { return c.b > 160 && c.g > 150 && c.r < 160; };
  const auto raised = [](const Rgb& c) { return c.r > 180 && c.g > 150 && c.b < 110; };
  WindowShot shot;
  session.ScreenshotWhen(window, shot, [&](const WindowShot& s) {
    return s.w == sw && s.h == sh && gold(s.At(px + 100, py));
  });
  ASSERT_EQ(shot.w, sw);
  ASSERT_EQ(shot.h, sh);
  EXPECT_TRUE(gold(shot.At(px + 100, py))) << "attribute panel";
  const int ox = px - 600, oy = py - 50;
  EXPECT_TRUE(blue(shot.At(ox + 180 + 100, oy + 50))) << "preview panel";
  EXPECT_TRUE(blue(shot.At(ox + 180 + 100, oy + 450))) << "description frame";
  // The first attribute bar: 12 points above a base of 0 fill 48 percent of its 168 pixels.
  const int barY = py + 225 + 7;
  EXPECT_TRUE(raised(shot.At(px + 114 + 40, barY)));
  EXPECT_FALSE(raised(shot.At(px + 114 + 100, barY)));
}

}  // namespace
