// The levelling pair of the NPC services in the client's real window under a private X server:
// the robot's level-up option of the service shop opens the card list (menu 29, left) and the
// level-up choices (menu 30, right); the charm card chosen on the left lists its target card and
// material on the right. The probe's screenshot and a capture of the X window are kept in the
// artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// Pixels near `want` (each channel within 40) in the box.
int NpcSvcPixels(const WindowShot& s, int x0, int y0, int x1, int y1, Rgb want) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = s.At(x, y);
      n += std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40;
    }
  return n;
}

TEST(NpcServicesX11, TheLevellingPairShowsTheChosenCardAndItsTargetSideBySide) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string scenario =
      "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nmoney 1000\nbag 0 2203 1\nbag 1 48725 1\nframes 2\n"
      "feed 4048 050000003d000000\nframes 5\nclick 235 331\nframes 5\nclick 150 170\nframes 3\nmove 500 700\n"
      "frames 10\n";
  // The charm card's yellow disc in the left list's first row, the target card's cyan one in
  // the right list's first row.
  const Rgb yellow{200, 170, 60}, cyan{60, 200, 200};
  auto good = [&](const WindowShot& s) {
    return NpcSvcPixels(s, 90, 154, 130, 190, yellow) > 150 && NpcSvcPixels(s, 645, 154, 685, 190, cyan) > 150;
  };
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(session, scenario, "npc_levelling.png", "npc_levelling_x11.png", good, &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "left " << NpcSvcPixels(shot, 90, 154, 130, 190, yellow) << " at " << Show(shot.At(110, 172))
                     << ", right " << NpcSvcPixels(shot, 645, 154, 685, 190, cyan) << " at " << Show(shot.At(665, 172));
}

}  // namespace
