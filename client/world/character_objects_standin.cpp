// Least forms of the character objects, their movement and the player's orders, until those
// modules land: an object is a plain scene object bound to a world-character slot and entered
// in the world character table, a walk or position fix moves it at once with its footprint,
// and orders are only remembered. Weak, so the real definitions replace them wherever they
// are linked.

#include <cstdint>

#include "client/tables/game_state.h"
#include "client/tables/magic_record_standin.h"
#include "client/world/character_footprints.h"
#include "client/world/character_table.h"
#include "client/world/player_view_standin.h"
#include "client/world/presence_neighbours.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"

namespace {
struct OrderStandin {
  std::int32_t walkX = -1, walkY = -1;
  std::int32_t attackTarget = 0;
  std::int32_t orderCountdown = 0;
  std::int32_t followX = 0, followY = 0;
};
OrderStandin g_orders;

std::int32_t SlotIndexOf(ObjectHandle handle) {
  for (std::int32_t i = 1; handle != 0 && i < kCharacterSlots; ++i) {
    const WorldCharacter* slot = State_GetCharacterSlot(i);
    if (slot == nullptr) return 0;
    if (static_cast<ObjectHandle>(slot->objectHandle) == handle) return i;
  }
  return 0;
}

// The action countdown lives in the object's second data word here.
constexpr int kCountdownWord = 1;
}  // namespace

QV_WEAK SceneObject* World_CreateCharacterObject(std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t,
                                                 const WorldCharacter* record) {
  if (record == nullptr || id == 0) return nullptr;
  SceneObject* object = Obj_Create(x, y, 0, 0);
  if (object == nullptr) return nullptr;
  const ObjectHandle handle = Obj_GetHandle(object);
  const std::int32_t slotId = State_TakeCharacterSlot(static_cast<std::int32_t>(handle), id);
  WorldCharacter* slot = slotId != 0 ? State_GetCharacterSlot(slotId & 0xFFFF) : nullptr;
  if (slot == nullptr) {
    Obj_Destroy(object);
    return nullptr;
  }
  State_SetCharacterRecord(slot, record, sizeof(WorldCharacter));
  slot->objectHandle = static_cast<std::int32_t>(handle);
  object->baseX = x;
  object->baseY = y;
  World_AddCharacterToTable(handle, id);
  Path_PlaceCharacter(object);
  return object;
}

QV_WEAK void World_RemoveCharacter(SceneObject* object, std::int32_t id) {
  if (object == nullptr) return;
  Path_LiftCharacter(object);
  const ObjectHandle handle = Obj_GetHandle(object);
  if (const std::int32_t index = SlotIndexOf(handle); index != 0)
    State_ReleaseCharacterSlot(index, static_cast<std::int32_t>(handle), id);
  World_RemoveCharacterFromTable(id);
  Obj_DestroyLinked(object, 0);
}

QV_WEAK void World_StartWalk(SceneObject* object, std::int32_t, std::int32_t, std::int32_t endX, std::int32_t endY,
                             std::int32_t, std::int32_t speed) {
  if (object == nullptr || speed == 0) return;
  World_SetCharacterPosition(object, endX, endY);
}

QV_WEAK void World_SetCharacterPosition(SceneObject* object, std::int32_t x, std::int32_t y) {
  if (object == nullptr) return;
  Path_LiftCharacter(object);
  object->x = object->baseX = x;
  object->y = object->baseY = y;
  if (WorldCharacter* r = World_GetCharacterInfo(object)) {
    r->x = x;
    r->y = y;
  }
  Path_PlaceCharacter(object);
}

QV_WEAK void World_SetActionCountdown(SceneObject* object, std::int32_t frames) {
  if (object != nullptr) object->data[kCountdownWord] = frames < 36000 ? frames : 36000;
}

QV_WEAK std::int32_t World_GetActionCountdown(SceneObject* object) {
  if (object == nullptr) object = Obj_FromHandle(World_GetPlayerHandle());
  return object != nullptr ? object->data[kCountdownWord] : 0;
}

QV_WEAK void World_SetOwnWalkSpeed(std::int32_t) {}
QV_WEAK void Key_CapWalkCounter(std::int32_t) {}

QV_WEAK ObjectHandle World_FindOwnHandle(std::int32_t id) {
  return id != 0 && id == World_GetPlayerId() ? World_GetPlayerHandle() : 0;
}

QV_WEAK std::int32_t World_AppearQuietFrames() { return 0; }
QV_WEAK void World_ResetGateObjects() {}
QV_WEAK void World_AttachEffect(SceneObject*, std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Win_Util_AttachObjectRecord(SceneObject*, const void*) {}

QV_WEAK std::int32_t World_GetFollowTarget() { return 0; }
QV_WEAK void World_SetFollowPoint(std::int32_t x, std::int32_t y) {
  g_orders.followX = x;
  g_orders.followY = y;
}

QV_WEAK void World_SetWalkTarget(std::int32_t x, std::int32_t y) {
  g_orders.walkX = x;
  g_orders.walkY = y;
}
QV_WEAK void World_SetCastOrder(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void World_SetAttackOrder(std::int32_t) {}
QV_WEAK void World_SetAttackTarget(std::int32_t targetId) { g_orders.attackTarget = targetId; }
QV_WEAK void World_SetOrderCountdown(std::int32_t frames) { g_orders.orderCountdown = frames; }
QV_WEAK void World_ResumeCast(std::int32_t) {}
QV_WEAK void World_NoteLastAttacked(SceneObject*, std::int32_t) {}
QV_WEAK std::int32_t World_GetAttackSpeed(SceneObject*) { return 10; }

// The base cost alone: the level and attribute rules come with the skill tables.
QV_WEAK std::int32_t World_ComputeSkillValue(std::int32_t magicCode, std::int32_t level, const void*, std::int32_t,
                                             std::int32_t, const void* chain) {
  const MagicRecord* magic = level > 0 ? Tbl_GetMagicRecord(magicCode, chain) : nullptr;
  return magic != nullptr ? magic->expend : 0;
}

QV_WEAK void World_PrepareLevel() {}
QV_WEAK void World_ApplyStageRecord(const void*) {}
QV_WEAK void Minimap_Load(std::int32_t) {}
QV_WEAK void Msg_QueueStallPeek(std::int32_t) {}
