// A V38 window and the soft keyboard in the client's real window under a private X server: the
// probe opens the keyboard and the probe's framed list window, and a capture of the X window shows
// the list window's frame, the keyboard's keys and the start picture beside them. Both pictures
// are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/test_env.h"
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Show;

// The list window at 300,150 (320 x 400 frame; its cells from 330,240, its bar at 510,240) and
// the keyboard at the top-left corner (keys from 10,10, 20 x 20 each).
constexpr int kV38FrameX = 600, kV38FrameY = 500;
// The key's caption is random (a new layout each opening): any of these points of its face.
constexpr int kKeyPoints[][2] = {{13, 14}, {27, 26}, {13, 26}, {20, 20}};
constexpr int kKeyboardBesideX = 150, kKeyboardBesideY = 400;

// The list window's blue-grey label board, on which its white and black texts read.
bool V38Dark(const Rgb& c) { return c.r >= 60 && c.r < 120 && c.g >= 80 && c.g < 140 && c.b > c.r + 25; }
// The keys are light, a little blue (their digits are grey).
bool KeyboardFace(const Rgb& c) { return c.r >= 190 && c.g >= 190 && c.b >= c.r && c.b - c.r < 40; }
bool KeyFace(const WindowShot& s) {
  for (const auto& p : kKeyPoints)
    if (KeyboardFace(s.At(p[0], p[1]))) return true;
  return false;
}

TEST(V38KeyboardX11, ListWindowAndSoftKeyboardInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nopen 81\nregister 8 v38list\nopen 8\nframes 10\n", "v38_keyboard_probe.png",
          "v38_keyboard_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && V38Dark(s.At(kV38FrameX, kV38FrameY)) && KeyFace(s) &&
                   !Black(s.At(kKeyboardBesideX, kKeyboardBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed them: frame " << Show(shot.At(kV38FrameX, kV38FrameY)) << " key "
                     << Show(shot.At(kKeyPoints[0][0], kKeyPoints[0][1])) << " beside "
                     << Show(shot.At(kKeyboardBesideX, kKeyboardBesideY));
}

}  // namespace
