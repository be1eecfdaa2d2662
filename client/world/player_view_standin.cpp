// Least world-scene services (see player_view_standin.h); weak, so the real world scene
// replaces them wherever it is linked.

#include "client/world/player_view_standin.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"

#include "engine/platform/neighbour_calls.h"

namespace {
struct WorldStandin {
  ObjectHandle player = 0;
  std::int32_t playerId = 0;
  alignas(WorldCharacter) std::uint8_t character[sizeof(WorldCharacter)] = {};
  std::int32_t stage = 0;
  std::int32_t frameDelta = 16;
};
WorldStandin& W() {
  static WorldStandin s;
  return s;
}
}  // namespace

QV_WEAK ObjectHandle World_GetPlayerHandle() { return W().player; }
QV_WEAK std::int32_t World_GetPlayerId() { return W().playerId; }
// The record bound to the sprite, else the slot record that holds the object's handle, else
// the shared record.
QV_WEAK WorldCharacter* World_GetCharacterInfo(SceneObject* object) {
  if (WorldCharacter* owner = object != nullptr ? Shape_GetSpriteOwner(object) : nullptr) return owner;
  const ObjectHandle handle = object != nullptr ? Obj_GetHandle(object) : 0;
  for (std::int32_t i = 1; handle != 0 && i < kCharacterSlots; ++i) {
    WorldCharacter* slot = State_GetCharacterSlot(i);
    if (slot == nullptr) break;
    if (static_cast<ObjectHandle>(slot->objectHandle) == handle) return slot;
  }
  return reinterpret_cast<WorldCharacter*>(W().character);
}
QV_WEAK std::int32_t World_GetStageCode() { return W().stage; }
QV_WEAK std::int32_t World_GetFrameDelta() { return W().frameDelta; }

// (y - camera y + 4328) / 16 + 6, kept to the world planes 10..379.
QV_WEAK std::int32_t World_PlaneOfY(std::int32_t y) {
  std::int32_t plane = (y - Win_View_GetCameraY() + 4328) / 16 + 6;
  return plane < 10 ? 10 : plane > 379 ? 379 : plane;
}

void World_StandinSetPlayer(ObjectHandle handle, std::int32_t id) {
  W().player = handle;
  W().playerId = id;
}
std::uint8_t* World_StandinCharacterBytes() { return W().character; }
void World_StandinSetStage(std::int32_t stage) { W().stage = stage; }
void World_StandinSetFrameDelta(std::int32_t ms) { W().frameDelta = ms; }
void World_StandinReset() { W() = WorldStandin{}; }
