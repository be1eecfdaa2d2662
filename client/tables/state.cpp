/*
 * Keeps two server words in file-scope variables, both 0 until a setter runs; each setter turns -1
 * into 0, so a flag test after -1 finds no bit set.
 */
#include "client/tables/state.h"

namespace {
std::uint32_t g_serverFlags = 0;
std::int32_t g_serverMode = 0;
}  // namespace

std::uint32_t State_SetServerFlags(std::int32_t value) {
  g_serverFlags = value == -1 ? 0u : static_cast<std::uint32_t>(value);
  return g_serverFlags;
}

std::uint32_t State_GetServerFlags() { return g_serverFlags; }
std::int32_t State_HasServerFlag1() { return (g_serverFlags & 1u) != 0; }
std::int32_t State_IsServerScriptOn() { return (g_serverFlags & 2u) != 0; }

void State_SetServerMode(std::int32_t value) { g_serverMode = value == -1 ? 0 : value; }
std::int32_t State_GetServerMode() { return g_serverMode; }
