// The draw-list renderer: the span pass cuts queued entries into row spans, the row pass
// paints them into the target (back to front where every span blends with what lies directly
// behind it, else resolving the row front to back), and the shade pass builds the shade map
// from the shade spans.

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/draw/blitters.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/pixel_kernels.h"
#include "engine/resource/shape_image.h"

namespace {

using gfx::Add;
using gfx::Diff;
using gfx::Half;
using gfx::LevelOf;
using gfx::Mix;
using gfx::Sub;

struct Pending {
  RowSpan** link;  // the link that leads to the first span of the interval
  int L, R;
};
struct Unlink {
  RowSpan** link;
  RowSpan* old;
};
static_assert(sizeof(Pending) == kPendingItemBytes);
static_assert(sizeof(Unlink) == kUnlinkItemBytes);

// Blending spans nested deeper than this in a walked row see the background fill behind
// them: the walk recurses once per blend. Painted rows have no such limit.
constexpr int kMaxNesting = 512;

struct RowCtx {
  uint16_t* target = nullptr;   // the target row being resolved
  uint16_t* out = nullptr;      // current output row (indexed by screen x)
  uint16_t* scratch = nullptr;  // the other row
  RowSpan* owner = nullptr;
  bool keep = false;
  const uint8_t* shadeRow = nullptr;
  int depth = 0;
  Pending* stack = nullptr;
  int sp = 0;
  int cap = 0;
  Unlink* log = nullptr;  // dead spans unlinked in this row, put back after it
  int logN = 0;
  int logCap = 0;
  // Painting back to front: every blend reads what lies behind it from the output row
  // itself, which already holds everything further back.
  bool painter = false;
  // The colour's share at each of the 16 glyph values, for the last glyph colour seen.
  int32_t glyphColour = -1;
  uint16_t glyphFg[16] = {};
};

RowCtx g_row;

constexpr uint8_t kNoShade[1] = {16};

void Resolve(RowSpan** link, int L, int R);

void FillBackground(uint16_t* row, int L, int R) {
  const uint32_t w = g_draw.fillWord;
  if (R <= L) return;
  if (w == 0x87654321u) {
    // Uncovered pixels keep the target's contents; a blend resolving into the other row
    // must see them too.
    if (row != g_row.target) std::memcpy(row + L, g_row.target + L, size_t(R - L) * 2);
    return;
  }
  const uint16_t lo = static_cast<uint16_t>(w), hi = static_cast<uint16_t>(w >> 16);
  uint16_t* p = row + L;
  int n = R - L;
  if (reinterpret_cast<uintptr_t>(p) & 2) {
    *p++ = lo;
    --n;
  }
  const uint32_t pair = lo | (uint32_t(hi) << 16);
  while (n >= 4) {
    std::memcpy(p, &pair, 4);
    std::memcpy(p + 2, &pair, 4);
    p += 4;
    n -= 4;
  }
  while (n-- > 0) *p++ = lo;
}

// Resolves what lies behind `s` over [a, b) starting at `start`; answers the row that holds
// it. The blend then writes g_row.out.
const uint16_t* ResolveBehind(RowSpan* s, RowSpan** start, int a, int b) {
  if (g_row.painter) return g_row.out;
  if (g_row.depth >= kMaxNesting) {
    FillBackground(g_row.out, a, b);
    return g_row.out;
  }
  ++g_row.depth;
  const uint16_t* behind;
  if (!g_row.owner) {
    g_row.owner = s;
    std::swap(g_row.out, g_row.scratch);
    g_row.keep = true;
    Resolve(start, a, b);
    g_row.owner = nullptr;
    g_row.keep = false;
    std::swap(g_row.out, g_row.scratch);
    behind = g_row.scratch;
  } else {
    Resolve(start, a, b);
    behind = g_row.out;
  }
  --g_row.depth;
  return behind;
}

// Start of the background of a span that skips its entry's own spans.
RowSpan** SkipOwn(RowSpan* s) {
  RowSpan** link = &s->next;
  if (!(s->mode & 0x10000)) return link;
  while ((*link)->length > 0 && ((*link)->mode & 0x10000) && (*link)->next) link = &(*link)->next;
  if ((*link)->length > 0 && (*link)->next) link = &(*link)->next;
  return link;
}

struct SrcU {
  const uint8_t* p;
  uint16_t operator()() {
    const uint16_t v = gfx::Load16(p);
    p += 2;
    return v;
  }
};
struct SrcS {
  const uint8_t* base;
  int64_t pos;
  int32_t step;
  uint16_t operator()() {
    const uint16_t v = gfx::Load16(base + 2 * (pos >> 16));
    pos += step;
    return v;
  }
};

void BlitGlyph(RowSpan* s, int a, int b) {
  const uint16_t* bh = ResolveBehind(s, &s->next, a, b);
  uint16_t* dst = g_row.out;
  const uint8_t* src = s->src;
  const uint16_t C = static_cast<uint16_t>(s->colour);
  const uint32_t m = s->mode;
  // The colour's share at each of the 16 values, looked up once per span.
  // Cached across the frame's glyphs, which mostly share one colour.
  uint16_t* const fg = g_row.glyphFg;
  if (int32_t(C) != g_row.glyphColour) {
    for (int v = 0; v < 16; ++v) fg[v] = g_draw.level[v][C];
    g_row.glyphColour = C;
  }
  int p = (a - s->x) + s->step;
  if (bh == dst) {
    // Painting in place: value 0 leaves the pixel as it is, so whole empty bytes are skipped
    // and each kind of glyph pixel gets a loop of its own.
    auto paint = [&](auto pix) {
      int x = a;
      if ((p & 1) && x < b) {
        const int v = src[p >> 1] & 0xF;
        if (v) dst[x] = pix(v, dst[x]);
        ++x;
        ++p;
      }
      const uint8_t* q = src + (p >> 1);
      for (; x + 1 < b; x += 2, ++q) {
        const uint8_t byte = *q;
        if (!byte) continue;
        if (byte >> 4) dst[x] = pix(byte >> 4, dst[x]);
        if (byte & 0xF) dst[x + 1] = pix(byte & 0xF, dst[x + 1]);
      }
      if (x < b && (*q >> 4)) dst[x] = pix(*q >> 4, dst[x]);
    };
    if (m & 0x80000) {
      paint([C](int, uint16_t) { return C; });
    } else if (m & 0x20000000) {
      paint([C](int, uint16_t d) { return Half(d, C); });
    } else if (g_draw.is555) {
      paint([fg](int v, uint16_t d) {
        const uint16_t* c = g_draw.chan[16 - v];
        return static_cast<uint16_t>(fg[v] + (c[(d >> 10) & 31] | c[32 + ((d >> 5) & 31)] | c[96 + (d & 31)]));
      });
    } else {
      paint([fg](int v, uint16_t d) {
        const uint16_t* c = g_draw.chan[16 - v];
        return static_cast<uint16_t>(fg[v] + (c[(d >> 11) & 31] | c[32 + ((d >> 5) & 63)] | c[96 + (d & 31)]));
      });
    }
    return;
  }
  for (int x = a; x < b;) {
    const uint8_t byte = src[p >> 1];
    if (!(p & 1) && byte == 0 && x + 1 < b) {
      dst[x] = bh[x];
      dst[x + 1] = bh[x + 1];
      x += 2;
      p += 2;
      continue;
    }
    const int v = (p & 1) ? (byte & 0xF) : (byte >> 4);
    uint16_t px;
    if (v == 0) {
      px = bh[x];
    } else if (m & 0x80000) {
      px = C;
    } else if (m & 0x20000000) {
      px = Half(bh[x], C);
    } else {
      px = static_cast<uint16_t>(fg[v] + gfx::LevelByChannel(16 - v, bh[x]));
    }
    dst[x] = px;
    ++x;
    ++p;
  }
}

void BlitRipple(RowSpan* s, int a, int b) {
  // What lies behind is resolved into the output row itself; the shifted row is built
  // aside and copied back, so the result ends in the row the owner reads.
  if (g_row.depth >= kMaxNesting) {
    FillBackground(g_row.out, a, b);
    return;
  }
  ++g_row.depth;
  const bool owns = g_row.owner == nullptr;
  if (owns) {
    g_row.owner = s;
    g_row.keep = true;
  }
  Resolve(&s->next, a, b);
  if (owns) {
    g_row.owner = nullptr;
    g_row.keep = false;
  }
  --g_row.depth;
  uint16_t* row = g_row.out;
  uint16_t* tmp = g_draw.rippleRow;
  const uint32_t c = s->colour;
  const int64_t A = c & 0xFF;
  const int P = (c >> 8) & 0xFF;
  const int D = static_cast<int8_t>(c >> 24);
  const int x0 = a, xl = b - 1;
  int i = (P + xl - g_draw.originX) & 0xFF;
  const int32_t* cosT = Gfx_CosTable();
  for (int x = x0; x <= xl; ++x) {
    int off = static_cast<int>((cosT[i] * A) >> 16);
    int sx = x + off;
    if (sx < x0) sx = x0;
    if (sx > xl) sx = xl;
    tmp[x - x0] = row[sx];
    i = (i + D) & 0xFF;
  }
  std::memcpy(row + a, tmp, size_t(b - a) * 2);
}

template <class Src>
void BlitWith(RowSpan* s, int a, int b, Src src) {
  uint16_t* dst;
  const uint16_t* bh;
  const uint32_t m = s->mode;
  const uint16_t C = static_cast<uint16_t>(s->colour);
  const int Lc = LevelOf(s->colour);
  const int Lh = LevelOf(s->colour >> 16);
  const bool lvl = (m & 0x20000000) != 0;
  const uint16_t* const* T = g_draw.level;
  switch (m & 0xFFF) {
    case 0x00:
    case 0x01:
      dst = g_row.out;
      for (int x = a; x < b; ++x) dst[x] = src();
      return;
    case 0x02:
    case 0x03:
      dst = g_row.out;
      for (int x = a; x < b; ++x) dst[x] = Half(src(), C);
      return;
    case 0x04:
    case 0x05: {
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      const uint16_t* t1 = T[Lc];
      const uint16_t* t2 = g_draw.levelRev[Lc];
      for (int x = a; x < b; ++x) dst[x] = static_cast<uint16_t>(t1[src()] + t2[bh[x]]);
      return;
    }
    case 0x06:
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      for (int x = a; x < b; ++x) dst[x] = Half(bh[x], C);
      return;
    case 0x08:
    case 0x09: {
      bh = ResolveBehind(s, SkipOwn(s), a, b);
      dst = g_row.out;
      const uint16_t* t = T[lvl ? Lc : 16];
      for (int x = a; x < b; ++x) dst[x] = Add(t[src()], bh[x]);
      return;
    }
    case 0x0A:
    case 0x0B: {
      bh = ResolveBehind(s, SkipOwn(s), a, b);
      dst = g_row.out;
      const uint16_t* t = T[lvl ? Lc : 16];
      for (int x = a; x < b; ++x) dst[x] = Sub(bh[x], t[src()]);
      return;
    }
    case 0x0C:
    case 0x0D:
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      if (!lvl) {
        for (int x = a; x < b; ++x) dst[x] = Sub(src(), bh[x]);
      } else {
        const uint16_t* t = T[Lc];
        for (int x = a; x < b; ++x) dst[x] = Diff(t[src()], bh[x]);
      }
      return;
    case 0x0E: {
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      const uint16_t* t = T[lvl ? Lc : 16];
      const uint32_t W = g_draw.white, M = g_draw.halfMask;
      for (int x = a; x < b; ++x) {
        const uint16_t bb = bh[x];
        const uint16_t h = static_cast<uint16_t>((Diff(W, bb) & M) >> 1);
        const uint16_t t2 = Sub(t[src()], h);
        dst[x] = t2 == 0 ? bb : Add(t2, bb);
      }
      return;
    }
    case 0x0F: {
      bh = ResolveBehind(s, SkipOwn(s), a, b);
      dst = g_row.out;
      for (int x = a; x < b; ++x) dst[x] = Mix(Lc, src(), bh[x]);
      return;
    }
    case 0x10: {
      bh = ResolveBehind(s, SkipOwn(s), a, b);
      dst = g_row.out;
      const uint16_t c1 = T[Lh][C];
      const uint16_t* t2 = g_draw.levelRev[Lh];
      for (int x = a; x < b; ++x) dst[x] = static_cast<uint16_t>(c1 + t2[bh[x]]);
      return;
    }
    case 0x11:
    case 0x12:
      dst = g_row.out;
      if (!(m & 0x8000)) {
        for (int x = a; x < b; ++x) dst[x] = g_draw.level[g_draw.luminance[src()]][C];
      } else {
        const uint16_t* t1 = T[16 - Lh];
        const uint16_t* t2 = T[Lh];
        for (int x = a; x < b; ++x) {
          const uint16_t sp = src();
          dst[x] = static_cast<uint16_t>(t1[sp] + t2[g_draw.level[g_draw.luminance[sp]][C]]);
        }
      }
      return;
    case 0x13:
    case 0x14:
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      if (!(m & 0x8000)) {
        const uint16_t* t1 = T[Lh];
        const uint16_t* t2 = g_draw.levelRev[Lh];
        for (int x = a; x < b; ++x)
          dst[x] = static_cast<uint16_t>(t1[g_draw.level[g_draw.luminance[src()]][C]] + t2[bh[x]]);
      } else if ((m & 0xFFF) == 0x13) {
        for (int x = a; x < b; ++x) dst[x] = Mix(g_draw.luminance[src()], C, bh[x]);
      } else {
        const uint16_t* t1 = T[16 - Lh];
        const uint16_t* t2 = T[Lh];
        for (int x = a; x < b; ++x) {
          const uint16_t sp = src();
          dst[x] = static_cast<uint16_t>(t1[sp] + t2[g_draw.level[g_draw.luminance[sp]][C]]);
        }
      }
      return;
    case 0x16: {
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      const uint8_t* al = s->alpha + (a - s->x);
      for (int x = a; x < b; ++x) {
        const uint16_t sp = src();
        int v = *al++;
        if (lvl) {
          v = v + Lc - 16;
          if (v < 0) {
            dst[x] = bh[x];
            continue;
          }
        }
        const int a4 = v & 0x0F;
        dst[x] = a4 == 0 ? sp : Mix(a4, sp, bh[x]);
      }
      return;
    }
    case 0x18:
      bh = ResolveBehind(s, &s->next, a, b);
      dst = g_row.out;
      for (int x = a; x < b; ++x) dst[x] = T[LevelOf(src() & 0xFF)][bh[x]];
      return;
    case 0x19: {
      dst = g_row.out;
      const uint8_t* sh = g_row.shadeRow;
      for (int x = a; x < b; ++x) dst[x] = T[LevelOf(sh == kNoShade ? 16 : sh[x])][src()];
      return;
    }
    case 0x1B:
    case 0x1C: {
      dst = g_row.out;
      const uint16_t* t = T[Lh];
      for (int x = a; x < b; ++x) dst[x] = t[src()];
      return;
    }
    default:
      // No blitter: the span is transparent.
      if (!g_row.painter) Resolve(&s->next, a, b);
      return;
  }
}

void Blit(RowSpan* s, int a, int b) {
  const uint32_t mode = s->mode & 0xFFF;
  if (mode == 0x07) return BlitGlyph(s, a, b);
  if (mode == 0x15) return BlitRipple(s, a, b);
  const int skip = a - s->x;
  const uint8_t* src = s->src;
  if (mode <= 0x01 && ((mode == 0x00 && !(s->mode & 0x8000000)) || s->step == 0x10000)) {
    // An unscaled copy, or a scaled one walking its source one pixel per pixel.
    std::memcpy(g_row.out + a, src + 2 * intptr_t(skip), size_t(b - a) * 2);
    return;
  }
  if (mode <= 0x01) {
    // A scaled copy (the ground's rows, zoomed sprites): a pixel picked per pixel.
    gfx::KernCopyScaled(g_row.out + a, src, int64_t(s->frac >> 16) + int64_t(skip) * s->step, s->step, b - a);
    return;
  }
  if (Gfx_ModeIsScaled(s->mode)) {
    SrcS rd{src, int64_t(s->frac >> 16) + int64_t(skip) * s->step, s->step};
    BlitWith(s, a, b, rd);
  } else {
    BlitWith(s, a, b, SrcU{src + 2 * intptr_t(skip)});
  }
}

// Dead spans (wholly right of the interval in work) are unlinked from the row list so that
// later intervals of the row walk shorter lists; the unlinks are logged and undone after
// the row, so the lists stay as the span pass made them and the row pass can run again.
void Resolve(RowSpan** link, int L, int R) {
  const int base = g_row.sp;
  for (;;) {
    RowSpan* s = *link;
    if (s->length <= 0) {
      if (s->next) {
        link = &s->next;
        continue;
      }
      FillBackground(g_row.out, L, R);
      if (g_row.sp == base) return;
      const Pending& p = g_row.stack[--g_row.sp];
      link = p.link;
      L = p.L;
      R = p.R;
      continue;
    }
    if (s->x >= R) {
      if (!g_row.keep && g_row.logN < g_row.logCap) {
        if (g_row.log) g_row.log[g_row.logN++] = Unlink{link, s};
        *link = s->next;
      } else {
        link = &s->next;
      }
      continue;
    }
    const int e = s->x + s->length;
    if (s->x <= L) {
      if (e <= L) {
        link = &s->next;
      } else if (e >= R) {
        Blit(s, L, R);
        if (g_row.sp == base) return;
        const Pending& p = g_row.stack[--g_row.sp];
        link = p.link;
        L = p.L;
        R = p.R;
      } else {
        Blit(s, L, e);
        L = e;
        link = &s->next;
      }
    } else {
      if (e >= R) {
        Blit(s, s->x, R);
        R = s->x;
        link = &s->next;
      } else if (g_row.sp < g_row.cap) {
        g_row.stack[g_row.sp++] = Pending{&s->next, L, s->x};
        Blit(s, s->x, e);
        L = e;
        link = &s->next;
      } else {
        // Pending intervals are disjoint, so the stack cannot fill; stay safe regardless.
        Blit(s, s->x, e);
        Resolve(&s->next, e, R);
        R = s->x;
        link = &s->next;
      }
    }
  }
}

void UndoUnlinks() {
  while (g_row.logN > 0) {
    const Unlink& u = g_row.log[--g_row.logN];
    *u.link = u.old;
  }
}

void SetRow(int y) {
  DrawState& d = g_draw;
  g_row.out = reinterpret_cast<uint16_t*>(d.targetPixels + intptr_t(y) * d.targetPitch);
  g_row.target = g_row.out;
  g_row.scratch = d.scratchRow;
  g_row.shadeRow = d.shadeMap ? d.shadeMap + size_t(y) * size_t(d.screenW) : kNoShade;
}

// The mode numbers of the scaled modes, as bits: asked once per painted span, so not a call.
constexpr uint32_t kScaledModeBits = (1u << 0x01) | (1u << 0x03) | (1u << 0x05) | (1u << 0x09) | (1u << 0x0B) |
                                     (1u << 0x0D) | (1u << 0x12) | (1u << 0x14) | (1u << 0x19) | (1u << 0x1C);
inline bool ScaledModeNumber(uint32_t k) { return k < 32 && ((kScaledModeBits >> k) & 1); }

// Paints [a, b) of one span over what the row holds. The frame's bulk (copies, translucent,
// additive and subtractive sprites, tints and shadows, antialiased text) goes straight to the
// vector kernels; the rest through the blitter switch, which paints into g_row.out (set up by
// `setRow` first).
// The mode a span paints with when its source walks one pixel per pixel: a scaled span whose
// step is exactly 1.0 (a sprite drawn zoomed at its own size, as the world draws its characters)
// reads its source at the same pixels as its unscaled twin, since its start fraction stays
// below one pixel. Answers the twin, or -1 when the span must go through its scaled blitter.
inline int UnitStepMode(const RowSpan* r) {
  const uint32_t m = r->mode, k = m & 0xFFF;
  if (!(m & 0x8000000) && !ScaledModeNumber(k)) return int(k);
  if (r->step != 0x10000 || k == 0x07) return -1;
  switch (k) {
    case 0x01: return 0x00;
    case 0x03: return 0x02;
    case 0x05: return 0x04;
    case 0x09: return 0x08;
    case 0x0B: return 0x0A;
    case 0x1C: return 0x1B;
    default: return int(k);
  }
}

// A copy whose source runs backwards one pixel per pixel (a sprite mirrored at its own size):
// pixel i of the run takes source pixel -i.
inline void CopyMirrored(uint16_t* d, const uint8_t* src, int n) {
  for (int i = 0; i < n; ++i) d[i] = gfx::Load16(src - 2 * intptr_t(i));
}

template <class SetRowFn>
inline void PaintClipped(RowSpan* r, uint16_t* out, int a, int b, SetRowFn setRow) {
  const uint32_t m = r->mode;
  const int unit = UnitStepMode(r);
  if (unit < 0 && r->step == -0x10000 && (m & 0xFFF) <= 0x01) {
    // Mirrored at its own size: source pixel -(a - x) onwards, the start fraction below one.
    return CopyMirrored(out + a, r->src - 2 * intptr_t(a - r->x), b - a);
  }
  if (unit >= 0) {
    uint16_t* const d = out + a;
    const int n = b - a;
    auto src = [r, a] { return r->src + 2 * intptr_t(a - r->x); };  // modes with a pixel source
    const uint16_t colour = static_cast<uint16_t>(r->colour);
    switch (unit) {
      case 0x00:
        return gfx::KernCopy(d, src(), n);
      case 0x04:
      case 0x0F:
        return gfx::KernBlend(d, src(), d, n, LevelOf(r->colour));
      case 0x02:
        return gfx::KernHalf(d, src(), n, colour);
      case 0x06:
        return gfx::KernHalf(d, reinterpret_cast<const uint8_t*>(d), n, colour);
      case 0x08:
        return gfx::KernAdd(d, src(), d, n, (m & 0x20000000) ? LevelOf(r->colour) : 16);
      case 0x0A:
        return gfx::KernSub(d, src(), d, n, (m & 0x20000000) ? LevelOf(r->colour) : 16);
      case 0x10:
        return gfx::KernColourOver(d, d, n, colour, LevelOf(r->colour >> 16));
      case 0x1B:
        return gfx::KernScale(d, src(), n, LevelOf(r->colour >> 16));
      case 0x07:
        if (!(m & 0x20080000)) return gfx::KernGlyphAA(d, r->src, (a - r->x) + r->step, n, colour);
        break;
      default:
        break;
    }
  }
  if ((m & 0xFFF) <= 0x01) {
    // A scaled copy (the ground's rows, zoomed sprites; the others went above) reads nothing of
    // the row's state: straight to its kernel.
    return gfx::KernCopyScaled(out + a, r->src, int64_t(r->frac >> 16) + int64_t(a - r->x) * r->step, r->step,
                               b - a);
  }
  setRow();
  Blit(r, a, b);
}

// The span's part inside [x1, x2), as [*a, *b); false when nothing of it is (an empty span's
// length of 0 or less leaves nothing either).
inline bool ClipSpan(const RowSpan* r, int x1, int x2, int* a, int* b) {
  const int x = r->x, e = x + r->length;
  *a = x < x1 ? x1 : x;
  *b = e > x2 ? x2 : e;
  return *a < *b;
}

// Paints the row back to front when every span of it blends pixel by pixel with what lies
// directly behind it: each span is blitted once over the row, instead of every blend walking
// the rest of the list to resolve its background (quadratic in rows full of glyphs). `order`
// holds the row's spans frontmost first. Ripples (which shift their resolved background) and
// spans that skip their own entry's spans keep the front-to-back walk, and so does a fill
// word with two different halves, which lays its pattern by where each uncovered interval
// starts. Answers false when the row must be walked.
template <class Order>
bool PaintRow(const Order& order, size_t n, int x1, int x2) {
  const uint32_t w = g_draw.fillWord;
  if (w != 0x87654321u && (w >> 16) != (w & 0xFFFF)) return false;
  size_t i = 0;
  bool covered = false;
  for (; i < n; ++i) {
    const RowSpan* s = order(i);
    const uint32_t mode = s->mode & 0xFFF;
    if (mode == 0x15 || (s->mode & 0x10000)) return false;
    // A copy span over the whole row hides everything behind it, the fill included.
    if (mode <= 0x01 && s->length > 0 && s->x <= x1 && s->x + s->length >= x2) {
      covered = true;
      ++i;
      break;
    }
  }
  if (!covered) FillBackground(g_row.out, x1, x2);
  g_row.painter = true;
  while (i-- > 0) {
    RowSpan* r = order(i);
    int a, b;
    if (ClipSpan(r, x1, x2, &a, &b)) PaintClipped(r, g_row.out, a, b, [] {});
  }
  g_row.painter = false;
  return true;
}

// Resolves one screen row from its list. The row's spans lie scattered through the span
// area; when the free space above the span write position can hold them, the list is first
// copied there as one contiguous run, so the walks over it stay in cache, and the copy is
// discarded afterwards. Otherwise the list itself is walked and its unlinks are undone.
void WalkRow(int y, int x1, int x2) {
  DrawState& d = g_draw;
  size_t n = 0;
  for (const RowSpan* s = d.rowHeadA[y]; s; s = s->next) ++n;
  const size_t room = size_t(d.spanHardEnd - d.spanPos) / sizeof(RowSpan);
  if (n > 1 && n <= room) {
    RowSpan* copy = reinterpret_cast<RowSpan*>(d.spanPos);
    size_t i = 0;
    for (const RowSpan* s = d.rowHeadA[y]; s; s = s->next, ++i) {
      copy[i] = *s;
      copy[i].next = i + 1 < n ? &copy[i + 1] : nullptr;
    }
    RowSpan* head = copy;
    const int savedCap = g_row.logCap;
    g_row.logCap = INT32_MAX;  // unlinks inside the copy need no undo
    g_row.log = nullptr;
    Resolve(&head, x1, x2);
    g_row.logCap = savedCap;
    g_row.log = static_cast<Unlink*>(d.unlinkLog);
    g_row.logN = 0;
    return;
  }
  Resolve(&d.rowHeadA[y], x1, x2);
  UndoUnlinks();
}

// Resolves a row from its list: gathers the list (frontmost first) and paints it back to front
// when it may be, else walks it.
void ResolveRowFromList(int y, int x1, int x2) {
  DrawState& d = g_draw;
  RowSpan** order = reinterpret_cast<RowSpan**>(d.spanPos);
  const size_t cap = size_t(d.spanHardEnd - d.spanPos) / sizeof(RowSpan*);
  size_t n = 0;
  const RowSpan* s = d.rowHeadA[y];
  for (; s && s->next && n < cap; s = s->next) order[n++] = const_cast<RowSpan*>(s);
  if (s && !s->next && PaintRow([order](size_t i) { return order[i]; }, n, x1, x2)) return;
  WalkRow(y, x1, x2);
}

constexpr size_t kSpanAhead = 12;
constexpr size_t kSourceAhead = 4;

inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  // The compiler drops a prefetch built-in whose address it sees no other use of. The address
  // goes in a register, as the prefetch reads nothing: a null one is harmless.
  asm volatile("prefetcht0 (%0)" : : "r"(p));
#else
  __builtin_prefetch(p);
#endif
}

// A span's source: a row of a sprite or of the ground texture, which every span leaves for
// another, so the hardware's prefetch never learns the walk. All of its lines are asked for
// (up to a cap) when `whole`, else the first; a span read backwards (mirrored) reads down.
inline void PrefetchSource(const RowSpan* s, bool whole) {
  const uint8_t* p = s->src;
  if (p == nullptr) return;
  Prefetch(p);
  if (!whole) return;
  constexpr int64_t kMaxLines = 16;
  const int64_t step = s->step;
  int64_t lines = ((int64_t(s->length) * (step < 0 ? -step : step)) >> 21) + 1;  // 32 pixels a line
  if (lines > kMaxLines) lines = kMaxLines;
  // Lines past the source's ends are only asked for, never read: the addresses are worked out
  // as numbers, not as pointers into the source.
  const intptr_t stride = step < 0 ? -64 : 64;
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  for (int64_t k = 1; k <= lines; ++k) Prefetch(reinterpret_cast<const void*>(at + uintptr_t(k * stride)));
}

// The texture row a ground row reads: the lines from its first piece's source on, up to the
// row's end, and from the row's start as far as the stretch wraps (up to a cap).
inline void PrefetchGround(const GroundRecord& g) {
  constexpr int64_t kMaxLines = 16;
  const uintptr_t row = reinterpret_cast<uintptr_t>(g.pixels);
  const int64_t texW = g.textureWidth;
  int64_t texels = (int64_t(g.width) * g.inverse >> 16) + 1;  // texture pixels the stretch reads
  int64_t from = g.t;
  int64_t lines = 0;
  while (texels > 0 && lines < kMaxLines) {
    const int64_t take = texels < texW - from ? texels : texW - from;
    const uintptr_t first = (row + uintptr_t(2 * from)) & ~uintptr_t(63);
    const uintptr_t last = row + uintptr_t(2 * (from + take) - 1);
    for (uintptr_t p = first; p <= last && lines < kMaxLines; p += 64, ++lines)
      Prefetch(reinterpret_cast<const void*>(p));
    texels -= take;
    from = 0;
    if (take == texW) break;  // the whole row is asked for
  }
}

// Unscaled antialiased glyph spans (not the hard mask, not the half tint).
inline bool IsGlyphAA(uint32_t mode) { return (mode & (0x8000FFFu | 0x20080000u)) == 0x07; }

inline uint16_t* TargetRow(uint8_t* target, intptr_t pitch, int y) {
  return reinterpret_cast<uint16_t*>(target + intptr_t(y) * pitch);
}

class GlyphBatch {
 public:
  void Add(uint16_t* dst, const uint8_t* cells, int firstCell, int n, uint16_t colour, int rows = 1,
           int stride = 0, intptr_t pitch = 0) {
    if (n_ && colour != colour_) Flush();
    items_[n_++] = gfx::GlyphItem{dst, cells, firstCell, n, rows, stride, pitch};
    colour_ = colour;
    if (n_ == kItems) Flush();
  }
  void Flush() {
    if (!n_) return;
    gfx::KernGlyphBatch(items_, n_, colour_);
    n_ = 0;
  }

 private:
  // A line of text fits, so its glyphs side by side reach the kernel together.
  static constexpr int kItems = 128;
  gfx::GlyphItem items_[kItems];
  int n_ = 0;
  uint16_t colour_ = 0;
};

// The target lines of n pixels at d, `ahead` bytes on (a few rows down): a sprite's rows lie a
// row of the frame apart, which the hardware's prefetch does not follow, and a frame larger than
// the core's cache has them in far caches. The addresses are only asked for, never read.
inline void PrefetchTarget(const uint16_t* d, intptr_t ahead, int n) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(d) + uintptr_t(ahead);
  const uintptr_t last = at + uintptr_t(2 * n - 1);
  for (uintptr_t p = at & ~uintptr_t(63); p <= last; p += 64) Prefetch(reinterpret_cast<const void*>(p));
}
constexpr int kTargetRowsAhead = 4;

// Paints the spans of a sprite logged as one entry (log index i) on the rows painted from the
// log. The plain copies and level blends that most sprites are go straight to their kernels,
// chosen once for the sprite; their spans need no clipping when the sprite's box lies inside.
void PaintSprite(const SpriteRecord& rec, uint32_t i, const uint32_t* from, uint8_t* target, intptr_t pitch,
                 int x1, int x2) {
  const RowSpan proto{0, 0, nullptr, 0x10000, rec.mode, nullptr, rec.colour, 0, nullptr};
  const int unit = (rec.flags & kSpriteAlpha) ? -1 : UnitStepMode(&proto);
  const bool inside = rec.x1 >= x1 && rec.x2 <= x2;
  const intptr_t ahead = kTargetRowsAhead * pitch;
  if (inside && unit == 0x00) {
    return Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t* src, const uint8_t*) {
      uint16_t* const d = TargetRow(target, pitch, row) + x;
      PrefetchTarget(d, ahead, len);
      if (i >= from[row]) gfx::KernCopy(d, src, len);
    });
  }
  if (inside && (unit == 0x04 || unit == 0x0F)) {
    const int k = LevelOf(rec.colour);
    return Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t* src, const uint8_t*) {
      uint16_t* const d = TargetRow(target, pitch, row) + x;
      PrefetchTarget(d, ahead, len);
      if (i < from[row]) return;
      gfx::KernBlend(d, src, d, len, k);
    });
  }
  Gfx_ForEachSpriteSpan(rec, [&](int row, int x, int len, const uint8_t* src, const uint8_t* alpha) {
    if (i < from[row]) return;
    RowSpan t{x, len, src, 0x10000, rec.mode, nullptr, rec.colour, 0, alpha};
    int a, b;
    if (ClipSpan(&t, x1, x2, &a, &b)) PaintClipped(&t, TargetRow(target, pitch, row), a, b, [row] { SetRow(row); });
  });
}

// Paints the pieces of a ground row logged as one entry (see GroundRecord) on row y, each as
// its span would be painted. The copies that most ground is go to the row kernel together: the
// pieces inside the clip still lie side by side.
void PaintGround(const GroundRecord& g, uint16_t* out, int y, int x1, int x2) {
  if ((g.mode & 0xFFF) <= 0x01) {
    constexpr int kBatch = 64;
    gfx::ScaledPiece batch[kBatch];
    int k = 0;
    const int32_t step = g.inverse;
    Gfx_ForEachKeptGroundPiece(g, [&](int x, int len, const uint16_t* src) {
      const int a = x < x1 ? x1 : x, b = x + len > x2 ? x2 : x + len;
      if (a < b) {
        batch[k++] = gfx::ScaledPiece{out + a, reinterpret_cast<const uint8_t*>(src), int64_t(a - x) * step, b - a};
        if (k == kBatch) {
          gfx::KernCopyScaledRow(batch, k, step);
          k = 0;
        }
      }
      return true;
    });
    gfx::KernCopyScaledRow(batch, k, step);
    return;
  }
  Gfx_ForEachKeptGroundPiece(g, [&](int x, int len, const uint16_t* src) {
    RowSpan t{x, len, reinterpret_cast<const uint8_t*>(src), g.inverse, g.mode, nullptr, g.colour, 0, nullptr};
    int a, b;
    if (ClipSpan(&t, x1, x2, &a, &b)) PaintClipped(&t, out, a, b, [y] { SetRow(y); });
    return true;
  });
}

// ---- rows kept from the last render (see DrawState::keptMark) ----

// Columns of the cover sets: one bit for every 1 << shift pixels of the screen's width.
int CoverShift(int width) {
  int shift = 0;
  while (((width - 1) >> shift) >= 64) ++shift;
  return shift;
}

// Notes [a, b) of rows [r0, r1] as drawn over.
inline void CoverColumns(uint64_t* columns, int shift, int r0, int r1, int a, int b) {
  const DrawState& d = g_draw;
  if (a < 0) a = 0;
  if (b > d.screenW) b = d.screenW;
  if (r0 < 0) r0 = 0;
  if (r1 >= d.screenH) r1 = d.screenH - 1;
  if (a >= b || r0 > r1) return;
  const int c0 = a >> shift, c1 = (b - 1) >> shift;
  const uint64_t bits = (c1 >= 63 ? ~uint64_t(0) : (uint64_t(1) << (c1 + 1)) - 1) & ~((uint64_t(1) << c0) - 1);
  for (int r = r0; r <= r1; ++r) columns[r] |= bits;
}

inline bool RowKept(const uint64_t* rows, int y) { return (rows[y >> 6] >> (y & 63)) & 1; }

// Whether two ground rows paint the same pixels (the pieces' places in the frame's store aside).
bool SameGround(const GroundRecord& a, const GroundRecord& b) {
  return a.pixels == b.pixels && a.x == b.x && a.width == b.width && a.t == b.t && a.textureWidth == b.textureWidth &&
         a.scale == b.scale && a.inverse == b.inverse && a.mode == b.mode && a.colour == b.colour;
}

// Calls fn(a, b) for the stretches of [x1, x2) under the columns of `covered`, left to right.
template <class Fn>
inline void ForEachCovered(uint64_t covered, int shift, int x1, int x2, Fn&& fn) {
  while (covered != 0) {
    const int c0 = __builtin_ctzll(covered);
    const uint64_t gap = ~(covered >> c0);
    const int c1 = c0 + (gap == 0 ? 64 - c0 : __builtin_ctzll(gap));
    const int a = std::max(x1, c0 << shift), b = std::min(x2, c1 << shift);
    if (a < b) fn(a, b);
    covered = c1 >= 64 ? 0 : covered & ~((uint64_t(1) << c1) - 1);
  }
}

// Paints the plain ground row y, the cover of a row the target shows it on already but for the
// columns of `covered` (all of them when the target is not known). The ground image keeps the
// row once it stays put for a render, so those columns are copied from it rather than walked
// through the texture again; a ground that moves is painted straight into the target.
void PaintKeptGround(const GroundRecord& g, uint16_t* out, int y, int x1, int x2, uint64_t covered, int shift) {
  DrawState& d = g_draw;
  // Only the ground's own stretch: copies after it on the row cover the rest.
  x1 = std::max(x1, g.x);
  x2 = int(std::min<int64_t>(x2, int64_t(g.x) + g.width));
  uint16_t* const image = d.groundImage ? d.groundImage + size_t(y) * size_t(d.screenW) : nullptr;
  const bool held = image && RowKept(d.imageRows, y);
  if (!held) {
    if (covered == ~uint64_t(0)) return PaintGround(g, out, y, x1, x2);
    if (!image) return ForEachCovered(covered, shift, x1, x2, [&](int a, int b) { PaintGround(g, out, y, a, b); });
    PaintGround(g, image, y, x1, x2);
    d.imageRows[y >> 6] |= uint64_t(1) << (y & 63);
  }
  const auto copy = [&](int a, int b) { gfx::KernCopy(out + a, reinterpret_cast<const uint8_t*>(image + a), b - a); };
  if (covered == ~uint64_t(0)) return copy(x1, x2);
  ForEachCovered(covered, shift, x1, x2, copy);
}

// Paints the spans of a zoomed sprite logged as one entry (log index i) on the rows painted
// from the log: its kept spans moved to its place. Scaled copies, most zoomed sprites, go
// straight to their kernel when the sprite lies inside the painted stretch.
void PaintZoomed(const ZoomRecord& rec, uint32_t i, const uint32_t* from, uint8_t* target, intptr_t pitch, int x1,
                 int x2) {
  const KeptSpan* const z = rec.spans;
  const uint32_t n = rec.count;
  const int64_t step = rec.step;
  if (rec.x1 >= x1 && rec.x2 <= x2 && (rec.mode & 0xFFF) <= 0x01 && (rec.mode & 0x8000000) && step != 0x10000 &&
      step != -0x10000) {
    // The sprite's rows go to the kernel together, which sets the step up once for them: its
    // kept spans themselves when every row it reaches is painted from this entry on.
    bool whole = true;
    for (int row = rec.y1; row <= rec.y2; ++row) whole &= i >= from[row];
    if (whole) return gfx::KernCopyScaledKept(target, pitch, rec.x, rec.y, z, int(n), rec.step);
    constexpr uint32_t kBatch = 64;
    gfx::ScaledPiece batch[kBatch];
    uint32_t m = 0;
    for (uint32_t k = 0; k < n; ++k) {
      const KeptSpan& s = z[k];
      const int row = rec.y + s.dy;
      if (i < from[row]) continue;
      batch[m++] = gfx::ScaledPiece{TargetRow(target, pitch, row) + (rec.x + s.dx), s.src, int64_t(s.frac >> 16),
                                    s.length};
      if (m == kBatch) {
        gfx::KernCopyScaledSpans(batch, int(m), rec.step);
        m = 0;
      }
    }
    gfx::KernCopyScaledSpans(batch, int(m), rec.step);
    return;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const KeptSpan& s = z[k];
    const int row = rec.y + s.dy;
    if (i < from[row]) continue;
    RowSpan t{rec.x + s.dx, s.length, s.src, rec.step, rec.mode, nullptr, rec.colour, s.frac, nullptr};
    int a, b;
    if (ClipSpan(&t, x1, x2, &a, &b)) PaintClipped(&t, TargetRow(target, pitch, row), a, b, [row] { SetRow(row); });
  }
}

// The row pass from the push log. Rows whose spans all blend with what lies directly behind
// them are painted back to front in push order, so the span area is read as it was written;
// the others are resolved from their lists afterwards. Each row is planned first: filled when
// no span copies over all of it, and only the spans from the newest such copy on are painted.
void RenderFromLog(int x1, int y1, int x2, int y2) {
  DrawState& d = g_draw;
  const uint32_t w = d.fillWord;
  const bool fillPaints = w == 0x87654321u || (w >> 16) == (w & 0xFFFF);
  // Per row, the first log index to paint; rows outside the clip and rows to walk get none.
  constexpr uint32_t kNone = UINT32_MAX;
  uint32_t* const from = d.rowFrom;
  const RowPushes* const info = d.rowPushes;
  for (int y = 0; y < d.screenH; ++y) {
    from[y] = kNone;
    if (y < y1 || y >= y2) continue;
    const RowPushes& r = info[y];
    const RowSpan* head = d.rowHeadA[y];
    // A row whose newest pushes wait in the log gets them as its head when they are linked.
    const bool headOk = Gfx_RowWaits(d.waitingRows, y) || (r.newest == 0 ? head == d.rowSentinel
                                                 : reinterpret_cast<const RowSpan*>(d.buffer + r.newest - 1) == head);
    if (!fillPaints || !headOk || r.noPaint > r.cover) continue;
    if (r.cover) {
      from[y] = r.cover - 1;
    } else {
      from[y] = 0;
      SetRow(y);
      FillBackground(g_row.out, x1, x2);
    }
  }
  g_row.painter = true;
  const size_t n = d.pushN;
  const uint64_t* const log = d.pushLog;
  uint8_t* const base = d.buffer;
  uint8_t* const target = d.targetPixels;
  const intptr_t pitch = d.targetPitch;
  // Rows whose cover is a plain ground: kept for the next render, and painted again only where
  // they were drawn over when the target still shows the same ground from the last.
  const bool track = d.targetMark != 0;
  const int shift = CoverShift(d.screenW);
  uint64_t* const lastCovered = d.coveredColumns + (d.coveredLast ? kMaxScreenSide : 0);
  uint64_t* const covered = d.coveredColumns + (d.coveredLast ? 0 : kMaxScreenSide);
  if (track) {
    const int clip[4] = {x1, y1, x2, y2};
    const bool sameScreen = d.keptW == d.screenW && d.keptH == d.screenH && std::equal(clip, clip + 4, d.keptClip) &&
                            d.keptTextureWrites == d.textureWrites;
    const bool follows = sameScreen && d.keptMark != 0 && d.targetMark == d.keptMark + 1 &&
                         d.keptTarget == target && d.keptPitch == pitch;
    // The ground image is sized by the screen; its rows hold what the last renders painted there.
    if (d.groundImageW != d.screenW || d.groundImageH != d.screenH) Gfx_SizeGroundImage();
    if (!sameScreen) std::memset(d.imageRows, 0, sizeof d.imageRows);
    for (int y = 0; y < d.screenH; ++y) {
      const uint64_t bit = uint64_t(1) << (y & 63);
      bool ground = false;
      if (from[y] != kNone && info[y].cover == from[y] + 1) {
        const uint64_t c = log[from[y]];
        if (PushLogRun(c) == kLogGround && PushLogRow(c) == y) {
          const GroundRecord& g = d.groundRecords[PushLogStride(c)];
          if ((g.mode & 0xFFF) <= 0x01) {
            ground = true;
            const bool same = RowKept(d.keptRows, y) && SameGround(d.keptGround[y], g);
            if (!same) d.imageRows[y >> 6] &= ~bit;
            if (!same || !follows) lastCovered[y] = ~uint64_t(0);
            d.keptGround[y] = g;
          }
        }
      }
      if (ground) {
        d.keptRows[y >> 6] |= bit;
      } else {
        d.keptRows[y >> 6] &= ~bit;
        d.imageRows[y >> 6] &= ~bit;
      }
      covered[y] = 0;
    }
  } else if (d.keptTarget == target) {
    d.keptMark = 0;  // drawn without a mark: what it holds is no longer known
  }
  // Antialiased glyph spans of one colour, the bulk of any text, are gathered and painted
  // together; the batch is painted before any other span, so the order holds.
  GlyphBatch glyphs;
  int latestY = -1;
  uint32_t latestRun = 0, latest = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t entry = log[i];
    const int y = PushLogRow(entry);
    RowSpan* s = reinterpret_cast<RowSpan*>(base + uint32_t(entry));
    // The span area was written long before and has left the nearer caches. The spans a few
    // entries on are asked for now: mostly just above, a glyph's rows apart for glyphs.
    // A sprite's entry has no span written; its record and its first run are asked for instead.
    if (i + kSpanAhead < n) {
      const uint64_t ahead = log[i + kSpanAhead];
      const uint32_t aheadRun = PushLogRun(ahead);
      Prefetch(aheadRun == kLogSprite   ? static_cast<const void*>(&d.spriteRecords[PushLogStride(ahead)])
               : aheadRun == kLogGround ? static_cast<const void*>(&d.groundRecords[PushLogStride(ahead)])
               : aheadRun == kLogZoomed ? static_cast<const void*>(&d.zoomRecords[PushLogStride(ahead)])
                                        : base + uint32_t(ahead));
    }
    // The pixels a span reads (a sprite's, the ground texture's row) come from far caches: the
    // first line of a span a few entries on is asked for now, and the lines after it follow
    // the walk through it.
    if (i + kSourceAhead < n) {
      const uint64_t ahead = log[i + kSourceAhead];
      const uint32_t aheadRun = PushLogRun(ahead);
      if (aheadRun == kLogSprite) {
        Prefetch(d.spriteRecords[PushLogStride(ahead)].run);
      } else if (aheadRun == kLogGround) {
        // A kept row held by the ground image does not read the texture.
        const int aheadY = PushLogRow(ahead);
        if (!track || !RowKept(d.imageRows, aheadY) || i + kSourceAhead != from[aheadY])
          PrefetchGround(d.groundRecords[PushLogStride(ahead)]);
      } else if (aheadRun == kLogZoomed) {
        Prefetch(d.zoomRecords[PushLogStride(ahead)].spans);
      } else {
        PrefetchSource(reinterpret_cast<const RowSpan*>(base + uint32_t(ahead)), PushLogRun(ahead) == 0);
      }
    }
    const uint32_t run = PushLogRun(entry);
    int a, b;
    if (run == kLogSprite) {
      // A sprite, cut into spans row by row as they are painted.
      glyphs.Flush();
      const SpriteRecord& rec = d.spriteRecords[PushLogStride(entry)];
      if (track) CoverColumns(covered, shift, rec.y1, rec.y2 - 1, rec.x1, rec.x2);
      PaintSprite(rec, uint32_t(i), from, target, pitch, x1, x2);
      continue;
    }
    if (run == kLogGround) {
      // A row of the ground, from the pieces its count kept.
      if (i < from[y]) continue;
      glyphs.Flush();
      const GroundRecord& g = d.groundRecords[PushLogStride(entry)];
      uint16_t* const out = TargetRow(target, pitch, y);
      if (track && i == from[y] && RowKept(d.keptRows, y)) {
        PaintKeptGround(g, out, y, x1, x2, lastCovered[y], shift);
      } else {
        PaintGround(g, out, y, x1, x2);
        if (track) CoverColumns(covered, shift, y, y, g.x, g.x + g.width);
      }
      continue;
    }
    if (run == kLogZoomed) {
      glyphs.Flush();
      const ZoomRecord& rec = d.zoomRecords[PushLogStride(entry)];
      if (track) CoverColumns(covered, shift, rec.y1, rec.y2, rec.x1, rec.x2 + 1);
      PaintZoomed(rec, uint32_t(i), from, target, pitch, x1, x2);
      continue;
    }
    if (run > 1) {
      // The rows of a glyph, from their first span alone: the same place, width, mode and
      // colour on rows y on, the sources a stride apart. All of them come at this point of the
      // log on their rows.
      if (ClipSpan(s, x1, x2, &a, &b)) {
        if (track) CoverColumns(covered, shift, y, y + int(run) - 1, a, b);
        const size_t stride = PushLogStride(entry);
        const int first = (a - s->x) + s->step;
        const uint16_t colour = static_cast<uint16_t>(s->colour);
        const bool aa = IsGlyphAA(s->mode);
        // The rows' latest start; a line of text asks it for the same rows glyph after glyph.
        if (y != latestY || run != latestRun) {
          latest = 0;
          for (uint32_t k = 0; k < run; ++k) latest = std::max(latest, from[y + int(k)]);
          latestY = y;
          latestRun = run;
        }
        if (aa && i >= latest) {
          // Every row of it is painted here: the glyph goes over as one item.
          glyphs.Add(TargetRow(target, pitch, y) + a, s->src, first, b - a, colour, int(run), int(stride),
                     pitch / 2);
        } else {
          if (!aa) glyphs.Flush();
          for (uint32_t k = 0; k < run; ++k) {
            const int row = y + int(k);
            if (i < from[row]) continue;
            uint16_t* out = TargetRow(target, pitch, row);
            if (aa) {
              glyphs.Add(out + a, s->src + k * stride, first, b - a, colour);
            } else {
              RowSpan t = *s;
              t.src = s->src + k * stride;
              PaintClipped(&t, out, a, b, [row] { SetRow(row); });
            }
          }
        }
      }
      continue;
    }
    if (i < from[y] || !ClipSpan(s, x1, x2, &a, &b)) continue;
    if (track) CoverColumns(covered, shift, y, y, a, b);
    uint16_t* out = TargetRow(target, pitch, y);
    if (IsGlyphAA(s->mode)) {
      glyphs.Add(out + a, s->src, (a - s->x) + s->step, b - a, static_cast<uint16_t>(s->colour));
      continue;
    }
    glyphs.Flush();
    PaintClipped(s, out, a, b, [y] { SetRow(y); });
  }
  glyphs.Flush();
  g_row.painter = false;
  bool linked = false;
  for (int y = y1; y < y2; ++y) {
    if (from[y] != kNone) continue;
    if (!linked) {
      Gfx_LinkRowLists();
      linked = true;
    }
    SetRow(y);
    ResolveRowFromList(y, x1, x2);
  }
  if (track) {
    d.keptMark = d.targetMark;
    d.keptTarget = target;
    d.keptPitch = int(pitch);
    d.keptClip[0] = x1;
    d.keptClip[1] = y1;
    d.keptClip[2] = x2;
    d.keptClip[3] = y2;
    d.keptW = d.screenW;
    d.keptH = d.screenH;
    d.keptTextureWrites = d.textureWrites;
    d.coveredLast ^= 1;
  }
}

using Generator = void (*)(const DrawListEntry*, uint32_t);

constexpr uint8_t kTableA[16] = {0, 1, 2, 3, 4, 5, 0, 0, 6, 6, 0x11, 0x12, 0x10, 0x10, 0x13, 0x14};
constexpr uint8_t kTableB[16] = {0, 0x0A, 8, 0x0C, 0, 0x0B, 9, 0x0D, 0, 0, 0, 0x15, 0, 0, 0, 0x15};

inline uint32_t Low16(uint32_t f, uint32_t m) { return (f & 0xFFFF0000u) | m; }
inline uint32_t Low12(uint32_t f, uint32_t m) { return (f & 0xFFFFF000u) | m; }

void Generic(const DrawListEntry* e, uint32_t mode) {
  if (mode & 0x10000) return Gfx_SpansSilhouette(e, mode);
  if (mode & 0x400000) return Gfx_SpansWave(e, mode);
  if (mode & 0x200000) return Gfx_SpansStencil(e, mode);
  if (mode & 0x8000) return Gfx_SpansAlpha(e, Low16(mode, 0x16));
  Gfx_SpansPlain(e, mode);
}

void ZoomFamily(const DrawListEntry* e, uint32_t mode) {
  if (mode & 0x10000) return Gfx_SpansSilhouetteZoomed(e, mode);
  Gfx_SpansZoomed(e, mode);
}

void SpanEntry(const DrawListEntry* e) {
  const uint32_t f = e->flags;
  const bool zoom = (f & 0x8000000) != 0;
  if (f & 0x880000) return Gfx_SpansGlyph(e, Low16(f, 7) & ~0x800000u);
  if (f & 0x1000) {
    if (zoom) return Gfx_SpansZoomed(e, Low16(f, 0x1C));
    return Gfx_SpansPlain(e, Low16(f, 0x1B));
  }
  if (f & 0x100000) {
    const uint32_t mode = Low12(f, 0x18 + ((f & 0x8000) ? 1 : 0));
    if (f & 0x4000) return Gfx_ProjectSpans(e, mode);
    if (zoom) return Gfx_SpansZoomed(e, mode);
    return Gfx_SpansPlain(e, mode);
  }
  if (f & 0x4000) {
    uint32_t mode = (f & 0x6000000) ? Low12(f, kTableB[4 + ((f >> 25) & 3)])
                                    : Low12(f, kTableA[((f >> 27) & 0xF) | 1]);
    return Gfx_ProjectSpans(e, mode);
  }
  if (f & 0x6000000) {
    const uint32_t mode = Low16(f, kTableB[(f >> 25) & 0xF]);
    return zoom ? ZoomFamily(e, mode) : Generic(e, mode);
  }
  if (f & 0x20000) return Generic(e, Low16(f, 0x0E));
  const uint32_t mode = Low12(f, kTableA[(f >> 27) & 0xF]);
  return zoom ? ZoomFamily(e, mode) : Generic(e, mode);
}

}  // namespace

bool Gfx_ModeIsScaled(uint32_t modeWord) {
  // Spans of zoomed entries always carry their step: a zoomed entry that lands on a mode
  // without a scaled twin (a shade sprite, or copy through the table's gaps) must still walk
  // its source by the step, or it would read past the end of its run.
  if (modeWord & 0x8000000) return true;
  return ScaledModeNumber(modeWord & 0xFFF);
}

intptr_t Gfx_DrawListFreeBytes() {
  if (!g_draw.buffer) return 0;
  return (g_draw.buffer + g_draw.listBytes) - g_draw.spanPos;
}

void Gfx_RenderDrawListScreen() {
  DrawState& d = g_draw;
  if (!d.buffer) return;
  const uint32_t hp = d.highestPlane < kDrawPlanes ? d.highestPlane : kDrawPlanes - 1;
  uint8_t* const nominalEnd = d.buffer + d.listBytes;
  Gfx_BeginSpanPass();
  for (uint32_t p = 0; p <= hp; ++p) {
    for (DrawListEntry* e = d.planeHead[p]; e;) {
      DrawListEntry* next = e->next;
      if (reinterpret_cast<uint8_t*>(e) <= d.spanPos || nominalEnd - d.spanPos <= intptr_t(kDrawReserveBytes)) {
        Gfx_EndSpanPass();
        return;
      }
      SpanEntry(e);
      e = next;
    }
  }
  Gfx_EndSpanPass();
}

void Gfx_RespanDrawList(DrawEntrySkip skip, void* context) {
  DrawState& d = g_draw;
  if (!d.buffer) return;
  Gfx_ResetSpans();
  const uint32_t hp = d.highestPlane < kDrawPlanes ? d.highestPlane : kDrawPlanes - 1;
  uint8_t* const nominalEnd = d.buffer + d.listBytes;
  Gfx_BeginSpanPass();
  for (uint32_t p = 0; p <= hp; ++p)
    for (DrawListEntry* e = d.planeHead[p]; e != nullptr; e = e->next) {
      if (reinterpret_cast<uint8_t*>(e) <= d.spanPos || nominalEnd - d.spanPos <= intptr_t(kDrawReserveBytes)) {
        Gfx_EndSpanPass();
        return;
      }
      if (skip == nullptr || !skip(e, context)) SpanEntry(e);
    }
  Gfx_EndSpanPass();
}

void Gfx_SpanLateEntries(int plane, const DrawListEntry* after) {
  DrawState& d = g_draw;
  if (!d.buffer || plane < 0 || plane >= int(kDrawPlanes)) return;
  uint8_t* const nominalEnd = d.buffer + d.listBytes;
  Gfx_BeginSpanPass();
  for (DrawListEntry* e = after != nullptr ? after->next : d.planeHead[plane]; e != nullptr; e = e->next) {
    if (reinterpret_cast<uint8_t*>(e) <= d.spanPos || nominalEnd - d.spanPos <= intptr_t(kDrawReserveBytes)) break;
    SpanEntry(e);
  }
  Gfx_EndSpanPass();
}

intptr_t Gfx_RenderDrawListAlt() {
  DrawState& d = g_draw;
  if (!d.buffer) return 0;
  g_row.keep = false;
  g_row.painter = false;
  g_row.glyphColour = -1;
  g_row.owner = nullptr;
  g_row.depth = 0;
  g_row.sp = 0;
  if (!d.targetPixels || (d.targetPitch & 1)) return Gfx_DrawListFreeBytes();
  g_row.stack = static_cast<Pending*>(d.pendingStack);
  g_row.cap = d.pendingCap;
  g_row.log = static_cast<Unlink*>(d.unlinkLog);
  g_row.logCap = d.unlinkCap;
  g_row.logN = 0;
  const int x1 = d.clipX1 < 0 ? 0 : d.clipX1;
  const int x2 = d.clipX2 > d.screenW ? d.screenW : d.clipX2;
  const int y1 = d.clipY1 < 0 ? 0 : d.clipY1;
  const int y2 = d.clipY2 > d.screenH ? d.screenH : d.clipY2;
  if (x2 <= x1 || y2 <= y1) return Gfx_DrawListFreeBytes();
  if (d.pushLogValid) {
    RenderFromLog(x1, y1, x2, y2);
  } else {
    d.keptMark = 0;  // rows resolved from their lists are not kept
    Gfx_LinkRowLists();
    for (int y = y1; y < y2; ++y) {
      SetRow(y);
      ResolveRowFromList(y, x1, x2);
    }
  }
  g_row.out = g_row.scratch = g_row.target = nullptr;
  return Gfx_DrawListFreeBytes();
}

intptr_t Gfx_RenderDrawListTo() {
  Gfx_RenderDrawListScreen();
  return Gfx_RenderDrawListAlt();
}

void Gfx_UpdateShadeMap(int n) {
  DrawState& d = g_draw;
  if (n >= 0) {
    if (d.shadeSkip != 0) {
      --d.shadeSkip;
      return;
    }
    d.shadeSkip = n;
  }
  g_row.keep = false;
  if (!d.shadeMap || !d.buffer) return;
  static const uint8_t* const kClamp = [] {
    static uint8_t t[256];
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i <= 16 ? i : (i <= 33 ? 16 : 0));
    return t;
  }();
  const int W = d.screenW;
  const int y1 = d.shadeY1 < 0 ? 0 : d.shadeY1;
  const int y2 = d.shadeY2 > d.screenH ? d.screenH : d.shadeY2;
  int fillW = d.shadeX2 - d.shadeX1;
  if (fillW > W) fillW = W;
  // The map is too big to stay in cache from one pass to the next, and most of its rows still
  // hold the base level the last pass laid: only the rows whose spans lit them are laid again.
  const bool leftKnown = d.shadeLeftValid && d.shadeLeftMap == d.shadeMap && d.shadeLeftY1 == y1 &&
                         d.shadeLeftY2 == y2 && d.shadeLeftFillW == fillW && d.shadeLeftBase == d.shadeBase &&
                         d.shadeLeftW == W;
  for (int y = y1; y < y2; ++y) {
    uint8_t* row = d.shadeMap + size_t(y) * size_t(W);
    uint64_t& litWord = d.shadeLitRows[y >> 6];
    const uint64_t litBit = uint64_t(1) << (y & 63);
    if (fillW > 0 && (!leftKnown || (litWord & litBit))) std::memset(row, d.shadeBase, size_t(fillW));
    const bool lit = d.rowHeadB[y] && d.rowHeadB[y]->next;
    litWord = lit ? (litWord | litBit) : (litWord & ~litBit);
    for (RowSpan* s = d.rowHeadB[y]; s && s->next; s = s->next) {
      const uint8_t* src = s->src;
      int64_t acc = 0;
      for (int i = 0; i < s->length; ++i, acc += s->step) {
        const int x = s->x + i;
        if (x < 0 || x >= W) continue;
        uint8_t& b = row[x];
        if (b == 16) continue;
        const uint8_t v = src[2 * (acc >> 16)];  // the low byte of the word
        b = kClamp[(b + v) & 0xFF];
      }
    }
  }
  d.shadeLeftValid = true;
  d.shadeLeftMap = d.shadeMap;
  d.shadeLeftY1 = y1;
  d.shadeLeftY2 = y2;
  d.shadeLeftFillW = fillW;
  d.shadeLeftBase = d.shadeBase;
  d.shadeLeftW = W;
  for (int y = 0; y < d.screenH; ++y) d.rowHeadB[y] = d.shadeSentinel;
  // The waiting glyph rows take their places now, before the places are given out again.
  Gfx_LinkRowLists();
  d.spanPos = d.spanStart;
}

void Gfx_SetMaskShape(const ShapeImage* shape) {
  DrawState& d = g_draw;
  if (!d.maskIndex) return;
  std::memset(d.maskIndex, 0, sizeof(int32_t) * 2 * kMaskIndexRows);
  d.maskShape = shape;
  if (!shape || shape->runCount <= 0) return;
  const ShapeRun* r = ShapeImage_FirstRun(shape);
  int lastRow = -1;
  for (int i = 0; i < shape->runCount; ++i) {
    if (r->y >= 0 && r->y != lastRow && r->y < kMaskIndexRows) {
      d.maskIndex[r->y * 2] = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(r) -
                                                   reinterpret_cast<const uint8_t*>(shape));
      d.maskIndex[r->y * 2 + 1] = shape->runCount - i;
    }
    lastRow = r->y;
    if (i + 1 < shape->runCount) r = ShapeRun_Next(r);
  }
}
