#include "client/world/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '#')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string Wrap(const std::string& text, int width, int lines = 0, int limit = 4096) {
  std::vector<char> out(static_cast<std::size_t>(limit) + 8, '\0');
  Win_Util_WrapText(out.data(), text.c_str(), width, limit, lines);
  return out.data();
}

TEST(TextWrap, ColourCodeIsNotRepeatedAfterSingleByteBreaks) {
  const std::string text = "@3" + std::string(30, 'a');
  EXPECT_EQ(Lines(Wrap(text, 10)), (std::vector<std::string>{"@3aaaaaaaaaa", "aaaaaaaaaa", "aaaaaaaaaa"}));
}

TEST(TextWrap, DoubleByteBreaksRepeatTheColourCode) {
  const std::string ch = "\xA4\x40";  // one Big5 character, two bytes wide
  std::string text = "@5";
  for (int i = 0; i < 8; ++i) text += ch;
  std::string want = "@5";
  for (int i = 0; i < 4; ++i) want += ch;
  want += "#@5";
  for (int i = 0; i < 4; ++i) want += ch;
  EXPECT_EQ(Wrap(text, 8), want);
}

TEST(TextWrap, HashBreaksCarryTheColourAndRestartTheColumn) {
  EXPECT_EQ(Wrap("@2ab#cdef", 3), "@2ab#@2cde#f");
  EXPECT_EQ(Wrap("ab#cdef", 3), "ab#cde#f");
}

TEST(TextWrap, BalancingPicksTheFirstWidthThatFits) {
  const std::string text(20, 'b');
  EXPECT_EQ(Lines(Wrap(text, 16, 3)), (std::vector<std::string>{std::string(10, 'b'), std::string(10, 'b')}));
  // Nothing fits: the width given stays.
  EXPECT_EQ(Lines(Wrap(text, 4, 2)).size(), 5u);
  // Only the low 16 bits of the width count.
  EXPECT_EQ(Lines(Wrap(text, 0x10000 | 5)).size(), 4u);
}

TEST(TextWrap, AppendsAndStopsAtTheLimit) {
  char out[64] = "pre:";
  const std::int32_t n = Win_Util_WrapText(out, "abcdefghijklmnopqrstuvwxyz", 100, 20, 0);
  // Counted from strlen("pre:") + 8 = 12: eight characters fit before the count reaches 20.
  EXPECT_STREQ(out, "pre:abcdefgh");
  EXPECT_EQ(n, 20);
  // A lead byte without its trail byte is not copied.
  char cut[16] = {};
  Win_Util_WrapText(cut, "ab\xA4", 10, 16, 0);
  EXPECT_STREQ(cut, "ab");
}

TEST(Colours, HslAndPixelConversions) {
  EXPECT_EQ(Win_Util_HslToRgb565(0.0, 0.0, 1.0), 0xFFFFu);
  EXPECT_EQ(Win_Util_HslToRgb565(0.0, 0.0, 0.0), 0x0000u);
  EXPECT_EQ(Win_Util_HslToRgb565(0.0, 1.0, 0.5), 0xF800u);        // pure red
  EXPECT_EQ(Win_Util_HslToRgb565(1.0 / 3.0, 1.0, 0.5), 0x07E0u);  // pure green
  EXPECT_EQ(Win_Util_HslToRgb565(2.0 / 3.0, 1.0, 0.5), 0x001Fu);  // pure blue
  EXPECT_DOUBLE_EQ(Win_Util_HueToChannel(0.2, 0.8, 1.25), 0.8);  // brought to 0.25: q
  EXPECT_DOUBLE_EQ(Win_Util_HueToChannel(0.2, 0.8, -0.25), 0.2);  // brought to 0.75: p
  std::uint16_t px[3] = {0x7FFF, 0x03E0, 0x001F};
  Win_Util_Convert555To565(px, sizeof px);
  EXPECT_EQ(px[0], 0xFFDF);  // green widened, its new low bit 0
  EXPECT_EQ(px[1], 0x07C0);
  EXPECT_EQ(px[2], 0x001F);
  EXPECT_EQ(Win_Util_GetBrightness(), 180);
}

}  // namespace
