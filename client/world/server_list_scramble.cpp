// The server-list scramble: a file format shared with the tools that write server.ini.

#include <cstdint>

#include "client/shell/server_list.h"
#include "engine/platform/format_keys.h"

// XORs in place with the five-byte key from the buffer's first byte; the same call scrambles
// and unscrambles. Returns length mod 5.
std::int32_t World_ScrambleServerList(void* buffer, std::uint32_t length) {
  if (buffer == nullptr) return 0;
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < length; ++i) p[i] ^= qv::keys::kServerListKey[i % 5];
  return static_cast<std::int32_t>(length % 5);
}
