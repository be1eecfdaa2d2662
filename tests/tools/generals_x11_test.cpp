// The generals collection (menu 98) in the client's real window under a private X server: the
// player owns generals 1 (rarity 1, the green frame) and 4 (rarity 4, the orange frame); the
// unowned general 2 shows the plain dark frame. The probe's screenshot and a capture of the X
// window are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is
// missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The window at (45, 45), its cells 102 pixels apart from x 260, the first row at y 78; a point
// of each frame right of the portrait and above the code.
constexpr int kFrameDx = 75, kGeneralsFrameY = 45 + 78 + 60;
constexpr int kGeneral1X = 45 + 260 + kFrameDx, kGeneral2X = 45 + 362 + kFrameDx, kGeneral4X = 45 + 566 + kFrameDx;

// The rarity frames, deep enough under their white numbers.
bool Green(const Rgb& c) { return c.g > 100 && c.g > c.r + 60 && c.b < 100; }
bool Orange(const Rgb& c) { return c.r > 140 && c.r > c.g + 60 && c.b < 90; }
bool GeneralsDark(const Rgb& c) { return c.r < 110 && c.g < 110 && c.b < 110 && c.r + 30 > c.b && c.b + 30 > c.r; }

TEST(GeneralsX11, OwnedGeneralsShowTheirRarityFramesBesideUnownedOnes) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session,
          "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\ngenerals 1 4\n"
          "open 98\nframes 30\n",
          "generals_grid.png", "generals_grid_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Green(s.At(kGeneral1X, kGeneralsFrameY)) &&
                   Orange(s.At(kGeneral4X, kGeneralsFrameY)) && GeneralsDark(s.At(kGeneral2X, kGeneralsFrameY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the grid: general 1 " << Show(shot.At(kGeneral1X, kGeneralsFrameY))
                     << " general 2 " << Show(shot.At(kGeneral2X, kGeneralsFrameY)) << " general 4 "
                     << Show(shot.At(kGeneral4X, kGeneralsFrameY));
}

}  // namespace
