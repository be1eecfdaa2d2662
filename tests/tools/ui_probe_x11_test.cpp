// The UI probe with the SDL2 backend under a private X server: the client's real window shows the
// window with every widget kind, and both the probe's screenshot and a capture of the X window are
// kept in the artefact folder. Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tools/testpeer/mail_house.h"
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;
using qvtest::Black;
using qvtest::Grey;
using qvtest::Show;
namespace fs = std::filesystem;

// The window with every widget kind (the kit's gallery, at 212,134 of the 1024 x 768 client
// area), under menu id 2, and what it shows where.
constexpr const char* kWindowName = "gallery";
constexpr int kInsideX = 700, kInsideY = 560;  // the window's empty lower part (its mid-grey body)
constexpr int kButtonX = 240, kButtonY = 190;  // the first button's face (pale grey, under its black caption)
constexpr int kBesideX = 150, kBesideY = 400;  // the splash beside the window (yellow band)

bool Face(const Rgb& c) { return Grey(c) && c.r > 170; }
bool Body(const Rgb& c) { return Grey(c) && c.r >= 120 && c.r < 150; }

TEST(UiProbeX11, WidgetWindowInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;

  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, std::string("register 2 ") + kWindowName + "\nopen 2\nframes 20\ntype \"ab\"\nframes 4\n",
          "ui_probe_widgets.png", "ui_probe_widgets_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && Body(s.At(kInsideX, kInsideY)) && Face(s.At(kButtonX, kButtonY)) &&
                   !Black(s.At(kBesideX, kBesideY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the window never showed the widget window: inside " << Show(shot.At(kInsideX, kInsideY))
                     << " button " << Show(shot.At(kButtonX, kButtonY)) << " beside "
                     << Show(shot.At(kBesideX, kBesideY));
}


// The receive-mail form with two delivered mails in the real window: the bank's entrance (4073)
// opens, its receive option the form, and two mails arrive (3248). The letter icon of the first
// row (a mail without attachment) and the second row's item icon show.
std::string MailHex(const testpeer::Bytes& b) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t v : b) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

TEST(UiProbeX11, ReceiveMailFormWithTwoMails) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  // Mail 2 (newer, with three potions) takes row 0, mail 1 (the letter icon) row 1; the rows'
  // icons sit 2 pixels into each 36-pixel row of the list at (89, 124); the first row shows the
  // potion, or the letter when the game has no picture of it: anything but black.
  constexpr int kLetterX = 106, kLetterY = 124 + 36 + 2 + 14, kListX = 106, kListY = 124 + 2 + 16;
  const std::string commands = "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\n"
                               "feed 4073 0400000001000000\nframes 5\nclick 235 366\nframes 6\n"
                               "feed 3248 " + MailHex(testpeer::SampleMail(1)) + "\nfeed 3248 " +
                               MailHex(testpeer::SampleMail(2)) + "\nframes 10\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, commands, "ui_probe_recv_mail.png", "ui_probe_recv_mail_x11.png",
          [&](const WindowShot& s) {
            const Rgb letter = s.At(kLetterX, kLetterY);
            return s.w >= 1024 && s.h >= 768 && letter.r > 180 && letter.g > 170 && !Black(s.At(kListX, kListY));
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the form never showed its two mails: letter " << Show(shot.At(kLetterX, kLetterY))
                     << " row " << Show(shot.At(kListX, kListY));
}

}  // namespace
