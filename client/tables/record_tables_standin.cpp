// Least forms of the record-table loaders the boot calls, until the game data tables land: each
// reads nothing and leaves its table empty, as a missing file does. Weak, so the real loaders
// replace them at link time.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/shell/boot_services.h"
#include "engine/resource/deftext.h"

#define QV_STANDIN __attribute__((weak))
#define QV_EMPTY_LOADER(name) \
  QV_STANDIN void name(const char* path) { (void)path; }

QV_EMPTY_LOADER(Tbl_LoadConvertItemTable)
QV_EMPTY_LOADER(Tbl_LoadSetItemTable)
QV_EMPTY_LOADER(Tbl_LoadSetEffectTable)
QV_EMPTY_LOADER(Tbl_LoadItemShopTable)
QV_EMPTY_LOADER(Tbl_LoadSetNameTable)
QV_EMPTY_LOADER(Tbl_LoadEightGates1Table)
QV_EMPTY_LOADER(Tbl_LoadEightGates2Table)
QV_EMPTY_LOADER(Tbl_LoadEightGates3Table)
QV_EMPTY_LOADER(Tbl_LoadEightGates4Table)
QV_EMPTY_LOADER(Tbl_LoadEightGates5Table)
QV_EMPTY_LOADER(Tbl_LoadEightGatesNeedTable)
QV_EMPTY_LOADER(Tbl_LoadEightGatesSetTable)
QV_EMPTY_LOADER(Tbl_LoadGeneralTable)
QV_EMPTY_LOADER(Tbl_LoadGeneralSetTable)
QV_EMPTY_LOADER(Tbl_LoadCardCollectionTable)
QV_EMPTY_LOADER(Tbl_LoadCardGroupTable)
QV_EMPTY_LOADER(Tbl_LoadDrawCardTable)
QV_EMPTY_LOADER(Tbl_LoadBlessTable)
QV_EMPTY_LOADER(Tbl_LoadBlessProbTable)
QV_EMPTY_LOADER(Tbl_LoadEquipBookTable)
QV_EMPTY_LOADER(Tbl_LoadEquipBookAchieveTable)
QV_EMPTY_LOADER(Tbl_LoadEquipBookActiveTable)
QV_EMPTY_LOADER(Tbl_LoadExtraTable)
QV_EMPTY_LOADER(Tbl_LoadDismantlingTable)
QV_EMPTY_LOADER(Tbl_LoadStageEffectTable)

QV_STANDIN void Tbl_BindFloorAnimations() {}
QV_STANDIN void Tbl_BuildShuffleTable() {}
QV_STANDIN void Tbl_ClearTextRecords() {}

