#pragma once
// The server's messages about the player's soldiers: the formation (4092) and the soldier AI
// mode (4093), the whole soldier list (4094: the ten 2085-byte soldier records) and one soldier
// place (4095: the place 0..9 and its record). They are the soldier list's only writers: the
// world finds the player's own soldiers in it by their ids (offset 37 of a record,
// World_FindSoldierByObject), which is what lets the companion AI and the soldier orders steer
// them. A message of another length (or a place outside 0..9) changes nothing. Main thread only.

#include <cstddef>
#include <cstdint>

struct MessageHeader;

inline constexpr std::size_t kSoldierRecordBytes = 2085;
inline constexpr std::size_t kSoldierListBytes = 10 * kSoldierRecordBytes;
inline constexpr std::size_t kSoldierEntryBytes = 4 + kSoldierRecordBytes;

int Win_Soldier_OnFormation(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnAiMode(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnSoldierBlock(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnSoldierEntry(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
