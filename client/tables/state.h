#pragma once
// Game-state words kept with the game data tables.

#include <cstdint>

// Stores the server option flags word; -1 stores 0.
void State_SetServerFlags(std::int32_t value);
std::uint32_t State_GetServerFlags();
