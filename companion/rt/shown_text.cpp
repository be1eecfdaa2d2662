// How the programs' texts read on the screen: each through the code page it is stored in.

#include <string>
#include <string_view>

#include "companion/rt/runtime.h"
#include "engine/platform/os/text.h"

namespace crt {

namespace {

// The full-width marks that the programs' Big5 texts store as their code-page-936 pairs, with
// the Big5 letters those pairs would otherwise show as.
struct Mark {
  unsigned char trail;
  const char* mark;    // UTF-8
  const char* letter;  // UTF-8 of the pair read as Big5
};
constexpr Mark kMarks[] = {{0xA1, "！", "ㄐ"}, {0xBF, "？", "ˋ"}, {0xBA, "：", "ㄩ"}};

const Mark* MarkOf(unsigned char lead, unsigned char trail) {
  if (lead != 0xA3) return nullptr;
  for (const Mark& m : kMarks)
    if (m.trail == trail) return &m;
  return nullptr;
}

std::string Decode(std::string_view bytes, std::uint32_t codePage) {
  std::string out;
  os::Convert(codePage, os::kCpUtf8, bytes, out);
  return out;
}

}  // namespace

std::string ShownText(std::string_view bytes, CodePage codePage) {
  if (codePage == CodePage::Gbk) return Decode(bytes, os::kCpGbk);
  // Runs of Big5 between the marks, each decoded whole; a lead byte always takes its trail
  // byte, so a mark's pair is never taken from the middle of another character.
  std::string out;
  std::size_t run = 0, i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!os::IsLeadByte(c) || i + 1 >= bytes.size()) {
      ++i;
      continue;
    }
    if (const Mark* m = MarkOf(c, static_cast<unsigned char>(bytes[i + 1]))) {
      out += os::Big5ToUtf8(bytes.substr(run, i - run));
      out += m->mark;
      run = i + 2;
    }
    i += 2;
  }
  out += os::Big5ToUtf8(bytes.substr(run));
  return out;
}

std::string ShownSourceText(std::string_view utf8) {
  std::string out(utf8);
  for (const Mark& m : kMarks) {
    const std::string_view letter = m.letter;
    for (std::size_t at = out.find(letter); at != std::string::npos; at = out.find(letter, at))
      out.replace(at, letter.size(), m.mark);
  }
  return out;
}

std::string StoredText(std::string_view utf8, CodePage codePage) {
  std::string out;
  os::Convert(os::kCpUtf8, codePage == CodePage::Gbk ? os::kCpGbk : os::kCpBig5, utf8, out);
  return out;
}

}  // namespace crt
