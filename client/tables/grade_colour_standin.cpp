// Least form of the grade colour of the rule helpers, until they land with their tables: the
// colour of each grade as the rules give it. Weak, so the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::uint32_t Tbl_GetGradeColor(std::int32_t grade) {
  switch (grade) {
    case 1: return 0xEF60;
    case 2: return 0xFB56;
    case 3: return 0xF81F;
    case 4: return 0x05DF;
    case 5: return 0x06E0;
    default: return 0xFFFF;
  }
}
