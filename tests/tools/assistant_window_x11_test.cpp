// The assistant window's pages 1 and 3 in the client's real window under a private X server:
// the probe opens menu 55 and ticks page 1's hunting check box (its green tick on the inset box
// at 580,130), then shows page 3, whose board underlines the third tab in gold. The probe's
// screenshots and captures of the X window are kept in the artefact folder. Skipped when Xvfb,
// libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

constexpr const char* kAssistantOpen =
    "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nframes 2\nopen 55\nframes 30\n";

bool AssistTick(const Rgb& c) { return c.g > 180 && c.r < 160 && c.b < 160; }
bool AssistGold(const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 120; }

// Whether any pixel of the box is a tick's green.
bool AssistTickIn(const WindowShot& s, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (AssistTick(s.At(i, j))) return true;
  return false;
}

TEST(AssistantWindowX11, PageOneShowsItsTickedHuntingBox) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, std::string(kAssistantOpen) + "click 586 136\nframes 30\n", "assistant_page1.png",
          "assistant_page1_x11.png",
          [](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && AssistTickIn(s, 580, 130, 16, 16); }, &shot,
          &shown))
    return;
  ASSERT_TRUE(shown) << "page 1 never showed the tick: " << Show(shot.At(584, 140));
}

TEST(AssistantWindowX11, PageThreeShowsItsBoard) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  // The board of page n underlines its tab at x (n - 1) * 84 + 3 .. + 76, 27 below its top (540 + 26, 45 + 43).
  if (!qvtest::RunProbeInWindow(
          session, std::string(kAssistantOpen) + "click 775 104\nframes 30\n", "assistant_page3.png",
          "assistant_page3_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && AssistGold(s.At(566 + 171 + 30, 88 + 27)) &&
                   !AssistGold(s.At(566 + 3 + 30, 88 + 27));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "page 3's board never showed: third tab " << Show(shot.At(767, 115)) << " first tab "
                     << Show(shot.At(599, 115));
}

}  // namespace
