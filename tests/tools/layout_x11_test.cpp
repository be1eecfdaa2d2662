// The assistant's first page, built from the sample game's layout file, in the client's real
// window under a private X server: the probe enters the world and opens menu 55; a capture of
// the X window shows the board with the page's drop slots (the layout's slot picture, a dark
// inset) and its combo's framed box. Skipped when Xvfb, libX11 or the TrueType font is missing.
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

// Page 1 sits on the board's corner (540,45): its first skill slot (36 x 36) at 580,205, the
// board's body beside it at 560,300, the world left of the board at 300,400.
constexpr int kSlotX = 598, kSlotY = 223;
constexpr int kBoardX = 560, kBoardY = 300;
constexpr int kWorldX = 300, kWorldY = 400;

bool SameColour(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool Inset(const Rgb& c) { return c.r < 40 && c.g < 40 && c.b < 60; }

TEST(LayoutX11, AssistantPageFromTheLayoutFileInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nframes 2\nopen 55\nframes 30\n",
          "layout_probe.png", "layout_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Inset(s.At(kSlotX, kSlotY)) &&
                   !SameColour(s.At(kSlotX, kSlotY), s.At(kBoardX, kBoardY)) && !Black(s.At(kWorldX, kWorldY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the assistant's page: slot " << Show(shot.At(kSlotX, kSlotY))
                     << " board " << Show(shot.At(kBoardX, kBoardY)) << " world " << Show(shot.At(kWorldX, kWorldY));
}

}  // namespace
