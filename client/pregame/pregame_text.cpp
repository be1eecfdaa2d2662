// Bounded substitution into table texts (see pregame_text.h).

#include "client/pregame/pregame_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Builds a text in one pass over a format, taking values from a list. Pregame_FormatText picks
// each piece and hands it to Out::Put, which counts the bytes written and raises full at the first
// piece that does not fit; that ends the pass, and the terminator goes at the count.
struct Out {
  char* p;
  std::size_t size;
  std::size_t n = 0;
  bool full = false;
  // Appends bytes; a double-byte character that does not fit whole is left out.
  void Put(const char* s, std::size_t len) {
    for (std::size_t i = 0; i < len && !full; ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      const std::size_t need = (c >= 0x81 && c <= 0xFE && i + 1 < len) ? 2 : 1;
      // One byte is kept back for the terminator: with size 4 and n 2, a two-byte character gives
      // 4 >= 4 and is left out.
      if (n + need >= size) {
        full = true;
        break;
      }
      std::memcpy(p + n, s + i, need);
      n += need;
      i += need - 1;
    }
  }
};

}  // namespace

std::size_t Pregame_FormatText(char* out, std::size_t size, const char* format,
                               std::initializer_list<PregameTextArg> args) {
  if (out == nullptr || size == 0) return 0;
  Out o{out, size};
  const std::vector<PregameTextArg> values(args);
  std::size_t next = 0;
  const char* f = format ? format : "";
  while (*f && !o.full) {
    const auto c = static_cast<unsigned char>(*f);
    // Both bytes go in one call, since Put could not recognise a pair handed over byte by byte.
    if (c >= 0x81 && c <= 0xFE && f[1] != '\0') {
      o.Put(f, 2);
      f += 2;
      continue;
    }
    if (c == '%' && f[1] == '%') {
      o.Put("%", 1);
      f += 2;
      continue;
    }
    if (c == '%' && (f[1] == 'd' || f[1] == 's') && next < values.size()) {
      const PregameTextArg& v = values[next++];
      // The stored type decides, not the letter after the percent sign.
      if (const auto* i = std::get_if<std::int64_t>(&v)) {
        char digits[24];
        const int len = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(*i));
        o.Put(digits, static_cast<std::size_t>(len));
      } else {
        const char* s = std::get<const char*>(v);
        if (s) o.Put(s, std::strlen(s));
      }
      f += 2;
      continue;
    }
    o.Put(f, 1);
    ++f;
  }
  out[o.n] = '\0';
  return o.n;
}
