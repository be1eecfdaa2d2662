#pragma once
// The stage table's records as the scene runner reads them: one record per scene number with
// its flags, floor animation, backdrop layers, weather and music. Main thread only.

#include <cstdint>

#include "engine/resource/shape_image.h"

struct StageRecord {
  std::int32_t flags;            // 2: "floor" (the stage shows the world floor)
  std::int32_t floorAniNumber;   // non-zero: the floor is animated
  std::int32_t moveMode;         // 0 no drift, 1 drift right, other drift left
  std::int32_t bg1[4];           // layer-0 shapes (0 none)
  std::int32_t bg2, bg3;         // layer-1 and layer-2 shapes (0 none)
  std::int32_t bg3YZoom;
  std::int32_t effectMode;       // 1..4 weather kinds 0..3
  std::int32_t effectData[2];
};

// The record of a stage code; null when there is none.
const StageRecord* Tbl_GetStageRecord(std::int32_t code);
// The stage's "SPL\STAGE" picture shape; null when it has none.
const ShapeImage* Tbl_GetStageImage(std::int32_t code);
// The music track of a stage; -1 for none.
std::int32_t Tbl_GetStageMusic(std::int32_t code);
// The forced music track (0 none).
void State_SetForcedMusic(std::int32_t track);
