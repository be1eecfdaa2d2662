#pragma once
// Soldier job, soul set, city guard and history battle tables, and the side names and colours
// of a battle map.
//
//   DATA\CNPCJobUp.txt        [CNPCJobUp] code 1..500: `new_job` lines "first, second" (eight)
//   DATA\CNPC_ChangeItem.txt  [CNPC_ChangeItem] code 1..200
//   DATA\SoulSet.txt          [SoulSet] code 1..80: `role` of exactly 20 values (four groups of
//                             five; all-zero-led groups dropped), positions of exactly two
//                             values in 64-pixel cells (a wrong count is a fatal error)
//   DATA\CityGuard.txt        [city_guard] city 1..260: `guard_data` lines of exactly six values
//   data\HistoryBattle.txt    [history] code 1..20:
//
//     [history]
//     code = 3
//     type = 7              ; war kind of the battle stage; not 4 or 5: its stage_mode becomes 5
//     enter_map = 100       ; the entry map leads to the battle map
//     battle_map = 110
//     left_color = 255,0,0  ; exactly three values -> RGB565
//
// A history record of type 0 stays empty and changes nothing. The job tables keep a classic
// copy ("CNPCJobUp_Classic.txt", "CNPC_ChangeItem_Classic.txt") read in server mode 4 once
// loaded. Codes outside their tables are skipped; lookups answer null for them, for codes no
// block filled and before a load. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

inline constexpr std::int32_t kJobUpSlots = 501;
inline constexpr std::int32_t kChangeItemSlots = 201;
inline constexpr std::int32_t kSoulSetSlots = 81;
inline constexpr std::int32_t kCityGuardSlots = 261;
inline constexpr std::int32_t kHistorySlots = 21;
inline constexpr std::int32_t kHistoryMaps = 1001;

struct JobUpRecord {
  std::int32_t code, dovType, level;
  std::int32_t newJobFirst[8];
  std::int32_t newJobSecond[8];
};

struct ChangeItemRecord {
  std::int32_t code, dovCode, dovLevel, itemCode, newJobItem;
};

#pragma pack(push, 1)
// One role of a soul set as the windows read it: 14 bytes.
struct SoulSetRole {
  std::uint16_t character;
  std::uint16_t tip;
  std::uint16_t need;
  std::int32_t need2;
  std::int32_t need3;
};
static_assert(sizeof(SoulSetRole) == 14);

struct CityGuardEntry {
  std::uint16_t a, b;
  std::int32_t c, d, e, f;
};
static_assert(sizeof(CityGuardEntry) == 20);
#pragma pack(pop)

struct SoulSetRecord {
  std::uint16_t code;
  std::uint16_t mapCode;
  SoulSetRole roles[4];
  std::uint16_t battleMap1, battleMap2;
  std::int32_t battleMapPos[2];  // pixels
  std::int32_t pos1[2];
  std::int32_t pos2[2];
};

struct CityGuardRecord {
  std::uint16_t city;
  std::uint16_t selectRole[8];
  std::uint16_t selectRole2[8];
  CityGuardEntry guards[6];
};

struct HistoryBattleRecord {
  std::uint16_t code, type, enterMap, battleMap;
  std::int32_t cost;
  std::uint16_t honor, levelMin, levelMax, limitPlayer;
  std::int32_t leftCountry;  // text id
  std::uint16_t leftColor;   // RGB565
  std::int32_t leftRebornArea[4];
  std::int32_t rightCountry;
  std::uint16_t rightColor;
  std::int32_t rightRebornArea[4];
  std::uint16_t cmdStart, cmdLoop;
  std::uint16_t rewardMinPlayer, rewardMinScore;
  std::uint16_t rewardItem[2];  // item, count
  std::uint16_t rewardHonor, noDisplayOnBoard, rewardWinRscore, rewardLoseRscore, rewardWinScore, rewardLoseScore,
      rewardKillPlayer;
};

void Tbl_LoadJobUpTable(const char* path);
void Tbl_LoadChangeItemTable(const char* path);
void Tbl_LoadSoulSetTable(const char* path);
void Tbl_LoadCityGuardTable(const char* path);
void Tbl_LoadHistoryTable(const char* path);
// The same from texts already open (`name` picks a classic copy as a path would).
void Tbl_ApplyJobUpText(const DefTextScope& text, const char* name);
void Tbl_ApplyChangeItemText(const DefTextScope& text, const char* name);
void Tbl_ApplySoulSetText(const DefTextScope& text);
void Tbl_ApplyCityGuardText(const DefTextScope& text);
void Tbl_ApplyHistoryText(const DefTextScope& text);
void Tbl_ClearSoldierTables();

const JobUpRecord* Tbl_GetJobUpRecord(std::int32_t code);
const ChangeItemRecord* Tbl_GetChangeItemRecord(std::int32_t code);
const SoulSetRecord* Tbl_GetSoulSetRecord(std::int32_t code);
const CityGuardRecord* Tbl_GetCityGuardRecord(std::int32_t city);
const HistoryBattleRecord* Tbl_GetHistoryRecord(std::int32_t code);
// The history record whose battle map this map 1..1000 is; null otherwise.
const HistoryBattleRecord* Tbl_GetHistoryOfMap(std::int32_t map);
// The battle map an entry map 1..1000 leads to; 0 otherwise.
std::int32_t Tbl_GetHistoryIndexOfMap(std::int32_t map);

// The name text (Text_GetName, never null) of side 1..3 of a map's battle, by the war kind of
// its battle stage; text 0 for other sides and maps without a stage.
const char* Tbl_GetStageForceName(std::int32_t map, std::int32_t side);
std::int32_t Tbl_GetStageForceNameId(std::int32_t map, std::int32_t side);
// The colour of a side: country colours (with bit 0x100000) by war kind, else the map's history
// colours (RGB565), else country colour 11.
std::uint32_t Tbl_GetStageSideColor(std::int32_t map, std::int32_t warKind, std::int32_t side);
// The name the history records use for the same colour.
std::uint32_t Tbl_GetStageForceColor(std::int32_t map, std::int32_t warKind, std::int32_t side);

std::string Tbl_DescribeJobUpRecord(std::int32_t code);
std::string Tbl_DescribeChangeItemRecord(std::int32_t code);
std::string Tbl_DescribeSoulSetRecord(std::int32_t code);
std::string Tbl_DescribeCityGuardRecord(std::int32_t city);
std::string Tbl_DescribeHistoryRecord(std::int32_t code);
