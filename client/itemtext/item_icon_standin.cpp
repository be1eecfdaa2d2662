// Least forms of the item tooltip and the info text the bank store and the world map show,
// until the item descriptions land: nothing is shown.

#include <cstdint>

#include "client/tables/game_state.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void ItemText_ShowItemTip(std::int32_t, std::int32_t, std::int32_t, const CarriedItem*) {}
QV_WEAK void ItemText_DrawInfoText(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
