// Least form of the stage services the scene runner calls until the stage table lands: no
// picture, no music, no forced track. Weak, so the real definitions replace them wherever they
// are linked.

#include "client/tables/stage_table.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK const ShapeImage* Tbl_GetStageImage(std::int32_t) { return nullptr; }
QV_WEAK void State_SetForcedMusic(std::int32_t) {}
QV_WEAK std::int32_t Tbl_GetStageMusic(std::int32_t) { return -1; }
