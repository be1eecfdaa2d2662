#pragma once
// The client's word lists: CStringNameTable numbers words from 1, keeps two integer values
// per word, finds a word's number and the first listed word inside a text. The dirty-name
// filter is one such list, read from Data\Name_Dirty.txt at boot and asked before a typed
// text goes out; the assistant keeps four more.
//
// With normalise on, words and searched texts are compared with ASCII letters lower-cased;
// Big5 double-byte characters (lead byte 0x81-0xFE) are kept whole, and a word is never
// found starting at the trail byte of a character of the text. Main thread only.

#include <cstdint>
#include <map>
#include <string>

class CStringNameTable {
 public:
  // Words of this many bytes or more are refused.
  static constexpr std::size_t kMaxWord = 10240;

  CStringNameTable() = default;
  virtual ~CStringNameTable() = default;

  void SetMode(std::uint32_t normalise) { normalise_ = normalise; }
  // 1 when added; 0 for a null or empty word, a word already present or one too long.
  std::int32_t Add(const char* word, std::int32_t first, std::int32_t second);
  // The word's number (index + 1), 0 when absent.
  std::int32_t Find(const char* word) const;
  // The number of the first listed word (in index order) that occurs inside the text; 0 none.
  std::int32_t FindInText(const char* text) const;
  void Clear();
  std::int32_t GetValue1(std::int32_t number) const;
  std::int32_t GetValue2(std::int32_t number) const;
  void SetValue1(std::int32_t number, std::int32_t value);
  void SetValue2(std::int32_t number, std::int32_t value);
  // Removes a present word; its index is reused by the next Add.
  void Remove(const char* word);
  // The stored (normalised) word of a number; null for 0 or a number without word.
  const char* GetWord(std::int32_t number) const;
  // The first number whose first value equals `value`, its word copied into `out` (at most
  // `outSize` bytes, cut on a character boundary); 0 when none.
  std::int32_t FindByValue1(std::int32_t value, char* out, std::size_t outSize) const;

  std::int32_t WordCount() const { return wordCount_; }
  std::int32_t Longest() const { return longest_; }

 private:
  std::string Key(const char* word) const;

  std::map<std::string, std::int32_t> wordToIndex_;
  std::map<std::int32_t, std::string> indexToWord_;
  std::map<std::int32_t, std::int32_t> value1_;
  std::map<std::int32_t, std::int32_t> value2_;
  std::int32_t nextIndex_ = 0;
  std::int32_t longest_ = 0;
  std::uint32_t normalise_ = 0;
  std::int32_t wordCount_ = 0;
};

// Lower-cases the ASCII letters of a Big5 text; double-byte characters stay as they are.
std::string Text_LowerBig5(const char* text);
// Position of the first occurrence of `word` in `text` that starts on a character boundary
// of the text, or npos.
std::size_t Text_FindBig5(const std::string& text, const std::string& word);

// Fills the dirty-name list from Data\Name_Dirty.txt (block "dirty_name", keys "item"); a
// missing file leaves the list as it is.
void Text_LoadDirtyNames();
// 1 when the dirty-name list exists and a listed word occurs in the text, else 0.
std::int32_t Text_ContainsDirtyWord(const char* text);
// The dirty-name list (null before Text_LoadDirtyNames), and back to no list (tests).
CStringNameTable* Text_GetDirtyNameTable();
void Text_ResetDirtyNamesForTests();
