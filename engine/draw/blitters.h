#pragma once
// Pixel operations of the span blitters, shared by the row pass and the tests.

#include <cstdint>
#include <cstring>

#include "engine/draw/draw_state.h"

namespace gfx {

// Pixels of runs that carry level bytes need not be 2-byte aligned (a record of n pixels is
// 20 + 3n bytes long), so source pixels are loaded bytewise-safe.
inline uint16_t Load16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

inline uint16_t Add(uint32_t x, uint32_t y) {
  uint32_t p = x + y;
  return static_cast<uint16_t>(p | g_draw.addMask[((x ^ y ^ p) >> 5) & 0xFFF]);
}
inline uint16_t Sub(uint32_t x, uint32_t y) {
  uint32_t d = (x - y) & 0x1FFFF;
  return static_cast<uint16_t>(d & g_draw.subMask[((x ^ y ^ d) >> 5) & 0xFFF]);
}
inline uint16_t Diff(uint32_t x, uint32_t y) {
  uint32_t d = (x - y) & 0x1FFFF;
  return static_cast<uint16_t>(d ^ g_draw.addMask[((x ^ y ^ d) >> 5) & 0xFFF]);
}
inline uint16_t Half(uint32_t x, uint32_t y) {
  const uint32_t m = g_draw.halfMask;
  return static_cast<uint16_t>(((x & m) + (y & m)) >> 1);
}
inline uint16_t Mix(int k, uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(g_draw.level[k][x] + g_draw.levelRev[k][y]);
}
// T[k][p] from the per-channel tables.
inline uint16_t LevelByChannel(int k, uint32_t p) {
  const uint16_t* c = g_draw.chan[k];
  if (g_draw.is555) return static_cast<uint16_t>(c[(p >> 10) & 31] | c[32 + ((p >> 5) & 31)] | c[96 + (p & 31)]);
  return static_cast<uint16_t>(c[(p >> 11) & 31] | c[32 + ((p >> 5) & 63)] | c[96 + (p & 31)]);
}
inline int LevelOf(uint32_t v) { return v > 16 ? 16 : static_cast<int>(v); }

}  // namespace gfx

// Whether a mode reads its source through a 16.16 step.
bool Gfx_ModeIsScaled(uint32_t modeWord);
