// The item tooltip in the client's real window under a private X server: the bank store is open
// with the sample sword in bag slot 3, the pointer rests on the sword's cell and the framed
// tooltip shows under the cell with the sword's name in the title colour. The probe's screenshot
// and a capture of the X window are kept in the artefact folder. Skipped when Xvfb, libX11 or
// the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The sword's cell (bag slot 3 of the bank store) and the title band of its tooltip below it.
constexpr int kCellX = 205, kCellY = 144;
constexpr int kTitleLeft = 150, kTitleRight = 270, kTitleTop = 160, kTitleBottom = 184;

// Pixels of the title's cyan glyphs (RGB565 0x5FFF).
int TitlePixels(const WindowShot& s) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = kTitleTop; y < kTitleBottom; ++y)
    for (int x = kTitleLeft; x < kTitleRight; ++x) {
      const Rgb p = s.At(x, y);
      n += p.r > 60 && p.r < 120 && p.g > 230 && p.b > 230;
    }
  return n;
}

TEST(ItemTipX11, RestingOnTheSwordShowsItsTooltip) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string scenario = "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nbag 3 1001 1\nframes 2\n"
                               "feed 4088 0100000001000000\nframes 3\nmove " +
                               std::to_string(kCellX) + " " + std::to_string(kCellY) + "\nframes 20\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(session, scenario, "item_tip_sword.png", "item_tip_sword_x11.png",
                                [](const WindowShot& s) { return TitlePixels(s) > 20; }, &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the sword's tooltip: title pixels " << TitlePixels(shot)
                     << ", at the title " << Show(shot.At(kCellX, kTitleTop + 10));
}

}  // namespace
