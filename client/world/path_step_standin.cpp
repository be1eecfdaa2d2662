// Least form of the next-step search until the walk orders land: the route search's point
// nearest the walker toward the cell. Weak, so the real definition replaces it.

#include <cstdint>

#include "client/world/character_motion.h"
#include "client/world/walk_grid.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Path_NextStepDirection(SceneObject* object, std::int32_t col, std::int32_t row,
                                            std::uint32_t extraMask) {
  if (object == nullptr) return -1;
  const std::int32_t n = Path_FindRoute(World_PosX(object) >> path::kCellShift, World_PosY(object) >> path::kCellShift, col, row, 0,
                                        extraMask, 1);
  if (n <= 0) return -1;
  const PathPoint step = Path_GetRoute().points[n - 1];
  return (step.col << 16) | (step.row & 0xFFFF);
}
