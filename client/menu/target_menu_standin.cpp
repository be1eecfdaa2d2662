// Least form of the character menu of another player until the menus' own lands: no menu opens.
// Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Menu_OpenTargetMenu(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
