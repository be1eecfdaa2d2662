#pragma once
// Least stand-in of a world-scene service the pre-game screens draw with, until the world's
// interface helpers land: a one-line tip shown above a rectangle. The pulsing colour of
// selected rows is the world's own (pulse.h).

#include <cstdint>

#include "client/world/pulse.h"

// Shows `text` for this frame centred above the rectangle (x, y, width).
void Hud_ShowTextAbove(std::int32_t x, std::int32_t y, std::int32_t width, const char* text);
// The same with a text by number.
void Hud_ShowTextIdAbove(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t textId);
// A notice floating over the world in a 16-bit colour.
void Hud_ShowFloatingNotice(const char* text, std::uint32_t colour);
