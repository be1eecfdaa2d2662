// Least forms of the level camera and the level release, until the level files land: the
// camera has no world to clamp to, so it stays at the origin, and there is no level to free.
// Weak, so the real definitions replace them.

#include <cstdint>

#include "engine/draw/draw.h"

__attribute__((weak)) void Gfx_SetCamera(std::int32_t x, std::int32_t y) {
  (void)x;
  (void)y;
  Gfx_SetViewOrigin(0, 0);
}

__attribute__((weak)) void Gfx_FreeLevel() {}
