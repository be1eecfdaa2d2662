// The world's HUD in the client's real window under a private X server: the status bar with its
// gauges, time strip and hot-key bar, the player's status icons above it, a party frame at the
// top left and a soldier frame at the top right, a damage number over the monster next to the
// player and the server's marquee at the top; the probe's screenshot and a capture of the X window are kept in the
// artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The status bar's dark panel (its chat rows near black), the world's green ground, the marquee's
// darkened sky band.
bool Panel(const Rgb& c) { return c.b >= c.r && c.r < 80 && c.g < 80; }
bool Ground(const Rgb& c) { return c.g > c.r && c.g > c.b; }
bool Band(const Rgb& c) { return c.b > c.r && c.b < 160; }
// The party frame's slate inside at the top left (no portrait in the sample game).
bool Slate(const Rgb& c) { return c.b > c.g && c.g >= c.r && c.b < 160; }

TEST(HudX11, TheFullHudShowsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string world = (qvtest::SourceDir() / "tests/tools/ui_probe/world_clicks_in.hex").string();
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nframes 2\nfeed 4018 @" + world +
                               "\nframes 2\nhotkey 0 2 1 3\nstatus 0x500021 0x8000001\nsoldierslot 0 5 120 75\n"
                               "feed 4059 e8030000e80300000000000000000100d0070000466172000000000000000000000000000000003c14000000\n"
                               "hit 100000001 1234\n"
                               "feed 4044 080000000000000000000040474d00000000000000000000000000000062616e6e6572207465787400\n"
                               "frames 120\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "hud_full.png", "hud_full_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Panel(s.At(512, 740)) && Ground(s.At(512, 500)) && Band(s.At(520, 16)) &&
                   Slate(s.At(27, 50));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the HUD: panel " << Show(shot.At(512, 740)) << " ground "
                     << Show(shot.At(512, 500)) << " marquee band " << Show(shot.At(200, 16))
                     << " party frame " << Show(shot.At(27, 50));
}

}  // namespace
