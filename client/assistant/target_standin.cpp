// Least forms of the assistant's target services until the assistant's targeting lands: it
// keeps no target and its second option word reads as off. Weak, so the assistant replaces them.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Assist_GetTargetId() { return 0; }
QV_WEAK std::int32_t Assist_IsOptionOn2(std::uint32_t) { return 0; }
