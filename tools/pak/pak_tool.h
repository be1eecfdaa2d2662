#pragma once
// Library side of the archive tool: makes plain or scrambled pack archives from a folder or
// from in-memory entries, lists them and reads entries back. Tests build their archives
// with it at run time.

#include <cstdint>
#include <string>
#include <vector>

namespace paktool {

struct Entry {
  std::string name;   // as stored: "DATA\ITEM.TXT" ("/" is accepted and turned into "\")
  std::string bytes;
  bool store = false;  // keep the bytes unpacked
};

struct Options {
  bool scrambled = false;
  bool storeAll = false;
  bool best = false;  // deflate level 9
};

// Writes a new archive holding `entries` in order. Empty string on success, else the reason.
std::string BuildArchive(const std::string& path, const std::vector<Entry>& entries, const Options& options);

// Every regular file below `folder`, named by its relative path with "\" separators.
std::string CollectFolder(const std::string& folder, std::vector<Entry>* entries);

struct Listed {
  std::string name;
  std::int32_t size = 0;
  std::int32_t packedSize = 0;
};
// Mounts `path` read-only and lists its entries in name order.
std::string ListArchive(const std::string& path, std::vector<Listed>* out);
// Reads one entry of the archive at `path`.
std::string ReadEntry(const std::string& path, const std::string& name, std::string* bytes);
// Writes every entry below `destination` ("\" becomes "/"). Names that would leave the
// destination (absolute, drive letters, "..") are refused.
std::string ExtractArchive(const std::string& path, const std::string& destination);

}  // namespace paktool
