// Least form of the info text the world map shows, until the info texts land: nothing is shown.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void ItemText_DrawInfoText(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
