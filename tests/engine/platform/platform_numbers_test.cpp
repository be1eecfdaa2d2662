/*
 * Checks the number, text, path, random and memory helpers, mostly through tables in which a row
 * holds the input and the exact expected result. One loop runs each table and names the failing
 * row in the message. The random seed, the code page and the allocation counter are state shared
 * by the whole process, so the tests set them first or compare with a value taken at the start.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "engine/platform/os/numbers.h"
#include "engine/platform/platform.h"
#include "tests/support/asan.h"

namespace {

// The value counts only when ok is set; failing rows are checked against the 777 put in
// beforehand.
struct ParseCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

TEST(PlatParseInteger, Table) {
  // Numbers wrap at 32 bits: 4294967295 reads as -1 and 4294967296 as 0. "~5" is the bitwise
  // complement, -6. Blanks may stand before the number and after the minus, but not at the end.
  const ParseCase cases[] = {
      {"  -12", true, -12},     {"~0", true, -1},         {"~5", true, -6},
      {"1,234", true, 1234},    {"0x1F", true, 31},       {"0X1f", true, 31},
      {"12 ", false, 0},        {"", false, 0},           {"-", false, 0},
      {"- ", false, 0},         {"0", true, 0},           {"- 7", true, -7},
      {"0x1G", false, 0},       {"0x1:", false, 0},       {"0xg", false, 0},
      {"4294967295", true, -1}, {"4294967296", true, 0},  {"0xFFFFFFFF", true, -1},
      {"12a", false, 0},        {"   ", false, 0},        {"+5", false, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t v = 777;
    const char* r = Plat_ParseInteger(c.text, &v);
    if (c.ok) {
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(r, c.text + std::strlen(c.text) + 1);  // just after the terminator
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(v, 777);  // untouched on failure
    }
  }
}

// The width also carries flags: 0x40000000 groups thousands and 0x80000000 shows a plus sign, so
// 0xC0000010 is both with width 16 and turns 1000 into "+1,000". A pad of 0 adds nothing, 0xFF
// fills with blanks on the right, and the other pads used here fill on the left.
struct FormatCase {
  std::uint32_t value;
  std::int32_t base;
  std::uint32_t width;
  std::int32_t pad;
  const char* expected;
};

TEST(PlatFormatInteger, Table) {
  // Only base 10 treats the value as signed: all bits set gives "ffffffff" in base 16. Padding
  // goes before the sign, as in "00-42", and a text that is too long keeps its first characters.
  const FormatCase cases[] = {
      {1234567, 10, 0x40000010, 0, "1,234,567"},
      {7, 10, 2, '0', "07"},
      {5, 10, 0x80000009, 0, "+5"},
      {static_cast<std::uint32_t>(-42), 10, 5, '0', "00-42"},
      {255, 16, 4, 0xFF, "ff  "},
      {123, 10, 16, 0, "123"},
      {123456, 10, 3, 0, "123"},  // the width caps the length
      {static_cast<std::uint32_t>(-5), 10, 0x80000001, 0, "-"},
      {static_cast<std::uint32_t>(-1), 16, 16, 0, "ffffffff"},
      {5, 2, 16, ' ', "             101"},
      {1000, 10, 0xC0000010, 0, "+1,000"},
      {0, 10, 4, '0', "0000"},
      {static_cast<std::uint32_t>(-2147483647 - 1), 10, 16, 0, "-2147483648"},
      {12, 10, 0, '0', ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.expected);
    char buf[64];
    // The filler makes a missing terminator show up in the comparison.
    std::memset(buf, 'X', sizeof buf);
    EXPECT_EQ(Plat_FormatInteger(c.value, buf, c.base, c.width, c.pad), buf);
    EXPECT_STREQ(buf, c.expected);
  }
}

TEST(PlatFormatInteger, NeverWritesPastTheWidth) {
  char buf[8];
  std::memset(buf, 'X', sizeof buf);
  // The 32 binary digits and their commas are cut to 6 characters. The terminator lands in buf[6],
  // so a buffer needs the width plus one.
  Plat_FormatInteger(0xFFFFFFFFu, buf, 2, 0x40000006, 0xFF);
  EXPECT_EQ(std::strlen(buf), 6u);
  EXPECT_EQ(buf[7], 'X');
}

// An expected 0 is a match; 1 or -1 tells whether the pattern's character sorts after or before
// the name's. The high bit of count is a flag and the rest is the limit.
struct WildCase {
  const char* pattern;
  const char* name;
  std::uint32_t count;
  std::int32_t expected;
};

TEST(PlatMatchWildcard, Table) {
  // Letters are compared as capitals, which the backslash rows depend on: 0x5C lies above 'D' and
  // 'X' but below 'd' and 'x', so folding to small letters would turn both signs round. In the
  // last row the flag is set and the "*" does not run across a backslash.
  const WildCase cases[] = {
      {"ABC", "abc", 100, 0},
      {"A?C", "AxC", 100, 0},
      {"ABD", "ABC", 100, 1},
      {"ABB", "ABC", 100, -1},
      {"*.SHP", "FOO.SHP", 100, 0},
      {"*.SHP", "FOO", 100, 0},  // the name ran out inside the "*" part
      {"A*.*", "A.B", 100, 0},
      {"*.*", "X.Y", 100, 0},
      {"*.X*Y", "A.XZ", 100, 0},  // a second "*" ends the compare
      {"*X", "A.B", 100, -1},
      {"AB", "ABCDEF", 2, 0},  // the count ran out: match
      {"AB\\C", "ABDC", 100, 1},
      {"ABX", "AB\\", 100, -1},
      {"SHAPE\\CURSOR01_*.SHP", "SHAPE\\CURSOR01_3.SHP", 0x80000000u | 39, 0},
      {"*.SHP", "A\\B.SHP", 0x80000000u | 39, -1},
  };
  for (const WildCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    EXPECT_EQ(Plat_MatchWildcard(c.pattern, c.name, c.count), c.expected);
  }
}

TEST(PlatRandom, SequenceDependsOnlyOnSeed) {
  Plat_SeedRandom(12345, 1);
  std::uint32_t a[8];
  for (auto& v : a) v = Plat_Random();
  // A different second argument must leave the sequence as it was.
  Plat_SeedRandom(12345, 99);
  for (auto v : a) EXPECT_EQ(Plat_Random(), v);
  // The generator: state * 214013 + 2531011, answer the high half.
  Plat_SeedRandom(0, 0);
  // From state 0 the first step gives 2531011, whose high half is 38.
  EXPECT_EQ(Plat_Random(), (2531011u >> 16));
}

TEST(PlatRandom, RandomBelowRanges) {
  Plat_SeedRandom(7, 0);
  EXPECT_EQ(Plat_RandomBelow(0), 0);
  for (int i = 0; i < 2000; ++i) {
    EXPECT_EQ(Plat_RandomBelow(1), 0);
    // A negative limit counts by its size, so -5 gives 0 to 4.
    std::int32_t neg = Plat_RandomBelow(-5);
    EXPECT_GE(neg, 0);
    EXPECT_LE(neg, 4);
    std::int32_t big = Plat_RandomBelow(100000);
    EXPECT_GE(big, 0);
    EXPECT_LT(big, 100000);
  }
  // The smallest integer has no positive counterpart in 32 bits, yet the answer must not be
  // negative.
  EXPECT_GE(Plat_RandomBelow(-2147483647 - 1), 0);
}

TEST(PlatRandom, GetSeedSeedsOnce) {
  std::uint32_t s = 0, w = 0;
  Plat_SeedRandom(42, 43);
  // A seed that was set already is handed back unchanged.
  Plat_GetRandomSeed(&s, &w);
  EXPECT_EQ(s, 42u);
  EXPECT_EQ(w, 43u);
}

TEST(PlatAddBackslash, Cases) {
  // An empty path stays empty; a lone backslash would turn it into the root.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"DATA", "DATA\\"},
      {"DATA\\", "DATA\\"},
      {"C:", "C:\\"},
      // A double-byte character whose trail byte is 0x5C still gets its "\".
      {"\xA5\x5C", "\xA5\x5C\\"},
      {"A\\B", "A\\B\\"},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    Plat_AddBackslash(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  // Three letters and the terminator fill the array, so a backslash would need a fifth byte.
  char full[4] = "ABC";
  Plat_AddBackslashSized(full, sizeof full);
  EXPECT_STREQ(full, "ABC");  // no room: unchanged, never overrun
}

TEST(PlatSplitPath, Parts) {
  char out[kPlatMaxPath];
  const char* path = "C:\\GAME\\DATA\\ITEM.TXT";
  Plat_GetFileDir(out, path);
  EXPECT_STREQ(out, "C:\\GAME\\DATA\\");
  Plat_GetFileName(out, path);
  EXPECT_STREQ(out, "ITEM.TXT");
  Plat_GetFileTitle(out, path);
  EXPECT_STREQ(out, "ITEM");
  Plat_GetFileExt(out, path);
  EXPECT_STREQ(out, "TXT");
  // Part number 9 empties the output, which still held "TXT" from the call before.
  Plat_SplitPath(out, path, 9);
  EXPECT_STREQ(out, "");
  Plat_GetFileExt(out, "A.B\\NAME");
  EXPECT_STREQ(out, "");  // the extension belongs to the last element only
  std::string longPath(1000, 'x');
  Plat_GetFileName(out, longPath.c_str());
  // The cut leaves room for the terminator.
  EXPECT_EQ(std::strlen(out), kPlatMaxPath - 1);
}

TEST(PlatCommandArg, WordsAndBounds) {
  char out[16];
  // Words count from 1, blanks around them are skipped, and one leading "-" or "/" is dropped.
  const char* line = "  window -ram 512 /NoSfx ";
  Plat_GetCommandArg(line, 1, out, sizeof out);
  EXPECT_STREQ(out, "window");
  Plat_GetCommandArg(line, 2, out, sizeof out);
  EXPECT_STREQ(out, "ram");
  Plat_GetCommandArg(line, 3, out, sizeof out);
  EXPECT_STREQ(out, "512");
  Plat_GetCommandArg(line, 4, out, sizeof out);
  EXPECT_STREQ(out, "NoSfx");
  Plat_GetCommandArg(line, 5, out, sizeof out);
  EXPECT_STREQ(out, "");
  Plat_GetCommandArg("--x", 1, out, sizeof out);
  EXPECT_STREQ(out, "-x");  // only one leading character is dropped
  std::string longWord(5000, 'w');
  std::memset(out, 'X', sizeof out);
  Plat_GetCommandArg(longWord.c_str(), 1, out, sizeof out);
  EXPECT_EQ(std::strlen(out), sizeof out - 1);
  // For word 0 the test asks only that the result ends inside the buffer.
  Plat_GetCommandArg(line, 0, out, sizeof out);
  EXPECT_LT(std::strlen(out), sizeof out);
  // A word exactly as long as the buffer: cut to size - 1 with the terminator inside, and
  // nothing written past the buffer.
  char guarded[sizeof out + 4];
  // The call is told of 16 bytes, so the four behind them must keep their filler.
  std::memset(guarded, 'G', sizeof guarded);
  const std::string exact(sizeof out, 'e');
  // Once the slash is dropped, the word has exactly 16 characters, of which 15 fit beside the
  // terminator.
  Plat_GetCommandArg(("/" + exact + " next").c_str(), 1, guarded, sizeof out);
  EXPECT_EQ(std::string(guarded), std::string(sizeof out - 1, 'e'));
  EXPECT_EQ(std::string(guarded + sizeof out, 4), "GGGG");
  Plat_GetCommandArg(exact.c_str(), 1, guarded, sizeof out);
  EXPECT_EQ(guarded[sizeof out - 1], 0);
  EXPECT_EQ(std::string(guarded + sizeof out, 4), "GGGG");
}

TEST(PlatBinarySearch, FindsAndMisses) {
  static const int values[] = {1, 3, 5, 7, 9, 11};
  // The callback gets an index instead of an element, so the search itself never touches the
  // array.
  auto cmp = [](const void* key, std::int32_t index) -> std::int32_t {
    return *static_cast<const int*>(key) - values[index];
  };
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Plat_BinarySearch(&values[i], 6, cmp), i);
  int missing = 4;
  EXPECT_EQ(Plat_BinarySearch(&missing, 6, cmp), -1);
  EXPECT_EQ(Plat_BinarySearch(&values[0], 0, cmp), -1);
}

TEST(PlatCompareNames, NullsAndUnsignedBytes) {
  const char* a = "abc";
  const char* b = "\xA4\x40";
  const char* n = nullptr;
  // As a signed char 0xA4 would be negative and sort before 'a'.
  EXPECT_EQ(Plat_CompareNames(&a, &b), -1);  // 0xA4 sorts after 'a'
  EXPECT_EQ(Plat_CompareNames(&b, &a), 1);
  EXPECT_EQ(Plat_CompareNames(&a, &a), 0);
  // A null name, or a null pointer to one, answers 0 just as equal names do.
  EXPECT_EQ(Plat_CompareNames(&a, &n), 0);
  EXPECT_EQ(Plat_CompareNames(nullptr, &a), 0);
}

TEST(PlatText, XorSkipBomAndCodePages) {
  unsigned char buf[3] = {1, 2, 3};
  Plat_XorBytes(buf, 0xFF, 3);
  EXPECT_EQ(buf[0], 0xFE);
  EXPECT_EQ(buf[2], 0xFC);
  const unsigned char bom[] = {0xFF, 0xFE, 'A', 0};
  std::uint32_t len = 4;
  EXPECT_EQ(Plat_SkipUtf16Bom(bom, &len), bom + 2);
  EXPECT_EQ(len, 2u);
  len = 2;
  // Two bytes are the mark alone with no text behind it, which answers null.
  EXPECT_EQ(Plat_SkipUtf16Bom(bom, &len), nullptr);

  // The expected characters below are the Big5 reading of these bytes, so the code page has to be
  // set first.
  Plat_SetCodePage(0);
  char16_t* wide = nullptr;
  ASSERT_EQ(Plat_ToWide("\xA4\xA4\xA4\xE5", &wide), 3);  // two characters and the terminator
  EXPECT_EQ(wide[0], u'中');
  EXPECT_EQ(wide[1], u'文');
  char* narrow = nullptr;
  ASSERT_EQ(Plat_ToNarrow(wide, &narrow), 5);
  EXPECT_STREQ(narrow, "\xA4\xA4\xA4\xE5");
  // Both conversions allocate their result, and the caller releases it with Plat_Free.
  Plat_Free(wide);
  Plat_Free(narrow);
  EXPECT_EQ(Plat_ToWide(nullptr, &wide), 0);
  // A null source also resets the output, which would otherwise still point to the freed block.
  EXPECT_EQ(wide, nullptr);
}

TEST(PlatMemory, CounterMovesByBlockSize) {
  const std::int32_t before = Plat_GetAllocatedBytes();
  EXPECT_EQ(Plat_Free(nullptr), 0);
  EXPECT_EQ(Plat_GetAllocatedBytes(), before);
  void* p = Plat_Alloc(100);
  ASSERT_NE(p, nullptr);
  const std::int32_t afterAlloc = Plat_GetAllocatedBytes();
  // A block may be larger than what was asked for, so only a lower bound is certain until
  // everything is freed.
  EXPECT_GE(afterAlloc - before, 100);
  p = Plat_Realloc(p, 5000);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(Plat_GetAllocatedBytes() - before, 5000);
  EXPECT_NE(Plat_Free(p), 0);
  EXPECT_EQ(Plat_GetAllocatedBytes(), before);
}

// The address sanitizer stops the program on an impossible size rather than answering null.
#ifndef QV_TEST_ASAN
TEST(PlatMemory, FailureWithoutTextGivesNull) {
  Plat_SetOutOfMemoryText(nullptr);
  // The cast comes before the shift because 1 << 62 does not fit an int.
  EXPECT_EQ(Plat_Alloc(static_cast<std::size_t>(1) << 62), nullptr);
}
#endif

// The settings files' integers, as the client and the starter both read them.
TEST(OsLeadingInteger, Table) {
  // Unlike Plat_ParseInteger, this reader ignores text after the number, answers 0 without digits
  // and stops at the limits instead of wrapping. "0x10" gives 0 because reading ends at the x.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12},          {" \t-3", -3},        {"+7x", 7},          {"4 5", 4},
      {"", 0},             {"abc", 0},           {"-", 0},            {"2147483647", 2147483647},
      {"99999999999", 2147483647},               {"-99999999999", INT32_MIN}, {"0x10", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(os::LeadingInteger(text), value) << '"' << text << '"';
}

}  // namespace
