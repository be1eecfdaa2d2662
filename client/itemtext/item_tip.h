#pragma once
// The description of a carried item, and the tooltip entries every item window calls.
//
// `ItemText_BuildItemTip` writes the whole tooltip of a `CarriedItem`: its title (the display
// name), its footer (the item's help text), the broken flag, and a body that is either a soldier
// card (soldier_text.h), the lines of a character card (item 5054) followed by the ordinary body,
// or the ordinary body alone, and places it beside the anchor. `ItemText_BuildItemBody` appends
// the ordinary body: the kind of thing the item is, count and weight, what it teaches, crafts or
// does when used, who may use it, then one of the three tails of equipment_lines.h.
//
// The entries key the one tooltip cache (tip_cache.h), rebuild only when the key or the anchor
// changed, and draw on every call. Windows holding an item pass it; windows that only know an
// item code (shops, the mall, rewards, hot-key cells) pass the code and a count:
//
//   ItemText_ShowItemTip(x + 17, y, 34, &bagSlot);          // an item the window holds
//   ItemText_ShowItemCodeTip(x + 17, y, 34, code, count);   // a bare item code
//
// Modes of the builder: 0 normal, 1 the equipment form (status window, comparisons), 2 and 3
// the soldier tooltip's (2 with the soldier's totals). Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

inline constexpr std::int32_t kItemTipNormal = 0;
inline constexpr std::int32_t kItemTipEquipment = 1;
inline constexpr std::int32_t kItemTipSoldierTotals = 2;
inline constexpr std::int32_t kItemTipSoldier = 3;

// The item code of a character card (its character code at 41, an item code at 43).
inline constexpr std::int32_t kCharacterCardItem = 5054;

// Builds the tooltip of `item` into `text` (the shared tooltip text) and the tooltip frame, then
// places it at the anchor. An item code without record (or a character code without character)
// empties the title and is not placed. An expired soldier-card time limit is cleared in `item`.
void ItemText_BuildItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight, CarriedItem* item,
                           char* text, std::int32_t mode);
// The same with the time of day given (seconds since 1970).
void ItemText_BuildItemTipAt(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             CarriedItem* item, char* text, std::int32_t mode, std::int64_t now);
// Appends the ordinary body of `item` to `text`; nothing for a code without record.
void ItemText_BuildItemBody(CarriedItem* item, char* text, std::int32_t mode);
void ItemText_BuildItemBodyAt(CarriedItem* item, char* text, std::int32_t mode, std::int64_t now);

// ---- entries (kind 1: an item the caller holds) ----
// The tooltip of a held item; answers the tooltip's width.
std::int32_t ItemText_ShowItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                  const CarriedItem* item);
// The comparison tip of the bag: the equipped item beside the hovered one's tip, kept between
// the left and right limits, its top level with the hovered tip; answers its width.
std::int32_t ItemText_ShowBagItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t leftLimit,
                                     std::int32_t rightLimit, std::int32_t anchorHeight, const CarriedItem* item);
// The tooltip of worn equipment (the equipment form of the builder).
void ItemText_ShowItemTipTimed(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               const CarriedItem* item);

// ---- entries (kinds 2 and 9: an item made from a code) ----
// The tooltip of a bare item code and count (a soldier card gets its character's stats).
void ItemText_ShowItemCodeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              std::int32_t itemCode, std::int32_t count);
// The tooltip of an enhancement slot: `slotRecord` is the slot's 57-byte game-state record.
void ItemText_ShowWawaItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              const std::uint8_t* slotRecord);
// The tooltip of a shop offer: enhancement level, count and soul value (above 0 only).
void ItemText_ShowShopItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              std::int32_t itemCode, std::int32_t enhanceLevel, std::int32_t count,
                              std::int32_t soulValue);
// The tooltip of a character card of a soul set.
void ItemText_ShowCardTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                          std::int32_t secondValue, std::int32_t characterCode, std::int32_t ownerValue);

// The item an item-code entry builds (code, count and, for a soldier card of a class-"&"
// character, the character's level, attributes and total HP).
CarriedItem ItemText_MakeCodeItem(std::int32_t itemCode, std::int32_t count);
