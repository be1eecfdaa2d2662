// Least forms of the chat rooms the chat frame and the interaction menu call, until the chat
// rooms land: the player is in no chat room.
// Weak, so the real windows replace them.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Win_ChatRoom_IsJoined() { return 0; }
QV_WEAK void Win_ChatRoom_AddMessage(std::int32_t, std::int32_t, std::int32_t, const char*, const char*, std::int32_t,
                                     std::int32_t) {}
// The interaction menu's chat-room invitation: the player owns no room, so nothing is sent.
QV_WEAK std::int32_t Win_ChatRoom_OwnsJoinedRoom() { return 0; }
QV_WEAK void Win_ChatRoom_SendInvite(std::int32_t, const char*) {}
