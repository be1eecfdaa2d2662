// Least form of the free-cell search toward a target until it lands: no cell is found, so a
// follower waits. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Path_FindFreeCellToward(SceneObject*, std::int32_t, std::int32_t, std::uint32_t) { return -1; }
