#pragma once
// The game assistant's services used by the client shell (least form: the assistant's
// profiles and auto-login are not built yet).

#include <cstdint>

// Reads qvconfig.ini and claims an auto-login entry for this process.
void Assist_ReadQvConfig();
// Writes the assistant's settings record for the character (nothing for an empty name).
void Assist_SaveProfile(const char* characterName);
// The current character name buffer (64 bytes); empty = no profile loaded.
char* Assist_CurrentCharacterName();
