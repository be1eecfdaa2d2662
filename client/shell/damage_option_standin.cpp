// Least form of the saved damage-number option until its place in the saved settings is
// given: 0, every number is shown. Weak, so the real definition replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Cfg_GetDamageNumberOption() { return 0; }
