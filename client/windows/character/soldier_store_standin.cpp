// Least form of the soldier store request until the soldier windows land: nothing is asked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Soldier_RequestStore(std::int32_t) {}
