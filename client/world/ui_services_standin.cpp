// Least forms of the world scene's pointer object and clipboard paste (see the header); weak,
// so the world scene's own definitions replace them.

#include "client/world/ui_services_standin.h"

#include <optional>
#include <string>

#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/input.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/os/window.h"

QV_WEAK void World_PointerProc(SceneObject*, std::int32_t flags) {
  if (flags == -1) return;
  const InputState& in = g_InputState;
  HitRect* hit = Obj_FindHitRectAt(in.mouseX, in.mouseY, 0, 0, 0, 0);
  SceneObject* top = hit ? Obj_HitRectOwner(hit) : nullptr;
  if (!top) return;
  std::uint32_t bits = kCtlPointerOver;
  if (in.mouse & 0x1u) bits |= kCtlLeftHeld;
  if (in.mouse & 0x2u) bits |= kCtlRightHeld;
  if (in.mouse & 0x10000u) bits |= kCtlLeftDown;
  if (in.mouse & 0x20000u) bits |= kCtlRightDown;
  top->stateFlags |= bits;
}

QV_WEAK const char* Win_Util_PasteClipboard(std::int32_t always) {
  static std::string text;
  if (!always) {
    const bool ctrl = Plat_IsKeyDown(162) || Plat_IsKeyDown(163) || Plat_IsKeyDown(17);
    if (!ctrl || !Plat_IsKeyPressed('V')) return nullptr;
  }
  std::optional<std::string> clip = os::ClipboardTextBig5();
  if (!clip) return nullptr;
  text = std::move(*clip);
  return text.c_str();
}

namespace {
std::int32_t g_interfaceHidden = 0;
}  // namespace

QV_WEAK std::int32_t Hud_IsInterfaceHidden() { return g_interfaceHidden; }
void Hud_StandinSetInterfaceHidden(std::int32_t hidden) { g_interfaceHidden = hidden; }
