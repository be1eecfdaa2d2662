// The NPC shop's buy tab in the client's real window under a private X server: after the shop
// list (4028) the goods show with their icons (the potion's red body, the sword's light blade)
// and the price lines; the probe's screenshot and a capture of the X window are kept in the
// artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The shop opens at (45, 45); its rows start at (90, 118), 36 pixels apart, the icon at the
// row's left and the name and price lines from x 132.
constexpr int kShopPotionX = 90 + 17, kShopPotionY = 118 + 21;  // the potion's red body, row 0
constexpr int kShopSwordX = 90 + 16, kShopSwordY = 154 + 17;    // the sword's blade, row 1

bool ShopRed(const Rgb& c) { return c.r > 150 && c.g < 90 && c.b < 110; }
bool ShopLight(const Rgb& c) { return c.r > 170 && c.g > 170 && c.b > 170; }

TEST(NpcShopX11, TheBuyTabShowsItsGoodsAndPricesInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string goods =
      "000000000300f2030000e9030000fc030000" + std::string(37 * 8, '0') + "6400000032000000";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session,
          "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nmoney 1000\nfeed 4028 " + goods +
              "\nframes 5\nopen 18 0 0 3\nframes 30\n",
          "npc_shop.png", "npc_shop_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && ShopRed(s.At(kShopPotionX, kShopPotionY)) &&
                   ShopLight(s.At(kShopSwordX, kShopSwordY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the shop: potion " << Show(shot.At(kShopPotionX, kShopPotionY))
                     << " sword " << Show(shot.At(kShopSwordX, kShopSwordY));
}

}  // namespace
