#include "client/tables/state.h"

namespace {
std::uint32_t g_serverFlags = 0;
}

void State_SetServerFlags(std::int32_t value) {
  g_serverFlags = value == -1 ? 0u : static_cast<std::uint32_t>(value);
}

std::uint32_t State_GetServerFlags() { return g_serverFlags; }
