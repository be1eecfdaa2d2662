// Least form of the magic table (see magic_record_standin.h). The lookups are weak, so the
// real table replaces them wherever it is linked.

#include "client/tables/magic_record_standin.h"

#include <map>

#include "engine/platform/neighbour_calls.h"

namespace {
std::map<std::int32_t, MagicRecord>& Records() {
  static std::map<std::int32_t, MagicRecord> records;
  return records;
}
}  // namespace

QV_WEAK const MagicRecord* Tbl_GetMagicRecord(std::int32_t code, const void*) {
  if (code < 1 || code > 1500) return nullptr;
  const auto it = Records().find(code);
  return it != Records().end() ? &it->second : nullptr;
}

QV_WEAK bool Tbl_IsSpecialMagic(std::int32_t code) {
  return code == 78 || code == 85 || code == 402 || code == 404 || code == 447;
}

void Tbl_StandinPutMagicRecord(const MagicRecord& record) { Records()[record.code] = record; }
void Tbl_StandinClearMagicRecords() { Records().clear(); }
