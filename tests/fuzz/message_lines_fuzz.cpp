// Arbitrary bytes as the text of a message box (a server's refusal text reaches it as it stands),
// split with arbitrary line ranges and widths. Checks that every line stays terminated, within 30
// columns, never ends in the middle of a double-byte character, and that the bytes used are
// within the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/menu/kit/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 4096) return 0;
  const std::int32_t first = static_cast<std::int8_t>(data[0]), last = static_cast<std::int8_t>(data[1]);
  const std::int32_t columns = static_cast<std::int8_t>(data[2]);
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  Dlg_SetMessageText(text.c_str());
  const std::int32_t used = Dlg_SplitMessageLines(first, last, columns, text.c_str());
  if (used < 0 || static_cast<std::size_t>(used) > std::strlen(text.c_str())) std::abort();
  for (std::int32_t i = 0; i < kMsgLines; ++i) {
    const char* line = Dlg_GetMessageLine(i);
    const std::size_t n = strnlen(line, kMsgLineBytes);
    if (n > static_cast<std::size_t>(kMsgColumns)) std::abort();
    for (std::size_t k = 0; k < n; ++k) {
      const auto c = static_cast<unsigned char>(line[k]);
      if (c >= 0x81 && c <= 0xFE) {
        if (k + 1 >= n) std::abort();  // a lead byte left without its trail
        ++k;
      }
    }
  }
  return 0;
}
