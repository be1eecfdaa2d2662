// Least form of the stall window until it lands: nothing opens. Weak, so the real window
// replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_StallBuy_OpenFor(std::int32_t) {}
