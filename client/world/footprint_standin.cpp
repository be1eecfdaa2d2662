// Least forms of the character footprints on the walk grid until they land: soldiers mark kind
// 6, every other character kind 1, over the cells of their footprint width; no free-cell search
// toward a target. Weak, so the real definitions replace them wherever they are linked.

#include "client/world/character_motion.h"
#include "client/world/character_creation.h"
#include "client/world/walk_grid.h"
#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

namespace {
std::int32_t FootprintKind(SceneObject* object) {
  const std::int32_t id = World_GetObjectOwner(object);
  return id > 7200000 && id <= 100000000 ? 6 : 1;
}
}  // namespace

QV_WEAK void Path_PlaceCharacter(SceneObject* object) {
  if (World_GetCharacterFields(object) == nullptr) return;
  Path_PlaceFootprint(World_PosX(object), World_PosY(object), FootprintKind(object),
                      World_FootprintWidth(World_GetCharacterInfo(object)));
}
QV_WEAK void Path_LiftCharacter(SceneObject* object) {
  if (World_GetCharacterFields(object) == nullptr) return;
  Path_RemoveFootprint(World_PosX(object), World_PosY(object), FootprintKind(object),
                       World_FootprintWidth(World_GetCharacterInfo(object)));
}
QV_WEAK std::int32_t Path_FindFreeCellToward(SceneObject*, std::int32_t, std::int32_t, std::uint32_t) { return -1; }
