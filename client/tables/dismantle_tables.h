#pragma once
// What taking an item apart gives, and the effects a stage puts on the characters on it.
//
//   data\Dismantling_table.txt  [Dismantling] blocks in file order, at most 200 (block n is
//                               record n; a block of level 0 leaves its record empty but still
//                               counts): level, w_item/w_num, a_item/a_num (an item whose
//                               count is 0 is dropped)
//   data\stage_effect.txt       [ini] max (codes 1..max); [stage_effect] code, effect_mode,
//                               effct_type lines "type, value" (fifteen at most; the last of
//                               type 76 and of type 77 are also kept on their own)
//
// Lookups answer null outside their tables, for empty records and before a load. Main thread
// only.

#include <cstdint>
#include <string>

#include "client/tables/bonus_pairs.h"

inline constexpr std::int32_t kDismantleSlots = 200;
inline constexpr std::int32_t kStageEffectPairs = 15;

struct DismantleRecord {
  std::uint16_t level;
  std::uint16_t wItem;
  std::uint16_t wNum;
  std::uint16_t aItem;
  std::uint16_t aNum;
};

struct StageEffectRecord {
  std::uint16_t code;
  std::uint8_t effectMode;  // bit 1: the first effect icon is shown, bit 2: the second
  BonusPair16 effects[kStageEffectPairs];
  std::uint16_t value76;
  std::uint16_t value77;
};

void Tbl_LoadDismantlingTable(const char* path);
const DismantleRecord* Tbl_GetDismantleRecord(std::int32_t n);
std::uint16_t Tbl_GetDismantleCount();
void Tbl_LoadStageEffectTable(const char* path);
const StageEffectRecord* Tbl_GetStageEffectRecord(std::int32_t code);
std::int32_t Tbl_GetStageEffectCapacity();
std::int32_t Tbl_CountStageEffects();
void Tbl_ClearDismantleTables();
std::string Tbl_DescribeDismantleRecord(std::int32_t n);
std::string Tbl_DescribeStageEffectRecord(std::int32_t code);
