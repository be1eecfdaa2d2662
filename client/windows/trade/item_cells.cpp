// The trade kit's bag grid and item cell painter (see trade_kit.h).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/tables/carried_items.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/hud_frames.h"
#include "engine/objects/scene_object.h"

// Sizes and scrolls a bag grid, and paints cells, tints and tips from carried-item records. Fit
// rounds the usable slots up to a whole multiple, so 25 slots with a multiple of 10 give 30 rows,
// and ClampScroll relies on that total, so Fit has to run first. The item painter and the tip both
// stop on a null cell or item, a zero code or a code without a table record.
void TradeBagGrid::Fit(std::int32_t usableSlots, std::int32_t multiple, std::int32_t minimum) {
  usable = std::max(0, usableSlots);
  const std::int32_t step = std::max(1, multiple);
  rows = std::max(minimum, (usable + step - 1) / step * step);
}

void TradeBagGrid::ClampScroll(std::int32_t* position, std::int32_t page) const {
  if (position == nullptr) return;
  // The furthest position is rows - page: with 30 rows and a page of 12, position 25 becomes 18. A
  // page larger than rows gives 0.
  if (*position > rows - page) *position = std::max(0, rows - page);
  if (*position < 0) *position = 0;
}

namespace {
}  // namespace

std::int32_t Trade_ItemLevel(const CarriedItem* item) {
  if (item == nullptr) return 0;
  // The six pairs lie four bytes apart. The first one whose leading value is 26 supplies the
  // result, even when its second value is 0.
  for (std::size_t i = 0; i < 6; ++i)
    if (carried::Read16(item, carried::kExtraPairs + i * 4) == 26) return carried::Read16(item, carried::kExtraPairs + i * 4 + 2);
  return 0;
}

void Trade_PaintItem(SceneObject* cell, const CarriedItem* item) {
  if (cell == nullptr || item == nullptr) return;
  const std::int32_t code = carried::Read16(item, carried::kCode);
  if (code == 0 || Tbl_GetItemRecord(code) == nullptr) return;
  const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
  ItemText_DrawItemIcon(item, x, y, plane);
  if (const std::int32_t level = Trade_ItemLevel(item); level != 0) Menu_DrawItemMark(x, y, plane, level, code);
  Tbl_DrawCooldownShade(0, code, x, y, plane);
  Menu_DrawItemCount(cell, y, plane, carried::Read16(item, carried::kCount), code);
  Hud_DrawItemIcon(item, x, y, plane);
}

void Trade_TintCell(SceneObject* cell, std::int32_t width, std::int32_t height, std::uint32_t colour, bool solid) {
  if (cell == nullptr) return;
  // The far corner is inclusive, hence the -1: a width of 34 at x 100 ends at 133.
  Menu_FillBox(cell->x, cell->y, cell->x + width - 1, cell->y + height - 1, cell->plane, colour,
               solid ? kFillSolid : kFillBlend);
}

std::int32_t Trade_ShowCellTip(SceneObject* cell, const CarriedItem* item) {
  if (cell == nullptr || item == nullptr) return 0;
  const std::int32_t code = carried::Read16(item, carried::kCode);
  if (code == 0 || Tbl_GetItemRecord(code) == nullptr) return 0;
  return ItemText_ShowItemTip(cell->x + 17, cell->y, 34, item);
}
