// Least form of the city window's call the shop entrance makes, until that window lands: the
// city purchase list does not open.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_CityPurchase_OpenFor(std::int32_t) {}
