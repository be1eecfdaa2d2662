// The soldier window in the client's real window under a private X server, on the sample road's
// first character (entered by the automatic login): Alt+D shows the formation page with the four
// soldiers placed on the grid (their faces) and the empty places filled green; with server mode
// 1 and level 200 the second tab shows the equipment page, its soldiers' faces and the open slots
// filled green. Both the probe's screenshot and the X capture are kept in the artefact folder.
// Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The sample NPC face's skin (the middle of its 34-pixel picture) and the 0x0400 fill (RGB565 green, blended over the page) of an
// empty place or open slot.
bool SoldierSkin(const Rgb& c) { return c.r > 170 && c.g > 130 && c.b < c.g && c.r > c.b + 40; }
bool SoldierGreen(const Rgb& c) { return c.g > 60 && c.g > c.r + 40 && c.g > c.b + 40; }

std::string SoldierRoadCommands(const std::string& before, const std::string& after) {
  return "qvconfig player1 sample 1 1 2468\n"
         "road\n"
         "waitroad recv 2042 secpass=ok\n"
         "waitstate scene.current 1\n"
         "waitroad send 4094\n"
         "frames 10\n" +
         before + "keydown alt\nframes 1\nkey d\nkeyup alt\nframes 60\n" + after;
}

TEST(SoldierWindowX11, TheFormationPageShowsTheSoldiersPlaced) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  // Formation 1: place 0 at (181, 365), the empty place 4 at (253, 401).
  if (!qvtest::RunProbeInWindow(
          session, SoldierRoadCommands("", ""), "soldier_formation.png", "soldier_formation_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && SoldierSkin(s.At(197, 380)) && SoldierGreen(s.At(270, 418));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the formation page never showed its soldiers: place 0 " << Show(shot.At(197, 380))
                     << " place 4 " << Show(shot.At(270, 418));
}

TEST(SoldierWindowX11, TheEquipmentPageShowsTheSoldiersAndTheirOpenSlots) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  // Tab 52 at (171, 92); the first row's face at (96, 241) and its first slot at (152, 241).
  if (!qvtest::RunProbeInWindow(
          session, SoldierRoadCommands("servermode 1\nlevel 200\n", "click 234 103\nframes 30\n"),
          "soldier_equipment.png", "soldier_equipment_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && SoldierSkin(s.At(112, 256)) && SoldierGreen(s.At(169, 258));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the equipment page never showed: face " << Show(shot.At(112, 256)) << " slot "
                     << Show(shot.At(169, 258));
}

}  // namespace
