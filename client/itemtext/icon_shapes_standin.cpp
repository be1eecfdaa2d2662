// Least forms of the item and skill icon pictures until the description pictures land: no
// icon. Weak, so the real ones replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t ItemText_GetItemShape(std::int32_t) { return -1; }
QV_WEAK std::int32_t ItemText_GetMagicShape(std::int32_t) { return -1; }
