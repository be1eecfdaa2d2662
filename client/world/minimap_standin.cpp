// Least form of the minimap dots until the minimap lands: nothing is drawn. Weak, so the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Minimap_AddDot(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Minimap_DrawMarkShape(std::int32_t, std::int32_t, std::int32_t) {}
