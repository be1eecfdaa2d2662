#pragma once
// Least forms of the bonus tables the item descriptions read, until their loaders land: the
// equipment sets (`set_item`, codes 1..500) and set effects (`set_effect`, 1..1000), the general
// sets (`set_general_set`, 1..6400), the extra table (`extra`, 0..100), the accessory blessings
// (`enchance`, 1..4000), the equipment book with its achievements (1..500) and active titles
// (1..4000), the two small rules on enhancement numbers and the card lookup by character. No
// file fills these tables: every lookup finds nothing until a record is put in (tests, tools),
// and then follows the table's rules. Main thread only.
//
// The declarations are those of the tables' own headers (set_tables.h, gate_tables.h,
// equip_book_tables.h, small_rules.h, card_table.h); when those land they replace this header
// (client/itemtext/description_tables.h names it) and this file and its .cpp go.

#include <cstdint>

struct CardCollectionRecord;

// One stored (kind, value) pair of the 16-bit tables.
struct BonusPair16 {
  std::uint16_t kind = 0;
  std::uint16_t value = 0;
};

struct SetItemRecord {
  std::int32_t code;
  std::uint16_t name;        // text id
  std::uint16_t pieceCount;  // non-zero piece codes
  // item_weapon, item_armor, item_shield, item_glove, item_p, item_underwear, item_head,
  // item_foot, item_other1, item_other2, item_horse
  std::uint16_t items[11];
  std::uint16_t effects[10];  // eff_2 .. eff_11: the set effect of 2 .. 11 worn pieces
};

struct SetEffectRecord {
  std::int32_t code;
  BonusPair16 pairs[15];
};

struct GeneralSetRecord {
  std::uint16_t code;
  std::uint16_t name;  // text id
  std::uint16_t level;
  BonusPair16 pairs[10];
};

struct ExtraRecord {
  std::int32_t code;
  std::uint32_t type;      // equipment-kind mask
  std::int32_t items[20];  // ten (item code, count)
  std::int32_t pairs[9][2];  // (stat kind, value); a value with a high half is low << 16 | high
};

struct BlessRecord {
  std::int32_t code;
  std::int32_t group;
  BonusPair16 pairs[15];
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

const SetItemRecord* Tbl_GetSetItemRecord(std::int32_t code);
const SetEffectRecord* Tbl_GetSetEffectRecord(std::int32_t code);
const GeneralSetRecord* Tbl_GetSetGeneralSetRecord(std::int32_t code);
const ExtraRecord* Tbl_GetExtraRecord(std::int32_t code);
const BlessRecord* Tbl_GetBlessRecord(std::int32_t code);
// The entry with the lowest code whose group and rank match, and whose type matches when type
// is not 0; null when none.
const EquipBookRecord* Tbl_FindEquipBook(std::int32_t group, std::int32_t rank, std::int32_t type);
const EquipBookAchieveRecord* Tbl_GetEquipBookAchieveRecord(std::int32_t code);
const EquipBookActiveRecord* Tbl_GetEquipBookActiveRecord(std::int32_t code);
// Allocates room for 500 codes (Plat_Alloc) and lists, in code order, the ids of the
// achievements of that type; the count. With none the list is set to null (0); -1 when the
// allocation fails. The caller releases a non-empty list with Plat_Free.
std::int32_t Tbl_ListEquipBookAchieveOfType(std::int32_t type, std::int32_t** list);
// Writes, in order, each of the fifteen pairs that does not occur among the fifteen pairs given
// as thirty values (kind, value, kind, value ...); the count is the number of 16-bit values
// written (two per pair; `out` holds thirty).
void Tbl_DiffBonusPairs(const BonusPair16* pairs, const std::uint16_t* other, std::uint16_t* out,
                        std::int32_t* count);

// a for a < 3; otherwise a + (min(a - 3, 22))^2 * b / 200.
std::int32_t Tbl_ScaleBySquare(std::int32_t a, std::int32_t b);
// a for a <= 20; 4a - 55 above.
std::int32_t Tbl_StretchAbove20(std::int32_t a);

// The first card whose `npc_id` matches; the last slot when none does; null only without a table.
const CardCollectionRecord* Tbl_FindCardByNpc(std::int32_t npcId);

// Until the loaders land: puts a record under its code (tests, tools), or empties every table
// with Tbl_StandinClearEffectTables.
void Tbl_StandinPutSetItem(const SetItemRecord& r);
void Tbl_StandinPutSetEffect(const SetEffectRecord& r);
void Tbl_StandinPutSetGeneralSet(const GeneralSetRecord& r);
void Tbl_StandinPutExtra(const ExtraRecord& r);
void Tbl_StandinPutBless(const BlessRecord& r);
void Tbl_StandinPutEquipBook(const EquipBookRecord& r);
void Tbl_StandinPutEquipBookAchieve(const EquipBookAchieveRecord& r);
void Tbl_StandinPutEquipBookActive(const EquipBookActiveRecord& r);
void Tbl_StandinClearEffectTables();
