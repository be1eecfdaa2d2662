// The message box in the client's real window under a private X server: the probe opens a
// question box, and a capture of the X window shows its frame and buttons over the splash.
// Skipped when Xvfb, libX11 or the TrueType font is missing.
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

// The sample game's box (320 x 180, centred on the 1024 x 768 client area at 352,294) and what
// it shows where: its dark frame, the OK button's face, the splash beside it.
constexpr int kFrameX = 372, kFrameY = 454;
constexpr int kButtonX = 426, kButtonY = 428;
constexpr int kBesideX = 150, kBesideY = 400;

bool Grey(const Rgb& c) { return std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 24; }
bool Dark(const Rgb& c) { return Grey(c) && c.r < 60; }
bool Face(const Rgb& c) { return Grey(c) && c.r >= 60 && c.r < 120; }
bool Black(const Rgb& c) { return c.r < 24 && c.g < 24 && c.b < 24; }
std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

TEST(MessageBoxX11, QuestionBoxInTheRealWindow) {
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
  const fs::path scenario =
      tmp.Write("box.scn", "nologin\nmsgbox 75 3 \"Leave the game now? Your place is kept on the server.\"\n"
                           "frames 10\nscreenshot message_box_probe.png\nwaitfile " + done.string() + "\n");
  const std::string log = tmp.str() + "/probe.log", errs = tmp.str() + "/probe.err";
  Child app;
  app.pid = Spawn({probe, "--backend", "sdl2", "--shots", artefacts.string(), scenario.string()},
                  WindowEnv(display, {"QV_PIXEL555=0"}), log.c_str(), -1, errs.c_str());
  ASSERT_GT(app.pid, 0);
  ASSERT_TRUE(WaitForText(log, "== screenshot")) << ReadFile(log) << "\n" << ReadFile(errs);

  const unsigned long window = FindWindowByClass(x11, display, "KMTRDE_QRVOL");
  ASSERT_NE(window, 0u) << "no viewable window of class KMTRDE_QRVOL";
  WindowShot shot;
  const bool shown = ScreenshotWhen(x11, display, window, shot, [](const WindowShot& s) {
    return s.w >= 1024 && s.h >= 768 && Dark(s.At(kFrameX, kFrameY)) && Face(s.At(kButtonX, kButtonY)) &&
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
    EXPECT_TRUE(screenpng::WriteRgb((artefacts / "message_box_x11.png").string(), rgb.data(), shot.w, shot.h));
  }
  std::ofstream(done) << "done\n";
  EXPECT_EQ(app.WaitExit(kGenerousMs), 0) << ReadFile(errs);
  ASSERT_TRUE(shown) << "the window never showed the box: frame " << Show(shot.At(kFrameX, kFrameY)) << " button "
                     << Show(shot.At(kButtonX, kButtonY)) << " beside " << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
