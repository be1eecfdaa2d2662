#pragma once
// The game server's combat and effect messages: attacks (4010), casts (4011), the start of a
// magic with its hits (4012), hurts (4014), deaths (4015), item effects (4083), emotion symbols
// (4098), the per-object value pair (4174), screen texts (4175) and the cooldown list (4200).
// The server decides every fight; these handlers only show it: they set the characters'
// actions, run the boot scripts' effect procedures by name, show floating damage numbers, play
// the sounds, print kill lines and tell the assistant who attacks whom.
//
// Each handler is registered for its code in the handler table and checks the payload length
// before reading (combat_codec.h); a refused payload and an id without an object in view
// change nothing. Handlers answer 0. Main thread only.

#include <cstdint>

#include "client/net/message.h"
#include "engine/objects/scene_object.h"

int Msg_OnAttack(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4010
int Msg_OnCast(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);           // 4011
int Msg_OnStartMagic(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4012
int Msg_OnHurt(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);           // 4014
int Msg_OnDie(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);            // 4015
int Msg_OnUseItemEffect(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);  // 4083
int Msg_OnFaceSymbol(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4098
int Msg_OnObjectValues(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);   // 4174
int Msg_OnScreenText(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4175
int Msg_OnCooldownList(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);   // 4200

// An own soldier's fight record takes the attacker as its target when it has none yet (its
// think delay is capped at 800).
void World_NoteSoldierAttacker(std::int32_t soldierId, std::int32_t attackerId);
// The HP percentage of a character (capped at 100); for the player also own HP = min(max HP, hp)
// when hp is 0 or more.
void World_SetCharacterHpPercent(SceneObject* object, std::int32_t id, std::int32_t percent, std::int32_t hp);
// "scSys_WeaponHitEff" over the victim while the weapon-hit option is on and the victim in view.
void World_PlayWeaponHitEffect(SceneObject* attacker, SceneObject* victim, std::int32_t explosion);
// Weapon and character sounds at the object (kind 0 hurt, 1 death, 2 hit, 3 miss).
void World_PlayWeaponHitSound(SceneObject* object, std::int32_t itemCode);
void World_PlayWeaponMissSound(SceneObject* object, std::int32_t itemCode);
void World_PlayCharacterSound(SceneObject* object, std::int32_t kind);

// The number of magic effects of other characters shown at once; beyond it their casts show
// numbers only.
std::int32_t Fx_Limit();
// The count of magic effects running, and one more started.
std::int32_t Fx_StartedCount();
void Fx_CountStarted();
// A 200-byte screen text for the HUD's notice queue.
void Hud_QueueScreenText(const char* record);
// The damage-number style word of a 4012 number-style byte for one hit.
std::int32_t Combat_NumberStyleWord(std::int32_t numberStyle, bool miss, bool critical);

// The player's own value pair (4174).
void World_GetOwnValuePair(std::uint32_t* first, std::uint32_t* second);
// Back to a fresh run (the value pair). For tests and session resets.
void World_ResetCombatState();

// Where the handlers' sounds go (default: the sound module at the object's position). Tests
// install a recorder; null restores the default.
using CombatSoundFn = void (*)(const char* name, std::uint32_t kind, std::int32_t x, std::int32_t y);
void Combat_SetSoundHook(CombatSoundFn hook);
// The draw of 0..99 that decides a block (default: the client's generator). Null restores it.
using CombatRandomFn = std::int32_t (*)();
void Combat_SetRandomHook(CombatRandomFn hook);
