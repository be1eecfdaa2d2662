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
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;
namespace fs = std::filesystem;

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
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  qvtest::TempDir tmp;
  const fs::path artefacts = qvtest::ArtefactDir();
  const fs::path done = tmp.path() / "captured";
  const fs::path scenario = tmp.Write("widgets.scn", std::string("register 2 ") + kWindowName +
                                                         "\nopen 2\nframes 20\ntype \"ab\"\nframes 4\n"
                                                         "screenshot ui_probe_widgets.png\nwaitfile " +
                                                         done.string() + "\n");
  qvtest::WindowProgram app;
  if (!session.Launch(app, {session.program(), "--backend", "sdl2", "--shots", artefacts.string(), scenario.string()},
                      session.Env({"QV_PIXEL555=0"}), "== screenshot"))
    return;
  EXPECT_TRUE(fs::exists(artefacts / "ui_probe_widgets.png"));

  const unsigned long window = session.Window();
  ASSERT_NE(window, 0u) << "no viewable window of class " << qvtest::kWindowClass;
  WindowShot shot;
  const bool shown = session.ScreenshotWhen(window, shot, [](const WindowShot& s) {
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
  EXPECT_EQ(app.child.WaitExit(kGenerousMs), 0) << ReadFile(app.errs);
  ASSERT_TRUE(shown) << "the window never showed the widget window: inside " << Show(shot.At(kInsideX, kInsideY))
                     << " button " << Show(shot.At(kButtonX, kButtonY)) << " beside "
                     << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
