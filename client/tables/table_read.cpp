// The value readers and the problem sink of the record-table kit (see table_read.h).

#include "client/tables/table_read.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/tables/game_hooks.h"
#include "client/tables/text_tables.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace {

// One state for the whole module: both reporters read sink and currentFile, and Tbl_ParseOrList
// and Tbl_ParseRange share the split fields. Only one split can run at a time, so starting a new
// one drops what was left of the last.
struct ReadState {
  TableProblemSink sink;
  std::string currentFile;
  // The text a null-text Tbl_ParseOrList / Tbl_ParseRange call goes on splitting.
  std::string splitText;
  // Goes to splitText.size() + 1 once the last part is taken, which tells a finished split from
  // one whose last part is still to be read.
  std::size_t splitAt = 0;
};
ReadState& State() {
  static ReadState s;
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the caller's characters, so it lives no longer than they do.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at commas, every part (also empty ones) in order.
template <class Fn>
void ForEachPart(std::string_view text, Fn&& fn) {
  // Empty text still gives one empty part, and "1,,3" gives "1", "" and "3", so parts keep their
  // positions. fn returns false to stop early; its second argument is true for the last part.
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                     : comma - start);
    if (!fn(part, comma == std::string_view::npos)) return;
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

// Starts a split of `text`, or goes on with the one running when text is null.
void BeginSplit(const char* text) {
  ReadState& s = State();
  if (text != nullptr) {
    // The text is copied because a later call with null text goes on reading it after the caller's
    // buffer may be gone.
    s.splitText = text;
    s.splitAt = 0;
  }
}

// Next non-empty part of the running split; false at the end.
bool NextNonEmptyPart(std::string& out) {
  ReadState& s = State();
  while (s.splitAt <= s.splitText.size()) {
    std::size_t comma = s.splitText.find(',', s.splitAt);
    if (comma == std::string::npos) comma = s.splitText.size();
    std::string part = s.splitText.substr(s.splitAt, comma - s.splitAt);
    s.splitAt = comma + 1;
    if (!TrimBlanks(part).empty()) {
      out = std::move(part);
      return true;
    }
  }
  return false;
}

// The view runs on into the rest of the list, so it is copied to get a terminator right after this
// part.
std::int32_t ParsePart(std::string_view part) {
  const std::string text(part);
  return Tbl_ParseValue(text.c_str(), 0);
}

}  // namespace

// ---- problems --------------------------------------------------------------------------

void Tbl_SetProblemSink(TableProblemSink sink) { State().sink = std::move(sink); }

void Tbl_SetCurrentFile(const char* path) { State().currentFile = path ? path : ""; }
// The pointer goes into the shared string and is good only until the next Tbl_SetCurrentFile; copy
// it to keep it.
const char* Tbl_GetCurrentFile() { return State().currentFile.c_str(); }

void Tbl_ReportProblem(std::int32_t number, std::string_view text) {
  ReadState& s = State();
  TableProblem p{number, s.currentFile, std::string(text), 0, false};
  // A sink replaces the game hook; a problem never goes to both. Without a sink the hook gets null
  // as the file when no current file is set.
  if (s.sink) {
    s.sink(p);
    return;
  }
  g_GameHooks.reportProblem(number, p.file.empty() ? nullptr : p.file.c_str(), p.text.c_str());
}

// Same route as Tbl_ReportProblem, but the record carries an id and its last field is true, so a
// sink can tell id 0 from no id.
void Tbl_ReportProblemWithId(std::int32_t number, std::string_view text, std::int32_t id) {
  ReadState& s = State();
  TableProblem p{number, s.currentFile, std::string(text), id, true};
  if (s.sink) {
    s.sink(p);
    return;
  }
  g_GameHooks.reportProblemWithId(number, p.file.empty() ? nullptr : p.file.c_str(), p.text.c_str(), id);
}

// ---- value readers ---------------------------------------------------------------------

std::int32_t Tbl_ParseValue(const char* text, std::int32_t defaultValue) {
  // Null gives the default without a report. Other text is tried as a number, then as a sound
  // effect name, then, if it holds a dot, as a shape name; what is left is reported and gives the
  // default.
  if (text == nullptr) return defaultValue;
  while (IsBlank(*text)) ++text;
  std::int32_t value = 0;
  if (Res_EvalNumber(text, &value)) return value;
  if (*text != '\0') {
    const std::int32_t effect = Snd_FindEffect(text);
    if (effect > 0) return effect;
    // The shape lookup's result is returned as it is, so defaultValue plays no part for text with
    // a dot.
    if (std::strchr(text, '.') != nullptr) return Shape_FindByName(text);
  }
  Tbl_ReportProblem(tbl_problem::kBadValue, text);
  return defaultValue;
}

// The default covers both a missing key and an unreadable value, but only the unreadable value is
// reported.
std::int32_t Tbl_GetInt(const char* key, std::int32_t n, DefinitionBlock block, std::int32_t defaultValue) {
  const char* value = Res_GetValue(key, n, block);
  return value == nullptr ? defaultValue : Tbl_ParseValue(value, defaultValue);
}

// Null text takes up the running split where it stopped: after Tbl_ParseRange("1,2,4,8", 0) has
// used 1 and 2, a null call here returns 4 | 8 = 12.
std::int32_t Tbl_ParseOrList(const char* text) {
  BeginSplit(text);
  std::int32_t result = 0;
  std::string part;
  while (NextNonEmptyPart(part)) result |= Tbl_ParseValue(part.c_str(), 0);
  return result;
}

// Puts a in the high 16 bits and b in the low 16; b == 0 stands for "same as a", so (5, 0) gives
// 0x00050005. The halves are not sorted, unlike in Tbl_ParseRange. The shift is done unsigned so
// that a negative a is well defined.
std::int32_t Tbl_PackRange(std::int32_t a, std::int32_t b) {
  const std::uint32_t high = static_cast<std::uint32_t>(a) << 16;
  const std::uint32_t low = static_cast<std::uint32_t>(b != 0 ? b : a) & 0xFFFFu;
  return static_cast<std::int32_t>(high + low);
}

std::int32_t Tbl_ParseRange(const char* text, std::int32_t defaultValue) {
  BeginSplit(text);
  std::string part;
  // The default comes back untouched, so callers must pass it already packed.
  if (!NextNonEmptyPart(part)) return defaultValue;
  const std::int32_t a = Tbl_ParseValue(part.c_str(), 0);
  std::int32_t b = a;
  if (NextNonEmptyPart(part)) b = Tbl_ParseValue(part.c_str(), 0);
  // The smaller value goes to the high half whatever the order in the text: "9,3" gives 0x00030009
  // and a lone "7" gives 0x00070007. A written 0 counts as a bound here, so "5,0" gives
  // 0x00000005.
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) << 16) +
                                   (static_cast<std::uint32_t>(hi) & 0xFFFFu));
}

std::int32_t Tbl_GetRange(const char* key, std::int32_t n, DefinitionBlock block, std::int32_t defaultValue) {
  const char* value = Res_GetValue(key, n, block);
  return value == nullptr ? defaultValue : Tbl_ParseRange(value, defaultValue);
}

std::int32_t Tbl_CountBlockKeys(const char* blockName, const char* key) {
  const DefinitionBlock block = Res_FindBlock(blockName, 1);
  return block == 0 ? 0 : Res_CountKeys(key, block);
}

std::int32_t Tbl_SplitIntList(const char* text, std::span<std::int32_t> out, std::int32_t limit) {
  if (text == nullptr) return 0;
  // A limit of 0 or less means the whole span; a larger one is still cut to the span's size.
  const std::size_t room = limit > 0 ? std::min<std::size_t>(static_cast<std::size_t>(limit), out.size()) : out.size();
  std::size_t stored = 0;
  bool over = false;
  ForEachPart(text, [&](std::string_view part, bool) {
    // Only a part beyond the room sets over, so a list that just fits is not reported. With room
    // 2, "1,2,3" stores 1 and 2, reports the whole text and returns 2.
    if (stored == room) {
      over = true;
      return false;
    }
    out[stored++] = ParsePart(part);
    return true;
  });
  if (over) Tbl_ReportProblem(tbl_problem::kBadList, text);
  return static_cast<std::int32_t>(stored);
}

// Reports the opposite case from Tbl_SplitIntList: surplus parts are dropped silently, too few are
// a problem. With limit 3, "4,5" stores two values and reports "5", the last part read.
std::int32_t Tbl_SplitIntListExact(const char* text, std::span<std::int32_t> out, std::int32_t limit) {
  if (text == nullptr) return 0;
  const std::size_t room = limit > 0 ? std::min<std::size_t>(static_cast<std::size_t>(limit), out.size()) : out.size();
  std::size_t stored = 0;
  std::string lastPart;
  ForEachPart(text, [&](std::string_view part, bool) {
    if (stored == room) return false;
    out[stored++] = ParsePart(part);
    lastPart.assign(part);
    return true;
  });
  // Compares with limit, not room, so a span shorter than limit is reported too.
  if (limit > 0 && stored < static_cast<std::size_t>(limit)) Tbl_ReportProblem(tbl_problem::kBadList, lastPart);
  return static_cast<std::int32_t>(stored);
}

std::int32_t Tbl_SplitNameValues(const char* text, std::span<char> name, std::span<std::int32_t> values) {
  // Cleared first so that values the text does not give read as 0: "Sword,3,4" into three values
  // leaves 3, 4, 0 and returns 2. The name is not counted.
  std::fill(values.begin(), values.end(), 0);
  if (text == nullptr) {
    Tbl_CopyText(name, "");
    return 0;
  }
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) {
    Tbl_CopyText(name, TrimBlanks(text));
    return 0;
  }
  Tbl_CopyText(name, TrimBlanks(std::string_view(text, static_cast<std::size_t>(comma - text))));
  return Tbl_SplitIntList(comma + 1, values, static_cast<std::int32_t>(values.size()));
}

std::int32_t Tbl_Identity(std::int32_t x) { return x; }

std::int32_t Tbl_GetLastTextId() { return Text_GetLastNameId(); }

namespace {
// A plain integer: leading blanks, optional "-", decimal or "0x" hexadecimal, nothing after
// but blanks.
bool ParsePlainInt(std::string_view s, std::int32_t* out) {
  s = TrimBlanks(s);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" fails the size test, stays decimal and is refused at the "x". The sign is taken
  // off before this, so "-0x10" reads as -16.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Tested after each digit, so v cannot overflow 64 bits however long the text is. Values up to
    // 0xFFFFFFFF pass, and 4294967295 comes out as -1.
    if (v > 0xFFFFFFFFull) return false;
  }
  const auto u = static_cast<std::uint32_t>(v);
  *out = static_cast<std::int32_t>(negative ? 0u - u : u);
  return true;
}
}  // namespace

// Walks the key's lines from 1 until one is missing and hands each "id,rest" line to take. Bad
// lines are reported and skipped. The result counts the lines taken, so a repeated id counts each
// time.
std::int32_t Tbl_ReadIdLines(const char* blockName, const char* key, const IdLineRules& rules, const IdSeenFn& seen,
                             const IdLineFn& take) {
  const DefinitionBlock block = blockName != nullptr ? Res_FindBlock(blockName, 1) : 0;
  if (block == 0 || key == nullptr) return 0;
  std::int32_t taken = 0;
  for (std::int32_t n = 1;; ++n) {
    const char* value = Res_GetValue(key, n, block);
    if (value == nullptr) break;
    const char* comma = std::strchr(value, ',');
    if (comma == nullptr) {
      // No id could be read, so the report carries the line's position instead.
      Tbl_ReportProblemWithId(tbl_problem::kBadList, value, n);
      continue;
    }
    const std::string idText(value, static_cast<std::size_t>(comma - value));
    std::int32_t id = 0;
    bool isNumber = true;
    if (rules.valueIds) id = Tbl_ParseValue(idText.c_str(), 0);
    else isNumber = ParsePlainInt(idText, &id);
    if (!isNumber) id = 0;
    // A count of 0 or less turns the range check off, and with it the refusal of ids that are not
    // numbers; those then reach take as id 0.
    if (rules.count > 0 && (!isNumber || id < 1 || id > rules.count)) {
      Tbl_ReportProblemWithId(tbl_problem::kIdOutOfRange, value, id);
      continue;
    }
    // A repeated id is reported but still taken, so the callback decides which line wins. seen is
    // asked before take, which is why callers mark an id inside take.
    if (seen && seen(id)) Tbl_ReportProblemWithId(tbl_problem::kIdTwice, blockName, id);
    // A false from take ends the whole reading, and the refused line is not counted.
    if (!take(id, comma + 1, n)) break;
    ++taken;
  }
  return taken;
}

std::int32_t Tbl_LoadIdTextPairs(const char* blockName, const char* key, IdTextPairs& table, std::int32_t count,
                                 IdTextCallback callback) {
  if (count < 0) count = 0;
  // One slot more than count, so ids index directly from 1 and slot 0 stays unused.
  table.texts.assign(static_cast<std::size_t>(count) + 1, std::string());
  table.present.assign(static_cast<std::size_t>(count) + 1, false);
  // Needed before the reader runs: a count of 0 would turn off its range check, and ids would
  // index past the single slot.
  if (count == 0) return 0;
  std::int32_t set = 0;
  Tbl_ReadIdLines(
      blockName, key, IdLineRules{count, false},
      [&](std::int32_t id) { return static_cast<bool>(table.present[static_cast<std::size_t>(id)]); },
      [&](std::int32_t id, const char* rest, std::int32_t) {
        const auto at = static_cast<std::size_t>(id);
        // Counts distinct ids, not lines: ids 3, 3, 5 give 2, and the second text for 3 replaces
        // the first.
        if (!table.present[at]) ++set;
        table.texts[at] = rest;
        if (callback) callback(table.texts[at]);
        table.present[at] = true;
        return true;
      });
  return set;
}

// Packs the texts with their terminators one after another into the caller's area and returns the
// first free byte; "ab" and "c" use 5 bytes. The pointers given to store lead into the area, so it
// must outlive them.
char* Tbl_LoadIdTextPairs(const char* blockName, const char* key, const IdLineRules& rules, char* area,
                          char* areaEnd, const IdSeenFn& seen, const IdStoreFn& store, IdAreaCallback callback) {
  if (area == nullptr || areaEnd <= area) return area;
  char* at = area;
  Tbl_ReadIdLines(blockName, key, rules, seen, [&](std::int32_t id, const char* rest, std::int32_t) {
    const std::size_t length = std::strlen(rest);
    // Included definitions can make the values longer than the file: never write past the end.
    if (static_cast<std::size_t>(areaEnd - at) < length + 1) return false;
    std::memcpy(at, rest, length + 1);
    if (callback) callback(at);
    if (store) store(id, at);
    // Steps by the length measured before the callback ran, so a callback that edits the text in
    // place must not make it longer.
    at += length + 1;
    return true;
  });
  return at;
}

std::int32_t Tbl_LoadIdTextList(const char* blockName, const char* key, std::vector<IdListEntry>& entries,
                                std::int32_t count, const IdListParser& parser) {
  if (count < 0) count = 0;
  entries.assign(static_cast<std::size_t>(count) + 1, IdListEntry());
  if (count == 0 || !parser) return 0;
  std::vector<bool> read(static_cast<std::size_t>(count) + 1, false);
  return Tbl_ReadIdLines(
      blockName, key, IdLineRules{count, true}, [&](std::int32_t id) { return static_cast<bool>(read[static_cast<std::size_t>(id)]); },
      [&](std::int32_t id, const char* rest, std::int32_t position) {
        IdListEntry& entry = entries[static_cast<std::size_t>(id)];
        // A second line for the same id replaces the earlier list instead of adding to it.
        entry.clear();
        read[static_cast<std::size_t>(id)] = true;
        bool ended = false;
        ForEachPart(rest, [&](std::string_view part, bool) {
          const std::string value(TrimBlanks(part));
          if (value.empty()) return true;
          // A negative result is reported and the list goes on, 0 ends the list, and a positive
          // result moves on to the next part.
          const std::int32_t bytes = parser(value.c_str(), entry);
          if (bytes < 0) Tbl_ReportProblemWithId(tbl_problem::kBadList, value, position);
          if (bytes == 0) ended = true;
          return !ended;
        });
        // Four zeros close every list that was read, even one with no values. An id without a line
        // keeps an entirely empty entry, so the two can be told apart.
        entry.insert(entry.end(), 4, 0);
        return true;
      });
}

// ---- name checks -----------------------------------------------------------------------

std::int32_t Tbl_CheckNameText(const char* text, std::int32_t minLength, std::int32_t maxLength) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  // Lengths are in bytes, so a two-byte character counts twice. Negative limits are taken as 0.
  if (length < static_cast<std::size_t>(std::max(minLength, 0)) || length > static_cast<std::size_t>(std::max(maxLength, 0)))
    return 0;
  static constexpr char kForbidden[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < length;) {
    const unsigned char c = p[i];
    if (c > 0x80) {
      // A lead byte at the very end has no second byte to pair with, so the name is refused before
      // p[i + 1] is read as one.
      if (i + 1 >= length || c == 0xFF) return 0;
      const unsigned char t = p[i + 1];
      if (!((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))) return 0;
      const unsigned code = c * 256u + t;
      // Well-formed pairs in these code ranges are refused as well. Bytes 0xA4 0x40 make 0xA440,
      // which lies outside them all and passes.
      if (code == 0xA140 || (code >= 0xA3C0 && code <= 0xA3E0) || (code >= 0xC6A1 && code <= 0xC8FE) ||
          (code >= 0x8140 && code <= 0x8DFE) || (code >= 0x8E40 && code <= 0xA0FE) ||
          (code >= 0xFA40 && code <= 0xFEFE))
        return 0;
      // Skips both bytes, so a second byte that equals a forbidden sign, such as 0x5C for the
      // backslash, is not mistaken for it.
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x80) return 0;
    if (std::memchr(kForbidden, c, sizeof(kForbidden) - 1) != nullptr) return 0;
    ++i;
  }
  return 1;
}

std::int32_t Tbl_CheckNameChars(const char* text) { return Tbl_CheckNameText(text, 2, 14); }

std::int32_t Tbl_CheckAlnum(const char* text, std::int32_t minLength, std::int32_t maxLength, std::int32_t flag) {
  const std::size_t length = text ? std::strlen(text) : 0;
  // A length outside the limits gives -1, apart from the 0 for a bad character. Null text counts
  // as length 0 and so passes this test when minLength is 0.
  if (minLength < 0 || length < static_cast<std::size_t>(minLength) || maxLength < 0 ||
      length > static_cast<std::size_t>(maxLength))
    return -1;
  if (flag == 0) {
    for (std::size_t i = 0; i < length; i += 2) {
      const char c = text[i];
      const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!ok) return 0;
    }
  }
  return 1;
}

// ---- Big5-safe fixed texts -------------------------------------------------------------

std::size_t Tbl_CopyText(std::span<char> field, std::string_view text) {
  if (field.empty()) return 0;
  // One byte is kept back for the terminator.
  const std::size_t room = field.size() - 1;
  std::size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    const auto c = static_cast<unsigned char>(text[n]);
    const std::size_t width = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
    // Stops before a two-byte character that does not fit whole. In a field of 4, "ab" plus such a
    // character would need 4 bytes of the 3 available, so only "ab" is stored.
    if (n + width > room) break;
    n += width;
  }
  // An empty view may have a null data pointer, as when BlockRef::Text finds no key, and memcpy
  // must not be given one.
  if (n > 0) std::memcpy(field.data(), text.data(), n);
  // Clears the whole rest of the field, so nothing of a longer earlier text remains behind the new
  // one.
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), '\0');
  return n;
}

// ---- the scoped reader -----------------------------------------------------------------

const char* BlockRef::Value(const char* key, std::int32_t n) const {
  // A zero handle acts as a block without keys, so the readers below fall back to their defaults
  // without testing for it.
  return handle_ == 0 ? nullptr : Res_GetValue(key, n, handle_);
}

std::int32_t BlockRef::Count(const char* key) const { return handle_ == 0 ? 0 : Res_CountKeys(key, handle_); }

std::int32_t BlockRef::Int(const char* key, std::int32_t defaultValue, std::int32_t n) const {
  const char* v = Value(key, n);
  return v == nullptr ? defaultValue : Tbl_ParseValue(v, defaultValue);
}

std::int32_t BlockRef::Range(const char* key, std::int32_t defaultValue, std::int32_t n) const {
  const char* v = Value(key, n);
  return v == nullptr ? defaultValue : Tbl_ParseRange(v, defaultValue);
}

// The default serves only a missing key; once the key exists, an unreadable part is reported and
// adds 0.
std::int32_t BlockRef::OrList(const char* key, std::int32_t defaultValue, std::int32_t n) const {
  const char* v = Value(key, n);
  return v == nullptr ? defaultValue : Tbl_ParseOrList(v);
}

std::int32_t BlockRef::List(const char* key, std::span<std::int32_t> out, std::int32_t limit, bool exact,
                            std::int32_t n) const {
  const char* v = Value(key, n);
  // A missing key leaves out untouched and reports nothing, even with exact, so callers must fill
  // in their defaults beforehand.
  if (v == nullptr) return 0;
  return exact ? Tbl_SplitIntListExact(v, out, limit) : Tbl_SplitIntList(v, out, limit);
}

std::size_t BlockRef::Text(const char* key, std::span<char> field, std::int32_t n) const {
  const char* v = Value(key, n);
  // A missing key clears the field instead of keeping its old text.
  return Tbl_CopyText(field, v ? std::string_view(v) : std::string_view());
}

// The old name is copied before Tbl_SetCurrentFile overwrites the string it points into. The new
// one is set before loading, so problems met while loading already name this file.
DefTextScope::DefTextScope(const char* path) : previousFile_(Tbl_GetCurrentFile()) {
  Tbl_SetCurrentFile(path);
  ok_ = path != nullptr && Res_LoadText(path) != 0;
}

DefTextScope::DefTextScope(std::string_view text, const char* name) : previousFile_(Tbl_GetCurrentFile()) {
  Tbl_SetCurrentFile(name);
  // The size is passed on as a signed 32-bit number, so longer text is refused before the cast
  // could change its value.
  ok_ = text.size() <= 0x7FFFFFFF &&
        Res_AddText(text.data(), static_cast<std::int32_t>(text.size())) != 0;
}

// Runs even when loading failed. Putting the old name back makes later problems name the enclosing
// file again, or none if there was none.
DefTextScope::~DefTextScope() {
  Res_FreeTexts();
  Tbl_SetCurrentFile(previousFile_.c_str());
}
