// Least form of the assistant's target service until the assistant's targeting lands: it keeps
// no target, and asks the world's own relation test whether a character may be acted on with a
// magic. Weak, so the assistant replaces it.

#include <cstdint>

#include "client/assistant/assistant.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/world.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Assist_GetTargetId() { return 0; }

QV_WEAK std::int32_t Assist_EvalTargetWithSkill(std::uint32_t handle, std::int32_t magic) {
  SceneObject* object = Obj_FromHandle(handle);
  const WorldCharacter* record = object != nullptr ? World_GetCharacterInfo(object) : nullptr;
  if (record == nullptr) return 0;
  return World_CanTargetWithMagic(static_cast<std::int32_t>(record->id), magic);
}
