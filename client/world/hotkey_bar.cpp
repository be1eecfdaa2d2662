// The hot-key bar's cells (see hotkey_bar.h).

#include "client/world/hotkey_bar.h"

#include <cstring>

#include "client/itemtext/skill_text.h"
#include "client/menu/menu_draw.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "engine/objects/controls.h"

namespace {
constexpr std::int32_t kCellsX = 749, kCellsY = 25;
constexpr std::int32_t kDrawPass = 100;
constexpr std::uint32_t kHoverColour = 0x0400;
constexpr std::int32_t kPlane = 397;
}  // namespace

HotKeySlot Win_HotKeyBar_GetSlot(std::int32_t page, std::int32_t key) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || page < 0 || page >= kHotKeyPages || key < 0 || key >= kHotKeyCells) return {};
  const std::uint8_t* entry = gs->own.hotKeys + 4 * (page * kHotKeyCells + key);
  std::uint16_t id;
  std::memcpy(&id, entry + 1, sizeof id);
  return {entry[0], id, entry[3]};
}

bool Win_HotKeyBar_CellRect(std::int32_t cellId, std::int32_t extraWidth, std::int32_t* x, std::int32_t* y,
                            std::int32_t* width, std::int32_t* height) {
  if (cellId < kHotKeyFirstCell || cellId >= kHotKeyFirstCell + kHotKeyCells) return false;
  *x = kCellsX + extraWidth + kHotKeyCellSize * (cellId - kHotKeyFirstCell);
  *y = kCellsY;
  *width = *height = kHotKeyCellSize;
  return true;
}

void Win_HotKeyBar_OnCell(SceneObject* bar, std::int32_t event, std::int32_t cellId, std::int32_t page,
                          std::int32_t extraWidth) {
  if (bar == nullptr || event != kDrawPass) return;
  std::int32_t x, y, w, h;
  if (!Win_HotKeyBar_CellRect(cellId, extraWidth, &x, &y, &w, &h)) return;
  const std::int32_t dx = g_InputState.mouseX - bar->x, dy = g_InputState.mouseY - bar->y;
  if (!Obj_IsActive(bar) || dx < x || dy < y || dx >= x + w || dy >= y + h) return;
  Menu_FillBox(bar->x + x, bar->y + y, bar->x + x + w, bar->y + y + h, kPlane, kHoverColour);
  const HotKeySlot slot = Win_HotKeyBar_GetSlot(page, cellId - kHotKeyFirstCell);
  if (slot.kind == 2 && slot.id != 0)
    ItemText_ShowSkillTip(bar->x + x + w / 2, bar->y + y, h, slot.id, slot.level);
}
