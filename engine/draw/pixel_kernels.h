#pragma once
// Vector forms of the level blends of the span blitters. Each kernel gives exactly the pixels the
// 17 level tables give (T[k][p]: every channel of p scaled by floor(255 * k / 16) / 255, rounded
// down) in the current pixel format (g_draw.is555), without touching the tables: the division is
// an exact 16-bit multiply-high, so the work stays in registers instead of 64K-entry look-ups.
//
// The widest form the CPU offers (AVX2, else SSE2) is chosen once, at start-up (calls made before
// that run the SSE2 form). No kernel allocates, and none reads or writes outside [0, n) of any of
// its pixel arrays (nor past the last cell byte a glyph span uses), so sources may end at an
// allocation boundary. The one exception is the glyph batch: it may load a whole vector that
// runs past a short span's last pixel or cell byte when that load stays inside the 4 KiB page
// of the last byte it needs (so it can never fault); the extra bytes are never used nor written
// back. Address-sanitized builds leave that out. The glyph kernel keeps the last colour's shares in a static cache: the
// kernels are for the renderer's one thread.

#include <cstddef>
#include <cstdint>

namespace gfx {

// dst[i] = T[k][src[i]] + T[16-k][behind[i]], 0 <= k <= 16, i in [0, n). src is little-endian
// 16-bit pixels at any byte alignment; dst may equal behind (in place); dst and src never overlap.
void KernBlend(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k);
// dst[i] = T[k][src[i]]
void KernScale(uint16_t* dst, const uint8_t* src, int n, int k);
// dst[i] = c1 + T[16-k][behind[i]] where c1 = T[k][colour]  (dst may equal behind)
void KernColourOver(uint16_t* dst, const uint16_t* behind, int n, uint16_t colour, int k);
// dst[i] = Add(T[k][src[i]], behind[i]) and dst[i] = Sub(behind[i], T[k][src[i]]): the
// saturating add and subtract of the mask tables (gfx::Add, gfx::Sub). dst may equal behind.
void KernAdd(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k);
void KernSub(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k);
// dst[i] = half of src[i] toward colour: ((src[i] & H) + (colour & H)) >> 1 with H the format's
// half mask (Gfx_HalfMask). src may be dst itself (read as bytes), for the shadow over what
// lies behind.
void KernHalf(uint16_t* dst, const uint8_t* src, int n, uint16_t colour);
// Antialiased glyph painted in place: for i in [0, n) take the 4-bit cell v at cell index
// firstCell + i of `cells` (cell c is in byte c >> 1: the HIGH nibble when c is even, the LOW
// nibble when c is odd). v == 0 leaves dst[i] unchanged; otherwise
// dst[i] = T[v][colour] + T[16 - v][dst[i]].
void KernGlyphAA(uint16_t* dst, const uint8_t* cells, int firstCell, int n, uint16_t colour);
// One antialiased glyph span for KernGlyphBatch, or `rows` spans of one place and width on
// following rows: row r paints dst + r * pitch from cells + r * stride (the rows of a glyph).
struct GlyphItem {
  uint16_t* dst;         // first pixel to paint
  const uint8_t* cells;  // the span's cell bytes (cell c in byte c >> 1, HIGH nibble when c is even)
  int32_t firstCell;     // >= 0
  int32_t n;             // pixels, >= 1
  int32_t rows = 1;      // rows of 0 or less paint nothing
  int32_t stride = 0;    // cell bytes from one row to the next
  intptr_t pitch = 0;    // pixels from one row to the next
};
// Paints `count` antialiased glyph spans of one colour in order, exactly as KernGlyphAA would one
// by one, row by row (later rows and items see what earlier ones painted when they overlap). Items with n <= 0 or a
// negative firstCell are passed over. The colour's shares are set up once for the whole batch,
// and a span of up to 16 pixels costs one vector step, so a text line's rows are best handed
// over together; glyphs handed over one after another side by side (a line of text) are painted
// together a row at a time where the CPU has 512-bit word vectors.
void KernGlyphBatch(const GlyphItem* items, int count, uint16_t colour);
// Plain copy of n pixels from unaligned bytes (short runs of 8..200 pixels matter most; it
// must beat a memcpy call for those).
void KernCopy(uint16_t* dst, const uint8_t* src, int n);
// Scaled copy: dst[i] = the pixel at src + 2 * ((pos + i * step) >> 16) for i in [0, n) (pos and
// step 16.16 pixels). Reads only source pixels from the first index to the last one named, so a
// source may end at an allocation boundary; with AVX-512 words the work goes a block at a time.
void KernCopyScaled(uint16_t* dst, const uint8_t* src, int64_t pos, int32_t step, int n);
// One piece of a row of scaled copies: KernCopyScaled(dst, src, pos, step, n).
struct ScaledPiece {
  uint16_t* dst;
  const uint8_t* src;
  int64_t pos;
  int32_t n;
};
// The pieces in order at one step, each as KernCopyScaled makes it. The pieces lie side by side,
// left to right (each one's dst is the one before's dst + n), as a ground row's do: the outputs of
// a piece may be written while the pieces before it are made. Made a block at a time across the
// pieces, with the vector set-up done once.
void KernCopyScaledRow(const ScaledPiece* pieces, int count, int32_t step);
// The spans in order at one step, each exactly as KernCopyScaled makes it (nothing outside a
// span written, no source pixel past its last read), wherever they lie: a zoomed sprite's rows.
// The vector set-up is done once for them all, so a short span costs little more than its loads
// and stores.
void KernCopyScaledSpans(const ScaledPiece* spans, int count, int32_t step);
// A span of a zoomed sprite as its picture and zoom cut it, kept relative to the hot spot: the
// row dy and column dx from it, `length` pixels read from src at the sprite's step from the start
// fraction frac >> 16 (16.16 pixels in the high half).
struct KeptSpan {
  int32_t dy, dx, length;
  uint32_t frac;
  const uint8_t* src;
};
// The kept spans of a sprite whose hot spot is at (x, y) of `target` (`pitch` bytes a row), in
// order, exactly as KernCopyScaledSpans makes the pieces they name: span k writes `length`
// pixels of row y + dy from column x + dx. The caller has made sure every span is to be painted
// and lies inside the target.
void KernCopyScaledKept(uint8_t* target, intptr_t pitch, int x, int y, const KeptSpan* spans, int count,
                        int32_t step);

// Levels outside 0..16 are clamped; n <= 0 and a negative firstCell do nothing.

// Test and benchmark hooks: force the SSE2 forms even on a CPU with AVX2 (false returns to the
// best form), and tell which form runs now.
void KernForceBaseline(bool on);
bool KernUsingAvx2();

}  // namespace gfx
