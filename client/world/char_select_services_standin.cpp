// Least form of the world-scene service character select calls, until the world scene's own
// Part lands: the selected slot as the pre-game screens keep it. Weak, so the real one replaces it.

#include <cstdint>

#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_session.h"
#include "engine/platform/neighbour_calls.h"

// The pre-game screens keep the selected slot; the world reads it from there.
QV_WEAK std::int32_t World_GetSelectedCharSlot() { return CharSel_GetSelectedSlot(); }
