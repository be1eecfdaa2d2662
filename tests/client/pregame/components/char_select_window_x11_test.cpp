// The component character select (window 10005) in the client's real window under a private X
// server: three sample characters, the first chosen. Its panel frame is bright, the other two
// dimmed, the figures stand above the panels and the six buttons are in the right column. Both
// the probe's screenshot and the X window's capture are kept among the test artefacts. Skipped
// when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Show;

constexpr int kFrameY = 370;                             // the panels' top border
constexpr int kFirstFrameX = 120, kSecondFrameX = 402;   // on the first and second panel
constexpr int kFigureX = 150, kFigureY = 300;            // the first slot's figure (its shirt)
constexpr int kButtonX = 937, kButtonY = 398;            // the enter button's face
constexpr int kAboveX = 500, kAboveY = 200;              // the backdrop above the panels

bool BrightGold(const Rgb& c) { return c.r > 110 && c.g > 90 && c.b < 90 && c.r > c.b + 40; }
bool DimGold(const Rgb& c) { return c.r > 40 && c.r < 100 && c.g > 30 && c.b < 50; }
bool Shirt(const Rgb& c) { return c.b > 180 && c.r < 90; }
// A captioned button's face: pale, under its black caption.
bool Face(const Rgb& c) { return c.r > 200 && c.g > 190 && c.b > 170; }

TEST(KmwndCharSelectX11, ThreeSlotsAndTheButtonsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "kmwnd\nnologin\nconnect\ncharselect component\nwaitstate kcharsel.step 1\nframes 40\n",
          "kmwnd_char_select_probe.png", "kmwnd_char_select_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && BrightGold(s.At(kFirstFrameX, kFrameY)) &&
                   DimGold(s.At(kSecondFrameX, kFrameY)) && Shirt(s.At(kFigureX, kFigureY)) &&
                   Face(s.At(kButtonX, kButtonY)) && !Black(s.At(kAboveX, kAboveY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed character select: first frame "
                     << Show(shot.At(kFirstFrameX, kFrameY)) << " second frame "
                     << Show(shot.At(kSecondFrameX, kFrameY)) << " figure " << Show(shot.At(kFigureX, kFigureY))
                     << " button " << Show(shot.At(kButtonX, kButtonY)) << " above "
                     << Show(shot.At(kAboveX, kAboveY));
}

}  // namespace
