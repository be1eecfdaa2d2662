/*
 * Moves files between folders and pack archives through the engine's handle-based Pak_ calls,
 * reporting errors as strings that are empty on success. For writing, CollectFolder loads the
 * files into memory and BuildArchive creates an empty archive, mounts it and adds them one by one.
 * For reading, ListArchive and ReadEntry each mount the archive for a single call, and
 * ExtractArchive combines them, mounting again for each entry. Entries are closed before the
 * archive that holds them.
 */
#include "tools/pak/pak_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/resource/pak.h"

namespace paktool {
namespace fs = std::filesystem;

namespace {

// Mounts for the duration of one call.
class Mounted {
 public:
  // A failed mount leaves the handle at 0, which callers must test before using it.
  Mounted(const std::string& path, std::uint32_t mode) : handle_(Pak_OpenArchive(path.c_str(), mode)) {}
  ~Mounted() {
    if (handle_ != 0) Pak_CloseArchive(handle_);
  }
  // A copy would close the same handle twice.
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  std::int32_t handle() const { return handle_; }
  // For writers that need the close result, which the destructor drops. Zeroing the handle keeps
  // the destructor from closing it again.
  std::int32_t Close() {
    const std::int32_t r = Pak_CloseArchive(handle_);
    handle_ = 0;
    return r;
  }

 private:
  std::int32_t handle_;
};

// The caller keeps ownership of the entry and closes it. The clamp stops a negative size from
// becoming a huge unsigned length.
std::string ReadOpen(std::int32_t entry, std::string* bytes) {
  const std::int32_t size = Pak_GetEntrySize(entry);
  bytes->assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
  if (size > 0 && Pak_ReadEntry(entry, bytes->data(), size) != size) return "read failed";
  return std::string();
}

}  // namespace

std::string BuildArchive(const std::string& path, const std::vector<Entry>& entries, const Options& options) {
  if (Pak_CreateEmptyArchive(path.c_str(), options.scrambled ? 1 : 0) != 1) return "cannot create " + path;
  Mounted archive(path, kPakModeReadWrite);
  if (archive.handle() == 0) return "cannot open " + path + " for writing";
  for (const Entry& e : entries) {
    std::uint32_t flags = kPakAddNewItem;
    if (e.store || options.storeAll) flags |= kPakAddStore;
    if (options.best) flags |= kPakAddBest;
    const std::int32_t h = Pak_AddEntry(e.name.c_str(), flags, 0, archive.handle());
    // Entry handles signal failure with -1, archive handles with 0.
    if (h == -1) return "cannot add " + e.name;
    const auto n = static_cast<std::int32_t>(e.bytes.size());
    const bool wrote = n == 0 || Pak_WriteEntry(h, e.bytes.data(), n) == n;
    // The close stands first in the condition so that it also runs after a failed write.
    if (Pak_CloseEntry(h) != 0 || !wrote) return "cannot write " + e.name;
  }
  if (archive.Close() != 1) return "cannot write the directory of " + path;
  return std::string();
}

std::string CollectFolder(const std::string& folder, std::vector<Entry>* entries) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return folder + " is not a folder";
  std::vector<fs::path> files;
  // The error_code overloads report through ec instead of throwing; a failed step ends the loop
  // and is reported after it.
  for (fs::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) return "cannot walk " + folder + ": " + ec.message();
  // Directory iteration order is unspecified, so sorting keeps the entry order repeatable.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    Entry e;
    e.name = fs::relative(f, folder, ec).generic_string();
    std::replace(e.name.begin(), e.name.end(), '/', '\\');
    std::ifstream in(f, std::ios::binary);
    if (!in) return "cannot read " + f.string();
    e.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entries->push_back(std::move(e));
  }
  return std::string();
}

std::string ListArchive(const std::string& path, std::vector<Listed>* out) {
  Mounted archive(path, kPakModeRead);
  if (archive.handle() == 0) return "cannot mount " + path;
  char name[kPakNameBuffer];
  // The name buffer is reused by each find call, so the loop copies it into the result first.
  for (std::int32_t r = Pak_FindFirstArchiveEntry(archive.handle(), "*", 0, name); r == 1;
       r = Pak_FindNextArchiveEntry(archive.handle(), name)) {
    Listed l;
    l.name = name;
    const std::int32_t h = Pak_OpenArchiveEntry(archive.handle(), name, 0);
    if (h == -1) return "cannot open " + l.name;
    l.size = Pak_GetEntrySize(h);
    l.packedSize = Pak_GetEntryPackedSize(h);
    Pak_CloseEntry(h);
    out->push_back(std::move(l));
  }
  return std::string();
}

std::string ReadEntry(const std::string& path, const std::string& name, std::string* bytes) {
  Mounted archive(path, kPakModeRead);
  if (archive.handle() == 0) return "cannot mount " + path;
  const std::int32_t h = Pak_OpenArchiveEntry(archive.handle(), name.c_str(), 0);
  if (h == -1) return "no entry " + name;
  // The error is held back until the entry is closed.
  std::string err = ReadOpen(h, bytes);
  Pak_CloseEntry(h);
  return err;
}

std::string ExtractArchive(const std::string& path, const std::string& destination) {
  std::vector<Listed> listed;
  std::string err = ListArchive(path, &listed);
  if (!err.empty()) return err;
  for (const Listed& l : listed) {
    std::string rel = l.name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    const fs::path relPath(rel);
    // Works on the name alone: "C:\A.TXT" fails on the colon and "..\A.TXT" on its first part,
    // while "A..B.TXT" passes because only a whole ".." part counts. A refusal stops the run, and
    // files already written stay.
    bool safe = !rel.empty() && rel[0] != '/' && rel.find(':') == std::string::npos;
    for (const auto& part : relPath) {
      if (part == "..") safe = false;
    }
    if (!safe) return "refusing to extract " + l.name;
    std::string bytes;
    err = ReadEntry(path, l.name, &bytes);
    if (!err.empty()) return err;
    const fs::path target = fs::path(destination) / relPath;
    std::error_code ec;
    // The result is not tested here, since a missing folder makes the write below fail.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return "cannot write " + target.string();
  }
  return std::string();
}

}  // namespace paktool
