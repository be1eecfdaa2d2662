// Vector level blends: the level tables' arithmetic done sixteen (AVX2) or eight (SSE2) pixels
// at a time.
//
// Why the multiply is exact: with c = floor(255 * k / 16) and M = floor(c * 65536 / 255) + 1,
// floor(v * c / 255) == floor(v * M / 65536) for every channel value v in 0..63 and 0 < k < 16
// (M < 65536 throughout). A channel masked in place at bit s gives, through the 16-bit
// multiply-high, floor(v * M / 2^(16 - s)); its bits from s up are the scaled channel already
// in place, so one mask finishes the job. Level 16 keeps the pixel (in 555 without bit 15),
// level 0 makes it black.
//
// Every block form reads and writes only its own pixels. Spans that are not a whole number of
// blocks finish with one more block that overlaps the previous one; it is computed before
// anything is stored, so an in-place blend never reads a pixel it has already written.

#include "engine/draw/pixel_kernels.h"

#include <immintrin.h>

#include <cstring>

#include "engine/draw/blitters.h"
#include "engine/draw/draw_state.h"

#define QV_AVX2 __attribute__((target("avx2")))
// The per-block producers must melt into their span loops.
#define QV_HOT __attribute__((always_inline))
// A kernel with everything it calls melted in, so a short run costs no call past the kernel's.
#define QV_FLAT __attribute__((flatten))

// The glyph batch's whole-vector loads past a span's end (kept inside the page) are real reads
// of bytes the span does not own, which AddressSanitizer would rightly report.
#if defined(__SANITIZE_ADDRESS__)
#define QV_PAGE_LOADS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_PAGE_LOADS 0
#endif
#endif
#ifndef QV_PAGE_LOADS
#define QV_PAGE_LOADS 1
#endif

namespace gfx {
namespace {

constexpr uint16_t MulOf(int k) {
  return static_cast<uint16_t>((255u * uint32_t(k) / 16u) * 65536u / 255u + 1u);
}

struct MulTable {
  uint16_t m[17] = {};
  constexpr MulTable() {
    for (int k = 1; k < 16; ++k) m[k] = MulOf(k);
  }
};
constexpr MulTable kMul{};

template <bool F555>
struct Fmt {
  static constexpr uint32_t kR = F555 ? 0x7C00 : 0xF800;
  static constexpr uint32_t kG = F555 ? 0x03E0 : 0x07E0;
  static constexpr uint32_t kB = 0x001F;
  static constexpr uint32_t kW = F555 ? 0x7FFF : 0xFFFF;
};

inline int ClampLevel(int k) { return k < 0 ? 0 : (k > 16 ? 16 : k); }

// ---- scalar forms ----

inline uint16_t Ld16(const void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// T[k][p] for 0 < k < 16, m = kMul.m[k].
template <bool F555>
inline uint16_t ScaleS(uint32_t p, uint32_t m) {
  using F = Fmt<F555>;
  return static_cast<uint16_t>(((((p & F::kR) * m) >> 16) & F::kR) | ((((p & F::kG) * m) >> 16) & F::kG) |
                               (((p & F::kB) * m) >> 16));
}

template <bool F555>
inline uint16_t LevelS(uint32_t p, int k) {
  if (k >= 16) return static_cast<uint16_t>(p & Fmt<F555>::kW);
  if (k <= 0) return 0;
  return ScaleS<F555>(p, kMul.m[k]);
}

// ---- 128-bit forms (SSE2) ----

inline __m128i Splat(uint32_t v) { return _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(v))); }
inline __m128i Ld128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m128i Ld64(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
inline void St128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline void St64(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }

template <bool F555>
inline __m128i Scale128(__m128i p, __m128i m) {
  using F = Fmt<F555>;
  const __m128i rm = Splat(F::kR), gm = Splat(F::kG), bm = Splat(F::kB);
  const __m128i r = _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(p, rm), m), rm);
  const __m128i g = _mm_and_si128(_mm_mulhi_epu16(_mm_and_si128(p, gm), m), gm);
  const __m128i b = _mm_mulhi_epu16(_mm_and_si128(p, bm), m);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

// ---- 256-bit forms (AVX2) ----

QV_AVX2 inline __m256i Splat256(uint32_t v) {
  return _mm256_set1_epi16(static_cast<short>(static_cast<uint16_t>(v)));
}
QV_AVX2 inline __m256i Ld256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
QV_AVX2 inline void St256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// 8 pixels from p in the low half, 8 from q in the high half.
QV_AVX2 inline __m256i LdPair(const void* p, const void* q) { return _mm256_set_m128i(Ld128(q), Ld128(p)); }

template <bool F555>
QV_AVX2 inline __m256i Scale256(__m256i p, __m256i m) {
  using F = Fmt<F555>;
  const __m256i rm = Splat256(F::kR), gm = Splat256(F::kG), bm = Splat256(F::kB);
  const __m256i r = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(p, rm), m), rm);
  const __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(p, gm), m), gm);
  const __m256i b = _mm256_mulhi_epu16(_mm256_and_si256(p, bm), m);
  return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// ---- block producers ----
// Each names the pixels of a span by index: B256 gives 16, B128 8, B64 4 and B1 one, all read
// from the span's own inputs only; Pair gives the 8 from a and the 8 from b as one register.

// T[k][s] for 0 < k < 16.
template <bool F555>
struct ScaleK {
  const uint8_t* s;
  uint32_t m;
  QV_AVX2 QV_HOT __m256i B256(int i) const { return Scale256<F555>(Ld256(s + 2 * i), Splat256(m)); }
  QV_AVX2 QV_HOT __m256i Pair(int a, int b) const { return Scale256<F555>(LdPair(s + 2 * a, s + 2 * b), Splat256(m)); }
  QV_HOT __m128i B128(int i) const { return Scale128<F555>(Ld128(s + 2 * i), Splat(m)); }
  QV_HOT __m128i B64(int i) const { return Scale128<F555>(Ld64(s + 2 * i), Splat(m)); }
  QV_HOT uint16_t B1(int i) const { return ScaleS<F555>(Ld16(s + 2 * i), m); }
};

// s & w: level 16 of a source (and level 0 of the source beside it).
struct MaskK {
  const uint8_t* s;
  uint32_t w;
  QV_AVX2 QV_HOT __m256i B256(int i) const { return _mm256_and_si256(Ld256(s + 2 * i), Splat256(w)); }
  QV_AVX2 QV_HOT __m256i Pair(int a, int b) const { return _mm256_and_si256(LdPair(s + 2 * a, s + 2 * b), Splat256(w)); }
  QV_HOT __m128i B128(int i) const { return _mm_and_si128(Ld128(s + 2 * i), Splat(w)); }
  QV_HOT __m128i B64(int i) const { return _mm_and_si128(Ld64(s + 2 * i), Splat(w)); }
  QV_HOT uint16_t B1(int i) const { return static_cast<uint16_t>(Ld16(s + 2 * i) & w); }
};

// Saturating add and subtract per channel, as the mask tables do them: the sum (difference) of
// the whole words, a channel that carried out (borrowed) set full (cleared). A carry out of a
// lower channel still reaches the next one first, as in the tables. 555 keeps bit 15 of a sum
// and clears it in a difference, as the tables do.
template <bool F555>
struct AddSub {
  // Lanes whose bit `bit` of t is set, as all ones.
  template <int kBit>
  static __m128i Bit128(__m128i t) { return _mm_srai_epi16(_mm_slli_epi16(t, 15 - kBit), 15); }
  template <int kBit>
  QV_AVX2 static __m256i Bit256(__m256i t) { return _mm256_srai_epi16(_mm256_slli_epi16(t, 15 - kBit), 15); }
  static constexpr int kGBit = F555 ? 10 : 11;  // carry out of green lands here

  static __m128i Add(__m128i x, __m128i y) {
    using F = Fmt<F555>;
    const __m128i p = _mm_add_epi16(x, y);
    const __m128i t = _mm_xor_si128(_mm_xor_si128(x, y), p);
    const __m128i cr = F555 ? t : _mm_or_si128(_mm_and_si128(x, y), _mm_andnot_si128(p, _mm_or_si128(x, y)));
    const __m128i full = _mm_or_si128(_mm_and_si128(Bit128<15>(cr), Splat(F::kR)),
                                      _mm_or_si128(_mm_and_si128(Bit128<kGBit>(t), Splat(F::kG)),
                                                   _mm_and_si128(Bit128<5>(t), Splat(F::kB))));
    return _mm_or_si128(p, full);
  }
  static __m128i Sub(__m128i x, __m128i y) {
    using F = Fmt<F555>;
    const __m128i d = _mm_sub_epi16(x, y);
    const __m128i t = _mm_xor_si128(_mm_xor_si128(x, y), d);
    const __m128i br = F555 ? t : _mm_or_si128(_mm_andnot_si128(x, y), _mm_andnot_si128(_mm_xor_si128(x, y), d));
    const __m128i clear = _mm_or_si128(_mm_and_si128(Bit128<15>(br), Splat(F::kR)),
                                       _mm_or_si128(_mm_and_si128(Bit128<kGBit>(t), Splat(F::kG)),
                                                    _mm_and_si128(Bit128<5>(t), Splat(F::kB))));
    return _mm_andnot_si128(clear, _mm_and_si128(d, Splat(F::kW)));
  }
  QV_AVX2 static __m256i Add(__m256i x, __m256i y) {
    using F = Fmt<F555>;
    const __m256i p = _mm256_add_epi16(x, y);
    const __m256i t = _mm256_xor_si256(_mm256_xor_si256(x, y), p);
    const __m256i cr =
        F555 ? t : _mm256_or_si256(_mm256_and_si256(x, y), _mm256_andnot_si256(p, _mm256_or_si256(x, y)));
    const __m256i full = _mm256_or_si256(_mm256_and_si256(Bit256<15>(cr), Splat256(F::kR)),
                                         _mm256_or_si256(_mm256_and_si256(Bit256<kGBit>(t), Splat256(F::kG)),
                                                         _mm256_and_si256(Bit256<5>(t), Splat256(F::kB))));
    return _mm256_or_si256(p, full);
  }
  QV_AVX2 static __m256i Sub(__m256i x, __m256i y) {
    using F = Fmt<F555>;
    const __m256i d = _mm256_sub_epi16(x, y);
    const __m256i t = _mm256_xor_si256(_mm256_xor_si256(x, y), d);
    const __m256i br =
        F555 ? t : _mm256_or_si256(_mm256_andnot_si256(x, y), _mm256_andnot_si256(_mm256_xor_si256(x, y), d));
    const __m256i clear = _mm256_or_si256(_mm256_and_si256(Bit256<15>(br), Splat256(F::kR)),
                                          _mm256_or_si256(_mm256_and_si256(Bit256<kGBit>(t), Splat256(F::kG)),
                                                          _mm256_and_si256(Bit256<5>(t), Splat256(F::kB))));
    return _mm256_andnot_si256(clear, _mm256_and_si256(d, Splat256(F::kW)));
  }
};

// T[k][s] added to what lies behind (kSub false), or subtracted from it (kSub true). kFull:
// k = 16, the source as it is (masked to the format).
template <bool F555, bool kSub, bool kFull>
struct AddSubK {
  const uint8_t* s;
  const uint16_t* b;
  uint32_t m;
  using Ops = AddSub<F555>;
  QV_AVX2 QV_HOT __m256i Src256(__m256i v) const {
    return kFull ? _mm256_and_si256(v, Splat256(Fmt<F555>::kW)) : Scale256<F555>(v, Splat256(m));
  }
  QV_HOT __m128i Src128(__m128i v) const {
    return kFull ? _mm_and_si128(v, Splat(Fmt<F555>::kW)) : Scale128<F555>(v, Splat(m));
  }
  QV_AVX2 QV_HOT __m256i Mix256(__m256i src, __m256i behind) const {
    return kSub ? Ops::Sub(behind, src) : Ops::Add(src, behind);
  }
  QV_HOT __m128i Mix128(__m128i src, __m128i behind) const {
    return kSub ? Ops::Sub(behind, src) : Ops::Add(src, behind);
  }
  QV_AVX2 QV_HOT __m256i B256(int i) const { return Mix256(Src256(Ld256(s + 2 * i)), Ld256(b + i)); }
  QV_AVX2 QV_HOT __m256i Pair(int x, int y) const {
    return Mix256(Src256(LdPair(s + 2 * x, s + 2 * y)), LdPair(b + x, b + y));
  }
  QV_HOT __m128i B128(int i) const { return Mix128(Src128(Ld128(s + 2 * i)), Ld128(b + i)); }
  QV_HOT __m128i B64(int i) const { return Mix128(Src128(Ld64(s + 2 * i)), Ld64(b + i)); }
  QV_HOT uint16_t B1(int i) const {
    const uint16_t v = kFull ? static_cast<uint16_t>(Ld16(s + 2 * i) & Fmt<F555>::kW) : ScaleS<F555>(Ld16(s + 2 * i), m);
    return kSub ? gfx::Sub(b[i], v) : gfx::Add(v, b[i]);
  }
};

// Half toward a colour. Both masked values are even (the half mask clears every channel's
// lowest bit), so the rounding average of the two is their exact half sum.
struct HalfK {
  const uint8_t* s;
  uint32_t m, c;  // the half mask, and the colour already masked
  QV_AVX2 QV_HOT __m256i B256(int i) const {
    return _mm256_avg_epu16(_mm256_and_si256(Ld256(s + 2 * i), Splat256(m)), Splat256(c));
  }
  QV_AVX2 QV_HOT __m256i Pair(int a, int b) const {
    return _mm256_avg_epu16(_mm256_and_si256(LdPair(s + 2 * a, s + 2 * b), Splat256(m)), Splat256(c));
  }
  QV_HOT __m128i B128(int i) const { return _mm_avg_epu16(_mm_and_si128(Ld128(s + 2 * i), Splat(m)), Splat(c)); }
  QV_HOT __m128i B64(int i) const { return _mm_avg_epu16(_mm_and_si128(Ld64(s + 2 * i), Splat(m)), Splat(c)); }
  QV_HOT uint16_t B1(int i) const { return static_cast<uint16_t>(((Ld16(s + 2 * i) & m) + c) >> 1); }
};

// One value everywhere.
struct FillK {
  uint32_t v;
  QV_AVX2 QV_HOT __m256i B256(int) const { return Splat256(v); }
  QV_AVX2 QV_HOT __m256i Pair(int, int) const { return Splat256(v); }
  QV_HOT __m128i B128(int) const { return Splat(v); }
  QV_HOT __m128i B64(int) const { return Splat(v); }
  QV_HOT uint16_t B1(int) const { return static_cast<uint16_t>(v); }
};

// T[k][s] + T[16 - k][b] for 0 < k < 16.
template <bool F555>
struct BlendK {
  const uint8_t* s;
  const uint16_t* b;
  uint32_t m1, m2;
  QV_AVX2 QV_HOT __m256i B256(int i) const {
    return _mm256_add_epi16(Scale256<F555>(Ld256(s + 2 * i), Splat256(m1)), Scale256<F555>(Ld256(b + i), Splat256(m2)));
  }
  QV_AVX2 QV_HOT __m256i Pair(int x, int y) const {
    return _mm256_add_epi16(Scale256<F555>(LdPair(s + 2 * x, s + 2 * y), Splat256(m1)),
                            Scale256<F555>(LdPair(b + x, b + y), Splat256(m2)));
  }
  QV_HOT __m128i B128(int i) const {
    return _mm_add_epi16(Scale128<F555>(Ld128(s + 2 * i), Splat(m1)), Scale128<F555>(Ld128(b + i), Splat(m2)));
  }
  QV_HOT __m128i B64(int i) const {
    return _mm_add_epi16(Scale128<F555>(Ld64(s + 2 * i), Splat(m1)), Scale128<F555>(Ld64(b + i), Splat(m2)));
  }
  QV_HOT uint16_t B1(int i) const { return static_cast<uint16_t>(ScaleS<F555>(Ld16(s + 2 * i), m1) + ScaleS<F555>(b[i], m2)); }
};

// c + T[16 - k][b] for 0 < k < 16.
template <bool F555>
struct OverK {
  const uint16_t* b;
  uint32_t c, m;
  QV_AVX2 QV_HOT __m256i B256(int i) const { return _mm256_add_epi16(Splat256(c), Scale256<F555>(Ld256(b + i), Splat256(m))); }
  QV_AVX2 QV_HOT __m256i Pair(int x, int y) const {
    return _mm256_add_epi16(Splat256(c), Scale256<F555>(LdPair(b + x, b + y), Splat256(m)));
  }
  QV_HOT __m128i B128(int i) const { return _mm_add_epi16(Splat(c), Scale128<F555>(Ld128(b + i), Splat(m))); }
  QV_HOT __m128i B64(int i) const { return _mm_add_epi16(Splat(c), Scale128<F555>(Ld64(b + i), Splat(m))); }
  QV_HOT uint16_t B1(int i) const { return static_cast<uint16_t>(c + ScaleS<F555>(b[i], m)); }
};

// ---- glyph cells ----

template <int kBytes>
inline uint64_t LoadBytes(const uint8_t* p) {
  uint64_t v = 0;
  std::memcpy(&v, p, kBytes);  // little-endian: byte j lands in bits 8j..8j+7
  return v;
}

// The cells [c, c + kCells) as kCells / 2 bytes with the first cell in the high nibble of the
// first byte, reading only the bytes those cells occupy.
template <int kCells>
inline uint64_t CellBytes(const uint8_t* cells, int c) {
  const uint8_t* p = cells + (c >> 1);
  uint64_t x = LoadBytes<kCells / 2>(p);
  if (c & 1) {
    const uint64_t y = LoadBytes<kCells / 2>(p + 1);
    x = ((x << 4) & 0xF0F0F0F0F0F0F0F0ull) | ((y >> 4) & 0x0F0F0F0F0F0F0F0Full);
  }
  return x;
}

// Cell bytes to one byte per cell, in pixel order.
inline __m128i Nibbles(uint64_t z) {
  const __m128i x = _mm_cvtsi64_si128(static_cast<long long>(z));
  const __m128i low = _mm_set1_epi8(0x0F);
  return _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(x, 4), low), _mm_and_si128(x, low));
}

template <bool F555>
inline uint16_t GlyphPixel(const uint8_t* cells, int c, uint16_t d, uint16_t colour) {
  const uint8_t byte = cells[c >> 1];
  const int v = (c & 1) ? (byte & 0xF) : (byte >> 4);
  if (v == 0) return d;
  return static_cast<uint16_t>(ScaleS<F555>(colour, kMul.m[v]) + ScaleS<F555>(d, kMul.m[16 - v]));
}

// SSE2 has no byte shuffle, so the per-pixel level is turned into c = floor(255 * level / 16)
// and each channel divided by 255 exactly: floor(y / 255) == (y * 0x8081) >> 23 for y up to
// 63 * 255.
inline __m128i Div255(__m128i y) { return _mm_srli_epi16(_mm_mulhi_epu16(y, Splat(0x8081)), 7); }

template <bool F555>
QV_HOT inline __m128i GlyphMixArith(__m128i nib, __m128i d, uint32_t colour) {
  using F = Fmt<F555>;
  constexpr int rs = F555 ? 10 : 11;
  const __m128i v = _mm_unpacklo_epi8(nib, _mm_setzero_si128());
  const __m128i c255 = Splat(255);
  const __m128i cf = _mm_srli_epi16(_mm_mullo_epi16(v, c255), 4);
  const __m128i cb = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(Splat(16), v), c255), 4);
  const __m128i dr = _mm_and_si128(_mm_srli_epi16(d, rs), Splat(F::kR >> rs));
  const __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 5), Splat(F::kG >> 5));
  const __m128i db = _mm_and_si128(d, Splat(F::kB));
  const __m128i r = _mm_add_epi16(Div255(_mm_mullo_epi16(dr, cb)), Div255(_mm_mullo_epi16(Splat((colour & F::kR) >> rs), cf)));
  const __m128i g = _mm_add_epi16(Div255(_mm_mullo_epi16(dg, cb)), Div255(_mm_mullo_epi16(Splat((colour & F::kG) >> 5), cf)));
  const __m128i b = _mm_add_epi16(Div255(_mm_mullo_epi16(db, cb)), Div255(_mm_mullo_epi16(Splat(colour & F::kB), cf)));
  const __m128i mix = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, rs), _mm_slli_epi16(g, 5)), b);
  const __m128i keep = _mm_cmpeq_epi16(v, _mm_setzero_si128());
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mix));
}

// AVX2 path: the multiplier of 16 - v and the colour's share T[v][colour] come from byte
// shuffles of 16-entry tables, split into low and high bytes.
struct GlyphTables {
  __m128i mLo, mHi;  // M of level 16 - v (0 for v = 0)
  __m128i sLo, sHi;  // T[v][colour]
};

// What the 16-lane glyph steps use: the shares T[v][colour] as low- and high-byte tables in both
// halves of a register (entry 0 of each is 0), the format's channel masks and the multiplier
// step (see GlyphMixLanes).
struct GlyphTables256 {
  __m256i sLo, sHi;
  __m256i rm, gm, bm;
  __m256i step;
};

QV_AVX2 inline __m128i Widen(__m128i lo, __m128i hi) { return _mm_unpacklo_epi8(lo, hi); }

template <bool F555>
QV_AVX2 QV_HOT inline __m128i GlyphMix128(__m128i nib, __m128i d, const GlyphTables& t) {
  const __m128i m = Widen(_mm_shuffle_epi8(t.mLo, nib), _mm_shuffle_epi8(t.mHi, nib));
  const __m128i s = Widen(_mm_shuffle_epi8(t.sLo, nib), _mm_shuffle_epi8(t.sHi, nib));
  const __m128i z = _mm_cmpeq_epi8(nib, _mm_setzero_si128());
  const __m128i keep = _mm_unpacklo_epi8(z, z);
  return _mm_blendv_epi8(_mm_add_epi16(s, Scale128<F555>(d, m)), d, keep);
}

template <bool F555>
QV_AVX2 QV_HOT inline __m256i GlyphMix256(__m128i nib, __m256i d, const GlyphTables& t) {
  const __m128i ml = _mm_shuffle_epi8(t.mLo, nib), mh = _mm_shuffle_epi8(t.mHi, nib);
  const __m128i sl = _mm_shuffle_epi8(t.sLo, nib), sh = _mm_shuffle_epi8(t.sHi, nib);
  const __m256i m = _mm256_set_m128i(_mm_unpackhi_epi8(ml, mh), _mm_unpacklo_epi8(ml, mh));
  const __m256i s = _mm256_set_m128i(_mm_unpackhi_epi8(sl, sh), _mm_unpacklo_epi8(sl, sh));
  // The multiplier is 0 exactly for the empty cells.
  const __m256i keep = _mm256_cmpeq_epi16(m, _mm256_setzero_si256());
  return _mm256_blendv_epi8(_mm256_add_epi16(s, Scale256<F555>(d, m)), d, keep);
}

// The colour's shares, kept while the glyphs of a frame keep their colour.
struct GlyphCache {
  uint32_t key = ~0u;  // colour | format << 16
  GlyphTables t;
  GlyphTables256 w;
  alignas(64) uint16_t share[32] = {};  // T[v][colour] at v (entries 16 on stay 0)
};
GlyphCache g_glyphCache;

template <bool F555>
QV_AVX2 __attribute__((noinline)) void BuildGlyphTables(uint16_t colour, uint32_t key) {
  GlyphCache& c = g_glyphCache;
  {
    alignas(16) uint8_t ml[16], mh[16], sl[16], sh[16];
    for (int v = 0; v < 16; ++v) {
      const uint16_t m = v ? kMul.m[16 - v] : 0;
      const uint16_t s = LevelS<F555>(colour, v);
      ml[v] = static_cast<uint8_t>(m);
      mh[v] = static_cast<uint8_t>(m >> 8);
      sl[v] = static_cast<uint8_t>(s);
      sh[v] = static_cast<uint8_t>(s >> 8);
      c.share[v] = s;
    }
    c.t.mLo = _mm_load_si128(reinterpret_cast<const __m128i*>(ml));
    c.t.mHi = _mm_load_si128(reinterpret_cast<const __m128i*>(mh));
    c.t.sLo = _mm_load_si128(reinterpret_cast<const __m128i*>(sl));
    c.t.sHi = _mm_load_si128(reinterpret_cast<const __m128i*>(sh));
    using F = Fmt<F555>;
    c.w = {_mm256_broadcastsi128_si256(c.t.sLo), _mm256_broadcastsi128_si256(c.t.sHi), Splat256(F::kR),
           Splat256(F::kG), Splat256(F::kB), Splat256(uint16_t(-4112))};
    c.key = key;
  }
}

// The check is all most calls pay, so it is melted into the caller.
template <bool F555>
QV_AVX2 inline const GlyphTables& GlyphTablesFor(uint16_t colour) {
  const uint32_t key = colour | (F555 ? 0x10000u : 0u);
  if (__builtin_expect(g_glyphCache.key != key, 0)) BuildGlyphTables<F555>(colour, key);
  return g_glyphCache.t;
}
template <bool F555>
QV_AVX2 inline const GlyphTables256& GlyphWideFor(uint16_t colour) {
  GlyphTablesFor<F555>(colour);
  return g_glyphCache.w;
}

// ---- span drivers ----

// Runs of fewer than 8 pixels: two overlapping 4-pixel steps, or pixel by pixel.
template <class K>
inline void DriveUnder8(const K& k, uint16_t* d, int n) {
  if (n >= 4) {
    const __m128i a = k.B64(0), b = k.B64(n - 4);
    St64(d, a);
    St64(d + n - 4, b);
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = k.B1(i);
}

template <class K>
inline void Drive128(const K& k, uint16_t* d, int n) {
  if (n >= 8) {
    const int full = n & ~7;
    if (full == n) {
      for (int i = 0; i < n; i += 8) St128(d + i, k.B128(i));
      return;
    }
    const __m128i last = k.B128(n - 8);
    for (int i = 0; i < full; i += 8) St128(d + i, k.B128(i));
    St128(d + n - 8, last);
    return;
  }
  DriveUnder8(k, d, n);
}

template <class K>
QV_AVX2 inline void Drive256(const K& k, uint16_t* d, int n) {
  if (n >= 16) {
    const int full = n & ~15;
    if (full == n) {
      for (int i = 0; i < n; i += 16) St256(d + i, k.B256(i));
      return;
    }
    const __m256i last = k.B256(n - 16);
    for (int i = 0; i < full; i += 16) St256(d + i, k.B256(i));
    St256(d + n - 16, last);
    return;
  }
  // 8..15: the first and the last 8 side by side, one block for the run.
  if (n >= 8) {
    const __m256i r = k.Pair(0, n - 8);
    St128(d, _mm256_castsi256_si128(r));
    St128(d + n - 8, _mm256_extracti128_si256(r, 1));
    return;
  }
  DriveUnder8(k, d, n);
}

struct Narrow {
  template <class K>
  void operator()(const K& k, uint16_t* d, int n) const {
    Drive128(k, d, n);
  }
};
struct Wide {
  template <class K>
  QV_AVX2 void operator()(const K& k, uint16_t* d, int n) const {
    Drive256(k, d, n);
  }
};

// ---- kernels, by path ----

template <class Run>
inline void Blend(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  if (n <= 0) return;
  k = ClampLevel(k);
  const bool f555 = g_draw.is555 != 0;
  const uint32_t w = f555 ? Fmt<true>::kW : Fmt<false>::kW;
  if (k == 16) return Run()(MaskK{src, w}, dst, n);
  if (k == 0) return Run()(MaskK{reinterpret_cast<const uint8_t*>(behind), w}, dst, n);
  if (f555) return Run()(BlendK<true>{src, behind, kMul.m[k], kMul.m[16 - k]}, dst, n);
  Run()(BlendK<false>{src, behind, kMul.m[k], kMul.m[16 - k]}, dst, n);
}

template <class Run>
inline void Scale(uint16_t* dst, const uint8_t* src, int n, int k) {
  if (n <= 0) return;
  k = ClampLevel(k);
  const bool f555 = g_draw.is555 != 0;
  if (k == 16) return Run()(MaskK{src, f555 ? Fmt<true>::kW : Fmt<false>::kW}, dst, n);
  if (k == 0) return Run()(FillK{0}, dst, n);
  if (f555) return Run()(ScaleK<true>{src, kMul.m[k]}, dst, n);
  Run()(ScaleK<false>{src, kMul.m[k]}, dst, n);
}

template <class Run>
inline void ColourOver(uint16_t* dst, const uint16_t* behind, int n, uint16_t colour, int k) {
  if (n <= 0) return;
  k = ClampLevel(k);
  const bool f555 = g_draw.is555 != 0;
  const uint32_t w = f555 ? Fmt<true>::kW : Fmt<false>::kW;
  if (k == 16) return Run()(FillK{colour & w}, dst, n);
  if (k == 0) return Run()(MaskK{reinterpret_cast<const uint8_t*>(behind), w}, dst, n);
  if (f555) return Run()(OverK<true>{behind, LevelS<true>(colour, k), kMul.m[16 - k]}, dst, n);
  Run()(OverK<false>{behind, LevelS<false>(colour, k), kMul.m[16 - k]}, dst, n);
}

template <class Run, bool kSub>
inline void AddOrSub(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  if (n <= 0) return;
  k = ClampLevel(k);
  const bool f555 = g_draw.is555 != 0;
  // Level 0 adds or subtracts black: what lies behind, as the tables give it.
  if (k == 0) return Run()(MaskK{reinterpret_cast<const uint8_t*>(behind), f555 ? (kSub ? 0x7FFFu : 0xFFFFu) : 0xFFFFu}, dst, n);
  if (k == 16) {
    if (f555) return Run()(AddSubK<true, kSub, true>{src, behind, 0}, dst, n);
    return Run()(AddSubK<false, kSub, true>{src, behind, 0}, dst, n);
  }
  if (f555) return Run()(AddSubK<true, kSub, false>{src, behind, kMul.m[k]}, dst, n);
  Run()(AddSubK<false, kSub, false>{src, behind, kMul.m[k]}, dst, n);
}

QV_FLAT void AddBase(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  AddOrSub<Narrow, false>(dst, src, behind, n, k);
}
QV_AVX2 QV_FLAT void AddAvx2(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  AddOrSub<Wide, false>(dst, src, behind, n, k);
}
QV_FLAT void SubBase(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  AddOrSub<Narrow, true>(dst, src, behind, n, k);
}
QV_AVX2 QV_FLAT void SubAvx2(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  AddOrSub<Wide, true>(dst, src, behind, n, k);
}

template <class Run>
inline void Half(uint16_t* dst, const uint8_t* src, int n, uint16_t colour) {
  if (n <= 0) return;
  const uint32_t m = g_draw.halfMask;
  Run()(HalfK{src, m, colour & m}, dst, n);
}

QV_FLAT void HalfBase(uint16_t* dst, const uint8_t* src, int n, uint16_t colour) { Half<Narrow>(dst, src, n, colour); }
QV_AVX2 QV_FLAT void HalfAvx2(uint16_t* dst, const uint8_t* src, int n, uint16_t colour) {
  Half<Wide>(dst, src, n, colour);
}

QV_FLAT void BlendBase(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  Blend<Narrow>(dst, src, behind, n, k);
}
QV_AVX2 QV_FLAT void BlendAvx2(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  Blend<Wide>(dst, src, behind, n, k);
}
QV_FLAT void ScaleBase(uint16_t* dst, const uint8_t* src, int n, int k) { Scale<Narrow>(dst, src, n, k); }
QV_AVX2 QV_FLAT void ScaleAvx2(uint16_t* dst, const uint8_t* src, int n, int k) { Scale<Wide>(dst, src, n, k); }
QV_FLAT void OverBase(uint16_t* dst, const uint16_t* behind, int n, uint16_t colour, int k) {
  ColourOver<Narrow>(dst, behind, n, colour, k);
}
QV_AVX2 QV_FLAT void OverAvx2(uint16_t* dst, const uint16_t* behind, int n, uint16_t colour, int k) {
  ColourOver<Wide>(dst, behind, n, colour, k);
}

// The glyph paints in place and most of a glyph's cells are empty, so a block whose cells
// are all 0 is passed over without a store.
template <bool F555>
void GlyphRun128(uint16_t* d, const uint8_t* cells, int first, int n, uint16_t colour) {
  if (n >= 8) {
    const int full = n & ~7;
    const uint64_t zl = full != n ? CellBytes<8>(cells, first + n - 8) : 0;
    const __m128i last = zl ? GlyphMixArith<F555>(Nibbles(zl), Ld128(d + n - 8), colour) : __m128i{};
    for (int i = 0; i < full; i += 8) {
      const uint64_t z = CellBytes<8>(cells, first + i);
      if (z) St128(d + i, GlyphMixArith<F555>(Nibbles(z), Ld128(d + i), colour));
    }
    if (zl) St128(d + n - 8, last);
    return;
  }
  if (n >= 4) {
    const uint64_t z = CellBytes<4>(cells, first) | CellBytes<4>(cells, first + n - 4) << 16;
    const __m128i r = GlyphMixArith<F555>(Nibbles(z), _mm_unpacklo_epi64(Ld64(d), Ld64(d + n - 4)), colour);
    St64(d, r);
    St64(d + n - 4, _mm_unpackhi_epi64(r, r));
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = GlyphPixel<F555>(cells, first + i, d[i], colour);
}

template <bool F555>
QV_AVX2 void GlyphRun256(uint16_t* d, const uint8_t* cells, int first, int n, uint16_t colour) {
  const GlyphTables& t = GlyphTablesFor<F555>(colour);
  if (n >= 16) {
    const int full = n & ~15;
    const uint64_t zl = full != n ? CellBytes<16>(cells, first + n - 16) : 0;
    const __m256i last = zl ? GlyphMix256<F555>(Nibbles(zl), Ld256(d + n - 16), t) : _mm256_setzero_si256();
    for (int i = 0; i < full; i += 16) {
      const uint64_t z = CellBytes<16>(cells, first + i);
      if (z) St256(d + i, GlyphMix256<F555>(Nibbles(z), Ld256(d + i), t));
    }
    if (zl) St256(d + n - 16, last);
    return;
  }
  // Short rows, the usual glyph row: the first and the last 8 (or 4) pixels side by side in
  // one register, so the row costs one block.
  if (n >= 8) {
    const uint64_t z = CellBytes<8>(cells, first) | CellBytes<8>(cells, first + n - 8) << 32;
    if (!z) return;
    const __m256i r = GlyphMix256<F555>(Nibbles(z), _mm256_set_m128i(Ld128(d + n - 8), Ld128(d)), t);
    St128(d, _mm256_castsi256_si128(r));
    St128(d + n - 8, _mm256_extracti128_si256(r, 1));
    return;
  }
  if (n >= 4) {
    const uint64_t z = CellBytes<4>(cells, first) | CellBytes<4>(cells, first + n - 4) << 16;
    const __m128i r = GlyphMix128<F555>(Nibbles(z), _mm_unpacklo_epi64(Ld64(d), Ld64(d + n - 4)), t);
    St64(d, r);
    St64(d + n - 4, _mm_unpackhi_epi64(r, r));
    return;
  }
  for (int i = 0; i < n; ++i) d[i] = GlyphPixel<F555>(cells, first + i, d[i], colour);
}

void GlyphBase(uint16_t* dst, const uint8_t* cells, int firstCell, int n, uint16_t colour) {
  if (n <= 0 || firstCell < 0) return;
  if (g_draw.is555)
    GlyphRun128<true>(dst, cells, firstCell, n, colour);
  else
    GlyphRun128<false>(dst, cells, firstCell, n, colour);
}

// ---- glyph batch ----

// Whether a `width`-byte load at p stays inside p's 4 KiB page. A load that starts in the page of
// a span's first byte needed and ends no later than that page's end can never fault, whatever
// lies past the span.
template <int kWidth>
inline bool InPage(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) & 4095u) <= 4096u - kWidth;
}

// How one step turns cell bytes into a level per 16-bit lane. The cell byte of pixel i (byte
// (i + f) >> 1, f the first cell's parity) is shuffled into the HIGH byte of lane i; multiplying
// the lane by 16 pushes the high nibble out and leaves the low one on top, by 1 keeps the high
// one there, by 0 clears a lane past the span; a shift by 12 then leaves the level.
struct StepLanes {
  alignas(32) uint8_t shuffle[2][32];
  alignas(32) uint16_t mul[2][17][16];  // [parity][n][lane]
  constexpr StepLanes() : shuffle(), mul() {
    for (int f = 0; f < 2; ++f) {
      for (int i = 0; i < 16; ++i) {
        shuffle[f][2 * i] = 0x80;  // zero
        shuffle[f][2 * i + 1] = static_cast<uint8_t>((i + f) >> 1);
      }
      for (int n = 0; n <= 16; ++n)
        for (int i = 0; i < 16; ++i) mul[f][n][i] = i >= n ? 0 : ((i + f) & 1) ? 16 : 1;
    }
  }
};
constexpr StepLanes kStepLanes{};

// The usual glyph row, 8 to 16 pixels, as its first 8 pixels in the low half of a register and
// its last 8 in the high half (overlapping when n < 16): loads and stores are then two whole
// halves, with nothing read or written outside the span. Indexed by (n - 8) * 2 + parity.
struct PairLanes {
  struct Entry {
    alignas(32) uint8_t shuffle[32];
    alignas(32) uint16_t mul[16];
  };
  Entry e[18];
  constexpr PairLanes() : e() {
    for (int n = 8; n <= 16; ++n)
      for (int f = 0; f < 2; ++f) {
        Entry& x = e[(n - 8) * 2 + f];
        for (int i = 0; i < 16; ++i) {
          const int c = f + (i < 8 ? i : n - 16 + i);  // cell of lane i, from the first byte
          x.shuffle[2 * i] = 0x80;
          x.shuffle[2 * i + 1] = static_cast<uint8_t>(c >> 1);
          x.mul[i] = (c & 1) ? 16 : 1;
        }
      }
  }
};
constexpr PairLanes kPairLanes{};

// The multiplier of level 16 - v is 4112 * (16 - v) - 256, which is -4112 * v modulo 2^16: one
// multiply per lane instead of a table, and 0 (keep the pixel) for the empty cells, v == 0.
static_assert([] {
  for (int v = 1; v < 16; ++v)
    if (kMul.m[16 - v] != uint16_t(-4112 * v)) return false;
  return true;
}());

// T[v][colour] + T[16 - v][d] per lane from the levels v in 16-bit lanes; lanes with v == 0
// keep d.
template <bool F555>
QV_AVX2 QV_HOT inline __m256i GlyphMixLanes(__m256i v, __m256i d, const GlyphTables256& t) {
  const __m256i m = _mm256_mullo_epi16(v, t.step);
  // A byte shuffle index of 0 picks entry 0, which is 0: the lane's other byte stays clear.
  const __m256i s = _mm256_or_si256(_mm256_shuffle_epi8(t.sLo, v), _mm256_shuffle_epi8(t.sHi, _mm256_slli_epi16(v, 8)));
  const __m256i keep = _mm256_cmpeq_epi16(m, _mm256_setzero_si256());
  const __m256i r = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(d, t.rm), m), t.rm);
  const __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(d, t.gm), m), t.gm);
  const __m256i b = _mm256_mulhi_epu16(_mm256_and_si256(d, t.bm), m);
  return _mm256_blendv_epi8(_mm256_add_epi16(s, _mm256_or_si256(_mm256_or_si256(r, g), b)), d, keep);
}

// The cell bytes of one step in both halves of a register: `bytes` (1..9) are needed from p,
// the rest is never looked at.
QV_AVX2 inline __m256i StepCellBytes(const uint8_t* p, size_t bytes) {
#if QV_PAGE_LOADS
  if (__builtin_expect(InPage<16>(p), 1)) return _mm256_broadcastsi128_si256(Ld128(p));
#endif
  // A page end: byte by byte (no call, so the batch loop keeps its registers).
  uint64_t lo = 0, hi = 0;
  for (size_t i = 0; i < bytes && i < 8; ++i) lo |= uint64_t(p[i]) << (8 * i);
  if (bytes > 8) hi = p[8];
  return _mm256_broadcastsi128_si256(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
}

// The same from exactly `bytes` (4..9) bytes, two overlapping loads.
QV_AVX2 inline __m256i ExactCellBytes(const uint8_t* p, size_t bytes) {
  uint64_t lo, hi = 0;
  if (bytes >= 8) {
    lo = LoadBytes<8>(p);
    if (bytes > 8) hi = p[8];
  } else {
    // The overlapping bytes of the two loads are the same bytes, so OR keeps them.
    lo = LoadBytes<4>(p) | LoadBytes<4>(p + bytes - 4) << (8 * (bytes - 4));
  }
  return _mm256_broadcastsi128_si256(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
}

// The n (1..15) pixels of a step that does not fill the register.
QV_AVX2 inline __m256i StepPixels(const uint16_t* d, int n) {
#if QV_PAGE_LOADS
  if (InPage<32>(d)) return Ld256(d);
#endif
  alignas(32) uint16_t b[16] = {};
  std::memcpy(b, d, size_t(n) * 2);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(b));
}

// Stores the first n (1..15) lanes of r as 16-, 8-, 4- and 2-byte pieces by the bits of n.
QV_AVX2 inline void StorePieces(uint16_t* d, __m256i r, int n) {
  __m128i x = _mm256_castsi256_si128(r);
  if (n & 8) {
    St128(d, x);
    x = _mm256_extracti128_si256(r, 1);
    d += 8;
  }
  if (n & 4) {
    St64(d, x);
    x = _mm_unpackhi_epi64(x, x);
    d += 4;
  }
  if (n & 2) {
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(x));
    std::memcpy(d, &v, 4);
    x = _mm_srli_epi64(x, 32);
    d += 2;
  }
  if (n & 1) {
    const uint16_t v = static_cast<uint16_t>(_mm_cvtsi128_si32(x));
    std::memcpy(d, &v, 2);
  }
}

// Paints n (1..16) pixels from cell c of `cells`: one 16-lane step.
template <bool F555>
QV_AVX2 QV_HOT inline void GlyphStep(uint16_t* d, const uint8_t* cells, size_t c, int n, const GlyphTables256& t) {
  const int f = static_cast<int>(c & 1);
  const __m256i raw = StepCellBytes(cells + (c >> 1), size_t(f + n + 1) >> 1);
  const __m256i b = _mm256_shuffle_epi8(raw, Ld256(kStepLanes.shuffle[f]));
  const __m256i v = _mm256_srli_epi16(_mm256_mullo_epi16(b, Ld256(kStepLanes.mul[f][n])), 12);
  // Most glyph rows have empty stretches, many are wholly empty.
  if (_mm256_testz_si256(v, v)) return;
  if (n == 16) {
    St256(d, GlyphMixLanes<F555>(v, Ld256(d), t));
    return;
  }
  StorePieces(d, GlyphMixLanes<F555>(v, StepPixels(d, n), t), n);
}

// Paints n (8..16) pixels from cell c of `cells` as one step of two overlapping halves. Both
// halves are computed before either is stored, so the overlap is painted once.
// kExact reads only the cell bytes the row uses, for the single-span kernel.
template <bool F555, bool kExact = false>
QV_AVX2 QV_HOT inline void GlyphPairStep(uint16_t* d, const uint8_t* cells, size_t c, int n, const GlyphTables256& t) {
  const PairLanes::Entry& e = kPairLanes.e[(n - 8) * 2 + int(c & 1)];
  const size_t bytes = size_t(int(c & 1) + n + 1) >> 1;
  const __m256i raw = kExact ? ExactCellBytes(cells + (c >> 1), bytes) : StepCellBytes(cells + (c >> 1), bytes);
  const __m256i b = _mm256_shuffle_epi8(raw, Ld256(e.shuffle));
  const __m256i v = _mm256_srli_epi16(_mm256_mullo_epi16(b, Ld256(e.mul)), 12);
  if (_mm256_testz_si256(v, v)) return;
  const __m256i r = GlyphMixLanes<F555>(v, _mm256_set_m128i(Ld128(d + n - 8), Ld128(d)), t);
  St128(d, _mm256_castsi256_si128(r));
  St128(d + n - 8, _mm256_extracti128_si256(r, 1));
}

// Items that are not one 8..16-pixel row: short, long or to be passed over.
template <bool F555>
QV_AVX2 __attribute__((noinline)) void GlyphItemOther(const GlyphItem& it, const GlyphTables256& t) {
  if (it.n <= 0 || it.firstCell < 0) return;
  uint16_t* d = it.dst;
  const uint8_t* cells = it.cells;
  for (int r = 0; r < it.rows; ++r, d += it.pitch, cells += it.stride) {
    for (int x = 0; x < it.n; x += 16) {
      const int left = it.n - x;
      const size_t c = size_t(it.firstCell) + size_t(x);
      if (left >= 8)
        GlyphPairStep<F555>(d + x, cells, c, left < 16 ? left : 16, t);
      else
        GlyphStep<F555>(d + x, cells, c, left, t);
    }
  }
}

// The usual rows, one after the other, up to the first item of another kind; answers its index.
// No call inside, so the colour's tables and the masks stay in registers.
template <bool F555>
QV_AVX2 __attribute__((noinline)) int GlyphRows(const GlyphItem* items, int i, int count, const GlyphTables256& tables) {
  GlyphTables256 t = tables;
  // Opaque to the compiler, so it keeps them in registers rather than rebuilding the
  // constants inside the loop.
  __asm__("" : "+x"(t.sLo), "+x"(t.sHi), "+x"(t.rm), "+x"(t.gm), "+x"(t.bm), "+x"(t.step));
  for (; i < count; ++i) {
    const GlyphItem& it = items[i];
    if (__builtin_expect(!(uint32_t(it.n - 8) <= 8u && it.firstCell >= 0), 0)) break;
    uint16_t* d = it.dst;
    const uint8_t* cells = it.cells;
    for (int r = 0; r < it.rows; ++r, d += it.pitch, cells += it.stride) {
      // Text runs left to right: the next glyphs paint the pixels just right of these.
      _mm_prefetch(reinterpret_cast<const char*>(d + 72), _MM_HINT_T0);
      GlyphPairStep<F555>(d, cells, size_t(it.firstCell), it.n, t);
    }
  }
  return i;
}

template <bool F555>
QV_AVX2 void GlyphBatchAvx2(const GlyphItem* items, int count, uint16_t colour) {
  const GlyphTables256& t = GlyphWideFor<F555>(colour);
  for (int i = 0; i < count; ++i) {
    i = GlyphRows<F555>(items, i, count, t);
    if (i < count) GlyphItemOther<F555>(items[i], t);
  }
}

QV_AVX2 void GlyphBatchWide(const GlyphItem* items, int count, uint16_t colour) {
  if (g_draw.is555)
    GlyphBatchAvx2<true>(items, count, colour);
  else
    GlyphBatchAvx2<false>(items, count, colour);
}

// One span: rows of 8 to 16 pixels take the batch's step, reading only their own cell bytes;
// the other lengths go to a function of their own, so the usual row pays for no saved
// registers.
QV_AVX2 __attribute__((noinline)) void GlyphAvx2Other(uint16_t* dst, const uint8_t* cells, int firstCell, int n,
                                                      uint16_t colour) {
  if (n <= 0 || firstCell < 0) return;
  if (g_draw.is555)
    GlyphRun256<true>(dst, cells, firstCell, n, colour);
  else
    GlyphRun256<false>(dst, cells, firstCell, n, colour);
}

QV_AVX2 void GlyphAvx2(uint16_t* dst, const uint8_t* cells, int firstCell, int n, uint16_t colour) {
  if (!(uint32_t(n - 8) <= 8u && firstCell >= 0)) return GlyphAvx2Other(dst, cells, firstCell, n, colour);
  if (g_draw.is555)
    GlyphPairStep<true, true>(dst, cells, size_t(firstCell), n, GlyphWideFor<true>(colour));
  else
    GlyphPairStep<false, true>(dst, cells, size_t(firstCell), n, GlyphWideFor<false>(colour));
}

void GlyphBatchBase(const GlyphItem* items, int count, uint16_t colour) {
  for (int i = 0; i < count; ++i) {
    const GlyphItem& it = items[i];
    for (int r = 0; r < it.rows; ++r)
      GlyphBase(it.dst + r * it.pitch, it.cells + intptr_t(r) * it.stride, it.firstCell, it.n, colour);
  }
}

// Copies: each size class is a few moves from both ends of the run (overlapping in the
// middle), so a run costs no loop at all up to 128 bytes, and nothing outside it is touched.

// bytes < 16, even.
inline void CopySmall(uint8_t* d, const uint8_t* s, size_t bytes) {
  if (bytes >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + bytes - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + bytes - 8, &b, 8);
  } else if (bytes >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + bytes - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + bytes - 4, &b, 4);
  } else if (bytes >= 2) {
    uint16_t a;
    std::memcpy(&a, s, 2);
    std::memcpy(d, &a, 2);
  }
}

// 16 <= bytes <= 32.
inline void Copy16To32(uint8_t* d, const uint8_t* s, size_t bytes) {
  const __m128i a = Ld128(s), b = Ld128(s + bytes - 16);
  St128(d, a);
  St128(d + bytes - 16, b);
}

// 32 < bytes <= 64.
inline void Copy33To64(uint8_t* d, const uint8_t* s, size_t bytes) {
  const __m128i a = Ld128(s), b = Ld128(s + 16), c = Ld128(s + bytes - 32), e = Ld128(s + bytes - 16);
  St128(d, a);
  St128(d + 16, b);
  St128(d + bytes - 32, c);
  St128(d + bytes - 16, e);
}

// bytes > 32.
void CopyBase(uint8_t* d, const uint8_t* s, size_t bytes) {
  if (bytes <= 64) return Copy33To64(d, s, bytes);
  const __m128i l0 = Ld128(s + bytes - 32), l1 = Ld128(s + bytes - 16);
  for (size_t i = 0; i + 32 < bytes; i += 32) {
    const __m128i a = Ld128(s + i), b = Ld128(s + i + 16);
    St128(d + i, a);
    St128(d + i + 16, b);
  }
  St128(d + bytes - 32, l0);
  St128(d + bytes - 16, l1);
}

// bytes > 32.
QV_AVX2 void CopyAvx2(uint8_t* d, const uint8_t* s, size_t bytes) {
  if (bytes > 64) {
    if (bytes <= 128) {
      const __m256i a = Ld256(s), b = Ld256(s + 32), c = Ld256(s + bytes - 64), e = Ld256(s + bytes - 32);
      St256(d, a);
      St256(d + 32, b);
      St256(d + bytes - 64, c);
      St256(d + bytes - 32, e);
      return;
    }
    const __m256i l0 = Ld256(s + bytes - 64), l1 = Ld256(s + bytes - 32);
    for (size_t i = 0; i + 64 < bytes; i += 64) {
      const __m256i a = Ld256(s + i), b = Ld256(s + i + 32);
      St256(d + i, a);
      St256(d + i + 32, b);
    }
    St256(d + bytes - 64, l0);
    St256(d + bytes - 32, l1);
    return;
  }
  const __m256i a = Ld256(s), b = Ld256(s + bytes - 32);
  St256(d, a);
  St256(d + bytes - 32, b);
}

// ---- scaled copy ----
// A scaled span reads its source at (pos + i * step) >> 16: one pixel per pixel near the eye,
// several apart toward the horizon. The vector form makes a block of outputs from the source
// pixels the block reaches (at most 64 from the block's first), loaded under a mask that stops
// at the span's last source pixel, and picked out with one word permute.

void CopyScaledBase(uint16_t* d, const uint8_t* src, int64_t pos, int32_t step, int n) {
  for (int i = 0; i < n; ++i, pos += step) d[i] = Ld16(src + 2 * (pos >> 16));
}

#define QV_AVX512 __attribute__((target("avx512f,avx512bw")))

constexpr int32_t kScaledVectorStep = 8 << 16;  // beyond: the block would reach past 64 pixels
constexpr int32_t kScaledGatherStep = 1 << 26;  // sixteen lanes' offsets stay inside 32 bits

// GCC 12's AVX-512 intrinsics start from an undefined vector that it then warns about.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Outputs [0, k) of v (1 <= k <= 32) stored at d and nothing past them, with plain stores: a
// masked store to memory is slow on some CPUs (microcoded on AMD's). Lengths that are not a
// store's width take two stores that overlap, the second from v moved down by a word permute.
QV_AVX512 QV_HOT inline void StoreFirst(uint16_t* d, __m512i v, int k) {
  const __m512i iota = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                        12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  if (k >= 32) return _mm512_storeu_si512(d, v);
  if (k >= 16) {
    const __m512i t = _mm512_permutexvar_epi16(_mm512_add_epi16(iota, _mm512_set1_epi16(short(k - 16))), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm512_castsi512_si256(v));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k - 16), _mm512_castsi512_si256(t));
    return;
  }
  if (k >= 8) {
    const __m512i t = _mm512_permutexvar_epi16(_mm512_add_epi16(iota, _mm512_set1_epi16(short(k - 8))), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm512_castsi512_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k - 8), _mm512_castsi512_si128(t));
    return;
  }
  const __m128i lo = _mm512_castsi512_si128(v);
  if (k >= 4) {
    const uint64_t a = uint64_t(_mm_cvtsi128_si64(lo));
    const uint64_t b = uint64_t(_mm_cvtsi128_si64(
        _mm512_castsi512_si128(_mm512_permutexvar_epi16(_mm512_add_epi16(iota, _mm512_set1_epi16(short(k - 4))), v))));
    std::memcpy(d, &a, 8);
    std::memcpy(d + k - 4, &b, 8);
    return;
  }
  const uint64_t a = uint64_t(_mm_cvtsi128_si64(lo));
  if (k >= 2) {
    const uint32_t x = uint32_t(a), y = uint32_t(a >> (16 * (k - 2)));
    std::memcpy(d, &x, 4);
    std::memcpy(d + k - 2, &y, 4);
    return;
  }
  const uint16_t x = uint16_t(a);
  std::memcpy(d, &x, 2);
}

// The position offsets of a block's 32 outputs at `step`, in two vectors of 32-bit lanes laid
// out so that the unsigned pack (which works per 128-bit lane) leaves outputs 0..31 in order.
struct StepOffsets {
  QV_AVX512 explicit StepOffsets(int32_t step) {
    const __m512i outA = _mm512_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
    const __m512i stepV = _mm512_set1_epi32(step);
    a = _mm512_mullo_epi32(outA, stepV);
    b = _mm512_mullo_epi32(_mm512_add_epi32(outA, _mm512_set1_epi32(4)), stepV);
  }
  __m512i a, b;
};

// One block of a forward scaled copy: the outputs whose positions (16.16, counted from the
// pixel at s0) pa and pb hold, laid out for the pack, q the block's first position. Only the
// source pixels up to topRel are read.
QV_AVX512 QV_HOT inline __m512i ScaledBlock(const uint8_t* s0, int64_t topRel, bool oneLoad, int32_t q, __m512i pa,
                                            __m512i pb) {
  const int32_t w = q >> 16;
  const __m512i wv = _mm512_set1_epi32(w);
  const __m512i idx = _mm512_packus_epi32(_mm512_sub_epi32(_mm512_srai_epi32(pa, 16), wv),
                                          _mm512_sub_epi32(_mm512_srai_epi32(pb, 16), wv));
  const uint8_t* s = s0 + 2 * w;
  if (oneLoad && w + 31 <= topRel) return _mm512_permutexvar_epi16(idx, _mm512_loadu_si512(s));
  __m512i a, b;
  if (w + 63 <= topRel) {
    a = _mm512_loadu_si512(s);
    b = _mm512_loadu_si512(s + 64);
  } else {
    const uint32_t avail = uint32_t(topRel - w + 1);  // 1 .. 63
    a = _mm512_maskz_loadu_epi16(__mmask32((uint64_t(1) << (avail < 32 ? avail : 32)) - 1), s);
    b = _mm512_maskz_loadu_epi16(__mmask32((uint64_t(1) << (avail > 32 ? avail - 32 : 0)) - 1), s + 64);
  }
  return _mm512_permutex2var_epi16(a, idx, b);
}

QV_AVX512 void CopyScaled512(uint16_t* d, const uint8_t* src, int64_t pos, int32_t step, int n) {
  // Outputs per block: as many as keep the block's source inside the 64 pixels loaded.
  const int32_t size = step < 0 ? -step : step;
  const int per = size <= (2 << 16) ? 32 : size <= (4 << 16) ? 16 : 8;
  const int64_t last = (pos + int64_t(n - 1) * step) >> 16;
  // The highest source pixel the span reads: its last one, or its first when it runs backwards
  // (a mirrored sprite).
  const int64_t top = step > 0 ? last : pos >> 16;
  const StepOffsets off(step);
  const __m512i offA = off.a, offB = off.b;
  if (n <= 32 && per == 32) {
    // One block (a sprite's run): counted from the lowest source pixel it reads, its positions
    // stay inside 64 pixels, and the masks come without branches, whose outcome would change
    // with every run's length.
    const int64_t lo = step > 0 ? pos >> 16 : last;
    const __m512i rel = _mm512_set1_epi32(int32_t(pos - (lo << 16)));
    const __m512i idx = _mm512_packus_epi32(_mm512_srai_epi32(_mm512_add_epi32(rel, offA), 16),
                                            _mm512_srai_epi32(_mm512_add_epi32(rel, offB), 16));
    const uint32_t avail = uint32_t(top - lo + 1);  // 1 .. 64
    const __mmask32 m0 = __mmask32((uint64_t(1) << (avail < 32 ? avail : 32)) - 1);
    const __mmask32 m1 = __mmask32((uint64_t(1) << (avail > 32 ? avail - 32 : 0)) - 1);
    const uint8_t* s = src + 2 * lo;
    const __m512i a = _mm512_maskz_loadu_epi16(m0, s);
    const __m512i b = _mm512_maskz_loadu_epi16(m1, s + 64);
    StoreFirst(d, _mm512_permutex2var_epi16(a, idx, b), n);
    return;
  }
  int i = 0;
  // Forward steps (the ground, sprites drawn near their own size): the positions advance as
  // vectors, counted from the first output's whole pixel. Whole blocks whose 64 loaded pixels
  // (32 for steps up to one pixel) lie inside the span's source load without masks; the blocks
  // near the span's last source pixel take masks made without branches. Every block is stored
  // whole: a span that is not a whole number of blocks ends with one more block that overlaps
  // the one before (the same pixels again, as the outputs depend on their index alone), and
  // only a span shorter than one block is stored under a mask.
  if (step > 0 && int64_t(n) * step < (int64_t(1) << 30)) {
    const uint8_t* const s0 = src + 2 * (pos >> 16);
    const int32_t f0 = int32_t(pos & 0xFFFF);
    const int64_t topRel = top - (pos >> 16);  // the last source pixel, from the first output's
    // Outputs per block: as many as the 64 pixels loaded reach from any start fraction, so that
    // a step of three pixels makes 22 a block rather than 16.
    const int pf = step <= (2 << 16) ? 32 : int((63 << 16) / step) + 1;
    const bool oneLoad = step <= 0x10000;  // a block reads at most 32 pixels
    const __m512i baseA = _mm512_add_epi32(_mm512_set1_epi32(f0), offA);
    const __m512i baseB = _mm512_add_epi32(_mm512_set1_epi32(f0), offB);
    // The outputs [j, j + pf): q is output j's position, counted from the first output's pixel.
    auto block = [&](int32_t q, __m512i pa, __m512i pb) QV_AVX512 QV_HOT {
      return ScaledBlock(s0, topRel, oneLoad, q, pa, pb);
    };
    auto store = [pf](uint16_t* p, __m512i v) QV_AVX512 QV_HOT {
      if (pf == 32) return _mm512_storeu_si512(p, v);
      StoreFirst(p, v, pf);
    };
    if (n < pf) {
      StoreFirst(d, block(f0, baseA, baseB), n);
      return;
    }
    const int32_t inc = pf * step;
    const __m512i incV = _mm512_set1_epi32(inc);
    __m512i pa = baseA, pb = baseB;
    int32_t q = f0;
    for (; i + pf <= n; i += pf, q += inc) {
      store(d + i, block(q, pa, pb));
      pa = _mm512_add_epi32(pa, incV);
      pb = _mm512_add_epi32(pb, incV);
    }
    if (i < n) {
      const int j = n - pf;
      const int32_t back = j * step;
      const __m512i backV = _mm512_set1_epi32(back);
      store(d + j, block(f0 + back, _mm512_add_epi32(baseA, backV), _mm512_add_epi32(baseB, backV)));
    }
    return;
  }
  for (; i < n; i += per) {
    const int64_t p = pos + int64_t(i) * step;
    const int k = n - i < per ? n - i : per;
    const int32_t f = int32_t(p & 0xFFFF);
    // The block's lowest source pixel, counted from the pixel of its first output.
    const int32_t low = step > 0 ? 0 : int32_t((int64_t(f) + int64_t(k - 1) * step) >> 16);
    const int64_t first = (p >> 16) + low;
    const __m512i fv = _mm512_set1_epi32(f), lowV = _mm512_set1_epi32(low);
    const __m512i idx =
        _mm512_packus_epi32(_mm512_sub_epi32(_mm512_srai_epi32(_mm512_add_epi32(fv, offA), 16), lowV),
                            _mm512_sub_epi32(_mm512_srai_epi32(_mm512_add_epi32(fv, offB), 16), lowV));
    // Source pixels from `first` on that the span reads (at least one).
    const int64_t avail = top - first + 1;
    const __mmask32 m0 = avail >= 32 ? ~__mmask32(0) : __mmask32((1u << avail) - 1);
    const __mmask32 m1 = avail >= 64 ? ~__mmask32(0) : avail <= 32 ? 0 : __mmask32((1u << (avail - 32)) - 1);
    const uint8_t* s = src + 2 * first;
    const __m512i a = _mm512_maskz_loadu_epi16(m0, s);
    const __m512i b = _mm512_maskz_loadu_epi16(m1, s + 64);
    StoreFirst(d + i, _mm512_permutex2var_epi16(a, idx, b), k);
  }
}

// The pieces of a ground row, side by side, at one forward step within the permute's reach: the
// vectors that step through a block are made once for the row. A block is stored whole while the
// row goes on past it: its outputs past the block's own (steps over two pixels make fewer than 32
// a block) and past its piece's end are written again by the blocks and pieces after it (a block
// past its piece's last source pixel loads zeros there, never reads past it). Only what ends at
// the row's end is stored exactly.
QV_AVX512 void CopyScaledRow512(const ScaledPiece* pieces, int count, int32_t step) {
  const StepOffsets off(step);
  const __m512i offA = off.a, offB = off.b;
  // Outputs per block: as many as the 64 pixels loaded reach from any start fraction.
  const int pf = step <= (2 << 16) ? 32 : int((63 << 16) / step) + 1;
  const int32_t inc = pf * step;
  const __m512i incV = _mm512_set1_epi32(inc);
  const bool oneLoad = step <= 0x10000;  // a block reads at most 32 pixels
  const uint16_t* const rowEnd = pieces[count - 1].dst + pieces[count - 1].n;
  for (int k = 0; k < count; ++k) {
    const ScaledPiece& pc = pieces[k];
    uint16_t* const d = pc.dst;
    const int n = pc.n;
    if (n <= 0) continue;
    const int64_t pos = pc.pos;
    if (int64_t(n + 32) * step >= (int64_t(1) << 30)) {
      CopyScaled512(d, pc.src, pos, step, n);
      continue;
    }
    const uint8_t* const s0 = pc.src + 2 * (pos >> 16);
    const int32_t f0 = int32_t(pos & 0xFFFF);
    // The piece's last source pixel, from the first output's.
    const int32_t topRel = int32_t((int64_t(f0) + int64_t(n - 1) * step) >> 16);
    const __m512i f0V = _mm512_set1_epi32(f0);
    auto block = [&](int32_t q, __m512i pa, __m512i pb) QV_AVX512 QV_HOT {
      return ScaledBlock(s0, topRel, oneLoad, q, pa, pb);
    };
    __m512i pa = _mm512_add_epi32(f0V, offA), pb = _mm512_add_epi32(f0V, offB);
    int32_t q = f0;
    int i = 0;
    // Whole stores while they end inside the row.
    const int free = int(rowEnd - d) < n + 31 ? int(rowEnd - d) - 31 : n;
    for (; i < free; i += pf, q += inc) {
      _mm512_storeu_si512(d + i, block(q, pa, pb));
      pa = _mm512_add_epi32(pa, incV);
      pb = _mm512_add_epi32(pb, incV);
    }
    // Near the row's end: blocks of their own outputs alone, the last ending with the piece
    // over outputs stored before.
    for (; i + pf <= n; i += pf, q += inc) {
      StoreFirst(d + i, block(q, pa, pb), pf);
      pa = _mm512_add_epi32(pa, incV);
      pb = _mm512_add_epi32(pb, incV);
    }
    if (i >= n) continue;
    if (n >= pf) {
      const int j = n - pf;
      const __m512i backV = _mm512_set1_epi32(j * step);
      StoreFirst(d + j, block(f0 + j * step, _mm512_add_epi32(f0V, _mm512_add_epi32(offA, backV)),
                              _mm512_add_epi32(f0V, _mm512_add_epi32(offB, backV))), pf);
    } else {
      StoreFirst(d, block(q, pa, pb), n);
    }
  }
}

// Spans of one step up to two pixels on rows of their own (a zoomed sprite's): the vectors that
// step through a block are made once for all of them, and a block of up to 32 outputs is made as
// CopyScaled512's one-block path makes it, from nothing but its own position, length and source:
// its source pixels loaded under masks that stop at its lowest and highest ones, without branches.
// A span of up to 32 outputs is one block stored exactly, under a mask: unlike StoreFirst's plain
// stores, that takes no branch on the length, which changes from row to row of a sprite and was
// mispredicted often enough to cost more than the masked store (a third of the kernel's time on the
// AMD EPYC the world bench runs on); a longer one (a sprite enlarged) goes in whole blocks of 32,
// the last ending at the span's end over outputs stored before (the same values: an output depends
// on its index alone). Spans past a few blocks go through CopyScaled512's loop, whose inner blocks
// load without masks.
// The spans come from get(k), a ScaledPiece made where it is used, so the kept spans of a
// zoomed sprite go in without a batch of pieces written and read back.
// kOneLoad: steps up to one pixel, forwards or backwards, whose block of 32 outputs reads at most
// 32 pixels: one load and a permute within it, the second load (always empty) left out.
template <bool kOneLoad, class Get>
QV_AVX512 QV_HOT inline void CopyScaledSpansAt(int count, int32_t step, Get get) {
  const StepOffsets off(step);
  const __m512i offA = off.a, offB = off.b;
  // A backward block's lowest source pixel is its last output's; a forward one's its first's.
  const int64_t lowOff = step < 0 ? step : 0;
  // Outputs [0, k) from position p (1 <= k <= 32): they read at most 64 pixels from the lowest.
  auto block = [&](const uint8_t* src, int64_t p, int k) QV_AVX512 QV_HOT {
    const int64_t first = p >> 16, last = (p + int64_t(k - 1) * step) >> 16;
    const int64_t lo = (p + int64_t(k - 1) * lowOff) >> 16;
    const __m512i rel = _mm512_set1_epi32(int32_t(p - (lo << 16)));
    const __m512i idx = _mm512_packus_epi32(_mm512_srai_epi32(_mm512_add_epi32(rel, offA), 16),
                                            _mm512_srai_epi32(_mm512_add_epi32(rel, offB), 16));
    const uint32_t avail = uint32_t((first > last ? first : last) - lo + 1);  // 1 .. 64
    const __mmask32 m0 = __mmask32((uint64_t(1) << (avail < 32 ? avail : 32)) - 1);
    const __mmask32 m1 = __mmask32((uint64_t(1) << (avail > 32 ? avail - 32 : 0)) - 1);
    const uint8_t* s = src + 2 * lo;
    if (kOneLoad) return _mm512_permutexvar_epi16(idx, _mm512_maskz_loadu_epi16(m0, s));
    return _mm512_permutex2var_epi16(_mm512_maskz_loadu_epi16(m0, s), idx, _mm512_maskz_loadu_epi16(m1, s + 64));
  };
  for (int k = 0; k < count; ++k) {
    const ScaledPiece sp = get(k);
    const int n = sp.n;
    if (n <= 32) {
      if (n > 0) _mm512_mask_storeu_epi16(sp.dst, __mmask32((uint64_t(1) << n) - 1), block(sp.src, sp.pos, n));
      continue;
    }
    if (n > 128) {
      CopyScaled512(sp.dst, sp.src, sp.pos, step, n);
      continue;
    }
    const int64_t inc = int64_t(32) * step;
    int64_t p = sp.pos;
    for (int j = 0; j + 32 < n; j += 32, p += inc) _mm512_storeu_si512(sp.dst + j, block(sp.src, p, 32));
    _mm512_storeu_si512(sp.dst + n - 32, block(sp.src, sp.pos + int64_t(n - 32) * step, 32));
  }
}
template <class Get>
QV_AVX512 QV_HOT inline void CopyScaledSpansOf(int count, int32_t step, Get get) {
  if (step >= -0x10000 && step <= 0x10000) return CopyScaledSpansAt<true>(count, step, get);
  CopyScaledSpansAt<false>(count, step, get);
}

QV_AVX512 void CopyScaledSpans512(const ScaledPiece* spans, int count, int32_t step) {
  CopyScaledSpansOf(count, step, [spans](int k) QV_AVX512 QV_HOT { return spans[k]; });
}

QV_AVX512 void CopyScaledKept512(uint8_t* target, intptr_t pitch, int x, int y, const KeptSpan* spans, int count,
                                 int32_t step) {
  uint16_t* const origin = reinterpret_cast<uint16_t*>(target + intptr_t(y) * pitch) + x;
  CopyScaledSpansOf(count, step, [=](int k) QV_AVX512 QV_HOT {
    const KeptSpan& s = spans[k];
    return ScaledPiece{reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(origin) + intptr_t(s.dy) * pitch) + s.dx,
                       s.src, int64_t(s.frac >> 16), s.length};
  });
}

// Steps past the permute's reach (the far ground, toward the horizon): sixteen pixels gathered at
// once. A gather reads a 32-bit word per pixel, so it never takes the span's last source pixel
// (the word would run past it); the outputs that name it are copied one by one.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void CopyScaledGather(uint16_t* d, const uint8_t* src,
                                                                           int64_t pos, int32_t step, int n) {
  const int64_t last = (pos + int64_t(n - 1) * step) >> 16;
  // Outputs before this one read below the last pixel.
  int m = n;
  while (m > 0 && ((pos + int64_t(m - 1) * step) >> 16) >= last) --m;
  const __m512i off = _mm512_mullo_epi32(
      _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(step));
  int i = 0;
  for (; i < m; i += 16) {
    const int64_t p = pos + int64_t(i) * step;
    const __m512i idx = _mm512_srli_epi32(_mm512_add_epi32(_mm512_set1_epi32(int32_t(p & 0xFFFF)), off), 16);
    const int k = m - i < 16 ? m - i : 16;
    const __mmask16 mask = k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << k) - 1);
    const __m512i words =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), mask, idx, src + 2 * (p >> 16), 2);
    const __m256i out = _mm512_cvtepi32_epi16(words);
    if (k == 16)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    else
      StoreFirst(d + i, _mm512_castsi256_si512(out), k);
  }
  for (i = m; i < n; ++i) d[i] = Ld16(src + 2 * ((pos + int64_t(i) * step) >> 16));
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// ---- dispatch ----
// One flag chosen once, read by every call: a direct call to the chosen form costs less on a
// short run than a call through a pointer.

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The level blend 32 pixels at a time, its last block loaded and stored under a mask (a masked
// lane is neither read nor written, so no byte outside the span is touched).
template <bool F555>
QV_AVX512 inline __m512i Scale512(__m512i p, __m512i m) {
  using F = Fmt<F555>;
  const __m512i rm = _mm512_set1_epi16(short(F::kR)), gm = _mm512_set1_epi16(short(F::kG)),
                bm = _mm512_set1_epi16(short(F::kB));
  const __m512i r = _mm512_and_si512(_mm512_mulhi_epu16(_mm512_and_si512(p, rm), m), rm);
  const __m512i g = _mm512_and_si512(_mm512_mulhi_epu16(_mm512_and_si512(p, gm), m), gm);
  const __m512i b = _mm512_mulhi_epu16(_mm512_and_si512(p, bm), m);
  return _mm512_or_si512(_mm512_or_si512(r, g), b);
}
template <bool F555>
QV_AVX512 void Blend512(uint16_t* d, const uint8_t* s, const uint16_t* b, int n, uint16_t m1, uint16_t m2) {
  const __m512i v1 = _mm512_set1_epi16(short(m1)), v2 = _mm512_set1_epi16(short(m2));
  int i = 0;
  if (const int rest = n & 31; rest != 0 && rest <= 16) {
    // A rest of up to 16 pixels goes as one 16-pixel block ending at the span's end, half the
    // work of a masked 32-pixel one; it is worked out before any store, so an in-place blend
    // reads none of the pixels the blocks before it write.
    const __m256i tail = _mm256_add_epi16(Scale256<F555>(Ld256(s + 2 * (n - 16)), Splat256(m1)),
                                          Scale256<F555>(Ld256(b + n - 16), Splat256(m2)));
    for (; i + 32 <= n; i += 32) {
      const __m512i p = _mm512_loadu_si512(s + 2 * i), q = _mm512_loadu_si512(b + i);
      _mm512_storeu_si512(d + i, _mm512_add_epi16(Scale512<F555>(p, v1), Scale512<F555>(q, v2)));
    }
    St256(d + n - 16, tail);
    return;
  }
  for (; i + 32 <= n; i += 32) {
    const __m512i p = _mm512_loadu_si512(s + 2 * i), q = _mm512_loadu_si512(b + i);
    _mm512_storeu_si512(d + i, _mm512_add_epi16(Scale512<F555>(p, v1), Scale512<F555>(q, v2)));
  }
  if (i < n) {
    const __mmask32 m = (1u << (n - i)) - 1;
    const __m512i p = _mm512_maskz_loadu_epi16(m, s + 2 * i), q = _mm512_maskz_loadu_epi16(m, b + i);
    _mm512_mask_storeu_epi16(d + i, m, _mm512_add_epi16(Scale512<F555>(p, v1), Scale512<F555>(q, v2)));
  }
}

// ---- lines of glyphs ----
// The glyphs of a line of text sit side by side, each row of each 8 to 16 pixels wide: painted one
// by one, every row is one 16-lane step of which a quarter is overlap. The glyphs of a line are
// taken together instead, a row at a time: each glyph's cells of the row are turned into one level
// byte per pixel side by side, and the line's row is then painted 32 pixels a step.

// The level bytes of a line, row after row (each row's bytes followed by 16 spare ones).
constexpr int kLineLevelBytes = 32768;

// The level bytes of 16 pixels from the cell bytes at p (lanes past the glyph's n are left over
// from the bytes after it, and never used): the bytes' nibbles side by side, high nibble first,
// moved on by one when the first cell is a low nibble (kOdd).
template <bool kOdd>
QV_AVX512 QV_HOT inline __m128i CellLevels16(__m128i raw) {
  const __m128i low = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(raw, 4), low), lows = _mm_and_si128(raw, low);
  const __m128i levels = _mm_unpacklo_epi8(high, lows);
  return kOdd ? _mm_alignr_epi8(_mm_unpackhi_epi8(high, lows), levels, 1) : levels;
}

// The cell bytes a glyph row of n cells from cell parity kOdd needs, from p: a whole 16-byte load
// where `whole` says it stays inside the page of the bytes needed, else byte by byte.
template <bool kOdd>
QV_AVX512 QV_HOT inline __m128i CellBytes16(const uint8_t* p, int n, bool whole) {
#if QV_PAGE_LOADS
  if (__builtin_expect(whole, 1)) return Ld128(p);
#else
  (void)whole;
#endif
  alignas(16) uint8_t b[16] = {};
  const int bytes = (int(kOdd) + n + 1) >> 1;
  for (int i = 0; i < bytes; ++i) b[i] = p[i];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(b));
}

// The level bytes of every row of one glyph item, rowBytes apart from l on.
template <bool kOdd>
QV_AVX512 QV_HOT inline void ItemLevels(const GlyphItem& it, int rows, uint8_t* l, intptr_t rowBytes) {
  const uint8_t* p = it.cells + (size_t(it.firstCell) >> 1);
  const intptr_t stride = it.stride;
  // Every row's whole load lies in one page when the first row's start and the last row's end do.
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t lastEnd = start + uintptr_t(intptr_t(rows - 1) * stride) + 15;
  const bool whole = stride >= 0 && ((start ^ lastEnd) >> 12) == 0;
  for (int r = 0; r < rows; ++r, p += stride, l += rowBytes) {
    const bool w = whole || InPage<16>(p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(l), CellLevels16<kOdd>(CellBytes16<kOdd>(p, it.n, w)));
  }
}

// Paints 32 pixels at d from their level bytes: T[v][colour] + T[16 - v][d], v == 0 keeps the pixel.
// The block is answered, not stored; false when every level is 0.
template <bool F555>
QV_AVX512 QV_HOT inline bool LineBlock(const uint16_t* d, const uint8_t* levels, __m512i share, __m512i* out) {
  using F = Fmt<F555>;
  const __m512i v = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels)));
  const __mmask32 painted = _mm512_test_epi16_mask(v, v);
  if (!painted) return false;
  const __m512i px = _mm512_loadu_si512(d);
  // The multiplier of level 16 - v is -4112 * v modulo 2^16 (see GlyphMixLanes).
  const __m512i m = _mm512_mullo_epi16(v, _mm512_set1_epi16(short(-4112)));
  const __m512i rm = _mm512_set1_epi16(short(F::kR)), gm = _mm512_set1_epi16(short(F::kG)),
                bm = _mm512_set1_epi16(short(F::kB));
  const __m512i r = _mm512_and_si512(_mm512_mulhi_epu16(_mm512_and_si512(px, rm), m), rm);
  const __m512i g = _mm512_and_si512(_mm512_mulhi_epu16(_mm512_and_si512(px, gm), m), gm);
  const __m512i b = _mm512_mulhi_epu16(_mm512_and_si512(px, bm), m);
  const __m512i behind = _mm512_ternarylogic_epi32(r, g, b, 0xFE);
  *out = _mm512_mask_add_epi16(px, painted, _mm512_permutexvar_epi16(v, share), behind);
  return true;
}

// The items from i on that make one line: one after another in the row, each n of 1 to 16 pixels,
// the same rows and row pitch, at least 32 pixels together, and rows far enough apart that no two
// items' rows meet (so the order they are painted in cannot show). Answers the end of the line,
// or i when none starts there.
inline int LineEnd(const GlyphItem* items, int i, int count, int* width) {
  const GlyphItem& a = items[i];
  const auto fits = [&a](const GlyphItem& b) {
    return b.rows == a.rows && b.pitch == a.pitch && uint32_t(b.n - 1) < 16u && b.firstCell >= 0;
  };
  if (a.rows <= 0 || !fits(a)) return i;
  int w = a.n, j = i + 1;
  while (j < count && fits(items[j]) && items[j].dst == a.dst + w &&
         int64_t(w + items[j].n + 16) * a.rows <= kLineLevelBytes)
    w += items[j++].n;
  if (j - i < 2 || w < 32 || (a.rows > 1 && a.pitch < w)) return i;
  *width = w;
  return j;
}

template <bool F555>
QV_AVX512 __attribute__((noinline)) void PaintLine(const GlyphItem* items, int i, int end, int w) {
  alignas(64) uint8_t levels[kLineLevelBytes];
  const int rows = items[i].rows;
  const intptr_t rowBytes = w + 16;
  // Glyph by glyph, the level bytes of all its rows.
  uint8_t* at = levels;
  for (int k = i; k < end; ++k) {
    const GlyphItem& it = items[k];
    if (it.firstCell & 1)
      ItemLevels<true>(it, rows, at, rowBytes);
    else
      ItemLevels<false>(it, rows, at, rowBytes);
    at += it.n;
  }
  const __m512i share = _mm512_load_si512(g_glyphCache.share);
  uint16_t* d = items[i].dst;
  const intptr_t pitch = items[i].pitch;
  const uint8_t* l = levels;
  for (int r = 0; r < rows; ++r, d += pitch, l += rowBytes) {
    // The last block overlaps the one before it when the width is not whole blocks: it is worked
    // out before anything is stored.
    __m512i last;
    const bool lastPainted = LineBlock<F555>(d + w - 32, l + w - 32, share, &last);
    // The next row's pixels, a frame's row on, are asked for as this row is painted (only asked
    // for: the address is a number, as the row may be the last).
    const uintptr_t next = reinterpret_cast<uintptr_t>(d) + uintptr_t(2 * pitch);
    for (int x = 0; x + 32 < w; x += 32) {
      if (r + 1 < rows) _mm_prefetch(reinterpret_cast<const char*>(next + uintptr_t(2 * x)), _MM_HINT_T0);
      __m512i block;
      if (LineBlock<F555>(d + x, l + x, share, &block)) _mm512_storeu_si512(d + x, block);
    }
    if (lastPainted) _mm512_storeu_si512(d + w - 32, last);
  }
}

template <bool F555>
QV_AVX512 void GlyphBatch512(const GlyphItem* items, int count, uint16_t colour) {
  const GlyphTables256& t = GlyphWideFor<F555>(colour);
  for (int i = 0; i < count;) {
    int w = 0;
    const int end = LineEnd(items, i, count, &w);
    if (end != i) {
      PaintLine<F555>(items, i, end, w);
      i = end;
      continue;
    }
    // Items up to the next line go as the batch without lines takes them.
    int limit = i + 1;
    while (limit < count && LineEnd(items, limit, count, &w) == limit) ++limit;
    while (i < limit) {
      i = GlyphRows<F555>(items, i, limit, t);
      if (i < limit) GlyphItemOther<F555>(items[i++], t);
    }
  }
}

bool CpuHasAvx512Words() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}

// The baseline until the CPU has been asked: a call made before this file's start-up code ran
// is still right, only slower.
bool g_wide = false;
bool g_words512 = false;

void Select(bool forceBase) {
  static const bool avx2 = CpuHasAvx2();
  static const bool words512 = CpuHasAvx512Words();
  g_wide = avx2 && !forceBase;
  g_words512 = words512 && !forceBase;
}

const bool g_selected = (Select(false), true);

}  // namespace

void KernBlend(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  // Sprites' rows: from two blocks of 16 on, blocks of 32 with a masked last one.
  if (g_words512 && n > 32 && k > 0 && k < 16) {
    if (g_draw.is555) return Blend512<true>(dst, src, behind, n, kMul.m[k], kMul.m[16 - k]);
    return Blend512<false>(dst, src, behind, n, kMul.m[k], kMul.m[16 - k]);
  }
  if (g_wide) return BlendAvx2(dst, src, behind, n, k);
  BlendBase(dst, src, behind, n, k);
}

void KernAdd(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  if (g_wide) return AddAvx2(dst, src, behind, n, k);
  AddBase(dst, src, behind, n, k);
}

void KernSub(uint16_t* dst, const uint8_t* src, const uint16_t* behind, int n, int k) {
  if (g_wide) return SubAvx2(dst, src, behind, n, k);
  SubBase(dst, src, behind, n, k);
}

void KernHalf(uint16_t* dst, const uint8_t* src, int n, uint16_t colour) {
  if (g_wide) return HalfAvx2(dst, src, n, colour);
  HalfBase(dst, src, n, colour);
}

void KernScale(uint16_t* dst, const uint8_t* src, int n, int k) {
  if (g_wide) return ScaleAvx2(dst, src, n, k);
  ScaleBase(dst, src, n, k);
}

void KernColourOver(uint16_t* dst, const uint16_t* behind, int n, uint16_t colour, int k) {
  if (g_wide) return OverAvx2(dst, behind, n, colour, k);
  OverBase(dst, behind, n, colour, k);
}

void KernGlyphAA(uint16_t* dst, const uint8_t* cells, int firstCell, int n, uint16_t colour) {
  if (g_wide) return GlyphAvx2(dst, cells, firstCell, n, colour);
  GlyphBase(dst, cells, firstCell, n, colour);
}

void KernGlyphBatch(const GlyphItem* items, int count, uint16_t colour) {
  if (count <= 0) return;
  if (g_words512) {
    if (g_draw.is555) return GlyphBatch512<true>(items, count, colour);
    return GlyphBatch512<false>(items, count, colour);
  }
  if (g_wide) return GlyphBatchWide(items, count, colour);
  GlyphBatchBase(items, count, colour);
}

void KernCopy(uint16_t* dst, const uint8_t* src, int n) {
  if (n <= 0) return;
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const size_t bytes = size_t(n) * 2;
  // Runs up to 32 pixels are done here, with no second call.
  if (bytes < 16) return CopySmall(d, src, bytes);
  if (bytes <= 32) return Copy16To32(d, src, bytes);
  if (bytes <= 64) return Copy33To64(d, src, bytes);
  if (g_wide) return CopyAvx2(d, src, bytes);
  CopyBase(d, src, bytes);
}

void KernCopyScaled(uint16_t* dst, const uint8_t* src, int64_t pos, int32_t step, int n) {
  if (n <= 0) return;
  if (g_words512 && step != 0 && step >= -kScaledVectorStep) {
    if (step <= kScaledVectorStep) return CopyScaled512(dst, src, pos, step, n);
    if (step <= kScaledGatherStep) return CopyScaledGather(dst, src, pos, step, n);
  }
  CopyScaledBase(dst, src, pos, step, n);
}

void KernCopyScaledRow(const ScaledPiece* pieces, int count, int32_t step) {
  if (count <= 0) return;
  if (step == 0x10000) {
    // Each piece reads its source one pixel per pixel from a whole pixel.
    for (int k = 0; k < count; ++k) KernCopy(pieces[k].dst, pieces[k].src + 2 * (pieces[k].pos >> 16), pieces[k].n);
    return;
  }
  if (g_words512 && step > 0 && step <= kScaledVectorStep) return CopyScaledRow512(pieces, count, step);
  for (int k = 0; k < count; ++k) KernCopyScaled(pieces[k].dst, pieces[k].src, pieces[k].pos, step, pieces[k].n);
}

void KernCopyScaledSpans(const ScaledPiece* spans, int count, int32_t step) {
  if (count <= 0) return;
  if (g_words512 && step != 0 && step >= -(2 << 16) && step <= (2 << 16)) return CopyScaledSpans512(spans, count, step);
  for (int k = 0; k < count; ++k) KernCopyScaled(spans[k].dst, spans[k].src, spans[k].pos, step, spans[k].n);
}

void KernCopyScaledKept(uint8_t* target, intptr_t pitch, int x, int y, const KeptSpan* spans, int count,
                        int32_t step) {
  if (count <= 0) return;
  if (g_words512 && step != 0 && step >= -(2 << 16) && step <= (2 << 16))
    return CopyScaledKept512(target, pitch, x, y, spans, count, step);
  for (int k = 0; k < count; ++k) {
    const KeptSpan& s = spans[k];
    KernCopyScaled(reinterpret_cast<uint16_t*>(target + intptr_t(y + s.dy) * pitch) + (x + s.dx), s.src,
                   int64_t(s.frac >> 16), step, s.length);
  }
}

void KernForceBaseline(bool on) { Select(on); }

bool KernUsingAvx2() { return g_wide; }

}  // namespace gfx
