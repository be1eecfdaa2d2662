#pragma once
// Code-page conversion. The game's texts are Big5 (code page 950) byte strings; a few
// account-server texts are GBK (936). Source files are UTF-8: texts written in the source go
// through Big5() once; conversion to UTF-8 happens only at the OS boundary.

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

inline constexpr std::uint32_t kCpAnsi = 0;     // the program's ANSI code page: 950
inline constexpr std::uint32_t kCpBig5 = 950;
inline constexpr std::uint32_t kCpGbk = 936;
inline constexpr std::uint32_t kCpUtf16 = 1200;  // UTF-16LE
inline constexpr std::uint32_t kCpUtf8 = 65001;

// Converts between code pages. Characters that cannot be mapped are dropped. False when a
// code page is unknown or the input is malformed beyond repair (out is then empty).
bool Convert(std::uint32_t fromCp, std::uint32_t toCp, std::string_view in, std::string& out);

// The one helper for texts written in the source: UTF-8 -> Big5. Unmappable characters are
// dropped.
std::string Big5(std::string_view utf8);
// Big5 -> UTF-8 (message boxes, window titles, file names shown to the desktop). Invalid
// characters are dropped.
std::string Big5ToUtf8(std::string_view big5);

// True when `c` starts a double-byte character (lead byte 0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace os
