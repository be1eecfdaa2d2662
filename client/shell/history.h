#pragma once
// Per-stage war scores with their ready-made labels (the head-up display draws those of the
// current stage), the item effect bits the item loader keeps, and the resolver of the sprite
// shapes that show an item as equipment. Main thread only.

#include <cstdint>
#include <map>

#include "client/tables/item_table.h"

struct HistoryEntry {
  std::int32_t value;
  std::int32_t firstValue;
  std::int32_t secondValue;
  std::uint32_t firstColour;
  std::uint32_t secondColour;
  char valueText[10];
  char firstLabel[16];   // force name, a blank and the value; cut on a character boundary
  char secondLabel[16];
};

class CHistoryRecord {
 public:
  virtual ~CHistoryRecord() = default;
  std::map<std::int32_t, HistoryEntry> entries;
};

// The entry of an id (a stage code), inserted all zero when missing.
HistoryEntry* App_GetHistoryEntry(std::int32_t id);
void App_SetHistoryValue(std::int32_t id, std::int32_t value);
// Stores both values; inside a stage whose stage_mode is 5 (with the player's character on
// the map) also the labels and colours of both sides of the current stage.
void App_SetHistoryEntry(std::int32_t id, std::int32_t first, std::int32_t second);
// Non-zero: removes every entry; 0: removes the entry of id 0 only.
void App_ResetHistory(std::int32_t x);
CHistoryRecord& App_GetHistoryRecord();

// The item loader's effect bits (one word per code 1..65000; element 0 is code 1).
void App_SetItemEffectBitsArray(const std::int32_t* bits);
std::int32_t App_GetItemEffectBits(std::int32_t itemCode);

// The row of the equipment-shape table an item takes: its two pattern pairs (0 when none),
// the action flag and whether it is found by number. Row -1 when no flag chooses one.
struct EquipShapeRow {
  std::int32_t row;
  std::int32_t first[2];
  std::int32_t second[2];
  std::int32_t actionFlag;
  bool numbered;
};
EquipShapeRow Item_EquipShapeRow(std::uint32_t type, std::uint32_t type2);
void Item_ResolveEquipShapes(ItemRecord* item);
// The name the item table's reader knows the resolver by: the same work.
void Tbl_ResolveItemSprites(ItemRecord* item);
