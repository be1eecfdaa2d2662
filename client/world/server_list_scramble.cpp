// The server-list scramble: a file format shared with the tools that write server.ini.

#include <cstdint>

#include "client/shell/server_list.h"
#include "engine/platform/format_keys.h"

void World_ScrambleServerList(void* buffer, std::uint32_t length) {
  if (buffer == nullptr) return;
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < length; ++i) p[i] ^= qv::keys::kServerListKey[i % 5];
}
