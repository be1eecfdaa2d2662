// Least forms of the stall windows until those windows land: no stall is ever set up, none
// opens, the automatic one neither. Weak, so the real windows replace them wherever they are
// linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Win_Stall_GetState() { return 0; }
QV_WEAK void Win_Stall_SetMode(std::int32_t) {}
QV_WEAK void Win_Stall_CloseOwn() {}
QV_WEAK void Win_StallBuy_Leave() {}
QV_WEAK void Win_Stall_AutoOpen() {}
