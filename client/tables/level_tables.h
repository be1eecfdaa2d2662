#pragma once
// The level, attribute-level and AI tables and the day and night light.
//
// - DATA\Table_LevelUp.txt: experience needed per level for characters (first `exp` block) and
//   soldiers (first `soldier_exp` block), each a level list:
//
//     [exp]
//     item_max = 3          ; the highest level the list may hold
//     level = 1, 100        ; "index, value"; taken only in order 1, 2, 3 ...
//     level = 2, 300
//
//   A line whose index is not one more than the last taken one is dropped. The same reader
//   serves the battle-skill level lists. Lookups outside 0..count give 999,999,999.
// - DATA\Table_AttrLevel.txt: `type` blocks by `attr_level` (rows 0..[ini] type_max + 1) of six
//   attribute values, each 1 when missing.
// - DATA\AI_Table.txt: `ai` blocks by `code` (0..[ini] ai_max + 1, code 0 a record too) of
//   seventeen behaviour numbers with their defaults.
// - Tbl_GetDayNightLight: the world's light level 5..16 over a two-hour cycle of local time.
//
// A file that cannot be read leaves the table empty (lookups answer null or 999,999,999).
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "client/tables/table_read.h"

inline constexpr std::int32_t kNoLevelExp = 999999999;

// A level list: values of levels 1..count (index 0 stays 0); `allocated` is item_max + 1.
struct LevelUpList {
  std::vector<std::int32_t> values;
  std::int32_t count = 0;
  // The value of a level; kNoLevelExp outside 0..count or for a list never read.
  std::int32_t Get(std::int32_t level) const {
    return level < 0 || level > count || static_cast<std::size_t>(level) >= values.size()
               ? kNoLevelExp
               : values[static_cast<std::size_t>(level)];
  }
};

// Reads `item_max` and the `level` lines of one block into `out` (emptied first). An item_max of
// 0, a negative one or a missing block gives no list. Returns the last index taken.
std::int32_t Tbl_ReadLevelList(BlockRef block, LevelUpList& out);

void Tbl_LoadLevelUpTable(const char* path);
void Tbl_ApplyLevelUpText(const DefTextScope& text);
std::int32_t Tbl_GetLevelUpExp(std::int32_t level);
std::int32_t Tbl_GetSoldierLevelExp(std::int32_t level);
// The same, by the name the descriptions use.
std::int32_t Tbl_GetSoldierLevelUpExp(std::int32_t level);
std::int32_t Tbl_GetLevelUpCount();
std::int32_t Tbl_GetSoldierLevelCount();

struct AttrLevelRow {
  std::int32_t str, intel, mind, con, dex, leader;
};
void Tbl_LoadAttrLevelTable(const char* path);
void Tbl_ApplyAttrLevelText(const DefTextScope& text);
// Row 0..type_max + 1; null outside or without a table.
const AttrLevelRow* Tbl_GetAttrLevelRow(std::int32_t level);
std::int32_t Tbl_GetAttrLevelRowCount();

struct AiRecord {
  std::int32_t ratioLock, ratioCast, ratioCheckStatus, magicStatus, ratioCheckHp, magicHp, magicHpPerc, ratioEscape,
      escapeHp, ratioHpLow, hpLowPercent, attackOther, moveRange, lockLeaderTarget, lockAttackLeader, returnRatio,
      returnRange;
};
void Tbl_LoadAiTable(const char* path);
void Tbl_ApplyAiText(const DefTextScope& text);
// The record of 0..ai_max + 1; null outside or without a table.
const AiRecord* Tbl_GetAiRecord(std::int32_t code);
std::int32_t Tbl_GetAiRecordCount();

void Tbl_ClearLevelTables();

// The light level of a time in seconds: 16 full daylight, 5 at night.
std::int32_t Tbl_GetDayNightLight(std::int32_t time);
// The same rule on the seconds into the two-hour cycle (0..7199).
std::int32_t Tbl_DayNightLightOfCycle(std::int32_t seconds);

// Lines for table_dump and tests ("" when the code has no record).
std::string Tbl_DescribeLevelUp(std::int32_t level);
std::string Tbl_DescribeAttrLevelRow(std::int32_t level);
std::string Tbl_DescribeAiRecord(std::int32_t code);
