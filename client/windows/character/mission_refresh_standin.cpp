// Least form of the missions window's refresh until the window lands: there is no window to
// re-read the mission block. Weak, so the real definition replaces it.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Mission_Refresh() {}
