// Least form of the assistant's start-up and profile services: no auto-login entry is
// claimed and no profile is written until the assistant is built.

#include "client/assistant/assistant.h"

namespace {
char g_characterName[64] = "";
}

void Assist_ReadQvConfig() {}

void Assist_SaveProfile(const char* characterName) { (void)characterName; }

char* Assist_CurrentCharacterName() { return g_characterName; }

// No run-time maps or lists to clear yet.
__attribute__((weak)) void Assist_ResetState() {}

// The assistant registers no natives yet: 500..780 keep the default native.
__attribute__((weak)) void Assist_Init() {}
