// The other player's panel in the client's real window under a private X server: the job
// keeper's talk (4089 with talk 1000003) opens job 2's board, its second button opens the panel
// (menu 103), and the server's record of that job's player (3307) fills it: the portrait, the
// values and the sword in its first equipment cell. The probe's screenshot and a capture of the
// X window are kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is
// missing.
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

std::string PanelHex(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char b[3];
  for (const std::uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02x", v);
    out += b;
  }
  return out;
}
void PanelPut(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// 3307: player 7703 of job 2, "Rex" at level 45, the sample sword in equipment slot 0.
std::string PanelRecordHex() {
  std::vector<std::uint8_t> p(4 + 9687, 0);
  PanelPut(p, 0, 7703, 4);
  std::uint8_t* r = p.data() + 4;
  r[5] = 1;
  r[8] = 1;
  r[12] = 2;
  r[41] = 'R';
  r[42] = 'e';
  r[43] = 'x';
  r[1676] = 45;
  r[1678] = 2;
  for (std::size_t i = 0; i < 6; ++i) r[1884 + 2 * i] = static_cast<std::uint8_t>(20 + i);
  r[1947] = 1001 & 0xFF;
  r[1948] = 1001 >> 8;
  r[1947 + 12] = 1;
  return PanelHex(p);
}

// The panel's dark blue body (below the title, away from its text); a lit pixel of the sword's
// icon in the first cell (371, 247).
bool PanelBody(const Rgb& c) { return c.b > c.r + 20 && c.b > 20 && c.g < 130; }
bool PanelSword(const WindowShot& s) {
  for (int y = 249; y < 279; y += 2)
    for (int x = 373; x < 403; x += 2) {
      const Rgb c = s.At(x, y);
      if (c.r > 120 && c.g > 120 && c.b > 120) return true;
    }
  return false;
}

TEST(PlayerPanelX11, ARecordFillsThePanelWithTheSwordInItsCell) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  // 4089: NPC 100002900's talk 1000003 (the board of job 2).
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1001 512 448\nframes 2\nfeed 4089 54ecf50543420f00\n"
                               "frames 10\nclick 248 361\nframes 10\nfeed 3307 " +
                               PanelRecordHex() + "\nframes 90\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "player_panel.png", "player_panel_x11.png",
          [&](const WindowShot& s) { return s.w >= 1024 && s.h >= 768 && PanelBody(s.At(300, 200)) && PanelSword(s); },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the panel with the sword: body " << Show(shot.At(300, 200))
                     << " cell " << Show(shot.At(388, 264));
}

}  // namespace
