// Least form of the item tips' cache until the item texts land: there is no cache to drop.
// Weak, so the real definition replaces it wherever it is linked.

#include "client/tables/game_state_calls.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void ItemText_ClearTipCache() {}
