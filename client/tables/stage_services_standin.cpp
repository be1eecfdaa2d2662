// Least stage services of the game tables (see stage_record_standin.h); weak, so the real
// table code replaces them wherever it is linked.

#include "client/tables/stage_record_standin.h"
#include "client/tables/soldier_tables.h"
#include "engine/platform/neighbour_calls.h"

namespace {
struct StageStandin {
  std::int32_t altCooldown = 0;
};
StageStandin& StageServicesStandinSt() {
  static StageStandin s;
  return s;
}
}  // namespace

QV_WEAK std::int32_t State_GetAltCooldownFlag() { return StageServicesStandinSt().altCooldown; }

void State_StandinSetAltCooldown(std::int32_t altCooldown) { StageServicesStandinSt().altCooldown = altCooldown; }
void Tbl_StandinReset() {
  StageServicesStandinSt() = StageStandin{};
  Tbl_ClearStageTable();
  Tbl_ClearSoldierTables();
}
