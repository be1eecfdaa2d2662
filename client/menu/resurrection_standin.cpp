// Least form of the resurrection window's close call until that window lands: there is no
// window to close. Weak, so the real definition replaces it wherever it is linked.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_CloseResurrection() {}
