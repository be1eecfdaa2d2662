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
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Grey;
using qvtest::Show;
namespace fs = std::filesystem;

// The window with every widget kind (the kit's gallery, at 212,134 of the 1024 x 768 client
// area), under menu id 2, and what it shows where.
constexpr const char* kWindowName = "gallery";
constexpr int kInsideX = 700, kInsideY = 560;  // the window's empty lower part (black)
constexpr int kButtonX = 240, kButtonY = 190;  // the first button's face (dark grey)
constexpr int kBesideX = 150, kBesideY = 400;  // the splash beside the window (yellow band)

bool Face(const Rgb& c) { return Grey(c) && c.r > 16 && c.r < 120; }

TEST(UiProbeX11, WidgetWindowInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, std::string("register 2 ") + kWindowName + "\nopen 2\nframes 20\ntype \"ab\"\nframes 4\n",
          "ui_probe_widgets.png", "ui_probe_widgets_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Black(s.At(kInsideX, kInsideY)) && Face(s.At(kButtonX, kButtonY)) &&
                   !Black(s.At(kBesideX, kBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the widget window: inside " << Show(shot.At(kInsideX, kInsideY))
                     << " button " << Show(shot.At(kButtonX, kButtonY)) << " beside "
                     << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
