/*
 * Steps a shared counter through one full cycle and checks the 5-6-5 colour and the level drawn
 * from it, with a reset before and after.
 */
#include "client/world/pulse.h"

#include <gtest/gtest.h>

namespace {

TEST(Pulse, ColourAndLevelFollowTheCounter) {
  Win_Util_ResetPulse();
  EXPECT_EQ(Win_Util_PulseColour(), (0u << 11) | ((100u & 0xFC) << 3) | (255u >> 3));
  EXPECT_EQ(Win_Util_PulseLevel(), 0);
  for (int i = 0; i < 32; ++i) Win_Util_AdvancePulse();  // counter 32
  // Each step away from 0 takes 2 off green and blue: 100 - 64 = 36 and 255 - 64 = 191. The level
  // is half the distance, 16.
  EXPECT_EQ(Win_Util_PulseColour(), ((36u & 0xFC) << 3) | (191u >> 3));
  EXPECT_EQ(Win_Util_PulseLevel(), 16);
  Win_Util_AdvancePulse();  // past 32: back to -32
  EXPECT_EQ(Win_Util_PulseLevel(), 16);
  EXPECT_EQ(Win_Util_PulseColour(), ((36u & 0xFC) << 3) | (191u >> 3));
  // 16 -> 0 -> 16 over 65 frames.
  for (int i = 0; i < 32; ++i) Win_Util_AdvancePulse();
  EXPECT_EQ(Win_Util_PulseLevel(), 0);
  for (int i = 0; i < 32; ++i) Win_Util_AdvancePulse();
  EXPECT_EQ(Win_Util_PulseLevel(), 16);
  Win_Util_ResetPulse();
}

}  // namespace
