#include "engine/resource/shape_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/packed_block.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/missing_report.h"

namespace {

constexpr int32_t kShapeNamesErrShapeFile = 11;
constexpr int32_t kErrShapeId = 15;
constexpr int32_t kErrNameBuffer = 16;

constexpr uint32_t kTableHeaderBytes = 32;
// Every fixed id has room in the table, no more: ids from 4,000,000 on are the dynamic slots.
constexpr uint32_t kMaxNames = static_cast<uint32_t>(kShapeFixedCount);
// A table of 4,000,000 long names stays well below this; a larger stated size is a lie.
constexpr uint32_t kMaxBlockBytes = 256u * 1024 * 1024;
constexpr int32_t kMaxScanNames = 2500000;

// Pattern answers already given for the loaded table, by upper-cased pattern. The characters'
// actions look the same few patterns up every time they change: a hash lookup stands in for a
// binary search and a wildcard match over every name of the series. (Plain names are not kept:
// looked up between frames, with the caches cold, a hash lookup was no faster than the
// binary search.)
struct Answer {
  int32_t first = 0;
  int32_t count = 0;  // 0: not found
};
struct AnswerKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
};
using Answers = std::unordered_map<std::string, Answer, AnswerKeyHash, std::equal_to<>>;
// More different keys than this and the answers start over (names made up on the fly).
constexpr size_t kMaxAnswers = 1 << 16;

struct NameTable {
  std::vector<char> block;  // count u32 offsets, then the NUL-terminated names
  uint32_t count = 0;
  Answers prefixes;  // kept while the block stays
  std::string baseDir;
  ShapeId fallbackId = kShapeNone;
  bool fallbackEnabled = false;
  ShapeResolverFn resolver = nullptr;
  char path[kPlatMaxPath * 2] = {};
};

NameTable g_names;

inline uint32_t Read32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline const char* NameAt(uint32_t index) {
  return g_names.block.data() + Read32(g_names.block.data() + 4 * static_cast<size_t>(index));
}

inline char ShapeNamesUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Upper-cases single-byte letters; a double-byte character (lead 0x81..0xFE) is kept whole.
void UpperCopy(char* out, const char* in, size_t room) {
  size_t i = 0;
  while (in[i] && i + 1 < room) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c >= 0x81 && c <= 0xFE && in[i + 1]) {
      if (i + 2 >= room) break;
      out[i] = in[i];
      out[i + 1] = in[i + 1];
      i += 2;
      continue;
    }
    out[i] = ShapeNamesUpper(in[i]);
    ++i;
  }
  out[i] = '\0';
}

// Every offset must lie inside the block, behind the offset list, and name a NUL-terminated
// text; otherwise lookups would read outside the block.
bool ValidBlock(const std::vector<char>& block, uint32_t count) {
  size_t size = block.size();
  size_t listBytes = 4 * static_cast<size_t>(count);
  if (listBytes > size) return false;
  if (count == 0) return true;
  // The last NUL in the block bounds every name.
  size_t lastNul = size;
  while (lastNul > listBytes && block[lastNul - 1] != '\0') --lastNul;
  if (lastNul == listBytes) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t off = Read32(block.data() + 4 * static_cast<size_t>(i));
    if (off < listBytes || off >= lastNul) return false;
  }
  return true;
}

void ForgetAnswers() { g_names.prefixes.clear(); }

void DropTable() {
  std::vector<char>().swap(g_names.block);
  g_names.count = 0;
  ForgetAnswers();
}

const Answer* Remembered(const Answers& answers, std::string_view key) {
  const auto it = answers.find(key);
  return it == answers.end() ? nullptr : &it->second;
}

void Remember(Answers& answers, std::string_view key, Answer a) {
  if (answers.size() >= kMaxAnswers) answers.clear();
  answers.emplace(std::string(key), a);
}

bool ReadExact(PackFileHandle h, void* buffer, uint32_t count) {
  uint32_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    int32_t n = Pak_ReadFile(h, p + done, count - done);
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

// Scan state of Shape_BuildNameTable (the tree walk calls back without a context word).
std::vector<std::string>* g_scan = nullptr;

int32_t AddScannedName(const char*, const char* subDirectory, const char* name) {
  if (!g_scan || static_cast<int32_t>(g_scan->size()) >= kMaxScanNames) return -1;
  std::string full;
  if (subDirectory && *subDirectory) {
    full = subDirectory;
    if (full.back() != '\\') full += '\\';
  }
  full += name;
  if (full.size() > static_cast<size_t>(kShapeNameMax)) return 0;
  char upper[kShapeNameMax + 1];
  UpperCopy(upper, full.c_str(), sizeof upper);
  g_scan->push_back(upper);
  return 0;
}

}  // namespace

int Shape_LoadNameTableImage(const void* data, uint32_t size) {
  DropTable();
  if (!data || size < kTableHeaderBytes) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  if (std::memcmp(p, "SNDS", 4) != 0 || Read32(p + 4) != 1) return 0;
  uint32_t count = Read32(p + 8);
  uint32_t unpacked = Read32(p + 12);
  if (unpacked == 0) return 1;  // an empty table
  if (count > kMaxNames || unpacked > kMaxBlockBytes || 4ull * count > unpacked) return 0;
  if (size < kTableHeaderBytes + 4) return 0;
  uint32_t packed = Read32(p + kTableHeaderBytes);
  if (packed > size - kTableHeaderBytes - 4) return 0;
  std::vector<char> block;
  try {
    block.resize(unpacked);
  } catch (const std::bad_alloc&) {
    Plat_ReportError(kErrNameBuffer, nullptr, nullptr);
    return 0;
  }
  if (Data_Unpack(block.data(), p + kTableHeaderBytes + 4, packed, unpacked) != unpacked) return 0;
  if (!ValidBlock(block, count)) return 0;
  g_names.block.swap(block);
  g_names.count = count;
  ForgetAnswers();
  return 1;
}

int Shape_LoadNameTable(const char* tablePath) {
  DropTable();
  if (!tablePath) return 0;
  PackFileHandle h = Pak_OpenFile(tablePath, 0);
  if (h == -1) return 0;
  std::vector<uint8_t> image;
  uint32_t size = Pak_GetFileSize(h);
  bool ok = size != 0xFFFFFFFFu && size >= kTableHeaderBytes &&
            size <= kTableHeaderBytes + 4 + kMaxBlockBytes;
  if (ok) {
    try {
      image.resize(size);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && ReadExact(h, image.data(), size);
  Pak_CloseFile(h);
  if (!ok) return 0;
  return Shape_LoadNameTableImage(image.data(), size);
}

int Shape_BuildNameTable(const char* tablePath) {
  if (Shape_LoadNameTable(tablePath)) return 1;
  std::vector<std::string> names;
  g_scan = &names;
  const char* dir = g_names.baseDir.empty() ? Plat_GetExeDir() : g_names.baseDir.c_str();
  try {
    Plat_ForEachFileTree(dir, "", "*.SHP", 0, AddScannedName);
  } catch (...) {
    g_scan = nullptr;
    throw;
  }
  g_scan = nullptr;
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::strcmp(a.c_str(), b.c_str()) < 0;
  });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<char> block;
  try {
    size_t bytes = 4 * names.size();
    for (const auto& n : names) bytes += n.size() + 1;
    block.reserve(bytes);
    block.resize(4 * names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      auto off = static_cast<uint32_t>(block.size());
      std::memcpy(block.data() + 4 * i, &off, 4);
      block.insert(block.end(), names[i].begin(), names[i].end());
      block.push_back('\0');
    }
  } catch (const std::bad_alloc&) {
    Plat_ReportError(kErrNameBuffer, nullptr, nullptr);
    return 0;
  }
  g_names.block.swap(block);
  g_names.count = static_cast<uint32_t>(names.size());
  ForgetAnswers();
  return 1;
}

int Shape_SaveNameTable(const char* path) {
  if (!path) return 0;
  uint8_t header[kTableHeaderBytes] = {};
  std::memcpy(header, "SNDS", 4);
  uint32_t version = 1, count = g_names.count, size = static_cast<uint32_t>(g_names.block.size());
  std::memcpy(header + 4, &version, 4);
  std::memcpy(header + 8, &count, 4);
  std::memcpy(header + 12, &size, 4);
  std::vector<uint8_t> packed(size + size / 100 + 64);
  uint32_t n = size ? Data_Pack(packed.data(), g_names.block.data(), size,
                                static_cast<uint32_t>(packed.size()))
                    : 0;
  if (size && n == 0) return 0;
  PackFileHandle h = Pak_CreateFile(path, 0);
  if (h == -1) return 0;
  bool ok = Pak_WriteFile(h, header, sizeof header) == static_cast<int32_t>(sizeof header);
  if (ok && size) {
    ok = Pak_WriteFile(h, &n, 4) == 4 &&
         Pak_WriteFile(h, packed.data(), n) == static_cast<int32_t>(n);
  }
  Pak_CloseFile(h);
  return ok ? 1 : 0;
}

void Shape_FreeNameTable() { DropTable(); }

namespace {
// The position of an upper-cased name in the table, or kShapeNone.
ShapeId SearchName(const char* upper) {
  uint32_t lo = 0, hi = g_names.count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    int c = std::strcmp(upper, NameAt(mid));  // unsigned bytes, up to and including the NUL
    if (c == 0) return static_cast<ShapeId>(mid);
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return kShapeNone;
}

// The name of member n of the series `first` names: its last number (the digits just before
// the extension) plus n, as wide as before when it was written with leading zeros. Empty when
// the name has no such number.
std::string SeriesName(const char* firstName, int32_t n) {
  const char* dot = std::strrchr(firstName, '.');
  if (dot == nullptr) return {};
  const char* start = dot;
  while (start > firstName && start[-1] >= '0' && start[-1] <= '9') --start;
  const auto width = static_cast<int>(dot - start);
  if (width == 0 || width > 9) return {};
  const long long value = std::atoll(std::string(start, dot).c_str()) + n;
  if (value < 0) return {};
  char number[24];
  std::snprintf(number, sizeof number, "%0*lld", start[0] == '0' && width > 1 ? width : 1, value);
  return std::string(firstName, start) + number + dot;
}
}  // namespace

ShapeId Shape_LookupName(const char* name) {
  if (!name || g_names.count == 0) {
    Res_NoteMissing(MissingKind::kShape, name);
    return kShapeNone;
  }
  char key[kShapeNameMax + 1];
  UpperCopy(key, name, sizeof key);
  const ShapeId id = SearchName(key);
  if (id == kShapeNone) Res_NoteMissing(MissingKind::kShape, key);
  return id;
}

bool Shape_HasName(const char* name) {
  if (!name || g_names.count == 0) return false;
  char key[kShapeNameMax + 1];
  UpperCopy(key, name, sizeof key);
  return SearchName(key) != kShapeNone;
}

ShapeId Shape_SeriesMember(ShapeId first, int32_t n) {
  if (n == 0 || first < 0) return first;
  const char* name = Shape_GetName(first);
  if (name == nullptr) return first + n;
  // Remembered with the table's other answers (a draw asks every frame); the key cannot be a
  // shape name, which never starts with a control byte.
  const std::string key = "\x01" + std::to_string(first) + ":" + std::to_string(n);
  if (const Answer* known = Remembered(g_names.prefixes, key)) return known->first;
  const std::string member = SeriesName(name, n);
  ShapeId id = member.empty() || member.size() > kShapeNameMax ? kShapeNone : SearchName(member.c_str());
  if (id == kShapeNone) id = first + n;
  Remember(g_names.prefixes, key, Answer{id, 1});
  return id;
}

ShapeId Shape_FindByName(const char* name) {
  ShapeId id = Shape_LookupName(name);
  if (id != kShapeNone) return id;
  if (g_names.fallbackEnabled) {
    Shape_TellResolver(name ? name : "");
    return g_names.fallbackId;
  }
  Plat_ReportError(kShapeNamesErrShapeFile, name ? name : "", nullptr);
  return g_names.fallbackId;
}

namespace {
// The names matching a pattern lie together in the sorted table: the first and how many.
Answer SearchPrefix(const char* upper) {
  std::string prefix(upper, std::strcspn(upper, "*"));
  // "*" does not cross "\" and at most 39 characters are compared.
  constexpr uint32_t kMatchCount = 0x80000000u | 39;
  auto matches = [&](uint32_t i) { return Plat_MatchWildcard(upper, NameAt(i), kMatchCount) == 0; };
  int64_t lo = 0, hi = static_cast<int64_t>(g_names.count) - 1, hit = -1;
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (matches(static_cast<uint32_t>(mid))) {
      hit = mid;
      break;
    }
    if (std::strcmp(prefix.c_str(), NameAt(static_cast<uint32_t>(mid))) < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  if (hit < 0) return Answer{};
  int64_t first = hit, last = hit;
  while (first > 0 && matches(static_cast<uint32_t>(first - 1))) --first;
  while (last + 1 < g_names.count && matches(static_cast<uint32_t>(last + 1))) ++last;
  return Answer{static_cast<int32_t>(first), static_cast<int32_t>(last - first + 1)};
}
}  // namespace

int Shape_FindByPrefix(const char* pattern, int32_t* firstId, int32_t* count) {
  if (firstId) *firstId = 0;
  if (count) *count = 0;
  if (!pattern || g_names.count == 0) {
    Res_NoteMissing(MissingKind::kShape, pattern);
    return 0;
  }
  char upper[kShapeNameMax + 1];
  UpperCopy(upper, pattern, sizeof upper);
  Answer a;
  if (const Answer* known = Remembered(g_names.prefixes, upper)) {
    a = *known;
  } else {
    a = SearchPrefix(upper);
    Remember(g_names.prefixes, upper, a);
  }
  if (a.count == 0) {
    Res_NoteMissing(MissingKind::kShape, upper);
    return 0;
  }
  if (firstId) *firstId = a.first;
  if (count) *count = a.count;
  return 1;
}

const char* Shape_GetName(ShapeId id) {
  if (id < 0 || static_cast<uint32_t>(id) >= g_names.count) return nullptr;
  return NameAt(static_cast<uint32_t>(id));
}

int32_t Shape_GetNameCount() { return static_cast<int32_t>(g_names.count); }

namespace {
// dir + "\" (unless it ends in one) + name, bounded by the path buffer.
bool ShapeNamesJoinPath(char* out, size_t room, const char* dir, const char* name) {
  size_t d = std::strlen(dir), n = std::strlen(name);
  bool slash = d > 0 && dir[d - 1] != '\\' && dir[d - 1] != '/';
  if (d + (slash ? 1 : 0) + n + 1 > room) return false;
  std::memcpy(out, dir, d);
  if (slash) out[d++] = '\\';
  std::memcpy(out + d, name, n + 1);
  return true;
}
}  // namespace

const char* Shape_GetFilePath(ShapeId id) {
  const char* name = Shape_GetName(id);
  if (!name) return nullptr;
  char* out = g_names.path;
  const size_t room = sizeof g_names.path;
  // A loose copy in the program's start directory wins over everything else.
  const char* start = Plat_GetStartDir();
  if (start && *start && ShapeNamesJoinPath(out, room, start, name) && Plat_FileExists(out) == 1) return out;
  const char* dir = g_names.baseDir.empty() ? Plat_GetExeDir() : g_names.baseDir.c_str();
  if (!dir) dir = "";
  if (!ShapeNamesJoinPath(out, room, dir, name)) return nullptr;
  if (dir[0] == '@' || dir[0] == '#') return out;
  if (Plat_FileExists(out) == 1) return out;
  if (!ShapeNamesJoinPath(out, room, "@:\\", name)) return nullptr;
  return out;
}

int32_t Shape_OpenFile(ShapeId id) {
  const char* path = Shape_GetFilePath(id);
  return path ? Pak_OpenFile(path, 0) : -1;
}

void Shape_SetUnknownNameId(ShapeId id) {
  g_names.fallbackEnabled = true;
  g_names.fallbackId = id;
}

void Shape_SetResolver(ShapeResolverFn resolver) { g_names.resolver = resolver; }

void Shape_SetBaseDir(const char* directory) {
  g_names.baseDir = (directory && *directory) ? directory : "";
}

const char* Shape_GetBaseDir() {
  return g_names.baseDir.empty() ? Plat_GetExeDir() : g_names.baseDir.c_str();
}

ShapeId Shape_UnknownFallback() {
  if (g_names.fallbackEnabled) {
    Shape_TellResolver("!!!");
    return g_names.fallbackId;
  }
  Plat_ReportError(kErrShapeId, nullptr, nullptr);
  return 0;
}

bool Shape_FallbackEnabled() { return g_names.fallbackEnabled; }
ShapeId Shape_GetFallbackId() { return g_names.fallbackId; }

void Shape_TellResolver(const char* name) {
  if (g_names.resolver) g_names.resolver(name);
}

void Shape_ResetNameSettings() {
  g_names.fallbackEnabled = false;
  g_names.fallbackId = kShapeNone;
  g_names.resolver = nullptr;
  g_names.baseDir.clear();
}
