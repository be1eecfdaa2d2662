// Least form of the assistant's target service until the assistant's targeting lands: it keeps
// no target. Weak, so the assistant replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Assist_GetTargetId() { return 0; }
