// Least form of the other-player board's reset until the board's helpers land: the board keeps
// nothing yet, so there is nothing to forget. Weak, so the real definition replaces it.

#include "client/windows/trade/board_reset.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Stall_ResetBrowse() {}
