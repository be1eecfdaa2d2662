#pragma once
// Stage colours: the city a war stage stands for, and the colour of the force that holds a
// stage's city, which the engine's sprite drawing takes as the colour word of sprite objects
// that have none of their own on the current stage. Main thread only.

#include <cstdint>

// Codes 3700..3850 (the war stages) give code - 3700; every other code comes back unchanged.
std::int32_t State_CityCodeOfStage(std::int32_t stage);
// The country colour (Tbl_GetCountryColor) of the force byte of the stage's city entry for
// cities 0..249, the colour of index 4 for city codes of 250 and above (and negative ones).
std::uint32_t State_GetStageForceColour(std::int32_t stage);
