// Least forms of the world-scene services the boot and the scene resets call, until the world
// scene lands. Weak, so the real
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

QV_STANDIN void Win_Util_ForgetClickEffect() {}

QV_STANDIN void World_AllocBootBuffer1() {
  if (!g_bootBuffer1) g_bootBuffer1.reset(new char[20000]());
}
QV_STANDIN void World_AllocBootBuffer2() {
  if (!g_bootBuffer2) g_bootBuffer2.reset(new char[23200]());
}
QV_STANDIN void Msg_ResetCounters() {}

// Batched with other files (unity build), the helper macros must not reach them.
#undef QV_STANDIN
