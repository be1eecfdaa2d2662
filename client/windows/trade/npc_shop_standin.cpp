// Least forms of the NPC service openers the shop entrance calls and of the refreshes the shop's
// money messages ask of the service and pick windows, until those windows land: nothing opens.

#include <cstdint>

#include "client/menu/menu_registry.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Mall_SetPromptText(const char*) {}
