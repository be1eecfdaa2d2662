#pragma once
// Least form of the item record of the item table: the fields the equipment-shape resolver
// reads and fills, until the item table lands.

#include <cstdint>

struct ItemEquipShapes {
  std::uint32_t numberedShape;  // shape id found by number (0x800 items)
  std::uint32_t group1[4];      // male body, male second, female body, female second
  std::uint32_t group2[4];
  std::uint8_t result[2];
};

struct ItemRecord {
  std::uint16_t code = 0;
  std::uint32_t type = 0;   // key `type`, with the loader's adjustments
  std::uint32_t type2 = 0;  // key `type2`
  std::uint16_t wid = 0;    // shape number of the key `wid`
  ItemEquipShapes equip{};
};
