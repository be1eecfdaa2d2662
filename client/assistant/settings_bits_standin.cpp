// Least form of flipping the assistant settings' first-word bits until the assistant's settings
// land: the bits read as off and nothing is kept. Weak, so the assistant replaces it.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::uint32_t Assist_FlipSettingsBits(std::uint32_t) { return 0; }
