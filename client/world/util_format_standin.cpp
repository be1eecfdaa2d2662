// Least form of the world's job-name helper the descriptions use, until the world's helper
// module lands. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

// Variant 3: the texts 5000302..5000307; any other: the job names from 20004 for job 1.
QV_WEAK std::int32_t World_GetJobTextId(std::int32_t job, std::int32_t variant) {
  if (job < 1 || job > 6) return 0;
  return variant == 3 ? 5000301 + job : 20003 + job;
}
