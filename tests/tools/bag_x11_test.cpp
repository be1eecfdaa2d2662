// The bag in the client's real window under a private X server: the potion's icon, an enhanced
// sword with its +level mark, the locked rows past the usable slots drawn grey and the tool
// buttons show; the probe's screenshot and a capture of the X window are kept in the artefact
// folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The bag opens at (518, 45); its cells start at (572, 137), 37 pixels apart.
constexpr int kPotionX = 572 + 17, kPotionY = 137 + 21;      // the potion's red body in slot 0
constexpr int kLockedX = 572 + 9 * 37 + 10, kLockedY = 137 + 9 * 37 + 10;  // slot 99, locked
constexpr int kTrashX = 813 + 12, kTrashY = 498 + 12;        // the trash can's white bin

bool BagRed(const Rgb& c) { return c.r > 150 && c.g < 90 && c.b < 110; }
bool BagGrey(const Rgb& c) { return c.r > 100 && c.r < 170 && c.g > 100 && c.g < 170 && c.b > 100 && c.b < 170; }
bool BagLight(const Rgb& c) { return c.r > 180 && c.g > 180 && c.b > 180; }

TEST(BagX11, TheBagWithItemsALockedRowAndItsButtonsShowsInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session,
          "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nbagslots 95\nbag 0 1010 5\nbag 1 1001 1 7\n"
          "open 3\nframes 30\n",
          "bag.png", "bag_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && BagRed(s.At(kPotionX, kPotionY)) && BagGrey(s.At(kLockedX, kLockedY)) &&
                   BagLight(s.At(kTrashX, kTrashY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the bag: potion " << Show(shot.At(kPotionX, kPotionY)) << " locked "
                     << Show(shot.At(kLockedX, kLockedY)) << " trash " << Show(shot.At(kTrashX, kTrashY));
}

}  // namespace
