#pragma once
// The server's option flags and mode, kept with the game data tables: both arrive in the
// login reply and select table copies and offers. Main thread only.

#include <cstdint>

// Stores the server option flags word and returns it; -1 stores 0.
std::uint32_t State_SetServerFlags(std::int32_t value);
std::uint32_t State_GetServerFlags();
// Bit 1: the server's "permit" mode.
std::int32_t State_HasServerFlag1();
// Bit 2: a server-sent game script is active.
std::int32_t State_IsServerScriptOn();
// The server mode; -1 stores 0. Mode 4 makes the classic table copies current.
void State_SetServerMode(std::int32_t value);
std::int32_t State_GetServerMode();
