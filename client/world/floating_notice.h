#pragma once
// The world-scene services the pre-game screens draw with: the floating notice, and with it
// the one-line tips (hud_frames.h) and the pulsing colour of selected rows (pulse.h).

#include <cstdint>

#include "client/world/hud_frames.h"  // the one-line tips
#include "client/world/pulse.h"

// A notice floating over the world in a 16-bit colour.
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour);
