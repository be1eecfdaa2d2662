// Status icon pieces (see hud_status_icons.h).

#include "client/world/hud_status_icons.h"

#include "client/script/script_host.h"
#include "client/world/pulse.h"
#include "engine/draw/draw.h"

std::uint32_t Hud_AverageColour(std::uint32_t a, std::uint32_t b) {
  if (a == 0) return b;
  return Gfx_AveragePixels(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
}

std::int32_t Hud_DrawBlinkIcon(std::uint32_t status, std::uint32_t highlight, std::uint32_t bit, std::int32_t x,
                               std::int32_t y, std::int32_t shape, std::int32_t plane) {
  if (!(status & bit)) return 0;
  if (highlight & bit) {
    const std::int32_t level = 4 + Win_Util_PulseLevel() / 2;
    if (shape >= 0) Native_DrawSprite(kDrawLevel, x, y, shape, plane, static_cast<std::uint32_t>(level), 0x10000, 0x10000, 0, 0, 0, 0);
    return level;
  }
  if (shape >= 0) Native_DrawSprite(0, x, y, shape, plane, 0, 0x10000, 0x10000, 0, 0, 0, 0);
  return 16;
}
