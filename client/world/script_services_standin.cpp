// Least forms of the world-scene services the script natives call, until the world scene
// lands. Where the service is small and fully given (countdowns, the formatted system line)
// it is built whole; the rest keeps to the least the natives need. Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstring>
#include <string>

#include "client/shell/text_tables.h"
#include "client/world/hud_objects.h"
#include "client/world/character_creation.h"
#include "client/world/script_services_standin.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/resource/shape_names.h"

struct WorldCharacter;
void Gfx_SetCamera(std::int32_t x, std::int32_t y);

namespace {
struct WorldStandin {
  std::vector<ObjectHandle> soldiers;
  std::vector<std::int32_t> soldierIds;
  std::uint8_t soldierEntry[64] = {};
};
WorldStandin& W() {
  static WorldStandin w;
  return w;
}
}  // namespace

void World_StandinResetScriptServices() { W() = WorldStandin{}; }
void World_StandinSetSoldiers(const std::vector<ObjectHandle>& soldiers) { W().soldiers = soldiers; }
void World_StandinSetSoldierIds(const std::vector<std::int32_t>& ids) { W().soldierIds = ids; }

// The soldier list of the least form is the list of objects, or of soldier ids, a test sets.
QV_WEAK void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index) {
  if (index) *index = -1;
  const ObjectHandle handle = object != nullptr ? Obj_GetHandle(object) : 0;
  for (std::size_t i = 0; handle != 0 && i < W().soldiers.size(); ++i) {
    if (W().soldiers[i] != handle) continue;
    if (index) *index = static_cast<std::int32_t>(i);
    return W().soldierEntry;
  }
  const std::int32_t id = handle != 0 ? World_GetObjectOwner(object) : 0;
  for (std::size_t i = 0; id != 0 && i < W().soldierIds.size(); ++i) {
    if (W().soldierIds[i] != id) continue;
    if (index) *index = static_cast<std::int32_t>(i);
    return W().soldierEntry;
  }
  return nullptr;
}

