/*
 * Checks the word table, the Big5 helpers under it and the dirty-name list built on it. Words get
 * numbers from 1, and 0 stands for "not found" or "not added". With mode 1 set, words and searched
 * text match without regard to the case of single-byte letters, while double-byte characters stay
 * whole. The dirty-name tests work on global state and the current folder, so their fixture resets
 * both around each test.
 */
#include "client/shell/name_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

TEST(NameTable, NumbersAndNormalising) {
  CStringNameTable t;
  t.SetMode(1);
  EXPECT_EQ(t.Add("Apple", 5, 6), 1);
  EXPECT_EQ(t.Add("pear", 0, 0), 1);
  EXPECT_EQ(t.Add("APPLE", 0, 0), 0);  // already present once lower-cased
  EXPECT_EQ(t.Add("", 0, 0), 0);
  EXPECT_EQ(t.Add(nullptr, 0, 0), 0);
  // A word of kMaxWord bytes is already too long.
  EXPECT_EQ(t.Add(std::string(CStringNameTable::kMaxWord, 'x').c_str(), 0, 0), 0);
  EXPECT_EQ(t.Find("apple"), 1);
  EXPECT_EQ(t.Find("PEAR"), 2);
  EXPECT_EQ(t.Find("plum"), 0);
  EXPECT_EQ(t.Find(""), 0);
  EXPECT_EQ(t.GetValue1(1), 5);
  EXPECT_EQ(t.GetValue2(1), 6);
  EXPECT_EQ(t.GetValue1(0), 0);
  EXPECT_EQ(t.GetValue1(9), 0);
  t.SetValue1(2, 44);
  t.SetValue1(9, 44);  // no such number: nothing
  char word[8];
  // Only number 2 carries 44, as the call for number 9 changed nothing.
  EXPECT_EQ(t.FindByValue1(44, word, sizeof word), 2);
  EXPECT_STREQ(word, "pear");
  EXPECT_STREQ(t.GetWord(1), "apple");
  EXPECT_EQ(t.GetWord(3), nullptr);

  // Removing frees the index for the next word; later adds continue after the used ones.
  t.Remove("APPLE");
  EXPECT_EQ(t.Find("apple"), 0);
  EXPECT_EQ(t.GetWord(1), nullptr);
  EXPECT_EQ(t.WordCount(), 1);
  EXPECT_EQ(t.Add("plum", 0, 0), 1);
  EXPECT_EQ(t.Find("plum"), 1);
  // Number 1 was just refilled by "plum" and 2 is still "pear", so "fig" gets 3.
  EXPECT_EQ(t.Add("fig", 0, 0), 1);
  EXPECT_EQ(t.Find("fig"), 3);

  t.Clear();
  EXPECT_EQ(t.Add("kiwi", 0, 0), 1);
  EXPECT_EQ(t.Find("kiwi"), 1);
}

TEST(NameTable, WithoutNormaliseCaseMatters) {
  CStringNameTable t;
  t.Add("Abc", 0, 0);
  EXPECT_EQ(t.Find("abc"), 0);
  EXPECT_EQ(t.Find("Abc"), 1);
}

// Big5 texts: 0xA4 0x48 is one character ("H" as its trail byte), 0xA7 0x41 another.
TEST(NameTable, FindInTextKeepsToCharacterBoundaries) {
  CStringNameTable t;
  t.SetMode(1);
  t.Add("bad", 0, 0);              // 1
  t.Add("\x48\xA7", 0, 0);         // 2: straddles two double-byte characters
  t.Add("\xA7\x41", 0, 0);         // 3: one whole character
  t.Add("h", 0, 0);                // 4: a lone letter
  // Each text is searched for all four words at once, and want is the number of the word found. In
  // "\xA4\x48" the second byte equals "H", yet word 4 must not match, because that byte belongs to
  // the character begun by 0xA4.
  struct Case {
    const char* name;
    std::string text;
    std::int32_t want;
  } cases[] = {
      {"plain word in capitals", "a BAD day", 1},
      {"lowest number wins", "h and bad", 1},
      {"whole character", "x\xA7\x41y", 3},
      {"no match across two characters", "\xA4\x48\xA7\x41", 3},
      {"trail byte is not a letter", "\xA4\x48", 0},
      {"trail byte not lower-cased", "\xA4\x48\xA4\x48", 0},
      {"letter after a character", "\xA4\x48h", 4},
      {"lone lead byte at the end", "zz\xA7", 0},
      {"empty text", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.FindInText(c.text.c_str()), c.want) << c.name;
  EXPECT_EQ(t.FindInText(nullptr), 0);
}

TEST(NameTable, LowerBig5KeepsDoubleByteCharacters) {
  EXPECT_EQ(Text_LowerBig5("AbC\xA4\x41Z"), "abc\xA4\x41z");
  // The bytes 41 41 do occur at offset 1, but that is the trail byte of the first character, so
  // only the single letter at offset 2 can be found.
  EXPECT_EQ(Text_FindBig5("\xA4\x41\x41", "\x41\x41"), std::string::npos);
  EXPECT_EQ(Text_FindBig5("\xA4\x41\x41", "\x41"), 2u);
}

class DirtyNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path());
    // Runs after each change of the current folder, here and in TearDown, so the platform's
    // directories follow it.
    Plat_InitDirectories();
    Text_ResetDirtyNamesForTests();
  }
  void TearDown() override {
    Text_ResetDirtyNamesForTests();
    std::filesystem::current_path(old_);
    Plat_InitDirectories();
  }
  qvtest::TempDir tmp_;
  std::filesystem::path old_;
};

TEST_F(DirtyNamesTest, ListFromTheDataFile) {
  EXPECT_EQ(Text_ContainsDirtyWord("anything"), 0);  // before loading
  tmp_.Write("Data/Name_Dirty.txt",
             "[dirty_name]\nitem = Rude\nitem = \xA4\x48\xA4\x48\nitem = rude\n[other]\nitem = fine\n");
  Text_LoadDirtyNames();
  ASSERT_NE(Text_GetDirtyNameTable(), nullptr);
  EXPECT_EQ(Text_GetDirtyNameTable()->WordCount(), 2);  // the duplicate is ignored
  EXPECT_EQ(Text_ContainsDirtyWord("so RUDE"), 1);
  EXPECT_EQ(Text_ContainsDirtyWord("x\xA4\x48\xA4\x48y"), 1);
  // The text splits into A5 A4, 48 and A4 48, so the listed word's bytes start inside the first
  // character.
  EXPECT_EQ(Text_ContainsDirtyWord("\xA5\xA4\x48\xA4\x48"), 0);  // shifted by a trail byte
  EXPECT_EQ(Text_ContainsDirtyWord("fine"), 0);
  EXPECT_EQ(Text_ContainsDirtyWord(""), 0);
}

TEST_F(DirtyNamesTest, MissingFileListsNothing) {
  Text_LoadDirtyNames();
  ASSERT_NE(Text_GetDirtyNameTable(), nullptr);
  EXPECT_EQ(Text_ContainsDirtyWord("rude"), 0);
}

}  // namespace
