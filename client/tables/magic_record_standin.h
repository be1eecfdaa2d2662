#pragma once
// Least form of the magic table's record and lookup that the world requests use until the
// magic table lands: the kind flags (1 general's skill, 2 special attack, 4 passive), the
// target kind, the base cost and the summoned character code. Tests put records with
// Tbl_StandinPutMagicRecord.

#include <cstdint>

struct MagicRecord {
  std::int32_t code = 0;
  std::uint32_t type = 0;
  std::int32_t targetType = 0;
  std::int32_t expend = 0;
  std::int32_t summon = 0;
};

// The record of a code 1 to 1500, or null (the override chain is not used by the least form).
const MagicRecord* Tbl_GetMagicRecord(std::int32_t code, const void* chain);
// Whether the code is 78, 85, 402, 404 or 447.
bool Tbl_IsSpecialMagic(std::int32_t code);

void Tbl_StandinPutMagicRecord(const MagicRecord& record);
void Tbl_StandinClearMagicRecords();
