#pragma once
// Least stand-ins of two world-scene services the pre-game screens draw with, until the
// world's interface helpers land: the pulsing colour of selected rows and a one-line tip shown
// above a rectangle.

#include <cstdint>

// A colour word that pulses with the frame clock (brighter and darker in turn).
std::uint32_t Win_Util_PulseColour();
// Shows `text` for this frame centred above the rectangle (x, y, width).
void Hud_ShowTextAbove(std::int32_t x, std::int32_t y, std::int32_t width, const char* text);
