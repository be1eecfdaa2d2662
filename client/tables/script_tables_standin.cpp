// Least forms of the game-data lookups the script natives use until the record tables land:
// no magic cast act. Weak, so the real definitions replace them wherever
// they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Native_GetMagicCastAct(std::int32_t) { return 0; }
