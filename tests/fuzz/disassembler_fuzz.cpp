// Arbitrary bytes through the instruction decoder, line after line as the crash report reads
// them: it never reads past the bytes, never overruns its line and always moves on.
#include <cstdint>
#include <cstring>

#include "client/shell/disassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    char line[kDbgLineSize];
    const std::int32_t n = Dbg_DisassembleOne(static_cast<std::uint32_t>(at), data + at, size - at, line, sizeof line);
    if (n <= 0 || static_cast<std::size_t>(n) > size - at) __builtin_trap();
    if (std::strlen(line) >= sizeof line) __builtin_trap();
    at += static_cast<std::size_t>(n);
  }
  return 0;
}
