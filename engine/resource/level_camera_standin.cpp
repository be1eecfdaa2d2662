// Least form of the level's world size until level files land: no world map is loaded, so
// the world size is 0. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Gfx_GetWorldWidth() { return 0; }
QV_WEAK std::int32_t Gfx_GetWorldHeight() { return 0; }
