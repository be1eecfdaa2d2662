// Least forms of the bag window's slot uses until the bag window lands: nothing is used or sent.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Bag_UseItemInSlot(std::int32_t, std::int32_t) {}
QV_WEAK void Win_Bag_SendSlotAction(std::int32_t) {}
