#pragma once
// The assistant's buy and sell lists. The items on each list are fixed by a definition text read
// once at start-up (DATA\AutoSet_BuyItem.txt, block "auto_buy", "item = index, item, keep, shop
// NPC"; DATA\AutoSet_SellItem.txt, block "auto_sell", "item = index, item, mode"); each
// character's own values for them (keep counts, modes) are stored beside its profile as
// "Profile/%04d_%s_buy.dat" and "_sell.dat" (server line, filtered name) and laid over the
// defaults when the profile loads:
//
//   "ABSD", then the whole entry array as held in memory (count x 8 bytes, empty places too)
//
// A file with another magic or a size other than 4 + 8n is ignored with a log line; a list file
// is written to a temporary name and renamed, so a failed write leaves the old file and no half
// one. `which` is 0 for the buy list, 1 for the sell list; `name` is the character name as the
// server sent it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)
// One list entry, also its on-disk form (little-endian). Buy list: value1 the keep count (the
// assistant buys while the bag holds fewer), value2 the shop NPC's id. Sell list: value1 the mode
// (0 keep, 1 sell, 2 sell and drop), value2 the grade limit the player attached (0 none).
struct AssistTradeEntry {
  std::uint16_t index;       // 1-based place; 0: no entry in this place
  std::uint16_t itemNumber;  // 0: no entry
  std::uint16_t value1;
  std::uint16_t value2;
};
#pragma pack(pop)
static_assert(sizeof(AssistTradeEntry) == 8);

inline constexpr char kAssistTradeMagic[4] = {'A', 'B', 'S', 'D'};

// A counted list of entries (count = the "item" keys of its definition block; room for count + 1
// entries, zeroed at the start). Entry n (1..count) lies at place n - 1.
class AssistTradeList {
 public:
  // The entry at 1-based place n; null when n <= 0, n > count or the place holds no item.
  AssistTradeEntry* Entry(std::int32_t n);
  std::int32_t Count() const { return static_cast<std::int32_t>(count_); }
  bool HasArray() const { return !entries_.empty(); }
  // The array as written to a list file (count entries).
  const AssistTradeEntry* Data() const { return entries_.data(); }
  void Reset(std::size_t count);

 private:
  std::vector<AssistTradeEntry> entries_;
  std::size_t count_ = 0;
};

// The two lists (never null; empty until the definition texts are read).
AssistTradeList& Assist_BuyList();
AssistTradeList& Assist_SellList();

// Built once by the assistant's start-up from the definition texts (the resolved paths). A text
// that cannot be read or lacks its block leaves the list empty (count 0). A line is taken only
// with exactly 4 (sell: 3) values, 1 <= index <= count, its place still empty and an item that is
// not 0 and not used by an earlier line.
void Assist_LoadDefaultBuyList(const char* path);
void Assist_LoadDefaultSellList(const char* path);
// The same from a text held in memory (tests, the fuzz target).
void Assist_BuildTradeListFromText(std::int32_t which, const std::string& text);

// Saves / loads one list of the character on the client's own game directory and server line
// (the profile's save and load call them, buy first).
void Assist_SaveTradeList(std::int32_t which, const char* name);
void Assist_LoadTradeLists(std::int32_t which, const char* name);
// The same on an explicit game directory (host path) and server line. The save answers whether
// the file was written.
bool Assist_SaveTradeListIn(const std::string& gameDir, std::int32_t serverLine, std::int32_t which,
                            const char* name);
void Assist_LoadTradeListsIn(const std::string& gameDir, std::int32_t serverLine, std::int32_t which,
                             const char* name);
// Lays a list file's bytes over the list: true when they were taken (magic, size 4 + 8n and a
// list with an array). For each stored entry with an item, the first valid entry with the same
// item takes its value1 (sell: value2 too); stored index values are not used. No file, one log
// line for refused bytes.
bool Assist_ApplyTradeListBytes(std::int32_t which, const std::uint8_t* bytes, std::size_t size);
