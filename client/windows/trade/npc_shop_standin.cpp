// Least forms of the NPC shop and NPC service openers the shop entrance calls, until the trade
// windows land: nothing opens (their menus are not registered yet).

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_NpcShop_Show(std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Win_NpcShop_ShowWithTabs(std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Win_NpcShop_ResetLists() {}
QV_WEAK void Win_NpcService25_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService26_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService27_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService28_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService29_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcServiceHub_OpenFor(std::int32_t) {}
QV_WEAK void Win_NpcService38_OpenFor(std::int32_t) {}
QV_WEAK void Win_PickList_OpenFor(std::int32_t) {}
QV_WEAK void Win_Synthesis_OpenFor(std::int32_t) {}
QV_WEAK void Win_Mall_SetPromptText(const char*) {}
