// The bounded formatter against hostile texts: conversions without arguments, "%n", wrong
// letters, overlong results and double-byte characters at the buffer's end.

#include "client/tables/safe_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/os/text.h"

namespace {

std::string Format(const char* format, std::initializer_list<FormatArg> args, std::size_t size = 256) {
  std::vector<char> out(size + 1, '\x7F');
  const std::size_t n = Text_FormatSafe(out.data(), size, format, args);
  EXPECT_EQ(out[n], '\0');
  EXPECT_EQ(out[size], '\x7F') << "wrote past the buffer";
  return std::string(out.data(), n);
}

TEST(SafeFormat, FillsOnlyTheGivenArguments) {
  const struct {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"plain", {}, "plain"},
      {"%s and %s", {"a"}, "a and %s"},                 // second %s has no argument
      {"%n%p%x", {}, "%n%p%x"},
      {"%n then %s", {"x"}, "%n then x"},               // %n is never a conversion
      {"%d%%", {50}, "50%"},
      {"%5d|%-5d|%05d", {42, 42, -42}, "   42|42   |-0042"},
      {"%x %X %u", {255, 255, -1}, "ff FF 4294967295"},
      {"%c%c", {static_cast<std::int32_t>('o'), static_cast<std::int32_t>('k')}, "ok"},
      {"%d", {"text"}, "text"},                          // a text shows as text whatever the letter
      {"%s", {7}, "7"},
      {"%.3s", {"abcdef"}, "abc"},
      {"%*d", {5}, "%*d"},                               // star widths are text
      {"%999999999d", {1}, "%999999999d"},               // absurd widths are text
      {"%ls %hd", {"w", 3}, "w 3"},
      {"%s", {static_cast<const char*>(nullptr)}, ""},
      {"trailing %", {}, "trailing %"},
  };
  for (const auto& c : cases) {
    std::vector<char> out(256);
    Text_FormatSafe(out.data(), out.size(), c.format, std::span<const FormatArg>(c.args));
    EXPECT_STREQ(out.data(), c.expected) << c.format;
  }
}

TEST(SafeFormat, StaysInsideItsBufferAndNeverSplitsACharacter) {
  const std::string zhong = os::Big5("中");
  ASSERT_EQ(zhong.size(), 2u);
  EXPECT_EQ(Format("%s", {"abcdefgh"}, 5), "abcd");
  EXPECT_EQ(Format(("abc" + zhong).c_str(), {}, 5), "abc");      // the character would need 2 more bytes
  EXPECT_EQ(Format(("ab" + zhong).c_str(), {}, 5), "ab" + zhong);
  EXPECT_EQ(Format("%s", {("abc" + zhong).c_str()}, 5), "abc");
  EXPECT_EQ(Format("%.3s", {(zhong + zhong).c_str()}), zhong);   // precision cuts whole characters
  EXPECT_EQ(Format("%200d", {1}, 20).size(), 19u);
  EXPECT_EQ(Format("%300d", {1}), "%300d");  // widths past 255 are text
  EXPECT_EQ(Format("x", {}, 1), "");
  char none = 'z';
  EXPECT_EQ(Text_FormatSafe(&none, 0, "abc", {}), 0u);
  EXPECT_EQ(none, 'z');
  // A lead byte at the very end of the format has no trail byte: it is dropped.
  const std::string torn = "ab" + zhong.substr(0, 1);
  EXPECT_EQ(Format(torn.c_str(), {}), "ab");
  EXPECT_EQ(Text_Big5Prefix(torn.c_str(), torn.size()), 2u);
}

}  // namespace
