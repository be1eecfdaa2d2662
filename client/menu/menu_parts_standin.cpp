// Least forms of the V38 tracked blocks and handlers until the V38 framework lands: there is
// nothing to free or register yet. Weak, so the real ones replace them.

#include "client/menu/menu_neighbours.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_FreeAllTracked() {}

// The V38 windows register their handlers themselves once they exist.
QV_WEAK void Menu_RegisterV38Handlers() {}
