#pragma once
// Platform services: the lowest layer of the client. Thin, fixed-behaviour functions that
// every other part of the program calls instead of the operating system: the heap with its
// byte counter, disk files and the replaceable file callbacks, directory searches, the
// executable and start directories and path helpers, the tick clock, the engine's random
// generator, integer text conversion, a wildcard comparator, code-page conversion, the file
// dialogs and a tagged block format.
//
// Results are values: 0, a handle or a count for success; -1 (or 0 where noted) for failure.
//
// Paths are the game's "\" paths. They are resolved against the disk component by component,
// case-insensitively (see engine/platform/os/fs.h). The executable and start directories are
// kept in the same form, e.g. "\home\me\game\".
//
// Text buffers handed out by these functions hold at least kPlatMaxPath bytes unless a size
// is passed; every copy into them is bounded.

#include <cstddef>
#include <cstdint>

// Size of a path buffer (the Win32 MAX_PATH): names and paths handed out are cut to 259 bytes.
inline constexpr std::size_t kPlatMaxPath = 260;

// File handles: small positive numbers; -1 is the invalid handle.
using PlatHandle = std::int32_t;
inline constexpr PlatHandle kPlatInvalidHandle = -1;

// --- the platform flags word -------------------------------------------------------------
// One word shared by the platform, window, display and error layers; each layer owns its bits.
extern std::uint32_t PlatformFlags;

namespace plat_flags {
inline constexpr std::uint32_t kModeToggling = 0x2;           // display
inline constexpr std::uint32_t kCloseAllowed = 0x10;          // window
inline constexpr std::uint32_t kPaused = 0x20;                // window inactive
inline constexpr std::uint32_t kBoxesSuppressed = 0x40;       // error boxes
inline constexpr std::uint32_t kRunInBackground = 0x100;      // window
inline constexpr std::uint32_t kNoDepthCheck = 0x200;         // display
inline constexpr std::uint32_t kPresentByBlit = 0x1000;       // display
inline constexpr std::uint32_t kGdiMode = 0x8000;             // display
inline constexpr std::uint32_t kCrashHandler = 0x10000000;    // crash filter installed
inline constexpr std::uint32_t kCrashCallback = 0x20000000;   // crash callback given
inline constexpr std::uint32_t kDirectoriesSet = 0x80000000;  // directories initialised
}  // namespace plat_flags

// --- file callbacks ----------------------------------------------------------------------
// Every engine reader opens and reads files through this table, so the boot can swap in the
// archive-aware operations and "@:" / "#:" names reach the pack archives.
using PlatOpenFn = PlatHandle (*)(const char* name, std::int32_t mode);  // 0 read, 1 write, 2 both
using PlatCloseFn = std::int32_t (*)(PlatHandle handle);
using PlatReadFn = std::int32_t (*)(PlatHandle handle, void* buffer, std::uint32_t count);
using PlatSizeFn = std::uint32_t (*)(PlatHandle handle);
using PlatSeekFn = std::uint32_t (*)(PlatHandle handle, std::int32_t offset, std::int32_t origin);
// outName receives the entry name (no directory); it must hold kPlatMaxPath bytes.
using PlatFindFirstFn = std::int32_t (*)(const char* pattern, std::uint32_t mask, char* outName);
using PlatFindNextFn = std::int32_t (*)(char* outName);
using PlatPresentFn = void (*)(std::int32_t pitch, void* pixels);

struct PlatFileCallbacks {
  PlatOpenFn open;             // slot 0
  PlatCloseFn close;           // slot 1
  PlatReadFn read;             // slot 2
  PlatSizeFn size;             // slot 3
  PlatSeekFn seek;             // slot 4
  PlatFindFirstFn findFirst;   // slot 5
  PlatFindNextFn findNext;     // slot 6
  PlatPresentFn present;       // slot 7, set by the display
};

// The one table. Starts with the disk operations below.
PlatFileCallbacks& Plat_FileCallbacks();
// Stores the seven file operations (argument order as listed) in slots 0, 3, 2, 1, 4, 5, 6.
void Plat_SetFileCallbacks(PlatOpenFn open, PlatSizeFn size, PlatReadFn read, PlatCloseFn close,
                           PlatSeekFn seek, PlatFindFirstFn findFirst, PlatFindNextFn findNext);

// --- memory ------------------------------------------------------------------------------
void* Plat_Alloc(std::size_t bytes);
// Plat_Alloc of zero bytes, without a clearing pass over fresh pages.
void* Plat_AllocZeroed(std::size_t bytes);
void* Plat_Realloc(void* block, std::size_t bytes);
std::int32_t Plat_Free(void* block);
void Plat_SetOutOfMemoryText(const char* text);  // the pointer is kept, not copied
std::int32_t Plat_GetAllocatedBytes();
void Plat_GetMemoryStatus(std::uint32_t* totalPhysical, std::uint32_t* availablePhysical,
                          std::uint32_t* totalVirtual, std::uint32_t* availableVirtual);
std::int32_t Plat_GetMemoryUsedSinceStart();
// Records the available virtual memory as the start value (done by the platform start-up).
void Plat_MeasureStartMemory();

// --- disk files --------------------------------------------------------------------------
PlatHandle Plat_CreateFile(const char* name, std::int32_t mode);
PlatHandle Plat_CreateFileAlways(const char* name, std::uint32_t attributes);
PlatHandle Plat_CreateNewFile(const char* name, std::uint32_t attributes);
std::int32_t Plat_ReadFile(PlatHandle handle, void* buffer, std::uint32_t count);
std::int32_t Plat_WriteFile(PlatHandle handle, const void* data, std::uint32_t count);
std::int32_t Plat_CloseFile(PlatHandle handle);
std::uint32_t Plat_SeekFile(PlatHandle handle, std::int32_t offset, std::int32_t origin);
std::uint32_t Plat_GetFileSize(PlatHandle handle);
// Positional read that leaves the handle's offset alone (safe beside another thread's seeks
// on other handles and for readers that share one handle). Bytes read, 0 on failure.
std::int32_t Plat_ReadFileAt(PlatHandle handle, std::uint64_t offset, void* buffer,
                             std::uint32_t count);
// A read-only view of the file's first `bytes` bytes that shares the system's file cache (see
// os::MapView); null where the file cannot be viewed. Released by Plat_UnmapFileView.
const void* Plat_MapFileView(PlatHandle handle, std::uint64_t bytes);
void Plat_UnmapFileView(const void* view, std::uint64_t bytes);
// Cuts (or extends) the file to `length` bytes. 0 or -1.
std::int32_t Plat_TruncateFile(PlatHandle handle, std::uint32_t length);
// Pushes the file's written bytes to the disk (so a rename after it cannot expose a file
// whose content was lost). 0 or -1.
std::int32_t Plat_FlushFile(PlatHandle handle);
std::int32_t Plat_RemoveFile(const char* name);
std::int32_t Plat_DeleteFile(const char* name);
std::int32_t Plat_MoveFile(const char* oldName, const char* newName);
// As Plat_MoveFile, replacing an existing target.
std::int32_t Plat_ReplaceFile(const char* oldName, const char* newName);
std::int32_t Plat_FileExists(const char* path);
std::int32_t Plat_DirectoryExists(const char* path);
std::int32_t Plat_CreateDirectory(const char* path);
std::int32_t Plat_RemoveDirectory(const char* path);
void Plat_CreatePath(const char* base, const char* relative);
std::int32_t Plat_GetTempDirectory(char* buffer, std::uint32_t size);
PlatHandle Plat_CreateTickNamedFile(const char* directory, std::uint32_t attributes);
std::int32_t Plat_GetOpenFileCount();
// Back to 0 (Plat_Init does this).
void Plat_ResetOpenFileCount();
// Win32 attributes of a path (0x01 read-only, 0x02 hidden, 0x10 directory, 0x20 archive),
// or 0xFFFFFFFF when it does not exist.
std::uint32_t Plat_GetFileAttributes(const char* path);

// The one directory search. outName must hold kPlatMaxPath bytes.
std::int32_t Plat_FindFirstFile(const char* pattern, std::uint32_t mask, char* outName);
std::int32_t Plat_FindNextFile(char* outName);
void Plat_FindClose();

// --- lists and searches ------------------------------------------------------------------
using PlatCompareFn = std::int32_t (*)(const void* key, std::int32_t index);
std::int32_t Plat_BinarySearch(const void* key, std::int32_t count, PlatCompareFn compare);
std::int32_t Plat_CompareNames(const void* a, const void* b);  // a, b: const char* const*
// Callback (directory, sub-directory, entry name) -> -1 to stop the walk.
using PlatFileVisitFn = std::int32_t (*)(const char* directory, const char* subDirectory,
                                         const char* name);
std::int32_t Plat_ForEachFile(const char* directory, const char* subDirectory, const char* pattern,
                              std::uint32_t mask, PlatFileVisitFn callback);
void Plat_ForEachFileTree(const char* directory, const char* subDirectory, const char* pattern,
                          std::uint32_t mask, PlatFileVisitFn callback);
void Plat_XorBytes(void* buffer, std::uint8_t value, std::uint32_t count);

// --- directories and paths ---------------------------------------------------------------
void Plat_InitDirectories();
const char* Plat_GetExeDir();
const char* Plat_GetStartDir();
// Appends "\" unless the text already ends in one (double-byte aware). The text must have
// room for one more character.
void Plat_AddBackslash(char* text);
// Sized form: never writes past `size` bytes (leaves the text unchanged when full).
void Plat_AddBackslashSized(char* text, std::size_t size);
// Parts: 0 drive and directory, 1 name and extension, 2 name, 3 extension without ".".
// `out` must hold kPlatMaxPath bytes.
void Plat_SplitPath(char* out, const char* path, std::int32_t part);
void Plat_GetFileDir(char* out, const char* path);
void Plat_GetFileName(char* out, const char* path);
void Plat_GetFileTitle(char* out, const char* path);
void Plat_GetFileExt(char* out, const char* path);
// The result lives in the shared scratch text until the next call that uses it.
const char* Plat_ResolvePath(const char* name);
// n = 0: the program's full path; n >= 1: the n-th blank-separated word, without one leading
// "-" or "/". Copies at most outSize - 1 bytes (empty text when there is no such word).
void Plat_GetCommandArg(const char* commandLine, std::int32_t n, char* out, std::size_t outSize);

// --- time and random numbers -------------------------------------------------------------
// Milliseconds, wrapping; time spent in message boxes (and inactive time unless running in
// the background) is left out.
std::uint32_t Plat_GetTicks();
// Adds to the time left out of Plat_GetTicks (message boxes, inactive window).
void Plat_AddExcludedTime(std::uint32_t ms);
std::uint32_t Plat_GetExcludedTime();
void Plat_PumpFor(std::uint32_t units);
void Plat_SeedRandom(std::uint32_t state, std::uint32_t companion);
void Plat_GetRandomSeed(std::uint32_t* state, std::uint32_t* companion);
std::uint32_t Plat_Random();
std::int32_t Plat_RandomBelow(std::int32_t n);

// --- text and numbers --------------------------------------------------------------------
// The buffer must hold the width (or 34 bytes when the width is larger) plus the terminator.
char* Plat_FormatInteger(std::uint32_t value, char* buffer, std::int32_t base, std::uint32_t width,
                         std::int32_t pad);
// Answers the position just after the text's terminator, or null (out value untouched).
const char* Plat_ParseInteger(const char* text, std::int32_t* out);
std::int32_t Plat_MatchWildcard(const char* pattern, const char* name, std::uint32_t count);
void Plat_SetCodePage(std::uint32_t codePage);
std::uint32_t Plat_GetCodePage();
// Converts in the set code page (0 = 950). The out text is a Plat_Alloc block (free it with
// Plat_Free), or null on failure. Answers the converted length including the terminator,
// 0 on failure.
std::int32_t Plat_ToWide(const char* text, char16_t** out);
std::int32_t Plat_ToNarrow(const char16_t* text, char** out);
const void* Plat_SkipUtf16Bom(const void* buffer, std::uint32_t* length);

// --- dialogs -----------------------------------------------------------------------------
// Name record: one byte of filter index (1-based) followed by the file name text.
inline constexpr std::size_t kPlatNameRecordSize = 1 + kPlatMaxPath;
const char* Plat_BrowseFolder(const char* title, const char* filter, char* outDirectory,
                              char* nameRecord, std::int32_t kind, std::int32_t templateId,
                              void* hook);
std::int32_t Plat_ChooseFolder(char* path, const char* title, const char* initialPath);
void Plat_AddFilterExtension(char* fileName, const char* filter);
const char* Plat_NextMultiString(const char* text);

// --- tagged blocks -----------------------------------------------------------------------
std::int32_t Plat_WriteBlock(PlatHandle file, const void* data, std::uint32_t length,
                             std::uint32_t tag, std::uint32_t flags);
std::int32_t Plat_ReadBlock(PlatHandle file, void* buffer, std::uint32_t length,
                            std::uint32_t tag, std::uint32_t flags);
