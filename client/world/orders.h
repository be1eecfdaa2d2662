#pragma once
// The player's orders and the per-frame unit state machine.
//
// The player gives orders by clicking: walk to a point, attack a character, cast a skill on a
// character or a point, follow a player. The orders wait in one record (`CastOrder`) until the
// own character stands; then World_UpdateCharacterState turns them into walk, attack and cast
// requests to the server. Own soldiers run their commanded attacks and casts here and hand every
// other job to the companion AI; every other character only plays what the server announced.
// Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// The pending and active orders (ids are character ids; coordinates world pixels).
struct CastOrder {
  std::int32_t walkX = -1, walkY = -1;
  std::int32_t pendingAttack = 0;
  std::int32_t pendingCastTarget = 0, pendingCastX = 0, pendingCastY = 0, pendingSkill = 0, pendingLevel = 0;
  std::int32_t pendingModifier = 0;
  std::int32_t repeatSkill = 0, repeatLevel = 0, repeatTarget = 0, repeatX = 0, repeatY = 0;
  std::int32_t activeAttackTarget = 0, activeCastTarget = 0, activeSkill = 0, activeLevel = 0;
  std::int32_t activeCastX = 0, activeCastY = 0, activeModifier = 0;
  std::int32_t orderCounter = 0;
  std::int32_t stuckTarget = 0, stuckCount = 0;
  std::int32_t postActionWait = 0, selectionWait = 0, attackStartFlag = 0;
  std::int32_t deathCountdown = 0;
  std::int32_t lastActionHold = 0;
  std::int32_t pendingServerAction = 0;
  ObjectHandle selected = 0;  // the selected character (attacked when the own character stands)
};
// The one order record (tests read it).
CastOrder& World_GetCastOrder();
// Clears every order, the follow state and the target holds.
void World_ResetOrders();

// Forced-attack modifier: 0x80000000 on a "force_pk" stage with the own flag 0x1000000 or a Ctrl
// key down.
inline constexpr std::int32_t kOrderForced = static_cast<std::int32_t>(0x80000000u);

void World_SetWalkTarget(std::int32_t x, std::int32_t y);
std::int32_t World_SetAttackOrder(std::int32_t target);
std::int32_t World_SetCastOrder(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t skill,
                                std::int32_t level);
void World_RunAttackOrder();
void World_RunCastOrder();
std::int32_t World_HasOrder();
std::int32_t World_GetOrderModifier();
std::int32_t World_RetargetOrder(std::int32_t kind, std::int32_t target, std::int32_t x, std::int32_t y,
                                 std::int32_t skill, std::int32_t level);
std::int32_t World_StartAttackOrder(SceneObject* object, std::int32_t target, std::int32_t modifier);
std::int32_t World_StartCastOrder(SceneObject* object, std::int32_t target, std::int32_t x, std::int32_t y,
                                  std::int32_t skill, std::int32_t level, std::int32_t modifier);
void World_RepeatCast(std::int32_t resume);
// The same, as the world messages call it.
void World_ResumeCast(std::int32_t resume);
void World_SetSelection(ObjectHandle selected);
void World_ClearSelection();
std::int32_t World_GetActiveAttackTarget();
std::int32_t World_GetActiveCastSkill();
std::int32_t World_GetPostActionWait();
// Marks the exchange-weapon request to go out once the own character stands.
void World_SetPendingServerAction();
void World_FlushPendingAction();

void World_SetFollowTarget(std::int32_t id);
void World_SetFollowPoint(std::int32_t x, std::int32_t y);
std::int32_t World_GetFollowTarget();

// The character the player attacks, by id (0 clears), held 300 ticks.
void World_SetAttackTarget(std::int32_t id);
SceneObject* World_GetAttackTarget();
void World_SetLastHitTarget(SceneObject* object);
SceneObject* World_GetLastHitTarget();
// The character that hurt the player last, by id (held 300 ticks like the target).
void World_NoteOwnAttacker(std::int32_t id);
void World_TickTargetHolds();
void World_SetLastActionHold(std::int32_t frames);
// The order counter: frames (or retries) left in the current order step.
void World_SetOrderCountdown(std::int32_t frames);
// 1 while the player's active attack target is still in the world's character table and
// neither the post-action nor the selection wait runs; a target that has left is cleared
// with client state flag 0x10000 (answer 0). 0 without a target.
std::int32_t World_IsAttackTargetValid();

// The state machine; `other` is 0 for the own character, 1 for every other character object.
std::int32_t World_UpdateCharacterState(SceneObject* object, std::int32_t other);

// Soldier commands (the companion AI gives them).
std::int32_t World_OrderSoldierAttack(SceneObject* object, std::int32_t target);
std::int32_t World_OrderSoldierCast(SceneObject* object, std::int32_t target, std::int32_t x, std::int32_t y,
                                    std::int32_t skill, std::int32_t level);

// Where the orders' server requests go (default: the world message module's senders). Tests
// install recorders; null members fall back to the senders.
struct OrderRequests {
  void (*move)(std::int32_t x, std::int32_t y) = nullptr;
  std::int32_t (*attack)(std::int32_t targetId, std::int32_t forced) = nullptr;
  std::int32_t (*cast)(std::int32_t skill, std::int32_t level, std::int32_t targetId, std::int32_t x,
                       std::int32_t y, std::int32_t forced) = nullptr;
  void (*unitMove)(SceneObject* unit, std::int32_t x, std::int32_t y) = nullptr;
  void (*unitAttack)(SceneObject* unit, std::int32_t targetId) = nullptr;
  std::int32_t (*unitCast)(SceneObject* unit, std::int32_t skill, std::int32_t level, std::int32_t targetId,
                           std::int32_t x, std::int32_t y) = nullptr;
  std::int32_t (*checkSkill)(std::int32_t skill, std::int32_t level) = nullptr;
  void (*exchangeWeapon)() = nullptr;
  void (*npcTalk)(std::int32_t npcId) = nullptr;
  std::int32_t (*npcTalkEnd)(std::int32_t flags) = nullptr;
};
void World_SetOrderRequests(const OrderRequests& requests);

// The per-soldier record the unit state machine keeps for an own soldier (one of the ten
// 53-byte fight states of the game state).
#pragma pack(push, 1)
struct SoldierAiState {
  std::uint8_t aiState;
  std::uint16_t thinkDelay;
  std::uint16_t walkDelay;
  std::uint32_t targetId;
  std::uint32_t nextTargetId;
  std::int32_t castX, castY, castMagic, castLevel;
  std::uint16_t reaimTimer;   // ms
  std::uint16_t waitTimer;    // ms
  std::uint16_t busyTimer;    // ms
  std::uint16_t idleTime;     // ms
  std::uint8_t usedSkills;    // 1 first, 2 second special attack used
  std::uint8_t unused38[3];
  std::uint32_t statusTimer;
  std::uint32_t permissions;
  std::uint32_t helpTimer;
};
#pragma pack(pop)
static_assert(sizeof(SoldierAiState) == 53);
// The record of an own soldier's object; null for other objects.
SoldierAiState* World_GetSoldierAiState(SceneObject* soldier);
