// Least form of the stage records until the stage table lands: every scene number 0..3999 has
// an empty record (no floor, no layers, no picture, no music), so every scene can be entered.
// Weak, so the real definitions replace them wherever they are linked.

#include "client/tables/stage_table.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK const StageRecord* Tbl_GetStageRecord(std::int32_t code) {
  static const StageRecord kEmpty{};
  return code >= 0 && code <= 3999 ? &kEmpty : nullptr;
}
QV_WEAK const ShapeImage* Tbl_GetStageImage(std::int32_t) { return nullptr; }
QV_WEAK void State_SetForcedMusic(std::int32_t) {}
QV_WEAK std::int32_t Tbl_GetStageMusic(std::int32_t) { return -1; }
