// Least form of the level camera until level files land: no world map is loaded, so the
// world size is 0 and the camera stays at the origin. Weak, so the real definitions replace
// them wherever they are linked.

#include <cstdint>

#include "engine/draw/draw.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Gfx_SetCamera(std::int32_t, std::int32_t) { Gfx_SetViewOrigin(0, 0); }
QV_WEAK std::int32_t Gfx_GetWorldWidth() { return 0; }
QV_WEAK std::int32_t Gfx_GetWorldHeight() { return 0; }
