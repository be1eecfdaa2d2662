// Least forms of the NPC service openers the shop entrance calls and of the refreshes the shop's
// money messages ask of the service and pick windows, until those windows land: nothing opens.

#include <cstdint>

#include "client/menu/menu_registry.h"
#include "engine/platform/neighbour_calls.h"

// The soldier service opens its window (menu 25) with the soldier picker (menu 6) beside it;
// until menu 25 lands only the picker shows.
QV_WEAK void Win_NpcService25_OpenFor(std::int32_t) {
  Menu_Open(MenuId_NpcService25, nullptr);
  Menu_Open(6, nullptr);
}
QV_WEAK void Win_NpcService26_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService27_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService28_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService29_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcServiceHub_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService38_OpenFor(std::int32_t) {}
QV_WEAK void Win_PickList_OpenFor(std::int32_t) {}
QV_WEAK void Win_Synthesis_OpenFor(std::int32_t) {}
QV_WEAK void Win_Mall_SetPromptText(const char*) {}
QV_WEAK void Win_NpcService26_Refresh() {}
QV_WEAK void Win_PickList_Refresh() {}
