// Least form of the item-class overlay icon of carried items until it lands: no overlay.

#include <cstdint>

#include "client/tables/game_state.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Hud_DrawItemIcon(const CarriedItem*, std::int32_t, std::int32_t, std::int32_t) {}
