// The component drawing widgets in the client's real window under a private X server: the probe
// shows window 10004 with a panel of every drawing widget, and a capture of the X window shows
// the button's face, the bar filled to three quarters, the toggle's black box and the scroll
// bar's track over the panel's frame. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Show;

// The gallery at (200, 150) of the 1024 x 768 client area, and its widgets' places.
constexpr int kWidgetButtonX = 240, kWidgetButtonY = 258;
constexpr int kBarX = 300, kBarY = 205;
constexpr int kBarBeyondX = 390, kBarBeyondY = 205;
constexpr int kBoxX = 228, kBoxY = 308;
constexpr int kTrackX = 688, kTrackY = 300;
constexpr int kBesideX = 150, kBesideY = 400;

// The captioned button's face (Btn01): pale and warm, redder than it is blue.
bool WidgetFace(const Rgb& c) { return c.r >= 190 && c.g >= 180 && c.b >= 150 && c.r > c.b; }
bool Red(const Rgb& c) { return c.r >= 130 && c.g < 110 && c.b < 110; }
bool Dark(const Rgb& c) { return c.r < 50 && c.g < 50 && c.b < 64; }

TEST(KmwndWidgetsX11, PanelOfEveryWidgetInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "kmwnd\nwidgets 200 150\nframes 10\n", "kmwnd_widgets_probe.png", "kmwnd_widgets_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && WidgetFace(s.At(kWidgetButtonX, kWidgetButtonY)) && Red(s.At(kBarX, kBarY)) &&
                   !Red(s.At(kBarBeyondX, kBarBeyondY)) && Black(s.At(kBoxX, kBoxY)) &&
                   Dark(s.At(kTrackX, kTrackY)) && !Black(s.At(kBesideX, kBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the widgets: button " << Show(shot.At(kWidgetButtonX, kWidgetButtonY))
                     << " bar " << Show(shot.At(kBarX, kBarY)) << " beyond the fill "
                     << Show(shot.At(kBarBeyondX, kBarBeyondY)) << " box " << Show(shot.At(kBoxX, kBoxY))
                     << " track " << Show(shot.At(kTrackX, kTrackY)) << " beside "
                     << Show(shot.At(kBesideX, kBesideY));
}

}  // namespace
