#pragma once
// The game server's army, force, city and state-block messages: the blocks of the game state
// that windows read on their own (army, army channels, the force table and the three kingdoms'
// words, city owners, mission progress, troops, the timed block, the map-bound block and two
// further state records) are copied in whole or patched by small edits here; when the current
// map changes hands the signal music of its new force is re-evaluated.
//
// Each handler is registered for its code in the handler table; whole blocks the server sends
// at one exact size are taken only at that size, the others only when the payload holds every
// field read. Handlers answer 0. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/net/message.h"

int Msg_OnCityOwner(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4140
int Msg_OnForceTable(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);        // 4142
int Msg_OnForceValue(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);        // 4143
int Msg_OnForceRecord(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);       // 4144
int Msg_OnArmyChannels(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);      // 4163
int Msg_OnArmyData(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);          // 4165
int Msg_OnPendingArmyBlock(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);  // 2223
int Msg_OnBlock1060(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4100
int Msg_OnBlock1980(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);         // 4101
int Msg_OnTimedBlock(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);        // 4176
int Msg_OnMapBoundBlock(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4196
int Msg_OnMapBoundEntry(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);     // 4197
int Msg_OnStateRecord208(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);    // 4206
int Msg_OnStateRecord2110(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);   // 4208

// Sizes of the blocks.
inline constexpr std::size_t kTimedBlockBytes = 38;
inline constexpr std::size_t kStateRecord208Bytes = 208;
inline constexpr std::size_t kStateRecord2110Bytes = 2110;
inline constexpr std::size_t kStateRecord2110At = 122840;  // its place in the game state
inline constexpr std::size_t kForceTableBytes = 474;
inline constexpr std::size_t kArmyDataBytes = 2460;
inline constexpr std::size_t kArmyChannelsBytes = 354;

// Where the fields of a city entry sit (12 bytes): owning army (u32), force (u8), the holder
// index (u8) and the city value (u32).
inline constexpr std::size_t kCityArmyAt = 0, kCityForceAt = 4, kCityValueAt = 8;

// The force that holds the current map (0 before any message said so).
std::int32_t State_GetMapForce();
void State_SetMapForce(std::int32_t force);
// The timed block (38 bytes): timer slots 0..6 (u32 at 0..24), the property-78 value (i32 at 28)
// and word (u16 at 32), the last timer slot (u32 at 34). The property updates read and clear it.
std::uint8_t* State_GetTimedBlock();
// The 208-byte state record and the word that came with it.
const std::uint8_t* State_GetStateRecord208(std::uint16_t* word);
// Back to a fresh run (map force, timed block, 208-byte record). For tests and session resets.
void State_ResetStateBlocks();
