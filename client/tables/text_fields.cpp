/*
 * Copies text into fixed fields with a bulk copy first; only a text too long for its field is then
 * walked from the start, since a trail byte can look like a lead byte.
 */
#include "client/tables/text_fields.h"

#include <cstring>

#include "engine/platform/os/text.h"

int Net_CopyTextField(char* destination, const char* text, int size) {
  if (!destination || size < 1) return 0;
  if (!text) text = "";
  const std::size_t n = std::strlen(text);
  if (n < static_cast<std::size_t>(size)) {
    std::memcpy(destination, text, n + 1);
    return static_cast<int>(n);
  }
  const int limit = size - 1;
  std::memcpy(destination, text, static_cast<std::size_t>(limit));
  int pos = 0;
  while (pos < limit) {
    const int step = (os::IsLeadByte(static_cast<unsigned char>(text[pos])) && text[pos + 1] != 0) ? 2 : 1;
    // Size 4, two letters and a pair: pos stays at 2, as 2 + 2 exceeds 3.
    if (pos + step > limit) break;
    pos += step;
  }
  destination[pos] = 0;
  return pos;
}

int Net_CopyTextFieldUpper(char* destination, const char* text, int size) {
  const int kept = Net_CopyTextField(destination, text, size);
  for (int i = 0; i < kept; ++i) {
    const auto b = static_cast<unsigned char>(destination[i]);
    if (os::IsLeadByte(b) && i + 1 < kept) {
      // A trail byte may lie in a-z; capitalising it would change the character.
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      destination[i] = static_cast<char>(b - 32);
    }
  }
  return kept;
}
