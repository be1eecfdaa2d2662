#pragma once
// Services of other modules that the presence and movement messages and the world requests
// call: character objects and their movement, the player's orders, the assistant, the stall
// peeks, the minimap, the resurrection and enhancement windows and the text records. Declared
// as their owners name them and defined in the owners' folders.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

// Character objects (world character table and movement); making them and their records are
// character_creation.h's.
void World_RemoveCharacter(SceneObject* object, std::int32_t id);
void World_StartWalk(SceneObject* object, std::int32_t startX, std::int32_t startY, std::int32_t endX,
                     std::int32_t endY, std::int32_t mode, std::int32_t speed);
void World_SetCharacterPosition(SceneObject* object, std::int32_t x, std::int32_t y);
void World_PlaceCharacterAt(SceneObject* object, std::int32_t x, std::int32_t y);
std::int32_t World_SetCharacterAction(SceneObject* object, std::int32_t action, std::int32_t value,
                                      std::int32_t facing);
void World_SetActionCountdown(SceneObject* object, std::int32_t frames);
// The own object's countdown when object is null; non-zero means busy.
std::int32_t World_GetActionCountdown(SceneObject* object);
void World_SetOwnWalkSpeed(std::int32_t speed);
void Key_CapWalkCounter(std::int32_t value);
// The own object's handle when the id is the player's, else 0.
ObjectHandle World_FindOwnHandle(std::int32_t id);
// Frames left during which characters appear without their effect.
std::int32_t World_AppearQuietFrames();
void World_AttachStageMarker(SceneObject* object, std::int32_t kind);
// Attaches a shape's animation to a character as an effect of a kind (3 loops) at a height.
void World_AttachEffect(SceneObject* object, std::int32_t shape, std::int32_t kind, std::int32_t height);
void Win_Util_AttachObjectRecord(SceneObject* object, const void* record);
// The player's follow walk.
std::int32_t World_GetFollowTarget();
void World_SetFollowPoint(std::int32_t x, std::int32_t y);
void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index);

// The player's orders.
void World_SetWalkTarget(std::int32_t x, std::int32_t y);
std::int32_t World_SetCastOrder(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t skill,
                                std::int32_t level);
std::int32_t World_SetAttackOrder(std::int32_t target);
void World_SetAttackTarget(std::int32_t targetId);
void World_SetOrderCountdown(std::int32_t frames);
void World_ResumeCast(std::int32_t flag);
// Remembers the object the player (or a soldier) attacked last.
void World_NoteLastAttacked(SceneObject* attacker, std::int32_t targetId);
// The attack-speed byte of the own character or of a soldier-list entry.
std::int32_t World_GetAttackSpeed(SceneObject* object);

// The cost of a skill at a level (0 for level 0 or a missing record).
std::int32_t World_ComputeSkillValue(std::int32_t magicCode, std::int32_t level, const void* skillTables,
                                     std::int32_t mind, std::int32_t con, const void* chain);

// Level and map.
void World_PrepareLevel();
void World_ApplyStageRecord(const void* record);
void Minimap_Load(std::int32_t map);

// Assistant.
void Assist_OnResurrected();
void Assist_OnObjectGone(std::int32_t id, std::int32_t kind);
std::int32_t Assist_EvalTargetWithSkill(std::int32_t id);
void Assist_TrackBoss(std::int32_t id);

// Stall peeks (NPC and stall requests), windows.
void Msg_QueueStallPeek(std::int32_t id);
void Menu_CloseResurrection();
void Win_WawaItem_ResetState();

// Tables.
const void* Tbl_FindTextRecord(std::int32_t id);
// The name of a character code, cut at the first "_" and to size bytes; empty when unknown.
void Tbl_GetCharacterName(std::int32_t code, char* out, std::int32_t size);
// The party entry of a character id, -1 when it is no party member.
std::int32_t State_GetPartyIndex(std::int32_t id);
