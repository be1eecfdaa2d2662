// Least stage services of the game tables (see stage_record_standin.h); weak, so the real
// table code replaces them wherever it is linked.

#include <string>

#include "client/tables/stage_record_standin.h"
#include "engine/platform/neighbour_calls.h"

namespace {
struct StageStandin {
  std::string names[4];
  std::int32_t altCooldown = 0;
};
StageStandin& St() {
  static StageStandin s;
  return s;
}
}  // namespace

QV_WEAK const char* Tbl_GetStageForceName(std::int32_t stage, std::int32_t side) {
  (void)stage;
  return side >= 1 && side <= 3 ? St().names[side].c_str() : "";
}

// War kinds 1, 10 and 20 pair colours 1 and 3, kind 2 colours 2 and 1, kind 3 colours 2 and
// 3; the rest colour 11 (the country colours themselves are not loaded here).
QV_WEAK std::uint32_t Tbl_GetStageForceColor(std::int32_t stage, std::int32_t warKind,
                                             std::int32_t side) {
  (void)stage;
  std::int32_t colour = 11;
  if (side == 1 || side == 2) {
    if (warKind == 1 || warKind == 10 || warKind == 20) colour = side == 1 ? 1 : 3;
    else if (warKind == 2) colour = side == 1 ? 2 : 1;
    else if (warKind == 3) colour = side == 1 ? 2 : 3;
  }
  return 0x100000u | static_cast<std::uint32_t>(colour);
}

QV_WEAK std::int32_t State_GetAltCooldownFlag() { return St().altCooldown; }

void Tbl_StandinSetForceName(std::int32_t side, const char* name) {
  if (side >= 1 && side <= 3) St().names[side] = name ? name : "";
}
void State_StandinSetAltCooldown(std::int32_t altCooldown) { St().altCooldown = altCooldown; }
void Tbl_StandinReset() {
  St() = StageStandin{};
  Tbl_ClearStageTable();
}
