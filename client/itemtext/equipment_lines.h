#pragma once
// The three tails of a carried item's description, one of which ends every ordinary body:
// - equipment: sockets, composite and soul upgrade counts, the main value (attack, movement or
//   defence, with the enhancement offset), every stat, resistance, leech and status resistance
//   it adds, its effect block and bonus pairs, the blessing, set and slot blocks
//   (bonus_lists.h), its time limit and extra stat points;
// - socket accessories: sockets, the few stats they add and their bonus pairs;
// - consumables: what they restore or cost, their cooldown, time limit and effect block.
// The body picks one with ItemText_AddItemTail. Main thread only.

#include <cstdint>

struct BonusTotals;
struct CarriedItem;
struct ItemRecord;

// An item record's `type` word, plus for a wawa_only item (`type2` bit 25) the equipment bits of
// its `type2` word (bits 0..4, 6..11, 23..25, 27, 28).
std::uint32_t ItemText_GetEffectiveType(const ItemRecord* record);
bool ItemText_IsWawaOnly(const ItemRecord* record);

// Stat kinds the equipment tail reports: which main value it showed.
inline constexpr std::int32_t kStatKindAttack = 1;
inline constexpr std::int32_t kStatKindMove = 2;
inline constexpr std::int32_t kStatKindDefence = 4;

// The consumable tail. `magicLineShown`: the use-effect line was a magic line (then the item's
// own cooldown is not repeated). `mode` is the description's mode word.
void ItemText_AddConsumableLines(const CarriedItem* item, const ItemRecord* record, std::uint32_t effectiveType,
                                 char* text, std::int32_t mode, std::int32_t magicLineShown);
// The socket-accessory tail (`type2` bit 20 without equipment bits). `totals` (null: a fresh one)
// gathers the extra pairs.
void ItemText_AddAccessoryLines(const CarriedItem* item, const ItemRecord* record, char* text, BonusTotals* totals);
// The equipment tail; answers the stat kind. An expired time limit of `item` is cleared.
std::int32_t ItemText_AddEquipmentLines(CarriedItem* item, const ItemRecord* record, std::uint32_t effectiveType,
                                        char* text, std::int32_t mode, BonusTotals* totals);
// The same with the time of day given (seconds since 1970).
std::int32_t ItemText_AddEquipmentLinesAt(CarriedItem* item, const ItemRecord* record, std::uint32_t effectiveType,
                                          char* text, std::int32_t mode, BonusTotals* totals, std::int64_t now);

// The tail an item takes: equipment for `effectiveType` bits 0..4 or 6..12 or `type2` bits 10,
// 13, 14; else the accessory tail for `type2` bit 20; else the consumable tail.
void ItemText_AddItemTail(CarriedItem* item, const ItemRecord* record, std::uint32_t effectiveType, char* text,
                          std::int32_t mode, BonusTotals* totals, std::int32_t magicLineShown);
