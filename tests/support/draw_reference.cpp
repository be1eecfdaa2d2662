/*
 * Works out, one pixel at a time, the picture that row spans or a draw list give, and builds
 * random shapes and glyph sheets to draw. The colour helpers feed Pixel, which turns a mode, a
 * source and a backdrop into one result. PaintSpans applies it along one row. PaintDrawList picks
 * a kind for each entry, lets a collector expand the entry into fragments and blends those in
 * order. Painting a list reads clips, origin, mask, wave offsets and shade map from g_draw, so
 * that state has to be set first.
 */
#include "tests/support/draw_reference.h"

#include <algorithm>
#include <cstring>

#include "engine/draw/draw_state.h"

namespace qvref {

namespace {
// Run pixels need not be 2-byte aligned (records with level bytes are 20 + 3n long).
struct Pix {
  const uint8_t* p;
  uint16_t operator[](int64_t i) const {
    uint16_t v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
  }
};
Pix PixOf(const void* p) { return Pix{static_cast<const uint8_t*>(p)}; }
}  // namespace

// ---- fixtures ----

ShapeBuf::ShapeBuf(const std::vector<RunSpec>& runs, int width, int height, int hotX, int hotY) {
  size_t bytes = sizeof(ShapeImage);
  for (const RunSpec& r : runs) bytes += sizeof(ShapeRun) + r.px.size() * 2 + r.alpha.size();
  bytes = (bytes + 7) & ~size_t(7);
  store_.assign(bytes / 8 + 1, 0);
  auto* base = reinterpret_cast<uint8_t*>(store_.data());
  auto* img = reinterpret_cast<ShapeImage*>(base);
  img->runCount = static_cast<int32_t>(runs.size());
  img->height = height;
  img->width = width;
  img->hotX = hotX;
  img->hotY = hotY;
  size_t off = sizeof(ShapeImage);
  for (size_t i = 0; i < runs.size(); ++i) {
    const RunSpec& r = runs[i];
    auto* rec = reinterpret_cast<ShapeRun*>(base + off);
    rec->x = r.x;
    rec->y = r.y;
    rec->pixelOffset = sizeof(ShapeRun);
    rec->count = static_cast<int32_t>(r.px.size());
    // A record is its header, two bytes per pixel and one per level, so three pixels with levels
    // add 9 bytes to the header. nextOffset counts from the record's own start, and 0 marks the
    // last record.
    const size_t len = sizeof(ShapeRun) + r.px.size() * 2 + r.alpha.size();
    rec->nextOffset = i + 1 < runs.size() ? static_cast<int32_t>(len) : 0;
    std::memcpy(base + off + sizeof(ShapeRun), r.px.data(), r.px.size() * 2);
    if (!r.alpha.empty())
      std::memcpy(base + off + sizeof(ShapeRun) + r.px.size() * 2, r.alpha.data(), r.alpha.size());
    off += len;
  }
  img->byteSize = static_cast<int32_t>(off);
}

uint16_t RandomPixel(std::mt19937& rng, bool is555) {
  const uint32_t v = rng() & 0xFFFF;
  return static_cast<uint16_t>(is555 ? v & 0x7FFF : v);
}

ShapeBuf RandomShape(std::mt19937& rng, int width, int height, int hotX, int hotY, bool alpha,
                     bool is555, bool levelsInLowByte) {
  std::vector<RunSpec> runs;
  for (int row = 0; row < height; ++row) {
    int x = static_cast<int>(rng() % 4);
    while (x < width) {
      // One chance in five to end the row, even before its first run, so rows may come out short
      // or empty.
      if (rng() % 5 == 0) break;
      const int maxLen = width - x;
      const int len = 1 + static_cast<int>(rng() % static_cast<uint32_t>(std::min(maxLen, 24)));
      // Positions are relative to the hot spot. Runs come out in rising row order, which
      // PlainFrags and ZoomFrags need.
      RunSpec r{x - hotX, row - hotY, {}, {}};
      for (int i = 0; i < len; ++i) {
        uint16_t p = RandomPixel(rng, is555);
        // Puts a level from 0 to 16 in the low byte, where mode 0x18 of Pixel reads it.
        if (levelsInLowByte) p = static_cast<uint16_t>((p & 0xFF00) | (rng() % 17));
        r.px.push_back(p);
        if (alpha) r.alpha.push_back(static_cast<uint8_t>(rng() % 17));
      }
      runs.push_back(std::move(r));
      x += len + 1 + static_cast<int>(rng() % 6);
    }
  }
  return ShapeBuf(runs, width, height, hotX, hotY);
}

GlyphSheet RandomGlyphSheet(std::mt19937& rng, int glyphs, int width, int height) {
  GlyphSheet g;
  std::memcpy(g.head.tag, "FONT", 4);
  // Two pixels share a byte, so an odd width rounds up: 5 pixels take 3 bytes.
  g.head.rowBytes = (width + 1) / 2;
  g.head.width = width;
  g.head.height = height;
  g.data.resize(size_t(glyphs) * height * g.head.rowBytes);
  for (auto& b : g.data) {
    const uint32_t r = rng() % 4;
    b = r == 0 ? 0 : static_cast<uint8_t>(rng());
  }
  g.head.data = g.data.data();
  return g;
}

// ---- pixel formulas ----

static uint32_t FullMask(const Fmt& f) { return f.is555 ? 0x7FFF : 0xFFFF; }

// Scales each channel by k sixteenths, going through a 0..255 factor and rounding down twice. With
// k = 8 the factor is 127 and a channel of 31 becomes 15; k = 16 gives 255 and leaves p as it is.
uint16_t Level(const Fmt& f, int k, uint16_t p) {
  const uint32_t c = 255u * static_cast<uint32_t>(k) / 16;
  if (f.is555) {
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return static_cast<uint16_t>(((r * c / 255) << 10) | ((g * c / 255) << 5) | (b * c / 255));
  }
  const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  return static_cast<uint16_t>(((r * c / 255) << 11) | ((g * c / 255) << 5) | (b * c / 255));
}

// The two factors add up to at most 255, so with k in 0..16 no channel can carry into the next.
// Rounding can lose a step: at k = 4 a channel of 31 mixed with 31 gives 7 + 23 = 30.
uint16_t Mix(const Fmt& f, int k, uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(Level(f, k, x) + Level(f, 16 - k, y));
}

// The mask drops the lowest bit of each channel, so the shift cannot push it into the channel
// below. Two channels of 31 therefore average to 30.
uint16_t Half(const Fmt& f, uint16_t x, uint16_t y) {
  const uint32_t m = f.is555 ? 0x7BDE : 0xF7DE;
  return static_cast<uint16_t>(((x & m) + (y & m)) >> 1);
}

// Channel masks and the bit just above each channel.
struct Chan {
  uint32_t mask, above;
};
static void Channels(const Fmt& f, Chan out[3]) {
  if (f.is555) {
    out[0] = {0x7C00, 1u << 15};
    out[1] = {0x03E0, 1u << 10};
  } else {
    out[0] = {0xF800, 1u << 16};
    out[1] = {0x07E0, 1u << 11};
  }
  out[2] = {0x001F, 1u << 5};
}

uint16_t Add(const Fmt& f, uint16_t x, uint16_t y) {
  Chan ch[3];
  Channels(f, ch);
  const uint32_t p = uint32_t(x) + y;
  // x ^ y ^ p leaves a one wherever a carry entered a bit. A carry into the bit above a channel
  // means it overflowed, and the channel is set full. The carry itself stays in the sum: 0x14 +
  // 0x14 is 0x28, and filling blue makes it 0x3F.
  const uint32_t carries = x ^ y ^ p;
  uint32_t r = p;
  for (const Chan& c : ch)
    if (carries & c.above) r |= c.mask;
  return static_cast<uint16_t>(r);
}

uint16_t Sub(const Fmt& f, uint16_t x, uint16_t y) {
  Chan ch[3];
  Channels(f, ch);
  // Seventeen bits are kept so that a borrow out of the top 565 channel still shows in bit 16. A
  // channel that borrowed becomes 0, but the channel above has already paid for it: in 565, 0x0020
  // - 0x0001 gives 0, not 0x0020.
  const uint32_t d = (uint32_t(x) - y) & 0x1FFFF;
  const uint32_t borrows = x ^ y ^ d;
  uint32_t r = d & FullMask(f);
  for (const Chan& c : ch)
    if (borrows & c.above) r &= ~c.mask;
  return static_cast<uint16_t>(r);
}

uint16_t Diff(const Fmt& f, uint16_t x, uint16_t y) {
  Chan ch[3];
  Channels(f, ch);
  const uint32_t d = (uint32_t(x) - y) & 0x1FFFF;
  const uint32_t borrows = x ^ y ^ d;
  uint32_t r = d;
  // Inverting a channel that borrowed gives its distance less one, since this is a one's
  // complement: 0 against a blue of 3 leaves 0x1D in the blue bits, which inverts to 2.
  for (const Chan& c : ch)
    if (borrows & c.above) r ^= c.mask;
  return static_cast<uint16_t>(r);
}

// Brightness as a level from 0 to 16, with red, green and blue weighted 54, 35 and 11. Full red
// alone gives 133 * 64 / 800 = 10; white adds up to more than 200, is cut to 200 and gives 16.
int Luma(const Fmt& f, uint16_t p) {
  int64_t t;
  if (f.is555) {
    t = ((int64_t(p & 0x7C00) * 512 / 100 * 54) >> 16) + ((int64_t(p & 0x03E0) * 16384 / 100 * 35) >> 16) +
        ((int64_t(p & 0x1F) * 524288 / 100 * 11) >> 16);
  } else {
    t = ((int64_t(p & 0xF800) * 256 / 100 * 54) >> 16) + ((int64_t(p & 0x07E0) * 8192 / 100 * 35) >> 16) +
        ((int64_t(p & 0x1F) * 524288 / 100 * 11) >> 16);
  }
  return static_cast<int>(std::min<int64_t>(t, 200) * 64 / 800);
}

static int Lv(uint32_t v) { return v > 16 ? 16 : static_cast<int>(v); }

uint16_t Pixel(const Fmt& f, uint32_t mode, uint32_t colour, uint16_t s, uint16_t b, int alpha,
               int glyphV, int shade) {
  const uint16_t C = static_cast<uint16_t>(colour);
  // colour is read in three ways: its low half as a pixel, the whole word as a level, and its high
  // half as a level. 0x00080000 gives Lh = 8 but Lc = 16, because the whole word is far above the
  // limit.
  const int Lc = Lv(colour), Lh = Lv(colour >> 16);
  const bool lvl = (mode & 0x20000000) != 0;
  switch (mode & 0xFFF) {
    case 0x00: case 0x01: return s;
    case 0x02: case 0x03: return Half(f, s, C);
    case 0x04: case 0x05: return Mix(f, Lc, s, b);
    case 0x06: return Half(f, b, C);
    case 0x07:
      // A glyph value of 0 keeps the backdrop whatever the flags say. The values 1 to 15 reach
      // Mix, so even 15 lets a sixteenth of the backdrop through.
      if (glyphV == 0) return b;
      if (mode & 0x80000) return C;
      if (lvl) return Half(f, b, C);
      return Mix(f, glyphV, C, b);
    case 0x08: case 0x09: return Add(f, lvl ? Level(f, Lc, s) : s, b);
    case 0x0A: case 0x0B: return Sub(f, b, lvl ? Level(f, Lc, s) : s);
    case 0x0C: case 0x0D: return lvl ? Diff(f, Level(f, Lc, s), b) : Sub(f, s, b);
    case 0x0E: {
      // Half of the inverted backdrop is taken off the source before it is added, so dark
      // backdrops weaken it. In 565, white over black has h = 0x7BEF and gives 0x8410; over white
      // h is 0 and the source is added in full.
      const uint16_t sp = lvl ? Level(f, Lc, s) : s;
      const uint16_t W = f.is555 ? 0x7FFF : 0xFFFF;
      const uint16_t h = static_cast<uint16_t>((Diff(f, W, b) & (f.is555 ? 0x7BDE : 0xF7DE)) >> 1);
      const uint16_t t = Sub(f, sp, h);
      return t == 0 ? b : Add(f, t, b);
    }
    case 0x0F: return Mix(f, Lc, s, b);
    case 0x10: return Mix(f, Lh, C, b);
    case 0x11: case 0x12:
      if (!(mode & 0x8000)) return Level(f, Luma(f, s), C);
      return static_cast<uint16_t>(Level(f, 16 - Lh, s) + Level(f, Lh, Level(f, Luma(f, s), C)));
    case 0x13:
      if (!(mode & 0x8000)) return Mix(f, Lh, Level(f, Luma(f, s), C), b);
      return Mix(f, Luma(f, s), C, b);
    case 0x14:
      // Without 0x8000 this equals case 0x13, but with it the formula is that of 0x12, so the two
      // cases cannot be merged.
      if (!(mode & 0x8000)) return Mix(f, Lh, Level(f, Luma(f, s), C), b);
      return static_cast<uint16_t>(Level(f, 16 - Lh, s) + Level(f, Lh, Level(f, Luma(f, s), C)));
    case 0x16: {
      int v = alpha;
      if (lvl) {
        v = alpha + Lc - 16;
        if (v < 0) return b;
      }
      // Only the low four bits count, so a level of 16 wraps to 0 and copies the source, as does a
      // level of 0. With lvl set, alpha 10 and Lc 12 give 6, a mix of six sixteenths.
      const int a4 = v & 0x0F;
      return a4 == 0 ? s : Mix(f, a4, s, b);
    }
    case 0x18: return Level(f, Lv(s & 0xFF), b);
    case 0x19: return Level(f, Lv(static_cast<uint32_t>(shade)), s);
    case 0x1B: case 0x1C: return Level(f, Lh, s);
    default: return b;
  }
}

// Tells PaintSpans to step through the source in 16.16 instead of pixel by pixel, either by the
// zoom flag or by a mode that is itself a scaled one.
static bool Scaled(uint32_t mode) {
  if (mode & 0x8000000) return true;
  switch (mode & 0xFFF) {
    case 0x01: case 0x03: case 0x05: case 0x09: case 0x0B: case 0x0D:
    case 0x12: case 0x14: case 0x19: case 0x1C: return true;
    default: return false;
  }
}

static void Fill(uint16_t* row, int L, int R, uint32_t w) {
  // 0x87654321 means no fill, so the row keeps what it holds.
  if (w == 0x87654321u || R <= L) return;
  const uint16_t lo = static_cast<uint16_t>(w), hi = static_cast<uint16_t>(w >> 16);
  int x = L;
  // The pattern depends on the address: an unaligned start takes one extra low pixel first, and a
  // tail shorter than four is all low. Seven aligned pixels become lo hi lo hi lo lo lo;
  // unaligned, they become lo lo hi lo hi lo lo.
  if (reinterpret_cast<uintptr_t>(row + x) & 2) row[x++] = lo;
  while (R - x >= 4) {
    row[x] = lo; row[x + 1] = hi; row[x + 2] = lo; row[x + 3] = hi;
    x += 4;
  }
  while (x < R) row[x++] = lo;
}

static void Ripple(uint16_t* row, int a, int b, uint32_t colour, int originX) {
  const int64_t A = colour & 0xFF;
  const int P = (colour >> 8) & 0xFF;
  const int D = static_cast<int8_t>(colour >> 24);
  // Reads come from a copy, since a sample may lie at a column that has already been overwritten.
  std::vector<uint16_t> behind(row + a, row + b);
  // The phase is taken from the right edge although the walk starts at the left, so moving b
  // shifts the whole ripple.
  int i = (P + (b - 1) - originX) & 0xFF;
  const int32_t* cosT = Gfx_CosTable();
  for (int x = a; x < b; ++x) {
    const int off = static_cast<int>((cosT[i] * A) >> 16);
    // Samples stay inside [a, b), so a ripple never pulls in pixels from beyond its own interval;
    // this needs a < b.
    const int sx = std::clamp(x + off, a, b - 1);
    row[x] = behind[sx - a];
    i = (i + D) & 0xFF;
  }
}

void PaintSpans(const Fmt& f, uint16_t* row, const RowSpan* head, int x1, int x2, uint32_t fill,
                const uint8_t* shadeRow, int originX) {
  std::vector<const RowSpan*> spans;
  for (const RowSpan* s = head; s; s = s->next)
    if (s->length > 0) spans.push_back(s);
  // Background: behind everything the low half; the columns no span covers take the
  // pattern of their own interval.
  if (fill != 0x87654321u)
    for (int x = x1; x < x2; ++x) row[x] = static_cast<uint16_t>(fill);
  std::vector<char> covered(size_t(std::max(x2, 0)) + 1, 0);
  for (const RowSpan* s : spans)
    for (int x = std::max(s->x, x1); x < std::min(s->x + s->length, x2); ++x) covered[x] = 1;
  for (int x = x1; x < x2;) {
    if (covered[x]) { ++x; continue; }
    int e = x;
    while (e < x2 && !covered[e]) ++e;
    Fill(row, x, e, fill);
    x = e;
  }
  // The list runs front to back, so it is painted in reverse and each span blends with what the
  // deeper ones left in the row.
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    const RowSpan* s = *it;
    const int a = std::max(s->x, x1), b = std::min(s->x + s->length, x2);
    if (a >= b) continue;
    const uint32_t m = s->mode & 0xFFF;
    if (m == 0x15) {
      Ripple(row, a, b, s->colour, originX);
      continue;
    }
    for (int x = a; x < b; ++x) {
      const int i = x - s->x;
      uint16_t sp = 0;
      int gv = 0, al = 0;
      if (m == 0x07) {
        // For glyphs, step is the nibble to start at rather than a scale; even positions are the
        // high half of a byte.
        const int p = i + s->step;
        const uint8_t byte = s->src[p >> 1];
        gv = (p & 1) ? (byte & 0xF) : (byte >> 4);
      } else if (m != 0x06 && m != 0x10) {
        const Pix px = PixOf(s->src);
        if (Scaled(s->mode)) {
          // The start fraction sits in the high half of frac. With frac 0x40000000 and step 0x8000
          // the positions are 0x4000, 0xC000, 0x14000 and 0x1C000, which read pixels 0, 0, 1 and
          // 1.
          const int64_t pos = int64_t(s->frac >> 16) + int64_t(i) * s->step;
          sp = px[pos >> 16];
        } else {
          sp = px[i];
        }
      }
      if (m == 0x16) al = s->alpha[i];
      row[x] = Pixel(f, s->mode, s->colour, sp, row[x], al, gv, shadeRow ? shadeRow[x] : 16);
    }
  }
}

// ---- entry-level painting ----

namespace {

// One screen pixel an entry wants to paint, with what Pixel needs for it except the backdrop and
// the shade. sil marks the silhouette layer, which takes its backdrop from before the entry.
struct Frag {
  int x, y;
  uint16_t s;
  int alpha, glyphV;
  uint32_t mode, colour;
  bool sil;
};

// Formula numbers for the low bits of a mode. Choose indexes kA by flag bits 27 to 30 and kB by
// bits 25 to 28; bit 27 is the zoom flag, so it takes part in both lookups.
constexpr uint8_t kA[16] = {0, 1, 2, 3, 4, 5, 0, 0, 6, 6, 0x11, 0x12, 0x10, 0x10, 0x13, 0x14};
constexpr uint8_t kB[16] = {0, 0x0A, 8, 0x0C, 0, 0x0B, 9, 0x0D, 0, 0, 0, 0x15, 0, 0, 0, 0x15};

enum Kind { kPlain, kAlphaK, kWave, kGlyph, kStencil, kSil, kZoom, kSilZoom, kGround, kNone };

// The order of the tests is the priority when several flags are set. lo16 replaces the low half of
// the flags, while lo12 keeps bits 12 to 15, so 0x8000 survives only through lo12 and only such
// modes can turn into kAlphaK.
Kind Choose(uint32_t f, uint32_t& mode) {
  auto lo16 = [&](uint32_t m) { return (f & 0xFFFF0000u) | m; };
  auto lo12 = [&](uint32_t m) { return (f & 0xFFFFF000u) | m; };
  const bool zoom = f & 0x8000000;
  auto generic = [&](uint32_t m) {
    mode = m;
    if (m & 0x10000) return kSil;
    if (m & 0x400000) return kWave;
    if (m & 0x200000) return kStencil;
    if (m & 0x8000) {
      mode = (m & 0xFFFF0000u) | 0x16;
      return kAlphaK;
    }
    return kPlain;
  };
  auto zoomFam = [&](uint32_t m) {
    mode = m;
    return (m & 0x10000) ? kSilZoom : kZoom;
  };
  // 0x800000 is removed from the mode but 0x80000 stays, because Pixel reads it as the request for
  // solid colour.
  if (f & 0x880000) { mode = lo16(7) & ~0x800000u; return kGlyph; }
  if (f & 0x1000) { mode = lo16(zoom ? 0x1C : 0x1B); return zoom ? kZoom : kPlain; }
  if (f & 0x100000) {
    mode = lo12(0x18 + ((f & 0x8000) ? 1 : 0));
    return (f & 0x4000) ? kGround : (zoom ? kZoom : kPlain);
  }
  if (f & 0x4000) return kGround;
  if (f & 0x6000000) {
    const uint32_t m = lo16(kB[(f >> 25) & 0xF]);
    return zoom ? zoomFam(m) : generic(m);
  }
  if (f & 0x20000) return generic(lo16(0x0E));
  const uint32_t m = lo12(kA[(f >> 27) & 0xF]);
  return zoom ? zoomFam(m) : generic(m);
}

struct Ctx {
  Fmt f;
  std::vector<Frag> frags;
};

const ShapeRun* RunAt(const ShapeImage* img, int i) {
  const ShapeRun* r = ShapeImage_FirstRun(img);
  for (int k = 0; k < i; ++k) r = ShapeRun_Next(r);
  return r;
}

// Product with a 16.16 factor, rounded down also below zero: 3 times 0x8000 gives 1, but -3 gives
// -2.
int64_t Fl16(int64_t a, int64_t b) { return (a * b) >> 16; }

struct BoxI {
  int x1, y1, x2, y2;
};
bool Clip(const DrawListEntry& e, BoxI& b) {
  b.x1 = std::max(b.x1, e.clipX1);
  // Rows are also held to the screen, which keeps the later lookups in rowOffsets in range.
  // Columns meet only the entry's clip here; PaintDrawList applies the global one to each
  // fragment.
  b.y1 = std::max({b.y1, e.clipY1, 0});
  b.x2 = std::min(b.x2, e.clipX2);
  b.y2 = std::min({b.y2, e.clipY2, g_draw.screenH});
  return b.x2 > b.x1 && b.y2 > b.y1;
}

uint32_t SilMode(uint32_t mode, bool scaled) {
  // Later tests override earlier ones, so 0x2000000 wins over 0x4000000, and that over 0x40000000.
  // The add and subtract modes also get 0x20000000, which makes Pixel scale the source by the
  // level.
  uint32_t m = (mode & 0xFFFF0000u) | 0x0F;
  if (mode & 0x40000000) m = (m & 0xFFFF0000u) | 0x10;
  if (mode & 0x4000000) m = (m & 0xFFFF0000u) | (scaled ? 9 : 8) | 0x20000000;
  if (mode & 0x2000000) m = (m & 0xFFFF0000u) | (scaled ? 0x0B : 0x0A) | 0x20000000;
  return m;
}
uint32_t SilColour(const DrawListEntry& e) {
  uint32_t lv = uint32_t(e.effect[0]);
  if ((e.flags & 0x20000000) && lv > e.colour) lv = e.colour;
  // Mode 0x10 wants its level in the high half and the colour in the low one: level 8 with colour
  // 0x7C1F becomes 0x00087C1F.
  if (e.flags & 0x40000000) lv = (lv << 16) | (e.colour & 0xFFFF);
  return lv;
}

// Stretches of mask pixels at or below t on `row` within [a, b).
std::vector<std::pair<int, int>> Stretches(const DrawListEntry& e, int row, int a, int b, int t) {
  std::vector<std::pair<int, int>> out;
  const ShapeImage* mask = e.shape2;
  const int mrow = row - g_draw.originY;
  if (mrow < 0 || mrow >= 4000) return out;
  const int mx = e.effect[1] + g_draw.originX, my = e.effect[2] + g_draw.originY;
  for (int i = 0; i < mask->runCount; ++i) {
    const ShapeRun* m = RunAt(mask, i);
    if (m->y != mrow || m->y + my != row) continue;
    const int m1 = mx + m->x, m2 = m1 + m->count;
    const int o1 = std::max(m1, a), o2 = std::min(m2, b);
    const Pix mp16 = PixOf(ShapeRun_Pixels(m));
    auto mp = [&](int i) { return static_cast<int16_t>(mp16[i]); };
    int c = o1;
    // Skips pixels above t, then gathers those at or below it into a half-open stretch. Mask
    // values 5, 3, 2, 9 with t = 3 give the columns 1 to 3, the end not included.
    while (c < o2) {
      while (c < o2 && mp(c - m1) > t) ++c;
      const int c1 = c;
      while (c < o2 && mp(c - m1) <= t) ++c;
      if (c > c1) out.emplace_back(c1, c);
    }
  }
  return out;
}

void PlainFrags(Ctx& c, const DrawListEntry& e, uint32_t mode, Kind kind) {
  const ShapeImage* img = e.shape;
  BoxI b{e.x - img->hotX, e.y - img->hotY, e.x - img->hotX + img->width, e.y - img->hotY + img->height};
  // Row offsets can move pixels out of the shape's own box, so a wave is bounded by the clip
  // alone.
  if (kind == kWave) b = BoxI{e.clipX1, e.clipY1, e.clipX2, e.clipY2};
  if (!Clip(e, b)) return;
  const bool sil = kind == kSil && e.shape2 && e.shape2->runCount > 0 && e.shape2 == g_draw.maskShape;
  const uint32_t own = kind == kSil ? mode & ~0x10000u : mode;
  // The threshold falls as the entry moves down the screen: a mask of height 100 with hotY 20 and
  // an entry 40 rows below the origin give 80 - 40 = 40.
  const int t = sil ? (e.shape2->height - e.shape2->hotY) - (e.y - g_draw.originY) : 0;
  for (int i = 0; i < img->runCount; ++i) {
    const ShapeRun* r = RunAt(img, i);
    const int row = e.y + r->y;
    if (row < b.y1) continue;
    if (row >= b.y2) break;
    int sx = e.x + r->x;
    if (kind == kWave) sx += g_draw.rowOffsets[row];
    const Pix px = PixOf(ShapeRun_Pixels(r));
    // The level bytes follow the pixels of a run; they are read only for kAlphaK, as other shapes
    // need not carry them.
    const uint8_t* al = reinterpret_cast<const uint8_t*>(ShapeRun_Pixels(r)) + 2 * r->count;
    const int a = std::max(sx, b.x1), z = std::min(sx + r->count, b.x2);
    for (int x = a; x < z; ++x)
      c.frags.push_back(Frag{x, row, px[x - sx], kind == kAlphaK ? al[x - sx] : 0, 0, own, e.colour, false});
    // These fragments come after the run's own ones, so inside a stretch the silhouette replaces
    // the pixel just painted.
    if (sil && a < z) {
      for (auto [c1, c2] : Stretches(e, row, a, z, t))
        for (int x = c1; x < c2; ++x)
          c.frags.push_back(Frag{x, row, px[x - sx], 0, 0, SilMode(mode, false), SilColour(e), true});
    }
  }
}

void GlyphFrags(Ctx& c, const DrawListEntry& e, uint32_t mode) {
  const auto* g = reinterpret_cast<const GlyphSheetHead*>(e.shape);
  const uint8_t* cell = g->data + size_t(e.aux) * g->height * g->rowBytes;
  for (int r = 0; r < g->height; ++r) {
    const int row = e.y + r;
    if (row < std::max(e.clipY1, 0) || row >= std::min(e.clipY2, g_draw.screenH)) continue;
    for (int x = std::max(e.x, e.clipX1); x < std::min(e.x + g->width, e.clipX2); ++x) {
      const int p = x - e.x;
      const uint8_t byte = cell[r * g->rowBytes + (p >> 1)];
      const int v = (p & 1) ? (byte & 0xF) : (byte >> 4);
      c.frags.push_back(Frag{x, row, 0, 0, v, mode, e.colour, false});
    }
  }
}

void ZoomFrags(Ctx& c, const DrawListEntry& e, uint32_t mode, bool silKind) {
  const ShapeImage* img = e.shape;
  const int64_t zx = e.zoomX, zy = e.zoomY;
  if (zx == 0 || zy == 0) return;
  const int64_t ax = std::abs(zx), ay = std::abs(zy);
  const int64_t invx64 = (int64_t(1) << 32) / zx;
  // Very small zooms have a reciprocal that does not fit 32 bits: 2 would give 2^31, so such an
  // entry draws nothing, while 3 still passes.
  if (invx64 > INT32_MAX || invx64 < INT32_MIN) return;
  const int32_t invx = int32_t(invx64);
  const int64_t invy = (int64_t(1) << 32) / ay;
  BoxI b;
  if (e.flags & 0x400000) {
    b = BoxI{e.clipX1, e.clipY1, e.clipX2, e.clipY2};
  } else {
    if (zx > 0) { b.x1 = e.x - int(Fl16(img->hotX, zx)); b.x2 = b.x1 + int(Fl16(img->width, zx)); }
    else { b.x2 = e.x + int(Fl16(img->hotX, ax)); b.x1 = b.x2 - int(Fl16(img->width, ax)); }
    if (zy > 0) { b.y1 = e.y - int(Fl16(img->hotY, zy)); b.y2 = b.y1 + int(Fl16(img->height, zy)); }
    else { b.y2 = e.y + int(Fl16(img->hotY, ay)) + 1; b.y1 = b.y2 - int(Fl16(img->height, ay)); }
  }
  if (!Clip(e, b)) return;
  const bool sil = silKind && e.shape2 && e.shape2->runCount > 0 && e.shape2 == g_draw.maskShape;
  const uint32_t own = silKind ? mode & ~0x10000u : mode;
  const int t = sil ? (e.shape2->height - e.shape2->hotY) - (e.y - g_draw.originY) : 0;

  // Row walk: the screen rows in walk order with the source row each shows, and the row
  // whose spans it repeats.
  const int dir = zy > 0 ? 1 : -1;
  // A mirrored shape is walked from the bottom up, so the source rows rise in both directions and
  // idx only has to move forward.
  const int first = dir > 0 ? b.y1 : b.y2 - 1;
  int sr = first;
  int64_t acc = int64_t(dir > 0 ? sr - e.y : e.y - sr) * invy;
  int idx = 0;
  const int n = img->runCount;
  int64_t k = acc >> 16;
  while (idx < n && RunAt(img, idx)->y < k) ++idx;
  if (idx >= n) return;
  const int ky = RunAt(img, idx)->y;
  // When the first source row wanted has no run, the walk restarts at the screen row of the next
  // run with acc exactly at ky. If that lies before the clip, it steps forward until it enters it.
  if (ky > k) {
    sr = e.y + dir * int(Fl16(ky, ay));
    acc = int64_t(ky) << 16;
    while (dir > 0 ? sr < first : sr > first) { sr += dir; acc += invy; }
  }
  int64_t prevK = INT64_MIN;
  int srcRow = 0;  // the screen row whose wave offset the spans carry
  for (; dir > 0 ? sr < b.y2 : sr >= b.y1; sr += dir, acc += invy) {
    k = acc >> 16;
    // A repeated source row keeps the wave offset of the first screen row that showed it;
    // silhouette kinds take a new offset for each screen row.
    if (k != prevK || silKind) {
      if (k != prevK) {
        while (idx < n && RunAt(img, idx)->y < k) ++idx;
        if (idx >= n) return;
      }
      srcRow = sr;
    }
    prevK = k;
    int wave = 0;
    if ((e.flags & 0x400000)) wave = int(Fl16(g_draw.rowOffsets[srcRow], zx));
    for (int j = idx; j < n && RunAt(img, j)->y == k; ++j) {
      const ShapeRun* r = RunAt(img, j);
      const Pix px = PixOf(ShapeRun_Pixels(r));
      int start, len;
      std::vector<int> index;
      if (zx > 0) {
        const int sx = e.x + int(Fl16(r->x, zx)) + wave;
        start = std::max(sx, b.x1);
        const int end = std::min(sx + int(Fl16(r->count, zx)), b.x2);
        len = end - start;
        for (int x = start; x < end; ++x) index.push_back(int((int64_t(x - sx) * invx) >> 16));
      } else {
        const int e0 = e.x + int(Fl16(r->x, zx)) + wave;
        const int s0 = e0 + int(Fl16(r->count, zx));
        start = std::max(s0, b.x1);
        const int end = std::min(e0, b.x2);
        len = end - start - 1;
        const int64_t i0 = (r->count - 1) + ((int64_t(start - s0) * invx) >> 16);
        if (i0 < 0 || i0 >= r->count) continue;
        // Keeps the falling index from going below 0. At zoom -2 a run of 8 starts at pixel 7, and
        // the length is cut from 15 to 14; the last step, 13 times -0x8000, rounds down to -7 and
        // lands on pixel 0.
        len = int(std::min<int64_t>(len, Fl16(i0, ax)));
        for (int i = 0; i < len; ++i) index.push_back(int(i0 + ((int64_t(i) * invx) >> 16)));
      }
      if (len <= 0) continue;
      for (int i = 0; i < len; ++i)
        c.frags.push_back(Frag{start + i, sr, px[index[i]], 0, 0, own, e.colour, false});
      if (sil) {
        for (auto [c1, c2] : Stretches(e, sr, start, start + len, t)) {
          int64_t i0;
          if (zx > 0) {
            const int sx = e.x + int(Fl16(r->x, zx)) + wave;
            i0 = (int64_t(c1 - sx) * invx) >> 16;
          } else {
            const int e0 = e.x + int(Fl16(r->x, zx)) + wave;
            const int s0 = e0 + int(Fl16(r->count, zx));
            i0 = (r->count - 1) + ((int64_t(c1 - s0) * invx) >> 16);
          }
          if (i0 < 0 || i0 >= r->count) continue;
          for (int x = c1; x < c2; ++x) {
            // Steps afresh from the stretch's first column, so rounding may pick another pixel
            // than index[] does: at zoom 2, a stretch starting one column into a run reads pixel 0
            // in its second column, where index[] holds 1.
            const int64_t si = i0 + ((int64_t(x - c1) * invx) >> 16);
            c.frags.push_back(Frag{x, sr, px[si], 0, 0, SilMode(mode, true), SilColour(e), true});
          }
        }
      }
    }
  }
}

}  // namespace

void PaintDrawList(const Fmt& f, uint16_t* pixels, int pitch) {
  const int x1 = g_draw.clipX1, x2 = g_draw.clipX2, y1 = g_draw.clipY1, y2 = g_draw.clipY2;
  for (int y = y1; y < y2; ++y) Fill(pixels + size_t(y) * pitch, x1, x2, g_draw.fillWord);
  auto inClip = [&](int x, int y) { return x >= x1 && x < x2 && y >= y1 && y < y2; };
  // Planes go from 0 upwards and entries in list order, so later ones paint over earlier ones.
  for (uint32_t p = 0; p <= Gfx_GetHighestPlane(); ++p) {
    for (const DrawListEntry* e = Gfx_GetPlaneHead(int(p)); e; e = e->next) {
      uint32_t mode = 0;
      const Kind kind = Choose(e->flags, mode);
      Ctx c{f, {}};
      switch (kind) {
        case kPlain: case kAlphaK: case kWave: case kSil: PlainFrags(c, *e, mode, kind); break;
        case kGlyph: GlyphFrags(c, *e, mode); break;
        case kZoom: ZoomFrags(c, *e, mode, false); break;
        case kSilZoom: ZoomFrags(c, *e, mode, true); break;
        default: break;
      }
      if ((mode & 0xFFF) == 0x15) {
        // Ripple: each run's visible interval shifts what lies behind it.
        std::vector<std::vector<int>> rows(size_t(g_draw.screenH));
        for (const Frag& fr : c.frags)
          if (inClip(fr.x, fr.y)) rows[fr.y].push_back(fr.x);
        for (int y = 0; y < g_draw.screenH; ++y) {
          auto& xs = rows[y];
          // Fragments serve only as coverage here. Sorting lets neighbouring columns join into one
          // interval, and the ends of that interval are where Ripple clamps its samples.
          std::sort(xs.begin(), xs.end());
          for (size_t i = 0; i < xs.size();) {
            size_t j = i + 1;
            while (j < xs.size() && xs[j] == xs[j - 1] + 1) ++j;
            Ripple(pixels + size_t(y) * pitch, xs[i], xs[j - 1] + 1, e->colour, g_draw.originX);
            i = j;
          }
        }
        continue;
      }
      // Silhouette pixels blend with what lay behind the entry.
      std::vector<std::pair<size_t, uint16_t>> before;
      for (const Frag& fr : c.frags)
        if (fr.sil && inClip(fr.x, fr.y)) before.emplace_back(size_t(fr.y) * pitch + fr.x, 0);
      // Backdrops are saved before the entry writes anything, because its own pixel lands on the
      // same spot ahead of the silhouette.
      for (auto& bp : before) bp.second = pixels[bp.first];
      size_t bi = 0;
      std::vector<std::pair<size_t, uint16_t>> silBehind;
      for (const Frag& fr : c.frags) {
        if (!inClip(fr.x, fr.y)) continue;
        uint16_t& px = pixels[size_t(fr.y) * pitch + fr.x];
        const uint8_t* sm = g_draw.shadeMap;
        const int shade = sm ? sm[size_t(fr.y) * g_draw.screenW + fr.x] : 16;
        uint16_t behind = px;
        // bi advances for the same fragments, in the same order, as the loop that filled before; a
        // changed filter in one place needs the same change in the other.
        if (fr.sil) behind = before[bi++].second;
        px = Pixel(f, fr.mode, fr.colour, fr.s, behind, fr.alpha, fr.glyphV, shade);
      }
      (void)silBehind;
    }
  }
}

}  // namespace qvref
