// Least forms of the movement, orders and character-object services the character processes
// call until those modules land: the motion starts, the state machine does nothing, and a
// destroyed character leaves the table with its object. Weak, so the real definitions replace
// them at link time.

#include <cstdint>

#include "client/world/character_table.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void World_InitCharacterMotion(SceneObject* object) {
  if (object == nullptr) return;
  object->stateFlags &= ~kObjFirstFrame;
  Obj_InitMotion(object);
  object->flags |= 0x8000000u;
}

QV_WEAK std::int32_t World_UpdateCharacterState(SceneObject*, std::int32_t) { return 0; }

QV_WEAK void World_DestroyCharacterObject(SceneObject* object, std::int32_t id) {
  if (object == nullptr) return;
  World_RemoveCharacterFromTable(id);
  Obj_Destroy(object);
}
