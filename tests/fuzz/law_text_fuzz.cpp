// Arbitrary bytes as the agreement text (DATA\user_law.txt): prepared in place, then wrapped at
// 48 bytes into a buffer four times the text's size, as the start screen does, and once more
// balanced over a few lines into a small buffer. The output never passes its capacity.
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/world/start_screen.h"
#include "client/world/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  World_CleanLawText(text.data());
  const std::size_t capacity = size * 4 + 1;
  std::vector<char> out(capacity + 1, '\0');
  Win_Util_WrapText(out.data(), text.data(), 48, static_cast<std::int32_t>(capacity), 0);
  if (std::strlen(out.data()) >= capacity) __builtin_trap();
  char small[40] = "x";
  const std::int32_t width = size > 0 ? data[0] : 0;
  Win_Util_WrapText(small, text.data(), width, static_cast<std::int32_t>(sizeof small), 3);
  return 0;
}
