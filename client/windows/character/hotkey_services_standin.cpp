// Least forms of the soldier-setting requests until the soldier window lands: nothing is sent.
// Weak, so the real window replaces them wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Win_Soldier_SendSelection(std::int32_t) { return 0; }
QV_WEAK void Win_Soldier_SendMode(std::int32_t) {}
