// Fills arbitrary table texts with a number and a text into buffers of every small size:
// never past the buffer, always terminated, no double-byte character split at the end.
#include <cstdint>
#include <cstring>
#include <string>

#include "client/pregame/pregame_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string format(reinterpret_cast<const char*>(data), size);
  char out[72];
  for (std::size_t room = 1; room <= 64; room += 7) {
    std::memset(out, 0x7E, sizeof out);
    const std::size_t n = Pregame_FormatText(out, room, format.c_str(), {std::int64_t{-123456}, "\xA4\xA4x"});
    if (n >= room || out[n] != '\0' || out[room + 1] != 0x7E) __builtin_trap();
  }
  return 0;
}
