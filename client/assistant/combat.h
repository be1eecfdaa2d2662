#pragma once
// The assistant's fighting: what it knows about targets (the world hooks that keep its target
// maps, the searches and tests), how it moves (the walk-grid tests, the moves with their
// detours, the strip walk, the camping and follow-leader steps, the stuck remedies) and how it
// attacks (the two skill sets, the soldiers' orders, the hunt target, the boss choice, the
// low-gauge action and the revive).
//
// Every move, attack and cast goes through the world's walk request (Msg_RequestMove) and the
// player's orders (World_SetCastOrder, World_SetAttackOrder); nothing here searches a path of
// its own beyond the walk grid's searches. The state lives in AssistRuntime (run_state.h) and the
// settings record (settings.h). Coordinates are world pixels, a cell is 64 pixels. Main thread
// only; every routine does nothing when the player's own object is missing.
//
//   Assist_FindTarget(0)            -> the nearest enemy (never an elite, never contested)
//   Assist_HuntStep()               -> one step of the strip walk with its target and attack
//   Assist_ReviveStep(1)            -> walks to or revives the nearest fallen player

#include <cstdint>

#include "engine/objects/object_pool.h"

struct WorldCharacter;

// ---- targets and combat -------------------------------------------------------------------

// World hooks (the combat and presence messages call them).
void Assist_OnObjectGone(std::int32_t id, std::int32_t leftView);
void Assist_OnAttackSeen(std::int32_t attackerId, std::int32_t targetId);
void Assist_NoteAttacker(std::uint32_t attackerHandle, std::int32_t attackerId);
void Assist_TrackBoss(std::int32_t id);
void Assist_MarkCaster(std::int32_t targetId);

// Type 1/2: a fallen player to revive (2 party members only); 6/7: a wounded player (7 party
// only); any other type: the nearest enemy. The object's handle, or 0.
ObjectHandle Assist_FindTarget(std::int32_t type);
// The object of a boss sighting within range of `object` (flag 0 also counts a dead boss's
// stored place: answers 1); 0 when none. Expired sightings are dropped on the way.
std::uint32_t Assist_IsNearBossSighting(std::int32_t flag, SceneObject* object, std::int32_t range);
std::uint32_t Assist_BossSightingNear(std::int32_t range);
std::int32_t Assist_CountTargetsWithin(std::int32_t distance);
// Enemies within 192 pixels; the entry that reaches the area-skill minimum becomes areaTarget.
std::int32_t Assist_CountAreaTargets();
std::int32_t Assist_IsListedBoss(const void* characterRecord);
std::int32_t Assist_IsOutsideArea(SceneObject* object);
void Assist_SetArea(std::int32_t margin, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The relation test of the own character against a character object with a magic's action
// kind (magic 0: may it be attacked); 0 for anything but a character object.
std::int32_t Assist_EvalTargetWithSkill(ObjectHandle handle, std::int32_t magic);
// The presence messages' boss test: the same with magic 0 on a character id.
std::int32_t Assist_EvalTargetWithSkill(std::int32_t id);
std::int32_t Assist_CanAttackWithSkill121(ObjectHandle handle);
std::int32_t Assist_CanCastSkill(std::int32_t magic, std::int32_t level);
std::int32_t Assist_IsSkillCoolingDown(std::int32_t magic);
std::int32_t Assist_CheckLockedTarget();
ObjectHandle Assist_GetLastAttacker();
// Names of the attackable monster kinds in view, `size` bytes each, at most `count`.
std::int32_t Assist_ListNearbyMonsterNames(char* buffer, std::int32_t count, std::int32_t size);
// 1 cast ordered, 0 dodged or refused quietly, -1 refused.
std::int32_t Assist_CastSkillAt(std::int32_t magic, std::int32_t level, std::int32_t targetId, std::int32_t x,
                                std::int32_t y);
void Assist_AttackOrder(std::int32_t targetId);
// Whether a character's name holds a word of the elite list.
bool Assist_IsElite(const WorldCharacter* record);
// Start-up: the elite word list ("精銳") the enemy search never takes.
void Assist_InitTargetWords();

// ---- movement -----------------------------------------------------------------------------

std::int32_t Assist_IsLineWalkable(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t Assist_CanReach(SceneObject* object, std::int32_t maxSteps);
void Assist_MoveTo(std::int32_t x, std::int32_t y);
void Assist_MoveAround(std::int32_t x, std::int32_t y);
void Assist_MoveNear(std::int32_t x, std::int32_t y);
std::int32_t Assist_FindOpenSpot(std::int32_t x, std::int32_t y, std::int32_t ownX, std::int32_t ownY,
                                 std::int32_t* outX, std::int32_t* outY);
std::int32_t Assist_DodgeObstacle(std::int32_t x, std::int32_t y, std::int32_t ownX, std::int32_t ownY);
std::int32_t Assist_KeepFormation();
std::int32_t Assist_ApproachTarget();
void Assist_CheckStuck(std::int32_t x);
std::int32_t Assist_MarkTeleport(std::int32_t cityId);
std::int32_t Assist_GetHuntMapId();
void Assist_HuntStep();
void Assist_CampStep();
void Assist_FollowLeaderStep();

// ---- attack routines ----------------------------------------------------------------------

std::int32_t Assist_AttackWithSkillSet1(std::int32_t targetId);
std::int32_t Assist_AttackWithSkillSet2(std::int32_t targetId);
void Assist_AttackTarget();
void Assist_AttackTargetAndSoldiers();
std::int32_t Assist_SetSoldiersTarget(std::int32_t targetId);
std::int32_t Assist_SetSoldiersTargetNear();
std::int32_t Assist_PickHuntTarget();
std::int32_t Assist_ListBossCandidates(std::uint32_t* ids, char (*names)[15], std::int32_t max, std::int32_t type);
void Assist_ChooseBoss(std::uint32_t* ids, std::int32_t count);
std::int32_t Assist_LowGaugeAction(std::int32_t kind);
// Type 1 every fallen player, 2 party members only.
std::int32_t Assist_ReviveStep(std::int32_t type);
std::int32_t Assist_CastRevive(std::int32_t targetId, std::int32_t x, std::int32_t y);

// The boss sightings' clock: seconds of the system clock (tests install their own; null
// restores the system clock).
std::int64_t Assist_NowSeconds();
void Assist_SetSecondsClockForTest(std::int64_t (*clock)());
