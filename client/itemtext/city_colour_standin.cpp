// Least stand-in for the stage-city colour of the item descriptions until they land; weak,
// so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

// No city table yet: every stage's city has colour 0 (no overlay tint).
QV_WEAK std::uint32_t State_GetStageCityColour(std::int32_t) { return 0; }
