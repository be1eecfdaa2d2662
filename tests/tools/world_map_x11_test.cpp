// The world map in the client's real window under a private X server: the overview's land, the
// first place's marker and the frame show, and both the probe's screenshot and a capture of the
// X window are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is
// missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The map opens at (0, 0); the sample game's stage 1 sits at (420, 380), 40 x 30, with the
// marker of type 1 centred on it.
constexpr int kLandX = 200, kLandY = 300;
constexpr int kMarkerX = 440, kMarkerY = 398;
constexpr int kMapFrameX = 4, kMapFrameY = 300;

// The land, dark enough under the red place names.
bool Land(const Rgb& c) { return c.g > c.r && c.g > c.b && c.g > 25; }
bool Marker(const Rgb& c) { return c.r > 140 && c.g > 150 && c.b > 110; }
bool Frame(const Rgb& c) { return c.b > c.r && c.b > 30 && c.r < 60; }

TEST(WorldMapX11, TheMapShowsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nopen 80\nframes 30\n", "world_map.png",
          "world_map_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Land(s.At(kLandX, kLandY)) && Marker(s.At(kMarkerX, kMarkerY)) &&
                   Frame(s.At(kMapFrameX, kMapFrameY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the map: land " << Show(shot.At(kLandX, kLandY)) << " marker "
                     << Show(shot.At(kMarkerX, kMarkerY)) << " frame " << Show(shot.At(kMapFrameX, kMapFrameY));
}

}  // namespace
