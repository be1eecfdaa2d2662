// Least form of the character state change until the movement lands: the state word becomes
// state x 65536. Weak, so the real definition replaces it at link time.

#include <cstdint>

#include "engine/objects/scene_object.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t World_SetCharacterState(SceneObject* object, std::int32_t state) {
  if (object == nullptr) return 0;
  object->data[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(state) << 16);
  return 1;
}
