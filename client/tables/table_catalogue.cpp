// The declared tables by name (see table_catalogue.h).

#include "client/tables/table_catalogue.h"

#include <cstring>

#include "client/tables/stage_table.h"
#include <strings.h>

namespace {

std::int32_t LoadStage(std::span<const std::string> files) {
  if (files.empty()) return -1;
  Tbl_ClearStageTable();
  Tbl_LoadStageTable(files[0].c_str());
  return Tbl_IsStageTableLoaded() ? Tbl_GetStageCount() : -1;
}
std::int32_t StageCapacity() { return kStageMaxCode + 1; }

// Rows are added as the tables land.
const TableCatalogueEntry kTables[] = {
    {"stage", LoadStage, StageCapacity, Tbl_DescribeStageRecord},
    {nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const TableCatalogueEntry> Tbl_GetTableCatalogue() {
  return std::span<const TableCatalogueEntry>(kTables, sizeof kTables / sizeof kTables[0] - 1);
}

const TableCatalogueEntry* Tbl_FindCatalogueTable(const char* name) {
  if (name == nullptr) return nullptr;
  for (const TableCatalogueEntry& e : Tbl_GetTableCatalogue())
    if (strcasecmp(e.name, name) == 0) return &e;
  return nullptr;
}
