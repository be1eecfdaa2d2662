// Reads arbitrary bytes as the id-set file: a parse either succeeds or names a line within the
// text, and every lookup stays within the sets.
#include <cstdint>
#include <string>

#include "client/forms/id_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::uint32_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  ResEdit_ClearIdSets();
  IdSetError error;
  if (ResEdit_ParseIdSets(text.data(), &error) == 1 && (error.line == 0 || error.line > lines)) __builtin_trap();
  for (std::uint32_t key = 0; key < 8; ++key)
    for (std::int32_t id : {-1, 0, 1, 1010, 64999, 65000, 70000}) {
      ResEdit_InParamSet(key, 'i', id);
      ResEdit_InParamSet(key, 'm', id);
    }
  ResEdit_ClearIdSets();
  return 0;
}
