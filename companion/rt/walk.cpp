// The run time's directory walk (the same on every backend: it reads the disk).

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "companion/rt/runtime.h"

namespace crt {
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool MaskMatches(std::string_view mask, std::string_view name) {
  std::size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// The names of the directory's entries in the system's order; empty when it cannot be read.
std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// The entry's own kind (a link is a link, never what it points at).
bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

}  // namespace

void WalkFiles(const std::string& directory, std::string_view mask,
               const std::function<void(const std::string& dir, const std::string& name)>& visit,
               const std::function<void()>& afterEntry) {
  std::string dir = directory.empty() ? std::string("./") : directory;
  if (dir.back() != '/') dir += '/';
  for (const std::string& name : ListNames(dir))
    if (MaskMatches(mask, name) && IsKind(dir + name, S_IFREG)) visit(dir, name);
  for (const std::string& name : ListNames(dir)) {
    if (name[0] != '.' && IsKind(dir + name, S_IFDIR)) WalkFiles(dir + name, mask, visit, afterEntry);
    if (afterEntry) afterEntry();
  }
}

}  // namespace crt
