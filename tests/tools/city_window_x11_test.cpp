// The city information window (menu 48) in the client's real window under a private X server:
// the player stands on stage 1 and opens the window, whose frame with its gold edge and its
// label boxes show; the probe's screenshot and a capture of the X window are kept in the
// artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The frame's gold edge (the sample game's frames: a gold line 3 pixels inside the border).
bool CityGoldEdge(const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 140; }

TEST(CityWindowX11, TheCityInformationWindowShowsItsFrame) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1001 512 448\nframes 2\nopen 48\nframes 20\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "city_info.png", "city_info_x11.png",
          [&](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && CityGoldEdge(s.At(48, 300)); }, &shot,
          &shown))
    return;
  ASSERT_TRUE(shown) << "the city window's frame never showed: edge " << Show(shot.At(48, 300));
}

}  // namespace
