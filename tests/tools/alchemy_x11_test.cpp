// The alchemy form in mode 5 with the recipe browser beside it, in the client's real window
// under a private X server: the form's crucible and the browser's class plate are drawn. The
// probe's screenshot and a capture of the X window are kept in the artefact folder. Skipped
// when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The crucible's body left of its middle (form at 45, 45) and the browser's class plate (the
// browser at 600, 45).
constexpr int kCrucibleX = 150, kCrucibleY = 413, kPlateX = 650, kPlateY = 110;

bool AlchemyBrown(const Rgb& c) { return c.r > 50 && c.r < 110 && c.g > 35 && c.g < 90 && c.b < 70 && c.r > c.b + 15; }
bool AlchemyPlate(const Rgb& c) { return c.r > 80 && c.r > c.b + 10 && c.g > c.b; }

TEST(AlchemyX11, TheRecipeModeShowsTheCrucibleAndTheBrowserInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(session,
                                "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nservermode 1\nmoney 5000\n"
                                "bag 0 1040 4\nbag 1 1041 2\nopen 93\nframes 5\nclick 453 232\nframes 5\n"
                                "click 700 180\nframes 60\n",
                                "alchemy_recipe.png", "alchemy_recipe_x11.png",
                                [](const WindowShot& s) {
                                  return s.w >= 1024 && s.h >= 768 && AlchemyBrown(s.At(kCrucibleX, kCrucibleY)) &&
                                         AlchemyPlate(s.At(kPlateX, kPlateY));
                                },
                                &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the form and the browser: crucible "
                     << Show(shot.At(kCrucibleX, kCrucibleY)) << " plate " << Show(shot.At(kPlateX, kPlateY));
}

}  // namespace
