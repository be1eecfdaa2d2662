// Least forms of the world-scene services the boot and the scene resets call, until the world
// scene lands: the brightness is the default 180, and
// the first free screenshot name is found as the real helper finds it. Weak, so the real
// definitions replace them at link time.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "client/shell/boot_services.h"
#include "engine/platform/platform.h"

#define QV_STANDIN __attribute__((weak))

namespace {
std::unique_ptr<char[]> g_bootBuffer1, g_bootBuffer2;
}  // namespace

QV_STANDIN void Win_Util_ApplyBrightness() {}
QV_STANDIN std::int32_t Win_Util_GetBrightness() { return 180; }
QV_STANDIN void Win_Util_ForgetClickEffect() {}

// Counts the trailing number of the base name up until base + ".JPG" names no file.
QV_STANDIN void Win_Util_NextFreeShotName(char* baseName, char* work) {
  if (baseName == nullptr) return;
  const std::size_t n = std::strlen(baseName);
  std::size_t digits = n;
  while (digits > 0 && baseName[digits - 1] >= '0' && baseName[digits - 1] <= '9') --digits;
  if (digits == n) return;
  for (int tries = 0; tries < 10000; ++tries) {
    char path[kPlatMaxPath];
    std::snprintf(path, sizeof path, "%s.JPG", baseName);
    if (work != nullptr) std::snprintf(work, kPlatMaxPath, "%s", path);
    if (!Plat_FileExists(path)) return;
    for (std::size_t i = n; i-- > digits;) {
      if (baseName[i] != '9') {
        ++baseName[i];
        break;
      }
      baseName[i] = '0';
    }
  }
}

QV_STANDIN void World_AllocBootBuffer1() {
  if (!g_bootBuffer1) g_bootBuffer1.reset(new char[20000]());
}
QV_STANDIN void World_AllocBootBuffer2() {
  if (!g_bootBuffer2) g_bootBuffer2.reset(new char[23200]());
}
QV_STANDIN void World_ClearMinimapTarget() {}
QV_STANDIN void Msg_ResetCounters() {}
