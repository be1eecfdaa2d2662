// The boot's record-table list (see boot_tables.h).

#include "client/shell/boot_tables.h"

#include "client/shell/boot_services.h"
#include "engine/objects/shape_scripts.h"

namespace {

// Fixes the mode at 0 so that the two-argument loader fits the one-argument pointer type the rows
// hold.
void LoadDropTable(const char* path) { Tbl_LoadDropTable(path, 0); }
// The shape table answers whether it loaded; the boot reads it as any other table. (Called
// through a loader of another type, it was undefined behaviour.)
void LoadShapeTable(const char* path) { Shape_LoadShapeTable(path); }

// Row order is load order for a caller that walks the span from the front, so the rows that add to
// a table stand after the row that loads it: MAGIC.TXT before MAGIC_EXP.TXT, NPC_TALK.TXT before
// NPC_TALK_EXP.TXT. One loader may serve several rows, and several rows may share the name in the
// third column, as the five eight_gates files do; that name is null where a row has none, so check
// it before use. The row of three nulls is a step without a file, and its place, after 57 file
// rows, fixes when that step runs.
const BootTableRow kTables[] = {
    {Tbl_LoadStageTable, "DATA\\STAGE.TXT", "stage"},
    {Tbl_LoadStageInfo, "DATA\\STAGE_INFO.TXT", nullptr},
    {LoadShapeTable, "DATA\\SHAPETABLE.TXT", nullptr},
    {Tbl_LoadMagicTable, "DATA\\MAGIC.TXT", "magic"},
    {Tbl_AddMagicTable, "DATA\\MAGIC_EXP.TXT", "magic"},
    {Tbl_LoadPlayersTable, "DATA\\PLAYERS.TXT", "character"},
    {Tbl_LoadShopTable, "DATA\\SHOPDATA.TXT", nullptr},
    {Tbl_AddShopTable, "DATA\\SHOPDATA2.TXT", nullptr},
    {Tbl_AddShopTable, "DATA\\SHOPDATA3.TXT", nullptr},
    {Tbl_AddShopTable, "DATA\\SHOPDATA4.TXT", nullptr},
    {Tbl_LoadTeleportTable, "DATA\\Teleport.txt", nullptr},
    {Tbl_LoadExchangeItemTable, "DATA\\EXCHANGEITEMDATA.TXT", nullptr},
    {Tbl_LoadExchangeTable, "DATA\\EXCHANGEDATA.TXT", nullptr},
    {Tbl_LoadScriptFuncTable, "DATA\\SCRIPTFUNC.TXT", nullptr},
    {Tbl_LoadMissionTable, "DATA\\MISSION.TXT", "mission"},
    {Tbl_LoadNpcTalkTable, "DATA\\NPC_TALK.TXT", "npc_talk"},
    {Tbl_AddNpcTalkTable, "DATA\\NPC_TALK_EXP.TXT", "npc_talk"},
    {Tbl_LoadScriptTable, "DATA\\SCRIPTTABLE.TXT", nullptr},
    {Tbl_LoadLevelUpTable, "DATA\\Table_LevelUp.txt", "level_up"},
    {Tbl_LoadAttrLevelTable, "DATA\\Table_AttrLevel.txt", "attr_level"},
    {Tbl_LoadMatrixTable, "DATA\\Matrix.txt", "matrix"},
    {Tbl_LoadAiTable, "DATA\\AI_Table.txt", "ai"},
    {Tbl_LoadOfficerTable, "DATA\\Officer.txt", "officer"},
    {Tbl_LoadCompositeTable, "DATA\\Composite_Table.txt", "composite"},
    {Tbl_LoadJobUpTable, "DATA\\CNPCJobUp.txt", "job_up"},
    {Tbl_LoadChangeItemTable, "DATA\\CNPC_ChangeItem.txt", "change_item"},
    {Tbl_LoadConvertItemTable, "DATA\\CNPC_ConvertItem.txt", "convert_item"},
    {Tbl_LoadSoulSetTable, "DATA\\SoulSet.txt", "soul_set"},
    {Tbl_LoadHistoryTable, "data\\HistoryBattle.txt", "history"},
    {Tbl_LoadSetValueTable, "Data\\Modify_data.txt", nullptr},
    {Tbl_LoadSetItemTable, "data\\SetItem.txt", "set_item"},
    {Tbl_LoadSetEffectTable, "data\\SetEffect.txt", "set_effect"},
    {Tbl_LoadEngineerTypeTable, "data\\Engineer_Type.txt", nullptr},
    {Tbl_LoadEngineerSkillTable, "data\\Engineer_Skill.txt", nullptr},
    {LoadDropTable, "DATA\\DropItem_Client.txt", "drop"},
    {Tbl_LoadCityGuardTable, "DATA\\CityGuard.txt", "city_guard"},
    {Tbl_LoadItemShopTable, "DATA\\ItemModeShop.txt", "item_shop"},
    {Tbl_LoadItemShopTable, "DATA\\ScoreModeShop.txt", "item_shop"},
    {Tbl_LoadSetNameTable, "DATA\\SetName.txt", "set_name"},
    {Tbl_LoadEightGates1Table, "DATA\\EightGates1.txt", "eight_gates"},
    {Tbl_LoadEightGates2Table, "DATA\\EightGates2.txt", "eight_gates"},
    {Tbl_LoadEightGates3Table, "DATA\\EightGates3.txt", "eight_gates"},
    {Tbl_LoadEightGates4Table, "DATA\\EightGates4.txt", "eight_gates"},
    {Tbl_LoadEightGates5Table, "DATA\\EightGates5.txt", "eight_gates"},
    {Tbl_LoadEightGatesNeedTable, "DATA\\EightGatesNeed.txt", "eight_gates_need"},
    {Tbl_LoadEightGatesSetTable, "DATA\\EightGatesSet.txt", "eight_gates_set"},
    {Tbl_LoadGeneralTable, "data\\General.txt", "general"},
    {Tbl_LoadGeneralSetTable, "data\\General_Set.txt", "general_set"},
    {Tbl_LoadCardCollectionTable, "data\\CardCollection.txt", "card"},
    {Tbl_LoadCardGroupTable, "data\\CARDGROUP.txt", "card_group"},
    {Tbl_LoadDrawCardTable, "data\\CARDCOLLECTIONDRAW.txt", "draw_card"},
    {Tbl_LoadBlessTable, "data\\ACCESSORYBLESSDATA.txt", "bless"},
    {Tbl_LoadBlessProbTable, "data\\ACCESSORYBLESSPROB.txt", "bless_prob"},
    {Tbl_LoadEquipBookTable, "data\\EQUIPBOOK.txt", "equip_book"},
    {Tbl_LoadEquipBookAchieveTable, "data\\EquipBookAchieve.txt", "equip_book_achieve"},
    {Tbl_LoadEquipBookActiveTable, "data\\EQUIPBOOKACTIVE.txt", "equip_book_active"},
    {Tbl_LoadExtraTable, "DATA\\Extra_Table.txt", "extra"},
    {nullptr, nullptr, nullptr},  // Tbl_BindFloorAnimations
    {Tbl_LoadDismantlingTable, "data\\Dismantling_table.txt", "dismantling"},
    {Tbl_LoadStageEffectTable, "data\\stage_effect.txt", "stage_effect"},
    {Tbl_LoadBattleSkillTable, "data\\BattleSkill.txt", "battle_skill"},
    {Tbl_LoadBattleSkillBookTable, "data\\BattleSkillBook.txt", "battle_skill_book"},
    {Tbl_LoadBattleSkillLevelTable, "data\\Table_BattleSkillLevelUp.txt", "battle_skill_level"},
    {Tbl_LoadBattleSkillDismantleTable, "data\\BattleSkillDismantling.txt", "battle_skill_dismantle"},
};
// Stops the build when a row is added or dropped without changing the count. The 64 includes the
// null row, so 63 rows name a file.
static_assert(sizeof kTables / sizeof kTables[0] == 64);

}  // namespace

// The span points into the static array and copies nothing, so it stays valid for the whole run
// and its rows are read-only.
std::span<const BootTableRow> Boot_GetRecordTableRows() { return kTables; }

// Runs one row and tells whether it was a file row. The result says nothing about success, because
// the loaders return void and the shape table's own answer is dropped in its wrapper. The first
// row, for example, resolves DATA\STAGE.TXT, passes the result to Tbl_LoadStageTable and returns
// 1. The set-name case is chosen by comparing the loader's address, not the file name: putting a
// wrapper around Tbl_LoadSetNameTable in the list would send its path through the resolver after
// all.
std::int32_t Boot_LoadRecordTableRow(const BootTableRow& row) {
  // Has to come before the other branches: a null loader cannot be called, and the file of such a
  // row is null too, so it must not reach the path resolver.
  if (row.load == nullptr) {
    Tbl_BindFloorAnimations();
    // 0 lets a caller that counts or reports loaded files leave this step out; adding up the
    // results over the whole list gives 63.
    return 0;
  }
  // The set names are read only as a loose file of the current directory.
  if (row.load == Tbl_LoadSetNameTable) row.load(row.file);
  else row.load(Win_Util_ResolveDataPath(row.file));
  // Reached by both path choices, and also when the loader found no usable file, since nothing
  // comes back from it to test.
  return 1;
}
