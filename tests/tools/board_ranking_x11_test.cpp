// The character ranking board (menu 57) in the client's real window under a private X server:
// menu 57 opens on its frame and a ranking block of five characters (4145) fills its first rows;
// the probe's screenshot and a capture of the X window are kept in the artefact folder. Skipped
// when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Show;

// The board's blue-grey body (blue above green above red, not the grass of the world behind
// it) and a bright pixel of a row's text.
bool BoardRankingPage(const Rgb& c) { return c.b > c.g && c.g > c.r && c.b > 20; }
bool BoardRankingInk(const Rgb& c) { return c.r + c.g + c.b > 400; }

// 4145: four bytes, then 120 records of 27 bytes; the first five named, each of force 1.
std::string BoardRankingHex() {
  std::string hex(2 * (4 + 120 * 27), '0');
  for (int i = 0; i < 5; ++i) {
    const int at = 4 + 27 * i;
    char name[8];
    std::snprintf(name, sizeof name, "Hero%d", i + 1);
    auto put = [&hex](int offset, int value) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", value & 0xFF);
      hex[static_cast<std::size_t>(2 * offset)] = b[0];
      hex[static_cast<std::size_t>(2 * offset + 1)] = b[1];
    };
    put(at, 200 - 10 * i);
    put(at + 3, 1);
    for (int k = 0; name[k] != 0; ++k) put(at + 9 + k, name[k]);
    put(at + 24, 1);
  }
  return hex;
}

TEST(BoardRankingX11, TheRankingBoardListsTheBlocksCharacters) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\nopen 57\nframes 10\nfeed 4145 " +
                               BoardRankingHex() + "\nframes 90\n";
  // The first row's cells start at (54, 181) on the screen (window at 10, 45; cells at 44, 136).
  const auto inkInFirstRow = [](const WindowShot& s) {
    for (int y = 185; y < 210; ++y)
      for (int x = 140; x < 220; ++x)
        if (BoardRankingInk(s.At(x, y))) return true;
    return false;
  };
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "board_ranking.png", "board_ranking_x11.png",
          [&](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && BoardRankingPage(s.At(25, 300)) && inkInFirstRow(s);
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the ranking board never showed its rows: page " << Show(shot.At(25, 300));
}

}  // namespace
