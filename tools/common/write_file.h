#pragma once
// Writing a made file whole, shared by the tools that make the game's data.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace toolfiles {

// Writes `bytes` as the whole file at `path`; false when it cannot be written or closed.
inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace toolfiles
