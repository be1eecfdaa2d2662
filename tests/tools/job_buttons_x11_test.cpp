// Character creation's sparkling job button in the client's real window under a private X
// server: with the sample game's offer (set-value record 4, value 5) only the job-6 button
// stands above the four job buttons, with its caption and the yellow and white dots drifting
// around it; the probe's screenshot and a capture of the X window are kept in the artefact
// folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The dots are bright yellow or white; nothing else that bright stands beside the button.
bool JobSparkleBright(const Rgb& c) { return c.r > 200 && c.g > 200; }
// The captioned button's face (Btn01): pale and warm, redder than it is blue.
bool JobButtonFace(const Rgb& c) { return c.r >= 190 && c.g >= 180 && c.b >= 150 && c.r > c.b; }

// Bright dot pixels around the job-6 button (40, 355, 100 x 30) but outside it, where its
// caption is.
int JobSparklesAround(const WindowShot& s) {
  int n = 0;
  for (int y = 320; y < 420; ++y)
    for (int x = 10; x < 180; ++x)
      if ((x < 40 || x >= 140 || y < 355 || y >= 385) && JobSparkleBright(s.At(x, y))) ++n;
  return n;
}

TEST(JobButtonsX11, CreationShowsTheSparklingJobSixButton) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "nologin\nconnect\ncharselect empty 2\nframes 60\nkey enter\nframes 30\ntype \"1234\"\nkey enter\n"
      "waitstate create.step 14\nwaitsent 2018\nreply 2019 000000000500040006000300070005000100\nwaitsent 2020\n"
      "reply 2021 000000006400640032003200000900\nwaitsent 2044\nreply 2045 010200\nwaitstate create.step 2\n"
      "frames 30\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "job_buttons.png", "job_buttons_x11.png",
          [&](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && JobButtonFace(s.At(45, 358)) && JobSparklesAround(s) > 0;
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the sparkling button: face " << Show(shot.At(45, 358))
                     << ", bright dot pixels " << (shot.w >= 1024 ? JobSparklesAround(shot) : -1);
}

}  // namespace
