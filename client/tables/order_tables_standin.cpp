// Least forms of the character lookups the world's orders read, until the character table
// lands: unknown characters. Weak, so the real definitions replace them
// wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Tbl_GetCharacterKind(std::int32_t) { return 0; }
QV_WEAK std::int32_t Tbl_GetCharacterCnpcFlag(std::int32_t) { return -1; }
