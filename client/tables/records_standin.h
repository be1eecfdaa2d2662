#pragma once
// The character record fields the script natives read, until the character table lands, and
// a test hook that places character records under a code.

#include <cstdint>

#include "client/tables/item_table.h"

struct CharacterRecord {
  std::int32_t sfxMove = 0;     // sound effect number of footsteps
  std::uint8_t sex = 0;         // 2 female
  std::int32_t percentage = 0;  // drawing scale, 0 = none
  std::int32_t height = 0;
  std::uint16_t useLeader = 0;  // the leadership a summoned unit takes
  std::uint8_t cnpcCell = 1;    // cells a summoned unit stands on, at least 1
};


// Null removes the record.
void Tbl_StandinSetCharacterRecord(std::int32_t code, const CharacterRecord* record);
void Tbl_StandinClearRecords();
