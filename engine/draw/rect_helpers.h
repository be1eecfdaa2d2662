/*
 * Declares stateless helpers that work directly on caller-owned buffers, which must already be
 * clipped to fit. Rectangle calls with a zero or negative size return without touching memory, and
 * the count-based ones simply loop zero times. Byte and 16-bit families mirror each other, so the
 * element type decides the unit of every width and pitch passed.
 */
#pragma once
// Row-by-row rectangle copies, fills and stretches used by the display layer. Pitches are
// in bytes for the byte helpers and in pixels for the 16-bit helpers.

#include <cstdint>

void Gfx_CopyRectBytes(uint8_t* dst, int dstPitch, int dstX, const uint8_t* src, int srcPitch,
                       int rowBytes, int rows);
// Copies only the whole four-byte groups of a row.
void Gfx_CopyRectDwords(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int rowBytes, int rows);
void Gfx_CopyRectAligned(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int rowBytes, int rows);
void Gfx_StretchRectBytes(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                          int srcW, int srcH);
// Takes ready-made 16.16 steps and no source size, so the caller must keep the last position
// inside the source.
void Gfx_StretchRect8(uint8_t* dst, int dstPitch, int dstW, int dstH, const uint8_t* src, int srcPitch,
                      int stepX, int stepY);
// The pitch counts pixels here, and dst needs count pixels on both rows.
void Gfx_BytesToPixels2Rows(uint16_t* dst, int dstPitch, const uint8_t* src, int count);
void Gfx_FillRectBytes(uint8_t* dst, int dstPitch, int rowBytes, int rows, uint8_t value);

void Gfx_CopyRect16(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height);
void Gfx_CopyRect16Aligned(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height);
void Gfx_StretchRect16(uint16_t* dst, int dstPitch, int dstW, int dstH, const uint16_t* src, int srcPitch,
                       int srcW, int srcH);
void Gfx_StretchPixels16(uint16_t* dst, int dstPitch, int dstW, int dstH, const uint16_t* src, int srcPitch,
                         int srcW, int srcH);
void Gfx_MagnifyRect16(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int srcW, int srcH, int n);
void Gfx_FillRect16(uint16_t* dst, int dstPitch, int width, int height, uint16_t value);
// conversion: 0 none, 1 RGB565 to RGB555, 2 RGB555 to RGB565.
void Gfx_CopyRectConvert(uint16_t* dst, int dstPitch, const uint16_t* src, int srcPitch, int width, int height,
                         int conversion);
// Reads three bytes per pixel in red, green, blue order; a nonzero is555 selects the 555 layout.
void Gfx_Rgb6ToPixels(uint16_t* dst, const uint8_t* rgb, int count, int is555);
// Writes each colour twice side by side, so dst needs room for 2 * count pixels.
void Gfx_Rgb6ToPixels2x(uint16_t* dst, const uint8_t* rgb, int count, int is555);
