// The id-set file and its table (see id_sets.h).

#include "client/forms/id_sets.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <map>
#include <new>
#include <unordered_set>
#include <vector>

#include "client/forms/text_files.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"

namespace {

constexpr const char* kIdSetPath = "data\\only_param_set2.txt";

struct IdSetTable {
  std::map<std::uint32_t, std::unique_ptr<IdSet>> sets;
  IdSetError lastError;
};

IdSetTable& IdSets() {
  static IdSetTable table;
  return table;
}

// Leading decimal digits; stops growing past the limit so a long run of digits cannot wrap.
std::uint32_t IdSetLeadingNumber(const char*& p) {
  std::uint32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value < 100000000u) value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    ++p;
  }
  return value;
}

struct IdSetLineError {
  const char* utf8 = nullptr;  // null: no error
};

// The entries after the ":" of one key line into `set`; the first error's message (UTF-8) or null.
const char* IdSetParseEntries(const char* p, IdSet& set, const IdSetTable& table) {
  while (*p == 'c' || *p == 'i' || *p == 'm') {
    const char kind = *p++;
    const std::uint32_t a = IdSetLeadingNumber(p);
    if (a == 0) return "物件id錯誤!";
    if (a >= static_cast<std::uint32_t>(kIdSetIdLimit)) return "物件id過大!";
    std::uint32_t d = a;
    if (*p == '-') {
      ++p;
      d = IdSetLeadingNumber(p);
      if (d >= static_cast<std::uint32_t>(kIdSetIdLimit)) return "物件id過大!";
      if (d < a) return "物件範圍值不合理!";
    }
    if (kind == 'i') set.items.Add(static_cast<std::int32_t>(a), static_cast<std::int32_t>(d));
    if (kind == 'm') set.magic.Add(static_cast<std::int32_t>(a), static_cast<std::int32_t>(d));
    if (kind == 'c') {
      for (std::uint32_t key = a; key <= d; ++key) {
        const auto found = table.sets.find(key);
        if (found == table.sets.end()) return "物件鏈結不存在!";
        std::int32_t place = 0;
        while (place < kIdSetMaxLinks && set.links[place] != nullptr) ++place;
        if (place == kIdSetMaxLinks) return "物件鏈結太多!";
        set.links[place] = found->second.get();
      }
    }
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
  return nullptr;
}

void IdSetFail(IdSetError* error, std::uint32_t line, const char* utf8) {
  if (error == nullptr) return;
  char text[160];
  std::snprintf(text, sizeof text, "line:%u, %s", line, os::Big5(utf8).c_str());
  error->line = line;
  error->text = text;
}

}  // namespace

void IdRanges::Add(std::int32_t from, std::int32_t to) {
  if (from < 0 || to < from || to >= kIdSetIdLimit) return;
  const auto a = static_cast<std::uint16_t>(from), b = static_cast<std::uint16_t>(to);
  // Entries mostly come in order: they extend or follow the last range.
  if (ranges_.empty() || a > ranges_.back().second + 1u) {
    ranges_.emplace_back(a, b);
    return;
  }
  if (a >= ranges_.back().first) {
    ranges_.back().second = std::max(ranges_.back().second, b);
    return;
  }
  // Out of order: put it in its place and merge what it touches.
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), std::make_pair(a, b));
  at = ranges_.insert(at, {a, b});
  if (at != ranges_.begin() && std::prev(at)->second + 1u >= at->first) --at;
  auto last = std::next(at);
  while (last != ranges_.end() && last->first <= at->second + 1u) {
    at->second = std::max(at->second, last->second);
    ++last;
  }
  ranges_.erase(std::next(at), last);
}

bool IdRanges::Contains(std::int32_t id) const {
  if (id < 0 || id >= kIdSetIdLimit) return false;
  const auto v = static_cast<std::uint16_t>(id);
  auto after = std::upper_bound(ranges_.begin(), ranges_.end(), v,
                                [](std::uint16_t x, const std::pair<std::uint16_t, std::uint16_t>& r) { return x < r.first; });
  return after != ranges_.begin() && std::prev(after)->second >= v;
}

std::int32_t ResEdit_ParseIdSets(char* text, IdSetError* error) {
  IdSetTable& table = IdSets();
  char* cursor = text;
  std::uint32_t lineNumber = 0;
  while (const char* line = Form_ReadLine(&cursor)) {
    ++lineNumber;
    if (line[0] == '#') continue;
    const char* p = line;
    const std::uint32_t key = IdSetLeadingNumber(p);
    if (key == 0) {
      IdSetFail(error, lineNumber, "無效的key");
      return 1;
    }
    if (table.sets.count(key) != 0) {
      IdSetFail(error, lineNumber, "重複的key");
      return 1;
    }
    auto set = std::make_unique<IdSet>();
    if (const char* colon = std::strchr(p, ':')) {
      if (const char* failure = IdSetParseEntries(colon + 1, *set, table)) {
        IdSetFail(error, lineNumber, failure);
        return 1;
      }
    }
    table.sets.emplace(key, std::move(set));
  }
  return 0;
}

std::int32_t ResEdit_LoadIdSets() {
  char* text = nullptr;
  try {
    text = Form_LoadTextFile(kIdSetPath);
    if (text == nullptr) return -1;
    ResEdit_ClearIdSets();
    IdSets().lastError = IdSetError{};
    const std::int32_t result = ResEdit_ParseIdSets(text, &IdSets().lastError);
    Form_FreeTextFile(text);
    return result;
  } catch (const std::bad_alloc&) {
    // A file too large for the memory left is told in the file's own box, not a crash report;
    // the half-built table goes, so nothing answers from it.
    Form_FreeTextFile(text);
    ResEdit_ClearIdSets();
    IdSets().lastError.line = 0;
    IdSets().lastError.text = os::Big5("記憶體不足!");
    return 1;
  }
}

const IdSetError& ResEdit_LastIdSetError() { return IdSets().lastError; }

void ResEdit_StopForIdSetError() {
  Plat_MessageBox(IdSets().lastError.text.c_str(), "data/only_param_set2.txt", mb::kIconError);
  Plat_FatalError("");
}

void ResEdit_ClearIdSets() { IdSets().sets.clear(); }

const IdSet* ResEdit_FindIdSet(std::uint32_t key) {
  const auto found = IdSets().sets.find(key);
  return found == IdSets().sets.end() ? nullptr : found->second.get();
}

std::int32_t ResEdit_InParamSet(std::uint32_t key, char kind, std::int32_t id) {
  const IdSet* set = ResEdit_FindIdSet(key);
  return set != nullptr && IdSet_Contains(set, kind, id) ? 1 : 0;
}

bool IdSet_Contains(const IdSet* set, char kind, std::int32_t id) {
  if (set == nullptr || id < 0 || id >= kIdSetIdLimit) return false;
  // Depth first in link order, each set asked once: keys that link to the same earlier keys
  // again and again would otherwise be walked once per path, which grows exponentially with
  // the chain, and a set reached a second time cannot answer differently.
  std::vector<const IdSet*> pending{set};
  std::unordered_set<const IdSet*> asked;
  while (!pending.empty()) {
    const IdSet* s = pending.back();
    pending.pop_back();
    if (!asked.insert(s).second) continue;
    const IdRanges* ids = kind == 'i' ? &s->items : kind == 'm' ? &s->magic : nullptr;
    if (ids != nullptr && ids->Contains(id)) return true;
    std::int32_t count = 0;
    while (count < kIdSetMaxLinks && s->links[count] != nullptr) ++count;
    for (std::int32_t k = count - 1; k >= 0; --k)
      if (asked.count(s->links[k]) == 0) pending.push_back(s->links[k]);
  }
  return false;
}
