// The message box in the client's real window under a private X server: the probe opens a
// question box, and a capture of the X window shows its frame and buttons over the start picture.
// Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Show;
namespace fs = std::filesystem;

// The sample game's box (320 x 180, centred on the 1024 x 768 client area at 352,294) and what
// it shows where: its dark frame, the OK button's face, the start picture beside it.
constexpr int kMsgFrameX = 372, kMsgFrameY = 454;
constexpr int kMsgButtonX = 454, kMsgButtonY = 428;
constexpr int kMsgBesideX = 150, kMsgBesideY = 400;

// The frame's body is a dark slate blue; the button's face pale.
bool MsgDark(const Rgb& c) { return c.r < 60 && c.g < 70 && c.b < 100 && c.b >= c.r; }
// The confirm button's face (Btn05): pale and warm, redder than it is blue.
bool MsgFace(const Rgb& c) { return c.r >= 190 && c.g >= 180 && c.b >= 150 && c.r > c.b; }

TEST(MessageBoxX11, QuestionBoxInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nmsgbox 75 3 \"Leave the game now? Your place is kept on the server.\"\nframes 10\n",
          "message_box_probe.png", "message_box_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && MsgDark(s.At(kMsgFrameX, kMsgFrameY)) &&
                   MsgFace(s.At(kMsgButtonX, kMsgButtonY)) && !Black(s.At(kMsgBesideX, kMsgBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the box: frame " << Show(shot.At(kMsgFrameX, kMsgFrameY)) << " button "
                     << Show(shot.At(kMsgButtonX, kMsgButtonY)) << " beside "
                     << Show(shot.At(kMsgBesideX, kMsgBesideY));
}

}  // namespace
