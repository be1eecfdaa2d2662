#pragma once
// The server's messages about the player's soldiers and the requests the soldier windows send.
//
// Received: the formation (4092) and the soldier AI mode (4093), the whole soldier list (4094:
// the ten 2085-byte soldier records) and one soldier place (4095: the place 0..9 and its record),
// and the two soldier notices (4105, 4151: an item code and a name) printed in the chat. The
// soldier messages are the soldier list's only writers: the world finds the player's own
// soldiers in it by their ids (offset 37 of a record, World_FindSoldierByObject), which is what
// lets the companion AI and the soldier orders steer them. A message of another length (or a
// place outside 0..9) changes nothing and leaves one line in the log (Net_LengthFits); a notice
// naming an item the item table does not know prints nothing.
//
// Sent: the formation (3103), the AI mode (3104), a soldier moved on the grid (3106), a soldier
// card between the bag and a place (3108), and the soldier equipment moves (3294, with the query
// 3295 the window sends on opening). They go through Win_Base_Send (status_messages.h), so the
// test hook there sees them too. No request changes the game state: the server answers.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/windows/trade/bag_window.h"  // MsgSoldierItem (3108), which the bag sends too

struct MessageHeader;

inline constexpr std::size_t kSoldierRecordBytes = 2085;
inline constexpr std::size_t kSoldierListBytes = 10 * kSoldierRecordBytes;
inline constexpr std::size_t kSoldierEntryBytes = 4 + kSoldierRecordBytes;
inline constexpr std::size_t kSoldierNoticeBytes = 19;
inline constexpr std::int32_t kSoldierPlaces = 10;

// Fields of a soldier record the windows read.
inline constexpr std::size_t kSoldierIdAt = 37, kSoldierCardAt = 41, kSoldierFaceAt = 45, kSoldierCharCodeAt = 72,
                             kSoldierFlagsAt = 76;

enum : std::uint16_t {
  kMsgSoldierSetting = 3103,
  kMsgSetSoldierAiMode = 3104,
  kMsgSoldierCommand = 3106,
  kMsgSoldierEquip = 3294,
  kMsgSoldierEquipQuery = 3295,
};

#pragma pack(push, 1)
struct MsgSoldierCommand {
  std::int32_t targetPlace;
  std::uint32_t targetId;
  std::int32_t sourcePlace;
  std::uint32_t sourceId;
};
static_assert(sizeof(MsgSoldierCommand) == 16);
struct MsgSoldierEquip {
  std::uint16_t item;
  std::uint8_t uid[8];
  std::int32_t fromContainer, fromSlot, toContainer, toSlot;
};
static_assert(sizeof(MsgSoldierEquip) == 26 && offsetof(MsgSoldierEquip, fromContainer) == 10 &&
              offsetof(MsgSoldierEquip, toSlot) == 22);
#pragma pack(pop)

// A decoded soldier notice (4105, 4151).
struct SoldierNotice {
  std::int32_t item = 0;
  char name[16] = {};  // up to the first NUL of the 15-byte field, on a character boundary
};
// False (and a log line) for another length.
bool Win_Soldier_DecodeNotice(const std::uint8_t* payload, int length, SoldierNotice* out);
// The text a notice prints its line with (the item's name and the name field into it, at most
// 127 characters): 20358 for 4105 (`second` false), 20590 for 4151, 5000077 for 4151 whose
// item has type2 bit 0x400000; 0 (nothing printed) for an unknown item, or a 4105 notice whose
// item has that bit.
std::int32_t Win_Soldier_NoticeTextId(const SoldierNotice& notice, bool second);

int Win_Soldier_OnFormation(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnAiMode(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnSoldierBlock(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnSoldierEntry(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Soldier_OnNoticeB(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- requests ----
// 3104 with a new serial when `mode` lies in 0..5 and differs from the current mode.
void Win_Soldier_SendMode(std::int32_t mode);
// 3103 with a new serial when `formation` lies in 0..9 and differs from the current one (1);
// 1 without sending for the current formation; 0 for a code outside 0..9.
std::int32_t Win_Soldier_SendSelection(std::int32_t formation);
// Sends the soldier of place 0..9 back into the bag (3108, serial 0) with the first free bag
// slot, or -1 when the bag is full and the soldier has no card of its own to become (a soldier
// with card and a full bag prints text 20587 and sends nothing).
void Win_Soldier_RequestStore(std::int32_t place);
void Win_Soldier_SendCommand(const MsgSoldierCommand& m);
void Win_Soldier_SendItem(const MsgSoldierItem& m);
void Win_Soldier_SendEquip(const MsgSoldierEquip& m);
// The query of the window's opening: {0, zero, 11, 9999, 1, 9999}.
void Win_Soldier_SendEquipQuery();

// Fields of the player's soldier place 0..9 (0 for another place or no game state).
std::uint32_t Win_Soldier_IdAt(std::int32_t place);
std::int32_t Win_Soldier_CardAt(std::int32_t place);
std::int32_t Win_Soldier_FaceAt(std::int32_t place);
std::int32_t Win_Soldier_CharCodeAt(std::int32_t place);
bool Win_Soldier_IsEmpty(std::int32_t place);

