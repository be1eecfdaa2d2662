#pragma once
// Least forms of the bonus tables the item descriptions read, until their loaders land: the
// equipment sets (`set_item`, codes 1..500) and set effects (`set_effect`, 1..1000), the general
// sets (`set_general_set`, 1..6400), the extra table (`extra`), the accessory blessings
// (`enchance`, 1..4000), the equipment book with its achievements (1..500) and active titles
// (1..4000), the two small rules on enhancement numbers, and the own character's owned-generals
// bit set. No file fills these tables: every lookup finds nothing until a record is put in
// (tests, tools), and then follows the table's rules. Main thread only.
//
// When the real tables land, their headers replace this one and this file and its .cpp go.

#include <cstdint>

#include "client/tables/bonus_pairs.h"

struct SetItemRecord {
  std::int32_t code = 0;
  std::uint16_t name = 0;        // text id
  std::uint16_t pieceCount = 0;  // non-zero part codes
  // item_weapon, item_armor, item_shield, item_glove, item_p, item_underwear, item_head,
  // item_foot, item_other1, item_other2, item_horse
  std::uint16_t itemWeapon = 0, itemArmor = 0, itemShield = 0, itemGlove = 0, itemP = 0, itemUnderwear = 0,
                itemHead = 0, itemFoot = 0, itemOther1 = 0, itemOther2 = 0, itemHorse = 0;
  std::uint16_t effects[10] = {};  // eff_2 .. eff_11: the set effect of 2 .. 11 worn pieces
};

struct SetEffectRecord {
  std::int32_t code = 0;
  BonusPair pairs[15] = {};
};

struct SetGeneralSetRecord {
  std::uint16_t code = 0;
  std::uint16_t name = 0;  // text id
  std::uint16_t level = 0;
  BonusPair pairs[10] = {};
};

struct ExtraRecord {
  std::int32_t code = 0;
  std::uint32_t type = 0;        // equipment-kind mask
  std::int32_t items[10][2] = {};  // (item code, count)
  std::int32_t stats[9][2] = {};   // (stat kind, value); a value with a high half is low << 16 | high
};

struct BlessRecord {
  std::int32_t code = 0;
  std::int32_t group = 0;
  BonusPair pairs[15] = {};
};

struct EquipBookRecord {
  std::int32_t id = 0, name = 0, group = 0, rank = 0, type = 0, activeId = 0;
  std::int32_t items[5] = {}, itemCounts[5] = {}, bless[5] = {};
  BonusPair pairs[15] = {};
};

struct EquipBookAchieveRecord {
  std::int32_t id = 0, count = 0, type = 0;
  BonusPair pairs[15] = {};
};

struct EquipBookActiveRecord {
  std::int32_t id = 0, name = 0, type = 0, titleColor = 0;
  BonusPair pairs[15] = {};
};

const SetItemRecord* Tbl_GetSetItemRecord(std::int32_t code);
const SetEffectRecord* Tbl_GetSetEffectRecord(std::int32_t code);
const SetGeneralSetRecord* Tbl_GetSetGeneralSetRecord(std::int32_t code);
const ExtraRecord* Tbl_GetExtraRecord(std::int32_t code);
const BlessRecord* Tbl_GetBlessRecord(std::int32_t code);
// The entry with the lowest code whose group and rank match (and type, when not 0); null when none.
const EquipBookRecord* Tbl_FindEquipBook(std::int32_t group, std::int32_t rank, std::int32_t type);
const EquipBookAchieveRecord* Tbl_GetEquipBookAchieveRecord(std::int32_t code);
const EquipBookActiveRecord* Tbl_GetEquipBookActiveRecord(std::int32_t code);
// The codes of the achievements of a type in code order, in a list the caller frees with
// delete[]; the count, or 0 and a null list when there is none.
std::int32_t Tbl_ListEquipBookAchieveOfType(std::int32_t type, std::int32_t** list);
// Writes, in order, each of the fifteen pairs that does not occur (same kind and value) among the
// fifteen pairs given as thirty values; *count is the number of 16-bit values written (two a pair).
void Tbl_DiffBonusPairs(const BonusPair* pairs, const std::uint16_t* previous, std::uint16_t* out,
                        std::int32_t* count);

// a below 3; otherwise a + min(a - 3, 22)^2 x b / 200.
std::int32_t Tbl_ScaleBySquare(std::int32_t a, std::int32_t b);
// a up to 20; 4a - 55 above.
std::int32_t Tbl_StretchAbove20(std::int32_t a);

// The own character's 800-byte owned-generals bit set (general n is bit (n - 1) mod 8 of byte
// (n - 1) / 8); never null.
std::uint8_t* State_GetOwnedGeneralBits();

// Until the loaders land: puts a record under its code (tests, tools), or empties every table
// with Tbl_StandinClearEffectTables.
void Tbl_StandinPutSetItem(const SetItemRecord& r);
void Tbl_StandinPutSetEffect(const SetEffectRecord& r);
void Tbl_StandinPutSetGeneralSet(const SetGeneralSetRecord& r);
void Tbl_StandinPutExtra(const ExtraRecord& r);
void Tbl_StandinPutBless(const BlessRecord& r);
void Tbl_StandinPutEquipBook(const EquipBookRecord& r);
void Tbl_StandinPutEquipBookAchieve(const EquipBookAchieveRecord& r);
void Tbl_StandinPutEquipBookActive(const EquipBookActiveRecord& r);
void Tbl_StandinClearEffectTables();
