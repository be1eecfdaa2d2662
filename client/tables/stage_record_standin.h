#pragma once
// Least form of the stage records and the stage services of the game tables that the client
// utilities and the history records read, until the stage table lands. Tests fill it through
// the Tbl_Standin* calls.

#include <cstdint>

struct StageRecord {
  std::int32_t code = 0;
  std::int32_t stageMode = 0;   // stage_mode
  std::int32_t warKind = 0;     // the war kind word the force names switch on
  std::int32_t groupFlag = 0;   // the group-flag field
  // Read by the scene runner.
  std::int32_t flags = 0;            // 2: "floor" (the stage shows the world floor)
  std::int32_t floorAniNumber = 0;   // non-zero: the floor is animated
  std::int32_t moveMode = 0;         // 0 no drift, 1 drift right, other drift left
  std::int32_t bg1[4] = {};          // layer-0 shapes (0 none)
  std::int32_t bg2 = 0, bg3 = 0;     // layer-1 and layer-2 shapes (0 none)
  std::int32_t bg3YZoom = 0;
  std::int32_t effectMode = 0;       // 1..4 weather kinds 0..3
  std::int32_t effectData[2] = {};
};

const StageRecord* Tbl_GetStageRecord(std::int32_t code);
std::int32_t Tbl_GetStageGroupFlag(const StageRecord* record);
const char* Tbl_GetStageForceName(std::int32_t stage, std::int32_t side);
std::uint32_t Tbl_GetStageForceColor(std::int32_t stage, std::int32_t warKind, std::int32_t side);
std::int32_t State_IsWarStageActive(std::int32_t stage);
std::int32_t State_GetAltCooldownFlag();

void Tbl_StandinSetStageRecord(const StageRecord& record);
void Tbl_StandinSetForceName(std::int32_t side, const char* name);
void State_StandinSetWar(std::int32_t active, std::int32_t altCooldown);
void Tbl_StandinReset();
