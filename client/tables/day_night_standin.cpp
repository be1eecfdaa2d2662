// Least form of the day and night light of the level tables until they land: full daylight.
// Weak, so the real rule replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Tbl_GetDayNightLight(std::int32_t time) {
  (void)time;
  return 16;
}
