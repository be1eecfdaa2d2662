// The declared tables by name (see table_catalogue.h).

#include "client/tables/table_catalogue.h"

#include <cstring>
#include <strings.h>

namespace {
// Rows are added as the tables land.
const TableCatalogueEntry kTables[] = {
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
