// Least forms of the text-record, character-name and party lookups that the presence
// messages use, until those tables land: no text records, empty names. Weak, so the
// real definitions replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK const void* Tbl_FindTextRecord(std::int32_t) { return nullptr; }
QV_WEAK void Tbl_GetCharacterName(std::int32_t, char* out, std::int32_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
}
