// Arbitrary bytes as the saved settings, as the flag record file and as a save file of
// object and script chunks. Whatever the bytes, loading keeps to its bounds.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "client/shell/saved_settings.h"
#include "engine/objects/object_pool.h"

namespace {

const std::string& FuzzDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/qv-save-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    std::string d = made ? made : "/tmp";
    std::string saves = d + "/SAVES";
    (void)!::mkdir(saves.c_str(), 0700);
    // The settings are read from the start directory; libFuzzer's own paths stay relative to
    // where it was started, so the working directory goes back at once.
    char here[4096] = {};
    const bool known = ::getcwd(here, sizeof here) != nullptr;
    (void)!::chdir(d.c_str());
    Plat_InitDirectories();
    if (known) (void)!::chdir(here);
    Obj_InitPool(64, nullptr, 0);
    return d;
  }();
  return dir;
}

void WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzDir() + "/SAVES/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  WriteInput("QRVO.CFG", data, size);
  WriteInput("QRVOREC.CFG", data, size);
  WriteInput("F.SAV", data, size);
  Cfg_ResetForTests();
  Cfg_LoadSettings();
  if (std::string(Cfg_GetLastAccount()).size() > 20) __builtin_trap();
  if (Cfg_GetWindowMode() > 15 || Cfg_GetResolutionIndex() > 15) __builtin_trap();

  Obj_ResetPool();
  if (Cfg_OpenSaveFile((FuzzDir() + "/SAVES/F.SAV").c_str())) {
    for (int i = 0; i < 70 && Cfg_ReadObjectChunk() == 1; ++i) {
    }
    std::uint32_t n = 0;
    if (void* p = Cfg_ReadChunkAlloc(kPlatInvalidHandle, nullptr, 0, kCfgTagScript, &n)) {
      if (n > kCfgMaxChunk) __builtin_trap();
      Plat_Free(p);
    }
    Cfg_CloseSaveFile();
  }
  return 0;
}
