/*
 * Builds the texts of shape tables and shape-definition tables from rows, and lists a loaded shape
 * table as text. Both builders share one body and differ only in block and key names. The listing
 * needs a table loaded beforehand and reads its compiled rows in place.
 */
#include "tools/shapewriter/shape_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/objects/shape_scripts.h"

namespace shapewriter {
namespace {

std::string TableText(const char* block, const char* countKey, const char* rowKey, const std::vector<TableRow>& rows,
                      int32_t max) {
  int32_t top = max;
  // The largest index wins over a smaller max: max 3 with rows 1 and 7 writes a count of 7.
  for (const TableRow& r : rows) top = std::max(top, r.index);
  std::string text = "[" + std::string(block) + "]\n" + countKey + " = " + std::to_string(top) + "\n";
  for (const TableRow& r : rows) text += std::string(rowKey) + " = " + std::to_string(r.index) + ", " + r.items + "\n";
  return text;
}

}  // namespace

std::string ShapeTableText(const std::vector<TableRow>& rows, int32_t max) {
  return TableText("shape_table", "shp_max", "shp", rows, max);
}

std::string ShapeDefsText(const std::vector<TableRow>& rows, int32_t max) {
  return TableText("shape_def", "def_max", "item", rows, max);
}

bool ParseTableRow(const std::string& text, TableRow* out) {
  const std::size_t sep = text.find_first_of(":,");
  if (sep == std::string::npos || sep == 0) return false;
  char* end = nullptr;
  const long index = std::strtol(text.c_str(), &end, 10);
  // The number must end right at the separator, so "12x:a" fails. Only the first separator splits:
  // "12:a,b" gives index 12 and items "a,b".
  if (end != text.c_str() + sep || index < 1 || index > 100000) return false;
  out->index = static_cast<int32_t>(index);
  out->items = text.substr(sep + 1);
  return true;
}

std::string DumpLoadedShapeTable() {
  std::string out;
  char buf[32];
  for (int32_t n = 1; n <= Shape_GetScriptCount(); ++n) {
    const int32_t* row = Shape_GetScriptRow(n);
    if (!row) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(row);
    const std::size_t size = Shape_GetScriptRowBytes(n);
    out += std::to_string(n) + ":";
    for (std::size_t at = 0; at + 4 <= size;) {
      uint32_t w;
      // Copied rather than read through a pointer, because a name before it can leave the word
      // unaligned.
      std::memcpy(&w, bytes + at, 4);
      std::snprintf(buf, sizeof buf, " %08X", w);
      out += buf;
      at += 4;
      // The low half of a call word is the name's length: with 5, the next 6 bytes are skipped as
      // text and NUL. A name that would run past the row ends its line.
      if ((w >> 16) == kScriptCall && at < size) {  // the procedure's name and its NUL
        const std::size_t length = w & 0xFFFF;
        if (at + length + 1 > size) break;
        out += " \"" + std::string(reinterpret_cast<const char*>(bytes + at), length) + "\"";
        at += length + 1;
      }
    }
    out += "\n";
  }
  return out;
}

}  // namespace shapewriter
