// Feeds arbitrary definition texts to the record tables of the battle skills, levels, AI,
// synthesis and drops, formations, missions, officers, soldier jobs, soul sets, city guards and
// history battles (both copies where a table has a classic one), then reads every record back.
// A soul set's fatal stop comes back to a recovery point.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/tables/army_tables.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/composite_table.h"
#include "client/tables/level_tables.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/table_catalogue.h"
#include "client/tables/table_read.h"
#include "engine/platform/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    Tbl_SetProblemSink([](const TableProblem&) {});
    Plat_SuppressMessageBoxes(1);
    return true;
  }();
  (void)once;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Plat_SetRecoveryPoint([&] {
    DefTextScope text(bytes, "fuzz.txt");
    if (!text.ok()) return;
    Tbl_ApplyBattleSkillText(text);
    Tbl_ApplyBattleSkillBookText(text);
    Tbl_ApplyBattleSkillDismantleText(text);
    Tbl_ApplyBattleSkillLevelText(text);
    Tbl_ApplyLevelUpText(text);
    Tbl_ApplyAttrLevelText(text);
    Tbl_ApplyAiText(text);
    Tbl_ApplyCompositeText(text, "Composite_Table.txt");
    Tbl_ApplyCompositeText(text, "Composite_Table_Classic.txt");
    Tbl_ApplyDropText(text, "DropItem_Client.txt");
    Tbl_ApplyDropText(text, "DropItem_ClientClassic.txt");
    Tbl_ApplyMatrixText(text);
    Tbl_ApplyMissionText(text);
    Tbl_ApplyOfficerText(text);
    Tbl_ApplyJobUpText(text, "CNPCJobUp.txt");
    Tbl_ApplyChangeItemText(text, "CNPC_ChangeItem_Classic.txt");
    Tbl_ApplyCityGuardText(text);
    Tbl_ApplyHistoryText(text);
    Tbl_ApplySoulSetText(text);
  });
  // Every record of every declared table of this group is read back.
  for (const char* name : {"battle_skill", "battle_skill_book", "battle_skill_dismantle", "battle_skill_level",
                           "level_up", "attr_level", "ai", "composite", "drop", "matrix", "mission", "officer",
                           "job_up", "change_item", "soul_set", "city_guard", "history"}) {
    const TableCatalogueEntry* table = Tbl_FindCatalogueTable(name);
    if (table == nullptr) continue;
    const std::int32_t cap = table->capacity();
    for (std::int32_t code = -1; code <= cap && code <= 2000; ++code) (void)table->describe(code);
  }
  std::int32_t x = 0, y = 0;
  (void)Tbl_GetMatrixSlot(1, 3, 5, &x, &y);
  for (std::int32_t map = 0; map <= 1001; map += 7) {
    (void)Tbl_GetStageForceNameId(map, 1);
    (void)Tbl_GetStageSideColor(map, 7, 2);
  }
  return 0;
}
