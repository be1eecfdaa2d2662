// Least forms of the pre-game screens character select opens, until their own Parts land: the
// creation window, the second-password change box and the portrait frame open nothing; the
// second-password input box answers at once with what its preset holds (OK with a preset,
// cancel without one), so a preset second password still rides in the next request. Weak, so
// the real screens replace them.

#include <cstring>

#include "client/pregame/char_select_neighbours.h"
#include "engine/platform/neighbour_calls.h"

namespace {
char g_secPass[21] = {};
char g_secPassPreset[21] = {};
}  // namespace

QV_WEAK char* CharSel_GetSecPassBuffer() { return g_secPass; }
QV_WEAK char* CharSel_GetSecPassPreset() { return g_secPassPreset; }

QV_WEAK SceneObject* CharSel_ShowCreateWindow() { return nullptr; }

QV_WEAK SceneObject* CharSel_ShowSecPassInput(std::int32_t* result) {
  char* buffer = CharSel_GetSecPassBuffer();
  const char* preset = CharSel_GetSecPassPreset();
  std::memset(buffer, 0, 21);
  std::memcpy(buffer, preset, strnlen(preset, 20));
  if (result) *result = buffer[0] != 0 ? 1 : 2;
  return nullptr;
}

QV_WEAK SceneObject* CharSel_ShowSecPassChange(SceneObject*) { return nullptr; }
QV_WEAK SceneObject* CharSel_ShowPortraitFrame(SceneObject*) { return nullptr; }
