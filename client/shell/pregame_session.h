#pragma once
// The pre-game session data the client shell keeps for the whole run and the pre-game screens
// (login, character select, creation, second password, portraits) share: the three character
// slots and the account's second-password state. Main thread only.

#include <cstdint>

struct CharSelectSlot;

// The three character slots (never null).
CharSelectSlot* App_GetCharSelectSlots();
// The selected slot's character record and id (null / 0 when no slot is selected).
std::uint8_t* App_GetSelectedCharacter();
std::uint32_t App_GetSelectedCharId();
// The second-password state of the last login reply (0 = the account has none).
void App_SetSecPassState(std::int32_t value);
std::int32_t App_GetSecPassState();
