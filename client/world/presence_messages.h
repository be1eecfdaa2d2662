#pragma once
// The game server's presence and movement messages: which characters are in view, where they
// stand and walk, when they stop, sit, stand, come back to life or leave, and when the player
// changes map or game server. The handlers keep the world character table, the character
// records and the scene objects in step with the server, start the scripted appear effects
// and hand map changes to the scene runner (or, for a server switch, to the own character's
// process through the stored world-entry record).
//
// Each handler is registered for its code in the handler table and checks the payload length
// before reading (see presence_codec.h); a refused payload and an id without an object in
// view change nothing. Handlers answer 0. Main thread only.

#include <cstdint>

#include "client/net/message.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

int Msg_OnEnterWorld(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4006
int Msg_OnChangeMap(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);      // 4007
int Msg_OnEnterWorldEx(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);   // 4202
int Msg_OnWalk(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);           // 4008
int Msg_OnFixPos(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4009
int Msg_OnObjectStop(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4013
int Msg_OnResurrect(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);      // 4016
int Msg_OnCrouch(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4017
int Msg_OnIn(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);             // 4018
int Msg_OnInList(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4122
int Msg_OnOut(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);            // 4019
int Msg_OnCharacterUpdate(const uint8_t* payload, int length, int connectionId, const MessageHeader* header); // 4020
int Msg_OnCharacterFlags(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);  // 4084

// Record flag bits these handlers read.
namespace char_flags {
inline constexpr std::uint32_t kDizzy = 0x2;
inline constexpr std::uint32_t kClientMarker = 0x200;
inline constexpr std::uint32_t kStall = 0x400;
inline constexpr std::uint32_t kStageMarker = 0x1000;
inline constexpr std::uint32_t kSitting = 0x02000000;
inline constexpr std::uint32_t kDead = 0x04000000;
inline constexpr std::uint32_t kHidden = 0x08000000;
inline constexpr std::uint32_t kCityGate = 0x10000000;
inline constexpr std::uint32_t kCityStatue = 0x20000000;
}  // namespace char_flags

// Client state flag raised while a map change is pending (the world entry clears it).
inline constexpr std::uint32_t kStateMapChangePending = 0x20000;

// Facing for a turn from x a toward x b: 1 when a < b, 5 when a > b, 0 when equal; the object
// form compares the two objects' x (0 when either is null).
std::int32_t World_FacingToward(std::int32_t a, std::int32_t b);
std::int32_t World_FacingTowardObject(const SceneObject* object, const SceneObject* other);
// The looping dizzy effect over a character (none for objects with object flag 0x1000).
void World_ShowDizzyEffect(SceneObject* object);
// The city-gate state word: 0x80000000 when broken, else bit 0 from bit 31 of the record's
// flags; the first call after entering the world also resets the gates' attached objects.
void World_UpdateCityGateState(SceneObject* object, const WorldCharacter* record, bool broken);
std::uint32_t World_GetCityGateState();
// Switches the map without a scene change (watch mode, own data replay).
void World_ReloadMapInPlace(std::int32_t map, std::int32_t x, std::int32_t y);
// The stored 44-byte world-entry record of the last accepted 4006 (zeros before any).
const std::uint8_t* World_GetEntryRecord();
// The map-entry value of the last 4007.
std::int32_t World_GetMapEntryValue();

// The block that belongs to one map until the player leaves it (set by property updates and
// the map-bound messages); a map change to another map clears it.
struct MapBoundBlock {
  std::uint32_t value = 0;
  std::uint16_t map = 0;
  std::uint32_t flag = 0;
  std::uint32_t presenceSwitch = 0;
  std::uint8_t block[100] = {};
};
MapBoundBlock& World_GetMapBoundBlock();

// The player's own status flags and status value, as the last 4084 for the player gave them.
std::uint32_t World_GetOwnStatusFlags();
std::uint32_t World_GetOwnStatusValue();
void World_SetOwnStatus(std::uint32_t flags, std::uint32_t value);

// Back to the state of a fresh run (entry record, blocks, copies). For tests and session resets.
void World_ResetPresenceState();
