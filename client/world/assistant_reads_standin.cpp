// Least forms of two game-state reads the assistant's option and line tests need, until the
// party and property messages keep them: no party member's line is known (so no leader's line
// is followed) and no timed effect has an expiry (so each reads as run out).

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t World_GetPartyMemberLine(std::int32_t) { return 0; }
QV_WEAK std::int64_t World_GetTimedEffectExpiry(std::int32_t) { return 0; }
