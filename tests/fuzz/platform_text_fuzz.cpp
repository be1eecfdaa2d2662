// Texts that reach the platform's text helpers from outside: command lines, numbers in
// settings files, names compared against patterns, paths taken apart.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t word = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
  std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
  text = text.c_str();  // a C text ends at its first NUL
  const std::size_t half = text.size() / 2;
  const std::string a = text.substr(0, half), b = text.substr(half);

  std::int32_t v = 0;
  Plat_ParseInteger(text.c_str(), &v);
  Plat_MatchWildcard(a.c_str(), b.c_str(), word);

  char buf[kPlatMaxPath];
  Plat_GetCommandArg(text.c_str(), static_cast<std::int32_t>(word & 0xFF), buf, sizeof buf);
  Plat_SplitPath(buf, text.c_str(), static_cast<std::int32_t>(word & 3));

  char withSlash[kPlatMaxPath];
  std::size_t n = text.size() < sizeof withSlash - 1 ? text.size() : sizeof withSlash - 1;
  std::memcpy(withSlash, text.data(), n);
  withSlash[n] = 0;
  Plat_AddBackslashSized(withSlash, sizeof withSlash);

  char number[80];
  Plat_FormatInteger(word, number, static_cast<std::int32_t>(data[0] % 20), (word & 0xC0000000u) | (data[1] % 70),
                     data[2]);
  return 0;
}
