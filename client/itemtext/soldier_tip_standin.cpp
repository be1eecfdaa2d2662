// Least form of the soldier tooltip until the soldier descriptions land: nothing is shown.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void ItemText_ShowSoldierTip(std::int32_t, std::int32_t, std::int32_t, const std::uint8_t*) {}
