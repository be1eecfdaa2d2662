// Least forms of the query bars and the V38 tracked blocks until the common dialogs and the V38
// framework land: there is nothing to clear or free yet. Weak, so the real ones replace them.

#include "client/menu/menu_neighbours.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Dlg_ClearQueryBars() {}
QV_WEAK void Menu_FreeAllTracked() {}

// The V38 windows register their handlers themselves once they exist.
QV_WEAK void Menu_RegisterV38Handlers() {}
