/*
 * Checks the definition-text database, in which texts become a list of blocks and keys that
 * callers find by name and read as strings or numbers. The table tests feed small texts to the
 * dumper or the number parser, while the fixture tests load through Res_AddText or Res_LoadText
 * and then query with block handles. Loaded texts, defines and the include directory are state
 * shared by the whole process, and later texts add to earlier ones. A test therefore has to start
 * from freed texts and look its handles up after loading.
 */
#include "engine/resource/deftext.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/deftext/deftext_dump.h"
#include "tools/pak/pak_tool.h"

namespace {

// The database outlives a test, so it is emptied on both sides: before, in case another test in
// the process left texts behind, and after, so that none of these texts leak out. Archives are
// closed as well, because one test mounts a pak from the temporary directory.
class DefTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Res_FreeTexts();
    Res_SetIncludeDir("");
  }
  void TearDown() override {
    Res_FreeTexts();
    Res_SetIncludeDir("");
    Pak_CloseAllArchives();
  }
  std::string Path(const std::string& rel) const { return (dir_.path() / rel).string(); }
  qvtest::TempDir dir_;
};

// The dump writes a block as [name] and a key as key=value, one to a line, so blanks, comments and
// separators dropped by the parser show up as differences between the two strings. Order and
// repeats must survive.
TEST(DefTextSyntax, CasesDumpAsExpected) {
  struct Case {
    const char* what;
    const char* text;
    const char* dump;
  };
  const Case cases[] = {
      {"block and key", "[A]\nk=v\n", "[A]\nk=v\n"},
      {"key alone", "[A]\nk\n", "[A]\nk=\n"},
      {"key and equals only", "[A]\nk =\n", "[A]\nk=\n"},
      {"key and comment", "[A]\nk ; note\n", "[A]\nk=\n"},
      {"key and slash comment", "[A]\nk// note\n", "[A]\nk=\n"},
      {"two words and comment", "[A]\nk = two words   ; c\n", "[A]\nk=two words\n"},
      {"two words and slash comment", "[A]\nk = two words  // c\n", "[A]\nk=two words\n"},
      {"colon slash slash kept", "[A]\nurl = http://x.y/z // c\n", "[A]\nurl=http://x.y/z\n"},
      {"value may begin with //", "[A]\nk = //start\n", "[A]\nk=//start\n"},
      {"blanks only", "[A]\nk v\n", "[A]\nk=v\n"},
      {"several equals", "[A]\nk == = v\n", "[A]\nk=v\n"},
      {"tabs", "[A]\nk\t=\tv\tw\t\n", "[A]\nk=v\tw\n"},
      {"CR LF lines", "[A]\r\nk=v\r\nj=w\r\n", "[A]\nk=v\nj=w\n"},
      {"semicolon ends value", "[A]\nk=v;x\n", "[A]\nk=v\n"},
      {"comment lines", "; c\n// c\n  [A]\n\n\t; c\n", "[A]\n"},
      {"block name keeps blanks", "[ A B ]\n", "[ A B ]\n"},
      {"block name ends at =", "[A=B]\nk=1\n", "[A]\nk=1\n"},
      {"rest of block line ignored", "[A] k=1\nj=2\n", "[A]\nj=2\n"},
      {"define in loaded text is a key", "[A]\n#define X 5\n", "[A]\nX=5\n"},
      {"define word any case", "[A]\n#DeFiNe Y  0x10 \n", "[A]\nY=0x10\n"},
      {"define alone ignored", "[A]\n#define\nk=1\n", "[A]\nk=1\n"},
      {"other directive is a key", "[A]\n#include none.h\n", "[A]\ninclude=none.h\n"},
      {"keys before any block", "top=1\nnext=2\n[A]\nk=v\n", "top=1\nnext=2\n[A]\nk=v\n"},
      {"repeated keys and blocks", "[A]\nk=1\nk=2\n[A]\nk=3\n", "[A]\nk=1\nk=2\n[A]\nk=3\n"},
      {"empty text", "", ""},
      {"no final newline", "[A]\nk=v", "[A]\nk=v\n"},
      {"value cut at CR", "[A]\nk=v\rjunk\nj=w\n", "[A]\nk=v\nj=w\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(deftext::DumpText(c.text), c.dump) << c.what;
}

TEST(DefTextNumbers, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // The signs work on the number read after them: "~-1" complements 1 to -2 and then negates that
  // to 2. An empty string or a bare minus is a valid zero, but "0x" without digits fails. Too
  // large a number sticks at 0xFFFFFFFF, which is -1 as a signed value; wrapping would have turned
  // 99999999999 into 1215752191.
  const Case cases[] = {
      {"0", true, 0},        {"", true, 0},          {"42", true, 42},      {"-7", true, -7},
      {"~0", true, -1},      {"-0x10", true, -16},   {"0x1F", true, 31},    {"0XfF", true, 255},
      {"~-1", true, 2},      {"0x", false, 0},       {"12 ", false, 0},     {"1a", false, 0},
      {"abc", false, 0},     {"-", true, 0},         {"4294967295", true, -1}, {"99999999999", true, -1},
      {"0x80000000", true, INT32_MIN},
  };
  for (const Case& c : cases) {
    // No row expects 12345, so finding it afterwards proves that a refused text leaves the
    // caller's variable untouched.
    std::int32_t out = 12345;
    EXPECT_EQ(Res_ParseNumber(c.text, &out), c.ok ? 1 : 0) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
}

TEST_F(DefTextTest, WalkingBlocksAndKeys) {
  const std::string text =
      "[item]\ncode=1\nname=Sword\nlist=1\nlist=2\nlist=3\n"
      "[other]\nx=1\n"
      "[ITEM]\ncode=2\n";
  ASSERT_EQ(Res_AddText(text.data(), static_cast<std::int32_t>(text.size())), 1);
  // Block numbers count from 1, and 0 or a negative number is taken as 1, so the next two lookups
  // must give the same handle.
  const DefinitionBlock first = Res_FindBlock("Item", 1);
  ASSERT_NE(first, 0);
  EXPECT_EQ(Res_FindBlock("item", 0), first);
  EXPECT_EQ(Res_FindBlock("item", -3), first);
  const DefinitionBlock second = Res_NextBlock("item", first);
  EXPECT_EQ(Res_FindBlock("item", 2), second);
  EXPECT_EQ(Res_NextBlock("item", second), 0);
  EXPECT_EQ(Res_FindBlock("item", 3), 0);
  // Counting starts at the given block and includes it: from the first item there are two of that
  // name, from the second only one. A null name matches any block, which adds [other] and makes
  // three.
  EXPECT_EQ(Res_CountBlocks("ITEM", first), 2);
  EXPECT_EQ(Res_CountBlocks("item", second), 1);
  EXPECT_EQ(Res_CountBlocks(nullptr, first), 3);
  EXPECT_EQ(Res_CountKeys("list", first), 3);
  // A null key name counts the keys of this block only: code, name and three times list. The walk
  // stops at the next block header.
  EXPECT_EQ(Res_CountKeys(nullptr, first), 5);
  EXPECT_STREQ(Res_GetValue("LIST", 0, first), "1");
  EXPECT_STREQ(Res_GetValue("list", 3, first), "3");
  EXPECT_EQ(Res_GetValue("list", 4, first), nullptr);
  // With a null name the number is the position among all the keys, so 2 is the name line after
  // code.
  EXPECT_STREQ(Res_GetValue(nullptr, 2, first), "Sword");
  EXPECT_EQ(Res_GetValue("code", 1, 0), nullptr);
  EXPECT_EQ(Res_GetValue("code", 1, 12345), nullptr);  // not a node handle
  std::int32_t n = 0;
  EXPECT_EQ(Res_GetNumber("code", 1, second, &n), 1);
  EXPECT_EQ(n, 2);
  // "Sword" is not a number, so the call gives 0 and n keeps the 2 from the read before it.
  EXPECT_EQ(Res_GetNumber("name", 1, first, &n), 0);
  EXPECT_EQ(n, 2);
  // Names are compared without trimming, so a leading blank makes it a different name.
  EXPECT_EQ(Res_FindBlock(" item", 1), 0);
}

TEST_F(DefTextTest, CopiesAreBoundedAndNeverSplitDoubleByteCharacters) {
  // "AB" then two Big5 characters (lead 0xA4), nine bytes of value in all... and a long value.
  const std::string text = "[A]\nk=AB\xA4\x40\xA4\x41Z\nlong=" + std::string(300, '7') + "\n";
  Res_AddText(text.data(), static_cast<std::int32_t>(text.size()));
  const DefinitionBlock a = Res_FindBlock("A", 1);
  char small[4];
  // Filling the buffer first means the string comparison passes only if the copy writes its own
  // terminator.
  std::memset(small, 'x', sizeof small);
  EXPECT_NE(Res_GetValue("k", 1, a, small), nullptr);
  EXPECT_STREQ(small, "AB");  // the double-byte character would not fit whole
  // Five bytes leave four for text: "AB" and one whole two-byte character fit exactly. With four
  // bytes there is room for three, and the copy stops after "AB" instead of storing a lone lead
  // byte.
  char five[5];
  Res_GetValue("k", 1, a, five);
  EXPECT_STREQ(five, "AB\xA4\x40");
  std::int32_t n = 5;
  EXPECT_EQ(Res_GetNumber("long", 1, a, &n), 0);  // longer than a number can be
  EXPECT_EQ(n, 5);
}

TEST_F(DefTextTest, IncludesGiveDefinesAndDefinesNeverNest) {
  // In an included text a plain "BAR 0x20" line defines a name just as a #define line does, and a
  // block header does not stop the lines below it from counting.
  dir_.Write("defs.h", "#define FOO 12\nBAR 0x20\nLONG " + std::string(600, '1') +
                           "\nCHAIN FOO\n[IGNORED]\nBAZ=abc\n#include more.h\n");
  dir_.Write("more.h", "MORE 1\n");
  dir_.Write("main.txt", "#include defs.h\n#include missing.h\n[A]\nn=FOO\nm=bar\nb=BAZ\nl=LONG\nc=CHAIN\nx=#define\n");
  // The load still answers 1 although missing.h does not exist, so an include that cannot be found
  // is no failure of the main text.
  ASSERT_EQ(Res_LoadText(Path("main.txt").c_str()), 1);
  const DefinitionBlock a = Res_FindBlock("A", 1);
  ASSERT_NE(a, 0);
  std::int32_t v = 0;
  EXPECT_EQ(Res_GetNumber("n", 1, a, &v), 1);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(Res_GetNumber("m", 1, a, &v), 1);  // define names ignore case
  EXPECT_EQ(v, 32);
  char baz[8];
  EXPECT_EQ(Res_LookupDefine(baz, "BAZ"), 1);  // keys below an included block are defines too
  EXPECT_STREQ(baz, "abc");
  EXPECT_EQ(Res_GetNumber("b", 1, a, &v), 0);  // but "abc" is no number
  EXPECT_EQ(Res_GetNumber("l", 1, a, &v), 0);  // a define longer than 511 bytes is no number
  EXPECT_EQ(Res_GetNumber("c", 1, a, &v), 0);  // defines are not followed further
  // more.h does exist on disk, so the 0 shows that the include line inside defs.h was not
  // followed.
  EXPECT_EQ(Res_EvalNumber("MORE", &v), 0);    // includes do not nest
  char buf[16];
  EXPECT_EQ(Res_LookupDefine(buf, "foo"), 1);
  EXPECT_STREQ(buf, "12");
  EXPECT_EQ(Res_LookupDefine(buf, "NOPE"), 0);
}

TEST_F(DefTextTest, AnIncludedTextOfOneByteIsTakenWhole) {
  // Fewer than two bytes make a main text empty, but an included text is appended as it is.
  dir_.Write("one.h", "Q");
  dir_.Write("main.txt", "#include one.h\n[A]\nq=1\n");
  ASSERT_EQ(Res_LoadText(Path("main.txt").c_str()), 1);
  char buf[16] = "unchanged";
  // The lookup succeeds with an empty value, and the old buffer content makes it visible that the
  // empty string was really written.
  EXPECT_EQ(Res_LookupDefine(buf, "Q"), 1);
  EXPECT_STREQ(buf, "");
  Res_FreeTexts();
  dir_.Write("tiny.txt", "[");
  ASSERT_EQ(Res_LoadText(Path("tiny.txt").c_str()), 1);
  // The one-byte main text loads with result 1 but adds no node, so even a search for an empty
  // name finds no block.
  EXPECT_EQ(Res_FindBlock("", 1), 0);
}

TEST_F(DefTextTest, DefineInLoadedTextIsOnlyAKey) {
  const std::string text = "[A]\n#define X 5\n";
  Res_AddText(text.data(), static_cast<std::int32_t>(text.size()));
  std::int32_t v = 0;
  // Only included texts feed the define table. The same line in a loaded text is stored as key X
  // with value 5, which the next check reads back.
  EXPECT_EQ(Res_EvalNumber("X", &v), 0);
  EXPECT_STREQ(Res_GetValue("x", 1, Res_FindBlock("A", 1)), "5");
}

TEST_F(DefTextTest, KeysOfALaterFileJoinTheLastBlockAndMissingFilesChangeNothing) {
  dir_.Write("one.txt", "[A]\nk=1\n");
  dir_.Write("two.txt", "j=2\n[B]\nm=3\n");
  dir_.Write("empty.txt", "");
  ASSERT_EQ(Res_LoadText(Path("one.txt").c_str()), 1);
  ASSERT_EQ(Res_LoadText(Path("two.txt").c_str()), 1);
  EXPECT_EQ(Res_LoadText(Path("empty.txt").c_str()), 1);
  const std::string before = deftext::DumpDatabase();
  // j=2 stands before any header in the second file, so it lands under [A], the last block of the
  // first file. The empty file adds no line but still counts as loaded.
  EXPECT_EQ(before, "[A]\nk=1\nj=2\n[B]\nm=3\n");
  EXPECT_EQ(Res_LoadText(Path("absent.txt").c_str()), 0);
  EXPECT_EQ(deftext::DumpDatabase(), before);
}

TEST_F(DefTextTest, FirstByteOfTheFirstTextIsKept) {
  const std::string text = "key=v\n[A]\n";
  Res_AddText(text.data(), static_cast<std::int32_t>(text.size()));
  EXPECT_EQ(deftext::DumpDatabase(), "key=v\n[A]\n");
  // Handle 1 is the first node, so 0 stays free to mean "not found".
  EXPECT_EQ(Res_FindBlock("key", 1), 1);  // the first node is compared even when it is a key
}

TEST_F(DefTextTest, TextsEndedByZeroBytesAndNextBlockFromTheStart) {
  // Callers hand over buffers that end in two zero bytes, counted in the length.
  std::string text = "[SERVER]\nname=one\n[SERVER]\nname=two";
  text.append(2, '\0');
  ASSERT_EQ(Res_AddText(text.data(), static_cast<std::int32_t>(text.size())), 1);
  // Handle 0 makes the count start at the beginning of the database.
  EXPECT_EQ(Res_CountBlocks("server", 0), 2);
  const DefinitionBlock first = Res_FindBlock("SERVER", 1);
  EXPECT_STREQ(Res_GetValue("name", 1, Res_NextBlock("SERVER", first)), "two");
  EXPECT_EQ(Res_NextBlock("SERVER", 0), Res_FindBlock("SERVER", 2));  // handle 0: after the first node
  // The value "two" runs straight into the zero bytes; they must end the text without producing
  // another key.
  EXPECT_EQ(Res_CountKeys(nullptr, Res_FindBlock("SERVER", 2)), 1);
  EXPECT_EQ(Res_AddText("", 0), 1);
}

TEST_F(DefTextTest, SaveAndRestoreSetADatabaseAside) {
  const std::string one = "[ONE]\n";
  const std::string two = "[TWO]\n";
  Res_AddText(one.data(), static_cast<std::int32_t>(one.size()));
  Res_SaveTexts();
  // Saving leaves an empty database behind, so texts loaded from here on do not mix with the saved
  // ones.
  EXPECT_EQ(Res_FindBlock("ONE", 1), 0);
  Res_AddText(two.data(), static_cast<std::int32_t>(two.size()));
  EXPECT_NE(Res_FindBlock("TWO", 1), 0);
  Res_RestoreTexts();
  EXPECT_NE(Res_FindBlock("ONE", 1), 0);
  // Restoring replaces the current texts instead of merging them, and [TWO] is gone.
  EXPECT_EQ(Res_FindBlock("TWO", 1), 0);
}

TEST_F(DefTextTest, TextsAndIncludesComeFromTheArchives) {
  const std::string pak = Path("data.pak");
  ASSERT_EQ(paktool::BuildArchive(pak,
                                  {{"DATA\\ITEM.TXT", "#include consts.h\n[item]\ncode=SWORD\n", false},
                                   {"DATA\\CONSTS.H", "#define SWORD 77\n", false}},
                                  {}),
            "");
  // The archive has to be mounted before the load, because both the text and its include are
  // looked up at that moment.
  ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
  Res_SetIncludeDir("@:\\DATA\\");
  dir_.Write("elsewhere.txt", "");
  // The entry is stored as DATA\ITEM.TXT; the lower-case name with the other prefix must reach it
  // too. SWORD then resolves through the include directory, which also points into the archive.
  ASSERT_EQ(Res_LoadText("#:\\data\\item.txt"), 1);
  std::int32_t v = 0;
  EXPECT_EQ(Res_GetNumber("code", 1, Res_FindBlock("item", 1), &v), 1);
  EXPECT_EQ(v, 77);
}

// Key searches in any order (in turn, backwards, skipping, any name, names in other cases, other
// blocks between) find what a search from each block's first key finds, also after later texts
// add keys to the last block and after the texts are set aside and back.
TEST_F(DefTextTest, KeySearchesInAnyOrderFindTheNthKeyOfTheBlock) {
  const char* names[] = {"item", "code", "ITEM", "name"};
  // The fixed seed makes a failing sequence repeat on the next run.
  std::mt19937 rng(7);
  // Holds the expected content, one list of pairs per block in text order, as a plain model to
  // compare the database with.
  std::vector<std::vector<std::pair<std::string, std::string>>> blocks(3);
  std::string text;
  auto addKeys = [&](std::size_t b, int count) {
    std::string part;
    for (int i = 0; i < count; ++i) {
      const std::string key = names[rng() % 4];
      const std::string value = "v" + std::to_string(b) + "_" + std::to_string(blocks[b].size());
      // The value holds block and position, such as v1_0, so a wrong key shows up even where names
      // repeat.
      blocks[b].push_back({key, value});
      part += key + "=" + value + "\n";
    }
    return part;
  };
  for (std::size_t b = 0; b < blocks.size(); ++b) text += "[B" + std::to_string(b) + "]\n" + addKeys(b, 40);
  ASSERT_EQ(Res_AddText(text.data(), static_cast<std::int32_t>(text.size())), 1);

  // The n-th key of that name (any name for null), as a search from the first key finds it.
  auto expected = [&](std::size_t b, const char* key, int n) -> const char* {
    for (const auto& [k, v] : blocks[b])
      if ((key == nullptr || strcasecmp(k.c_str(), key) == 0) && --n == 0) return v.c_str();
    return nullptr;
  };
  auto check = [&](int rounds) {
    for (int round = 0; round < rounds; ++round) {
      const std::size_t b = rng() % blocks.size();
      const DefinitionBlock block = Res_FindBlock(("B" + std::to_string(b)).c_str(), 1);
      ASSERT_NE(block, 0);
      const char* key = rng() % 6 == 0 ? nullptr : names[rng() % 4];
      // Starts reach 44 while a block begins with 40 keys, so some searches run off the end and
      // must give null.
      const int start = static_cast<int>(rng() % 45);
      const int step = static_cast<int>(rng() % 3) - 1;
      // A step of -1 walks backwards, 1 walks in turn, and 0 is turned into 2 to skip keys.
      // Walking back from 2 asks for 2, 1 and 0; since 0 reads as the first key, the model is
      // asked for 1 instead.
      for (int n = start, i = 0; i < 8 && n >= 0; ++i, n += step == 0 ? 2 : step) {
        const char* want = expected(b, key, n < 1 ? 1 : n);
        const char* got = Res_GetValue(key, n, block);
        SCOPED_TRACE(testing::Message() << "block " << b << " key " << (key ? key : "(any)") << " n " << n);
        // A fatal assertion returns from the enclosing function, so it needs a lambda without a
        // result and ends only this check, not the test.
        ASSERT_EQ(got == nullptr, want == nullptr);
        if (want != nullptr) {
          EXPECT_STREQ(got, want);
        }
      }
    }
  };
  check(300);
  // The new text has no header, so its keys join the last block, B2, and the model must extend
  // list 2 to match.
  const std::string more = addKeys(2, 20);
  ASSERT_EQ(Res_AddText(more.data(), static_cast<std::int32_t>(more.size())), 1);
  check(300);
  Res_SaveTexts();
  EXPECT_EQ(Res_GetValue("item", 1, Res_FindBlock("B0", 1)), nullptr);
  Res_RestoreTexts();
  check(300);
}

}  // namespace
