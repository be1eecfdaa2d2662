// Least form of starting or clearing a drag until the drag-and-drop state lands: there is no
// drag to clear. Weak, so the real one replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Hud_BeginDrag(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
