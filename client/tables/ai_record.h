#pragma once
// The companion AI's tuning records ("ai" blocks of DATA\AI_Table.txt) and the formation
// offsets of the members of a troop, as the companion AI reads them. Main thread only.

#include <cstdint>

struct AiRecord {
  std::int32_t ratioLock = 20, ratioCast = 20, ratioCheckStatus = 20, magicStatus = 0;
  std::int32_t ratioCheckHp = 20, magicHp = 0, magicHpPercent = 10, ratioEscape = 10, escapeHp = 10;
  std::int32_t ratioHpLow = 60, hpLowPercent = 15, attackOther = 0, moveRange = 0;
  std::int32_t lockLeaderTarget = 10, lockAttackLeader = 10, returnRatio = 20, returnRange = 10;
};
static_assert(sizeof(AiRecord) == 17 * 4);

// The record of a code; null when the table is missing or the code is outside it.
const AiRecord* Tbl_GetAiRecord(std::int32_t code);
// Member 0..9's offset in formation `code` (x negated for facing 5); false for members above 9
// or a formation without record.
bool Tbl_GetMatrixSlot(std::int32_t code, std::int32_t member, std::int32_t facing, std::int32_t* x, std::int32_t* y);
