// The UI probe with the SDL2 backend under a private X server: the client's real window shows the
// window with every widget kind, and both the probe's screenshot and a capture of the X window are
// kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;
namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
};
using WindowShot = Shot<Rgb>;

// The window with every widget kind (the kit's gallery, at 212,134 of the 1024 x 768 client
// area), under menu id 2, and what it shows where.
constexpr const char* kWindowName = "gallery";
constexpr int kInsideX = 700, kInsideY = 560;  // the window's empty lower part (black)
constexpr int kButtonX = 240, kButtonY = 190;  // the first button's face (dark grey)
constexpr int kBesideX = 150, kBesideY = 400;  // the splash beside the window (yellow band)

bool Grey(const Rgb& c) { return std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24; }
bool Black(const Rgb& c) { return c.r < 24 && c.g < 24 && c.b < 24; }
bool Face(const Rgb& c) { return Grey(c) && c.r > 16 && c.r < 120; }
std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

TEST(UiProbeX11, WidgetWindowInTheRealWindow) {
#ifndef QV_WITH_SDL2
  GTEST_SKIP() << "built without the SDL2 backend";
#endif
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb not installed";
  if (!fs::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  X11 x11;
  if (!x11.Load()) GTEST_SKIP() << "libX11 not available";
  const std::string probe = (qvtest::BuildDir() / "tools/ui_probe/ui_probe").string();
  ASSERT_TRUE(Executable(probe.c_str())) << probe;

  Child server;
  const std::string display = StartXvfb(xvfb, server);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  qvtest::TempDir tmp;
  const fs::path artefacts = qvtest::ArtefactDir();
  const fs::path done = tmp.path() / "captured";
  const fs::path scenario = tmp.Write("widgets.scn", std::string("register 2 ") + kWindowName +
                                                         "\nopen 2\nframes 20\ntype \"ab\"\nframes 4\n"
                                                         "screenshot ui_probe_widgets.png\nwaitfile " +
                                                         done.string() + "\n");
  const std::string log = tmp.str() + "/probe.log", errs = tmp.str() + "/probe.err";
  Child app;
  app.pid = Spawn({probe, "--backend", "sdl2", "--shots", artefacts.string(), scenario.string()},
                  WindowEnv(display, {"QV_PIXEL555=0"}), log.c_str(), -1, errs.c_str());
  ASSERT_GT(app.pid, 0);
  ASSERT_TRUE(WaitForText(log, "== screenshot")) << ReadFile(log) << "\n" << ReadFile(errs);
  EXPECT_TRUE(fs::exists(artefacts / "ui_probe_widgets.png"));

  const unsigned long window = FindWindowByClass(x11, display, "KMTRDE_QRVOL");
  ASSERT_NE(window, 0u) << "no viewable window of class KMTRDE_QRVOL";
  WindowShot shot;
  const bool shown = ScreenshotWhen(x11, display, window, shot, [](const WindowShot& s) {
    return s.w >= 1024 && s.h >= 768 && Black(s.At(kInsideX, kInsideY)) && Face(s.At(kButtonX, kButtonY)) &&
           !Black(s.At(kBesideX, kBesideY));
  });
  // Kept whatever it shows, so a failure can be looked at.
  std::vector<std::uint8_t> rgb;
  for (const Rgb& c : shot.px) {
    rgb.push_back(static_cast<std::uint8_t>(c.r));
    rgb.push_back(static_cast<std::uint8_t>(c.g));
    rgb.push_back(static_cast<std::uint8_t>(c.b));
  }
  if (shot.w > 0) {
    EXPECT_TRUE(screenpng::WriteRgb((artefacts / "ui_probe_widgets_x11.png").string(), rgb.data(), shot.w, shot.h));
  }
  std::ofstream(done) << "done\n";
  EXPECT_EQ(app.WaitExit(kGenerousMs), 0) << ReadFile(errs);
  ASSERT_TRUE(shown) << "the window never showed the widget window: inside " << Show(shot.At(kInsideX, kInsideY))
                     << " button " << Show(shot.At(kButtonX, kButtonY)) << " beside "
                     << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
