#include "client/tables/text_tables.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/tables/table_read.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/missing_report.h"

std::int32_t Win_Util_GetFileSize(const char* name);
const char* Win_Util_ResolveDataPath(const char* relative);
std::int32_t Win_Util_WrapText(char* out, const char* text, std::int32_t width, std::int32_t limit, std::int32_t lines);

namespace {

// The names last found, by id modulo their number: the same few names (the bar's labels, the
// plates over the characters) are asked for every frame, and a search of the map goes through a
// dozen scattered nodes.
struct RecentName {
  std::int32_t id = 0;
  const char* text = nullptr;  // null: none
};
constexpr std::size_t kRecentNameSlots = 256;

struct TextTables {
  IdTextTable name, wave, music, movie;
  std::array<RecentName, kRecentNameSlots> recent{};
  std::vector<std::unique_ptr<char[]>> buffers;
  std::int32_t lastNameId = 0;
  std::string userLaw;
};
TextTables g_text;

// A record file larger than this is not a text table.
constexpr std::int32_t kMaxRecordFile = 64 * 1024 * 1024;

char* NewBuffer(std::int32_t fileSize) {
  const std::size_t size = static_cast<std::size_t>(fileSize) + 128;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
  if (!buffer) return nullptr;
  std::memset(buffer.get(), 0, size);
  g_text.buffers.push_back(std::move(buffer));
  return g_text.buffers.back().get();
}

RecentName& RecentSlot(std::int32_t id) { return g_text.recent[static_cast<std::uint32_t>(id) % kRecentNameSlots]; }

// The names remembered are forgotten when the name table starts to change and again when it has
// changed (also when a fatal report unwinds through the reader).
struct NameTableChange {
  NameTableChange() { g_text.recent.fill(RecentName{}); }
  ~NameTableChange() { g_text.recent.fill(RecentName{}); }
  NameTableChange(const NameTableChange&) = delete;
  NameTableChange& operator=(const NameTableChange&) = delete;
};

// Frees the loaded definition texts also when a fatal report unwinds through the reader.
struct TextTablesDefinitionTextsGuard {
  ~TextTablesDefinitionTextsGuard() { Res_FreeTexts(); }
};

}  // namespace

void Text_ResetTables() { g_text = TextTables{}; }

char* Text_ParseIdTextRecords(const char* block, const char* key, IdTextTable& table, char* destination,
                              char* end) {
  // Any id is taken; a repeated one reports 211 and the later text wins.
  return Tbl_LoadIdTextPairs(
      block, key, IdLineRules{0, false}, destination, end, [&](std::int32_t id) { return table.count(id) != 0; },
      [&](std::int32_t id, char* text) { table[id] = text; });
}

void Text_LoadResourceTables(const char* path) {
  NameTableChange change;
  g_text.buffers.clear();
  g_text.name.clear();
  g_text.wave.clear();
  g_text.music.clear();
  g_text.movie.clear();
  const std::int32_t size = path ? Win_Util_GetFileSize(path) : -1;
  if (size < 0 || size > kMaxRecordFile) return;
  char* buffer = NewBuffer(size);
  if (buffer == nullptr) return;
  if (Res_LoadText(path) == 0) return;
  TextTablesDefinitionTextsGuard guard;
  char* const end = buffer + size + 128;
  char* at = buffer + 1;  // the first byte stays an empty text
  at = Text_ParseIdTextRecords("name", "item", g_text.name, at, end);
  at = Text_ParseIdTextRecords("wave", "item", g_text.wave, at, end);
  at = Text_ParseIdTextRecords("music", "item", g_text.music, at, end);
  Text_ParseIdTextRecords("movie", "item", g_text.movie, at, end);
  if (g_text.name.count(1) == 0) g_text.name[1] = buffer;
}

void Text_LoadNameTable(const char* path) {
  if (g_text.buffers.empty() || path == nullptr) return;
  NameTableChange change;
  const std::int32_t size = Win_Util_GetFileSize(path);
  if (size < 0 || size > kMaxRecordFile) return;
  char* buffer = NewBuffer(size);
  if (buffer == nullptr) return;
  if (Res_LoadText(path) == 0) return;
  TextTablesDefinitionTextsGuard guard;
  Text_ParseIdTextRecords("name", "item", g_text.name, buffer, buffer + size + 128);
}

namespace {
NameLookupWatch g_nameLookupWatch = nullptr;
}  // namespace

void Text_SetNameLookupWatch(NameLookupWatch watch) { g_nameLookupWatch = watch; }

const char* Text_GetName(std::int32_t id) {
  g_text.lastNameId = id;
  RecentName& recent = RecentSlot(id);
  if (recent.text != nullptr && recent.id == id) {
    if (g_nameLookupWatch) g_nameLookupWatch(id, recent.text);
    return recent.text;
  }
  auto it = g_text.name.find(id);
  if (it != g_text.name.end()) {
    recent = RecentName{id, it->second};
    if (g_nameLookupWatch) g_nameLookupWatch(id, it->second);
    return it->second;
  }
  Res_NoteMissingId(MissingKind::kText, id);
  it = g_text.name.find(1);
  return it != g_text.name.end() ? it->second : nullptr;
}

namespace {
// A file name by id; an unknown id is a missing resource ("sound wave 4").
const char* FileName(const IdTextTable& table, std::int32_t id, MissingKind kind, const char* tableName) {
  auto it = table.find(id);
  if (it != table.end()) return it->second;
  Res_NoteMissing(kind, (std::string(tableName) + " " + std::to_string(id)).c_str());
  return Text_GetName(1);
}
}  // namespace

const char* Text_GetWave(std::int32_t id) { return FileName(g_text.wave, id, MissingKind::kSound, "wave"); }

const char* Text_GetMusic(std::int32_t id) {
  // Until a record file has been read, tracks keep their plain file names, so music plays in a
  // game folder without tables.
  if (g_text.buffers.empty()) {
    static char name[32];
    std::snprintf(name, sizeof name, "MUSIC\\%d.OGG", static_cast<int>(id));
    return name;
  }
  return FileName(g_text.music, id, MissingKind::kSound, "music");
}

const char* Text_GetMovie(std::int32_t id) { return FileName(g_text.movie, id, MissingKind::kPicture, "movie"); }

std::int32_t Text_GetLastNameId() { return g_text.lastNameId; }

const IdTextTable& Text_GetNameTable() { return g_text.name; }

void Text_ConvertLineBreaks(char* text) {
  if (text == nullptr) return;
  char* p = text;
  while (*p) {
    const auto c = static_cast<unsigned char>(*p);
    if (os::IsLeadByte(c)) {
      if (p[1] == '\0') {
        *p = '\0';
        break;
      }
      p += 2;
      continue;
    }
    if (c == '\r') *p = ' ';
    else if (c == '\n') *p = '#';
    ++p;
  }
}

const char* Text_LoadUserLaw() {
  g_text.userLaw.clear();
  const char* path = Win_Util_ResolveDataPath("DATA\\user_law.txt");
  PackFileHandle h = Pak_OpenFile(path, 0);
  if (h < 0) return g_text.userLaw.c_str();
  const std::uint32_t size = Pak_GetFileSize(h);
  if (size != 0 && size != 0xFFFFFFFFu && size <= 4u * 1024 * 1024) {
    std::string text(size + 1, '\0');
    const std::int32_t n = Pak_ReadFile(h, text.data(), size);
    if (n > 0) {
      text[static_cast<std::size_t>(n)] = '\0';
      Text_ConvertLineBreaks(text.data());
      std::string wrapped(static_cast<std::size_t>(size) * 4 + 1, '\0');
      Win_Util_WrapText(wrapped.data(), text.c_str(), 48, static_cast<std::int32_t>(wrapped.size()), 0);
      g_text.userLaw = wrapped.c_str();
    }
  }
  Pak_CloseFile(h);
  return g_text.userLaw.c_str();
}
