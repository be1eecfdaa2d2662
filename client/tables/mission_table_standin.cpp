// Least form of the mission table's lookup until the table lands: no mission has a record, so
// every mission text reads as text 0. Weak, so the real table replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK const std::int32_t* Tbl_GetMissionRecord(std::int32_t) { return nullptr; }
