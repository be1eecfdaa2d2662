#pragma once
// Accessory blessings and the equipment book.
//
//   data\ACCESSORYBLESSDATA.txt  [enchance] code 1..4000: group and fifteen bonus pairs
//   data\ACCESSORYBLESSPROB.txt  [probability] code 1..100: prob1..prob10, each exactly two bytes
//   data\EQUIPBOOK.txt           [EquipBook] id 1..4000: name, group, rank, type, activeID,
//                                item1..5, itemNum1..5, bless1..5 and fifteen bonus pairs
//   data\EquipBookAchieve.txt    [EquipBook] id 1..500: count, type and fifteen bonus pairs
//   data\EQUIPBOOKACTIVE.txt     [EquipBook] id 1..4000: name, type, titleColor and fifteen
//                                bonus pairs (skillid and skillLevel for the skill keys)
//
//     [EquipBook]
//     id = 5
//     group = 510
//     rank = 1
//     type = 2
//     hp = 20                 ; (33, 20)
//     MagicResist_Slash = 3   ; with the other seven MagicResist_ keys all 3: (25, 3)
//     SkillAttack_Fire = 3    ; (52, 3): the skill attack keys are never merged
//
// Pairs follow the set-effect rules: a candidate is added only when not 0, leech ranges are
// packed as (smaller << 8) | (larger & 0xFF), six equal attributes give kind 7, eight equal
// magic attack values kind 16 and eight equal resistances kind 25. Lookups answer null outside
// their tables, for empty slots and before a load. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/bonus_pairs.h"

inline constexpr std::int32_t kBlessSlots = 4001;
inline constexpr std::int32_t kBlessProbSlots = 101;
inline constexpr std::int32_t kEquipBookSlots = 4001;
inline constexpr std::int32_t kEquipBookAchieveSlots = 501;
inline constexpr std::int32_t kEquipBookActiveSlots = 4001;

struct BlessRecord {
  std::int32_t code;
  std::int32_t group;
  BonusPair16 pairs[15];
};

struct BlessProbRecord {
  std::int32_t code;
  std::uint8_t prob[10][2];
};

struct EquipBookRecord {
  std::int32_t id, name, group, rank, type, activeID;
  std::int32_t item[5];
  std::int32_t itemNum[5];
  std::int32_t bless[5];
  BonusPair16 pairs[15];
};

struct EquipBookAchieveRecord {
  std::int32_t id, count, type;
  BonusPair16 pairs[15];
};

struct EquipBookActiveRecord {
  std::int32_t id, name, type, titleColor;
  BonusPair16 pairs[15];
};

void Tbl_LoadBlessTable(const char* path);
void Tbl_LoadBlessProbTable(const char* path);
void Tbl_LoadEquipBookTable(const char* path);
void Tbl_LoadEquipBookAchieveTable(const char* path);
void Tbl_LoadEquipBookActiveTable(const char* path);
void Tbl_ClearEquipBookTables();
// Records made in code (fixtures): put under their own code or id.
bool Tbl_PutBlessRecord(const BlessRecord& record);
bool Tbl_PutEquipBookRecord(const EquipBookRecord& record);
bool Tbl_PutEquipBookAchieveRecord(const EquipBookAchieveRecord& record);
bool Tbl_PutEquipBookActiveRecord(const EquipBookActiveRecord& record);

const BlessRecord* Tbl_GetBlessRecord(std::int32_t code);
const BlessProbRecord* Tbl_GetBlessProbRecord(std::int32_t code);
const EquipBookRecord* Tbl_GetEquipBookRecord(std::int32_t code);
// The entry with the lowest code whose group and rank match, and whose type matches when type
// is not 0; null when none.
const EquipBookRecord* Tbl_FindEquipBook(std::int32_t group, std::int32_t rank, std::int32_t type);
// The group of the entry with the highest code of that type (0 when none), less 500 for type 2.
std::int32_t Tbl_GetEquipBookGroupOfType(std::int32_t type);
std::int32_t Tbl_CountEquipBookOfType(std::int32_t type);
const EquipBookAchieveRecord* Tbl_GetEquipBookAchieveRecord(std::int32_t code);
// Allocates room for 500 codes (Plat_Alloc) and lists, in code order, the ids of the
// achievements of that type; the count. With none the list is released and set to null (0);
// -1 when the allocation fails. The caller releases a non-empty list with Plat_Free.
std::int32_t Tbl_ListEquipBookAchieveOfType(std::int32_t type, std::int32_t** list);
// Writes, in order, each of the fifteen pairs that does not occur among the fifteen pairs given
// as thirty values (kind, value, kind, value ...); the count is the number of 16-bit values
// written (two per pair; `out` holds thirty).
void Tbl_DiffBonusPairs(const BonusPair16* pairs, const std::uint16_t* other, std::uint16_t* out,
                        std::int32_t* count);
const EquipBookActiveRecord* Tbl_GetEquipBookActiveRecord(std::int32_t code);

std::int32_t Tbl_CountBless();
std::int32_t Tbl_CountBlessProb();
std::int32_t Tbl_CountEquipBook();
std::int32_t Tbl_CountEquipBookAchieve();
std::int32_t Tbl_CountEquipBookActive();
std::string Tbl_DescribeEquipBookRecord(std::int32_t code);
std::string Tbl_DescribeBlessRecord(std::int32_t code);
