// The message box in the client's real window under a private X server: the probe opens a
// question box, and a capture of the X window shows its frame and buttons over the splash.
// Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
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
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  qvtest::TempDir tmp;
  const fs::path artefacts = qvtest::ArtefactDir();
  const fs::path done = tmp.path() / "captured";
  const fs::path scenario =
      tmp.Write("box.scn", "nologin\nmsgbox 75 3 \"Leave the game now? Your place is kept on the server.\"\n"
                           "frames 10\nscreenshot message_box_probe.png\nwaitfile " + done.string() + "\n");
  qvtest::WindowProgram app;
  if (!session.Launch(app, {session.program(), "--backend", "sdl2", "--shots", artefacts.string(), scenario.string()},
                      session.Env({"QV_PIXEL555=0"}), "== screenshot"))
    return;

  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;
  WindowShot shot;
  const bool shown = session.ScreenshotWhen(window, shot, [](const WindowShot& s) {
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
  EXPECT_EQ(app.child.WaitExit(kGenerousMs), 0) << ReadFile(app.errs);
  ASSERT_TRUE(shown) << "the window never showed the box: frame " << Show(shot.At(kFrameX, kFrameY)) << " button "
                     << Show(shot.At(kButtonX, kButtonY)) << " beside " << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
