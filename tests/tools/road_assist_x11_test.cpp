// The assistant's coloured lines in the client's real window under a private X server: on the
// assistant's road (tests/tools/ui_probe/road_assist_party.scn) the player joins the village
// chief's party, the chief says "gsdz" on the team channel and the player's assistant confirms
// with its yellow line "隊伍命令->跟隨隊長!" in the chat. Both the probe's screenshot and the X
// capture are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is
// missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;

// Kind 1 of the assistant's lines: 0xFFE8 of RGB565.
bool RoadAssistYellow(const Rgb& c) { return c.r > 220 && c.g > 220 && c.b > 40 && c.b < 110; }

// Only the chat's lines count (the frame's lower middle, 270..715 x 615..768 of the 1024 x 768
// game screen, scaled to the window): the target ring under a monster is yellow too.
int RoadAssistCount(const WindowShot& s) {
  int n = 0;
  for (int y = s.h * 615 / 768; y < s.h; ++y)
    for (int x = s.w * 270 / 1024; x < s.w * 715 / 1024; ++x)
      n += RoadAssistYellow(s.At(x, y)) ? 1 : 0;
  return n;
}

TEST(RoadAssistX11, TheChiefsCodeWordShowsTheAssistantsLine) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "road assist\n"
      "waitroad recv 7\n"
      "waitstate login.step 2\n"
      "type \"player1\"\nkey Enter\ntype \"sample\"\nkey Enter\n"
      "waitroad recv 2001 password=ok\n"
      "waitstate login.step 18\nframes 30\nkey Enter\n"
      "waitstate charsel.step 2\nkey Enter\n"
      "waitstate charsel.step 38\ntype \"2468\"\nkey Enter\n"
      "waitstate scene.current 1\n"
      "waitstate characters 3\n"
      "waitstate characters.arrived 1\n"
      "attack 100000001\nwaitstate foe.hp 65\nframes 60\n"
      "attack 100000001\nwaitstate foe.hp 30\nframes 60\n"
      "attack 100000001\nwaitstate foe.hp -1\n"
      "waitroad send 4060\nframes 3\nmove 512 12\nframes 2\nkey enter\n"
      "waitroad send 4044 len=34\n"
      "frames 10\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "road_assist.png", "road_assist_x11.png",
          [](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && RoadAssistCount(s) > 20; }, &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the assistant's line: yellow pixels " << RoadAssistCount(shot);
}

}  // namespace
