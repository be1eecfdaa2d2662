// Least form of a game-state read the assistant's line test needs, until the party messages
// keep it: no party member's line is known (so no leader's line is followed).

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t World_GetPartyMemberLine(std::int32_t) { return 0; }
