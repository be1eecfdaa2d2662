// Least forms of the interaction menus the chat frame and the status bar call, until those
// menus land: nothing is opened. Weak, so the real menus replace them.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Menu_AddRecentChatPartner(std::int32_t, const char*) {}
QV_WEAK void Menu_OpenRecentChatMenu() {}
QV_WEAK void Menu_OpenChatSenderMenu(std::int32_t, std::int32_t, std::int32_t, const char*) {}
QV_WEAK void Menu_CloseInteractionMenu() {}
