// Least form of the boards' data reset until the board windows land: there are no board lists
// to clear. Weak, so the real definition replaces it wherever linked.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Board_ResetData() {}
