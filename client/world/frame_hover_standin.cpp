// Least form of the HUD's frame hover test until the party and soldier frames land: whether
// the mouse is over the frame and no window lies above it there. Weak, so the HUD's frames
// replace it.

#include <cstdint>

#include "client/menu/window_elements.h"
#include "client/shell/input_state.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Hud_IsFrameHovered(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t,
                                        std::int32_t) {
  if (!Menu_IsMouseInRect(x, y, w, h)) return 0;
  return Obj_FindHitRectAt(g_InputState.mouseX, g_InputState.mouseY, 0, 0, 0, 0) == nullptr ? 1 : 0;
}
