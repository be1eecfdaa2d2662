// The status bar in the real window under a private X server, with chat lines in Chinese: the
// rows show inked characters (the army line in green), the world above the bar stays empty, and
// the frame (status_bar.png) and the window's pixels (status_bar_x11.ppm) are kept as the run's
// artefacts. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

struct Rgb {
  int r = 0, g = 0, b = 0;
};
using WindowShot = Shot<Rgb>;

constexpr const char* kFont = "/usr/share/fonts/truetype/arphic/uming.ttc";

template <typename Ink>
int Count(const WindowShot& s, int x0, int x1, int y0, int y1, Ink ink) {
  int n = 0;
  for (int y = y0; y < y1 && y < s.h; ++y)
    for (int x = x0; x < x1 && x < s.w; ++x) n += ink(s.At(x, y)) ? 1 : 0;
  return n;
}

void WritePpm(const std::string& path, const WindowShot& s) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << s.w << " " << s.h << "\n255\n";
  for (const Rgb& p : s.px) {
    const char c[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    out.write(c, 3);
  }
}

TEST(StatusBarDemoX11, ChatRowsInChineseShowInTheBar) {
#ifndef QV_WITH_SDL2
  GTEST_SKIP() << "built without the SDL2 backend";
#endif
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb not installed";
  if (access(kFont, R_OK) != 0) GTEST_SKIP() << "no " << kFont;
  X11 x11;
  if (!x11.Load()) GTEST_SKIP() << "libX11 not available";
  const std::string demo = (qvtest::BuildDir() / "tools/statusbardemo/statusbardemo").string();
  ASSERT_TRUE(Executable(demo.c_str())) << demo;

  Child server;
  const std::string display = StartXvfb(xvfb, server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  const std::vector<std::string> env = WindowEnv(display, {"QV_PIXEL555=0"});

  qvtest::TempDir tmp;
  const std::string log = tmp.str() + "/demo.log", errs = tmp.str() + "/demo.err";
  const std::string png = (qvtest::ArtefactDir() / "status_bar.png").string();
  Child app;
  app.pid = Spawn({demo, "--seconds", "900", "--screenshot", png}, env, log.c_str(), -1, errs.c_str());
  ASSERT_GT(app.pid, 0);
  ASSERT_TRUE(WaitForText(log, "ready")) << ReadFile(log) << "\n" << ReadFile(errs);
  int sw = 0, sh = 0, bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_EQ(std::sscanf(ReadFile(log).c_str(), "ready %dx%d bar %d %d %d %d", &sw, &sh, &bx, &by, &bw, &bh), 6)
      << ReadFile(log);
  EXPECT_EQ(access(png.c_str(), R_OK), 0) << "no frame written";

  const unsigned long window = FindWindowByClass(x11, display, "KMTRDE_QRVOL");
  ASSERT_NE(window, 0u) << "no viewable window of class KMTRDE_QRVOL";

  const auto bright = [](const Rgb& c) { return c.r + c.g + c.b > 240; };
  const auto green = [](const Rgb& c) { return c.g > 120 && c.g > c.r + 60 && c.g > c.b + 60; };
  // The rows: x 276 for 8 x 54 cells, from 12 pixels below the bar's top, seven rows of 17.
  const int rx0 = bx + 276, rx1 = bx + 276 + 8 * 54, ry0 = by + 12, ry1 = by + 12 + 7 * 17;
  WindowShot shot;
  ScreenshotWhen(x11, display, window, shot, [&](const WindowShot& s) {
    return s.w == sw && s.h == sh && Count(s, rx0, rx1, ry0, ry1, bright) > 500;
  });
  ASSERT_EQ(shot.w, sw);
  ASSERT_EQ(shot.h, sh);
  WritePpm((qvtest::ArtefactDir() / "status_bar_x11.ppm").string(), shot);

  EXPECT_GT(Count(shot, rx0, rx1, ry0, ry1, bright), 500);
  // The fourth message (an army line) is green and wraps onto a second row.
  EXPECT_GT(Count(shot, rx0, rx1, ry0 + 3 * 17, ry0 + 5 * 17, green), 100);
  // Nothing is drawn above the bar.
  EXPECT_EQ(Count(shot, 0, sw, 0, by - 8, bright), 0);
}

}  // namespace
