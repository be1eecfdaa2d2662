// The probe form of the form toolkit and the name box in the client's real window under a
// private X server: the probe opens its form (menu 85), lets it slide in, opens the name box
// (menu 24) over it and types a Big5 name; a capture of the X window shows the form's picture
// and buttons beside the name box with its field. Skipped when Xvfb, libX11 or the TrueType
// font is missing.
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

// The form (320 x 180 at 352,294) and its OK button (80 x 26 at 392,434); the name box
// (190 x 100 at 417,334) with its field picture at 442,371.
constexpr int kFormX = 365, kFormY = 466;
constexpr int kFormButtonX = 400, kFormButtonY = 440;
constexpr int kBoxX = 425, kBoxY = 420;
constexpr int kFieldX = 590, kFieldY = 380;
constexpr int kFormBesideX = 150, kFormBesideY = 400;

// The frames' bodies are a dark slate blue; a button's face pale; the field
// picture's inset is darker still.
bool Dark(const Rgb& c) { return c.r < 60 && c.g < 70 && c.b < 100 && c.b >= c.r; }
// The name box's board: the label boards' middle blue-grey, on which its white and black texts read.
bool LabelBoard(const Rgb& c) { return c.r >= 60 && c.r < 120 && c.g >= 80 && c.g < 140 && c.b > c.r + 25; }
// The confirm button's face (Btn05): pale and warm, redder than it is blue.
bool FormFace(const Rgb& c) { return c.r >= 190 && c.g >= 180 && c.b >= 150 && c.r > c.b; }

TEST(FormX11, ProbeFormAndNameBoxInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session,
          "nologin\nconnect\nregister 85 form\nopen 85\nframes 30\nnamebox open 1\nframes 3\ntype \"名字\"\n"
          "frames 10\n",
          "form_probe.png", "form_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Dark(s.At(kFormX, kFormY)) &&
                   FormFace(s.At(kFormButtonX, kFormButtonY)) && LabelBoard(s.At(kBoxX, kBoxY)) &&
                   !Black(s.At(kFormBesideX, kFormBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the form and the name box: form " << Show(shot.At(kFormX, kFormY))
                     << " button " << Show(shot.At(kFormButtonX, kFormButtonY)) << " box "
                     << Show(shot.At(kBoxX, kBoxY)) << " field " << Show(shot.At(kFieldX, kFieldY)) << " beside "
                     << Show(shot.At(kFormBesideX, kFormBesideY));
}

}  // namespace
