// Least forms of the social windows' calls the shop entrance and the friend roster make, until
// those windows land: the city purchase list does not open and the chat-room window has no
// member page to refresh.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_CityPurchase_OpenFor(std::int32_t) {}
QV_WEAK void Win_ChatRoom_RefreshMembers(void*) {}
