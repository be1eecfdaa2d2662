#pragma once
// Formation, mission and officer tables, and the NPC army tables nothing loads.
//
// - DATA\Matrix.txt, `matrix` blocks by code 0..count ([ini] max + 1): where the ten members
//   of a troop stand and what the formation adds.
//
//     [matrix]
//     code = 2
//     pos = 0,0, 40,-20, ...     ; up to ten (x, y) pairs, kept only when the count is even
//     attr_resist = 1,5, 5,10    ; (attribute 0..8, value) pairs
//
// - DATA\MISSION.TXT, `mission` blocks by code 1..800: the quest's `step` lines "row, text id,
//   value, value" (exactly four values, rows 0..33); row 0 holds the quest's own text id.
// - DATA\Officer.txt, `officer` blocks by code 1..1499: officer titles and their bonuses;
//   `eq_magic_resist` lines "attribute, value", `anti_status_ratio` lines "status bit, value",
//   the first two `add_skill` lines "skill, level", and the flag word of the `function` lines.
//
// Codes, rows and attributes outside their tables are skipped. Lookups answer null outside the
// codes, for codes no block filled and before a load. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

struct WorldCharacter;

inline constexpr std::int32_t kMissionMaxCode = 800;
inline constexpr std::int32_t kMissionRows = 34;
inline constexpr std::int32_t kOfficerSlots = 1500;

struct MatrixRecord {
  std::int32_t code;
  std::int32_t pos[10][2];  // member offsets (x, y)
  std::int32_t hp, intel, attack, defense, move;
  std::uint8_t attrResist[9];  // by magic attribute 0..8
  std::uint8_t attrAttack[9];
};

struct MissionRecord {
  std::int32_t code;
  std::int32_t repeat;
  std::int32_t rows[kMissionRows][3];  // row 0: the quest's text id; rows 1..32 the steps
};

struct OfficerRecord {
  std::int32_t code;
  std::int32_t name, explain;  // text ids
  std::int32_t level, pin, limitLevel, honor, gold;
  std::int32_t addHp, addMp, addSt;
  std::int32_t addAttr[6];  // str, int, mind, con, dex, leader
  std::int32_t addDefense, addAttackX2Ratio, move, addWeaponHit, addWeaponMissHit;
  std::uint8_t magicResist[9];  // by magic attribute 0..8
  std::uint32_t functionFlags;  // the `function` kinds word
  std::uint8_t statusResist[6];  // status bits 2, 16, 32, 4, 1, 8
  std::uint16_t addSkill[2];
  std::uint16_t addSkillLevel[2];
};

void Tbl_LoadMatrixTable(const char* path);
void Tbl_ApplyMatrixText(const DefTextScope& text);
const MatrixRecord* Tbl_GetMatrixRecord(std::int32_t code);
std::int32_t Tbl_GetMatrixCount();
// The offset of member 0..9 of a formation; x negated when the facing is 5. False for other
// members or a code without record (the outputs are then untouched).
bool Tbl_GetMatrixSlot(std::int32_t code, std::int32_t member, std::int32_t facing, std::int32_t* x, std::int32_t* y);

void Tbl_LoadMissionTable(const char* path);
void Tbl_ApplyMissionText(const DefTextScope& text);
const MissionRecord* Tbl_GetMissionRecord(std::int32_t code);

void Tbl_LoadOfficerTable(const char* path);
void Tbl_ApplyOfficerText(const DefTextScope& text);
// The record of 1..1499 (the slot of 1500 is never read).
const OfficerRecord* Tbl_GetOfficerRecord(std::int32_t code);
// The officer record of a character's officer code (State_GetOfficerCode: 1 when 0).
const OfficerRecord* State_GetOfficerRecord(const WorldCharacter* record);

// The NPC army tables: no file fills them, so there are no armies until a program puts boss
// records in (`Tbl_PutArmyRecord`; tests and tools). One record per boss character, numbered
// from 1 in the order put.
inline constexpr std::int32_t kArmySpawns = 200;
struct ArmySpawn {
  std::int32_t stage = 0;
  std::int32_t x = 0, y = 0;  // map pixels, 64 to a cell
  std::int32_t respawnDelay = 0, respawnRange = 0, disappearTime = 0;
  std::int32_t army = 0;
};
struct ArmyRecord {
  std::uint32_t index = 0;  // its own number, 1-based
  std::uint32_t boss = 0;   // character code
  ArmySpawn spawns[kArmySpawns] = {};
  std::int32_t spawnCount = 0;
};
std::int32_t Tbl_GetArmyCount();
const ArmyRecord* Tbl_GetArmyRecord(std::int32_t n);
const ArmyRecord* Tbl_GetArmyListRecord(std::int32_t code);
// Appends a boss record (its index becomes the new count); the count it got.
std::int32_t Tbl_PutArmyRecord(const ArmyRecord& record);

void Tbl_ClearArmyTables();

std::string Tbl_DescribeMatrixRecord(std::int32_t code);
std::string Tbl_DescribeMissionRecord(std::int32_t code);
std::string Tbl_DescribeOfficerRecord(std::int32_t code);
