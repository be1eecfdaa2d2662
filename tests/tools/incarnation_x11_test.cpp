// The incarnation card collection (menu 109) in the client's real window under a private X
// server, on the sample road's first character (entered by the automatic login), which owns
// cards 1, 2, 3 and 5: its first card chosen, the page shows that card's face in colour in its
// rank frame, the faces of cards it lacks in grey, and the card's bonus line in the list. The
// probe's screenshot and the X capture are kept in the artefact folder. Skipped when Xvfb,
// libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;

template <class Test>
int CardsPixels(const WindowShot& s, int x0, int y0, int x1, int y1, Test test) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += test(s.At(x, y)) ? 1 : 0;
  return n;
}

// The sample faces' skin, a non-grey pixel, a light text pixel.
bool CardsSkin(const Rgb& c) { return std::abs(c.r - 230) < 40 && std::abs(c.g - 190) < 40 && std::abs(c.b - 148) < 40; }
bool CardsColoured(const Rgb& c) { return !qvtest::Grey(c); }
bool CardsLight(const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; }

// The window opens 45 pixels left of its own place, so that its close button stays on the
// screen. The face of card 1 (owned) in the first cell, of card 6 (not owned) in the sixth, and the
// first bonus line of the list, with the empty row below it.
struct CardsCounts {
  int ownedSkin, unownedColoured, unownedFace, bonusLine, emptyRow;
};
CardsCounts CardsCount(const WindowShot& s) {
  return {CardsPixels(s, 77, 199, 123, 245, &CardsSkin), CardsPixels(s, 167, 305, 213, 351, &CardsColoured),
          CardsPixels(s, 167, 305, 213, 351, &CardsLight), CardsPixels(s, 643, 200, 745, 226, &CardsLight),
          CardsPixels(s, 643, 226, 745, 250, &CardsLight)};
}
bool CardsShown(const CardsCounts& c) {
  return c.ownedSkin > 300 && c.unownedColoured == 0 && c.unownedFace > 300 && c.bonusLine > 20 && c.emptyRow < 5;
}

TEST(IncarnationX11, TheCollectionShowsOwnedFacesInColourOthersGreyAndTheBonusLine) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "qvconfig player1 sample 1 1 2468\n"
      "road cards\n"
      "waitroad recv 2042 secpass=ok\n"
      "waitstate scene.current 1\n"
      "waitstate characters 2\n"
      "frames 5\n"
      "click 760 752\n"
      "frames 10\n"
      "click 874 715\n"
      "frames 10\n"
      "click 102 239\n"
      "frames 10\n"
      "move 500 700\n"
      "frames 5\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "incarnation_cards.png", "incarnation_cards_x11.png",
          [](const WindowShot& s) { return CardsShown(CardsCount(s)); }, &shot, &shown))
    return;
  const CardsCounts c = CardsCount(shot);
  ASSERT_TRUE(shown) << "owned face skin " << c.ownedSkin << " at " << qvtest::Show(shot.At(95, 225))
                     << ", unowned face coloured " << c.unownedColoured << " light " << c.unownedFace << " at "
                     << qvtest::Show(shot.At(189, 330)) << ", bonus line " << c.bonusLine << " empty row "
                     << c.emptyRow;
}

}  // namespace
