#pragma once
// The ZIP archive control of the companion run time: unpacks an archive (the update archive the
// launcher finds in the game directory) into a directory, through minizip.
//
// Entry names come from outside, so every name is checked before anything is written: "\" is
// read as "/", and a name that is empty, absolute, carries a drive prefix ("C:"), a "." or ".."
// component, a NUL or a control byte, or names a symbolic link, is refused: nothing is written
// for it and the unpacking goes on with the next entry. Nothing is ever written outside the
// directory. Each file is written to a temporary name beside its place and renamed over it once
// whole and its CRC-32 checked, so an existing file is either replaced whole or kept. Entry
// count, each entry's size and the total size are capped.
//
// Threading: any thread; no shared state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crt {

struct UnpackLimits {
  std::uint32_t maxEntries = 100000;
  std::uint64_t maxEntryBytes = 1ull << 30;
  std::uint64_t maxTotalBytes = 4ull << 30;
};

struct UnpackResult {
  bool opened = false;  // the archive could be read as an archive
  int files = 0;        // files written
  int refused = 0;      // entries refused (unsafe name, link, too big, damaged)
};

// The entry name as a path below the target directory ("a/b.txt", a directory ends in "/"), or
// nothing when the name is refused.
std::optional<std::string> SafeEntryPath(std::string_view name);

// Unpacks `archive` into `dir` (which must exist). A missing or unreadable archive answers
// opened = false and writes nothing.
UnpackResult UnpackArchive(const std::string& archive, const std::string& dir, const UnpackLimits& limits = {});

}  // namespace crt
