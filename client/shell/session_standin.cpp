// Least forms of the shell's session services the scene runner calls, until the boot and the
// client utilities land: the session reset empties the object pool and clears the state flags
// but 0x8000, the script reset ends every run, the splash shows nothing, there are no
// cooldowns, history records or weather, and random ranges come from the engine's generator.
// Weak, so the real definitions replace them wherever they are linked.

#include "client/script/script_vm.h"
#include "client/shell/client_flags.h"
#include "client/world/scene_calls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

QV_WEAK void Boot_ResetSession() {
  Obj_ResetPool();
  ClientStateFlags &= client_state::kWarnOnConnectionLoss;
}
QV_WEAK void Boot_ResetScripts() { Script_EndAllRuns(); }
QV_WEAK void Boot_SetSplashNumber(std::int32_t) {}
QV_WEAK void Boot_ShowSplash() {}
QV_WEAK void App_ClearCooldowns(std::int32_t) {}
QV_WEAK void App_ResetHistory(std::int32_t) {}
QV_WEAK std::int32_t App_RandomRange(std::int32_t low, std::int32_t high) {
  const std::int64_t span = high > low ? std::int64_t{high} - low : std::int64_t{low} - high;
  if (span < 2) return low;
  return low + Plat_RandomBelow(static_cast<std::int32_t>(span > 0x7FFFFFFF ? 0x7FFFFFFF : span));
}
QV_WEAK void App_StartWeather(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
