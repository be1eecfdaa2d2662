// Least stand-in for the direction helper of the motion code until it lands; the definition
// is weak, so the real one replaces it wherever it is linked.

#include <cmath>
#include <cstdint>

// Direction 0..255 from the first point to the second: 0 = +x, 64 = +y, 128 = -x, 192 = -y.
__attribute__((weak)) std::int32_t Obj_Direction256(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                                    std::int32_t y2) {
  double dx = static_cast<double>(x2) - x1;
  double dy = static_cast<double>(y2) - y1;
  if (dx == 0) return dy >= 0 ? 64 : 192;
  auto r = static_cast<std::int32_t>(std::lround(std::atan(std::fabs(dy) / std::fabs(dx)) * 128.0 / M_PI));
  if (dx >= 0) return dy >= 0 ? r : (256 - r) & 255;
  return dy >= 0 ? (128 - r) & 255 : (r + 128) & 255;
}
