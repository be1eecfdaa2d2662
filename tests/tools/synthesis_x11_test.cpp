// The synthesis window beside its picker in the client's real window under a private X server:
// at the crafting NPC's entrance the synthesis option opens both, the picker's second tab shows
// the window's option panel, the item recipe lists the sword, and charm A 9941 chosen from its
// drop-down raises the rate bar by 20 percent (drawn to 80 of its 290 pixels). The probe's
// screenshot and a capture of the X window are kept in the artefact folder. Skipped when Xvfb,
// libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The rate bar of the synthesis window at (45, 45): its fill starts at (92, 474), 25 high.
constexpr int kBarLeft = 92, kBarTop = 478, kBarBottom = 494;

// Green fill pixels of the bar between x0 and x1.
int BarPixels(const WindowShot& s, int x0, int x1) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = kBarTop; y < kBarBottom; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = s.At(x, y);
      n += p.g > p.r + 40 && p.g > p.b + 30;
    }
  return n;
}

TEST(SynthesisX11, TheOptionPanelsCharmRaisesTheRateBarBesideThePicker) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string scenario =
      "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nmoney 1000\nbag 0 1040 4\nbag 1 1041 2\n"
      "bag 2 9941 1\nbag 3 1001 1\nfeed 4123 0300000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\nfeed 4125 0800000005000000\nframes 5\n"
      "click 235 331\nframes 5\nclick 896 103\nframes 3\nclick 780 200\nframes 3\nclick 190 125\nframes 3\n"
      "click 123 445\nframes 3\nclick 123 345\nframes 3\nmove 600 700\nframes 10\n";
  WindowShot shot;
  bool shown = false;
  // 60 % of the recipe and 20 of the charm: the fill reaches x 92 + 232, not much further.
  auto good = [](const WindowShot& s) { return BarPixels(s, kBarLeft, kBarLeft + 220) > 1500; };
  if (!qvtest::RunProbeInWindow(session, scenario, "synthesis_panel.png", "synthesis_panel_x11.png", good, &shot,
                                &shown))
    return;
  ASSERT_TRUE(shown) << "the bar never showed: " << BarPixels(shot, kBarLeft, kBarLeft + 220) << " pixels, at its start "
                     << Show(shot.At(kBarLeft + 10, kBarTop + 5));
  EXPECT_LT(BarPixels(shot, kBarLeft + 250, kBarLeft + 290), 40) << "the bar is drawn past the rate and the bonus";
}

}  // namespace
