// Least forms of the client's own random draws until the client utilities land. Weak, so the
// real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstdlib>

#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

QV_WEAK std::int32_t App_RandomRange(std::int32_t low, std::int32_t high) {
  const std::int64_t span = std::llabs(static_cast<std::int64_t>(high) - low);
  if (span < 2) return low;
  return static_cast<std::int32_t>(low + Plat_RandomBelow(static_cast<std::int32_t>(span)));
}
QV_WEAK std::int32_t App_RandomSpread(std::int32_t a, std::int32_t b) {
  const std::int32_t m = a < b ? a : b;
  const std::int64_t s = std::llabs(static_cast<std::int64_t>(a) - b);
  if (s < 2) return m;
  const auto half = static_cast<std::int32_t>(s / 2);
  return m + Plat_RandomBelow(half + 1) + Plat_RandomBelow(half + static_cast<std::int32_t>(s & 1));
}
QV_WEAK std::int32_t App_RandomTwoHalves(std::int32_t a, std::int32_t b) {
  const std::int32_t low = a < b ? a : b, high = a < b ? b : a;
  const auto half = static_cast<std::int32_t>((static_cast<std::int64_t>(high) - low) / 2);
  return low + Plat_RandomBelow(half) + Plat_RandomBelow(half);
}
