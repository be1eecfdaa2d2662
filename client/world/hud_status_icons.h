#pragma once
// Pieces of the HUD's status icons: the tint of two status colours and one blinking icon (still
// when its bit is set, pulsing when the highlight word has the bit too). Main thread only.

#include <cstdint>

// b when a is 0, else the pixel average of a and b (RGB565).
std::uint32_t Hud_AverageColour(std::uint32_t a, std::uint32_t b);
// Draws `shape` at (x, y) on `plane` when `bit` is set in the status word; translucent at
// 4 + pulse / 2 while the highlight word has the bit too. The translucency it used (16 = still,
// 0 = not drawn).
std::int32_t Hud_DrawBlinkIcon(std::uint32_t status, std::uint32_t highlight, std::uint32_t bit, std::int32_t x,
                               std::int32_t y, std::int32_t shape, std::int32_t plane);
