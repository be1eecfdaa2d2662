#include "engine/platform/os/text.h"

#include <iconv.h>

#include <cerrno>

namespace os {
namespace {

const char* CodePageName(std::uint32_t cp) {
  switch (cp) {
    case kCpAnsi:
    case kCpBig5: return "CP950";
    case kCpGbk: return "CP936";
    case kCpUtf8: return "UTF-8";
    case kCpUtf16: return "UTF-16LE";
    default: return nullptr;
  }
}

}  // namespace

bool Convert(std::uint32_t fromCp, std::uint32_t toCp, std::string_view in, std::string& out) {
  out.clear();
  const char* from = CodePageName(fromCp);
  const char* to = CodePageName(toCp);
  if (!from || !to) return false;
  if (in.empty()) return true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Width of one input unit, used to step over a character that cannot be converted.
  const std::size_t unit = (fromCp == kCpUtf16) ? 2 : 1;
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char chunk[1024];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = chunk;
    std::size_t dstLeft = sizeof chunk;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk, static_cast<std::size_t>(dst - chunk));
    if (r != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ: an unmappable or invalid character; EINVAL: a cut-off one at the end.
    if (errno == EINVAL) break;
    if (errno != EILSEQ) {
      ok = false;
      break;
    }
    // Drop the offending character: a double-byte lead takes its trail byte along.
    std::size_t skip = unit;
    if (unit == 1) {
      unsigned char c = static_cast<unsigned char>(*src);
      if ((fromCp == kCpAnsi || fromCp == kCpBig5 || fromCp == kCpGbk) && IsLeadByte(c) && srcLeft >= 2) {
        skip = 2;
      } else if (fromCp == kCpUtf8 && c >= 0xC0) {
        skip = 1;
        while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      }
    }
    if (skip > srcLeft) skip = srcLeft;
    src += skip;
    srcLeft -= skip;
  }
  // Flush any shift state.
  char* dst = chunk;
  std::size_t dstLeft = sizeof chunk;
  iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(chunk, static_cast<std::size_t>(dst - chunk));
  iconv_close(cd);
  if (!ok) out.clear();
  return ok;
}

std::string Big5(std::string_view utf8) {
  std::string out;
  Convert(kCpUtf8, kCpBig5, utf8, out);
  return out;
}

std::string Big5ToUtf8(std::string_view big5) {
  std::string out;
  Convert(kCpBig5, kCpUtf8, big5, out);
  return out;
}

}  // namespace os
