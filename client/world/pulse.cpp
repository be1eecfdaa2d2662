// The highlight pulse (see pulse.h).

#include "client/world/pulse.h"

#include <algorithm>
#include <cstdlib>

namespace {
std::int32_t g_pulse = 0;
constexpr std::int32_t kBaseRed = 0, kBaseGreen = 100, kBaseBlue = 255;
}  // namespace

void Win_Util_AdvancePulse() {
  // Stepping from 32 to -32 keeps the absolute value, so colour and level do not jump; a full
  // cycle takes 65 calls.
  if (++g_pulse > 32) g_pulse = -32;
}

std::uint32_t Win_Util_PulseColour() {
  const std::int32_t a = 2 * std::abs(g_pulse);
  const std::uint32_t red = static_cast<std::uint32_t>(std::max(0, kBaseRed - a));
  const std::uint32_t green = static_cast<std::uint32_t>(std::max(0, kBaseGreen - a));
  const std::uint32_t blue = static_cast<std::uint32_t>(std::max(0, kBaseBlue - a));
  // Keeps the top 5, 6 and 5 bits: at counter 0, 100 << 3 | 255 >> 3 gives 0x33F.
  return (red & 0xF8u) << 8 | (green & 0xFCu) << 3 | blue >> 3;
}

std::int32_t Win_Util_PulseLevel() { return std::abs(g_pulse) / 2; }

void Win_Util_ResetPulse() { g_pulse = 0; }
