// The auction window in the client's real window under a private X server: a category page of
// nine potions arrives (4185) and its rows show their red potion icons beside the sell panel,
// whose fee rows show their gold coins. The probe's screenshot and a capture of the X window
// are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The first row's potion icon (the row at (55, 133), the icon 7 pixels in) and the first fee
// row's coin of the sell panel.
constexpr int kAuctionPotionX = 79, kAuctionPotionY = 161, kCoinX = 641, kCoinY = 325;

bool AuctionRed(const Rgb& c) { return c.r > 150 && c.g < 110 && c.b < 110; }
bool AuctionGold(const Rgb& c) { return c.r > 90 && c.r > c.b + 30 && c.g > c.b; }

void AuctionPut(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A first page of category 1 holding nine potion offers, as hex.
std::string AuctionPageHex() {
  std::vector<std::uint8_t> b(14, 0);
  AuctionPut(b, 2, 1, 2);
  AuctionPut(b, 4, 9, 2);
  AuctionPut(b, 10, 1, 4);
  for (std::uint32_t k = 0; k < 9; ++k) {
    std::vector<std::uint8_t> offer(285, 0);
    AuctionPut(offer, 0, 100 + k, 4);
    AuctionPut(offer, 54, 100 + 10 * k, 4);
    AuctionPut(offer, 85 + 25, 1010, 2);
    AuctionPut(offer, 85 + 31, 1 + k, 2);
    b.insert(b.end(), offer.begin(), offer.end());
  }
  std::string hex;
  char two[3];
  for (std::uint8_t v : b) {
    std::snprintf(two, sizeof two, "%02x", v);
    hex += two;
  }
  return hex;
}

TEST(AuctionWindowX11, ACategoryPageAndTheSellPanelShowInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  qvtest::TempDir tmp;
  const std::string page = tmp.Write("page.hex", AuctionPageHex()).string();
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, "nologin\nconnect\nopen 22\nframes 30\nfeed 4185 @" + page + "\nframes 60\n", "auction_window.png",
          "auction_window_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && AuctionRed(s.At(kAuctionPotionX, kAuctionPotionY)) &&
                   AuctionGold(s.At(kCoinX, kCoinY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the page and the sell panel: potion "
                     << Show(shot.At(kAuctionPotionX, kAuctionPotionY)) << " coin " << Show(shot.At(kCoinX, kCoinY));
}

}  // namespace
