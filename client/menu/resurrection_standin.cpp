// Least forms of the resurrection window's calls until that window lands: nothing opens and
// there is no window to close. Weak, so the real definitions replace them wherever they are
// linked.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_OpenResurrection() {}
QV_WEAK void Menu_CloseResurrection() {}
