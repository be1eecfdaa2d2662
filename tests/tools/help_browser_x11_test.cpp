// The help browser's detail in the client's real window under a private X server: the first
// page's ninth button opens the village record, and its first item's texts show wrapped in their
// colours: the first line's coloured words beside white ones, the next line white. The probe's
// screenshot and a capture of the X window are kept in the artefact folder. Skipped when Xvfb,
// libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;

// The text panel's first two lines (the detail at x 540, y 40; lines from (78, 336), 18 apart).
constexpr int kLineLeft = 618, kLineRight = 860, kFirstTop = 376, kSecondTop = 394, kLineHeight = 16;

bool HelpColoured(const Rgb& c) {
  const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi > 120 && hi - lo > 80;
}
bool HelpWhite(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

template <class Test>
bool HelpAnyIn(const WindowShot& s, int top, Test test) {
  for (int y = top; y < top + kLineHeight; ++y)
    for (int x = kLineLeft; x < kLineRight; ++x)
      if (test(s.At(x, y))) return true;
  return false;
}

TEST(HelpBrowserX11, TheDetailShowsWrappedColouredTextInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nconnect\nopen 85\nframes 20\nclick 170 476\nframes 20\nclick 630 142\nframes 30\n",
          "help_detail.png", "help_detail_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && HelpAnyIn(s, kFirstTop, HelpColoured) &&
                   HelpAnyIn(s, kFirstTop, HelpWhite) && HelpAnyIn(s, kSecondTop, HelpWhite) &&
                   !HelpAnyIn(s, kSecondTop, HelpColoured);
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the detail never showed its coloured first line and white second line";
}

}  // namespace
