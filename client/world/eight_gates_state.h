#pragma once
// The own character's eight-gates state as the client keeps it: the level of each gate of the
// five gate kinds (-1 while a gate is not opened; as a byte 0xFF), the gate state flag and the
// remaining seconds of the gate state. The
// eight-gates messages write it; the shortcut window's eight-gates check and the eight-gates
// windows read it. A fresh run holds level 0 everywhere and the flag 0. Main thread only.

#include <cstdint>

inline constexpr std::int32_t kEightGatesKinds = 5, kEightGatesPerKind = 8;

// The level byte of gate `gate` (0..7) of kind `kind` (1..5); 0 outside those ranges.
std::uint8_t World_GetEightGatesLevel(std::int32_t kind, std::int32_t gate);
void World_SetEightGatesLevel(std::int32_t kind, std::int32_t gate, std::int8_t level);
std::uint8_t World_GetEightGatesFlag();
void World_SetEightGatesFlag(std::uint8_t flag);
std::uint32_t World_GetEightGatesSeconds();
void World_SetEightGatesSeconds(std::uint32_t seconds);
// Back to a fresh run.
void World_ResetEightGates();
