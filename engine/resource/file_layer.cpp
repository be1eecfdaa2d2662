/*
 * Sends file operations either to the pack archives or to the platform's disk calls. The name's
 * prefix decides when a file is opened or created; after that the handle itself tells the sides
 * apart, so callers need not remember where a file came from. Searches carry no handle, so the
 * side and the directory of the running search sit in file-level variables, which a first-call
 * sets and the next-calls read. A new search therefore replaces the one before it. A count of open
 * handles rises with each successful open or create here and falls again in Pak_CloseFile.
 */
#include "engine/resource/file_layer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace {

// Atomic, so opens and closes on different threads do not lose a count. Handles taken straight
// from the platform, as in Pak_AppendToExecutable, are not included.
std::atomic<std::int32_t> gOpenFiles{0};
// Set by the last Pak_FindFirstFile; Pak_FindNextFile gets no pattern and has nothing else to
// choose a side by.
bool gSearchInArchives = false;
// Drive and directory of the pattern of the search in progress (for the "path" forms).
std::string gSearchDirectory;

// The entry name behind an archive prefix: "@:" or "#:" and one optional "\".
const char* EntryName(const char* name) {
  // Skipping two characters is valid only after Pak_IsArchivePath has accepted the name.
  // "@:\gfx\a.bin" and "@:gfx\a.bin" both give "gfx\a.bin".
  const char* rest = name + 2;
  if (*rest == '\\') ++rest;
  return rest;
}

// Keeps the trailing separator so that a found name can be appended directly: "C:\data\*.map"
// gives "C:\data\", "C:*.map" gives "C:" and "*.map" gives an empty string. An archive pattern
// such as "@:*.map" gives "@:", so the joined result is still an archive name.
std::string PatternDirectory(const char* pattern) {
  std::string p(pattern);
  const std::size_t slash = p.rfind('\\');
  if (slash != std::string::npos) return p.substr(0, slash + 1);
  if (p.size() >= 2 && p[1] == ':') return p.substr(0, 2);
  return std::string();
}

// `out` must hold kPlatMaxPath bytes. A longer result is cut to one character less than that,
// which leaves room for the terminator.
void JoinPath(char* out, const std::string& directory, const char* name) {
  std::string full = directory + name;
  if (full.size() > kPlatMaxPath - 1) full.resize(kPlatMaxPath - 1);
  std::memcpy(out, full.c_str(), full.size() + 1);
}

}  // namespace

bool Pak_IsArchivePath(const char* name) {
  // The tests run left to right, so for an empty name the second character is not read.
  return name != nullptr && (name[0] == '@' || name[0] == '#') && name[1] == ':';
}

PackFileHandle Pak_OpenFile(const char* name, std::int32_t mode) {
  if (name == nullptr) return -1;
  PackFileHandle h;
  if (Pak_IsArchivePath(name)) {
    h = Pak_OpenEntry(EntryName(name), mode);
  } else {
    h = Plat_CreateFile(name, mode);
  }
  if (h != -1) gOpenFiles.fetch_add(1);
  return h;
}

PackFileHandle Pak_CreateFile(const char* name, std::uint32_t flags) {
  if (name == nullptr) return -1;
  PackFileHandle h;
  if (Pak_IsArchivePath(name)) {
    // Of `flags` only the kPakAddStore bit reaches the archive; a disk file is created without
    // looking at them.
    h = Pak_AddEntry(EntryName(name), flags & kPakAddStore, 0, 0);
  } else {
    h = Plat_CreateFileAlways(name, 0);
  }
  // Counted like an open, since Pak_CloseFile counts every close off.
  if (h != -1) gOpenFiles.fetch_add(1);
  return h;
}

PackFileHandle Pak_CreateFileAlt(const char* name, std::uint32_t flags) { return Pak_CreateFile(name, flags); }

std::int32_t Pak_CloseFile(PackFileHandle handle) {
  if (handle == -1) return -1;
  if (Pak_IsEntryHandle(handle)) {
    if (Pak_GetEntrySize(handle) == -1) return -1;  // not open: nothing to count off
    // The size test above keeps a second close of the same entry from lowering the count twice.
    const std::int32_t r = Pak_CloseEntry(handle);
    gOpenFiles.fetch_sub(1);
    return r;
  }
  const std::int32_t r = Plat_CloseFile(handle);
  if (r == 0) gOpenFiles.fetch_sub(1);
  return r;
}

std::int32_t Pak_CloseFileAlt(PackFileHandle handle) { return Pak_CloseFile(handle); }

std::int32_t Pak_ReadFile(PackFileHandle handle, void* buffer, std::uint32_t count) {
  if (Pak_IsEntryHandle(handle)) {
    // The entry calls take a signed count, so a request such as 0x80000000 is lowered to
    // 0x7FFFFFFF instead of turning negative.
    return Pak_ReadEntry(handle, buffer, static_cast<std::int32_t>(std::min<std::uint32_t>(count, 0x7FFFFFFF)));
  }
  return Plat_ReadFile(handle, buffer, count);
}

std::int32_t Pak_WriteFile(PackFileHandle handle, const void* data, std::uint32_t count) {
  if (Pak_IsEntryHandle(handle)) {
    return Pak_WriteEntry(handle, data, static_cast<std::int32_t>(std::min<std::uint32_t>(count, 0x7FFFFFFF)));
  }
  return Plat_WriteFile(handle, data, count);
}

const void* Pak_MapFileView(PackFileHandle handle, std::uint32_t bytes) {
  if (handle == -1 || Pak_IsEntryHandle(handle)) return nullptr;
  return Plat_MapFileView(handle, bytes);
}

std::uint32_t Pak_GetFileSize(PackFileHandle handle) {
  if (Pak_IsEntryHandle(handle)) return static_cast<std::uint32_t>(Pak_GetEntrySize(handle));
  return Plat_GetFileSize(handle);
}

std::uint32_t Pak_SeekFile(PackFileHandle handle, std::int32_t offset, std::int32_t origin) {
  if (Pak_IsEntryHandle(handle)) return static_cast<std::uint32_t>(Pak_SeekEntry(handle, offset, origin));
  return Plat_SeekFile(handle, offset, origin);
}

std::int32_t Pak_DeleteFile(const char* name) {
  if (name == nullptr) return -1;
  if (Pak_IsArchivePath(name)) return Pak_RemoveEntry(EntryName(name));
  return Plat_DeleteFile(name);
}

std::int32_t Pak_MoveFile(const char* oldName, const char* newName) {
  if (oldName == nullptr || newName == nullptr) return -1;
  if (Pak_IsArchivePath(oldName)) return 0;
  return Plat_MoveFile(oldName, newName);
}

std::int32_t Pak_FindFirstFile(const char* pattern, std::uint32_t mask, char* outName) {
  if (pattern == nullptr || outName == nullptr) return -1;
  if (Pak_IsArchivePath(pattern)) {
    gSearchInArchives = true;
    return Pak_FindFirstEntry(EntryName(pattern), mask, outName);
  }
  gSearchInArchives = false;
  return Plat_FindFirstFile(pattern, mask, outName);
}

std::int32_t Pak_FindNextFile(char* outName) {
  if (outName == nullptr) return -1;
  return gSearchInArchives ? Pak_FindNextEntry(outName) : Plat_FindNextFile(outName);
}

std::int32_t Pak_FindFirstPath(const char* pattern, std::uint32_t mask, char* outPath) {
  if (pattern == nullptr || outPath == nullptr) return -1;
  // Stored before the search starts, because Pak_FindNextPath needs the same directory and is not
  // given the pattern.
  gSearchDirectory = PatternDirectory(pattern);
  char name[kPlatMaxPath];
  const std::int32_t r = Pak_FindFirstFile(pattern, mask, name);
  // With no match, outPath keeps its former contents.
  if (r != -1) JoinPath(outPath, gSearchDirectory, name);
  return r;
}

std::int32_t Pak_FindNextPath(char* outPath) {
  if (outPath == nullptr) return -1;
  char name[kPlatMaxPath];
  const std::int32_t r = Pak_FindNextFile(name);
  if (r == -1) {
    // Running out of names on disk also closes the platform's find; plain Pak_FindNextFile does
    // not do this itself.
    if (!gSearchInArchives) Plat_FindClose();
    return -1;
  }
  JoinPath(outPath, gSearchDirectory, name);
  return r;
}

std::int32_t Pak_GetOpenFileCount() { return gOpenFiles.load(); }

std::int32_t Pak_UnmountArchive(std::int32_t archive) { return Pak_CloseArchive(archive); }

std::int32_t Pak_CreateScrambledArchive(const char* path) { return Pak_CreateEmptyArchive(path, 1); }

std::int32_t Pak_AppendToExecutable(const char* executablePath, const char* archivePath) {
  if (executablePath == nullptr || archivePath == nullptr) return -1;
  const PlatHandle exe = Plat_CreateFile(executablePath, 2);
  if (exe == kPlatInvalidHandle) return -1;
  const PlatHandle pak = Plat_CreateFile(archivePath, 0);
  if (pak == kPlatInvalidHandle) {
    Plat_CloseFile(exe);
    return -1;
  }
  const std::uint32_t exeSize = Plat_GetFileSize(exe);
  // Appending has to start exactly at the old end. If the position reached differs from the size,
  // nothing is written and the executable keeps its bytes.
  bool ok = Plat_SeekFile(exe, 0, 2) == exeSize;
  std::vector<std::uint8_t> chunk(64000);
  while (ok) {
    const std::int32_t n = Plat_ReadFile(pak, chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    if (n <= 0) break;
    // A short write ends the loop and also suppresses the trailer, so the call answers -1.
    ok = Plat_WriteFile(exe, chunk.data(), static_cast<std::uint32_t>(n)) == n;
  }
  // The size is split by shifts, so the trailer is little-endian on any host: a former size of
  // 100000 (0x000186A0) is stored as A0 86 01 00. It marks where the archive begins inside the
  // joined file.
  std::uint8_t trailer[4] = {static_cast<std::uint8_t>(exeSize), static_cast<std::uint8_t>(exeSize >> 8),
                             static_cast<std::uint8_t>(exeSize >> 16), static_cast<std::uint8_t>(exeSize >> 24)};
  ok = ok && Plat_WriteFile(exe, trailer, 4) == 4;
  Plat_CloseFile(pak);
  Plat_CloseFile(exe);
  return ok ? 0 : -1;
}

namespace {
// The platform's search slots answer 0 for a hit (its walks go on only while they get 0), while an
// archive search answers 1: the installed callbacks turn every hit into 0 so the walks see entries.
std::int32_t FindFirstForPlatform(const char* pattern, std::uint32_t mask, char* outName) {
  return Pak_FindFirstFile(pattern, mask, outName) == -1 ? -1 : 0;
}
std::int32_t FindNextForPlatform(char* outName) { return Pak_FindNextFile(outName) == -1 ? -1 : 0; }
}  // namespace

void Pak_InstallFileCallbacks() {
  Plat_SetFileCallbacks(Pak_OpenFile, Pak_GetFileSize, Pak_ReadFile, Pak_CloseFile, Pak_SeekFile,
                        FindFirstForPlatform, FindNextForPlatform);
}

bool Plat_ReplaceExtension(char* path, std::size_t size, const char* extension) {
  if (path == nullptr || extension == nullptr) return false;
  std::string p(path);
  // The work is done on a copy, so `path` stays intact until the result is known to fit.
  // `extension` must bring its own dot: "maps\one.dat" with ".bak" becomes "maps\one.bak".
  const std::size_t dot = p.rfind('.');
  if (dot != std::string::npos) p.resize(dot);
  p += extension;
  // The extra one is the terminator: a result of 12 characters needs a `size` of at least 13.
  if (p.size() + 1 > size) return false;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return true;
}

std::int32_t Plat_RenameToExtension(const char* path, const char* extension) {
  if (path == nullptr || extension == nullptr) return -1;
  char target[kPlatMaxPath];
  // The copy below has no bound of its own, so the length is tested first, before any file is
  // touched.
  if (std::strlen(path) >= sizeof target) return -1;
  std::strcpy(target, path);
  if (!Plat_ReplaceExtension(target, sizeof target, extension)) return -1;
  Plat_DeleteFile(target);
  char bare[kPlatMaxPath];
  Plat_GetFileName(bare, target);
  return Plat_MoveFile(path, bare);
}
