#pragma once
// Small windows beside the NPC shop: the NPC bar (menu 53), a column of paid destinations of
// the NPC's teleport list, the pick window (menu 39), which sells whole rows of the bag pick
// list, and the equipment item window (menu 20), a read-only view of what the player wears and
// carries opened beside the shop, the mail and a stall visit. Main thread only.

#include <cstdint>

#include "client/windows/trade/trade_kit.h"

inline constexpr std::int32_t MenuId_NpcBarMenu = 53, MenuId_List39 = 39;
// Menu 20's bag grid: 20 cells (5 x 4) over the usable slots rounded up to 5, at least 20.
inline constexpr std::int32_t kEquipItemColumns = 5, kEquipItemRows = 4;
// Its equipment buttons (control id kEquipSlotIdBase + position) stop before position 14.
inline constexpr std::int32_t kEquipItemPositions = 14;
inline constexpr std::int32_t kMsgShopEntranceRequest = 3158;
inline constexpr std::int32_t kNpcBarMaxDestinations = 8;

#pragma pack(push, 1)
struct MsgShopEntranceRequest {  // 3158
  std::int32_t shop;
  std::int32_t destination;  // 0..7
};
#pragma pack(pop)
static_assert(sizeof(MsgShopEntranceRequest) == 8);

// Menu 53's open function. The argument is the shop entrance's {type, code} pair of the NPC;
// its code becomes the talk object. A code of 0 (or no argument) opens nothing.
void* Win_NpcBar_Open(void* pair);
// The destinations the bar of `shopCode` shows: the teleport list's count, within 0..8.
std::int32_t Win_NpcBar_DestinationCount(std::int32_t shopCode);
// The top of destination button `i` of `count` (each 40 apart from 200, 35 apart from 180 when
// there are 7 or more).
std::int32_t Win_NpcBar_ButtonY(std::int32_t i, std::int32_t count);

// Menu 39's open function (the argument is not read).
void* Win_PickList_Open(void* argument);
// The pick window for the NPC `shopCode`: it becomes the talk object, then menu 39 opens.
void Win_PickList_OpenFor(std::int32_t shopCode);
// With menu 39 open: its rows follow the pick list again (the selection lowered into it), its
// total and amount entry go back to 0.
void Win_PickList_Refresh();
// The total of the open pick window (0 when it is not open).
std::int64_t Win_PickList_Total();

// Menu 20's open function. `request`, when given, points at a TradeSideRequest, copied: the
// close button calls its callback (when not null) with its argument, then closes menu 20. Null
// opens the window with a close button that only closes.
void* Win_EquipItem_Open(void* request);

void Win_ShopSide_RegisterWindows();
