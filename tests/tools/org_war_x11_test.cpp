// The organisation war overview (menu 69) in the client's real window under a private X server, on
// the sample road's first character (entered by the automatic login) talking with the road's
// organisation-war NPC: its picture and the schedule with both sides of every slot, each side
// box with its pledge frame (the third slot's Hawks and Tigers side by side). The probe's
// screenshot and the X capture are kept in the artefact folder. Skipped when Xvfb, libX11 or the
// TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The sample game's frames: a gold line.
bool OrgWarGold(const Rgb& c) { return c.r > 180 && c.g > 140 && c.b < 140; }

TEST(OrgWarX11, TheOverviewShowsBothSidesOfASlot) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "qvconfig player1 sample 1 1 2468\n"
      "road org\n"
      "waitroad recv 2042 secpass=ok\n"
      "waitstate scene.current 1\n"
      "waitstate characters 4\n"
      "frames 5\n"
      "attack 100002401\n"
      "waitroad send 4167\n"
      "frames 10\n"
      "click 235 365\n"
      "frames 30\n";
  WindowShot shot;
  bool shown = false;
  // The pledge frames of the third slot's two sides: side A's at x 479, side B's at x 784.
  if (!qvtest::RunProbeInWindow(
          session, commands, "org_war_overview.png", "org_war_overview_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && OrgWarGold(s.At(479, 375)) && OrgWarGold(s.At(784, 375));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the overview never showed both sides: side A " << Show(shot.At(479, 375)) << " side B "
                     << Show(shot.At(784, 375));
}

}  // namespace
