#pragma once
// The player's and the own soldiers' world requests: move, attack, cast and item use, and the
// small requests beside them (action lock, sit down, weapon exchange, ping hook).
//
// The player never moves or acts on the client's own word: each of these goes to the game
// server as a request after the client-side checks (sitting, an action in progress,
// leadership, skill and item costs, the right weapon) and the server answers with its walk,
// attack and cast messages. A refused request shows its reason as a system line and cancels
// the orders; nothing is sent. The player's move goes out as message 3197 with up to five
// waypoints found on the walk grid, the soldiers' orders as 3194, 3195 and 3196; the player's
// attack and cast run the boot scripts' "scmsg_Attack2" and "scmsg_Cast".
//
// Main thread only; no call allocates.

#include <cstdint>
#include <initializer_list>

#include "engine/objects/scene_object.h"

struct OwnCharacter;

// The player's move to a world pixel: 1 when a request went out, else 0.
std::int32_t Msg_RequestMove(std::int32_t x, std::int32_t y);
// Orders of an owned soldier's scene object. The cast answers 1 when sent.
void Msg_RequestUnitMove(SceneObject* unit, std::int32_t x, std::int32_t y);
void Msg_RequestUnitAttack(SceneObject* unit, std::int32_t targetId);
std::int32_t Msg_RequestUnitCast(SceneObject* unit, std::int32_t skill, std::int32_t level, std::int32_t targetId,
                                 std::int32_t x, std::int32_t y);
// The player's attack and cast: 1 when the request went out, else 0 after cancelling the orders.
// `forced` adds 0x8000 to the action flags word sent (the stored word is unchanged).
std::int32_t Msg_RequestAttack(std::int32_t targetId, std::int32_t forced);
std::int32_t Msg_RequestCast(std::int32_t skill, std::int32_t level, std::int32_t targetId, std::int32_t x,
                             std::int32_t y, std::int32_t forced);
// The check before a bag item is used: 0 refuse, 1 allow, 2 allow (magic of the third kind).
std::int32_t Msg_RequestItemUse(std::int32_t itemCode, std::int32_t magicCode);
// The check before a skill is used: 0 refuse, 1 allow, 2 allow.
std::int32_t World_CheckSkillUse(std::int32_t skill, std::int32_t level);
// Whether the player's soldiers are within the player's command.
bool World_HasLeadership();
// Command cost of the soldier list plus one more soldier code; the part due to card soldiers
// goes to *outCardCost (may be null).
std::int32_t World_SumSoldierCommandCost(const OwnCharacter* own, std::int32_t addCode, std::int32_t* outCardCost);
// The player's last attack or cast target (its target mark) and last cast skill: an attack by
// the own object or a cast that went out records them; the orders' last-action hold clears
// them when it runs out, as does Msg_ResetRequestState.
void World_NoteLastAttacked(SceneObject* attacker, std::int32_t targetId);
std::int32_t Msg_GetLastTarget();
std::int32_t Msg_GetLastCastSkill();
void Msg_ClearLastTargets();
// Sends the saved announcement record as message 3151.
void Msg_SendAnnouncement();
// Whether the object's current action is 30 (sitting).
bool World_IsSitting(const SceneObject* object);

// 3019 while an action runs, 3076 (sit down) and 3137 (weapon exchange) while none runs; none
// of them while sitting. Each answers 1 when sent.
std::int32_t Msg_SendActionLockRequest();
std::int32_t Msg_SendSite();
std::int32_t Msg_SendExchangeWeapon();

// The action flags word sent with the player's moves, attacks and casts (4096 while the
// assistant drives), the ping value word and the ping hook the frame loop runs every 5 s.
void Msg_SetActionFlags(std::int32_t value);
std::int32_t Msg_GetActionFlags();
void Msg_SetPingValue(std::uint32_t value);
void Msg_SendPingHook();
// The ping sequence number (1 to 1000000; 0 before the first ping). Setting it is for tests.
std::int32_t Msg_GetPingSequence();
void Msg_SetPingSequence(std::int32_t value);

// The boot-script procedures the player's requests run ("scmsg_Attack2", "scmsg_Cast",
// "scmsg_P") go through this call; tests install a recorder (null restores the script VM).
using RequestScriptFn = void (*)(const char* name, const std::int32_t* args, std::int32_t count);
void Msg_SetRequestScriptHook(RequestScriptFn hook);
// Runs a boot-script procedure of the world messages (appear, resurrect and dizzy effects,
// the request procedures) through the hook or the script VM.
void World_RunScriptProcedure(const char* name, std::initializer_list<std::int32_t> args);
// The same for a run an object owns: the run id (0 when none started or a recorder took it).
std::int32_t World_RunOwnedScriptProcedure(std::uint32_t owner, const char* name,
                                           std::initializer_list<std::int32_t> args);
// Every request of the world messages goes out through this call (connection 0, serial 0);
// 1 when queued. Tests install a recorder (null restores the network layer).
using RequestSendFn = std::int32_t (*)(int code, const void* payload, int length, int flags);
void Msg_SetRequestSendHook(RequestSendFn hook);
std::int32_t World_SendRequest(int code, const void* payload, int length, int flags);
// The same with a request serial (the recorder sees the request without it).
std::int32_t World_SendRequestSerial(std::uint32_t serial, int code, const void* payload, int length, int flags);
// A recorder that also sees the header serial (0 for World_SendRequest); when installed it takes
// every request in place of the plain recorder. Null removes it.
using RequestSerialSendFn = std::int32_t (*)(std::uint32_t serial, int code, const void* payload, int length, int flags);
void Msg_SetRequestSerialSendHook(RequestSerialSendFn hook);
// Back to a fresh run's request state (flags word, ping value and sequence, hook).
void Msg_ResetRequestState();

// The same requests under the names the orders and the unit state machine call them by.
inline void Msg_MoveSoldier(SceneObject* unit, std::int32_t x, std::int32_t y) { Msg_RequestUnitMove(unit, x, y); }
inline void Msg_SendSoldierAttack(SceneObject* unit, std::int32_t targetId) { Msg_RequestUnitAttack(unit, targetId); }
inline std::int32_t Msg_SendSoldierCast(SceneObject* unit, std::int32_t skill, std::int32_t level,
                                        std::int32_t targetId, std::int32_t x, std::int32_t y) {
  return Msg_RequestUnitCast(unit, skill, level, targetId, x, y);
}
inline std::int32_t Msg_SendAttack(std::int32_t targetId, std::int32_t modifier) {
  return Msg_RequestAttack(targetId, modifier);
}
inline std::int32_t Msg_SendCast(std::int32_t skill, std::int32_t level, std::int32_t targetId, std::int32_t x,
                                 std::int32_t y, std::int32_t modifier) {
  return Msg_RequestCast(skill, level, targetId, x, y, modifier);
}
inline std::int32_t Msg_CanCast(std::int32_t skill, std::int32_t level) { return World_CheckSkillUse(skill, level); }
// The running action countdown when one runs, else the refusal (0) of the own-state check,
// else 1 after sending 3137.
std::int32_t Msg_SendPendingAction();
