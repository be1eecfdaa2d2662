#pragma once
// Writes the two definition texts the shape-table scripts and character sprites read:
// DATA\SHAPETABLE.TXT (block shape_table, count shp_max, one `shp` line per script) and
// DATA\ShapeAutoSet.txt (block shape_def, count def_max, one `item` line per pattern), and
// lists a loaded shape table's compiled rows as text.

#include <cstdint>
#include <string>
#include <vector>

namespace shapewriter {

// One row: its index (1..max) and its items, comma-separated as they stand in the file.
struct TableRow {
  int32_t index = 0;
  std::string items;
};

// The text of a shape table (shape_table / shp_max / shp) or a definition table (shape_def /
// def_max / item). max 0 takes the largest index.
std::string ShapeTableText(const std::vector<TableRow>& rows, int32_t max = 0);
std::string ShapeDefsText(const std::vector<TableRow>& rows, int32_t max = 0);

// Parses "index:items" (or "index,items") into a row; false for a missing or bad index.
bool ParseTableRow(const std::string& text, TableRow* out);

// The compiled rows of the loaded shape table, one line per row: "index: word word ..."
// (hexadecimal words; a procedure name is shown as its text).
std::string DumpLoadedShapeTable();

}  // namespace shapewriter
