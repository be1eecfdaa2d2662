// Least form of the enhancement window's reset until that window lands: it keeps no pending
// state. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_WawaItem_ResetState() {}
// Nothing is sent to the enhancement until its window lands.
QV_WEAK void Win_WawaItem_SendEnhance(std::int32_t, std::int32_t, const std::uint8_t*, std::int32_t) {}
