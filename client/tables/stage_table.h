#pragma once
// The stage table's records as the scene runner reads them: one record per scene number with
// its flags, floor animation, backdrop layers, weather and music. Main thread only.

#include <cstdint>

#include "client/tables/stage_record_standin.h"
#include "engine/resource/shape_image.h"

// The stage's "SPL\STAGE" picture shape; null when it has none.
const ShapeImage* Tbl_GetStageImage(std::int32_t code);
// The music track of a stage; -1 for none.
std::int32_t Tbl_GetStageMusic(std::int32_t code);
// The forced music track (0 none).
void State_SetForcedMusic(std::int32_t track);
