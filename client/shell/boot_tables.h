#pragma once
// The record tables the boot loads, in their boot order (after DATA\ITEM.TXT and
// DATA\ITEM2.TXT, which the boot step before loads): each row names its loader, its file and
// the declared table (table_catalogue.h) that shows its records, for tools that load the boot
// list the way the client does. Main thread only.

#include <cstdint>
#include <span>

struct BootTableRow {
  void (*load)(const char* path);  // null: the floor animations are bound at this place
  const char* file;
  const char* table;  // the declared table's name; null when none shows it
};

std::span<const BootTableRow> Boot_GetRecordTableRows();
// Loads one row as the boot does (its path through Win_Util_ResolveDataPath, the set names as
// a loose file of the current directory). 1 when the row names a file, else 0.
std::int32_t Boot_LoadRecordTableRow(const BootTableRow& row);
