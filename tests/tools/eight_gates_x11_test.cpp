// The eight-gates ring (menu 100) in the client's real window under a private X server: kind 1
// with five gates opened (levels 4, 6, 15, 20, 9) and three closed; an opened gate shows its lit
// picture, a closed one the dark socket. The probe's screenshot and a capture of the X window are
// kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The ring at (63, 45): the first gate (opened) and the sixth (closed), each 18 x 18.
constexpr int kOpenGateX = 261, kOpenGateY = 202, kClosedGateX = 304, kClosedGateY = 307;

bool GateLit(const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 170; }
bool GateDark(const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 100; }

TEST(EightGatesX11, TheRingShowsOpenedAndClosedGatesInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(session,
                                "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nbag 3 26117 2\nframes 2\n"
                                "feed 3297 010004060f1409ffffff50c30000c800\nfeed 3300 01551d0000\nframes 2\n"
                                "open 100\nframes 60\n",
                                "eight_gates_ring.png", "eight_gates_ring_x11.png",
                                [](const WindowShot& s) {
                                  return s.w >= 1024 && s.h >= 768 && GateLit(s.At(kOpenGateX, kOpenGateY)) &&
                                         GateDark(s.At(kClosedGateX, kClosedGateY));
                                },
                                &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the ring: opened gate " << Show(shot.At(kOpenGateX, kOpenGateY))
                     << " closed gate " << Show(shot.At(kClosedGateX, kClosedGateY));
}

}  // namespace
