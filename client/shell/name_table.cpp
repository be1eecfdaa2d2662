/*
 * Keeps lists of numbered words in maps that share one index: word to index, index to word, and
 * index to each of two values. Callers see index + 1, which leaves 0 free for "none". Add and the
 * lookups by word or text pass their input through Key, so both sides are normalised alike. One
 * such list, made on first load, holds the dirty names and answers Text_ContainsDirtyWord.
 */
#include "client/shell/name_table.h"

#include <cstring>
#include <memory>

#include "engine/resource/deftext.h"

const char* Win_Util_ResolveDataPath(const char* relative);

namespace {

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::string Text_LowerBig5(const char* text) {
  std::string out = text ? text : "";
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsLead(c) && i + 1 < out.size()) {
      ++i;  // the trail byte may look like a capital letter; it is not one
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

std::size_t Text_FindBig5(const std::string& text, const std::string& word) {
  if (word.empty() || word.size() > text.size()) return std::string::npos;
  const std::size_t last = text.size() - word.size();
  for (std::size_t i = 0; i <= last;) {
    // Compares only at character starts: in the bytes A4 41 the word "A" (41) is not found,
    // because the step from A4 is two bytes.
    if (std::memcmp(text.data() + i, word.data(), word.size()) == 0) return i;
    i += IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

std::string CStringNameTable::Key(const char* word) const {
  return normalise_ ? Text_LowerBig5(word) : std::string(word);
}

std::int32_t CStringNameTable::Add(const char* word, std::int32_t first, std::int32_t second) {
  if (!word || !*word) return 0;
  // The scan stops at kMaxWord, so an overlong word is refused without being read to its end.
  const std::size_t length = ::strnlen(word, kMaxWord);
  if (length >= kMaxWord) return 0;
  std::string key = Key(word);
  if (wordToIndex_.count(key)) return 0;
  const std::int32_t i = nextIndex_;
  wordToIndex_[key] = i;
  value1_[i] = first;
  value2_[i] = second;
  indexToWord_[i] = key;
  ++nextIndex_;
  ++wordCount_;
  // Only Clear lowers this again; Remove leaves it, so it is an upper bound after removals.
  if (static_cast<std::int32_t>(length) > longest_) longest_ = static_cast<std::int32_t>(length);
  // After a removal the freed index is taken first; later adds go on after the used ones.
  const std::int32_t count = static_cast<std::int32_t>(indexToWord_.size());
  // With words at 0, 1 and 2, removing index 1 makes the next Add fill 1; the loop then steps over
  // 2 and stops at 3. Without it the following Add would overwrite index 2.
  while (nextIndex_ < count) {
    auto it = indexToWord_.find(nextIndex_);
    if (it == indexToWord_.end() || it->second.empty()) break;
    ++nextIndex_;
  }
  return 1;
}

std::int32_t CStringNameTable::Find(const char* word) const {
  if (!word || !*word) return 0;
  auto it = wordToIndex_.find(Key(word));
  return it == wordToIndex_.end() ? 0 : it->second + 1;
}

std::int32_t CStringNameTable::FindInText(const char* text) const {
  if (!text || !*text) return 0;
  const std::string t = Key(text);
  for (const auto& [index, word] : indexToWord_) {
    // Remove leaves an empty entry behind, which must not count as a word.
    if (word.empty()) continue;
    if (Text_FindBig5(t, word) != std::string::npos) return index + 1;
  }
  return 0;
}

// The normalise mode survives; numbering starts again from 1.
void CStringNameTable::Clear() {
  wordToIndex_.clear();
  indexToWord_.clear();
  value1_.clear();
  value2_.clear();
  nextIndex_ = 0;
  longest_ = 0;
  wordCount_ = 0;
}

std::int32_t CStringNameTable::GetValue1(std::int32_t number) const {
  auto it = value1_.find(number - 1);
  // A result of 0 can mean an unknown number or a stored 0.
  return number == 0 || it == value1_.end() ? 0 : it->second;
}

std::int32_t CStringNameTable::GetValue2(std::int32_t number) const {
  auto it = value2_.find(number - 1);
  return number == 0 || it == value2_.end() ? 0 : it->second;
}

void CStringNameTable::SetValue1(std::int32_t number, std::int32_t value) {
  auto it = value1_.find(number - 1);
  // Only existing entries are written, so no value can appear for an index without a word.
  if (number != 0 && it != value1_.end()) it->second = value;
}

void CStringNameTable::SetValue2(std::int32_t number, std::int32_t value) {
  auto it = value2_.find(number - 1);
  if (number != 0 && it != value2_.end()) it->second = value;
}

void CStringNameTable::Remove(const char* word) {
  if (!word || !*word) return;
  auto it = wordToIndex_.find(Key(word));
  if (it == wordToIndex_.end()) return;
  const std::int32_t i = it->second;
  wordToIndex_.erase(it);
  value1_.erase(i);
  value2_.erase(i);
  // The entry is emptied, not erased, so that the map's size still bounds the search for a free
  // index in Add.
  indexToWord_[i].clear();
  if (wordCount_ > 0) --wordCount_;
  // Keeps the lowest free index: after removing 3 and then 1, the next Add takes 1.
  if (i < nextIndex_) nextIndex_ = i;
}

const char* CStringNameTable::GetWord(std::int32_t number) const {
  auto it = indexToWord_.find(number - 1);
  if (number == 0 || it == indexToWord_.end() || it->second.empty()) return nullptr;
  // The pointer is into the table and holds until this word is removed or the table is cleared or
  // destroyed.
  return it->second.c_str();
}

std::int32_t CStringNameTable::FindByValue1(std::int32_t value, char* out,
                                            std::size_t outSize) const {
  for (const auto& [index, v] : value1_) {
    if (v != value) continue;
    if (out && outSize) {
      const std::string& w = indexToWord_.at(index);
      std::size_t n = 0;
      while (n < w.size()) {
        std::size_t step = IsLead(static_cast<unsigned char>(w[n])) && n + 1 < w.size() ? 2 : 1;
        // One byte is kept for the terminator: with outSize 4, a word of two double-byte
        // characters is cut to the first one.
        if (n + step > outSize - 1) break;
        n += step;
      }
      std::memcpy(out, w.data(), n);
      out[n] = 0;
    }
    return index + 1;
  }
  return 0;
}

namespace {
std::unique_ptr<CStringNameTable>& DirtyNames() {
  static std::unique_ptr<CStringNameTable> table;
  return table;
}
}  // namespace

void Text_LoadDirtyNames() {
  auto& table = DirtyNames();
  if (!table) table = std::make_unique<CStringNameTable>();
  // The mode must be set before the first Add, since keys are stored normalised.
  table->SetMode(1);
  if (!Res_LoadText(Win_Util_ResolveDataPath("Data\\Name_Dirty.txt"))) return;
  const DefinitionBlock block = Res_FindBlock("dirty_name", 0);
  if (block) {
    char word[1024];
    // Items are read from number 0 up to the first missing one; loading again adds to the list,
    // and Add refuses words already there.
    for (std::int32_t n = 0; Res_GetValue("item", n, block, word); ++n) table->Add(word, 0, 0);
  }
  Res_FreeTexts();
}

std::int32_t Text_ContainsDirtyWord(const char* text) {
  const auto& table = DirtyNames();
  return table && table->FindInText(text) ? 1 : 0;
}

CStringNameTable* Text_GetDirtyNameTable() { return DirtyNames().get(); }
void Text_ResetDirtyNamesForTests() { DirtyNames().reset(); }
