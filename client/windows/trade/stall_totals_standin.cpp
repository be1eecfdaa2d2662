// Least forms of the stall set-up totals and the synthesis window's refresh until those windows
// land: nothing is open to change. Weak, so the real windows replace them wherever linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Stall_AddFirstTotal(std::int32_t) {}
QV_WEAK void Win_Stall_AddSecondTotal(std::int32_t) {}
