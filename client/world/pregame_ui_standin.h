#pragma once
// Least stand-in of a world-scene service the pre-game screens draw with, until the world's
// interface helpers land: the floating notice. The one-line tips (hud_frames.h) and the pulsing
// colour of selected rows (pulse.h) are the world's own.

#include <cstdint>

#include "client/world/hud_frames.h"  // the one-line tips
#include "client/world/pulse.h"

// A notice floating over the world in a 16-bit colour.
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour);
