// The skill window and a chat room with a line in the client's real window under a private X
// server: menu 4 shows its frame and a learned skill's icon; menu 13, once the room is
// confirmed, shows a member's line under his portrait. The probe's screenshots and captures of
// the X window are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font
// is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The frames' gold edge, the road skill 603's icon (a light blue oval), a built-in face's skin.
bool SkillGold(const Rgb& c) { return c.r > 150 && c.g > 110 && c.b < 110; }
bool SkillIcon(const Rgb& c) { return c.g > 150 && c.b > 150 && c.r < 170; }
bool RoomSkin(const Rgb& c) { return c.r > 170 && c.g > 130 && c.b < c.g && c.r > c.b + 40; }

TEST(SkillRoomX11, TheSkillWindowShowsALearnedSkillsIcon) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "nologin\nconnect\nscene 1 1\nown 1001 512 448\nskilllevel 603 2\nskilllevel 605 1\nmerit 500\nframes 2\n"
      "open 4\nframes 60\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "skill_window.png", "skill_window_x11.png",
          [&](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && SkillGold(s.At(48, 145)) && SkillIcon(s.At(127, 205));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the skill window: edge " << Show(shot.At(48, 145)) << " icon "
                     << Show(shot.At(127, 205));
}

TEST(SkillRoomX11, ARoomShowsAMembersLineUnderHisPortrait) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  // The room "tea" confirmed with the player as host, then a line from character 7 (class 1).
  const std::string confirmed = "e9030000" "00000000" "746561" + std::string(36, '0');
  const std::string line = "07000000" "01" "00" "00000000" "e007" "426f62" + std::string(36, '0') + "6869" "00";
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1001 512 448\nframes 2\nopen 13\nframes 30\nfeed 4053 " +
                               confirmed + "\nframes 5\nfeed 4045 " + line + "\nframes 60\n";
  WindowShot shot;
  bool shown = false;
  // The message's four lines follow the room's notice (one or two lines, as its text wraps): its
  // portrait stands left of them.
  const auto face = [](const WindowShot& s) { return RoomSkin(s.At(666, 173)) || RoomSkin(s.At(666, 189)); };
  if (!qvtest::RunProbeInWindow(
          session, commands, "chat_room.png", "chat_room_x11.png",
          [&](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && face(s); }, &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the room never showed the portrait: " << Show(shot.At(666, 173)) << " "
                     << Show(shot.At(666, 189));
}

}  // namespace
