// Status icon pieces: a bit set in both the status and the highlight word pulses, without the
// highlight it is drawn still; the status tint averages two colours.

#include "client/world/hud_status_icons.h"

#include <gtest/gtest.h>

#include "client/world/pulse.h"
#include "engine/draw/draw.h"

namespace {

TEST(HudIcons, BlinkOnlyWithTheHighlight) {
  EXPECT_EQ(Hud_DrawBlinkIcon(0x0, 0x4, 0x4, 0, 0, -1, 391), 0) << "bit clear: nothing";
  EXPECT_EQ(Hud_DrawBlinkIcon(0x4, 0x0, 0x4, 0, 0, -1, 391), 16) << "still";
  const std::int32_t level = Hud_DrawBlinkIcon(0x4, 0x4, 0x4, 0, 0, -1, 391);
  EXPECT_EQ(level, 4 + Win_Util_PulseLevel() / 2) << "pulsing";
}

TEST(HudIcons, AverageColour) {
  EXPECT_EQ(Hud_AverageColour(0, 0xF800), 0xF800u);
  EXPECT_EQ(Hud_AverageColour(0xF800, 0x001F), Gfx_AveragePixels(0xF800, 0x001F)) << "the pixel average";
  EXPECT_NE(Hud_AverageColour(0xF800, 0x001F), 0x001Fu);
}

}  // namespace
