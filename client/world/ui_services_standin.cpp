// Least forms of the clipboard paste and the HUD's hide flag (see the header); weak, so the
// world scene's own definitions replace them.

#include "client/world/ui_services_standin.h"

#include <optional>
#include <string>

#include "engine/platform/input.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/os/window.h"

namespace {
std::int32_t g_interfaceHidden = 0;
}  // namespace

QV_WEAK std::int32_t Hud_IsInterfaceHidden() { return g_interfaceHidden; }
void Hud_StandinSetInterfaceHidden(std::int32_t hidden) { g_interfaceHidden = hidden; }
