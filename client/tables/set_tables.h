#pragma once
// Mode shops, equipment sets, set effects and set names.
//
//   DATA\ItemModeShop.txt   [item_shop] code 1..5000 (type 0 or item_id 0: the slot stays empty)
//   DATA\ScoreModeShop.txt  the same block; the file name picks the table: "ScoreModeShop.txt"
//                           the score table, "ScoreModeShopClassic.txt" its classic copy,
//                           "ItemModeShopClassic.txt" the classic item table, else the item
//                           table (whose item_quota is always -1)
//   data\SetItem.txt        [set_item] code 1..500: the eleven pieces of a set and the set
//                           effect of 2..11 worn pieces; each named item learns its set code
//   data\SetEffect.txt      [set_effect] code 1..1000: up to fifteen bonus pairs
//   DATA\SetName.txt        [set_name] id, set_name: text ids of set names by id (grows)
//
//     [set_effect]
//     code = 12
//     add_hp = 40          ; (33, 40)
//     leech_hp = 3,9       ; (59, 0x0309)
//     add_str = 4          ; with add_int .. add_leader all 4: one pair (7, 4)
//     anti_function = 3,5  ; bits 1 and 2: (40, 5) and (41, 5)
//
// Lookups answer null for codes outside their tables, for empty slots and before a load; the
// mode-shop accessors read the classic copy in server mode 4 once it is loaded. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/bonus_pairs.h"
#include "client/tables/table_read.h"

inline constexpr std::int32_t kModeShopSlots = 5001;
inline constexpr std::int32_t kSetItemSlots = 501;
inline constexpr std::int32_t kSetEffectSlots = 1001;
inline constexpr std::int32_t kSetNameInitialRoom = 50;
inline constexpr std::int32_t kSetPieceKinds = 11;
inline constexpr std::int32_t kSetEffectPairs = 15;

struct ModeShopRecord {
  std::uint16_t code;
  std::uint16_t type;
  std::uint16_t itemId;
  std::uint16_t itemNumber;
  std::int32_t cost;
  std::uint32_t itemAttr;
  std::int32_t itemQuota;  // -1: no quota
};

struct SetItemRecord {
  std::int32_t code;
  std::uint16_t name;        // text id
  std::uint16_t pieceCount;  // non-zero piece codes
  // item_weapon, item_armor, item_shield, item_glove, item_p, item_underwear, item_head,
  // item_foot, item_other1, item_other2, item_horse
  std::uint16_t items[kSetPieceKinds];
  std::uint16_t effects[10];  // eff_2 .. eff_11: the set effect of 2 .. 11 worn pieces
};

struct SetEffectRecord {
  std::int32_t code;
  BonusPair16 pairs[kSetEffectPairs];
};

void Tbl_LoadItemShopTable(const char* path);
void Tbl_LoadSetItemTable(const char* path);
void Tbl_LoadSetEffectTable(const char* path);
void Tbl_LoadSetNameTable(const char* path);
// The same from a text already open (`name` picks the table as a path would).
void Tbl_ApplyItemShopText(const DefTextScope& text, const char* name);
void Tbl_ApplySetItemText(const DefTextScope& text);
void Tbl_ApplySetEffectText(const DefTextScope& text);
void Tbl_ApplySetNameText(const DefTextScope& text);
void Tbl_ClearSetTables();
// Records made in code (fixtures): put under their own code.
bool Tbl_PutSetItemRecord(const SetItemRecord& record);
bool Tbl_PutSetEffectRecord(const SetEffectRecord& record);

const ModeShopRecord* Tbl_GetItemShopRecord(std::int32_t code);
const ModeShopRecord* Tbl_GetScoreShopRecord(std::int32_t code);
// Rewrites the quota of a filled entry of the current score-mode (or item-mode) catalogue; the
// item mall's quota message does.
void Tbl_SetModeShopQuota(bool score, std::int32_t code, std::int32_t quota);
const SetItemRecord* Tbl_GetSetItemRecord(std::int32_t code);
const SetEffectRecord* Tbl_GetSetEffectRecord(std::int32_t code);
// Text id of set n for 1 <= n <= the array's room, else 0.
std::int32_t Tbl_GetSetNameId(std::int32_t n);
std::int32_t Tbl_GetSetNameRoom();
std::int32_t Tbl_CountSetItems();
std::int32_t Tbl_CountSetEffects();
std::int32_t Tbl_CountItemShop();
std::int32_t Tbl_CountScoreShop();

// The bonus pairs of the set-effect family in their order: add_hp 33, add_mp 34, add_hit 27,
// add_miss 28, add_attack_speed 29, sub_cast_delay 31, no_stop_cast 32, add_attackx2_ratio 47,
// reduce_super_dmg 62, reduce_gen_magic_dmg 63, add_attack_power 56, add_defense 57,
// add_magic_power 58, leech_hp/mp/st 59..61, (withSkill: add_skill 64, add_skill_level 65,
// plr_set_wid 66), the attributes (1..6 or 7), magic_attack_type (8..15 or 16),
// magic_defense_type (17..24 or 25), skill_attack_type (48..55), anti_function (40..45).
void Tbl_AddSetFamilyBonuses(BonusPairBuilder& builder, BlockRef block, bool withSkill);

std::string Tbl_DescribeSetItemRecord(std::int32_t code);
std::string Tbl_DescribeSetEffectRecord(std::int32_t code);
std::string Tbl_DescribeItemShopRecord(std::int32_t code);
// Pairs "(kind,value)" of the non-empty pairs, for dumps.
std::string Tbl_DescribePairs16(const BonusPair16* pairs, std::int32_t count);
