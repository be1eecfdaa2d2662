// Least form of the party lookup until the game-state helpers land: nobody is in the party.
// Weak, so the real definition replaces it at link time.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t State_GetPartyIndex(std::int32_t) { return -1; }
