#pragma once
// General cards and general sets, soldier conversion, extra attack bonuses and the eight
// gates.
//
//   data\General.txt            [set_general] code 1..6400: rarity (default 1), icon
//   data\General_Set.txt        [set_general_set] code 1..6400: name, level, ten bonus pairs
//   DATA\CNPC_ConvertItem.txt   [CNPC_ConvertItem] code 1..2000
//   DATA\Extra_Table.txt        [ini] max (capacity max + 1, at most 100); [extra] code 0..max:
//                               type (OR list), item lines (twenty), extra_attack_type lines
//                               "attribute 0..8, low, high" -> (67 + attribute, low << 16 | high)
//   DATA\EightGates1.txt        [eight_gates] code 1..800 (the gate table is rebuilt)
//   DATA\EightGates2..5.txt     more gate records added to that table (skipped without it)
//   DATA\EightGatesNeed.txt     [eight_gates_need] number 1..10: money, exp; the first
//                               [eight_gates_active]: success, active ("EightGatesNeed_Classic.txt"
//                               fills the classic copy, read in server mode 4)
//   DATA\EightGatesSet.txt      [eight_gates_set] code 1..160: number, level, new_exp
//
// Bonus pairs follow the set-effect rules (Tbl_AddSetFamilyBonuses without the skill keys).
// Lookups answer null for codes outside their tables, for empty slots and before a load.
// Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/bonus_pairs.h"
#include "client/tables/table_read.h"

inline constexpr std::int32_t kGeneralSlots = 6401;
inline constexpr std::int32_t kConvertItemSlots = 2001;
inline constexpr std::int32_t kExtraCap = 100;
inline constexpr std::int32_t kEightGatesSlots = 800;
inline constexpr std::int32_t kEightGatesNeedSlots = 10;
inline constexpr std::int32_t kEightGatesSetSlots = 160;

struct GeneralRecord {
  std::uint16_t code;
  std::uint16_t rarity;
  std::int32_t icon;
};

struct GeneralSetRecord {
  std::uint16_t code;
  std::uint16_t name;  // text id
  std::uint16_t level;
  BonusPair16 pairs[10];
};

struct ConvertItemRecord {
  std::int32_t code, dovCode, dovLevel, dovCost, dropId;
};

struct ExtraRecord {
  std::int32_t code;
  std::uint32_t type;
  std::int32_t items[20];
  std::int32_t pairs[9][2];
};

struct EightGatesRecord {
  std::uint16_t code;
  std::uint16_t type;
  std::uint16_t level;
  BonusPair16 pairs[15];
};

struct EightGatesNeedRecord {
  std::uint16_t number;
  std::int32_t money;
  std::uint16_t exp;
};

struct EightGatesSettings {
  std::uint16_t success;
  std::uint16_t active;
};

struct EightGatesSetRecord {
  std::uint16_t code;
  std::uint16_t number;
  std::uint16_t level;
  std::uint16_t newExp;
  BonusPair16 pairs[15];
};

void Tbl_LoadGeneralTable(const char* path);
void Tbl_LoadGeneralSetTable(const char* path);
void Tbl_LoadConvertItemTable(const char* path);
void Tbl_LoadExtraTable(const char* path);
void Tbl_LoadEightGatesNeedTable(const char* path);
void Tbl_LoadEightGatesSetTable(const char* path);
// DATA\EightGates1.txt: rebuilds the gate table and reads the file's blocks into it.
void Tbl_LoadEightGatesFirst(const char* path);
// One of DATA\EightGates2.txt .. 5: adds its blocks to the gate table (nothing without one).
void Tbl_AddEightGatesFile(const char* path);
// Reads the `eight_gates` blocks of the text just loaded into the gate table.
void Tbl_LoadEightGatesTable();
// The boot's names of the five gate files.
void Tbl_LoadEightGates1Table(const char* path);
void Tbl_LoadEightGates2Table(const char* path);
void Tbl_LoadEightGates3Table(const char* path);
void Tbl_LoadEightGates4Table(const char* path);
void Tbl_LoadEightGates5Table(const char* path);
void Tbl_ClearGateTables();
// Records made in code (fixtures): put under their own code.
bool Tbl_PutGeneralSetRecord(const GeneralSetRecord& record);
bool Tbl_PutExtraRecord(const ExtraRecord& record);

const GeneralRecord* Tbl_GetSetGeneralRecord(std::int32_t code);
// The highest code in the general table, at least 1 (1 without a table).
std::int32_t Tbl_GetSetGeneralMaxCode();
const GeneralSetRecord* Tbl_GetSetGeneralSetRecord(std::int32_t code);
// Adds each non-zero kind of the m added pairs to the n pairs: onto the pair of the same kind
// before the first empty pair, else into the first empty pair; dropped when none is free.
void Tbl_MergeBonusPairs(BonusPair16* pairs, std::int32_t n, const BonusPair16* added, std::int32_t m);
const ConvertItemRecord* Tbl_GetConvertItemRecord(std::int32_t code);
const ExtraRecord* Tbl_GetExtraRecord(std::int32_t code);
const EightGatesRecord* Tbl_GetEightGatesRecord(std::int32_t code);
const EightGatesNeedRecord* Tbl_GetEightGatesNeedRecord(std::int32_t number);
// The settings block (the classic one in server mode 4 when loaded); zeros before a load.
const EightGatesSettings* Tbl_GetEightGatesSettings();
const EightGatesSetRecord* Tbl_GetEightGatesSetRecord(std::int32_t code);
// b = (15 - n) * 10: above 100 -> 100; 5..100 -> b + success (100 stays 100); below 5 ->
// success + 5. Negative steps are read as 0.
std::int32_t Tbl_GetEightGatesSuccessRate(std::int32_t n);

std::int32_t Tbl_CountGenerals();
std::int32_t Tbl_CountGeneralSets();
std::int32_t Tbl_CountConvertItems();
std::int32_t Tbl_CountExtras();
std::int32_t Tbl_CountEightGates();
std::int32_t Tbl_CountEightGatesNeed();
std::int32_t Tbl_CountEightGatesSets();
std::string Tbl_DescribeEightGatesRecord(std::int32_t code);
std::string Tbl_DescribeGeneralSetRecord(std::int32_t code);
std::string Tbl_DescribeExtraRecord(std::int32_t code);
