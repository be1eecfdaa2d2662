// Least form of the synthesis window's refresh until that window lands: nothing is open to
// change. Weak, so the real window replaces it wherever linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Synthesis_Refresh() {}
