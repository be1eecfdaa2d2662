// The help data files and the help line wrapper (see help_data.h).

#include "client/forms/help_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/forms/help_browser.h"
#include "client/forms/text_files.h"

namespace {

// Reads two text files into records kept for the whole process, finds help records by id, and
// parses and wraps the texts the help forms show. Both readers work line by line: a section line
// opens a new record, and the lines after it fill that record until the next section. Help records
// refer to each other by id and are resolved at each lookup, whereas the second file's tables are
// tied to their boxes by pointer while reading. Callers hold raw pointers to the records, so a
// reset must wait until nobody uses them.
HelpData g_helpData;
bool g_helpLoaded = false;
TaibaiData g_taibai;
bool g_taibaiLoaded = false;

// Room for a field value: the longest line a data file may hold.
constexpr std::size_t kHelpValueSize = kFormLineMax + 1;

// kHelpNone stands until the first section line, so fields before it are dropped.
enum HelpKind { kHelpNone = 0, kHelpPage, kHelpButton, kHelpOpen, kHelpMenu, kHelpItem, kHelpText };

// Ignores case for the letters A to Z and compares other bytes exactly, whatever the locale:
// "Item1" equals "ITEM1".
bool HelpSameId(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Searches in file order, so the first of several records with the same id wins. The result points
// into the vector and goes stale when that grows or is replaced.
template <class Record>
const Record* HelpFindIn(const std::vector<Record>& records, const char* id) {
  if (id == nullptr) return nullptr;
  for (const Record& r : records)
    if (HelpSameId(r.id, id)) return &r;
  return nullptr;
}

// The PLUG value cut at every ";": pieces that end at a ";" are kept even when empty, the piece
// after the last one only when it is not.
void HelpAppendPlugs(std::vector<std::string>& plugs, const char* value) {
  // "a;;b" gives "a", an empty piece and "b"; "a;" gives just "a".
  const char* start = value;
  for (const char* p = value; *p != 0; ++p) {
    if (*p == ';') {
      plugs.emplace_back(start, static_cast<std::size_t>(p - start));
      start = p + 1;
    }
  }
  if (*start != 0) plugs.emplace_back(start);
}

// Fills the newest record of the given kind. A kind other than kHelpNone means its section line
// has already added a record, so back() is valid. A repeated single field overwrites the earlier
// value, while list fields add to the list.
void HelpReadField(HelpData& data, HelpKind kind, const char* line, char* value) {
  // A match also writes the value buffer, so each branch must use value straight after its own
  // test.
  auto match = [&](const char* key) { return Form_MatchKeyValue(line, key, value, kHelpValueSize) == 1; };
  switch (kind) {
    case kHelpPage: {
      HelpPage& r = data.pages.back();
      if (match("NAME")) r.name = value;
      else if (match("BUTTON")) r.buttons.emplace_back(value);
      return;
    }
    case kHelpButton: {
      HelpButton& r = data.buttons.back();
      if (match("ID")) r.id = value;
      else if (match("NAME")) r.name = value;
      else if (match("OPEN")) r.open = value;
      return;
    }
    case kHelpOpen: {
      HelpOpen& r = data.opens.back();
      if (match("ID")) r.id = value;
      else if (match("NAME")) r.name = value;
      else if (match("MENU")) r.menus.emplace_back(value);
      return;
    }
    case kHelpMenu: {
      HelpMenu& r = data.menus.back();
      if (match("ID")) r.id = value;
      else if (match("NAME")) r.name = value;
      else if (match("ITEM")) r.items.emplace_back(value);
      return;
    }
    case kHelpItem: {
      HelpItem& r = data.items.back();
      if (match("ID")) r.id = value;
      else if (match("NAME")) r.name = value;
      else if (match("PLUG")) HelpAppendPlugs(r.plugs, value);
      else if (match("TEXT")) r.texts.emplace_back(value);
      return;
    }
    case kHelpText: {
      HelpText& r = data.texts.back();
      if (match("ID")) r.id = value;
      else if (match("NAME")) r.name = value;
      else if (match("TIP")) r.tip = value;
      return;
    }
    case kHelpNone: return;
  }
}

// A decimal number as the file writes it: leading blanks, an optional sign, digits.
std::int64_t HelpNumberAt(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Digits are taken until the number reaches 2^40, which keeps the next multiplication far from
  // overflow. Reading stops at the first other character, so "12*3" gives 12, and text without
  // digits gives 0.
  std::int64_t n = 0;
  while (*p >= '0' && *p <= '9' && n < (std::int64_t{1} << 40)) n = n * 10 + (*p++ - '0');
  return negative ? -n : n;
}

// Keeps the low 32 bits: 4294967297 becomes 1, and -1 stays -1.
std::int32_t HelpNumber32(const char* p) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(HelpNumberAt(p))); }

void TaibaiBoxField(TaibaiData& data, TaibaiBox& box, const char* line, char* value) {
  if (Form_MatchKeyValue(line, "NAME", value, kHelpValueSize) == 1) {
    box.name = value;
    return;
  }
  // A box enters the map at the first filled line after its name, and the first box of a name
  // keeps it. The address stays good because the store owns each box separately.
  if (!box.name.empty() && data.boxes.find(box.name) == data.boxes.end()) data.boxes[box.name] = &box;
  if (Form_MatchKeyValue(line, "ITEM", value, kHelpValueSize) != 1) return;
  const std::int32_t code = HelpNumber32(value);
  if (code == 0) return;
  // Quantity and weight are optional and default to 1: "1234*5,3" is code 1234, quantity 5, weight
  // 3.
  std::int32_t quantity = 1, weight = 1;
  if (const char* star = std::strchr(value, '*')) quantity = HelpNumber32(star + 1);
  if (const char* comma = std::strchr(value, ',')) weight = HelpNumber32(comma + 1);
  if (quantity == 0) return;
  // Code in the upper 16 bits, quantity in the lower: 1234 and 5 give 0x04D20005. Larger values
  // lose their upper bits.
  const std::uint32_t entry = (static_cast<std::uint32_t>(code) & 0xffffu) << 16 |
                              (static_cast<std::uint32_t>(quantity) & 0xffffu);
  // The weight is stored as repetition, so weight 3 adds the entry three times. A weight of zero
  // or less adds none, and a full box takes no more.
  for (std::int32_t i = 0; i < weight && box.entries.size() < kTaibaiBoxEntries; ++i) box.entries.push_back(entry);
}

void TaibaiTableField(TaibaiData& data, TaibaiTable& table, const char* line, char* value) {
  if (Form_MatchKeyValue(line, "NAME", value, kHelpValueSize) == 1) {
    table.name = value;
    return;
  }
  if (!table.name.empty() && data.tables.find(table.name) == data.tables.end()) data.tables[table.name] = &table;
  if (Form_MatchKeyValue(line, "BOX", value, kHelpValueSize) != 1) return;
  std::int32_t weight = 1;
  // The weight is read and the comma replaced by a terminator, leaving the bare box name for the
  // lookup.
  if (char* comma = std::strchr(value, ',')) {
    weight = HelpNumber32(comma + 1);
    *comma = 0;
  }
  // Boxes are looked up during reading, so a box has to stand before the tables that use it; a
  // line with an unknown name is ignored.
  const auto found = data.boxes.find(value);
  if (found == data.boxes.end()) return;
  // Takes the first free slot; once all are filled, further boxes are dropped.
  for (TaibaiSlot& slot : table.slots) {
    if (slot.box == nullptr) {
      slot.box = found->second;
      slot.weight = weight;
      return;
    }
  }
}

}  // namespace

HelpData& Form_GetHelpData() { return g_helpData; }

void Help_ReadText(HelpData& data, char* text) {
  // Room set aside in advance, not a limit.
  data.texts.reserve(1000);
  std::vector<char> value(kHelpValueSize);
  HelpKind kind = kHelpNone;
  char* cursor = text;
  while (const char* line = Form_NextTextLine(&cursor)) {
    if (line[0] == 0) continue;
    switch (Form_MatchSection(line)) {
      case 1: data.pages.emplace_back(); kind = kHelpPage; continue;
      case 2: data.buttons.emplace_back(); kind = kHelpButton; continue;
      case 3: data.opens.emplace_back(); kind = kHelpOpen; continue;
      case 4: data.menus.emplace_back(); kind = kHelpMenu; continue;
      case 5: data.items.emplace_back(); kind = kHelpItem; continue;
      case 6: data.texts.emplace_back(); kind = kHelpText; continue;
      default: break;
    }
    HelpReadField(data, kind, line, value.data());
  }
}

void Help_LoadFile() {
  if (g_helpLoaded) return;
  // Set before the file is opened, so a missing file is not tried again until Help_ResetData.
  g_helpLoaded = true;
  char* text = Form_LoadTextFile("Data\\helpex.txt");
  if (text == nullptr) return;
  Help_ReadText(g_helpData, text);
  Form_FreeTextFile(text);
}

void Help_ResetData() {
  // The selection goes first because it points into the records dropped next. Open help forms keep
  // such pointers too, so they have to be closed before this is called.
  Help_ResetBrowserState();
  g_helpData = HelpData{};
  g_helpLoaded = false;
}

const HelpButton* Help_FindButton(const char* id) { return HelpFindIn(g_helpData.buttons, id); }
const HelpOpen* Help_FindOpen(const char* id) { return HelpFindIn(g_helpData.opens, id); }
const HelpMenu* Help_FindMenu(const char* id) { return HelpFindIn(g_helpData.menus, id); }
const HelpItem* Help_FindItem(const char* id) { return HelpFindIn(g_helpData.items, id); }
const HelpText* Help_FindText(const char* id) { return HelpFindIn(g_helpData.texts, id); }

HelpPlugResult Help_ParsePlug(const std::string& entry, HelpDestination* destination) {
  // An entry is examined as far as its scan buffer holds it: a longer one is cut, never copied
  // past the buffer.
  const std::string scan = entry.substr(0, std::min(entry.size(), kHelpPlugScan - 1));
  // The marker may stand anywhere in the entry. "to:3,120,45" gives stage 3, x 120, y 45, while
  // "to:3,120" is incomplete.
  const std::size_t to = scan.find("to:");
  if (to == std::string::npos) return HelpPlugResult::kNone;
  const char* p = scan.c_str() + to + 3;
  // Filled locally and copied out at the end, so the caller's destination is untouched unless the
  // result is kFound.
  HelpDestination d;
  d.stage = static_cast<std::uint32_t>(HelpNumberAt(p));
  p = std::strchr(p, ',');
  if (p == nullptr) return HelpPlugResult::kIncomplete;
  d.x = static_cast<std::uint32_t>(HelpNumberAt(++p));
  p = std::strchr(p, ',');
  if (p == nullptr) return HelpPlugResult::kIncomplete;
  d.y = static_cast<std::uint32_t>(HelpNumberAt(++p));
  if (destination != nullptr) *destination = d;
  return HelpPlugResult::kFound;
}

// Breaks by bytes, not words. The colour set by "@" and its following byte carries over to later
// lines, and "#" forces a break.
void Help_WrapText(const char* text, std::vector<std::string>* lines, std::int32_t indent, std::int32_t width) {
  if (text == nullptr || lines == nullptr) return;
  const std::string prefix = indent == 1 ? "  " : "";
  std::string line = prefix;
  std::int32_t colour = -1;
  std::int32_t codeBytes = 0;
  // A new line repeats the colour code, whose two bytes are left out of the width. With width 4,
  // "@Rabcdef" gives "@Rabcd" and "@Ref".
  auto breakLine = [&] {
    lines->push_back(line);
    line = prefix;
    codeBytes = 0;
    if (colour >= 0) {
      line += '@';
      line += static_cast<char>(colour);
      codeBytes = 2;
    }
  };
  for (const char* p = text; *p != 0; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b >= 0x81 || b == '@') {
      // Both take the byte after them; at the text's end there is none, and the lone byte goes.
      if (p[1] == 0) break;
      if (b == '@') {
        colour = static_cast<unsigned char>(p[1]);
        codeBytes += 2;
      }
      line += *p;
      // Copying both bytes together keeps a two-byte character whole and stops a second byte equal
      // to "@" or "#" from being read as a code.
      line += *++p;
    } else if (b == '#') {
      breakLine();
    } else {
      line += *p;
    }
    // Tested after a whole character, so a two-byte one can carry a line one past the width: 31
    // single bytes and a pair make 33. The indent counts towards the width.
    if (static_cast<std::int32_t>(line.size()) - codeBytes >= width) breakLine();
  }
  if (!line.empty()) lines->push_back(line);
}

TaibaiData& Taibai_GetData() { return g_taibai; }

void Taibai_ReadText(TaibaiData& data, char* text) {
  std::vector<char> value(kHelpValueSize);
  // At most one of the two is set, and it decides which reader gets the field lines; with neither
  // set, lines are ignored.
  TaibaiBox* box = nullptr;
  TaibaiTable* table = nullptr;
  char* cursor = text;
  while (const char* line = Form_NextTextLine(&cursor)) {
    if (line[0] == 0) continue;
    const std::int32_t k = Form_MatchTableSection(line);
    if (k == 1) {
      // Allocated singly, so that the pointers held by the maps and table slots survive the growth
      // of the store.
      data.boxStore.push_back(std::make_unique<TaibaiBox>());
      box = data.boxStore.back().get();
      table = nullptr;
    } else if (k == 2) {
      data.tableStore.push_back(std::make_unique<TaibaiTable>());
      table = data.tableStore.back().get();
      box = nullptr;
    } else if (box != nullptr) {
      TaibaiBoxField(data, *box, line, value.data());
    } else if (table != nullptr) {
      TaibaiTableField(data, *table, line, value.data());
    }
  }
}

void Taibai_LoadFile() {
  if (g_taibaiLoaded) return;
  g_taibaiLoaded = true;
  char* text = Form_LoadTextFile("Data\\taibai.txt");
  if (text == nullptr) return;
  Taibai_ReadText(g_taibai, text);
  Form_FreeTextFile(text);
}

void Taibai_ResetData() {
  // The maps hold plain pointers into the stores, so they are emptied before the records are
  // freed.
  g_taibai.boxes.clear();
  g_taibai.tables.clear();
  g_taibai.boxStore.clear();
  g_taibai.tableStore.clear();
  g_taibaiLoaded = false;
}
