// Feeds arbitrary definition texts to the mode shops, sets, set effects and names, generals,
// conversions, extras, the eight gates, dismantling, stage effects, cards, blessings and the
// equipment book and the item levels (each loader reads the same file), then reads every record
// back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "client/tables/client_utils.h"
#include "client/tables/card_table.h"
#include "client/tables/dismantle_tables.h"
#include "client/tables/equip_book_tables.h"
#include "client/tables/gate_tables.h"
#include "client/tables/set_tables.h"
#include "client/tables/table_catalogue.h"
#include "client/tables/table_read.h"
#include "engine/platform/errors.h"

// Rewrites one temporary file per process with each input, runs the loaders over it one after
// another, then queries the resulting tables through the catalogue and a few direct lookups. The
// path is fixed on the first call and carries the process id, so parallel runs don't overwrite
// each other's text. Also on the first call, table problems get an empty sink and message boxes
// are suppressed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/qv_boot_tables_fuzz_" + std::to_string(getpid()) + ".txt";
  static bool once = [] {
    Tbl_SetProblemSink([](const TableProblem&) {});
    Plat_SuppressMessageBoxes(1);
    return true;
  }();
  (void)once;
  if (size > (1u << 16)) return 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The read-back stays outside this lambda, so it works on whatever tables the loaders left.
  Plat_SetRecoveryPoint([&] {
    for (const char* name : {"ItemModeShop.txt", "ScoreModeShop.txt"}) {
      // The scope lives for one pass, so the text is opened afresh for each shop name and released
      // before the loaders below open the path themselves.
      DefTextScope text(path.c_str());
      Tbl_ApplyItemShopText(text, name);
    }
    const char* p = path.c_str();
    Tbl_LoadSetItemTable(p);
    Tbl_LoadSetEffectTable(p);
    Tbl_LoadSetNameTable(p);
    Tbl_LoadGeneralTable(p);
    Tbl_LoadGeneralSetTable(p);
    Tbl_LoadConvertItemTable(p);
    Tbl_LoadExtraTable(p);
    Tbl_LoadEightGatesFirst(p);
    // Gets the same text the call above has just loaded, so the adding path meets identical
    // records.
    Tbl_AddEightGatesFile(p);
    Tbl_LoadEightGatesNeedTable(p);
    Tbl_LoadEightGatesSetTable(p);
    Tbl_LoadDismantlingTable(p);
    Tbl_LoadStageEffectTable(p);
    Tbl_LoadCardCollectionTable(p);
    Tbl_LoadCardGroupTable(p);
    Tbl_LoadDrawCardTable(p);
    Tbl_LoadBlessTable(p);
    Tbl_LoadBlessProbTable(p);
    Tbl_LoadEquipBookTable(p);
    Tbl_LoadEquipBookAchieveTable(p);
    Tbl_LoadEquipBookActiveTable(p);
    App_LoadItemLevels(p);
  });
  for (const char* name : {"item_shop", "set_item", "set_effect", "set_name", "general", "general_set", "convert_item",
                           "extra", "eight_gates", "eight_gates_need", "eight_gates_set", "dismantling",
                           "stage_effect", "card", "card_group", "draw_card", "bless", "bless_prob", "equip_book",
                           "equip_book_achieve", "equip_book_active"}) {
    const TableCatalogueEntry* table = Tbl_FindCatalogueTable(name);
    if (table == nullptr) continue;
    // Both ends are probed on purpose: a capacity of 10 asks for codes -1 to 10, and a capacity of
    // 5000 stops at 1000 to keep each input quick.
    for (std::int32_t code = -1, cap = table->capacity(); code <= cap && code <= 1000; ++code) (void)table->describe(code);
  }
  // The first three bytes are 1 and the other 1497 are zero.
  std::uint8_t owned[1500] = {1, 1, 1};
  (void)Tbl_CountCompleteCardGroups(owned);
  (void)Tbl_FindEquipBook(1, 1, 0);
  (void)Tbl_GetEquipBookGroupOfType(2);
  (void)Tbl_GetEightGatesSuccessRate(3);
  (void)App_FindItemLevel(1);
  return 0;
}
