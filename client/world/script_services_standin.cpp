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
  std::int32_t entry = 0;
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


// Definition 102 at (x, y), named after the procedure (up to an "@"), run once.
QV_WEAK SceneObject* World_CreateScriptObject(std::int32_t x, std::int32_t y, std::int32_t height,
                                              const char* procedure, std::int32_t score, std::int32_t hitPoints) {
  if (Obj_GetCount() >= 14000) return nullptr;
  SceneObject* o = Obj_Create(x, y, 102, 0);
  if (!o) return nullptr;
  o->motionFlags = 0x80000000u;
  o->orbitOffsetX = o->orbitOffsetY = 0;
  o->baseX = x;
  o->baseY = y;
  o->baseHeight = height;
  const char* p = procedure ? procedure : "";
  std::size_t n = 0;
  while (p[n] && p[n] != '@' && n + 1 < sizeof o->name) ++n;
  std::memcpy(o->name, p, n);
  o->name[n] = '\0';
  o->score = score;
  o->hitPoints = hitPoints;
  o->aux = 0;
  o->homingTarget = static_cast<std::int32_t>(0x87654321u);
  if (ObjectProcessFn fn = Obj_GetProcessFunction(o->processCode)) fn(o, static_cast<std::int32_t>(o->stateFlags));
  return (o->stateFlags & kObjLive) ? o : nullptr;
}

QV_WEAK std::int32_t World_GetStageEntry() { return W().entry; }

QV_WEAK const char* World_GetCharacterSound(SceneObject*, std::int32_t) { return nullptr; }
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

QV_WEAK std::int32_t Native_AlwaysOne() { return 1; }
QV_WEAK std::int32_t State_GetPlayerLevel() { return 0; }
