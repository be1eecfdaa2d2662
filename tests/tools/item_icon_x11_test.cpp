// A +15 sword in the client's real window under a private X server: the icon and the golden
// ring of its glow show, and both the probe's screenshot and a capture of the X window are kept
// in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The icon's top-left corner; its middle, where the glow is centred, is 17 pixels in.
constexpr int kIconX = 480, kIconY = 300, kMiddleX = kIconX + 17, kMiddleY = kIconY + 17;

bool Golden(const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 170 && c.r > c.b + 40; }
// The glow's first layer is a ring 14 to 21 pixels from the middle.
bool RingShows(const WindowShot& s) {
  for (int dx = 13; dx <= 22; ++dx)
    if (Golden(s.At(kMiddleX + dx, kMiddleY)) || Golden(s.At(kMiddleX - dx, kMiddleY))) return true;
  return false;
}
bool IconShows(const WindowShot& s) {
  const Rgb c = s.At(kIconX + 2, kIconY + 2);  // the icon's dark frame
  return c.r < 120 && c.g < 120 && c.b < 140;
}

TEST(ItemIconX11, AnEnhancedSwordGlowsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nicon 1001 15 0 480 300\nframes 20\n", "item_icon_glow.png", "item_icon_glow_x11.png",
          [](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && RingShows(s) && IconShows(s); }, &shot,
          &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the glowing icon: middle " << Show(shot.At(kMiddleX, kMiddleY))
                     << " right of it " << Show(shot.At(kMiddleX + 16, kMiddleY)) << " frame "
                     << Show(shot.At(kIconX + 2, kIconY + 2));
}

}  // namespace
