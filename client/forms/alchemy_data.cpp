// The alchemy tables read from Data\Alchemy.txt and Data\Alchemy_Option.txt (see alchemy_data.h).

#include "client/forms/alchemy_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/forms/text_files.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/tables/safe_format.h"

namespace {

struct AlchemyType {
  std::string key;
  AlchemyRecipeList recipes;
};
struct AlchemyClass {
  std::vector<AlchemyType> types;  // at most kAlchemyTypesPerClass
};

// Holds everything both alchemy files and the text table supply. Classes are sorted by key through
// the map, while types and recipes keep the order of the file. The query functions hand out
// pointers into this store, so they are good only until the part they point to is cleared or
// replaced.
struct AlchemyTable {
  AlchemySection sections[kAlchemySections] = {};
  std::map<std::string, AlchemyClass> classes;
  std::map<std::string, std::string> names;
  bool loaded = false;
  std::vector<std::string> descriptions[kAlchemySections];
  std::string modeNames[kAlchemySections];
  bool modeNamesFetched[kAlchemySections] = {};
};

AlchemyTable& AlchemyStore() {
  static AlchemyTable table;
  return table;
}

const AlchemySection kAlchemyNoSection{};

bool AlchemyIsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal of digits at *p (the cursor moves past them); wraps like an unsigned 32-bit word.
std::uint32_t AlchemyDigits(const char** p) {
  // The sum is unsigned, so a number that is too long wraps with a defined result: "4294967297"
  // gives 1. Without a digit the result is 0 and the cursor stays where it is.
  std::uint32_t v = 0;
  while (AlchemyIsDigit(**p)) {
    v = v * 10u + static_cast<std::uint32_t>(**p - '0');
    ++*p;
  }
  return v;
}

// A leading decimal with an optional sign after blanks; 0 when none.
std::int32_t AlchemyLeadingNumber(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // The sign is applied to the unsigned value, so "-12" becomes 0 - 12 modulo 2^32 and then -12,
  // with no signed overflow on the way.
  const std::uint32_t v = AlchemyDigits(&p);
  return static_cast<std::int32_t>(negative ? 0u - v : v);
}

// A line such as "[3]" picks the section that the following "+ " rows and "-x " values go to.
// Lines before the first such heading are skipped, and a heading with a number out of range leaves
// the current section as it was.
void AlchemyReadTablesLine(const char* line, AlchemySection** current) {
  AlchemyTable& t = AlchemyStore();
  if (line[0] == '[') {
    const char* p = line + 1;
    if (!AlchemyIsDigit(*p)) return;
    const std::uint32_t n = AlchemyDigits(&p);
    if (n < static_cast<std::uint32_t>(kAlchemySections)) *current = &t.sections[n];
    return;
  }
  AlchemySection* s = *current;
  if (s == nullptr) return;
  if (line[0] == '+' && line[1] == ' ') {
    // A seventeenth row has no room: it is not taken.
    if (s->rowCount >= kAlchemyRows) return;
    // The row is counted before its numbers are read, so a "+ " line without numbers still takes a
    // place, filled with whatever the section held there.
    std::int32_t* row = s->rows[s->rowCount++];
    const char* p = line + 2;
    std::int32_t column = 0;
    // "+ 10,20,30" gives columns 10, 20 and 30. Columns beyond the room are read but dropped. The
    // character after a comma must be a digit: "10, 20" ends after 10.
    while (AlchemyIsDigit(*p)) {
      const std::uint32_t v = AlchemyDigits(&p);
      if (column < kAlchemyColumns) row[column] = static_cast<std::int32_t>(v);
      ++column;
      p = std::strchr(p, ',');
      if (p == nullptr) break;
      ++p;
    }
    return;
  }
  // The test of the second character keeps the read of the third one inside the line; with both
  // passed, the number starts at line + 3, as in "-p 12".
  if (line[0] == '-' && line[1] != '\0' && line[2] == ' ') {
    const std::int32_t v = AlchemyLeadingNumber(line + 3);
    switch (line[1]) {
      case 'p': s->p = v; break;
      case 'g': s->g = v; break;
      case 'n': s->n = v; break;
      case 'm': s->m = v; break;
      default: break;
    }
  }
}

// "code" or "code*count" at *p; false for code 0.
bool AlchemyReadItem(const char** p, std::int32_t* code, std::int32_t* count) {
  while (**p == ' ') ++*p;
  *code = static_cast<std::int32_t>(AlchemyDigits(p));
  *count = 1;
  // "2001*5" gives code 2001 and count 5, and "2001" alone gives count 1. A star without digits
  // gives count 0, which is not refused here.
  if (**p == '*') {
    ++*p;
    *count = static_cast<std::int32_t>(AlchemyDigits(p));
  }
  while (**p == ' ') ++*p;
  return *code != 0;
}

// Falls back to "unknow!" when the item has no record, a zero code or no name text. size must be
// at least 1, since size - 1 is unsigned and would wrap at 0.
void AlchemyRecipeName(std::int32_t code, char* out, std::size_t size) {
  const ItemRecord* item = Tbl_GetItemRecord(code);
  const char* name = item != nullptr && item->code != 0 ? Text_GetName(item->name) : nullptr;
  if (name == nullptr) name = "unknow!";
  const std::size_t n = Text_Big5Prefix(name, std::min(std::strlen(name), size - 1));
  std::memcpy(out, name, n);
  out[n] = '\0';
}

// A recipe line; false when it breaks a rule.
bool AlchemyParseRecipe(const char* line, AlchemyRecipe* r, std::string* classKey, std::string* typeKey) {
  // A line "[-i12]arms,sword,5001=3001*2,3002" gives entry 12, class "arms", type "sword", one of
  // product 5001, and the materials 3001 twice and 3002 once. On a false result r and the keys may
  // be partly filled, so the caller must drop them.
  const char* p = line + 3;
  *r = AlchemyRecipe{};
  r->entry = AlchemyDigits(&p);
  if (r->entry == 0) return false;
  p = std::strchr(p, ']');
  if (p == nullptr) return false;
  ++p;
  const char* comma1 = std::strchr(p, ',');
  if (comma1 == nullptr) return false;
  const char* comma2 = std::strchr(comma1 + 1, ',');
  if (comma2 == nullptr) return false;
  // Keys are taken exactly as they stand between the marks, blanks included, so " sword" and
  // "sword" are two types.
  classKey->assign(p, comma1);
  typeKey->assign(comma1 + 1, comma2);
  if (classKey->empty() || typeKey->empty()) return false;
  p = comma2 + 1;
  if (!AlchemyReadItem(&p, &r->productCode, &r->productCount)) return false;
  if (*p != '=') return false;
  ++p;
  for (std::int32_t k = 0;; ++k) {
    if (k == kAlchemyMaterials) return false;  // a seventh material
    if (!AlchemyReadItem(&p, &r->materials[k][0], &r->materials[k][1])) return false;
    // Anything but a comma ends the materials, and the rest of the line is ignored.
    if (*p != ',') break;
    ++p;
  }
  AlchemyRecipeName(r->productCode, r->name, sizeof r->name);
  return true;
}

void AlchemyAddRecipe(const std::string& classKey, const std::string& typeKey, const AlchemyRecipe& r) {
  // The class is created by its first recipe. Adding a type can move the types of that class in
  // memory, so pointers to recipe lists should be taken only after the whole file is read.
  AlchemyClass& c = AlchemyStore().classes[classKey];
  for (AlchemyType& t : c.types)
    if (t.key == typeKey) {
      t.recipes.push_back(r);
      return;
    }
  // The recipes of a type beyond the class's room are read but never listed.
  if (static_cast<std::int32_t>(c.types.size()) >= kAlchemyTypesPerClass) return;
  c.types.push_back({typeKey, {r}});
}

void AlchemyReadOptionLine(const char* line, std::uint32_t number) {
  if (std::strncmp(line, "[-i", 3) == 0) {
    AlchemyRecipe r;
    std::string classKey, typeKey;
    if (AlchemyParseRecipe(line, &r, &classKey, &typeKey)) {
      AlchemyAddRecipe(classKey, typeKey, r);
      return;
    }
    char message[256];
    std::snprintf(message, sizeof message, "alchemy error! %u, %s", number, line);
    // snprintf may have cut the line at 255 bytes, so the message is shortened once more to the
    // length Text_Big5Prefix gives before it is shown.
    message[Text_Big5Prefix(message, std::strlen(message))] = '\0';
    Win_Chat_ShowSystemMessage(message);
    return;
  }
  if (std::strncmp(line, "[-s", 3) == 0 && line[3] != '\0') {
    // Skips "[-s" and the one character after it, so "[-s]arms=Weapons" names the key "arms" as
    // "Weapons". The test above makes sure that this character exists.
    const char* key = line + 4;
    const char* equals = std::strchr(key, '=');
    if (equals == nullptr) return;
    // emplace keeps an entry that is already there, so the first name read for a key wins over
    // later ones.
    AlchemyStore().names.emplace(std::string(key, equals), std::string(equals + 1));
  }
}

void AlchemyReadFile(const char* path, void (*read)(char*)) {
  char* text = Form_LoadTextFile(path);
  if (text == nullptr) return;
  // The text is freed right after the reader returns, so a reader must copy whatever it keeps. A
  // file that cannot be loaded is passed over without a message.
  read(text);
  Form_FreeTextFile(text);
}

const char* AlchemyTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Text ids by mode. The 0 in the first place is a filler, because the functions that use these
// tables start at mode 1.
constexpr std::int32_t kAlchemyModeNameText[kAlchemySections] = {0, 5000027, 5000032, 5000037, 5000042, 5000043, 5005164};
constexpr std::int32_t kAlchemyDescriptionText[kAlchemySections] = {0, 5000026, 5000031, 5000038, 5000040, 5000041, 5005165};

}  // namespace

void Alchemy_ReadTablesText(char* text) {
  // The section pointer lives only for this call, so each text must open with its own section
  // heading.
  AlchemySection* current = nullptr;
  char* cursor = text;
  while (const char* line = Form_NextTextLine(&cursor)) AlchemyReadTablesLine(line, &current);
}

void Alchemy_ReadOptionText(char* text) {
  char* cursor = text;
  std::uint32_t number = 0;
  while (const char* line = Form_NextTextLine(&cursor)) AlchemyReadOptionLine(line, ++number);
}

void Alchemy_LoadTables() {
  AlchemyTable& t = AlchemyStore();
  // Sections and classes must be emptied first, since the readers append: a second load would
  // otherwise add rows behind the old ones and list every recipe twice. Display names,
  // descriptions and mode names are kept; Alchemy_ResetTables drops those too.
  for (AlchemySection& s : t.sections) s = AlchemySection{};
  t.classes.clear();
  AlchemyReadFile("Data\\Alchemy.txt", &Alchemy_ReadTablesText);
  AlchemyReadFile("Data\\Alchemy_Option.txt", &Alchemy_ReadOptionText);
}

void Alchemy_LoadDescriptions() {
  AlchemyTable& t = AlchemyStore();
  for (std::int32_t mode = 1; mode < kAlchemySections; ++mode) {
    std::vector<std::string>& lines = t.descriptions[mode];
    lines.clear();
    const std::string text = AlchemyTextOf(kAlchemyDescriptionText[mode]);
    std::size_t at = 0;
    // "a#b" gives the lines "a" and "b", and an empty text gives one empty line. Text beyond the
    // last line there is room for is dropped.
    while (static_cast<std::int32_t>(lines.size()) < kAlchemyDescriptionLines) {
      const std::size_t hash = text.find('#', at);
      lines.push_back(text.substr(at, hash == std::string::npos ? std::string::npos : hash - at));
      if (hash == std::string::npos) break;
      at = hash + 1;
    }
  }
}

// Only the low byte counts: 256 clears the flag and 257 sets it. It is the same flag that
// Alchemy_SetLoaded sets.
void Form_SetChatCloseFlag(std::int32_t value) { AlchemyStore().loaded = static_cast<std::int8_t>(value & 0xff) != 0; }
bool Alchemy_IsLoaded() { return AlchemyStore().loaded; }
void Alchemy_SetLoaded(bool on) { AlchemyStore().loaded = on; }

const AlchemySection& Alchemy_GetSection(std::int32_t mode) {
  // An unknown mode gets an empty section, so callers can read the result without a null test.
  return mode >= 0 && mode < kAlchemySections ? AlchemyStore().sections[mode] : kAlchemyNoSection;
}

const char* Alchemy_GetModeName(std::int32_t mode) {
  if (mode < 1 || mode >= kAlchemySections) return "";
  AlchemyTable& t = AlchemyStore();
  // The text is fetched at the first request and then kept, so a later change in the text table
  // shows only after Alchemy_ResetTables. The separate flag lets an empty name count as fetched.
  if (!t.modeNamesFetched[mode]) {
    t.modeNames[mode] = AlchemyTextOf(kAlchemyModeNameText[mode]);
    t.modeNamesFetched[mode] = true;
  }
  return t.modeNames[mode].c_str();
}

const char* Alchemy_GetDescriptionLine(std::int32_t mode, std::int32_t line) {
  if (mode < 1 || mode >= kAlchemySections || line < 0) return "";
  const std::vector<std::string>& lines = AlchemyStore().descriptions[mode];
  return static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)].c_str() : "";
}

std::int32_t Alchemy_GetClassNames(AlchemyClassEntry* out, std::int32_t capacity) {
  const auto& classes = AlchemyStore().classes;
  // The room is checked before anything is written, so out gets either every class or nothing.
  if (capacity < static_cast<std::int32_t>(classes.size())) {
    Win_Chat_ShowSystemMessage("GetClassNames memory not enough!");
    return 0;
  }
  std::int32_t n = 0;
  for (const auto& [key, c] : classes) out[n++] = {key.c_str(), Alchemy_DisplayName(key.c_str())};
  return n;
}

std::int32_t Alchemy_GetTypeNames(const char* classKey, AlchemyTypeEntry* out, std::int32_t capacity) {
  if (classKey == nullptr) return 0;
  const auto& classes = AlchemyStore().classes;
  const auto it = classes.find(classKey);
  if (it == classes.end()) return 0;
  const auto& types = it->second.types;
  if (capacity < static_cast<std::int32_t>(types.size())) {
    Win_Chat_ShowSystemMessage("GetTypeNames memory not enough!");
    return 0;
  }
  std::int32_t n = 0;
  // The entries point at the store's own keys and recipe lists, which lets the browser follow a
  // type without copying its recipes.
  for (const AlchemyType& t : types) out[n++] = {t.key.c_str(), Alchemy_DisplayName(t.key.c_str()), &t.recipes};
  return n;
}

const char* Alchemy_DisplayName(const char* key) {
  if (key == nullptr) return "";
  const auto& names = AlchemyStore().names;
  const auto it = names.find(key);
  // Without a display name the caller's own pointer comes back, so the result lasts only as long
  // as key does.
  return it != names.end() ? it->second.c_str() : key;
}

// The browser makes this many type rows, enough for whichever class is chosen; without classes it
// is 0.
std::int32_t Alchemy_MaxTypeCount() {
  std::size_t most = 0;
  for (const auto& [key, c] : AlchemyStore().classes) most = std::max(most, c.types.size());
  return static_cast<std::int32_t>(most);
}

std::int32_t Alchemy_ClassCount() { return static_cast<std::int32_t>(AlchemyStore().classes.size()); }

// Replaces the whole store, the loaded flag and fetched mode names included, so every pointer
// handed out before must be dropped first.
void Alchemy_ResetTables() { AlchemyStore() = AlchemyTable{}; }
