// Least forms of the item pictures the bank store and the world map draw, until the item
// descriptions land: the icon is the item's icon shape, with no tints; no tooltip and no info
// text.

#include <cstdint>
#include <cstring>

#include "client/tables/game_state.h"
#include "client/script/script_host.h"
#include "engine/platform/neighbour_calls.h"

std::int32_t ItemText_GetItemShape(std::int32_t code);

QV_WEAK void ItemText_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (item == nullptr) return;
  std::uint16_t code = 0;
  std::memcpy(&code, item->raw, 2);
  const std::int32_t shape = ItemText_GetItemShape(code);
  if (shape >= 0) Native_DrawSprite(0, x, y, shape, plane, 0, 0, 0, 0, 0, 0, 0);
}
QV_WEAK void ItemText_ShowItemTip(std::int32_t, std::int32_t, std::int32_t, const CarriedItem*) {}
QV_WEAK void ItemText_DrawInfoText(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
