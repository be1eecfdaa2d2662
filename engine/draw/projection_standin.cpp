// Least stand-in for the ground projection until it lands; weak, so the real definitions
// replace them wherever they are linked. Without a view everything stands at scale 1 and a
// point's height lifts it on the screen.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Gfx_ProjectScale(std::int32_t ignored, std::int32_t depth, const void* view) {
  (void)ignored;
  (void)depth;
  (void)view;
  return 0x10000;
}

QV_WEAK std::int32_t Gfx_ProjectPoint(std::int32_t x, std::int32_t depth, std::int32_t height,
                                      std::int32_t scale, std::int32_t* out, const void* view) {
  (void)view;
  const std::int32_t lift = static_cast<std::int32_t>((static_cast<std::int64_t>(height) * scale) >> 16);
  out[0] = x;
  out[1] = depth - lift;
  return lift;
}
