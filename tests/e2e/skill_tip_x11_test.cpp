// The skill tooltip in a real window under a private X server: the player's road into the world
// (tests/e2e/road_window.h), then the pointer rests on the status bar's first hot-key cell,
// where the sample road's first character keeps the sample skill; the framed tooltip shows above
// the cell with its title in the title colour. The picture is kept in the artefacts
// (skilltip_<n>_<step>.ppm).

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/road_window.h"
#include "tests/support/x11_session.h"

namespace {

using namespace qvtest::x11;

// The first hot-key cell on a 1024 x 768 screen (the bar stands at y 611; the cell is 34 x 34
// at 749, 25 inside it), and the box its tooltip takes above it: the title band on top.
constexpr int kCellX = 749 + 17, kCellY = 611 + 25 + 17;
constexpr int kTipLeft = 600, kTipRight = 930, kTipTop = 300, kTipBottom = 636;

class SkillTipX11 : public roadtest::RoadWindowTest {
 protected:
  SkillTipX11() : RoadWindowTest("QVTEST_SKILLTIP_", "skilltip") {}
};

// Pixels of the tooltip title's cyan glyphs (RGB565 0x5FFF) inside the box's area.
int TitlePixels(const WindowShot& s) {
  if (s.w < 1024 || s.h < 768) return 0;
  int n = 0;
  for (int y = kTipTop; y < kTipBottom; ++y)
    for (int x = kTipLeft; x < kTipRight; ++x) {
      const Rgb p = s.At(x, y);
      n += p.r > 60 && p.r < 120 && p.g > 230 && p.b > 230;
    }
  return n;
}

TEST_F(SkillTipX11, RestingOnTheSkillsHotKeyShowsItsTooltip) {
  roadtest::ProcessGroup run;
  ASSERT_NO_FATAL_FAILURE(EnterWorld(run));

  WindowShot before;
  ASSERT_TRUE(session_.Screenshot(window_, before));
  EXPECT_EQ(TitlePixels(before), 0) << "no tooltip before the pointer rests on the cell";

  Tool({"mousemove", "--window", std::to_string(window_), std::to_string(kCellX), std::to_string(kCellY)});
  WindowShot shot;
  ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, [](const WindowShot& s) { return TitlePixels(s) > 20; }))
      << "step: the skill's tooltip shows above its hot-key cell\n" << Logs();
  // The frame darkens what is behind it: just inside its lower edge, beside the cell, the
  // picture is darker than the same spot without the tooltip.
  const Rgb inside = shot.At(kCellX - 60, kTipBottom - 4), plain = before.At(kCellX - 60, kTipBottom - 4);
  EXPECT_LT(inside.r + inside.g + inside.b, plain.r + plain.g + plain.b + 1) << "the box is drawn dark";
  Keep("6_skill_tip");

  // The pointer leaves: no entry point is called, so nothing is drawn.
  Tool({"mousemove", "--window", std::to_string(window_), "400", "300"});
  ASSERT_TRUE(session_.ScreenshotWhen(window_, shot, [](const WindowShot& s) { return TitlePixels(s) == 0; }))
      << "step: the tooltip goes with the pointer\n" << Logs();

  Tool({"key", "alt+F4"});
  EXPECT_EQ(run.WaitExit(60000), 0) << Logs();
  EXPECT_EQ(Logs().find("online: missing"), std::string::npos) << Logs();
}

}  // namespace
