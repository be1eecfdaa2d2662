// Least forms of the soldier-setting requests and of the pictures of symbols until the soldier
// and emote-key windows land: nothing is sent and there is no
// picture. Weak, so the real windows replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Win_Soldier_SendSelection(std::int32_t) { return 0; }
QV_WEAK void Win_Soldier_SendMode(std::int32_t) {}
QV_WEAK std::int32_t Win_AltKey_SymbolShape(std::int32_t) { return -1; }
