// Least form of the assistant's profile services: no profile is written until the assistant's
// settings record is built.

#include "client/assistant/assistant.h"

namespace {
char g_characterName[64] = "";
}

void Assist_SaveProfile(const char* characterName) { (void)characterName; }

char* Assist_CurrentCharacterName() { return g_characterName; }

// No run-time maps or lists to clear yet.
__attribute__((weak)) void Assist_ResetState() {}

// The assistant registers no natives yet: 500..780 keep the default native.
__attribute__((weak)) void Assist_Init() {}

// The chat watch: no party code words and no watch flags until the assistant's chat rules land.
__attribute__((weak)) void Assist_OnPartyChat(std::int32_t, const char*, const char*) {}
__attribute__((weak)) void Assist_WatchChannel(std::uint32_t, const char*, const char*) {}
__attribute__((weak)) void Assist_WatchWords(const char*) {}
