#pragma once
// The client's declared record tables by name, for tools and tests that load one from files
// and print its records. Each table adds its row here as it lands.

#include <cstdint>
#include <span>
#include <string>

struct TableCatalogueEntry {
  const char* name;
  // Loads the table from its files in order (the later ones as the table's extension files);
  // the number of records, -1 when the first file cannot be read.
  std::int32_t (*load)(std::span<const std::string> files);
  // Highest code + 1 of the loaded table.
  std::int32_t (*capacity)();
  // One line of the record of a code; "" when the code has no record.
  std::string (*describe)(std::int32_t code);
};

std::span<const TableCatalogueEntry> Tbl_GetTableCatalogue();
const TableCatalogueEntry* Tbl_FindCatalogueTable(const char* name);
