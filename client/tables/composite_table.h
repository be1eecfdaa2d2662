#pragma once
// Synthesis recipes (`composite` blocks of DATA\Composite_Table.txt): the record the synthesis
// window and the recipe tooltip read, and the lookup by recipe code. Until the recipe reader
// lands the table stays empty and the lookup answers null. Main thread only.

#include <cstdint>

struct ItemRecord;

struct CompositeRecord {
  std::int32_t code = 0;
  std::int32_t name = 0;       // text id
  std::int32_t compName = 0;   // text id
  std::int32_t items[10] = {}; // ingredient item codes
  std::int32_t result = 0;     // item code made
  std::int32_t amount = 0;
  std::int32_t bonus[6][2] = {};  // (kind, value) pairs
  std::uint16_t addMagic = 0;
  std::uint8_t addMagicLevel = 0;
  std::uint8_t addMagicRatio = 0;
  std::uint32_t type = 0;
  std::uint32_t type2 = 0;
  std::int32_t additionalType = 0;
  std::int32_t failRatio = 0;
  std::uint16_t equipItemLevel = 0;
  std::uint16_t equipItemMinLevel = 0;
  std::int32_t bless = 0;
  std::int32_t randomAttr = 0;
  std::int32_t fixBroken = 0;
  std::uint16_t addEquipTimes = 0;
  std::uint16_t clearEquipTimes = 0;
  std::uint16_t dismount = 0;
};

// The recipe of a code; null for an unknown code or while no recipe table is loaded.
const CompositeRecord* Tbl_GetCompositeRecord(std::int32_t code);

// Whether a hand-bound recipe (type2 bit 0x400) fits the item: its additionalType is 1001 (any
// hand), or 1 or 2 matching the item's. False for other recipes and for nulls.
bool Tbl_CompositeFitsHand(const CompositeRecord* recipe, const ItemRecord* item);
