#pragma once
// The one formatter for texts that come from the text tables or the server. Such a text is
// never handed to printf: its conversions are filled from the arguments the caller names, in
// order, and nothing else. "%%" gives "%"; "%s", "%d", "%i", "%u", "%x", "%X", "%c" with
// optional flags ("-", "0", "+", " "), a width and a precision take the next argument; a
// conversion with no argument left, "%n", "%p", "*" widths and anything unknown are copied
// as plain text. An argument is shown as what it is (a text as text, a number as a number)
// whatever the conversion letter says, so a wrong letter can never read memory.
//
// The result is always terminated and cut on a Big5 character boundary (a lead byte
// 0x81-0xFE never loses its trail byte). Pure function, any thread.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

struct FormatArg {
  bool isText = false;
  std::int64_t number = 0;
  const char* text = nullptr;  // null shows as the empty text

  FormatArg(std::int32_t n) : number(n) {}   // NOLINT(google-explicit-constructor)
  FormatArg(std::uint32_t n) : number(n) {}  // NOLINT(google-explicit-constructor)
  FormatArg(const char* t) : isText(true), text(t) {}  // NOLINT(google-explicit-constructor)
};

// Formats into out[size]; answers the bytes written (without the terminator). A size of 0
// writes nothing.
std::size_t Text_FormatSafe(char* out, std::size_t size, const char* format, std::span<const FormatArg> args);
inline std::size_t Text_FormatSafe(char* out, std::size_t size, const char* format,
                                   std::initializer_list<FormatArg> args) {
  return Text_FormatSafe(out, size, format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The longest prefix of text[0..n) that ends on a character boundary.
std::size_t Text_Big5Prefix(const char* text, std::size_t n);
