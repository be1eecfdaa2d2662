#pragma once
// Reading record tables from definition texts: the one kit every table loader uses.
//
// - Value readers: a value text becomes a number (a number or numeric #define, else a
//   sound-effect file name, else a dotted shape file name, else problem 206 and the default);
//   comma lists, ranges and OR lists; the C-style `Tbl_*` names the rest of the client calls.
// - One problem sink: every problem a load raises (206, 209, 210, 211) goes through it, with
//   the file being read; the default sink is the client's problem report, tests and tools
//   install a collecting one.
// - `DefTextScope` opens one table file for the length of a load and drops the database when
//   it ends; `BlockRef` reads the keys of one block with the readers above.
//
// Everything is bounded: lists never store past the caller's span, texts are cut on a Big5
// character boundary, and nothing keeps a pointer into the database past the scope.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/deftext.h"

// ---- problems --------------------------------------------------------------------------

namespace tbl_problem {
inline constexpr std::int32_t kBadValue = 206;     // not a number, define, sound or shape name
inline constexpr std::int32_t kBadList = 209;      // list too long/short, no comma, bad value
inline constexpr std::int32_t kIdOutOfRange = 210; // id of an id list outside 1..count
inline constexpr std::int32_t kIdTwice = 211;      // id of an id list given twice
}  // namespace tbl_problem

struct TableProblem {
  std::int32_t number;
  std::string file;  // the file being read ("" outside a load)
  std::string text;  // the offending text (or block name)
  std::int32_t id;   // the id or position, when hasId
  bool hasId;
};
using TableProblemSink = std::function<void(const TableProblem&)>;

// Installs a sink (an empty function restores the client's problem report).
void Tbl_SetProblemSink(TableProblemSink sink);
void Tbl_ReportProblem(std::int32_t number, std::string_view text);
void Tbl_ReportProblemWithId(std::int32_t number, std::string_view text, std::int32_t id);
// The file that problems name; set by DefTextScope for the length of a load.
void Tbl_SetCurrentFile(const char* path);
const char* Tbl_GetCurrentFile();

// ---- value readers ---------------------------------------------------------------------

std::int32_t Tbl_ParseValue(const char* text, std::int32_t defaultValue);
std::int32_t Tbl_GetInt(const char* key, std::int32_t n, DefinitionBlock block, std::int32_t defaultValue);
// OR of the comma-separated values (empty parts skipped). A null text goes on with the text
// the last Tbl_ParseOrList / Tbl_ParseRange call was given.
std::int32_t Tbl_ParseOrList(const char* text);
// Two values a, b: (min << 16) + (max & 0xFFFF); one value a: (a << 16) + (a & 0xFFFF); none:
// the default. A null text goes on as for Tbl_ParseOrList.
std::int32_t Tbl_ParseRange(const char* text, std::int32_t defaultValue);
std::int32_t Tbl_PackRange(std::int32_t a, std::int32_t b);
std::int32_t Tbl_GetRange(const char* key, std::int32_t n, DefinitionBlock block, std::int32_t defaultValue);
// Values of the key in the first block of that name; 0 when there is no such block.
std::int32_t Tbl_CountBlockKeys(const char* blockName, const char* key);
// Splits a comma list, empty parts reading 0. At most `limit` values are stored (0: as many
// as `out` holds); more parts than that report 209 with the whole text, and the last stored
// value is read from its own part. Returns the number of values stored.
std::int32_t Tbl_SplitIntList(const char* text, std::span<std::int32_t> out, std::int32_t limit);
// The same, but fewer than `limit` parts report 209 with the last part read; more parts are
// not reported. The text is not changed.
std::int32_t Tbl_SplitIntListExact(const char* text, std::span<std::int32_t> out, std::int32_t limit);
// "name, v1, v2 ...": copies the name (cut to the buffer, zero-filled), zeroes `values`, fills
// up to values.size() of them; the number of values, 0 when the text holds no comma.
std::int32_t Tbl_SplitNameValues(const char* text, std::span<char> name, std::span<std::int32_t> values);
std::int32_t Tbl_Identity(std::int32_t x);
// The text id the text lookup looked up last.
std::int32_t Tbl_GetLastTextId();

// ---- id lists ------------------------------------------------------------------------
//
// Lines "id, rest" read from the values of a key in the first block of a name. One walk serves
// every id list of the client (the error catalogue, the text tables, the shape-table scripts):
// - a value without a comma is problem 209 (the value and its 1-based position);
// - the id is a plain integer (leading blanks, "-", decimal or "0x"), or with `valueIds` read
//   with Tbl_ParseValue; an id outside 1..count is problem 210 (the value and the id); a count
//   of 0 takes every id (an id that is no number is then 0);
// - an id given before is problem 211 (the block name and the id), and the later line wins.
struct IdLineRules {
  std::int32_t count = 0;
  bool valueIds = false;
};
using IdSeenFn = std::function<bool(std::int32_t id)>;
// Takes one accepted line; false stops the walk (a full area).
using IdLineFn = std::function<bool(std::int32_t id, const char* rest, std::int32_t position)>;
// The number of lines taken.
std::int32_t Tbl_ReadIdLines(const char* blockName, const char* key, const IdLineRules& rules, const IdSeenFn& seen,
                             const IdLineFn& take);

// An id list "id, text" read from the first block of a name: text of id 1..count. Problems
// 209 (no comma), 210 (id out of range) and 211 (id twice; the later text wins).
struct IdTextPairs {
  std::vector<std::string> texts;  // index = id, 0 unused
  std::vector<bool> present;
};
// The callback (when given) may change each copied text. Returns the number of texts set.
using IdTextCallback = void (*)(std::string& text);
std::int32_t Tbl_LoadIdTextPairs(const char* blockName, const char* key, IdTextPairs& table, std::int32_t count,
                                 IdTextCallback callback = nullptr);
// The same into a caller's text area: each text is copied with its NUL to the end of the used
// part of [area, areaEnd), the callback (when given) changes the copy in place, and
// store(id, copy) keeps it; `seen` tells ids already given. A text that does not fit ends the
// reading. Answers the end of the used area (area itself when the block or key is missing).
using IdAreaCallback = void (*)(char* text);
using IdStoreFn = std::function<void(std::int32_t id, char* text)>;
char* Tbl_LoadIdTextPairs(const char* blockName, const char* key, const IdLineRules& rules, char* area,
                          char* areaEnd, const IdSeenFn& seen, const IdStoreFn& store,
                          IdAreaCallback callback = nullptr);

// An id list whose lines hold comma lists of values ("id, v1, v2 ..."), each converted into
// bytes by the parser and appended to its entry: ids read with Tbl_ParseValue, 1..count. The
// parser answers the bytes it appended, 0 to end the entry at once, or -1 for a value it
// cannot read (problem 209 with the value and the line's position; reading goes on). Empty
// values are skipped. Every entry read ends with a 32-bit zero; unread entries stay empty.
// Answers the number of entries read.
using IdListEntry = std::vector<std::uint8_t>;
using IdListParser = std::function<std::int32_t(const char* value, IdListEntry& entry)>;
std::int32_t Tbl_LoadIdTextList(const char* blockName, const char* key, std::vector<IdListEntry>& entries,
                                std::int32_t count, const IdListParser& parser);

// ---- name checks -----------------------------------------------------------------------

std::int32_t Tbl_CheckNameText(const char* text, std::int32_t minLength, std::int32_t maxLength);
std::int32_t Tbl_CheckNameChars(const char* text);
std::int32_t Tbl_CheckAlnum(const char* text, std::int32_t minLength, std::int32_t maxLength, std::int32_t flag);

// ---- Big5-safe fixed texts -------------------------------------------------------------

// Copies `text` into `field` (size includes the terminator), cut before a double-byte
// character that would not fit, zero-filled. Returns the bytes copied.
std::size_t Tbl_CopyText(std::span<char> field, std::string_view text);

// ---- the scoped reader -----------------------------------------------------------------

class BlockRef {
 public:
  BlockRef() = default;
  explicit BlockRef(DefinitionBlock handle) : handle_(handle) {}
  DefinitionBlock handle() const { return handle_; }
  explicit operator bool() const { return handle_ != 0; }

  // The n-th value text of the key (1-based), null when missing.
  const char* Value(const char* key, std::int32_t n = 1) const;
  std::int32_t Count(const char* key) const;
  std::int32_t Int(const char* key, std::int32_t defaultValue, std::int32_t n = 1) const;
  std::int32_t Range(const char* key, std::int32_t defaultValue, std::int32_t n = 1) const;
  std::int32_t OrList(const char* key, std::int32_t defaultValue, std::int32_t n = 1) const;
  // Tbl_SplitIntList (or the exact form) of the n-th value; 0 values when the key is missing.
  std::int32_t List(const char* key, std::span<std::int32_t> out, std::int32_t limit, bool exact = false,
                    std::int32_t n = 1) const;
  // The n-th value copied into a fixed field (Tbl_CopyText); "" when missing.
  std::size_t Text(const char* key, std::span<char> field, std::int32_t n = 1) const;
  // Calls fn(value text, n) for n = 1, 2 ... while the key has values.
  template <class Fn>
  void ForEach(const char* key, Fn&& fn) const {
    for (std::int32_t n = 1;; ++n) {
      const char* v = Value(key, n);
      if (v == nullptr) break;
      fn(v, n);
    }
  }

 private:
  DefinitionBlock handle_ = 0;
};

// Loads one definition text for the life of the object and frees the database afterwards.
// Problems raised meanwhile name this file.
class DefTextScope {
 public:
  explicit DefTextScope(const char* path);
  // Parses a text held in memory instead of a file (tests, tools); `name` is what problems show.
  DefTextScope(std::string_view text, const char* name);
  ~DefTextScope();
  DefTextScope(const DefTextScope&) = delete;
  DefTextScope& operator=(const DefTextScope&) = delete;

  bool ok() const { return ok_; }
  BlockRef First(const char* blockName) const { return BlockRef(ok_ ? Res_FindBlock(blockName, 1) : 0); }

  class Iterator {
   public:
    Iterator(const char* name, DefinitionBlock at) : name_(name), at_(at) {}
    BlockRef operator*() const { return BlockRef(at_); }
    Iterator& operator++() {
      at_ = Res_NextBlock(name_, at_);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const char* name_;
    DefinitionBlock at_;
  };
  struct Range {
    const char* name;
    DefinitionBlock first;
    Iterator begin() const { return Iterator(name, first); }
    Iterator end() const { return Iterator(name, 0); }
  };
  // Every block of the name, in file order.
  Range Blocks(const char* blockName) const { return Range{blockName, First(blockName).handle()}; }

  // The highest "code" of the blocks of the name within 0..maxCode, or -1: a table indexed by
  // code is sized once from it instead of growing (and copying itself) block by block.
  std::int32_t HighestCode(const char* blockName, std::int32_t maxCode) const {
    std::int32_t highest = -1;
    for (BlockRef block : Blocks(blockName)) {
      const std::int32_t code = block.Int("code", 0);
      if (code >= 0 && code <= maxCode && code > highest) highest = code;
    }
    return highest;
  }

 private:
  bool ok_ = false;
  std::string previousFile_;
};
