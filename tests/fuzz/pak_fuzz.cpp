// Mounts arbitrary bytes as a pack archive (as given, and appended to a minimal executable
// image) and reads every entry it lists, whole and in pieces.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/resource/pak.h"

namespace {

// Files live in a private directory, so resolving their names stays cheap.
std::string TempPath(const char* tag) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/qv-pak-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  return dir + "/" + tag;
}

bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size, const std::string& prefix,
               bool trailer) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(prefix.data(), 1, prefix.size(), f);
  if (size) std::fwrite(data, 1, size, f);
  if (trailer) {
    const std::uint32_t start = static_cast<std::uint32_t>(prefix.size());
    std::fwrite(&start, 1, 4, f);
  }
  std::fclose(f);
  return true;
}

// `wanted`: a name made of the input's own bytes, looked up as well.
void ReadEverything(std::int32_t archive, const std::string& wanted) {
  char name[kPakNameBuffer];
  std::vector<std::string> names;
  for (std::int32_t r = Pak_FindFirstArchiveEntry(archive, "*", 0, name); r == 1 && names.size() < 64;
       r = Pak_FindNextArchiveEntry(archive, name))
    names.push_back(name);
  for (const std::string& n : names) {
    const std::int32_t e = Pak_OpenArchiveEntry(archive, n.c_str(), 0);
    if (e == -1) continue;
    const std::int32_t size = Pak_GetEntrySize(e);
    if (size >= 0 && size <= (16 << 20)) {
      std::vector<char> whole(static_cast<std::size_t>(size) + 1);
      Pak_ReadEntry(e, whole.data(), size);
      Pak_SeekEntry(e, 0, 0);
      Pak_ReadEntry(e, whole.data(), size / 2);
      Pak_ReadEntry(e, whole.data(), size);
      Pak_SeekEntry(e, -3, 2);
      Pak_ReadEntry(e, whole.data(), 8);
    }
    Pak_CloseEntry(e);
  }
  Pak_FindFirstEntry("*.TXT", 0, name);
  Pak_FindNextEntry(name);
  const std::int32_t e = Pak_OpenArchiveEntry(archive, wanted.c_str(), 0);
  if (e != -1) Pak_CloseEntry(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string plain = TempPath("plain");
  static const std::string exe = TempPath("exe");
  // Up to its first zero byte, like any name handed in.
  const std::string wanted(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 300));
  bool plainMounts = false;
  if (WriteFile(plain, data, size, std::string(), false)) {
    for (std::uint32_t mode : {kPakModeRead, kPakModeScrambledOnly}) {
      const std::int32_t h = Pak_OpenArchive(plain.c_str(), mode);
      if (h != 0) {
        if (mode == kPakModeRead) plainMounts = true;
        ReadEverything(h, wanted);
        Pak_CloseArchive(h);
      }
    }
  }
  // A minimal executable: "MZ", the 32-bit offset of its "PE" signature at 60, the signature
  // after the 64-byte header; the archive follows, then the archive's start as the last word.
  std::string image(68, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = 64;
  image[64] = 'P';
  image[65] = 'E';
  if (WriteFile(exe, data, size, image, true)) {
    const std::int32_t h = Pak_OpenArchive(exe.c_str(), kPakModeRead);
    // The same archive behind an executable mounts as well (its offsets count from its start),
    // so the executable path is really taken.
    if (h == 0 && plainMounts && !(size >= 2 && data[0] == 'M' && data[1] == 'Z')) __builtin_trap();
    if (h != 0) {
      ReadEverything(h, wanted);
      Pak_CloseArchive(h);
    }
  }
  return 0;
}
