/*
 * Keeps two global trade lists whose items come from definition texts and whose values can be
 * overlaid from a character's file. BuildList must run first: it sizes a list and fills its
 * places, and both saving and overlaying refuse a list without an array. Loading tries the file
 * under several spellings of the character name, falls back to the newest matching file in the
 * folder, and hands the bytes to the overlay, which changes the values of known items but adds
 * none. Saving writes the whole array under the filtered name.
 */
#include "client/assistant/trade_lists.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "client/assistant/settings.h"
#include "client/pregame/login_server_list.h"
#include "client/shell/problem_reports.h"
#include "client/tables/table_read.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"

namespace {

AssistTradeList g_buyList;
AssistTradeList g_sellList;

constexpr std::size_t kTradeNameBytes = 64;
// No list has more places than a definition text could name; a larger file is no list file.
constexpr std::size_t kTradeFileMaxBytes = 4 + 8 * 65536;

AssistTradeList& ListOf(std::int32_t which) { return which == 0 ? g_buyList : g_sellList; }
const char* SuffixOf(std::int32_t which) { return which == 0 ? "buy" : "sell"; }

std::string TradeDirOf(const std::string& gameDir) {
  std::string d = gameDir.empty() ? std::string(".") : gameDir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d + "/Profile";
}

std::string TradePath(const std::string& dir, std::int32_t line, std::int32_t which, const std::string& name) {
  char head[16];
  std::snprintf(head, sizeof head, "/%04d_", line);
  return dir + head + name + "_" + SuffixOf(which) + ".dat";
}

void BuildList(std::int32_t which, const DefTextScope& text) {
  AssistTradeList& list = ListOf(which);
  const BlockRef block = text.First(which == 0 ? "auto_buy" : "auto_sell");
  const std::int32_t count = block ? block.Count("item") : 0;
  // The reset comes before the early return, so a text without the block empties the list instead
  // of leaving old entries. The count includes lines that are refused below, so some places may
  // stay zero.
  list.Reset(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count <= 0) return;
  const std::int32_t want = which == 0 ? 4 : 3;
  std::set<std::int32_t> used;
  // Reports are muted just for the walk over the lines. A return between this call and the one
  // that turns them on again would leave them muted; the returns below leave only the lambda.
  Text_MuteReports(1);
  block.ForEach("item", [&](const char* value, std::int32_t) {
    // With count 3, the buy line "2, 501, 20, 7" fills the second place with item 501, value1 20
    // and value2 7. A later line for place 2 or item 501 is dropped, so the earlier one wins.
    std::int32_t v[4] = {};
    const std::int32_t got = Tbl_SplitIntList(value, std::span<std::int32_t>(v, 4), want);
    if (got != want || v[0] < 1 || v[0] > count || v[1] == 0 || used.count(v[1]) != 0) return;
    // Entry() cannot serve here, since it answers null for a place that has no item yet; the cast
    // gives write access to the array behind Data().
    AssistTradeEntry* place = const_cast<AssistTradeEntry*>(list.Data()) + (v[0] - 1);
    if (place->index != 0) return;
    used.insert(v[1]);
    place->index = static_cast<std::uint16_t>(v[0]);
    place->itemNumber = static_cast<std::uint16_t>(v[1]);
    place->value1 = static_cast<std::uint16_t>(v[2]);
    place->value2 = which == 0 ? static_cast<std::uint16_t>(v[3]) : 0;
  });
  Text_MuteReports(0);
}

// The spellings a load tries, in order: the name as it came, the filtered name (twice, as the
// profile's own load does), the GBK form, and the raw conversions Big5 -> GBK and GBK -> Big5.
std::vector<std::string> NameForms(const char* name) {
  // At most 63 bytes of the name are used, which leaves room for the ending zero in a buffer of
  // 64.
  const std::string raw(name, strnlen(name, kTradeNameBytes - 1));
  char filtered[kTradeNameBytes], gbk[kTradeNameBytes];
  Assist_FilterProfileName(filtered, raw.c_str());
  Assist_GbkProfileName(gbk, raw.c_str());
  std::vector<std::string> forms = {raw, filtered, filtered, gbk};
  std::string converted;
  if (os::Convert(os::kCpBig5, os::kCpGbk, raw, converted) && !converted.empty() && converted.size() <= 127)
    forms.push_back(converted);
  converted.clear();
  if (os::Convert(os::kCpGbk, os::kCpBig5, raw, converted) && !converted.empty() && converted.size() <= 127)
    forms.push_back(converted);
  return forms;
}

bool IsRegularFile(const std::string& path, std::int64_t* mtimeNs = nullptr) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (mtimeNs != nullptr)
    *mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

// The newest list file of any character or line: a character without its own list takes it.
std::string NewestListFile(const std::string& dir, std::int32_t which) {
  const std::string pattern = std::string("*_") + SuffixOf(which) + ".dat";
  std::string best;
  std::int64_t bestTime = 0;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.' || !os::WildcardMatch(pattern.c_str(), e->d_name)) continue;
      const std::string path = dir + "/" + e->d_name;
      std::int64_t time = 0;
      if (!IsRegularFile(path, &time)) continue;
      // The first file is taken whatever its time; after that only a strictly later time wins, so
      // among equal times the first one read stays.
      if (best.empty() || time > bestTime) {
        best = path;
        bestTime = time;
      }
    }
    ::closedir(d);
  }
  return best;
}

}  // namespace

AssistTradeEntry* AssistTradeList::Entry(std::int32_t n) {
  // Code that walks 1 to Count() must expect null between valid entries, because refused
  // definition lines leave gaps.
  if (n <= 0 || static_cast<std::size_t>(n) > count_ || entries_.empty()) return nullptr;
  AssistTradeEntry& e = entries_[static_cast<std::size_t>(n) - 1];
  return e.itemNumber == 0 ? nullptr : &e;
}

void AssistTradeList::Reset(std::size_t count) {
  count_ = count;
  // Five items give six zeroed entries, while a count of 0 gives no array at all, which is what
  // HasArray() tests. Pointers taken from Entry() or Data() before this call must not be used
  // after it.
  entries_.assign(count == 0 ? 0 : count + 1, AssistTradeEntry{});
}

AssistTradeList& Assist_BuyList() { return g_buyList; }
AssistTradeList& Assist_SellList() { return g_sellList; }

void Assist_LoadDefaultBuyList(const char* path) {
  const DefTextScope text(path);
  BuildList(0, text);
}

void Assist_LoadDefaultSellList(const char* path) {
  const DefTextScope text(path);
  BuildList(1, text);
}

void Assist_BuildTradeListFromText(std::int32_t which, const std::string& text) {
  const DefTextScope scope(text, which == 0 ? "AutoSet_BuyItem.txt" : "AutoSet_SellItem.txt");
  BuildList(which, scope);
}

bool Assist_ApplyTradeListBytes(std::int32_t which, const std::uint8_t* bytes, std::size_t size) {
  AssistTradeList& list = ListOf(which);
  // The null and length tests come first, so memcmp has its four bytes and size - 4 cannot wrap. A
  // size of 20 holds two entries; a size of 4 holds none and still passes.
  if (bytes == nullptr || size < 4 || std::memcmp(bytes, kAssistTradeMagic, 4) != 0 || (size - 4) % 8 != 0) {
    Dbg_Log("assistant: %s list file ignored: %zu bytes, no list\n", SuffixOf(which), size);
    return false;
  }
  if (!list.HasArray()) return false;
  const std::size_t stored = (size - 4) / 8;
  for (std::size_t i = 0; i < stored; ++i) {
    AssistTradeEntry e{};
    std::memcpy(&e, bytes + 4 + 8 * i, sizeof e);
    if (e.itemNumber == 0) continue;
    // Entries are matched by item and not by place, so a file saved under another order of the
    // definition text still fits. Items that the text no longer names find no match and are
    // skipped.
    for (std::int32_t n = 1; n <= list.Count(); ++n) {
      AssistTradeEntry* place = list.Entry(n);
      if (place == nullptr || place->itemNumber != e.itemNumber) continue;
      place->value1 = e.value1;
      // The buy list's shop NPC always stays as the definition text gave it.
      if (which != 0) place->value2 = e.value2;
      break;
    }
  }
  return true;
}

bool Assist_SaveTradeListIn(const std::string& gameDir, std::int32_t serverLine, std::int32_t which,
                            const char* name) {
  const AssistTradeList& list = ListOf(which);
  if (name == nullptr || name[0] == '\0' || !list.HasArray() || list.Count() == 0) return false;
  const std::string dir = TradeDirOf(gameDir);
  ::mkdir(dir.substr(0, dir.size() - std::strlen("/Profile")).c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  char filtered[kTradeNameBytes];
  Assist_FilterProfileName(filtered, name);
  const std::string path = TradePath(dir, serverLine, which, filtered);
  std::string bytes(kAssistTradeMagic, 4);
  // Gaps are written too, but the spare last entry is not: 3 places give 4 + 24 = 28 bytes.
  bytes.append(reinterpret_cast<const char*>(list.Data()), static_cast<std::size_t>(list.Count()) * 8);
  return os::WriteFileReplacing(path, path + ".tmp", bytes);
}

void Assist_LoadTradeListsIn(const std::string& gameDir, std::int32_t serverLine, std::int32_t which,
                             const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  const std::string dir = TradeDirOf(gameDir);
  std::string path;
  // The first spelling that names a regular file wins, so the name as it came goes before its
  // converted forms.
  for (const std::string& form : NameForms(name)) {
    // A spelling holding a separator would name a file outside Profile/: it is not tried.
    if (form.empty() || form.find('/') != std::string::npos) continue;
    const std::string candidate = TradePath(dir, serverLine, which, form);
    if (IsRegularFile(candidate)) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) path = NewestListFile(dir, which);
  if (path.empty()) return;
  std::string bytes;
  bool truncated = false;
  // The cap is 4 + 8 * 65536 = 524292 bytes. A longer file is dropped whole, because a part cut at
  // the cap would have a size of the form 4 + 8n and could pass the size test of the overlay.
  if (!os::ReadWholeFile(path, kTradeFileMaxBytes, bytes, &truncated) || bytes.empty()) return;
  if (truncated) {
    Dbg_Log("assistant: %s list file ignored: longer than %zu bytes\n", SuffixOf(which), kTradeFileMaxBytes);
    return;
  }
  Assist_ApplyTradeListBytes(which, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void Assist_SaveTradeList(std::int32_t which, const char* name) {
  Assist_SaveTradeListIn(os::CurrentDir(), Login_GetServerId(), which, name);
}

void Assist_LoadTradeLists(std::int32_t which, const char* name) {
  Assist_LoadTradeListsIn(os::CurrentDir(), Login_GetServerId(), which, name);
}
