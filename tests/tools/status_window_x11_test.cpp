// The character status window in the client's real window under a private X server: the
// player at level 120 with the sword worn opens menu 2, which shows the page, the player's face
// and the sword in its slot; the probe's screenshot and a capture of the X window are kept in
// the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The page's dark blue body, the built-in face's skin, the sword's bright blade.
// The page's pale title plate, under its dark title.
bool StatusPage(const Rgb& c) { return c.r > 170 && c.g > 160 && c.b > 120; }
bool StatusSkin(const Rgb& c) { return c.r > 170 && c.g > 130 && c.b < c.g && c.r > c.b + 40; }
bool StatusBlade(const Rgb& c) { return c.r > 150 && c.g > 150 && c.b > 150; }

TEST(StatusWindowX11, ThePageShowsThePortraitAndTheSwordInItsSlot) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const auto hex = [](const char* name) { return "@" + (qvtest::SourceDir() / "tests/tools/ui_probe" / name).string(); };
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1001 512 448\nframes 2\nfeed 4063 " +
                               hex("status_record_120.hex") + "\nfeed 4046 " + hex("status_sword_worn.hex") +
                               "\nframes 2\nopen 2\nframes 90\n";
  WindowShot shot;
  bool shown = false;
  const auto blade = [](const WindowShot& s) {
    return StatusBlade(s.At(483, 347)) || StatusBlade(s.At(484, 347)) || StatusBlade(s.At(485, 346));
  };
  if (!qvtest::RunProbeInWindow(
          session, commands, "status_window.png", "status_window_x11.png",
          [&](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && StatusPage(s.At(300, 60)) && StatusSkin(s.At(128, 147)) && blade(s);
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the status page: page " << Show(shot.At(300, 60)) << " face "
                     << Show(shot.At(128, 147)) << " sword " << Show(shot.At(484, 347));
}

}  // namespace
