#pragma once
// The incarnation card collection table (block `CardCollection`, 1500 slots): each card stands
// for one non-player character type and carries up to fifty (kind, value) bonus pairs; a pair
// of kind 101 packs a skill code and a level count as (skill << 5) | (level & 0x1F). Lookups
// answer null without a table. Main thread only.

#include <cstdint>

struct CardBonus {
  std::uint16_t kind = 0;
  std::uint16_t value = 0;
};

struct CardCollectionRecord {
  std::uint16_t sequence = 0;  // the block's position in the file, 1-based
  std::uint16_t id = 0;
  std::int32_t name = 0;  // text id
  std::int32_t icon = 0;
  std::int32_t npcId = 0;
  std::uint16_t equipWeapon = 0, equipShield = 0, equipHorse = 0, equipCloak = 0;
  std::int32_t npcType = 0;
  std::int32_t craftingWeight = 0, exchangeWeight = 0;
  std::int32_t rank = 0;
  CardBonus bonuses[50];
};

// The first card whose sequence equals the argument; the last slot when none does; null only
// without a table.
const CardCollectionRecord* Tbl_FindCardByCode(std::int32_t sequence);
// skill = value >> 5 (16-bit), level = value & 0x1F.
void Tbl_UnpackCardCode(std::uint32_t value, std::int32_t* skill, std::int32_t* level);

// Until the table's loader lands: puts a card into the table (starting an empty one of 1500
// slots), or drops the table with null.
void Tbl_StandinPutCard(const CardCollectionRecord* record);
