// The item mall's catalogue page in the client's real window under a private X server: on the
// road with its mall account, Alt+I opens the mall on the hot tab, whose eight cells of the first
// page each show the arrows' goods picture (a brown disc) beside its name and price, with the
// price icons' blue coins; the storage box shows the road's two goods. The probe's screenshot
// and a capture of the X window are kept in the artefact folder. Skipped when Xvfb, libX11 or
// the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The catalogue's cells lie at x 65 and 391, from y 154 and 94 pixels apart; the goods picture
// fills the cell's first 70 x 70 pixels with its disc in the middle, the price icon sits at
// (90, 44) of the cell.
constexpr int kMallCellX[2] = {65, 391};
constexpr int kMallCellY0 = 154, kMallCellStep = 94;

// Pixels near `want` (each channel within 40) in the box.
int MallPixels(const WindowShot& s, int x0, int y0, int x1, int y1, Rgb want) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb p = s.At(x, y);
      n += std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40;
    }
  return n;
}

// The arrows' goods picture: a brown disc of radius 24 about the picture's middle.
const Rgb kArrowsBrown{150, 110, 60};
// The item mall's price icon: a light blue coin.
const Rgb kMallCoin{120, 200, 250};

int GoodsPicture(const WindowShot& s, int row, int column) {
  const int x = kMallCellX[column] + 35, y = kMallCellY0 + kMallCellStep * row + 35;
  return MallPixels(s, x - 15, y - 15, x + 15, y + 15, kArrowsBrown);
}
int PriceCoin(const WindowShot& s, int row, int column) {
  const int x = kMallCellX[column] + 90, y = kMallCellY0 + kMallCellStep * row + 44;
  return MallPixels(s, x, y, x + 28, y + 28, kMallCoin);
}

TEST(MallWindowX11, TheCatalogueShowsEveryGoodsPictureOfItsFirstPage) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands =
      "qvconfig player1 sample 1 2 2468\n"
      "road mall\n"
      "waitroad recv 2042 secpass=ok\n"
      "waitstate scene.current 1\n"
      "waitroad send 4008\n"
      "frames 5\n"
      "keydown alt\nframes 1\nkey i\nframes 1\nkeyup alt\n"
      "waitroad send 4166\n"
      "move 1000 700\n"
      "frames 10\n";
  // Every one of the page's eight cells holds the arrows: each shows its disc and its coin.
  auto good = [](const WindowShot& s) {
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 2; ++column)
        if (GoodsPicture(s, row, column) < 300 || PriceCoin(s, row, column) < 60) return false;
    return true;
  };
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(session, commands, "mall_catalogue.png", "mall_catalogue_x11.png", good, &shot,
                                &shown))
    return;
  std::string seen;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 2; ++column) {
      const int x = kMallCellX[column] + 35, y = kMallCellY0 + kMallCellStep * row + 35;
      seen += " cell " + std::to_string(row * 2 + column) + ": picture " + std::to_string(GoodsPicture(shot, row, column)) +
              " at " + Show(shot.At(x, y)) + ", coin " + std::to_string(PriceCoin(shot, row, column)) + ";";
    }
  ASSERT_TRUE(shown) << "the window never showed the catalogue's goods:" << seen;
}

}  // namespace
