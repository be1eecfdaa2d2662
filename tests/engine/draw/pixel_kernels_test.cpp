// The vector blends against the level tables themselves, in both pixel formats, on the AVX2
// path and on the SSE2 path forced.

#include "engine/draw/pixel_kernels.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/draw/blitters.h"
#include "engine/draw/draw_state.h"
#include "tests/engine/draw/draw_fixture.h"

namespace {

using gfx::KernBlend;
using gfx::KernColourOver;
using gfx::KernCopy;
using gfx::KernGlyphAA;
using gfx::KernScale;

uint16_t T(int k, uint32_t p) { return g_draw.level[k][p & 0xFFFF]; }

void PutPixels(uint8_t* at, const std::vector<uint16_t>& px) {
  if (!px.empty()) std::memcpy(at, px.data(), px.size() * 2);
}

int Cell(const uint8_t* cells, int c) { return (c & 1) ? (cells[c >> 1] & 0xF) : (cells[c >> 1] >> 4); }

// Every pixel value worth naming in one format: black, all bits, each channel full, the
// channels' low bits and bit 15 alone.
std::vector<uint16_t> Corners() {
  return {0x0000, 0xFFFF, 0x7FFF, 0x8000, 0xF800, 0x07E0, 0x001F, 0x7C00, 0x03E0,
          0x0821, 0x0421, 0xF81F, 0x7C1F, 0xFFE0, 0x7FE0, 0x0001, 0x0020, 0x0800, 0x0400};
}

enum class Kind { Blend, Scale, Over, Glyph, Copy, Half, Add, Sub };
const Kind kKinds[] = {Kind::Blend, Kind::Scale, Kind::Over, Kind::Glyph,
                       Kind::Copy,  Kind::Half,  Kind::Add,  Kind::Sub};
const char* Name(Kind k) {
  switch (k) {
    case Kind::Blend: return "blend";
    case Kind::Scale: return "scale";
    case Kind::Over: return "colour over";
    case Kind::Glyph: return "glyph";
    case Kind::Copy: return "copy";
    case Kind::Half: return "half";
    case Kind::Add: return "add";
    case Kind::Sub: return "subtract";
  }
  return "?";
}

// One call of a kernel with its inputs where the caller placed them; `expect` is filled from
// the tables before the call, so an in-place call is judged against the pixels it started from.
struct Call {
  Kind kind;
  uint16_t* dst;
  const uint8_t* src;      // pixels (blend, scale, copy) or cells (glyph)
  const uint16_t* behind;  // blend, colour over
  int n, k, firstCell;
  uint16_t colour;

  std::vector<uint16_t> Expect() const {
    std::vector<uint16_t> e(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
      uint16_t s = 0;
      if (kind != Kind::Glyph && kind != Kind::Over) std::memcpy(&s, src + 2 * i, 2);
      switch (kind) {
        case Kind::Blend: e[i] = uint16_t(T(k, s) + T(16 - k, behind[i])); break;
        case Kind::Scale: e[i] = T(k, s); break;
        case Kind::Over: e[i] = uint16_t(T(k, colour) + T(16 - k, behind[i])); break;
        case Kind::Copy: e[i] = s; break;
        case Kind::Half: e[i] = uint16_t(((s & Gfx_HalfMask()) + (colour & Gfx_HalfMask())) >> 1); break;
        case Kind::Add: e[i] = gfx::Add(T(k, s), behind[i]); break;
        case Kind::Sub: e[i] = gfx::Sub(behind[i], T(k, s)); break;
        case Kind::Glyph: {
          const int v = Cell(src, firstCell + i);
          e[i] = v == 0 ? dst[i] : uint16_t(T(v, colour) + T(16 - v, dst[i]));
          break;
        }
      }
    }
    return e;
  }
  void Run() const {
    switch (kind) {
      case Kind::Blend: KernBlend(dst, src, behind, n, k); break;
      case Kind::Scale: KernScale(dst, src, n, k); break;
      case Kind::Over: KernColourOver(dst, behind, n, colour, k); break;
      case Kind::Glyph: KernGlyphAA(dst, src, firstCell, n, colour); break;
      case Kind::Copy: KernCopy(dst, src, n); break;
      case Kind::Half: gfx::KernHalf(dst, src, n, colour); break;
      case Kind::Add: gfx::KernAdd(dst, src, behind, n, k); break;
      case Kind::Sub: gfx::KernSub(dst, src, behind, n, k); break;
    }
  }
  // Runs the call and answers the first wrong pixel as text, or "" when all are right.
  std::string Check() const {
    const std::vector<uint16_t> e = Expect();
    Run();
    for (int i = 0; i < n; ++i)
      if (dst[i] != e[i])
        return std::string(Name(kind)) + " n=" + std::to_string(n) + " k=" + std::to_string(k) + " i=" +
               std::to_string(i) + " got " + std::to_string(dst[i]) + " want " + std::to_string(e[i]);
    return "";
  }
};

// Three pages, the outer two inaccessible: a span placed against either edge of the middle page
// faults on the first byte read or written beyond it.
class FencedPages {
 public:
  FencedPages() : page_(size_t(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    if (mprotect(base_, page_, PROT_NONE) != 0 || mprotect(base_ + 2 * page_, page_, PROT_NONE) != 0) {
      munmap(base_, 3 * page_);
      base_ = nullptr;
    }
  }
  ~FencedPages() {
    if (base_) munmap(base_, 3 * page_);
  }
  FencedPages(const FencedPages&) = delete;
  FencedPages& operator=(const FencedPages&) = delete;
  bool ok() const { return base_ != nullptr; }
  uint8_t* begin() const { return base_ + page_; }
  uint8_t* end() const { return base_ + 2 * page_; }

 private:
  size_t page_;
  uint8_t* base_ = nullptr;
};

// Every pixel value in order, and every value again in a scrambled order (a bijection), each
// also as source bytes.
struct EveryPixel {
  std::vector<uint16_t> all, mixed;
  std::vector<uint8_t> srcAll, srcMixed;
  EveryPixel() : all(65536), mixed(65536), srcAll(65536 * 2), srcMixed(65536 * 2) {
    for (uint32_t p = 0; p < 65536; ++p) {
      all[p] = uint16_t(p);
      mixed[p] = uint16_t(p * 40503u + 12345u);
    }
    PutPixels(srcAll.data(), all);
    PutPixels(srcMixed.data(), mixed);
  }
};

// (pixel format, SSE2 forced)
class Kernels : public ::testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  void SetUp() override {
    drawtest::StartDrawList(is555(), 64, 16);
    gfx::KernForceBaseline(baseline());
    if (!baseline() && !gfx::KernUsingAvx2()) GTEST_SKIP() << "no AVX2 on this CPU";
  }
  void TearDown() override {
    gfx::KernForceBaseline(false);
    drawtest::StopDrawList();
  }
  int is555() const { return std::get<0>(GetParam()); }
  bool baseline() const { return std::get<1>(GetParam()); }

  std::mt19937 rng{12345};
  uint16_t RandomPixel() { return uint16_t(rng()); }
  std::vector<uint16_t> RandomPixels(size_t n) {
    std::vector<uint16_t> v(n);
    for (auto& p : v) p = RandomPixel();
    return v;
  }
  // Cells with plenty of zeros and of every value 1..15.
  std::vector<uint8_t> RandomCells(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    for (auto& b : v) {
      const int hi = rng() % 3 == 0 ? 0 : int(rng() % 16), lo = rng() % 3 == 0 ? 0 : int(rng() % 16);
      b = uint8_t(hi << 4 | lo);
    }
    return v;
  }
};

TEST_P(Kernels, ScaleEqualsTheTablesForEveryPixelAndLevel) {
  std::vector<uint8_t> bytes(65536 * 2 + 1);
  std::vector<uint16_t> all(65536);
  for (uint32_t p = 0; p < 65536; ++p) all[p] = uint16_t(p);
  std::vector<uint16_t> out(65536);
  for (int offset = 0; offset < 2; ++offset) {
    PutPixels(bytes.data() + offset, all);
    for (int k = 0; k <= 16; ++k) {
      KernScale(out.data(), bytes.data() + offset, 65536, k);
      for (uint32_t p = 0; p < 65536; ++p) ASSERT_EQ(out[p], T(k, p)) << "k=" << k << " p=" << p;
    }
  }
}

// Each input runs through all 65536 values at every level, the other input paired with it by a
// bijection, so every pixel value is met on both sides.
TEST_P(Kernels, BlendAndColourOverEqualTheTablesForEveryPixelOnEachSide) {
  const EveryPixel px;
  const std::vector<uint16_t>&all = px.all, &mixed = px.mixed;
  const std::vector<uint8_t>&srcAll = px.srcAll, &srcMixed = px.srcMixed;
  std::vector<uint16_t> out(65536);
  for (int k = 0; k <= 16; ++k) {
    KernBlend(out.data(), srcAll.data(), mixed.data(), 65536, k);
    for (uint32_t p = 0; p < 65536; ++p)
      ASSERT_EQ(out[p], uint16_t(T(k, p) + T(16 - k, mixed[p]))) << "k=" << k << " s=" << p;
    KernBlend(out.data(), srcMixed.data(), all.data(), 65536, k);
    for (uint32_t p = 0; p < 65536; ++p)
      ASSERT_EQ(out[p], uint16_t(T(k, mixed[p]) + T(16 - k, p))) << "k=" << k << " b=" << p;
    const uint16_t colour = mixed[k * 977];
    KernColourOver(out.data(), all.data(), 65536, colour, k);
    for (uint32_t p = 0; p < 65536; ++p)
      ASSERT_EQ(out[p], uint16_t(T(k, colour) + T(16 - k, p))) << "k=" << k << " b=" << p;
  }
}

TEST_P(Kernels, CornerPixelsAndColoursAtEveryLevel) {
  const std::vector<uint16_t> c = Corners();
  std::vector<uint16_t> s, b;
  for (uint16_t x : c)
    for (uint16_t y : c) {
      s.push_back(x);
      b.push_back(y);
    }
  std::vector<uint8_t> src(s.size() * 2 + 1);
  PutPixels(src.data() + 1, s);
  std::vector<uint16_t> out(s.size());
  const int n = int(s.size());
  for (int k = 0; k <= 16; ++k) {
    EXPECT_EQ((Call{Kind::Blend, out.data(), src.data() + 1, b.data(), n, k, 0, 0}.Check()), "");
    for (uint16_t colour : c) EXPECT_EQ((Call{Kind::Over, out.data(), nullptr, b.data(), n, k, 0, colour}.Check()), "");
  }
  // Glyph: every cell value over every corner pixel, for every corner colour.
  std::vector<uint8_t> cells((c.size() * 16 + 1) / 2);
  std::vector<uint16_t> dst;
  for (size_t i = 0; i < c.size() * 16; ++i) {
    const int v = int(i % 16);
    cells[i >> 1] |= uint8_t((i & 1) ? v : v << 4);
    dst.push_back(c[i / 16]);
  }
  for (uint16_t colour : c) {
    std::vector<uint16_t> d = dst;
    EXPECT_EQ((Call{Kind::Glyph, d.data(), cells.data(), nullptr, int(d.size()), 0, 0, colour}.Check()), "");
  }
}

// The saturating add and subtract against the mask tables: each input runs through all 65536
// values at every level, the other paired with it by a bijection.
TEST_P(Kernels, AddAndSubtractEqualTheMaskTables) {
  const EveryPixel px;
  const std::vector<uint16_t>&all = px.all, &mixed = px.mixed;
  const std::vector<uint8_t>&srcAll = px.srcAll, &srcMixed = px.srcMixed;
  std::vector<uint16_t> out(65536);
  for (int k = 0; k <= 16; ++k) {
    for (int side = 0; side < 2; ++side) {
      const std::vector<uint8_t>& src = side ? srcMixed : srcAll;
      const std::vector<uint16_t>& s = side ? mixed : all;
      const std::vector<uint16_t>& b = side ? all : mixed;
      gfx::KernAdd(out.data(), src.data(), b.data(), 65536, k);
      for (uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(out[i], gfx::Add(T(k, s[i]), b[i])) << "add k=" << k << " s=" << s[i] << " b=" << b[i];
      gfx::KernSub(out.data(), src.data(), b.data(), 65536, k);
      for (uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(out[i], gfx::Sub(b[i], T(k, s[i]))) << "sub k=" << k << " s=" << s[i] << " b=" << b[i];
    }
  }
}

// Half toward a colour: every pixel value against corner colours, and over the output itself
// (the shadow over what lies behind) at every length.
TEST_P(Kernels, HalfTowardAColour) {
  std::vector<uint16_t> all(65536), out(65536);
  for (uint32_t p = 0; p < 65536; ++p) all[p] = uint16_t(p);
  std::vector<uint8_t> src(65536 * 2);
  PutPixels(src.data(), all);
  const uint32_t m = Gfx_HalfMask();
  for (uint16_t colour : Corners()) {
    gfx::KernHalf(out.data(), src.data(), 65536, colour);
    for (uint32_t p = 0; p < 65536; ++p) ASSERT_EQ(out[p], uint16_t(((p & m) + (colour & m)) >> 1)) << p;
  }
  for (int n = 0; n <= 70; ++n) {
    std::vector<uint16_t> px = RandomPixels(size_t(n) + 2), want = px;
    const uint16_t colour = RandomPixel();
    for (int i = 1; i <= n; ++i) want[size_t(i)] = uint16_t(((px[size_t(i)] & m) + (colour & m)) >> 1);
    gfx::KernHalf(px.data() + 1, reinterpret_cast<const uint8_t*>(px.data() + 1), n, colour);
    ASSERT_EQ(px, want) << "n=" << n;
  }
}

// Every length 0..70, both source alignments, in place and apart, guards around the output.
TEST_P(Kernels, EveryLengthAlignmentAndPlacementStaysInsideTheSpan) {
  constexpr int kGuard = 20;
  constexpr uint16_t kMark = 0xA5C3;
  const int levels[] = {0, 1, 5, 8, 11, 15, 16};
  for (Kind kind : kKinds) {
    for (int n = 0; n <= 70; ++n) {
      for (int offset = 0; offset < 2; ++offset) {
        for (int inPlace = 0; inPlace < 2; ++inPlace) {
          if (inPlace && (kind == Kind::Scale || kind == Kind::Copy || kind == Kind::Half)) continue;  // no behind
          if (!inPlace && kind == Kind::Glyph) continue;                         // always in place
          for (int k : levels) {
            std::vector<uint16_t> area(size_t(n) + 2 * kGuard, kMark);
            uint16_t* dst = area.data() + kGuard;
            const std::vector<uint16_t> px = RandomPixels(size_t(n));
            std::vector<uint8_t> src(size_t(n) * 2 + 2);
            PutPixels(src.data() + offset, px);
            std::vector<uint16_t> behindApart = RandomPixels(size_t(n));
            const uint16_t* behind = behindApart.data();
            if (inPlace) {
              for (int i = 0; i < n; ++i) dst[i] = RandomPixel();
              behind = dst;
            }
            const uint16_t colour = RandomPixel();
            std::vector<uint8_t> cells = RandomCells(size_t(n) / 2 + 2);
            Call call{kind, dst, src.data() + offset, behind, n, k, offset, colour};
            if (kind == Kind::Glyph) call.src = cells.data();
            ASSERT_EQ(call.Check(), "") << "offset " << offset << (inPlace ? " in place" : " apart");
            for (int g = 0; g < kGuard; ++g) {
              ASSERT_EQ(area[size_t(g)], kMark) << Name(kind) << " wrote before the span, n=" << n;
              ASSERT_EQ(area[size_t(kGuard + n + g)], kMark) << Name(kind) << " wrote past the span, n=" << n;
            }
            if (kind == Kind::Glyph || kind == Kind::Copy || kind == Kind::Half) break;  // no level
          }
        }
      }
    }
  }
}

// Sources, cells and the output placed against an inaccessible page on either side: any read
// or write outside the span faults.
TEST_P(Kernels, NothingIsTouchedBeyondEitherEndOfTheSpan) {
  FencedPages srcPages, dstPages, behindPages;
  ASSERT_TRUE(srcPages.ok() && dstPages.ok() && behindPages.ok());
  for (Kind kind : kKinds) {
    for (int n = 1; n <= 70; ++n) {
      for (int side = 0; side < 2; ++side) {     // against the page's start or its end
        for (int phase = 0; phase < 2; ++phase) {  // source misalignment / first cell parity
          const size_t srcBytes = kind == Kind::Glyph ? size_t((phase + n + 1) / 2) : size_t(n) * 2;
          uint8_t* src = side ? srcPages.end() - srcBytes : srcPages.begin();
          if (kind != Kind::Glyph && phase) src = side ? src - 1 : src + 1;
          uint16_t* dst = reinterpret_cast<uint16_t*>(side ? dstPages.end() - 2 * size_t(n) : dstPages.begin());
          uint16_t* apart = reinterpret_cast<uint16_t*>(side ? behindPages.end() - 2 * size_t(n) : behindPages.begin());
          const std::vector<uint16_t> px = RandomPixels(size_t(n));
          if (kind == Kind::Glyph) {
            const std::vector<uint8_t> cells = RandomCells(srcBytes);
            std::memcpy(src, cells.data(), srcBytes);
          } else {
            PutPixels(src, px);
          }
          for (int i = 0; i < n; ++i) {
            dst[i] = RandomPixel();
            apart[i] = RandomPixel();
          }
          for (int inPlace = 0; inPlace < 2; ++inPlace) {
            const Call call{kind, dst, src, inPlace ? dst : apart, n, 7, phase, 0x1234};
            ASSERT_EQ(call.Check(), "") << (side ? "at the end" : "at the start") << " phase " << phase;
          }
        }
      }
    }
  }
}

// The colour's shares are kept between calls: a change of colour or of format must not reuse
// the old ones.
TEST_P(Kernels, GlyphSharesFollowColourAndFormat) {
  std::vector<uint8_t> cells(8);
  for (int i = 0; i < 8; ++i) cells[size_t(i)] = uint8_t((2 * i + 1) << 4 | (2 * i + 2) % 16);
  const uint16_t colours[] = {0xFFFF, 0x1234, 0x1234, 0x8421, 0xFFFF};
  for (int round = 0; round < 2; ++round) {
    for (uint16_t colour : colours) {
      std::vector<uint16_t> d = RandomPixels(16);
      EXPECT_EQ((Call{Kind::Glyph, d.data(), cells.data(), nullptr, 16, 0, 0, colour}.Check()), "")
          << "format " << g_draw.is555 << " colour " << colour;
    }
    ASSERT_EQ(Gfx_SetPixelFormatTables(!g_draw.is555), 1);
  }
}

// Empty stretches of a glyph are passed over: one lit cell anywhere in a row of empty ones
// changes exactly its own pixel, whatever the length and the first cell's parity.
TEST_P(Kernels, GlyphChangesOnlyTheLitCells) {
  for (int n = 1; n <= 70; ++n) {
    for (int first = 0; first < 2; ++first) {
      for (int lit = -1; lit < n; ++lit) {
        std::vector<uint8_t> cells(size_t(first + n + 1) / 2 + 1, 0);
        const int c = first + lit;
        if (lit >= 0) cells[size_t(c >> 1)] = uint8_t((c & 1) ? 9 : 9 << 4);
        std::vector<uint16_t> d = RandomPixels(size_t(n)), before = d;
        KernGlyphAA(d.data(), cells.data(), first, n, 0x7FFF);
        for (int i = 0; i < n; ++i) {
          const uint16_t want = i == lit ? uint16_t(T(9, 0x7FFF) + T(7, before[i])) : before[i];
          ASSERT_EQ(d[i], want) << "n=" << n << " first=" << first << " lit=" << lit << " i=" << i;
        }
      }
    }
  }
}

// A batch is the per-span glyph paint item by item: random spans of every length 1..40 and
// both first-cell parities, thrown onto a small area so that many overlap and later ones paint
// over earlier ones. The whole area, guards included, must match.
TEST_P(Kernels, GlyphBatchEqualsTheSpansPaintedOneByOne) {
  constexpr int kGuard = 24, kArea = 160;
  const std::vector<uint8_t> cells = RandomCells(512);
  const uint16_t colours[] = {0xFFFF, 0x7BEF, 0x0001, 0xF81F, 0x8000};
  for (int round = 0; round < 12; ++round) {
    std::vector<gfx::GlyphItem> items;
    const std::vector<uint16_t> start = RandomPixels(kArea + 2 * kGuard);
    std::vector<uint16_t> want = start, got = start;
    for (int n = 1; n <= 40; ++n)
      for (int parity = 0; parity < 2; ++parity) {
        const int x = kGuard + int(rng() % uint32_t(kArea - n + 1));
        const int first = int(rng() % 400) * 2 + parity;  // within the 1024 cells
        items.push_back({nullptr, cells.data(), first, n});
        items.back().dst = reinterpret_cast<uint16_t*>(uintptr_t(x));  // offset for now
      }
    std::shuffle(items.begin(), items.end(), rng);
    const uint16_t colour = colours[round % 5];
    std::vector<gfx::GlyphItem> batch = items;
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t x = reinterpret_cast<uintptr_t>(items[i].dst);
      KernGlyphAA(want.data() + x, items[i].cells, items[i].firstCell, items[i].n, colour);
      batch[i].dst = got.data() + x;
    }
    // Some rounds hand the items over in pieces, as a caller flushing a full batch would.
    const int piece = round < 6 ? int(batch.size()) : 1 + round;
    for (size_t i = 0; i < batch.size(); i += size_t(piece))
      gfx::KernGlyphBatch(batch.data() + i, int(std::min(batch.size() - i, size_t(piece))), colour);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "round " << round << " pixel " << i << " colour " << colour;
  }
}

// An item of several rows paints what its rows would, handed over one by one: on a 2-D area
// with a pitch, blocks overlapping each other, every width 1..24, both cell parities.
TEST_P(Kernels, GlyphRowsOfAnItemEqualTheRowsOneByOne) {
  constexpr int kPitch = 96, kRowsTotal = 40;
  const std::vector<uint8_t> cells = RandomCells(1024);
  for (int round = 0; round < 6; ++round) {
    const std::vector<uint16_t> start = RandomPixels(kPitch * kRowsTotal);
    std::vector<uint16_t> want = start, got = start;
    std::vector<gfx::GlyphItem> blocks;
    const uint16_t colour = uint16_t(rng());
    for (int n = 1; n <= 24; ++n) {
      const int rows = 1 + int(rng() % 16), stride = 4 + int(rng() % 9);
      const int x = int(rng() % uint32_t(kPitch - n + 1)), y = int(rng() % uint32_t(kRowsTotal - rows + 1));
      const int first = int(rng() % 8) * 2 + int(rng() % 2);
      gfx::GlyphItem it{got.data() + y * kPitch + x, cells.data() + rng() % 512, first, n, rows, stride, kPitch};
      for (int r = 0; r < rows; ++r)
        KernGlyphAA(want.data() + (y + r) * kPitch + x, it.cells + r * stride, first, n, colour);
      blocks.push_back(it);
    }
    gfx::KernGlyphBatch(blocks.data(), int(blocks.size()), colour);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "round " << round << " pixel " << i;
  }
}

// Glyphs set side by side, as a line of text hands them over, paint what they would one by one:
// lines of every makeup (widths 1..16, both parities, rows of their own stride, lines wider than
// a block or two and narrower than one), lines packed tighter than their row pitch so that their
// rows meet, and items that break a line off (another row count, a gap, an empty item). Guards
// around every line must keep their pixels.
TEST_P(Kernels, GlyphLinesEqualTheGlyphsPaintedOneByOne) {
  constexpr int kLinePitch = 320, kLineRows = 48;
  const std::vector<uint8_t> cells = RandomCells(2048);
  for (int round = 0; round < 40; ++round) {
    const std::vector<uint16_t> start = RandomPixels(size_t(kLinePitch) * kLineRows);
    std::vector<uint16_t> want = start, got = start;
    std::vector<gfx::GlyphItem> items;
    const uint16_t colour = uint16_t(rng());
    // Rows meet when the pitch is less than the line: row r + 1 of a glyph then lies under row r of
    // a glyph further right.
    const intptr_t pitch = round % 5 == 4 ? 24 + intptr_t(rng() % 40) : kLinePitch;
    const int lines = 1 + int(rng() % 3);
    for (int line = 0; line < lines; ++line) {
      const int rows = 1 + int(rng() % 14);
      const int y = int(rng() % uint32_t(kLineRows - rows - 2));
      int x = 4 + int(rng() % 40);
      const int glyphs = 1 + int(rng() % 24);
      for (int g = 0; g < glyphs; ++g) {
        int n = 1 + int(rng() % 16);
        if (x + n > kLinePitch - 4) break;
        gfx::GlyphItem it{got.data() + size_t(y) * kLinePitch + x, cells.data() + rng() % 1024,
                          int(rng() % 6) * 2 + int(rng() % 2), n, rows, 6 + int(rng() % 3), pitch};
        const int breaker = int(rng() % 16);
        if (breaker == 0) it.rows = rows + 1;          // another row count
        if (breaker == 1 && x + n + 3 < kLinePitch - 4) {  // a gap
          it.dst += 3;
          x += 3;
        }
        if (breaker == 2) it.n = 0;                    // an empty item
        items.push_back(it);
        x += n;
      }
    }
    for (const gfx::GlyphItem& it : items)
      for (int r = 0; r < it.rows && it.n > 0; ++r)
        KernGlyphAA(want.data() + (it.dst - got.data()) + r * it.pitch, it.cells + r * it.stride, it.firstCell, it.n,
                    colour);
    const int piece = round % 3 == 2 ? 1 + int(rng() % 8) : int(items.size());
    for (size_t i = 0; i < items.size(); i += size_t(piece))
      gfx::KernGlyphBatch(items.data() + i, int(std::min(items.size() - i, size_t(piece))), colour);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "round " << round << " pixel " << i << " pitch " << pitch;
  }
}

// A line whose glyphs' cells end at an inaccessible page: nothing past the cells' last byte is
// read where it could fault.
TEST_P(Kernels, GlyphLineCellsMayEndAtAPage) {
  FencedPages cellPages;
  ASSERT_TRUE(cellPages.ok());
  for (int n = 1; n <= 16; ++n) {
    for (int parity = 0; parity < 2; ++parity) {
      const size_t cellBytes = size_t(parity + n + 1) / 2;
      uint8_t* cells = cellPages.end() - cellBytes;
      const std::vector<uint8_t> c = RandomCells(cellBytes);
      std::memcpy(cells, c.data(), cellBytes);
      const int glyphs = 64 / n + 2;
      std::vector<uint16_t> got = RandomPixels(size_t(glyphs * n)), want = got;
      std::vector<gfx::GlyphItem> items;
      for (int g = 0; g < glyphs; ++g) {
        items.push_back({got.data() + g * n, cells, parity, n});
        KernGlyphAA(want.data() + g * n, cells, parity, n, 0x5AA5);
      }
      gfx::KernGlyphBatch(items.data(), int(items.size()), 0x5AA5);
      ASSERT_EQ(got, want) << "n=" << n << " parity " << parity;
    }
  }
}

// Items the per-span paint would pass over are passed over, and a batch may change colour
// and format between calls without reusing the old shares.
TEST_P(Kernels, GlyphBatchSkipsEmptyItemsAndFollowsColourAndFormat) {
  const std::vector<uint8_t> cells = RandomCells(16);
  std::vector<uint16_t> px = RandomPixels(32);
  const std::vector<uint16_t> before = px;
  const gfx::GlyphItem empty[] = {{px.data(), cells.data(), 0, 0}, {px.data(), cells.data(), -1, 8},
                                  {px.data(), cells.data(), 0, -5}};
  gfx::KernGlyphBatch(empty, 3, 0xFFFF);
  gfx::KernGlyphBatch(empty, 0, 0xFFFF);
  gfx::KernGlyphBatch(nullptr, 0, 0xFFFF);
  EXPECT_EQ(px, before);
  for (int round = 0; round < 2; ++round) {
    for (uint16_t colour : {0xFFFF, 0x1234, 0x1234, 0x8421}) {
      std::vector<uint16_t> want = RandomPixels(30), got = want;
      KernGlyphAA(want.data(), cells.data(), 1, 30, colour);
      const gfx::GlyphItem item{got.data(), cells.data(), 1, 30};
      gfx::KernGlyphBatch(&item, 1, colour);
      EXPECT_EQ(got, want) << "format " << g_draw.is555 << " colour " << colour;
    }
    ASSERT_EQ(Gfx_SetPixelFormatTables(!g_draw.is555), 1);
  }
}

// Cells and pixels against an inaccessible page on either side, every length 1..40 and both
// parities: nothing beyond the span's own pixels and cell bytes may be touched that could fault.
TEST_P(Kernels, GlyphBatchTouchesNothingBeyondEitherEndOfTheSpans) {
  FencedPages cellPages, dstPages;
  ASSERT_TRUE(cellPages.ok() && dstPages.ok());
  for (int n = 1; n <= 40; ++n) {
    for (int side = 0; side < 2; ++side) {
      for (int parity = 0; parity < 2; ++parity) {
        const size_t cellBytes = size_t(parity + n + 1) / 2;
        uint8_t* cells = side ? cellPages.end() - cellBytes : cellPages.begin();
        const std::vector<uint8_t> c = RandomCells(cellBytes);
        std::memcpy(cells, c.data(), cellBytes);
        uint16_t* dst = reinterpret_cast<uint16_t*>(side ? dstPages.end() - 2 * size_t(n) : dstPages.begin());
        for (int i = 0; i < n; ++i) dst[i] = RandomPixel();
        std::vector<uint16_t> want(dst, dst + n);
        KernGlyphAA(want.data(), cells, parity, n, 0x5AA5);
        const gfx::GlyphItem item{dst, cells, parity, n};
        gfx::KernGlyphBatch(&item, 1, 0x5AA5);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), dst))
            << "n=" << n << (side ? " at the end" : " at the start") << " parity " << parity;
      }
    }
  }
}

TEST_P(Kernels, LongCopiesOfEveryLength) {
  std::vector<uint16_t> px = RandomPixels(700);
  std::vector<uint8_t> src(px.size() * 2 + 1);
  for (int offset = 0; offset < 2; ++offset) {
    PutPixels(src.data() + offset, px);
    for (int n = 0; n <= 600; ++n) {
      std::vector<uint16_t> out(size_t(n) + 2, 0xBEEF);
      KernCopy(out.data() + 1, src.data() + offset, n);
      ASSERT_EQ(std::memcmp(out.data() + 1, px.data(), size_t(n) * 2), 0) << "n=" << n;
      ASSERT_EQ(out[0], 0xBEEF);
      ASSERT_EQ(out[size_t(n) + 1], 0xBEEF) << "n=" << n;
    }
  }
}

// Steps from a sixteenth of a pixel to past the vector form's reach, start fractions on and off
// whole pixels, every short length and a few screen-row lengths (whose middle blocks load
// without masks): each output is the pixel its position names, nothing outside the span
// changes, and the source ends right after the last pixel read.
TEST_P(Kernels, ScaledCopiesPickThePixelEachPositionNames) {
  const int32_t steps[] = {0x1000,  0x8000,  0xC000,  0xFFFF,  0x10000, 0x10001, 0x18000, 0x1FFFF, 0x20000,
                           0x20001, 0x3FFFF, 0x40000, 0x40001, 0x6A5B3, 0x80000, 0x80001, 0x123456,
                           // backwards, as a mirrored sprite reads its run
                           -0x8000, -0xFFFF, -0x10000, -0x10001, -0x1C000, -0x30000, -0x7FFFF, -0x90000};
  const int64_t starts[] = {0, 0x7FFF, 0x10000, 0x3C000 + 17};
  for (int32_t step : steps) {
    for (int64_t start : starts) {
      for (int n = 0; n <= 1030; n = n < 140 ? n + 1 : n + 297) {
        // The source holds exactly the pixels from the lowest index read to the highest.
        const int64_t lastPos = start + int64_t(n > 0 ? n - 1 : 0) * step;
        const int64_t low = (step > 0 ? start : lastPos) >> 16, high = (step > 0 ? lastPos : start) >> 16;
        std::vector<uint16_t> px = RandomPixels(size_t(high - low) + 1);
        std::vector<uint8_t> src(px.size() * 2);
        PutPixels(src.data(), px);
        const int64_t pos = start - (low << 16);  // position 0 is the source's first pixel
        // Handed over from a pixel inside the source, so positions below it are negative (a
        // mirrored run starts at its last pixel).
        const int64_t mid = (high - low) / 2;
        std::vector<uint16_t> out(size_t(n) + 2, 0xBEEF);
        gfx::KernCopyScaled(out.data() + 1, src.data() + 2 * mid, pos - (mid << 16), step, n);
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(out[size_t(i) + 1], px[size_t((pos + int64_t(i) * step) >> 16)])
              << "step=" << step << " pos=" << pos << " n=" << n << " i=" << i;
        ASSERT_EQ(out[0], 0xBEEF);
        ASSERT_EQ(out[size_t(n) + 1], 0xBEEF) << "step=" << step << " n=" << n;
      }
    }
  }
}

TEST_P(Kernels, OutOfRangeLevelsClampAndEmptySpansDoNothing) {
  std::vector<uint16_t> px = RandomPixels(40), b = RandomPixels(40), out(40), want(40);
  std::vector<uint8_t> src(80);
  PutPixels(src.data(), px);
  const std::pair<int, int> cases[] = {{-5, 0}, {17, 16}, {1000, 16}, {-100000, 0}};
  for (auto [given, level] : cases) {
    KernBlend(out.data(), src.data(), b.data(), 40, given);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(out[i], uint16_t(T(level, px[i]) + T(16 - level, b[i]))) << given;
    KernScale(out.data(), src.data(), 40, given);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(out[i], T(level, px[i])) << given;
  }
  std::vector<uint16_t> before = out;
  KernBlend(out.data(), src.data(), b.data(), -3, 8);
  KernColourOver(out.data(), b.data(), 0, 0x1234, 8);
  KernGlyphAA(out.data(), src.data(), -1, 10, 0xFFFF);
  KernGlyphAA(out.data(), src.data(), 0, -10, 0xFFFF);
  KernCopy(out.data(), src.data(), -1);
  EXPECT_EQ(out, before);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndPaths, Kernels,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(false, true)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "rgb555" : "rgb565") +
                                  (std::get<1>(info.param) ? "_sse2" : "_avx2");
                         });

}  // namespace
