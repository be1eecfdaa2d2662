// The army window's member tab in the client's real window under a private X server: the player
// leads "Wolves" (army_record.hex), opens menu 7 and its member tab, which lists the members by
// name with their online marks (Beta online, Delta offline); the probe's screenshot and a
// capture of the X window are kept in the artefact folder. Skipped when Xvfb, libX11 or the
// TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The window's dark blue page, the online mark's green, the offline mark's grey.
// The page's blue-grey label board, on which its white and black texts read.
bool ArmyPage(const Rgb& c) { return c.b > c.r + 20 && c.g < 130; }
bool ArmyOnline(const Rgb& c) { return c.g > 150 && c.r < 150 && c.b < 150; }
bool ArmyOffline(const Rgb& c) { return c.r > 90 && c.r < 160 && c.g > 90 && c.g < 160 && c.b > 90 && c.b < 160; }

TEST(ArmyWindowX11, TheMemberTabShowsWhoIsOnline) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string record = "@" + (qvtest::SourceDir() / "tests/tools/ui_probe/army_record.hex").string();
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\nfeed 4118 " + record +
                               "\nframes 2\nopen 7\nframes 10\nclick 170 105\nframes 90\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "army_members.png", "army_members_x11.png",
          [&](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && ArmyPage(s.At(60, 300)) && ArmyOnline(s.At(73, 173)) &&
                   ArmyOffline(s.At(73, 194));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the member tab never showed: page " << Show(shot.At(60, 300)) << " Beta "
                     << Show(shot.At(73, 173)) << " Delta " << Show(shot.At(73, 194));
}

}  // namespace
