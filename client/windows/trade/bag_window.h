#pragma once
// The bag: menu 3, the 200 bag slots of the game state in a 10 x 10 grid over rows of 10 (the
// usable slots rounded up, at least 100 rows; rows past the usable slots are locked), with the
// own-stall, trash-can, sort, statue-shop, prize-wheel and storage buttons. The player picks an
// item up with a left click and drops it on another cell (a move, a split from the stack slot,
// an equip from the equipment window), uses or equips it with a right click, discards the held
// item on the trash can, or marks several items in the trash can's selection mode and discards
// them together. The requests below are the only thing the window changes: the server's
// answers (4029, 4068, 4096, 4080) rewrite the slots.
//
// Other windows that drag from or to the bag (the status window's equipment slots, the trade,
// the shop, the stall) use the drag state of client/world/drag_state.h: an item taken from the
// bag is `Hud_BeginDrag(kDragItem, kBagDragSource, slot, item code, count)`; `Win_Bag_DraggedItem`
// answers the bag record of the held item (what Shift-drag links into the chat take). These
// accessors and the request encoders stay stable. Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

struct SceneObject;
struct MessageHeader;

inline constexpr std::int32_t kBagSlotCount = 200;
inline constexpr std::int32_t kBagDragSource = 1;    // drag source of an item held from the bag
inline constexpr std::int32_t kEquipDragSource = 0;  // ... from the equipment
inline constexpr std::int32_t kStackSlot = 13;       // the equipment position that is the stack slot

// ---- requests (sent through the message layer, each with a fresh request serial, flags 0) ----
#pragma pack(push, 1)
struct MsgChangePlayerItem {  // 3022
  std::uint16_t item;
  std::uint8_t uid[8];
  std::int32_t fromContainer, fromSlot, toContainer, toSlot;
};
struct MsgEquipPaired {  // 3046
  std::uint16_t item;
  std::uint8_t uid[8];
  std::int32_t container, slot, position;
};
struct MsgSoldierItem {  // 3108
  std::int32_t slot;
  std::uint8_t uid[8];
  std::int32_t soldier, soldierObject;
};
struct MsgDropItem {  // 3082
  std::uint16_t item;
  std::uint8_t uid[8];
  std::int32_t container, slot, amount;
};
struct MsgItemAmountMove {  // 3206
  std::int32_t amount, container, slot;
};
struct MsgItemBatchDiscard {  // 3302
  std::int32_t count;
  std::uint8_t uids[kBagSlotCount][8];
};
#pragma pack(pop)
static_assert(sizeof(MsgChangePlayerItem) == 26 && sizeof(MsgEquipPaired) == 22 && sizeof(MsgSoldierItem) == 20);
static_assert(sizeof(MsgDropItem) == 22 && sizeof(MsgItemAmountMove) == 12 && sizeof(MsgItemBatchDiscard) == 1604);

enum : int {
  kMsgChangePlayerItem = 3022, kMsgEquipPaired = 3046, kMsgSoldierItem = 3108, kMsgDropItem = 3082,
  kMsgItemAmountMove = 3206, kMsgItemSortRequest = 3284, kMsgItemBatchDiscard = 3302,
  kMsgItemPairUpdate = 4029, kMsgBagDataUpdate = 4068, kMsgSGetItem = 4096, kMsgItemUsed = 4080,
  kMsgMagicLearnedNotice = 4082,
};

// Each sends its request; 1 when queued. They are the one encoder of these moves: the status
// window's equipment slots send theirs through them too.
std::int32_t Win_Bag_SendChangeItem(std::int32_t item, const std::uint8_t* uid, std::int32_t fromContainer,
                                    std::int32_t fromSlot, std::int32_t toContainer, std::int32_t toSlot);
std::int32_t Win_Bag_SendEquipPaired(std::int32_t item, const std::uint8_t* uid, std::int32_t container,
                                     std::int32_t slot, std::int32_t position);
// A stack's amount into an equipment or bag slot (the stack slot's arrows).
std::int32_t Win_Bag_SendAmountMove(std::int32_t amount, std::int32_t container, std::int32_t slot);
std::int32_t Win_Bag_SendSoldierItem(std::int32_t slot, const std::uint8_t* uid, std::int32_t soldier,
                                     std::int32_t soldierObject);

// ---- the window ----
void* Win_Bag_Open(void* arg);
void Win_Bag_ResetListScroll();
std::int32_t Win_Bag_ListScroll();
// The first usable slot holding `item`, else -1.
std::int32_t Win_Bag_FindItemSlot(std::int32_t item);
// The next usable slot after `start` (from 0 when negative) holding `item`; *record (set to
// null first) gets the slot's record. -1 when none.
std::int32_t Win_Bag_FindNextItemSlot(std::int32_t start, std::int32_t item, CarriedItem** record);
// Draws one bag cell (the bag, the equipment item window and the status window's bag view).
void Win_Bag_DrawItemCell(SceneObject* cell, std::int32_t slot);
// The bag record of the item held on the cursor when it was taken from the bag, else null.
const CarriedItem* Win_Bag_DraggedItem();
// Discard-selection mode and its marks (the trash can's batch discard).
bool Win_Bag_InDiscardMode();
bool Win_Bag_IsMarked(std::int32_t slot);
// Back to a fresh run (marks, mode, tick stamps, scroll).
void Win_Bag_ResetState();
// Gives menus 3, 19 and 72 their open functions (done once as the program starts).
void Win_Bag_RegisterWindows();

// Steps of the window and of the item use, named for their callers and tests.
class WindowRef;
void Win_Bag_DrawInfo(WindowRef& w, std::int32_t usable);
void Win_Bag_DrawLockedCell(SceneObject* cell);
void Win_Bag_OnDiscardAmount(void* context, std::int32_t button, std::int32_t value);
void Win_Bag_OnBatchDiscardAnswer(void* context, std::int32_t button);
void Win_Bag_ShowEquipCompareTip(SceneObject* cell, const CarriedItem* item, std::int32_t mainWidth);
void Win_Bag_UseItemNow(std::int32_t item, std::int32_t kind, std::int32_t index, std::int32_t slot);
void Win_Bag_AskUseConfirm(std::int32_t item, std::int32_t kind, std::int32_t index, std::int32_t slot);

// ---- handlers (registered at boot; each checks the exact length first) ----
int Win_Bag_OnItemPairUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Bag_OnBagDataUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Bag_OnSGetItem(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Bag_OnItemUsed(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgMagicLearnedNotice(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- item use (every way of using an item ends here) ----
bool Win_Bag_ItemNeedsTarget(std::int32_t item);
bool Win_Bag_ItemCastsMagic(std::int32_t item);
std::int32_t Win_Bag_UseItemByCode(std::int32_t item, std::int32_t sourceKind, std::int32_t sourceIndex,
                                   std::int32_t bagSlot);
void Win_Bag_UseItem(std::int32_t slot, std::int32_t item, std::int32_t target, std::int32_t x, std::int32_t y);
void Win_Bag_UseItemInSlot(std::int32_t slot, std::int32_t item);
void Win_Bag_SendSlotAction(std::int32_t slot);
void Win_Bag_ClearPendingUse();
// The item of the confirmation box waiting for its answer (0 none).
std::int32_t Win_Bag_PendingUseItem();
void Win_Bag_EquipFromSlot(std::int32_t container, std::int32_t slot);
// 0 nothing to give, 1 no free soldier record, 2 sent, 3 wrong job.
std::int32_t Win_Bag_GiveSoldierItem(std::int32_t slot);
