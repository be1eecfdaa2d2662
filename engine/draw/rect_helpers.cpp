/*
 * Moves, fills and resamples rectangles in memory the caller supplies, keeping no state and
 * checking no buffer bounds. A guard on the sizes turns empty rectangles into no-ops, then row
 * starts are found from the pitches. Stretches walk the source with 16.16 fixed-point positions
 * and take the pixel at the whole part, without blending. Several entry points only adjust sizes
 * or steps and forward to a sibling, so a change to that sibling's loop reaches them too.
 */
#include "engine/draw/rect_helpers.h"

#include <cstring>

namespace {

// Negative sizes must stop here: cast to size_t for memmove or memset they would become huge
// lengths.
bool Bad(int w, int h) { return w <= 0 || h <= 0; }

}  // namespace

void Gfx_CopyRectBytes(uint8_t* dst, int dstPitch, int dstX, const uint8_t* src, int srcPitch,
                       int rowBytes, int rows) {
  if (Bad(rowBytes, rows)) return;
  dst += dstX;
  // memmove allows overlap within a row, but rows run top to bottom, so a source row must not be
  // overwritten before its turn. Widening y first keeps the offset out of int range trouble and
  // lets a negative pitch walk upwards.
  for (int y = 0; y < rows; ++y) std::memmove(dst + intptr_t(y) * dstPitch, src + intptr_t(y) * srcPitch, size_t(rowBytes));
}

void Gfx_CopyRectDwords(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int rowBytes, int rows) {
  if (Bad(rowBytes, rows)) return;
  const int dwords = rowBytes / 4;
  for (int y = 0; y < rows; ++y) {
    uint8_t* d = dst + intptr_t(y) * dstPitch;
    const uint8_t* s = src + intptr_t(y) * srcPitch;
    // Groups go right to left, so an overlapping row survives a move to the right. Up to three
    // trailing bytes stay uncopied: 10 bytes give two groups, 8 bytes.
    for (int i = dwords - 1; i >= 0; --i) std::memmove(d + 4 * i, s + 4 * i, 4);
  }
}

void Gfx_CopyRectAligned(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int rowBytes, int rows) {
  // Rounds down to whole groups of four: 7 bytes copy 4, and 3 or fewer copy nothing.
  Gfx_CopyRectBytes(dst, dstPitch, 0, src, srcPitch, rowBytes & ~3, rows);
}

// Steps are 16.16 source pixels per output pixel. With stepX 0x8000, outputs 0 to 3 read source
// bytes 0, 0, 1, 1.
void Gfx_StretchRect8(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                      int stepX, int stepY) {
  if (Bad(dstW, dstH)) return;
  uint32_t ay = 0;
  for (int y = 0; y < dstH; ++y, ay += uint32_t(stepY)) {
    const uint8_t* s = src + intptr_t(ay >> 16) * srcPitch;
    uint8_t* d = dst + intptr_t(y) * dstPitch;
    uint32_t ax = 0;
    for (int x = 0; x < dstW; ++x, ax += uint32_t(stepX)) d[x] = s[ax >> 16];
  }
}

void Gfx_StretchRectBytes(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                          int srcW, int srcH) {
  if (Bad(dstW, dstH) || Bad(srcW, srcH)) return;
  // The 64-bit shift avoids overflow for wide sources. Division rounds down, so the last position
  // stays below the source size.
  Gfx_StretchRect8(dst, dstPitch, dstW, dstH, src, srcPitch, int((int64_t(srcW) << 16) / dstW),
                   int((int64_t(srcH) << 16) / dstH));
}

void Gfx_BytesToPixels2Rows(uint16_t* dst, int dstPitch, const uint8_t* src, int count) {
  // Multiplying by 257 puts the byte in both halves, 0x12 becoming 0x1212, so each source byte
  // covers two bytes on two rows.
  for (int i = 0; i < count; ++i) dst[i] = dst[dstPitch + i] = static_cast<uint16_t>(src[i] * 257);
}

void Gfx_FillRectBytes(uint8_t* dst, int dstPitch, int rowBytes, int rows, uint8_t value) {
  if (Bad(rowBytes, rows)) return;
  for (int y = 0; y < rows; ++y) std::memset(dst + intptr_t(y) * dstPitch, value, size_t(rowBytes));
}

void Gfx_CopyRect16(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height) {
  if (Bad(width, height)) return;
  for (int y = 0; y < height; ++y)
    std::memmove(dst + intptr_t(y) * dstPitch, src + intptr_t(y) * srcPitch, size_t(width) * 2);
}

void Gfx_CopyRect16Aligned(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height) {
  Gfx_CopyRect16(dst, dstPitch, src, srcPitch, width, height);
}

void Gfx_StretchRect16(uint16_t* dst, int dstPitch, int dstW, int dstH, const uint16_t* src, int srcPitch,
                       int srcW, int srcH) {
  if (Bad(dstW, dstH) || Bad(srcW, srcH)) return;
  // Shrinking 4 pixels to 2 gives a step of 0x20000, which reads columns 0 and 2.
  const uint32_t sx = uint32_t((int64_t(srcW) << 16) / dstW), sy = uint32_t((int64_t(srcH) << 16) / dstH);
  uint32_t ay = 0;
  for (int y = 0; y < dstH; ++y, ay += sy) {
    const uint16_t* s = src + intptr_t(ay >> 16) * srcPitch;
    uint16_t* d = dst + intptr_t(y) * dstPitch;
    uint32_t ax = 0;
    for (int x = 0; x < dstW; ++x, ax += sx) d[x] = s[ax >> 16];
  }
}

void Gfx_StretchPixels16(uint16_t* dst, int dstPitch, int dstW, int dstH, const uint16_t* src, int srcPitch,
                         int srcW, int srcH) {
  Gfx_StretchRect16(dst, dstPitch, dstW, dstH, src, srcPitch, srcW, srcH);
}

// With n = 2 the step is 0x8000 and each source pixel fills a 2 by 2 block.
void Gfx_MagnifyRect16(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int srcW, int srcH, int n) {
  if (Bad(srcW, srcH) || n <= 0) return;
  Gfx_StretchRect16(dst, dstPitch, srcW * n, srcH * n, src, srcPitch, srcW, srcH);
}

void Gfx_FillRect16(uint16_t* dst, int dstPitch, int width, int height, uint16_t value) {
  if (Bad(width, height)) return;
  for (int y = 0; y < height; ++y) {
    uint16_t* d = dst + intptr_t(y) * dstPitch;
    for (int x = 0; x < width; ++x) d[x] = value;
  }
}

void Gfx_CopyRectConvert(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height,
                         int conversion) {
  if (Bad(width, height)) return;
  for (int y = 0; y < height; ++y) {
    uint16_t* d = dst + intptr_t(y) * dstPitch;
    const uint16_t* s = src + intptr_t(y) * srcPitch;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = s[x];
      // Going to 555 drops green's lowest bit and moves red down, so 0xFFFF becomes 0x7FFF. The
      // other way leaves that bit zero: 0x7FFF becomes 0xFFDF.
      if (conversion == 1) d[x] = static_cast<uint16_t>(((c >> 6) << 5) | (c & 0x1F));
      else if (conversion == 2) d[x] = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
      else d[x] = static_cast<uint16_t>(c);
    }
  }
}

// Channels are six bits wide, higher bits being masked off. Only 565 green keeps all six; (32, 33,
// 1) packs to 0x8420, or to 0x4200 in 555.
static uint16_t Rgb6(const uint8_t* p, int is555) {
  const uint32_t r = p[0] & 63, g = p[1] & 63, b = p[2] & 63;
  if (is555) return static_cast<uint16_t>(((r >> 1) << 10) | ((g >> 1) << 5) | (b >> 1));
  return static_cast<uint16_t>(((r >> 1) << 11) | (g << 5) | (b >> 1));
}

void Gfx_Rgb6ToPixels(uint16_t* dst, const uint8_t* rgb, int count, int is555) {
  for (int i = 0; i < count; ++i) dst[i] = Rgb6(rgb + 3 * i, is555);
}

void Gfx_Rgb6ToPixels2x(uint16_t* dst, const uint8_t* rgb, int count, int is555) {
  for (int i = 0; i < count; ++i) dst[2 * i] = dst[2 * i + 1] = Rgb6(rgb + 3 * i, is555);
}
