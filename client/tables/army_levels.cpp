// The army levels' point steps (see army_levels.h).

#include "client/tables/army_levels.h"

// Looks the step up directly in a constant table of ten; a level outside it gives 0 instead of an
// error.
std::uint32_t Tbl_GetArmyLevelPoints(std::int32_t level) {
  static constexpr std::uint32_t kSteps[] = {100000,  100000,  300000,   800000,   1800000,
                                             3300000, 5300000, 7800000, 10800000, 15800000};
  if (level < 0 || level >= static_cast<std::int32_t>(sizeof kSteps / sizeof kSteps[0])) return 0;
  return kSteps[level];
}
