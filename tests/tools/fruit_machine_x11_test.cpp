// The fruit machine in the client's real window under a private X server: the machine's board
// and its ring of lamps show, and both the probe's screenshot and a capture of the X window are
// kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The machine opens at (0, 40) of the 1024 x 768 client area.
constexpr int kLampX = 486 + 35, kLampY = 40 + 28 + 45;  // lamp 0's symbol (4: a purple square)
constexpr int kStartX = 707 + 10, kStartY = 40 + 383 + 30;  // the start cell's red face
constexpr int kFruitBoardX = 20, kFruitBoardY = 40 + 60;    // the board's wood

bool Purple(const Rgb& c) { return c.r > 100 && c.b > 140 && c.g < 110; }
// The start cell's red face, light enough for its dark caption.
bool Red(const Rgb& c) { return c.r > 150 && c.r > c.g + 40 && c.r > c.b + 60; }
bool Wood(const Rgb& c) { return c.r > c.g && c.g > c.b && c.r > 50; }

TEST(FruitMachineX11, TheMachineShowsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nconnect\nmoney 10000\nopen 14 2 7\nframes 30\n", "fruit_machine.png",
          "fruit_machine_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Purple(s.At(kLampX, kLampY)) && Red(s.At(kStartX, kStartY)) &&
                   Wood(s.At(kFruitBoardX, kFruitBoardY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the machine: lamp " << Show(shot.At(kLampX, kLampY)) << " start "
                     << Show(shot.At(kStartX, kStartY)) << " board " << Show(shot.At(kFruitBoardX, kFruitBoardY));
}

}  // namespace
