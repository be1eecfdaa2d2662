/*
 * Unpacks a ZIP archive entry by entry, refusing entries one at a time instead of giving up on the
 * whole archive. UnpackArchive passes each name through SafeEntryPath, checks the entry's type and
 * declared size, has MakeParents create the directories and WriteEntry stream the data. A running
 * total of the bytes kept is carried from entry to entry to enforce the overall cap.
 */
#include "companion/rt/zip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace crt {

namespace {

// The high byte of an entry's "version made by" field; for 3 (Unix) the upper 16 bits of the
// external attributes hold the file mode.
constexpr unsigned kMadeByUnix = 3;
constexpr unsigned long kTypeMask = 0170000;
constexpr unsigned long kTypeFile = 0100000;
constexpr unsigned long kTypeDir = 0040000;

// Makes every directory of `rel` (components separated by "/") below `dir`. False when a
// component exists as anything but a real directory (a link could lead outside).
bool MakeParents(const std::string& dir, const std::string& rel) {
  // Only components followed by "/" are made: "a/b/c.txt" makes "a" and "a/b", while "a/b/" makes
  // the same two.
  std::size_t at = 0;
  std::string path = dir;
  for (;;) {
    const std::size_t slash = rel.find('/', at);
    if (slash == std::string::npos) return true;
    path += "/" + rel.substr(at, slash - at);
    at = slash + 1;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    if (mkdir(path.c_str(), 0755) != 0) return false;
  }
}

// Writes the open entry to a temporary file beside `target`, then renames it over the target.
bool WriteEntry(unzFile zip, const std::string& target, std::uint64_t maxBytes, std::uint64_t& total,
                std::uint64_t maxTotal) {
  const std::size_t slash = target.rfind('/');
  // The temporary file sits in the target's own directory so that rename stays within one file
  // system and replaces the target in one step.
  std::string temp = target.substr(0, slash + 1) + ".unpack-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  temp = name.data();
  bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
  std::uint64_t written = 0;
  std::vector<char> buf(1 << 16);
  while (ok) {
    const int n = unzReadCurrentFile(zip, buf.data(), static_cast<unsigned>(buf.size()));
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    written += static_cast<std::uint64_t>(n);
    // Counts the bytes really unpacked, since the size in the header is only a claim. An entry
    // that would break either cap is dropped whole.
    if (written > maxBytes || total + written > maxTotal) {
      ok = false;
      break;
    }
    for (int off = 0; off < n;) {
      const ssize_t w = write(fd, buf.data() + off, static_cast<std::size_t>(n - off));
      if (w <= 0) {
        ok = false;
        break;
      }
      off += static_cast<int>(w);
    }
  }
  // Closing checks the CRC-32 of a whole read.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  // mkstemp creates the file readable by its owner alone; this opens it for reading by others.
  if (fchmod(fd, 0644) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Entries that failed do not use up the total allowance.
  total += written;
  return true;
}

}  // namespace

std::optional<std::string> SafeEntryPath(std::string_view name) {
  if (name.empty() || name.size() > 4096) return std::nullopt;
  std::string path(name);
  // Backslashes are turned first, so that the later checks see "a\..\b" as "a/../b" and refuse it.
  for (char& c : path) {
    if (c == '\\') c = '/';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  }
  if (path.front() == '/') return std::nullopt;
  if (path.size() >= 2 && path[1] == ':') return std::nullopt;  // a drive prefix
  // The closing slash is set aside during the component check, where it would look like an empty
  // last part, and put back afterwards. A double slash, as in "a//b", is still refused.
  const bool directory = path.back() == '/';
  if (directory) path.pop_back();
  if (path.empty()) return std::nullopt;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string_view part =
        std::string_view(path).substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  if (directory) path.push_back('/');
  return path;
}

UnpackResult UnpackArchive(const std::string& archive, const std::string& dir, const UnpackLimits& limits) {
  UnpackResult result;
  unzFile zip = unzOpen64(archive.c_str());
  if (zip == nullptr) return result;
  result.opened = true;
  std::uint64_t total = 0;
  std::uint32_t entries = 0;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    // Going over the entry cap ends the unpacking; the remaining entries are not counted as
    // refused.
    if (++entries > limits.maxEntries) break;
    unz_file_info64 info{};
    char name[4097];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      ++result.refused;
      continue;
    }
    // The length comes from the header and not from a terminator, so a NUL inside the name reaches
    // SafeEntryPath and is refused there.
    const std::size_t nameLen = info.size_filename < sizeof name ? info.size_filename : sizeof name - 1;
    const std::optional<std::string> rel = SafeEntryPath(std::string_view(name, nameLen));
    // A symbolic link with mode 0120777 leaves 0120000 here, neither file nor directory. Archives
    // from other systems give 0 and are judged by name alone.
    const unsigned long mode = (info.version >> 8) == kMadeByUnix ? (info.external_fa >> 16) & kTypeMask : 0;
    const bool otherType = mode != 0 && mode != kTypeFile && mode != kTypeDir;  // links, devices, pipes
    if (!rel || otherType || info.uncompressed_size > limits.maxEntryBytes) {
      ++result.refused;
      continue;
    }
    if (rel->back() == '/') {
      if (!MakeParents(dir, *rel)) ++result.refused;
      continue;
    }
    const std::string target = dir + "/" + *rel;
    struct stat st {};
    // A file cannot be renamed over a directory, so this is refused before any data is unpacked.
    const bool placeTaken = lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (placeTaken || !MakeParents(dir, *rel) ||
        !WriteEntry(zip, target, limits.maxEntryBytes, total, limits.maxTotalBytes)) {
      ++result.refused;
      continue;
    }
    ++result.files;
  }
  unzClose(zip);
  return result;
}

}  // namespace crt
