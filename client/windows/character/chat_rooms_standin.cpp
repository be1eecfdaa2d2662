// Least forms of the chat rooms and the own portrait the chat frame and the status bar call,
// until the character windows land: the player is in no chat room and has no portrait slot.
// Weak, so the real windows replace them.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

struct PortraitSlot;

QV_WEAK std::int32_t Win_ChatRoom_IsJoined() { return 0; }
QV_WEAK void Win_ChatRoom_AddMessage(std::int32_t, std::int32_t, std::int32_t, const char*, const char*, std::int32_t,
                                     std::int32_t) {}
QV_WEAK PortraitSlot* Win_Face_GetPortraitShape(std::int32_t, const void*) { return nullptr; }
QV_WEAK void Win_Face_ReleasePortrait(PortraitSlot*) {}
// The interaction menu's chat-room invitation: the player owns no room, so nothing is sent.
QV_WEAK std::int32_t Win_ChatRoom_OwnsJoinedRoom() { return 0; }
QV_WEAK void Win_ChatRoom_SendInvite(std::int32_t, const char*) {}
