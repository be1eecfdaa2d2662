#pragma once
// The stage table: one record per map ("stage", codes 0..3999) read from DATA\STAGE.TXT at boot,
// with its name, loading picture, music, combat rules, floor animation, backdrops and switches,
// and the small cooldown map the server fills through its property list. The table only keeps
// the keys; the scene runner, the world and the windows decide what they mean. Main thread only.

#include <cstdint>
#include <string>

#include "engine/resource/shape_image.h"

inline constexpr std::int32_t kStageMaxCode = 3999;

// Bits of StageRecord::flags.
inline constexpr std::uint32_t kStageNoDefaultObject = 1u;  // no_default_object
inline constexpr std::uint32_t kStageFloor = 2u;            // floor: the stage shows the world floor
inline constexpr std::uint32_t kStageForcePk = 4u;          // force_pk

struct StageRecord {
  std::int32_t code = 0;
  std::int32_t name = 0;              // text id of the stage name
  std::int32_t pic = 0;               // loading picture number
  std::int32_t music = 0;
  std::int32_t sfx1[3] = {}, sfx2[3] = {}, sfx3[3] = {}, sfx4[3] = {};
  std::uint32_t flags = 0;            // kStage* bits
  std::int32_t stageMode = 0;         // 1: war stage
  std::int32_t pkLeft = 0;            // pk_x_range when pk_left and pk_right are both 0
  std::int32_t pkRight = 0;
  std::int32_t effectMode = 0;        // 1..4 weather kinds 0..3
  std::int32_t moveMode = 0;          // 0 no drift, 1 drift right, other drift left
  std::uint16_t effectData[2] = {};   // capped at 30 and 100
  std::int32_t warKind = 0;           // history-battle type; written by the history-battle loader
  char floorAni[256] = {};            // format of the floor animation's frame names
  std::int32_t floorAniNumber = 0;    // non-zero: the floor is animated
  std::int32_t floorAniDelay = 0;
  std::int32_t bg1[4] = {};           // layer-0 shapes (0 none)
  std::int32_t bg2 = 0, bg3 = 0, bg4 = 0;
  std::int32_t landType = 0;
  std::int32_t lightMode = 0;
  std::int32_t mark = 0;              // the group flag of the stage-group tests
  std::int32_t bg3YZoom = 0;
  std::uint8_t noUseCnpc = 0;         // soldiers may not be used here
  std::uint8_t noUseHorse = 0;        // horses may not be used here
  std::int32_t ftPosX = 0, ftPosY = 0;
  std::int32_t paymapKind = 0;        // 1 or 2; 0 when absent
  std::int32_t paymapValue = 0;
  std::int16_t specialEffect = 0;
};

// Loads the table; a file that cannot be read keeps the previous table.
void Tbl_LoadStageTable(const char* path);
// Drops the table (every lookup then answers "no record").
void Tbl_ClearStageTable();
// Puts a record under its code (loaders that write stage records, tests); starts an empty
// table when none is loaded. False for a code outside 0..3999.
bool Tbl_PutStageRecord(const StageRecord& record);
// Null when no table is loaded, the code is outside 0..3999 or has no record.
const StageRecord* Tbl_GetStageRecord(std::int32_t code);
StageRecord* Tbl_GetMutableStageRecord(std::int32_t code);
bool Tbl_IsStageTableLoaded();
// Number of records of the loaded table.
std::int32_t Tbl_GetStageCount();

std::int32_t Tbl_GetStageNameId(std::int32_t code);
std::int32_t Tbl_GetStageMode(std::int32_t code);
std::int32_t Tbl_GetStageNoHorse(std::int32_t code);
std::int32_t Tbl_GetStageNoSoldier(std::int32_t code);
// The record's mark (the stage-group tests' flag); 0 for null.
std::int32_t Tbl_GetStageGroupFlag(const StageRecord* record);
// "SPL\STAGE" + pic as at least three digits + ".JPG"; null without record. One static buffer
// that the next call overwrites.
const char* Tbl_GetStagePicturePath(std::int32_t code);
// The first shape named "SPL\STAGE" + pic + ".SHP"; 0 when none or no record.
std::int32_t Tbl_GetStageImageId(std::int32_t code);
// That shape's image; null when it has none.
const ShapeImage* Tbl_GetStageImage(std::int32_t code);
// The forced track when one is set; 7 on an active war stage; else the record's music; -1
// without record.
std::int32_t Tbl_GetStageMusic(std::int32_t code);
// One line of a record's keys, for dumps and tests; "" without record.
std::string Tbl_DescribeStageRecord(std::int32_t code);

// ---- cooldown map (server-set cooldowns of magics) ----
void Tbl_ClearCooldownMap();
// The expiry becomes now + length unless a later expiry is stored.
void Tbl_StartCooldown(std::int32_t id, std::uint32_t length);
// 1 while it runs; an over or stale (more than 200 s ahead) entry is erased and gives 0.
std::int32_t Tbl_IsCooldownRunning(std::int32_t id);

// Of the game-state helpers: the forced music track (0 none) and the war-stage test.
void State_SetForcedMusic(std::int32_t track);
std::int32_t State_GetForcedMusic();
std::int32_t State_IsWarStageActive(std::int32_t stage);
