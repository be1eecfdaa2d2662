// Platform services: state, memory, files, searches, paths, time, random numbers, numbers.

#include "engine/platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/mem.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/packed_block.h"

std::uint32_t PlatformFlags = 0;

namespace {

// The fields of the platform state this layer owns.
struct PlatformState {
  // Once Plat_InitDirectories has run, both directories are game paths that end in "\" unless
  // empty, so a name can be appended directly.
  char exeDir[256] = "";
  char startDir[256] = "";
  // Sum of the sizes os::BlockSize reports, not of the sizes asked for, so that freeing a block
  // subtracts what allocating it added.
  std::int64_t allocatedBytes = 0;
  // Only the pointer is kept, so the caller's text must stay alive as long as allocations can
  // fail.
  const char* outOfMemoryText = nullptr;
  std::int32_t openFileCount = 0;
  PlatFileCallbacks callbacks{};
  // The one file search.
  os::Scan search;
  std::string searchPattern;
  std::uint32_t searchMask = 0;
  bool searchOpen = false;
  std::uint32_t randomState = 0;
  std::uint32_t randomCompanion = 0;
  bool randomSeeded = false;
  std::uint32_t codePage = 0;
  std::uint32_t startMemory = 0;
  std::uint32_t excludedTime = 0;
  // Holds the answer of Plat_ResolvePath, which stays valid only until the next call of that
  // function.
  char scratch[2048] = "";
};

// The first call installs the disk functions below as the default file callbacks; the last member
// starts as null, and Plat_SetFileCallbacks does not touch it.
PlatformState& State() {
  static PlatformState s;
  static bool ready = false;
  if (!ready) {
    ready = true;
    s.callbacks = PlatFileCallbacks{Plat_CreateFile,   Plat_CloseFile, Plat_ReadFile,
                                    Plat_GetFileSize,  Plat_SeekFile,  Plat_FindFirstFile,
                                    Plat_FindNextFile, nullptr};
  }
  return s;
}

// Bounded copy: at most size - 1 bytes and a terminator.
void PlatformCopyText(char* out, std::size_t size, const char* in) {
  if (!out || size == 0) return;
  std::size_t n = in ? std::strlen(in) : 0;
  // The limit counts bytes: with size 4, "abcdef" becomes "abc" and its terminator.
  if (n >= size) n = size - 1;
  if (n) std::memcpy(out, in, n);
  out[n] = 0;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Position of the last "\" (or "/") in a text, double-byte aware; -1 when none.
std::ptrdiff_t LastSeparator(const char* text) {
  std::ptrdiff_t last = -1;
  for (std::ptrdiff_t i = 0; text[i];) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The second byte of a Big5 character can be 0x5C, the code of "\", so a pair is stepped over
    // whole. Testing the next byte keeps a lone lead byte at the end from carrying the walk past
    // the terminator.
    if (os::IsLeadByte(c) && text[i + 1]) {
      i += 2;
      continue;
    }
    if (IsSep(text[i])) last = i;
    ++i;
  }
  return last;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// File callbacks

PlatFileCallbacks& Plat_FileCallbacks() { return State().callbacks; }

// The directory walks and Plat_ResolvePath go through these pointers without testing them for
// null, while direct calls such as Plat_ReadFile still use the disk. A replacement findFirst and
// findNext must answer 0 for each match, as the walks loop on that value.
void Plat_SetFileCallbacks(PlatOpenFn open, PlatSizeFn size, PlatReadFn read, PlatCloseFn close,
                           PlatSeekFn seek, PlatFindFirstFn findFirst, PlatFindNextFn findNext) {
  PlatFileCallbacks& cb = State().callbacks;
  cb.open = open;
  cb.size = size;
  cb.read = read;
  cb.close = close;
  cb.seek = seek;
  cb.findFirst = findFirst;
  cb.findNext = findNext;
}

// ---------------------------------------------------------------------------------------
// Memory

namespace {
// Common end of the allocation functions. With no text set the failure is silent, so callers still
// have to test for null.
void* AllocFailed() {
  const char* text = State().outOfMemoryText;
  if (text) Plat_FatalError(text);
  return nullptr;
}
}  // namespace

void* Plat_Alloc(std::size_t bytes) {
  void* p = os::Alloc(bytes);
  if (!p) return AllocFailed();
  State().allocatedBytes += static_cast<std::int64_t>(os::BlockSize(p));
  return p;
}

void* Plat_AllocZeroed(std::size_t bytes) {
  void* p = os::AllocZeroed(bytes);
  if (!p) return AllocFailed();
  State().allocatedBytes += static_cast<std::int64_t>(os::BlockSize(p));
  return p;
}

void* Plat_Realloc(void* block, std::size_t bytes) {
  if (!block) return Plat_Alloc(bytes);
  // Read before os::Realloc, because the old block may be gone afterwards. Growing from a block
  // size of 64 to 160 adds 96 to the total.
  std::size_t oldSize = os::BlockSize(block);
  void* p = os::Realloc(block, bytes);
  if (!p) return AllocFailed();  // the old block stays valid
  State().allocatedBytes += static_cast<std::int64_t>(os::BlockSize(p)) - static_cast<std::int64_t>(oldSize);
  return p;
}

std::int32_t Plat_Free(void* block) {
  if (!block) return 0;
  // The size has to be taken while the block still exists.
  State().allocatedBytes -= static_cast<std::int64_t>(os::BlockSize(block));
  os::Free(block);
  return 1;
}

void Plat_SetOutOfMemoryText(const char* text) { State().outOfMemoryText = text; }

// The total is kept in 64 bits and cut to the low 32 here, so the answer is exact only below 2 GB.
std::int32_t Plat_GetAllocatedBytes() { return static_cast<std::int32_t>(State().allocatedBytes); }

void Plat_GetMemoryStatus(std::uint32_t* totalPhysical, std::uint32_t* availablePhysical,
                          std::uint32_t* totalVirtual, std::uint32_t* availableVirtual) {
  os::MemoryStatus s = os::QueryMemory();
  if (totalPhysical) *totalPhysical = s.totalPhysical;
  if (availablePhysical) *availablePhysical = s.availablePhysical;
  if (totalVirtual) *totalVirtual = s.totalVirtual;
  if (availableVirtual) *availableVirtual = s.availableVirtual;
}

void Plat_MeasureStartMemory() { State().startMemory = os::QueryMemory().availableVirtual; }

// Needs Plat_MeasureStartMemory first. The unsigned difference is read as signed, so the answer is
// negative when more memory is available now than at the start.
std::int32_t Plat_GetMemoryUsedSinceStart() {
  return static_cast<std::int32_t>(State().startMemory - os::QueryMemory().availableVirtual);
}

// ---------------------------------------------------------------------------------------
// Disk files

PlatHandle Plat_CreateFile(const char* name, std::int32_t mode) {
  if (!name) return kPlatInvalidHandle;
  os::Access access = os::Access::Read;
  // Only the low four bits choose the access: 1 writes, 2 reads and writes, and any other value
  // reads. Mode 0x12 therefore opens for both.
  if ((mode & 0xF) == 1) access = os::Access::Write;
  else if ((mode & 0xF) == 2) access = os::Access::ReadWrite;
  os::FileId id = os::Open(name, access);
  if (id < 0) return kPlatInvalidHandle;
  // Counted only on success and lowered only by a successful Plat_CloseFile, so failed opens and
  // closes do not unbalance the count.
  ++State().openFileCount;
  return id;
}

PlatHandle Plat_CreateFileAlways(const char* name, std::uint32_t attributes) {
  if (!name) return kPlatInvalidHandle;
  attributes &= os::kAttrReadOnly | os::kAttrHidden | os::kAttrSystem;
  bool readOnly = (attributes & os::kAttrReadOnly) != 0;
  // Hidden and system have no meaning on this file system; read-only and system ask for a
  // handle without write access, as they did.
  os::Access access = (attributes & (os::kAttrReadOnly | os::kAttrSystem)) ? os::Access::Read
                                                                             : os::Access::ReadWrite;
  os::FileId id = os::Create(name, access, readOnly);
  if (id < 0) return kPlatInvalidHandle;
  ++State().openFileCount;
  return id;
}

PlatHandle Plat_CreateNewFile(const char* name, std::uint32_t attributes) {
  // Plat_DeleteFile also clears the read-only mark, so an old read-only file does not block the
  // new one. Its answer is ignored because the file may not exist.
  Plat_DeleteFile(name);
  return Plat_CreateFileAlways(name, attributes);
}

// An error is answered as 0, the same as end of file, so callers detect trouble by comparing the
// answer with the count they asked for.
std::int32_t Plat_ReadFile(PlatHandle handle, void* buffer, std::uint32_t count) {
  std::int32_t n = os::Read(handle, buffer, count);
  return n < 0 ? 0 : n;
}

std::int32_t Plat_WriteFile(PlatHandle handle, const void* data, std::uint32_t count) {
  std::int32_t n = os::Write(handle, data, count);
  return n < 0 ? 0 : n;
}

std::int32_t Plat_ReadFileAt(PlatHandle handle, std::uint64_t offset, void* buffer, std::uint32_t count) {
  std::int32_t n = os::ReadAt(handle, offset, buffer, count);
  return n < 0 ? 0 : n;
}

const void* Plat_MapFileView(PlatHandle handle, std::uint64_t bytes) { return os::MapView(handle, bytes); }

void Plat_UnmapFileView(const void* view, std::uint64_t bytes) { os::UnmapView(view, bytes); }

// Answers 0 for success and -1 for failure, the convention of the file operations around it, while
// Plat_Free and the existence tests answer 1 for yes.
std::int32_t Plat_TruncateFile(PlatHandle handle, std::uint32_t length) {
  return os::Truncate(handle, length) ? 0 : -1;
}

std::int32_t Plat_FlushFile(PlatHandle handle) { return os::Flush(handle) ? 0 : -1; }

std::int32_t Plat_CloseFile(PlatHandle handle) {
  if (handle == kPlatInvalidHandle || !os::Close(handle)) return -1;
  --State().openFileCount;
  return 0;
}

std::uint32_t Plat_SeekFile(PlatHandle handle, std::int32_t offset, std::int32_t origin) {
  std::int64_t r = os::Seek(handle, offset, origin);
  // 0xFFFFFFFF is reserved for failure, so 0xFFFFFFFE is the highest position that can be
  // reported. The seek has already taken place when a larger one is refused.
  if (r < 0 || r > 0xFFFFFFFEll) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(r);
}

std::uint32_t Plat_GetFileSize(PlatHandle handle) {
  std::int64_t s = os::FileSize(handle);
  return s < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s);
}

std::int32_t Plat_RemoveFile(const char* name) { return name && os::Remove(name) ? 0 : -1; }

// Unlike Plat_RemoveFile this clears the read-only mark first, and the mark stays cleared if the
// removal then fails.
std::int32_t Plat_DeleteFile(const char* name) {
  if (!name) return -1;
  os::ClearReadOnly(name);
  return os::Remove(name) ? 0 : -1;
}

std::int32_t Plat_MoveFile(const char* oldName, const char* newName) {
  return oldName && newName && os::Rename(oldName, newName, false) ? 0 : -1;
}

std::int32_t Plat_ReplaceFile(const char* oldName, const char* newName) {
  return oldName && newName && os::Rename(oldName, newName, true) ? 0 : -1;
}

std::int32_t Plat_FileExists(const char* path) {
  return path && os::Stat(path, nullptr) == os::PathKind::File ? 1 : 0;
}

std::int32_t Plat_DirectoryExists(const char* path) {
  return path && os::Stat(path, nullptr) == os::PathKind::Directory ? 1 : 0;
}

std::uint32_t Plat_GetFileAttributes(const char* path) {
  // This start value is also the answer for a null path.
  std::uint32_t a = 0xFFFFFFFFu;
  if (path) os::Stat(path, &a);
  return a;
}

namespace {
// The name rules shared by create and remove: a drive name is refused (answer `drive`), a
// trailing "\" after more than two characters is dropped unless it follows ":".
bool DirectoryName(const char* path, char (&out)[kPlatMaxPath]) {
  PlatformCopyText(out, sizeof out, path);
  std::size_t n = std::strlen(out);
  if (n > 0 && out[n - 1] == ':') return false;
  // "data\" becomes "data", but "C:\" keeps its "\" because without it the name would mean the
  // drive and not its root. A lone "\" is too short to be cut.
  if (n > 2 && IsSep(out[n - 1]) && out[n - 2] != ':') out[n - 1] = 0;
  return true;
}
}  // namespace

std::int32_t Plat_CreateDirectory(const char* path) {
  if (!path) return 0;
  char name[kPlatMaxPath];
  // A bare drive such as "C:" cannot be created, so it counts as done and answers 0.
  if (!DirectoryName(path, name)) return 0;
  return os::MakeDir(name) ? 0 : -1;
}

std::int32_t Plat_RemoveDirectory(const char* path) {
  if (!path) return 0;
  char name[kPlatMaxPath];
  if (!DirectoryName(path, name)) return 0;
  return os::RemoveDir(name) ? 0 : -1;
}

// Creates each level in turn: base "C:\game" with relative "a\b" makes "C:\game\a" and then
// "C:\game\a\b". The last piece is taken as a directory too, so do not pass a file name at the
// end. The base itself is not created, and results are ignored, so a failure at one level does not
// stop the next.
void Plat_CreatePath(const char* base, const char* relative) {
  std::string path = base ? base : "";
  if (!path.empty() && !IsSep(path.back())) path += '\\';
  if (!relative) return;
  const char* p = relative;
  const char* start = p;
  while (*p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Skips double-byte characters whole, so a second byte equal to "\" does not split a name.
    if (os::IsLeadByte(c) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == '\\') {
      path.append(start, static_cast<std::size_t>(p - start));
      Plat_CreateDirectory(path.c_str());
      path += '\\';
      start = p + 1;
    }
    ++p;
  }
  path.append(start, static_cast<std::size_t>(p - start));
  Plat_CreateDirectory(path.c_str());
}

std::int32_t Plat_GetTempDirectory(char* buffer, std::uint32_t size) {
  std::string dir = os::TempDir();
  if (dir.empty() || !buffer) return 0;
  std::string g = os::ToGamePath(dir);
  if (g.empty() || g.back() != '\\') g += '\\';
  // Room is needed for the text, the added "\" and the terminator: "C:\Temp" takes 9 bytes. If
  // they do not fit, the buffer stays untouched.
  if (g.size() + 1 > size) return 0;
  std::memcpy(buffer, g.c_str(), g.size() + 1);
  return 1;
}

PlatHandle Plat_CreateTickNamedFile(const char* directory, std::uint32_t attributes) {
  char hex[16];
  // The name is the tick count in hex without an extension, so tick 255000 gives "3e418". It is
  // glued straight onto the directory, which must bring its own trailing "\".
  std::snprintf(hex, sizeof hex, "%x", Plat_GetTicks());
  std::string name = directory ? directory : "";
  name += hex;
  return Plat_CreateFileAlways(name.c_str(), attributes);
}

std::int32_t Plat_GetOpenFileCount() { return State().openFileCount; }

void Plat_ResetOpenFileCount() { State().openFileCount = 0; }

// ---------------------------------------------------------------------------------------
// The one directory search

namespace {
// Continues the open scan from where it stands until an entry passes both the pattern and the
// mask. When the scan runs out it closes the search, so a later Plat_FindNextFile answers -1 at
// once.
bool FindMatch(char* outName) {
  PlatformState& st = State();
  os::ScanEntry e;
  while (st.search.Next(e)) {
    if (!os::WildcardMatch(st.searchPattern.c_str(), e.name.c_str())) continue;
    std::uint32_t a = e.attributes;
    // An entry without any of the three marks counts as archive, which lets plain files and
    // directories pass the archive bit that Plat_FindFirstFile adds to the mask.
    if ((a & (os::kAttrReadOnly | os::kAttrHidden | os::kAttrSystem)) == 0) a |= os::kAttrArchive;
    std::uint32_t m = st.searchMask;
    if ((a & m) == 0) continue;
    bool isDir = (a & os::kAttrDirectory) != 0;
    bool wantDirs = (m & os::kAttrDirectory) != 0;
    // A mask with the directory bit finds directories only, and one without it finds files only. A
    // directory must also share some other bit with the mask, which a plain one does through the
    // archive bit set above.
    bool match = (!isDir && !wantDirs) || (isDir && wantDirs && (a & m & ~os::kAttrDirectory) != 0);
    if (!match) continue;
    if (e.name.size() >= kPlatMaxPath) continue;  // cannot be handed out whole
    if (outName) PlatformCopyText(outName, kPlatMaxPath, e.name.c_str());
    return true;
  }
  Plat_FindClose();
  return false;
}
}  // namespace

std::int32_t Plat_FindFirstFile(const char* pattern, std::uint32_t mask, char* outName) {
  // There is one search state for the whole program, so starting a search ends the previous one;
  // searches cannot be nested.
  Plat_FindClose();
  if (!pattern) return -1;
  // A mask that has 0x80 or names none of the three marks also asks for ordinary entries.
  if ((mask & 0x80) || (mask & (os::kAttrReadOnly | os::kAttrHidden | os::kAttrSystem)) == 0)
    mask |= os::kAttrArchive;
  PlatformState& st = State();
  // "data\*.dat" splits into directory "data\" and pattern "*.dat". Without a separator sep is -1,
  // so the directory is empty and the whole text is the pattern.
  std::ptrdiff_t sep = LastSeparator(pattern);
  std::string dir = sep >= 0 ? std::string(pattern, static_cast<std::size_t>(sep + 1)) : std::string();
  st.searchPattern = pattern + (sep + 1);
  // A name that ends in its separator, such as "data\", leaves nothing to match.
  if (st.searchPattern.empty()) return -1;
  if (!st.search.Open(dir.c_str())) return -1;
  st.searchMask = mask;
  st.searchOpen = true;
  return FindMatch(outName) ? 0 : -1;
}

std::int32_t Plat_FindNextFile(char* outName) {
  if (!State().searchOpen) return -1;
  return FindMatch(outName) ? 0 : -1;
}

void Plat_FindClose() {
  PlatformState& st = State();
  st.search.Close();
  st.searchOpen = false;
}

// ---------------------------------------------------------------------------------------
// Lists and searches

std::int32_t Plat_BinarySearch(const void* key, std::int32_t count, PlatCompareFn compare) {
  if (count <= 0 || !compare) return -1;
  // The list must be in ascending order. With five entries and the key at index 3, mid is 2, the
  // comparison is positive, lo becomes 3, and the next mid is 3. Among equal entries, whichever is
  // hit first is answered.
  std::int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    // The callback gets the key and an index, not an element, so it has to look up the list
    // itself. A negative answer means the key sorts before that entry.
    std::int32_t c = compare(key, mid);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

// Takes pointers to the name pointers, the way qsort passes the elements of an array of names. A
// null on either side compares as equal.
std::int32_t Plat_CompareNames(const void* a, const void* b) {
  if (!a || !b) return 0;
  const char* x = *static_cast<const char* const*>(a);
  const char* y = *static_cast<const char* const*>(b);
  if (!x || !y) return 0;
  int c = std::strcmp(x, y);  // strcmp compares as unsigned bytes
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {
// Size limits of one tree level: the names collected below a directory.
constexpr std::size_t kTreeMaxNames = 2000;
// Bytes for all names of one level, terminators included, so "maps" uses 5. A name that does not
// fit is skipped, and a shorter one after it can still be taken.
constexpr std::size_t kTreeNameSpace = 64640;

// One walk of one directory; false when the callback asked to stop.
bool WalkOne(const char* directory, const char* subDirectory, const char* pattern,
             std::uint32_t mask, PlatFileVisitFn callback) {
  PlatFileCallbacks& cb = State().callbacks;
  std::string dir = directory ? directory : "";
  if (!dir.empty() && !IsSep(dir.back())) dir += '\\';
  std::string sub = subDirectory ? subDirectory : "";
  if (!sub.empty() && !IsSep(sub.back())) sub += '\\';
  // "C:\game", "maps" and "*.map" join to "C:\game\maps\*.map"; empty parts add no separator.
  std::string search = dir + sub + (pattern ? pattern : "");
  char name[kPlatMaxPath];
  bool stop = false;
  // A zero mask becomes 0x80, which Plat_FindFirstFile turns into a search for ordinary files.
  for (std::int32_t r = cb.findFirst(search.c_str(), mask ? mask : 0x80, name); r == 0;
       r = cb.findNext(name)) {
    QV_CALL_IF_LINKED(Plat_PumpMessages);
    if (stop) continue;  // read the rest of the search off
    // The callback gets the directory as the caller wrote it, but the subdirectory with its
    // trailing "\". With the default callbacks it must not start a search of its own, since that
    // would replace the one running here.
    if (callback && callback(directory ? directory : "", sub.c_str(), name) == -1) stop = true;
  }
  return !stop;
}

// Visits the files of a directory first and its subdirectories afterwards, in the order the search
// gave them.
bool WalkTree(const char* directory, const std::string& subDirectory, const char* pattern,
              std::uint32_t mask, PlatFileVisitFn callback) {
  if (!WalkOne(directory, subDirectory.c_str(), pattern, mask, callback)) return false;
  PlatFileCallbacks& cb = State().callbacks;
  std::string dir = directory ? directory : "";
  if (!dir.empty() && !IsSep(dir.back())) dir += '\\';
  std::string sub = subDirectory;
  if (!sub.empty() && !IsSep(sub.back())) sub += '\\';
  std::string search = dir + sub + "*.*";
  // The names are collected before descending because each level runs searches of its own, and
  // with the default callbacks those would end this one.
  std::vector<std::string> names;
  std::size_t space = 0;
  char name[kPlatMaxPath];
  for (std::int32_t r = cb.findFirst(search.c_str(), 0x97, name); r == 0; r = cb.findNext(name)) {
    // Leaves out "." and "..", which would make the walk recurse without end, and with them every
    // other name that begins with a dot.
    if (name[0] == '.') continue;
    std::size_t len = std::strlen(name) + 1;
    // Stop collecting when either the name count or the text space is used up.
    if (names.size() >= kTreeMaxNames || space + len > kTreeNameSpace) continue;
    names.emplace_back(name);
    space += len;
  }
  for (const std::string& n : names) {
    // A stop requested at any depth comes back as false through each level and ends the whole
    // walk.
    if (!WalkTree(directory, sub + n, pattern, mask, callback)) return false;
  }
  return true;
}
}  // namespace

std::int32_t Plat_ForEachFile(const char* directory, const char* subDirectory, const char* pattern,
                              std::uint32_t mask, PlatFileVisitFn callback) {
  WalkOne(directory, subDirectory, pattern, mask, callback);
  // The answer is the same whether the walk finished or the callback stopped it.
  return -1;
}

void Plat_ForEachFileTree(const char* directory, const char* subDirectory, const char* pattern,
                          std::uint32_t mask, PlatFileVisitFn callback) {
  WalkTree(directory, subDirectory ? subDirectory : "", pattern, mask, callback);
}

// XOR undoes itself, so a second call with the same value restores the bytes: 0x41 with 0x0F gives
// 0x4E, and 0x4E with 0x0F gives 0x41.
void Plat_XorBytes(void* buffer, std::uint8_t value, std::uint32_t count) {
  if (!buffer) return;
  auto* p = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t i = 0; i < count; ++i) p[i] ^= value;
}

// ---------------------------------------------------------------------------------------
// Directories and paths

void Plat_AddBackslash(char* text) { Plat_AddBackslashSized(text, static_cast<std::size_t>(-1)); }

void Plat_AddBackslashSized(char* text, std::size_t size) {
  // An empty text stays empty, because "\" alone would turn the current directory into the root.
  if (!text || text[0] == 0) return;
  std::size_t len = std::strlen(text);
  std::size_t i = 0;
  while (i < len) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A byte above 0x80 is taken as the first half of a character and skipped with its partner. A
    // text ending in the bytes A5 5C thus still gets a "\", since that 5C belongs to the
    // character.
    if (c > 0x80) {
      i += 2;
      continue;
    }
    if (c == '\\' && i + 1 == len) return;  // already ends in a real "\"
    ++i;
  }
  // A double-byte character cut by the terminator: the walk passed the length.
  if (i > len) i = len;
  // The "\" and the terminator need two bytes past the text: "maps" needs a size of 6. In a
  // smaller buffer the text is left unchanged.
  if (i + 2 > size) return;
  text[i] = '\\';
  text[i + 1] = 0;
}

namespace {
void SetDirectory(char (&out)[256], const std::string& hostDir) {
  std::string g = os::ToGamePath(hostDir);
  // Paths longer than 254 characters are outside the contract; they are cut, never overrun.
  PlatformCopyText(out, 255, g.c_str());
  // The copy above leaves at most 254 characters, so the "\" and the terminator still fit in the
  // 256 bytes.
  Plat_AddBackslashSized(out, sizeof out);
}
}  // namespace

void Plat_InitDirectories() {
  PlatformFlags |= plat_flags::kDirectoriesSet;
  PlatformState& st = State();
  std::string exe = os::ExePath();
  // The cut is made on the host path, where "/" separates, before the change to a game path.
  // Keeping the separator turns "/opt/game/app" into "/opt/game/".
  std::size_t cut = exe.find_last_of('/');
  SetDirectory(st.exeDir, cut == std::string::npos ? std::string() : exe.substr(0, cut + 1));
  SetDirectory(st.startDir, os::CurrentDir());
}

const char* Plat_GetExeDir() { return State().exeDir; }
const char* Plat_GetStartDir() { return State().startDir; }

// For "C:\data\map.01.txt", part 0 gives "C:\data\", part 1 "map.01.txt", part 2 "map.01" and part
// 3 "txt"; any other part gives an empty text. The output needs room for kPlatMaxPath bytes and
// must not be the buffer that holds the path, because it is emptied before the path is read.
void Plat_SplitPath(char* out, const char* path, std::int32_t part) {
  if (!out) return;
  out[0] = 0;
  if (!path) return;
  const char* p = path;
  std::string drive;
  if (p[0] && p[1] == ':') {
    drive.assign(p, 2);
    p += 2;
  }
  std::ptrdiff_t sep = LastSeparator(p);
  std::string dir = sep >= 0 ? std::string(p, static_cast<std::size_t>(sep + 1)) : std::string();
  const char* file = p + (sep + 1);
  // Searched only behind the last separator, so a dot in a directory name does not start an
  // extension.
  const char* dot = std::strrchr(file, '.');
  std::string name = dot ? std::string(file, static_cast<std::size_t>(dot - file)) : std::string(file);
  std::string ext = dot ? std::string(dot) : std::string();
  std::string result;
  switch (part) {
    case 0: result = drive + dir; break;
    case 1: result = name + ext; break;
    case 2: result = name; break;
    case 3: result = ext.empty() ? ext : ext.substr(1); break;
    default: break;
  }
  PlatformCopyText(out, kPlatMaxPath, result.c_str());
}

void Plat_GetFileDir(char* out, const char* path) { Plat_SplitPath(out, path, 0); }
void Plat_GetFileName(char* out, const char* path) { Plat_SplitPath(out, path, 1); }
void Plat_GetFileTitle(char* out, const char* path) { Plat_SplitPath(out, path, 2); }
void Plat_GetFileExt(char* out, const char* path) { Plat_SplitPath(out, path, 3); }

const char* Plat_ResolvePath(const char* name) {
  PlatformState& st = State();
  char* out = st.scratch;
  // Empty names, names with a drive and names that begin with a separator are already complete and
  // are copied unchanged.
  if (!name || name[0] == 0 || name[1] == ':' || IsSep(name[0])) {
    PlatformCopyText(out, sizeof st.scratch, name ? name : "");
    return out;
  }
  std::string path = std::string(st.startDir) + name;
  PlatFileCallbacks& cb = st.callbacks;
  // Existence is tested by opening the file through the callbacks, so a replaced file layer
  // decides what is there. If the start directory does not have it, the path in the program's
  // directory is answered without a test.
  PlatHandle h = cb.open(path.c_str(), 0);
  if (h != kPlatInvalidHandle) {
    cb.close(h);
  } else {
    path = std::string(st.exeDir) + name;
  }
  PlatformCopyText(out, sizeof st.scratch, path.c_str());
  return out;
}

// Number 0 is the path of the program and number 1 is the first word of commandLine. Words are
// split at spaces only; quotes have no special meaning. A number past the last word gives an empty
// text.
void Plat_GetCommandArg(const char* commandLine, std::int32_t n, char* out, std::size_t outSize) {
  if (!out || outSize == 0) return;
  out[0] = 0;
  if (n == 0) {
    std::string exe = os::ToGamePath(os::ExePath());
    PlatformCopyText(out, std::min<std::size_t>(outSize, kPlatMaxPath), exe.c_str());
    return;
  }
  if (n < 0 || !commandLine) return;
  const char* p = commandLine;
  for (std::int32_t word = 1;; ++word) {
    while (*p == ' ') ++p;
    if (*p == 0) return;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (word == n) {
      // Drops one leading switch character: argument 2 of "-w /log a.txt" is "log".
      if (*start == '-' || *start == '/') ++start;
      std::size_t len = static_cast<std::size_t>(p - start);
      if (len >= outSize) len = outSize - 1;
      std::memcpy(out, start, len);
      out[len] = 0;
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Time and random numbers

std::uint32_t Plat_GetTicks() { return os::TickMs() - State().excludedTime; }
// Plat_GetTicks subtracts this total, so its clock steps back by ms at this call, as if that time
// had not passed.
void Plat_AddExcludedTime(std::uint32_t ms) { State().excludedTime += ms; }
std::uint32_t Plat_GetExcludedTime() { return State().excludedTime; }

void Plat_PumpFor(std::uint32_t units) {
  const std::uint32_t start = Plat_GetTicks();
  // Fifty units make one millisecond: 1000 units wait 20 ms, and fewer than 50 pump the messages
  // once and return.
  const std::uint32_t wait = units / 50;
  for (;;) {
    QV_CALL_IF_LINKED(Plat_PumpMessages);
    // The signed difference stays right when the tick counter wraps. It can be negative if time is
    // excluded during the pumping, so its size is what counts, negated in 64 bits because the
    // lowest 32-bit value has no positive partner.
    std::int32_t d = static_cast<std::int32_t>(Plat_GetTicks() - start);
    std::uint32_t elapsed = d < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(d))
                                  : static_cast<std::uint32_t>(d);
    if (elapsed >= wait) return;
    os::SleepMs(1);
  }
}

// Plat_Random advances only the state; the companion is kept and handed back unchanged.
void Plat_SeedRandom(std::uint32_t state, std::uint32_t companion) {
  PlatformState& st = State();
  st.randomState = state;
  st.randomCompanion = companion;
  st.randomSeeded = true;
}

void Plat_GetRandomSeed(std::uint32_t* state, std::uint32_t* companion) {
  // An unseeded generator is seeded by drawing one number, so the state answered then is already
  // one step past the seed. Passing the answered pair to Plat_SeedRandom continues the same
  // sequence.
  if (!State().randomSeeded) Plat_Random();
  if (state) *state = State().randomState;
  if (companion) *companion = State().randomCompanion;
}

std::uint32_t Plat_Random() {
  PlatformState& st = State();
  if (!st.randomSeeded) {
    std::uint32_t t = Plat_GetTicks();
    Plat_SeedRandom(t, t ^ 0xE54A231Cu);
  }
  // Linear congruential step modulo 2^32, so the unsigned wrap is part of the method. From state 1
  // the next state is 2745024, and its upper half, 41, is the number answered; the low bits of
  // such a generator repeat after short periods.
  st.randomState = st.randomState * 214013u + 2531011u;
  return st.randomState >> 16;
}

// Uses no draw for 0, one up to 65535 and two above that, so changing a limit can shift every
// later number of a seeded sequence. A negative n counts by its size: -6 gives 0 to 5.
std::int32_t Plat_RandomBelow(std::int32_t n) {
  if (n == 0) return 0;
  if (n <= 65535) {
    const std::int32_t r = static_cast<std::int32_t>(Plat_Random() & 0xFFFF);
    const std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;  // |INT32_MIN| fits here
    return static_cast<std::int32_t>(r % m);
  }
  std::uint32_t first = Plat_Random();
  std::uint32_t second = Plat_Random();
  // The first draw supplies the upper 16 bits and the second the lower. The draws are separate
  // statements to fix their order, and the mask clears the sign bit.
  std::uint32_t r = ((first << 16) + second) & 0x7FFFFFFFu;
  return static_cast<std::int32_t>(r % static_cast<std::uint32_t>(n));
}

// ---------------------------------------------------------------------------------------
// Text and numbers

char* Plat_FormatInteger(std::uint32_t value, char* buffer, std::int32_t base, std::uint32_t width,
                         std::int32_t pad) {
  if (!buffer) return buffer;
  if (base < 2 || base > 16) base = 10;
  // The low 16 bits of width are the field size, bit 30 asks for thousands commas and bit 31 for a
  // plus sign. Value 1234567 with width 0x4000000C and a space as pad gives "1,234,567" behind
  // three spaces.
  const std::uint32_t w = width & 0xFFFF;
  const bool thousands = (width & 0x40000000u) != 0;
  char sign = (width & 0x80000000u) ? '+' : 0;
  // Only base 10 reads the value as signed; other bases print all 32 bits. Negating as unsigned
  // also gives the right size for the lowest integer.
  if (base == 10 && static_cast<std::int32_t>(value) < 0) {
    sign = '-';
    value = 0u - value;
  }
  static const char kDigits[] = "0123456789abcdef";
  char tmp[48];  // 32 binary digits and 10 separators at most
  std::size_t len = 0, count = 0;
  // Digits are produced from the lowest up and written out backwards later. Running at least once
  // gives "0" for zero.
  do {
    if (thousands && count > 0 && count % 3 == 0) tmp[len++] = ',';
    tmp[len++] = kDigits[value % static_cast<std::uint32_t>(base)];
    value /= static_cast<std::uint32_t>(base);
    ++count;
  } while (value != 0);
  char* out = buffer;
  const unsigned padChar = static_cast<unsigned>(pad) & 0xFF;
  const std::uint32_t used = static_cast<std::uint32_t>(len) + (sign ? 1 : 0);
  // Pad 0 means no padding, 0xFF fills with spaces on the right further down, and other values
  // fill on the left, ahead of the sign: -5 in a field of 4 with pad "0" is "00-5".
  if (padChar != 0 && padChar != 0xFF && used < w) {
    for (std::uint32_t i = 0; i < w - used; ++i) *out++ = static_cast<char>(padChar);
  }
  std::uint32_t written = 0;
  if (sign && written < w) {
    *out++ = sign;
    ++written;
  }
  // The field size is also a limit: 1234 in a field of 2 gives "12", and a size of 0 gives an
  // empty text. The buffer therefore needs one byte more than the field size.
  while (len > 0 && written < w) {
    *out++ = tmp[--len];
    ++written;
  }
  if (padChar == 0xFF) {
    while (written < w) {
      *out++ = ' ';
      ++written;
    }
  }
  *out = 0;
  return buffer;
}

// The whole text up to its terminator must be a number, so a trailing space is refused. On failure
// the answer is null and out keeps its value. "-0x10" gives -16, "~0" gives -1 and "1,000" gives
// 1000; larger numbers wrap modulo 2^32, so "4294967297" gives 1.
const char* Plat_ParseInteger(const char* text, std::int32_t* out) {
  if (!text) return nullptr;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == 0) return nullptr;
  int op = 0;  // 1 negate, 2 complement
  if (*p == '-' || *p == '~') {
    op = *p == '-' ? 1 : 2;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) return nullptr;
  }
  std::uint32_t v = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    for (p += 2; *p; ++p) {
      char c = *p;
      std::uint32_t d;
      if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
      else return nullptr;
      v = v * 16u + d;
    }
  } else {
    for (; *p; ++p) {
      if (*p == ',') continue;
      if (*p < '0' || *p > '9') return nullptr;
      v = v * 10u + static_cast<std::uint32_t>(*p - '0');
    }
  }
  if (op == 1) v = 0u - v;
  else if (op == 2) v = ~v;
  if (out) *out = static_cast<std::int32_t>(v);
  // Points just past the terminator, so numbers stored one after another can be read in a row. It
  // may be read only if another text follows there.
  return p + 1;
}

// Answers 0 for a match and otherwise 1 or -1 as the pattern sorts after or before the name. The
// low 31 bits of count limit how many characters of the name are compared, with 0 for no limit;
// the top bit keeps "*" from crossing a "\".
std::int32_t Plat_MatchWildcard(const char* pattern, const char* name, std::uint32_t count) {
  if (!pattern || !name) return 0;
  const bool stopAtBackslash = (count & 0x80000000u) != 0;
  std::uint32_t left = count & 0x7FFFFFFFu;
  const bool limited = left != 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  const unsigned char* n = reinterpret_cast<const unsigned char*>(name);
  bool starSeen = false;
  auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; };
  for (;;) {
    if (*p == '*') {
      // A second star accepts whatever is left, which is how "*.*" matches any name with a dot.
      if (starSeen) return 0;
      starSeen = true;
      while (*p && *p != '.') ++p;
      if (*p == '.') ++p;
      for (;;) {
        unsigned char c = *n;
        // A name that ends before a dot matches here, so "*.dat" accepts "readme". With "a.dat"
        // both sides move past the dot, and "dat" is then compared with "dat".
        if (c == 0) return 0;
        if (stopAtBackslash && c == '\\') return -1;
        ++n;
        if (limited && --left == 0) return 0;
        if (c == '.') break;
      }
      continue;
    }
    unsigned char a = upper(*p), b = upper(*n);
    // A "?" needs a real character and does not match the end of the name.
    bool equal = a == b || (*p == '?' && *n != 0);
    if (equal) {
      if (*p == 0) return 0;
      ++p;
      ++n;
      if (limited && --left == 0) return 0;
      continue;
    }
    if (*p == '\\') return 1;
    if (*n == '\\') return -1;
    // Compared as signed bytes, so those from 0x80 up sort before ASCII letters.
    return static_cast<signed char>(a) >= static_cast<signed char>(b) ? 1 : -1;
  }
}

void Plat_SetCodePage(std::uint32_t codePage) { State().codePage = codePage; }
std::uint32_t Plat_GetCodePage() { return State().codePage; }

std::int32_t Plat_ToWide(const char* text, char16_t** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!text) return 0;
  std::string wide;
  if (!os::Convert(State().codePage, os::kCpUtf16, text, wide)) return 0;
  std::size_t units = wide.size() / 2;
  auto* buf = static_cast<char16_t*>(Plat_Alloc((units + 1) * sizeof(char16_t)));
  if (!buf) return 0;
  std::memcpy(buf, wide.data(), units * 2);
  buf[units] = 0;
  *out = buf;
  // The count includes the terminator, so an empty text answers 1 and 0 means failure. The caller
  // owns the buffer, which comes from Plat_Alloc and goes back through Plat_Free.
  return static_cast<std::int32_t>(units + 1);
}

std::int32_t Plat_ToNarrow(const char16_t* text, char** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!text) return 0;
  // Counted in 16-bit units, while the converter takes bytes, hence the factor of two below.
  std::size_t units = 0;
  while (text[units]) ++units;
  std::string narrow;
  if (!os::Convert(os::kCpUtf16, State().codePage,
                   std::string_view(reinterpret_cast<const char*>(text), units * 2), narrow))
    return 0;
  auto* buf = static_cast<char*>(Plat_Alloc(narrow.size() + 1));
  if (!buf) return 0;
  std::memcpy(buf, narrow.data(), narrow.size());
  buf[narrow.size()] = 0;
  *out = buf;
  return static_cast<std::int32_t>(narrow.size() + 1);
}

const void* Plat_SkipUtf16Bom(const void* buffer, std::uint32_t* length) {
  // At least one byte must follow the two-byte mark. The answer points into the caller's buffer,
  // so it lives only as long as that buffer, and a length of 10 becomes 8.
  if (!buffer || !length || *length < 3) return nullptr;
  const auto* b = static_cast<const unsigned char*>(buffer);
  if (b[0] != 0xFF || b[1] != 0xFE) return nullptr;
  *length -= 2;
  return b + 2;
}

// ---------------------------------------------------------------------------------------
// Tagged blocks

std::int32_t Plat_WriteBlock(PlatHandle file, const void* data, std::uint32_t length,
                             std::uint32_t tag, std::uint32_t flags) {
  auto put32 = [file](std::uint32_t v) {
    // Stored lowest byte first whatever the machine's own order: 0x12345678 is written as 78 56 34
    // 12.
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return Plat_WriteFile(file, b, 4) == 4;
  };
  if ((flags & 1) == 0) {
    // A block is an optional tag, a length and the bytes. Tag 0 writes no tag at all, so
    // Plat_ReadBlock must be called with the same tag and the same lowest flag bit.
    if (tag) put32(tag);
    put32(length);
    Plat_WriteFile(file, data, length);
    return 0;
  }
  // Keeps twice the length plus 64 within 32 bits, as Data_Pack takes its capacity in that size.
  if (length > 0x3FFFFFFFu) return 0;
  // Data that does not compress grows a little under zlib, and the fixed 64 bytes leave room for
  // the stream's header and checksum when the input is tiny.
  std::vector<unsigned char> packed(static_cast<std::size_t>(length) * 2 + 64);
  std::uint32_t n = Data_Pack(packed.data(), data, length, static_cast<std::uint32_t>(packed.size()));
  if (n == 0) return 0;
  bool ok = true;
  if (tag) ok = put32(tag) && ok;
  ok = put32(n) && ok;
  ok = Plat_WriteFile(file, packed.data(), n) == static_cast<std::int32_t>(n) && ok;
  return ok ? 1 : 0;
}

std::int32_t Plat_ReadBlock(PlatHandle file, void* buffer, std::uint32_t length,
                            std::uint32_t tag, std::uint32_t flags) {
  auto get32 = [file](std::uint32_t& v) {
    unsigned char b[4];
    if (Plat_ReadFile(file, b, 4) != 4) return false;
    // The top byte is widened to unsigned before its shift, because shifting it as an int could
    // run into the sign bit.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  };
  std::uint32_t v = 0;
  if (tag) {
    // The tag has been consumed even when it differs, so a caller that wants to try another one
    // must seek back first.
    if (!get32(v) || v != tag) return 0;
  }
  std::uint32_t stored = 0;
  if (!get32(stored)) return 0;
  if ((flags & 1) == 0) {
    // The stored length is outside data: never read past the caller's buffer.
    if (stored > length) return 0;
    return Plat_ReadFile(file, buffer, stored) == static_cast<std::int32_t>(stored) ? 1 : 0;
  }
  // The length comes from the file, so it is limited to 256 MB before memory is set aside for it.
  if (stored == 0 || stored > 0x10000000u) return 0;
  std::vector<unsigned char> packed(stored);
  if (Plat_ReadFile(file, packed.data(), stored) != static_cast<std::int32_t>(stored)) return 0;
  // Here length is the room in the buffer, not the size expected. The unpacked size is not passed
  // on, and a result of 0 bytes counts as failure.
  return Data_Unpack(buffer, packed.data(), stored, length) != 0 ? 1 : 0;
}
