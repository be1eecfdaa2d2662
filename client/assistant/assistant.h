#pragma once
// The game assistant's services the rest of the client calls: the auto-login entry, the
// settings record with its profile files (settings.h) and the run state with its tick
// (run_state.h).

#include <cstddef>
#include <cstdint>

#include "client/shell/auto_login_entry.h"

// Reads qvconfig.ini and claims an auto-login entry for this process.
void Assist_ReadQvConfig();
// Writes the assistant's settings record for the character (nothing for an empty name).
void Assist_SaveProfile(const char* characterName);
// The current character name buffer (64 bytes); empty = no profile loaded.
char* Assist_CurrentCharacterName();

// The auto-login entry and the settings offsets the login steps read (auto_login_entry.h).

// The client's auto-login entry, read and written in place by the login steps (never null; all
// zero, so inactive, when no entry was taken).
QvConfigEntry* Assist_GetQvConfigEntry();
// The assistant settings record's bytes (the whole AssistSettings record of settings.h; never
// null).
std::uint8_t* Assist_GetSettings();
// 1 when the server script is on, the own flag word lacks bit 0x400 and the bits share one with
// the settings' option word (offset 950) / second option word (offset 1266).
std::int32_t Assist_IsOptionOn(std::uint32_t bits);
std::int32_t Assist_IsOptionOn2(std::uint32_t bits);
// The character id the assistant is after (0 none); the target bar shows it.
std::int32_t Assist_GetTargetId();
// The relation of the own character to the character object `handle` for the magic's action
// (magic 0: whether it may be attacked); 0 when the handle is no character object.
std::int32_t Assist_EvalTargetWithSkill(std::uint32_t handle, std::int32_t magic);  // handle: an ObjectHandle
// Every 10 s from the scene runner; nothing to give back on Linux.
void Assist_TrimWorkingSet();
// Loads the assistant settings of a character (character select names the entering one).
void Assist_LoadProfile(const char* characterName);
// The window title: character name, line and the account typed at login.
void Assist_SetWindowTitle();
// Once per process from the script host: the settings' start-up values and the default lists.
void Assist_Init();
// When the player leaves the world: clears the pending query, the target memory and the queued
// item use; the timers and the record stay.
void Assist_ResetState();
