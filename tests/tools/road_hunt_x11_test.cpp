// The assistant fighting in the client's real window under a private X server: the road's second
// character hunts stage 1 (tests/tools/ui_probe/road_hunt.scn) and, while it casts on a monster,
// the window shows the world with the assistant's coloured chat lines (the approach report in
// orange, the target and skill notes in yellow). Both the probe's screenshot and the X capture
// are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;

// The chat colours of the assistant's lines: kind 3 (0xFC63) and kind 1 (0xFFE8) of RGB565.
bool RoadHuntOrange(const Rgb& c) { return c.r > 220 && c.g > 110 && c.g < 170 && c.b < 70; }
bool RoadHuntYellow(const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 40 && c.b < 110; }

int RoadHuntCount(const WindowShot& s, bool (*colour)(const Rgb&)) {
  int n = 0;
  for (const Rgb& c : s.px) n += colour(c) ? 1 : 0;
  return n;
}

TEST(RoadHuntX11, TheAssistantFightsWithItsChatLinesShowing) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "huntprofile Gamma\n"
      "qvconfig player1 sample 1 2 2468\n"
      "road\n"
      "waitroad recv 2042 secpass=ok\n"
      "waitstate scene.current 1\n"
      "skilllevel 1 1\n"
      "skilllevel 4 1\n"
      "waitroad send 4018\n"
      "waitroad 2 send 4011\n"
      "frames 10\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "road_hunt.png", "road_hunt_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && RoadHuntCount(s, &RoadHuntOrange) > 20 &&
                   RoadHuntCount(s, &RoadHuntYellow) > 20;
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the assistant's chat lines: orange pixels "
                     << RoadHuntCount(shot, &RoadHuntOrange) << ", yellow " << RoadHuntCount(shot, &RoadHuntYellow);
}

}  // namespace
