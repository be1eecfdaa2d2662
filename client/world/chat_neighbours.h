#pragma once
// What the chat frame and the status bar call of their neighbours, declared as their owners
// declare them: the game-state helpers (recent names, repeat throttle, country colours), the
// world requests (chat line, emote), the interaction menus, the common dialogs' query bar, the
// chat-log form and item links (through upper_hooks.h), the chat rooms, portraits, and the HUD's small helpers.

#include <cstdint>

#include "client/shell/upper_hooks.h"  // the chat-log form and the item links

struct SceneObject;

// Game-state helpers.
const char* State_GetRecentName(std::int32_t n);
void State_TouchRecentName(const char* name);
std::int32_t State_AllowRepeat();
std::uint32_t Tbl_GetCountryColor(std::int32_t force);

// World requests: 3043 (a whisper bit also echoes the line locally) and the emote 3114.
std::int32_t Msg_SendChatMessage(std::uint32_t channelBit, const char* text, const char* target);
std::int32_t Msg_SendEmote(std::int32_t number);

// Interaction menus.
void Menu_AddRecentChatPartner(std::int32_t id, const char* name);
void Menu_OpenRecentChatMenu();
void Menu_OpenChatSenderMenu(std::int32_t x, std::int32_t y, std::int32_t senderId, const char* name);
void Menu_CloseInteractionMenu();


// Chat rooms.
std::int32_t Win_ChatRoom_IsJoined();
void Win_ChatRoom_AddMessage(std::int32_t id, std::int32_t job, std::int32_t sex, const char* name, const char* text,
                             std::int32_t colour, std::int32_t face);

// Portraits.
struct PortraitSlot;
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t serverId, const void* characterRecord);
void Win_Face_ReleasePortrait(PortraitSlot* slot);

// HUD helpers: the player's chat options and free attribute points; durations in words.
std::uint16_t World_GetPlayerChatOptions();
std::int32_t World_GetPlayerFreePoints();
void Win_Util_FormatDurationUnits(std::int32_t seconds, std::int32_t firstUnitText, char* out, std::int32_t size);
