#pragma once
// The id-set file (data\only_param_set2.txt): numbered keys, each listing item ids, magic
// (skill) ids, ranges of them and links to keys defined on earlier lines. Layout drop slots
// that accept only a key's ids, and the game assistant, ask it through ResEdit_InParamSet.
//
// File lines end with CR-LF; "#" starts a comment line; every other line, empty ones included,
// is "<key>...:<entry>,<entry>,..." with entries "i<id>", "m<id>", "c<key>" or the same with a
// range "<a>-<b>" (ids 1..64999). An error in the file stops the program after a box naming the
// line: the parser reports it as (line, text) and the caller shows it (ResEdit_StopForIdSetError).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline constexpr std::int32_t kIdSetIdLimit = 65000;  // ids are 0 .. 64999
inline constexpr std::int32_t kIdSetMaxLinks = 10;

// Ids of one kind as sorted, disjoint ranges: a set's memory grows with the entries its line
// lists, never with the id space.
class IdRanges {
 public:
  void Add(std::int32_t from, std::int32_t to);  // from <= to, both below kIdSetIdLimit
  bool Contains(std::int32_t id) const;
  bool empty() const { return ranges_.empty(); }
  std::size_t RangeCount() const { return ranges_.size(); }

 private:
  std::vector<std::pair<std::uint16_t, std::uint16_t>> ranges_;  // sorted, merged, inclusive
};

struct IdSet {
  IdRanges magic;
  IdRanges items;
  const IdSet* links[kIdSetMaxLinks] = {};  // the first null ends the list
};

// The first error of a parse: its line (counted from 1, comments included) and its message,
// already formed as the box shows it ("line:3, 物件id過大!", Big5).
struct IdSetError {
  std::uint32_t line = 0;
  std::string text;
};

// Parses the text into the table (keys before the erring line stay). 0 when the whole text is
// good; 1 with *error filled at the first error.
std::int32_t ResEdit_ParseIdSets(char* text, IdSetError* error);
// Reads the file: -1 when it cannot be opened (the table keeps its sets), otherwise empties the
// table and parses it: 0 good, 1 with the error kept for ResEdit_LastIdSetError.
std::int32_t ResEdit_LoadIdSets();
const IdSetError& ResEdit_LastIdSetError();
// Shows the kept error in a box titled "data/only_param_set2.txt" and ends the program in
// order (the fatal-error path without a text of its own).
void ResEdit_StopForIdSetError();
void ResEdit_ClearIdSets();

const IdSet* ResEdit_FindIdSet(std::uint32_t key);
// 0 when the key has no set; else IdSet_Contains. kind is 'i' (items) or 'm' (magic).
std::int32_t ResEdit_InParamSet(std::uint32_t key, char kind, std::int32_t id);
// False for ids of 65000 or more; the set's own bits, then its links depth first, each set
// asked at most once (time linear in the sets and links reached, whatever the links).
bool IdSet_Contains(const IdSet* set, char kind, std::int32_t id);
