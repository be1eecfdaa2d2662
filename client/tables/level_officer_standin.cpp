// Least forms of the level-up and officer tables until they land: no records. Weak, so the
// real definitions replace them wherever they are linked.

#include "client/tables/game_state_calls.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Tbl_GetLevelUpExp(std::int32_t) { return 999999999; }
QV_WEAK std::int32_t Tbl_GetOfficerNameTextId(std::int32_t) { return -1; }
