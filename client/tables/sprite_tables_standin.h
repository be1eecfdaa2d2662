#pragma once
// Test control of the light stand-ins (the stage light level and the light map's sample) until
// the stage light lands: level 16 and sample 16 are full daylight, the state at start-up.

#include <cstdint>

void Tbl_StandinSetLight(std::int32_t level, std::int32_t sample);
