// Least form of the enhancement window's reset until that window lands: it keeps no pending
// state. Weak, so the real definition replaces it wherever it is linked.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_WawaItem_ResetState() {}
