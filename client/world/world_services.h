#pragma once
// Services of neighbouring world modules that the character objects, the movement and the orders
// call: the server requests of the world message module, the walk-grid footprints, the
// character actions, the cooldowns, the NPC talk and the companion AI, each under its owner's
// name and defined in its owner's file.

#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

// ---- requests to the game server ----
// 1 when a request went out.
std::int32_t Msg_RequestMove(std::int32_t x, std::int32_t y);
// 1 when the request went out, else 0 after cancelling all orders.
std::int32_t Msg_RequestAttack(std::int32_t targetId, std::int32_t forced);
std::int32_t Msg_RequestCast(std::int32_t skill, std::int32_t level, std::int32_t targetId, std::int32_t x,
                             std::int32_t y, std::int32_t forced);
void Msg_RequestUnitMove(SceneObject* unit, std::int32_t x, std::int32_t y);
void Msg_RequestUnitAttack(SceneObject* unit, std::int32_t targetId);
std::int32_t Msg_RequestUnitCast(SceneObject* unit, std::int32_t skill, std::int32_t level, std::int32_t targetId,
                                 std::int32_t x, std::int32_t y);
// The check before a skill is armed or cast: 0 refuses.
std::int32_t World_CheckSkillUse(std::int32_t skill, std::int32_t level);
std::int32_t Msg_SendExchangeWeapon();
void Msg_SendNpcTalkAction(std::int32_t npcId);
std::int32_t Msg_SendNpcTalkOwn(std::int32_t flags);
// 3093: the value chosen and the dialogue value the server gave; the sender's result.
std::int32_t Msg_SendNpcTalkValues(std::int32_t value, std::int32_t dialogueValue);

// ---- walk grid footprints and free cells ----
void Path_PlaceCharacter(SceneObject* object);
void Path_LiftCharacter(SceneObject* object);
// A free cell toward a target cell as column << 16 | row, or -1.
std::int32_t Path_FindFreeCellToward(SceneObject* mover, std::int32_t col, std::int32_t row, std::uint32_t mask);

// ---- character actions ----
// frameDelay 0 means 4, -1 keeps the current delay; facing is the sprite direction.
std::int32_t World_SetCharacterAction(SceneObject* object, std::int32_t action, std::int32_t frameDelay,
                                      std::int32_t facing);

// ---- tables ----
std::int32_t Tbl_UseMagicCooldown(std::int32_t magic, std::int32_t objectId, std::int32_t start);
// The character record's name (cut at the first "_") into out; empty for an unknown code.
void Tbl_GetCharacterName(std::int32_t code, char* out, std::int32_t size);
// Character-table kind (6: a special NPC whose appearing object is a plain character) and flags.
std::int32_t Tbl_GetCharacterKind(std::int32_t code);
// The record's "cnpc_flag" word (-1 without a record).
std::int32_t Tbl_GetCharacterCnpcFlag(std::int32_t code);
// The item and magic lookups: client/tables/item_table.h and magic_table.h.

// ---- other world parts ----
void World_RunNpcTalk();
void World_ShortenOrderLock();
void Assist_RunQueuedSkill();
// The assistant's periodic step, once per drawn frame of the own character.
std::int32_t Assist_Tick();
void Menu_OpenResurrection();
void Win_StallBuy_OpenFor(std::int32_t targetId);
// The soldier list entry of an own soldier's object (null for other objects).
void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index);
void World_RunCompanionAi(SceneObject* soldier, std::int32_t soldierId);
