#pragma once
// The messages of the character status window and its equipment slots: the requests it sends
// (3047 attribute points, 3286 rebirth; from the slots 3205, and 3046, 3022 and 3206 through the
// bag's encoders), one packed record and one encoder each, and the three server messages that keep the player's record
// current (4046 four item placements, 4047 the attributes and gauges in two lengths, 4063 the
// whole record), one decoder each that checks the length first. A message of another length
// changes nothing and leaves one line in the log (client/net/wrong_length.h). Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/tables/game_state.h"
// The item moves of the slots (3022, 3046, 3206) are the bag's requests, one record each.
#include "client/windows/trade/bag_window.h"

struct MessageHeader;
struct MagicRecord;

inline constexpr std::uint16_t kMsgStatPoints = 3047, kMsgEquipItem = 3205, kMsgRebirth = 3286;
inline constexpr std::uint16_t kMsgItemQuadUpdate = 4046, kMsgCharacterStatusUpdate = 4047, kMsgCharacterRecord = 4063;
inline constexpr std::size_t kStatusUpdateOneBytes = 46, kStatusUpdateAllBytes = 54, kItemQuadBytes = 576;

#pragma pack(push, 1)
struct MsgStatPoints {
  std::uint16_t points[6];  // pending points of rows 1..6
  std::uint16_t one;        // always 1
};
static_assert(sizeof(MsgStatPoints) == 14);

struct MsgRebirth {
  std::uint16_t item;
  std::uint8_t uid[8];
  std::uint32_t bagSlot;
  std::uint32_t characterId;
  std::uint8_t zero[8];
};
static_assert(sizeof(MsgRebirth) == 26 && offsetof(MsgRebirth, characterId) == 14);

struct MsgEquipItem {  // an arrow stack into the quiver
  std::uint16_t item;
  std::uint8_t uid[8];
  std::uint32_t sourceContainer, sourceSlot;
};
static_assert(sizeof(MsgEquipItem) == 18);
#pragma pack(pop)

// Every request of the character windows leaves here, on connection 0. A test installs a hook
// that receives them instead (and then counts as connected).
using CharSendHook = void (*)(std::uint16_t code, std::uint32_t serial, const void* payload, int length);
void Win_Base_SetSendHook(CharSendHook hook);
void Win_Base_Send(std::uint16_t code, std::uint32_t serial, const void* payload, int length);
bool Win_Base_IsConnected();
// Sends a request (3047 with serial 0, the others with Net_NextSerial). The slots' item moves
// (3022, 3046, 3206) go through the bag's encoders (Win_Bag_Send*), whose sends a test sees
// through Msg_SetRequestSendHook.
void Win_Base_SendStatPoints(const MsgStatPoints& m);
void Win_Base_SendRebirth(const MsgRebirth& m);
void Win_Base_SendEquipItem(const MsgEquipItem& m);

// 4047 decoded: `all` for the 54-byte form (every base value), else the one base `index` (0..5,
// others change none) gets `value`.
struct StatusUpdate {
  bool all = false;
  std::uint16_t points = 0;
  std::uint16_t index = 0, value = 0;
  std::uint16_t bases[6] = {};
  std::uint16_t limits[6] = {};
  std::int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0;
  std::uint8_t flag0 = 0, flag1 = 0;
  std::uint16_t words[3] = {};
  std::int32_t bankValue = 0;
};
bool Win_Base_DecodeStatusUpdate(const std::uint8_t* payload, int length, StatusUpdate* out);

struct ItemPlacement {
  CarriedItem item;
  std::uint32_t container = 0;  // 0 equipment, 1 bag
  std::uint32_t index = 0;
};
bool Win_Base_DecodeItemQuad(const std::uint8_t* payload, int length, ItemPlacement out[4]);

// Row r (1..6) of the window: where its base, limit and bonus lie in the record.
struct AttributeRow {
  std::int32_t labelText;
  std::size_t base, limit, bonus;
  std::int32_t plusId, minusId, tipText;
};
extern const AttributeRow kAttributeRows[6];
// Base value and limit of row r (1..6) in the player's record; 0 without one.
std::int32_t Win_Base_RowBase(std::int32_t row);
std::int32_t Win_Base_RowLimit(std::int32_t row);
// The bonus the status window shows: row 2 less the job-4 correction.
std::int32_t Win_Base_RowBonus(std::int32_t row);
// The bonus as the record holds it, without that correction (the ability details use it).
std::int32_t Win_Base_RowRecordBonus(std::int32_t row);

// The handlers (the message table's rows of 4046, 4047 and 4063).
int Win_Base_OnItemQuadUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Base_OnStatusUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Base_OnCharacterRecord(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The pending attribute points of rows 1..6 (index 0..5): one home for the window, the ability
// details window and the assistant; they outlive the window.
std::int32_t* Win_Base_PendingPoints();
void Win_Base_ClearPendingPoints();
// The player's battle-skill magics, rebuilt by 4063 (null before).
const MagicRecord* Win_Base_BattleSkillMagics();
void Win_Base_FreeBattleSkillMagics();
