// Least stand-in for the 3-D velocity helpers of the motion code until it lands; weak, so
// the real definitions replace them wherever they are linked. A velocity is six words: vx,
// x fraction, vy, y fraction, vz, z fraction (16.16).

#include <cmath>
#include <cstdint>

#include "engine/platform/neighbour_calls.h"

namespace {
std::int32_t Sine(std::int32_t angle) {
  return static_cast<std::int32_t>(std::lround(std::sin((angle & 255) * M_PI / 128.0) * 65536.0));
}
std::int32_t Cosine(std::int32_t angle) { return Sine(angle + 64); }
}  // namespace

QV_WEAK void Obj_VelocityFromAngles(std::int32_t direction, std::int32_t speed,
                                    std::int32_t elevation, std::int32_t* velocity) {
  velocity[4] = static_cast<std::int32_t>((static_cast<std::int64_t>(speed) * Sine(elevation)) >> 16);
  velocity[5] = 0;
  velocity[0] = velocity[1] = velocity[2] = velocity[3] = 0;
  if ((elevation & 255) == 64 || (elevation & 255) == 192) return;
  std::int64_t h = (static_cast<std::int64_t>(speed) * Cosine(elevation)) >> 16;
  if (h < 0) h = -h;
  velocity[0] = static_cast<std::int32_t>((h * Cosine(direction)) >> 16);
  velocity[2] = static_cast<std::int32_t>((h * Sine(direction)) >> 16);
}

QV_WEAK void Obj_AdvanceVelocity3D(std::int32_t* velocity, std::int32_t* dx, std::int32_t* dy,
                                   std::int32_t* dz) {
  std::int32_t* out[3] = {dx, dy, dz};
  for (int i = 0; i < 3; ++i) {
    std::int32_t sum = velocity[2 * i] + velocity[2 * i + 1];
    velocity[2 * i + 1] = sum & 0xFFFF;
    *out[i] = sum >> 16;
  }
}
