#pragma once
// File-system seam. Paths are the game's paths: "\" or "/" separate components; a path that
// begins with a separator is absolute, any other is relative to the current directory; a
// path with a drive letter ("C:...") names nothing. Each component is looked up exactly
// first, then ASCII-case-insensitively against the directory's entries (bytes of double-byte
// characters compare exactly), so "data\Shape.TBL" finds "DATA/SHAPE.tbl". Components that do
// not exist keep the spelling given (that is what a create makes).

#include <cstdint>
#include <string>

namespace os {

// Handles: 1..kMaxFiles, -1 invalid. The table is fixed, so lookups need no lock and a
// handle may be read from another thread (ReadAt) while the main thread opens others.
using FileId = std::int32_t;
inline constexpr int kMaxFiles = 1023;

enum class Access { Read, Write, ReadWrite };

// Win32 attribute bits as the game sees them.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrNormal = 0x80;

// Host path for a game path (resolved as described above). Empty for a drive-letter path.
std::string ResolveHostPath(const char* gamePath);
// Game form of a host path: "/a/b" -> "\a\b".
std::string ToGamePath(const std::string& hostPath);

FileId Open(const char* path, Access access);            // existing file only
FileId Create(const char* path, Access access, bool readOnly);  // create or truncate
std::int32_t Read(FileId id, void* buffer, std::uint32_t count);        // -1 on failure
std::int32_t Write(FileId id, const void* data, std::uint32_t count);   // -1 on failure
std::int32_t ReadAt(FileId id, std::uint64_t offset, void* buffer, std::uint32_t count);
std::int64_t Seek(FileId id, std::int64_t offset, int origin);  // new position or -1
std::int64_t FileSize(FileId id);                                  // -1 on failure
bool Truncate(FileId id, std::uint64_t length);
bool Flush(FileId id);  // written bytes reach the disk
bool Close(FileId id);
bool IsOpen(FileId id);
// A read-only view of the first `bytes` bytes of an open file, backed by the system's file
// cache: its pages are read in as they are first touched, hold no private memory and are shared
// by every process that views the file. It outlives the handle. Null where the file cannot be
// viewed (`bytes` 0 or beyond the file's end). The file must not shrink while it is viewed.
const void* MapView(FileId id, std::uint64_t bytes);
void UnmapView(const void* view, std::uint64_t bytes);

bool Remove(const char* path);
bool ClearReadOnly(const char* path);
bool Rename(const char* from, const char* to, bool replace);
bool MakeDir(const char* path);
bool RemoveDir(const char* path);

enum class PathKind { None, File, Directory };
// Kind of a path and its Win32 attributes (directory, read-only, hidden = leading ".",
// archive for plain files).
PathKind Stat(const char* path, std::uint32_t* attributes);

// Directory listing.
struct ScanEntry {
  std::string name;
  std::uint32_t attributes;
};
class Scan {
 public:
  Scan() = default;
  ~Scan();
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;
  bool Open(const char* directory);  // game path of a directory
  bool Next(ScanEntry& entry);       // skips "." and ".."
  void Close();
  bool IsOpen() const { return dir_ != nullptr; }

 private:
  void* dir_ = nullptr;
  std::string host_;
};

std::string ExePath();     // host path of the running program
std::string CurrentDir();  // host path
bool SetCurrentDir(const char* path);
std::string TempDir();     // host path, "" when none

// Windows wildcard match of a whole name: "*" any run, "?" one character, case-insensitive
// for ASCII; "*.*" matches every name (also names without a dot).
bool WildcardMatch(const char* pattern, const char* name);

}  // namespace os
