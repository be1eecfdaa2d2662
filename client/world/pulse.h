#pragma once
// The highlight pulse many windows share: a counter from -32 to 32 that the frame routine
// advances once a frame; its level (16 down to 0 and back) makes things blink, its colour (a
// blue that darkens and brightens again) fills selections. Main thread only.

#include <cstdint>

void Win_Util_AdvancePulse();
// RGB565: (0, 100, 255) at counter 0, (0, 36, 191) at +-32.
std::uint32_t Win_Util_PulseColour();
// |counter| / 2: 0..16.
std::int32_t Win_Util_PulseLevel();
// Back to counter 0 (tests).
void Win_Util_ResetPulse();
