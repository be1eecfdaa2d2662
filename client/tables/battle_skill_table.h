#pragma once
// Battle skills: ranked skills learned from books. Four files, read at boot:
//
//   data\BattleSkill.txt             [battleskill] code 1..100: ranks, levels, book lists
//   data\BattleSkillBook.txt         [battleskill] code 1..1000: the magic a book raises
//   data\BattleSkillDismantling.txt  [battleskill] in file order (item 0 skipped), at most 1001
//   data\Table_BattleSkillLevelUp.txt  level lists in the blocks [rank], [level], [book_level]
//
//   [battleskill]
//   code = 3
//   magicCode = 120       ; the magic the book raises
//   paramID = 8           ; raised field (see Tbl_AddMagicParam)
//   paramValue = 7        ; added at full book level, scaled by level / level_max
//   level_max = 10
//
// Tbl_BuildBattleSkillMagics turns a character's four battle skills into an override chain of
// magic copies (magic_table.h) that the magic accessors prefer; the table records never change.
// Lookups answer null outside their codes and before a load. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

struct MagicRecord;

inline constexpr std::int32_t kBattleSkillMaxCode = 100;
inline constexpr std::int32_t kBattleSkillBookMaxCode = 1000;
inline constexpr std::int32_t kBattleSkillDismantleCount = 1001;

struct BattleSkillRecord {
  std::int32_t code, nameId, rankMax, rankItem, rankExp, levelMax, levelItem, levelExp, setEffectCode;
  std::int32_t bookItem[3][60];
  std::int32_t statusSetEffectCode[5][60];
};

struct BattleSkillBookRecord {
  std::int32_t code, nameId, levelMax, levelItem, levelExp, magicCode, paramId, paramValue, paramId2, paramValue2,
      iconId;
};

struct BattleSkillDismantleRecord {
  std::int32_t item, getItem, getRatio, getNum;
};

// The loaders replace their table (a file that cannot be read leaves it empty).
void Tbl_LoadBattleSkillTable(const char* path);
void Tbl_LoadBattleSkillBookTable(const char* path);
void Tbl_LoadBattleSkillDismantleTable(const char* path);
void Tbl_LoadBattleSkillLevelTable(const char* path);
// The same from texts already open (tools, fuzzing).
void Tbl_ApplyBattleSkillText(const DefTextScope& text);
void Tbl_ApplyBattleSkillBookText(const DefTextScope& text);
void Tbl_ApplyBattleSkillDismantleText(const DefTextScope& text);
void Tbl_ApplyBattleSkillLevelText(const DefTextScope& text);
void Tbl_ClearBattleSkillTables();

const BattleSkillRecord* Tbl_GetBattleSkillRecord(std::int32_t code);
const BattleSkillBookRecord* Tbl_GetBattleSkillBookRecord(std::int32_t code);
const BattleSkillDismantleRecord* Tbl_GetBattleSkillDismantleRecord(std::int32_t index);
std::int32_t Tbl_GetBattleSkillDismantleCount();
// Index of the first entry of the item; -1 for item 0 or none.
std::int32_t Tbl_FindBattleSkillDismantle(std::int32_t item);

// Experience lists (999,999,999 outside a list or without one).
std::int32_t Tbl_GetBattleSkillRankExp(std::int32_t index);
std::int32_t Tbl_GetBattleSkillLevelExp(std::int32_t index);
std::int32_t Tbl_GetBattleSkillBookLevel(std::int32_t index);
std::int32_t Tbl_GetBattleSkillRankCount();
std::int32_t Tbl_GetBattleSkillLevelCount();
std::int32_t Tbl_GetBattleSkillBookLevelCount();

// Adds `amount` to one field of a magic record: 1 attack_range, 2 effect_range, 3 center_range,
// 4 expend, 5 cast_delay, 6 hit, 7 damagex2, 8/9 the two damage values, 10 power_up, 11
// spc_start, 12 spc_up, 13 add_st, 14 damage_times, 15 damage_times_add_level, 16
// expend_level_add, 17 damage_level_add, 18..20 leech hp/mp/st, 21..23 attack delays, 24 the
// book bonus, 25..32 extra_attr1..8. Other parameters change nothing. 16-bit fields wrap.
void Tbl_AddMagicParam(MagicRecord* record, std::int32_t param, std::int32_t amount);

// Rebuilds a character's battle-skill chain: the chain is freed, then each book of the four
// 96-byte battle-skill entries (in use when their first two words are not 0; three 12-byte book
// slots from offset 20: book code, book level, a third word) raises a private copy of its
// magic. Nothing happens without a holder or without entries.
void Tbl_BuildBattleSkillMagics(MagicRecord** chain, const std::uint8_t (*skills)[96]);

std::string Tbl_DescribeBattleSkillRecord(std::int32_t code);
std::string Tbl_DescribeBattleSkillBookRecord(std::int32_t code);
std::string Tbl_DescribeBattleSkillDismantle(std::int32_t index);
std::string Tbl_DescribeBattleSkillLevels(std::int32_t index);
