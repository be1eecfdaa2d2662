/*
 * Gives the game Windows-style file access on a POSIX disk. Game paths come with backslashes, in
 * any letter case and with double-byte characters; ResolveHostPath turns them into host paths, and
 * an empty result means the path cannot be used. Open and Create put the descriptor into a table
 * and hand out a small id, which the reading, writing and mapping functions turn back through FdOf
 * until Close frees it. Directory listings are cached for the case-blind lookup, and operations
 * here that add or remove names drop that cache.
 */
#include "engine/platform/os/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/os/shared_file.h"
#include "engine/platform/os/text.h"

namespace os {
namespace {

// Handle table: slot i holds fd + 1 of handle i (0 = free; slot 0 unused, so handles start at 1).
std::atomic<int> g_fds[kMaxFiles + 1] = {};

// Gives -1 for ids out of range and for free slots, since a stored 0 less 1 is -1. Descriptor 0 is
// stored as 1 and so differs from a free slot.
int FdOf(FileId id) {
  if (id < 1 || id > kMaxFiles) return -1;
  return g_fds[id].load(std::memory_order_acquire) - 1;
}

// Takes ownership of `fd`: it is stored in a slot, or closed when the table is full.
FileId Register(int fd) {
  for (int i = 1; i <= kMaxFiles; ++i) {
    // Set anew for each slot, because a failed exchange overwrites it with the value found. The
    // exchange claims the slot in one step, so two threads cannot get the same id.
    int expected = 0;
    if (g_fds[i].compare_exchange_strong(expected, fd + 1)) return i;
  }
  ::close(fd);
  return -1;
}

inline bool IsSep(char c) { return c == '\\' || c == '/'; }

// ASCII only and independent of the locale; bytes above 0x7F stay as they are.
unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool HasDrive(const char* p) {
  return p[0] != 0 && p[1] == ':';
}

// Uses lstat, so a link counts as existing even when its target is gone.
bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

}  // namespace

namespace {

// Directory listings by host directory: upper-cased name -> name on disk. A listing is read
// when a name is not found as spelled, and read again when it does not know a name or knows
// one that has gone; our own creates, deletes and renames drop them all.
struct ListingCache {
  std::mutex lock;
  // The outer key is the directory as ResolveHostPath built it, with its final slash, or empty for
  // the current directory. A relative key can mean another place after SetCurrentDir, which is why
  // FindNoCase checks each hit on disk.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> dirs;
};
ListingCache& Listings() {
  static ListingCache c;
  return c;
}

// Makes the key for comparing names without case. A trail byte can have the value of an ASCII
// letter: 0xA4 0x61 must stay so, since raising 0x61 to 0x41 would make it another character.
std::string UpperKey(const std::string& name) {
  std::string k = name;
  for (std::size_t i = 0; i < k.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(k[i]);
    if (IsLeadByte(c) && i + 1 < k.size()) {
      ++i;  // the trail byte of a double-byte character is compared exactly
      continue;
    }
    k[i] = static_cast<char>(Upper(c));
  }
  return k;
}

// False when the directory cannot be opened; `out` is then empty.
bool ReadListing(const std::string& dir, std::unordered_map<std::string, std::string>& out) {
  out.clear();
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // With two spellings of one name, the first listed wins (like a case-insensitive disk).
    out.emplace(UpperKey(name), name);
  }
  ::closedir(d);
  return true;
}

// The spelling on disk of `comp` inside host directory `dir` ("" = current directory).
bool FindNoCase(const std::string& dir, const std::string& comp, std::string& found) {
  ListingCache& c = Listings();
  // Held through the disk reads too, so other lookups wait while a listing is read.
  std::lock_guard<std::mutex> g(c.lock);
  const std::string key = UpperKey(comp);
  auto it = c.dirs.find(dir);
  if (it != c.dirs.end()) {
    auto hit = it->second.find(key);
    // A cached spelling counts only while the file is still there; otherwise the listing is read
    // again below.
    if (hit != it->second.end() && Exists(dir + hit->second)) {
      found = hit->second;
      return true;
    }
  }
  auto& listing = c.dirs[dir];
  if (!ReadListing(dir, listing)) {
    // Removes the empty entry that the [] above has made.
    c.dirs.erase(dir);
    return false;
  }
  auto hit = listing.find(key);
  if (hit == listing.end()) return false;
  found = hit->second;
  return true;
}

void ForgetListings() {
  ListingCache& c = Listings();
  std::lock_guard<std::mutex> g(c.lock);
  c.dirs.clear();
}

}  // namespace

// Finds the host path for a game path, matching each component without case where the exact
// spelling is absent. With data/map.dat on disk, "DATA\\Map.dat" gives "data/map.dat". A name not
// on disk comes back as given, so a result does not prove that the file exists. Null, empty and
// drive-letter paths give an empty string.
std::string ResolveHostPath(const char* gamePath) {
  if (!gamePath || HasDrive(gamePath)) return std::string();
  // Spelled as on disk: one look settles it.
  std::string direct = gamePath;
  for (std::size_t i = 0; i < direct.size(); ++i) {
    // Steps over the trail byte, which can be 0x5C, the code of the backslash, and must not become
    // a slash.
    if (IsLeadByte(static_cast<unsigned char>(direct[i])) && i + 1 < direct.size()) ++i;
    else if (direct[i] == '\\') direct[i] = '/';
  }
  if (!direct.empty() && Exists(direct)) return direct;

  std::string host;
  const char* p = gamePath;
  // A leading separator makes the path absolute; `host` otherwise starts empty, which means the
  // current directory.
  if (IsSep(*p)) {
    host = "/";
    while (IsSep(*p)) ++p;
  }
  bool missing = false;  // once a component is missing, the rest is taken as given
  while (*p) {
    const char* start = p;
    // Components end at a separator; a trail byte never ends a component.
    while (*p && !IsSep(*p)) {
      // The test of p[1] keeps a lead byte at the very end from carrying the scan past the
      // terminator.
      if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
      ++p;
    }
    std::string comp(start, static_cast<std::size_t>(p - start));
    while (IsSep(*p)) ++p;
    std::string candidate = host + comp;
    // An exact spelling wins over one that differs in case, so the directory is searched only when
    // that fails.
    if (!missing && comp != "." && comp != ".." && !Exists(candidate)) {
      std::string onDisk;
      if (FindNoCase(host, comp, onDisk)) candidate = host + onDisk;
      else missing = true;
    }
    host = candidate;
    // A run of separators becomes one slash. A slash at the end of the path is kept, and Create
    // uses it to refuse a path without a file name.
    if (*p) host += '/';
    else if (p > gamePath && IsSep(p[-1])) host += '/';
  }
  if (host.empty() && IsSep(gamePath[0])) host = "/";
  return host;
}

// Only the separators change. A byte-by-byte swap is enough, since 0x2F is not a trail byte in
// Big5 or part of a longer UTF-8 sequence.
std::string ToGamePath(const std::string& hostPath) {
  std::string g = hostPath;
  for (char& c : g)
    if (c == '/') c = '\\';
  return g;
}

// Opens an existing file only; -1 stands for a bad path, a failed open or a full table.
FileId Open(const char* path, Access access) {
  std::string host = ResolveHostPath(path);
  if (host.empty()) return -1;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  // Game files are regular files: a FIFO or device under a game file's name is refused at once.
  const int fd = OpenRegular(host, flags);
  if (fd < 0) return -1;
  return Register(fd);
}

// Empties the file if it exists. The access bits given here are still reduced by the process
// umask.
FileId Create(const char* path, Access access, bool readOnly) {
  std::string host = ResolveHostPath(path);
  if (host.empty() || host.back() == '/') return -1;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  mode_t mode = readOnly ? 0444 : 0666;
  // A new read-only file is still written through this handle; an existing read-only file
  // cannot be truncated, as on Windows.
  const int fd = OpenRegular(host, flags | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return -1;
  // The name may be new, so the cached listings no longer hold.
  ForgetListings();
  return Register(fd);
}

namespace {

// Moves `count` bytes with `step(done)` (one read or write call for the bytes not yet moved),
// retrying after signals and short transfers. A failure after some bytes answers what moved.
template <typename Step>
std::int32_t TransferAll(std::uint32_t count, Step step) {
  std::uint32_t total = 0;
  while (total < count) {
    ssize_t n = step(total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // With 4 of 10 bytes moved before an error, the answer is 4; -1 is given only when nothing
      // was moved.
      return total ? static_cast<std::int32_t>(total) : -1;
    }
    // End of file: asking for 10 bytes with 4 left answers 4, and the next call 0.
    if (n == 0) break;
    total += static_cast<std::uint32_t>(n);
  }
  return static_cast<std::int32_t>(total > INT32_MAX ? INT32_MAX : total);
}

}  // namespace

std::int32_t Read(FileId id, void* buffer, std::uint32_t count) {
  int fd = FdOf(id);
  // A null buffer is accepted only for a count of 0.
  if (fd < 0 || (!buffer && count)) return -1;
  char* out = static_cast<char*>(buffer);
  return TransferAll(count, [&](std::uint32_t done) { return ::read(fd, out + done, count - done); });
}

std::int32_t Write(FileId id, const void* data, std::uint32_t count) {
  int fd = FdOf(id);
  if (fd < 0 || (!data && count)) return -1;
  const char* in = static_cast<const char*>(data);
  return TransferAll(count, [&](std::uint32_t done) { return ::write(fd, in + done, count - done); });
}

// Leaves the file position alone, so several readers can share one id without disturbing each
// other or Read.
std::int32_t ReadAt(FileId id, std::uint64_t offset, void* buffer, std::uint32_t count) {
  int fd = FdOf(id);
  if (fd < 0 || (!buffer && count) || offset > static_cast<std::uint64_t>(INT64_MAX)) return -1;
  char* out = static_cast<char*>(buffer);
  return TransferAll(count, [&](std::uint32_t done) {
    return ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
  });
}

std::int64_t Seek(FileId id, std::int64_t offset, int origin) {
  int fd = FdOf(id);
  if (fd < 0) return -1;
  // Origins 0, 1 and 2 mean start, current position and end, as in Win32; others are refused.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t FileSize(FileId id) {
  int fd = FdOf(id);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// Maps the first `bytes` bytes for reading. More than the file holds is refused, because touching
// pages past its end raises SIGBUS. The view outlives Close of the id and must be given to
// UnmapView with the same size.
const void* MapView(FileId id, std::uint64_t bytes) {
  int fd = FdOf(id);
  struct stat st;
  if (fd < 0 || bytes == 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      bytes > static_cast<std::uint64_t>(st.st_size))
    return nullptr;
  void* p = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_PRIVATE, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void UnmapView(const void* view, std::uint64_t bytes) {
  // Null is ignored, so the result of a failed MapView may be passed on.
  if (view != nullptr && bytes != 0) ::munmap(const_cast<void*>(view), static_cast<std::size_t>(bytes));
}

// Also lengthens a file, filling with zero bytes, and leaves the file position where it was.
bool Truncate(FileId id, std::uint64_t length) {
  int fd = FdOf(id);
  return fd >= 0 && length <= static_cast<std::uint64_t>(INT64_MAX) &&
         ::ftruncate(fd, static_cast<off_t>(length)) == 0;
}

// Returns once the system reports the data written to the device.
bool Flush(FileId id) {
  int fd = FdOf(id);
  return fd >= 0 && ::fsync(fd) == 0;
}

bool Close(FileId id) {
  if (id < 1 || id > kMaxFiles) return false;
  // The exchange takes the descriptor out in one step, so of two threads closing the same id only
  // one closes it. The id is then free for another file, so a caller must not keep using it.
  int fd = g_fds[id].exchange(0, std::memory_order_acq_rel) - 1;
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool IsOpen(FileId id) { return FdOf(id) >= 0; }

// Refuses directories, which RemoveDir handles. A link is removed itself, not its target.
bool Remove(const char* path) {
  std::string host = ResolveHostPath(path);
  struct stat st;
  if (host.empty() || ::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  ForgetListings();
  return ::unlink(host.c_str()) == 0;
}

bool ClearReadOnly(const char* path) {
  std::string host = ResolveHostPath(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return false;
  // The mask drops the file type bits, and only the owner gains write access: 0444 becomes 0644.
  return ::chmod(host.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool Rename(const char* from, const char* to, bool replace) {
  // An existing target is found without regard to case, so renaming onto A.DAT replaces a.dat and
  // does not leave two files.
  std::string a = ResolveHostPath(from), b = ResolveHostPath(to);
  if (a.empty() || b.empty() || !Exists(a)) return false;
  if (!replace && Exists(b)) return false;
  ForgetListings();
  return ::rename(a.c_str(), b.c_str()) == 0;
}

// Makes one level only: the parent directory must exist. Slashes at the end are removed, except
// from "/" itself.
bool MakeDir(const char* path) {
  std::string host = ResolveHostPath(path);
  if (host.empty()) return false;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  ForgetListings();
  return ::mkdir(host.c_str(), 0777) == 0;
}

bool RemoveDir(const char* path) {
  std::string host = ResolveHostPath(path);
  if (host.empty()) return false;
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  ForgetListings();
  return ::rmdir(host.c_str()) == 0;
}

namespace {
// Read-only means that no one has a write bit: 0444 is read-only, 0644 is not. Whether this user
// may write is not asked. A leading dot stands for the hidden attribute.
std::uint32_t AttributesOf(const struct stat& st, const char* name) {
  std::uint32_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= kAttrReadOnly;
  if (name && name[0] == '.') a |= kAttrHidden;
  if (!S_ISDIR(st.st_mode)) a |= kAttrArchive;
  return a;
}
// Points into `host`, so it is valid only while that string lives unchanged. Slashes at the end
// are passed over in the search but stay in the result: "data/maps/" gives "maps/".
const char* LastComponent(const std::string& host) {
  std::size_t end = host.size();
  while (end > 1 && host[end - 1] == '/') --end;
  std::size_t slash = host.rfind('/', end ? end - 1 : 0);
  return host.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}
}  // namespace

PathKind Stat(const char* path, std::uint32_t* attributes) {
  std::string host = ResolveHostPath(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) {
    // The value Win32 gives for a file it cannot find.
    if (attributes) *attributes = 0xFFFFFFFFu;
    return PathKind::None;
  }
  if (attributes) *attributes = AttributesOf(st, LastComponent(host));
  return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

Scan::~Scan() { Close(); }

bool Scan::Open(const char* directory) {
  Close();
  // A null or empty name scans the current directory.
  std::string host = (directory && *directory) ? ResolveHostPath(directory) : std::string("./");
  if (host.empty()) return false;
  if (host.back() != '/') host += '/';
  DIR* d = ::opendir(host.c_str());
  if (!d) return false;
  dir_ = d;
  host_ = host;
  return true;
}

// Gives entries in the order the directory yields them, unsorted. False means the end or no open
// scan; the directory stays open until Close.
bool Scan::Next(ScanEntry& entry) {
  if (!dir_) return false;
  while (dirent* e = ::readdir(static_cast<DIR*>(dir_))) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    std::string full = host_ + e->d_name;
    if (::stat(full.c_str(), &st) != 0) continue;  // dangling link or gone meanwhile
    entry.name = e->d_name;
    entry.attributes = AttributesOf(st, e->d_name);
    return true;
  }
  return false;
}

void Scan::Close() {
  if (dir_) ::closedir(static_cast<DIR*>(dir_));
  // Cleared so that a second Close, or the destructor after it, does nothing.
  dir_ = nullptr;
  host_.clear();
}

std::string ExePath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), PATH_MAX);
  if (n <= 0) return std::string();
  // readlink writes no terminator, so the length it returns is used.
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

std::string CurrentDir() {
  std::vector<char> buf(PATH_MAX + 1);
  if (!::getcwd(buf.data(), buf.size())) return std::string();
  return std::string(buf.data());
}

bool SetCurrentDir(const char* path) {
  std::string host = ResolveHostPath(path);
  return !host.empty() && ::chdir(host.c_str()) == 0;
}

// TMPDIR goes before /tmp. If the chosen path is not a directory, the result is empty.
std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return dir;
}

// Matches the whole name, ignoring ASCII case: '?' stands for one byte and '*' for any run, even
// an empty one. Null never matches.
bool WildcardMatch(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  // Iterative glob with one backtrack point.
  const char* p = pattern;
  const char* n = name;
  const char* starP = nullptr;
  const char* starN = nullptr;
  // For "m*1.dat" against "map11.dat" the star first takes nothing and grows to "ap". The first 1
  // then fits but '.' meets the second 1, so the star grows to "ap1" and the rest matches.
  while (*n) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (*p == '?' || (*p && Upper(static_cast<unsigned char>(*p)) == Upper(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
      continue;
    }
    if (!starP) return false;
    // Gives the last star one more byte and tries again. Earlier stars need no second try, since
    // the last one can take whatever they would.
    p = starP;
    n = ++starN;
  }
  while (*p == '*') ++p;
  // "name.*" also matches "name" (Windows treats a trailing ".*" as optional).
  if (p[0] == '.' && p[1] == '*' && p[2] == 0) return true;
  // The name is used up, so it matches only if the pattern is too, apart from stars.
  return *p == 0;
}

}  // namespace os
