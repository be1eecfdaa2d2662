// Least forms of what the world pointer's clicks read from the minimap until it lands: there
// is no minimap walk target and no minimap step. Weak, so the owner's definitions replace them
// wherever they are linked.

#include <cstdint>

#include "client/world/world_cursor.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Minimap_ClearWalkTarget() {}
QV_WEAK void Minimap_Tick() {}
