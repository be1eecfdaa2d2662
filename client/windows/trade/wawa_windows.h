#pragma once
// The wawa equipment windows: fourteen further equipment slots for wawa items (items whose
// record has the wawa_only flag), shown as two panels fastened to the character status window
// (menu 2): menu 83 with slot kinds 2, 4, 5, 6, 11, 12, 14 and menu 84 with kinds 19 to 25, the
// seven part switches and the master switch. The player drops a bag item onto a fitting slot
// (3259), moves one between slots (3310) and takes one off with the second button (3259 with
// bag slot 0xFFFF); the server answers with the slots' new contents (4181). The slot records
// outlive the windows; other parts of the client read them through Win_WawaItem_SlotRecord.
//
// Both panels open only while menu 2 is open and close themselves in the first frame after it
// has gone. Main thread only.

#include <cstdint>

#include "client/net/message.h"

struct SceneObject;

enum : std::int32_t { MenuId_WawaEnhance = 83, MenuId_WawaEnhanceB = 84 };
inline constexpr std::int32_t kWawaRecordBytes = 57, kWawaEntryBytes = 59, kWawaSlotCount = 14;
inline constexpr std::int32_t kWawaSwitchCooldown = 500;
// The text shown when a switch is pressed while the previous switch still cools down.
inline constexpr std::int32_t kWawaSwitchBusyText = 5005114;

#pragma pack(push, 1)
// 3259: a bag item into a slot, or (bag slot 0xFFFF, no uid) the slot's item taken off.
struct MsgWawaItemEnhance {
  std::uint16_t bagSlot;
  std::uint8_t uid[8];
  std::uint16_t kind;
};
// 3310: a slot's item moved to another slot.
struct MsgWawaItemEnhanceB {
  std::uint16_t sourceKind;
  std::uint8_t uid[8];
  std::uint16_t kind;
};
#pragma pack(pop)
static_assert(sizeof(MsgWawaItemEnhance) == 12 && sizeof(MsgWawaItemEnhanceB) == 12);
inline constexpr std::int32_t kMsgWawaItemEnhance = 3259, kMsgWawaItemEnhanceB = 3310, kMsgWawaItemData = 4181;

// Open functions of menus 83 and 84 (argument ignored): null while menu 2 is closed or when the
// pool has no room.
void* Win_WawaItem83_Open(void* argument);
void* Win_WawaItem84_Open(void* argument);
// The processes of the two panels.
void Win_WawaItem_Process83(SceneObject* window, std::int32_t flags);
void Win_WawaItem_Process84(SceneObject* window, std::int32_t flags);

// The 57-byte record of a slot kind (2, 4, 5, 6, 11, 12, 14, 19..25), null for any other kind.
std::uint8_t* Win_WawaItem_SlotRecord(std::int32_t kind);
// The item code in that slot; 0 when empty or when the kind has no slot.
std::int32_t Win_WawaItem_SlotItem(std::int32_t kind);
// Empties every slot record (a new character is entered; the server sends its slots again).
void Win_WawaItem_ClearSlots();
// The switch cooldown back to 0 (the character-update handler calls it) and its current value.
void Win_WawaItem_ResetState();
std::int32_t Win_WawaItem_SwitchCooldown();

// 4181: u16 count, then count entries of a u16 slot kind and its 57-byte record. Entries of
// kinds without a slot are skipped. A payload shorter than its count says is dropped whole with a
// log line; bytes past the counted entries are not read.
int Win_WawaItem_OnData(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// The same on a bare payload; false (nothing applied) when the payload is refused.
bool Win_WawaItem_ApplyData(const std::uint8_t* payload, int length);

// The two requests. With an item given, the item must pass the equipment requirements (which
// show their own refusal) or nothing is sent. `uid` may be null (zeros are sent).
void Win_WawaItem_SendEnhance(std::int32_t item, std::int32_t bagSlot, const std::uint8_t* uid, std::int32_t kind);
void Win_WawaItem_SendMove(std::int32_t item, std::int32_t sourceKind, const std::uint8_t* uid, std::int32_t kind);

// Element callbacks of the slots (id = slot kind) and of the switches (ids 1011..1018).
void Win_WawaItem_OnSlot(SceneObject* element, std::int32_t event, std::int32_t kind);
void Win_WawaItem_OnSwitch(SceneObject* element, std::int32_t event, std::int32_t id);
void Win_WawaItem_DrawSlot(SceneObject* element, std::int32_t kind);
// The master switch pressed: option bit 0x10 flipped (3080) and the eight switch pictures set.
void Win_WawaItem_SetMasterArt();
