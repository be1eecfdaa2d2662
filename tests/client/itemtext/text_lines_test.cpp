// The description line helpers against golden texts: a text table where id n reads "T<n>".

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/itemtext/text_lines.h"
#include "client/tables/text_layout.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "tests/client/itemtext/itemtext_fixture.h"

namespace {

using itemtest::DescriptionTest;
using TextLines = DescriptionTest;

// One row for ItemText_AddStatLine: the text already in the buffer, the arguments, and the whole
// buffer afterwards. In flags, bit 0 asks for a line break, which is left out on an empty text;
// bit 1 drops the plus sign but never the minus; bit 31 adds "%". So 0x80000002 gives an unsigned
// percentage on the same line. A label of 0 writes no label. The width limits the characters of
// the number, sign included: 1234 in width 3 is "+12".
struct StatCase {
  const char* name;
  const char* before;
  std::int32_t value, label;
  std::uint32_t flags;
  std::int32_t width;
  const char* expected;
};

TEST_F(TextLines, StatLinesFollowTheSignWidthAndLineRules) {
  const StatCase cases[] = {
      {"zero signed", "", 0, 0, 1, 0, "+0"},
      {"zero unsigned", "", 0, 0, 3, 0, "0"},
      {"negative unsigned keeps its minus", "", -5, 0, 3, 0, "-5"},
      {"negative signed", "", -5, 0, 1, 0, "-5"},
      {"width 3 cuts 1234", "", 1234, 0, 0, 3, "+12"},
      {"width 0 is 9", "", 1234567890, 0, 0, 0, "+12345678"},
      {"new line after text, label", "x", 7, 24025, 1, 0, "x#T24025+7"},
      {"no new line on an empty text", "", 7, 24025, 1, 0, "T24025+7"},
      {"signed percent on the same line", "x", 5, 24027, 0x80000000u, 0, "xT24027+5%"},
      {"unsigned percent on the same line", "x", 5, 24027, 0x80000002u, 0, "xT240275%"},
  };
  for (const StatCase& c : cases) {
    // Text() hands out the same buffer each time, refilled with its argument. The tests below rely
    // on this when they pass Text() to a call and then read the older pointer t.
    char* t = Text(c.before);
    ItemText_AddStatLine(c.value, c.label, t, c.flags, c.width);
    EXPECT_STREQ(t, c.expected) << c.name;
  }
}

TEST_F(TextLines, HundredthsRangesAndTitledRanges) {
  char* t = Text();
  ItemText_AddHundredthsLine(300, 24031, t, 0);
  EXPECT_STREQ(t, "T24031+3.00");
  ItemText_AddHundredthsLine(-300, 0, Text(), 1);
  EXPECT_STREQ(t, "-3.00");
  ItemText_AddHundredthsLine(300, 0, Text("a"), 0x80000003u);
  EXPECT_STREQ(t, "a#3.00%");

  // The second number is a spread in percent: 10 give or take 100% is 0 to 20, and the 0 is lifted
  // to 1. With 50% it is 5 to 15.
  ItemText_AddRangeLine(10, 100, 0, Text(), 2, 0);
  EXPECT_STREQ(t, "1~20") << "the low end never goes below 1";
  ItemText_AddRangeLine(10, 100, 0, Text(), 0, 0);
  EXPECT_STREQ(t, "+1~+20");
  ItemText_AddRangeLine(10, 50, 24027, Text("a"), 3, 0);
  EXPECT_STREQ(t, "a#T240275~15");

  ItemText_AddTitledRange(0, 5, 0, 0, 0, Text(), 0);
  EXPECT_STREQ(t, "+5") << "first 0 shows the second alone";
  ItemText_AddTitledRange(3, 5, 0, 0, 0, Text(), 0);
  EXPECT_STREQ(t, "+3 ~ +5");
  // Equal ends collapse into one value, so no "~" is written.
  ItemText_AddTitledRange(3, 3, 24001, 24002, 0, Text("a"), 0x80000001u);
  EXPECT_STREQ(t, "a#T24001T24002 +3%");
}

TEST_F(TextLines, ListsWrapAfterTheirLimit) {
  char* t = Text();
  std::int32_t notFirst = 0;
  // The returned value has to be passed to the next call: it tells the helper that a comma is due
  // before the text.
  for (int id : {24049, 24050, 24051}) notFirst = ItemText_AppendListText(notFirst, id, t);
  EXPECT_STREQ(t, "T24049,T24050,T24051");
  EXPECT_EQ(notFirst, 1);

  t = Text();
  std::int32_t counter = 0;
  // With limit 2 the counter runs 0, 1, 2, and the entry that finds it at 2 closes the line and
  // resets it. A line therefore holds three entries, and a sixth entry leaves a break at the end
  // of the text.
  for (int v = 1; v <= 6; ++v) ItemText_AddListEntry(0, t, &counter, 2, 24001, v);
  EXPECT_STREQ(t, "T24001:+1,T24001:+2,T24001:+3#T24001:+4,T24001:+5,T24001:+6#");
  EXPECT_EQ(counter, 0);
  t = Text();
  counter = 0;
  ItemText_AddListEntry(1, t, &counter, 2, 24001, 9);
  EXPECT_STREQ(t, "T240019%");
  EXPECT_EQ(counter, 1);
}

TEST_F(TextLines, AttributePercentsPutFourToALine) {
  // The label is 24033 plus the index, so index 4 reads T24037. Zero entries are skipped and do
  // not count towards the four on a line: the break falls after index 5, not index 4.
  const std::uint8_t five[10] = {99, 1, 2, 0, 3, 4, 0, 5, 0, 0};  // byte 0 is not read
  char* t = Text();
  EXPECT_EQ(ItemText_AddAttributePercents(t, 0, five), 1);
  EXPECT_STREQ(t,
               "#@8T24034T24042+1%,T24035T24042+2%,T24037T24042+3%,T24038T24042+4%#T24040T24042+5%");
  t = Text();
  const std::uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0, 200, 0};
  EXPECT_EQ(ItemText_AddAttributePercents(t, 0x80000001u, one), 1) << "bit 31: no colour, no break on an empty text";
  EXPECT_STREQ(t, "T24041T24043+200%");
  const std::uint8_t none[10] = {};
  EXPECT_EQ(ItemText_AddAttributePercents(Text("a"), 1, none), 0);
  EXPECT_STREQ(t, "a");
}

TEST_F(TextLines, PairsInt64AndTheExtraKind29) {
  // The argument holds two 16-bit halves. With a high half of 0 the low one stands alone, giving 7
  // and not 3; otherwise it is the mean, (10 + 4) / 2 = 7. A mean of 1 and 0 is cut to 0, and two
  // halves of 0xFFFF must not overflow while they are added.
  EXPECT_EQ(ItemText_PairAverage(0x00000007u), 7);
  EXPECT_EQ(ItemText_PairAverage(0x000A0004u), 7);
  EXPECT_EQ(ItemText_PairAverage(0x00010000u), 0);
  EXPECT_EQ(ItemText_PairAverage(0xFFFFFFFFu), 0xFFFF);

  // Thirteen digits and the NUL fill this exactly. A failed call empties the buffer, so no partial
  // number is left to be shown.
  char out[14];
  EXPECT_EQ(ItemText_FormatInt64(1234567890123LL, out, sizeof out), 1);
  EXPECT_STREQ(out, "1234567890123");
  EXPECT_EQ(ItemText_FormatInt64(1234567890123LL, out, 13), 0) << "no room for the NUL";
  EXPECT_STREQ(out, "");
  EXPECT_EQ(ItemText_FormatInt64(-5, out, 3), 1);
  EXPECT_STREQ(out, "-5");

  CarriedItem item{};
  // Pairs of kind and value. 0x11D is 256 + 29, so its low byte matches, and it wins over the
  // later plain 29. The empty kind in the second pair does not end the search, and the value is
  // read as signed.
  const std::uint16_t pairs[12] = {5, 1, 0, 2, 0x011D, static_cast<std::uint16_t>(-7), 29, 4, 0, 0, 0, 0};
  std::memcpy(item.raw + carried::kExtraPairs, pairs, sizeof pairs);
  EXPECT_EQ(ItemText_GetExtraKind29(&item), -7) << "kind 0x11D has 29 in its low byte";
  CarriedItem bare{};
  EXPECT_EQ(ItemText_GetExtraKind29(&bare), 0);
}

// A description never runs past its buffer: an append that does not fit is cut, keeping a
// double-byte character whole, and the text stays terminated.
TEST_F(TextLines, AppendsStopAtTheEndOfTheBuffer) {
  char* t = ItemText_GetTipText();
  // This leaves one byte for text and one for the NUL. The two-byte character is dropped whole,
  // while "bc" still gets its first byte in.
  std::memset(t, 'a', kTipTextBytes - 2);
  t[kTipTextBytes - 2] = '\0';
  ItemText_Append(t, "\xA4\x40");  // a Big5 character; one byte of room is left
  EXPECT_EQ(std::strlen(t), static_cast<std::size_t>(kTipTextBytes - 2)) << "half a character is never written";
  ItemText_Append(t, "bc");
  EXPECT_EQ(std::strlen(t), static_cast<std::size_t>(kTipTextBytes - 1));
  EXPECT_EQ(t[kTipTextBytes - 2], 'b');
  // The numeric helper has to obey the same limit as ItemText_Append, even when called again and
  // again on a full buffer.
  for (int i = 0; i < 100; ++i) ItemText_AddStatLine(123456, 24025, t, 1, 0);
  EXPECT_EQ(t[kTipTextBytes - 1], '\0');
  EXPECT_EQ(std::strlen(t), static_cast<std::size_t>(kTipTextBytes - 1));
}

// "@" before a character from "0" to "O" is a colour code that takes no room; before anything
// else it is drawn as written.
TEST_F(TextLines, ColourCodesTakeNoRoomOtherAtSignsDo) {
  EXPECT_EQ(Text_MeasureWidth("@2ab@A", 1, 0), 16);
  EXPECT_EQ(Text_MeasureWidth("@@x@?", 1, 0), 8) << "\"@@\" and \"@?\" are codes";
  EXPECT_EQ(Text_MeasureWidth("@a @ ", 1, 0), 40) << "\"@a\" and \"@ \" are text";
  std::int32_t lines = 0;
  // The result is the widest line, 4 x 8 = 32, not the sum; the number of lines comes back through
  // the pointer.
  EXPECT_EQ(Text_MeasureLines("ab#@5abcd", 1, 0, &lines), 32);
  EXPECT_EQ(lines, 2);
}

}  // namespace
