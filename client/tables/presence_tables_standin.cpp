// Least form of the text-record lookup that the presence messages use, until that table
// lands: no text records. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK const void* Tbl_FindTextRecord(std::int32_t) { return nullptr; }
