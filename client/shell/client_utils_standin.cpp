// Least forms of client utilities the boot and the scene resets call, until those utilities
// land: the shared path buffer holds the start directory, the scene word is kept, and the
// screen-effect reset clears the engine's effect. Weak, so the real definitions replace them.

#include <cstdio>

#include "client/shell/boot_services.h"
#include "engine/draw/draw.h"
#include "engine/platform/platform.h"

#define QV_STANDIN __attribute__((weak))

namespace {
char g_pathBuffer[kPlatMaxPath] = "";
std::int32_t g_sceneWord = 0;
}  // namespace

QV_STANDIN void App_InitPathBuffer() { std::snprintf(g_pathBuffer, sizeof g_pathBuffer, "%s", Plat_GetStartDir()); }
QV_STANDIN char* App_GetPathBuffer() { return g_pathBuffer; }
QV_STANDIN void App_SetSceneWord(std::int32_t value) { g_sceneWord = value; }
QV_STANDIN void App_ResetScreenEffectState() { Gfx_ClearScreenEffect(); }
