// The bounded formatter (see safe_format.h).

#include "client/tables/safe_format.h"

#include <cstring>

namespace {

bool SafeFormatIsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Appends bytes to a bounded buffer; once full, further bytes are dropped. The cut to a
// character boundary happens once at the end.
struct Sink {
  char* out;
  std::size_t cap;  // bytes usable for text (size - 1)
  std::size_t at = 0;
  bool full = false;

  void Put(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (at >= cap) {
        full = true;
        return;
      }
      out[at++] = p[i];
    }
  }
  void Repeat(char c, std::size_t n) {
    for (std::size_t i = 0; i < n && !full; ++i) Put(&c, 1);
  }
};

// Widths and precisions beyond this are plain text: no table text pads a line by more.
constexpr int kMaxWidth = 255;

struct Conversion {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
  int precision = -1;
  char conv = 0;
};

// Reads "%[flags][width][.precision]conv" at p (p[0] == '%'); answers the bytes taken, or 0
// when this is not a conversion this formatter fills.
std::size_t ParseConversion(const char* p, Conversion* s) {
  std::size_t i = 1;
  for (;; ++i) {
    const char c = p[i];
    if (c == '-') s->left = true;
    else if (c == '0') s->zero = true;
    else if (c == '+') s->plus = true;
    else if (c == ' ') s->space = true;
    else break;
  }
  while (p[i] >= '0' && p[i] <= '9') {
    s->width = s->width * 10 + (p[i] - '0');
    if (s->width > kMaxWidth) return 0;
    ++i;
  }
  if (p[i] == '.') {
    ++i;
    s->precision = 0;
    while (p[i] >= '0' && p[i] <= '9') {
      s->precision = s->precision * 10 + (p[i] - '0');
      if (s->precision > kMaxWidth) return 0;
      ++i;
    }
  }
  // Length modifiers that printf would take are read and ignored: the argument's own kind
  // decides how it is shown.
  while (p[i] == 'l' || p[i] == 'h') ++i;
  switch (p[i]) {
    case 's': case 'd': case 'i': case 'u': case 'x': case 'X': case 'c':
      s->conv = p[i];
      return i + 1;
    default:
      return 0;
  }
}

std::size_t NumberText(const FormatArg& a, const Conversion& s, char* buf) {
  std::int64_t v = a.number;
  bool negative = false;
  std::uint64_t mag;
  int base = 10;
  bool upper = false;
  if (s.conv == 'x' || s.conv == 'X') {
    base = 16;
    upper = s.conv == 'X';
    mag = static_cast<std::uint32_t>(v);
  } else if (s.conv == 'u') {
    mag = static_cast<std::uint32_t>(v);
  } else {
    negative = v < 0;
    mag = negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  }
  char digits[32];
  std::size_t n = 0;
  do {
    const int d = static_cast<int>(mag % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
    mag /= base;
  } while (mag != 0);
  std::size_t len = 0;
  if (negative) buf[len++] = '-';
  else if (s.plus && base == 10) buf[len++] = '+';
  else if (s.space && base == 10) buf[len++] = ' ';
  // A precision asks for at least that many digits.
  for (int z = static_cast<int>(n); z < s.precision && len < 300; ++z) buf[len++] = '0';
  while (n > 0) buf[len++] = digits[--n];
  return len;
}

void PutPadded(Sink& sink, const Conversion& s, const char* body, std::size_t len, bool numeric) {
  const std::size_t width = static_cast<std::size_t>(s.width);
  const std::size_t pad = len < width ? width - len : 0;
  if (s.left) {
    sink.Put(body, len);
    sink.Repeat(' ', pad);
    return;
  }
  if (s.zero && numeric && s.precision < 0) {
    // Zeros go after the sign.
    std::size_t signLen = (len > 0 && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
    sink.Put(body, signLen);
    sink.Repeat('0', pad);
    sink.Put(body + signLen, len - signLen);
    return;
  }
  sink.Repeat(' ', pad);
  sink.Put(body, len);
}

}  // namespace

std::size_t Text_Big5Prefix(const char* text, std::size_t n) {
  std::size_t at = 0;
  while (at < n && text[at] != '\0') {
    if (SafeFormatIsLead(static_cast<unsigned char>(text[at]))) {
      // A lead byte without its trail byte inside the bound is left out.
      if (at + 2 > n || text[at + 1] == '\0') break;
      at += 2;
    } else {
      ++at;
    }
  }
  return at;
}

std::size_t Text_FormatSafe(char* out, std::size_t size, const char* format, std::span<const FormatArg> args) {
  if (out == nullptr || size == 0) return 0;
  Sink sink{out, size - 1};
  std::size_t next = 0;
  const char* p = format ? format : "";
  while (*p != '\0' && !sink.full) {
    if (p[0] != '%') {
      // Copy a whole character at a time so a format's own Big5 text is never torn.
      const std::size_t w = SafeFormatIsLead(static_cast<unsigned char>(p[0])) && p[1] != '\0' ? 2 : 1;
      sink.Put(p, w);
      p += w;
      continue;
    }
    if (p[1] == '%') {
      sink.Put("%", 1);
      p += 2;
      continue;
    }
    Conversion s;
    const std::size_t taken = ParseConversion(p, &s);
    if (taken == 0 || next >= args.size()) {
      sink.Put(p, 1);
      ++p;
      continue;
    }
    const FormatArg& a = args[next++];
    p += taken;
    if (a.isText) {
      const char* t = a.text ? a.text : "";
      std::size_t len = std::strlen(t);
      if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < len)
        len = Text_Big5Prefix(t, static_cast<std::size_t>(s.precision));
      PutPadded(sink, s, t, len, false);
    } else if (s.conv == 'c') {
      const char c = static_cast<char>(a.number);
      if (c != '\0') PutPadded(sink, s, &c, 1, false);
    } else {
      char buf[320];
      const std::size_t len = NumberText(a, s, buf);
      PutPadded(sink, s, buf, len, true);
    }
  }
  out[sink.at] = '\0';
  const std::size_t len = Text_Big5Prefix(out, sink.at);
  out[len] = '\0';
  return len;
}
