#pragma once
// Synthesis recipes and drop lists.
//
// DATA\Composite_Table.txt: `composite` blocks by `code`, codes 0..count where count is the first
// [ini] block's max + 1, at most 640. Besides its plain keys a recipe gathers up to six bonus
// pairs (bonus_pairs.h) in this order: the six attributes (all equal: kind 7), the
// magic_attack_type lines (8..15, all equal 16), magic_defense_type (17..24, all equal 25),
// the named keys add_hit 27 ... reduce_gen_magic_dmg 63 (kept even when 0), skill_attack_type
// (48..55) and the anti_function lines (40..45).
//
//   [ini]
//   max = 700            ; count 640
//   [composite]
//   code = 3
//   item = 1001,1002     ; up to ten ingredient codes
//   add_str = 5          ; ... add_leader = 5: one pair (7, 5 << 16 | 5)
//   bless = 10           ; cleared by a non-zero dismount; with type 4062 the type becomes 4046
//
// DATA\DropItem_Client.txt: the `drop` lines of the first `drop` block, each "id, item, ratio,
// item, ratio ..." (up to fifty pairs; ratios out of 100,000,000); ids 0..count as above.
//
// Both tables keep a classic copy filled only by a file named "Composite_Table_Classic.txt" or
// "DropItem_ClientClassic.txt"; lookups read it in server mode 4 once loaded. The two copies of a
// table share one count: the last load sets it. A file that cannot be read leaves a table as it
// was. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

struct ItemRecord;

struct CompositeRecord {
  std::int32_t code = 0;
  std::int32_t name = 0;       // text id
  std::int32_t compName = 0;   // text id
  std::int32_t items[10] = {}; // ingredient item codes
  std::int32_t result = 0;     // item code made
  std::int32_t amount = 0;
  std::int32_t bonus[6][2] = {};  // (kind, value) pairs
  std::uint16_t addMagic = 0;
  std::uint8_t addMagicLevel = 0;
  std::uint8_t addMagicRatio = 0;
  std::uint32_t type = 0;
  std::uint32_t type2 = 0;
  std::int32_t additionalType = 0;
  std::int32_t failRatio = 0;
  std::uint16_t equipItemLevel = 0;
  std::uint16_t equipItemMinLevel = 0;
  std::int32_t bless = 0;
  std::int32_t randomAttr = 0;
  std::int32_t fixBroken = 0;
  std::uint16_t addEquipTimes = 0;
  std::uint16_t clearEquipTimes = 0;
  std::uint16_t dismount = 0;
};

inline constexpr std::int32_t kCompositeMaxCount = 640;
inline constexpr std::int32_t kDropPairs = 50;
inline constexpr std::int32_t kDropMaxCount = 30000;  // bound on the [ini] count of drop lists

struct DropRecord {
  std::int32_t pairs[kDropPairs][2];  // (item code, ratio out of 100,000,000)
};

void Tbl_LoadCompositeTable(const char* path);
// The same from a text already open; `name` picks the copy as a path would.
void Tbl_ApplyCompositeText(const DefTextScope& text, const char* name);
// `mode` is ignored (the boot passes 0).
void Tbl_LoadDropTable(const char* path, std::int32_t mode);
void Tbl_ApplyDropText(const DefTextScope& text, const char* name);
void Tbl_ClearCompositeTables();

// The recipe of 0..count (classic copy in server mode 4), an empty one where no block filled
// the code; null for other codes and before a load.
const CompositeRecord* Tbl_GetCompositeRecord(std::int32_t code);
std::int32_t Tbl_GetCompositeCount();
// The drop list of 0..count (classic copy in server mode 4), an empty one where no line filled
// the id; null otherwise.
const DropRecord* Tbl_GetDropRecord(std::int32_t code);
std::int32_t Tbl_GetDropCount();

// The success percentage of a recipe (record_accessors.h, Tbl_CompositeSuccessOf); 0 without
// the recipe.
std::int32_t Tbl_GetCompositeSuccess(std::int32_t code, const std::uint8_t* skillTables, const void* item);

// Whether a hand-bound recipe (type2 bit 0x400) fits the item: its additionalType is 1001 (any
// hand), or 1 or 2 matching the item's. False for other recipes and for nulls.
bool Tbl_CompositeFitsHand(const CompositeRecord* recipe, const ItemRecord* item);

std::string Tbl_DescribeCompositeRecord(std::int32_t code);
std::string Tbl_DescribeDropRecord(std::int32_t code);
