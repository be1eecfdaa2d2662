// Filling table texts with values: only %d and %s are filled, in order, within the buffer.

#include "client/pregame/pregame_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* name;
  const char* format;
  // The size given to the formatter, NUL included: room 5 leaves "abcd". With room 4, three
  // characters would fit, but the third is the first half of a pair, so only "ab" stays.
  std::size_t room;
  const char* want;
};

TEST(PregameText, FillsOnlyNumbersAndTextsInOrder) {
  const Case cases[] = {
      {"two numbers", "from %d to %d letters", 64, "from 6 to 20 letters"},
      {"text then number", "%s %dms", 64, "good 250ms"},
      {"percent sign", "100%% %d", 64, "100% 6"},
      {"other fields stay as written", "%x %n %p %d", 64, "%x %n %p 6"},
      {"more fields than values", "%d %d %d %d", 64, "6 20 %d %d"},
      {"cut to the buffer", "abcdefghij", 5, "abcd"},
      {"a double-byte character is not split", "ab\xA4\xA4", 4, "ab"},
      {"a trail byte that looks like % is not a field", "\xA4%d", 64, "\xA4%d"},
  };
  for (const Case& c : cases) {
    char out[64];
    // The value list has to match the field types: formats that begin with %s get "good" and 250,
    // the others get 6 and 20.
    const bool textFirst = std::string(c.format).rfind("%s", 0) == 0;
    if (textFirst)
      Pregame_FormatText(out, c.room, c.format, {"good", std::int64_t{250}});
    else
      Pregame_FormatText(out, c.room, c.format, {std::int64_t{6}, std::int64_t{20}});
    EXPECT_STREQ(out, c.want) << c.name;
  }
}

}  // namespace
