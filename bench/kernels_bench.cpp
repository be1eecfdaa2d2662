// The vector level blends in pixels per second, each beside memcpy of the same bytes and beside
// the per-pixel table loop it replaces. Second argument: 0 = best path (AVX2 when present),
// 1 = SSE2 forced. The glyph frame benchmarks give the text of a frame as time per 12-pixel
// span, batched against one call per span.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/pixel_kernels.h"

namespace {

bool Tables() {
  static const bool ok = Gfx_SetPixelFormatTables(0) == 1;
  return ok;
}

uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Enough independent spans that one iteration walks through a few caches' worth of pixels, as
// a frame would.
constexpr int kSpans = 64;

// Source, behind, output and cells sit in one block, each a quarter page further off its page
// start than the one before, so that no pair of them falls into the 4 KB aliasing that would
// slow every form alike.
struct Data {
  int n;
  size_t region;
  std::vector<uint8_t> pool;
  uint8_t* src;       // kSpans spans of n pixels, at an odd byte address
  uint16_t* behind;
  uint16_t* dst;
  uint8_t* cells;     // kSpans glyph rows of n cells
  size_t cellRow;
  explicit Data(int n_) : n(n_) {
    region = (size_t(kSpans) * n * 2 + 64 + 4095) / 4096 * 4096;
    pool.resize(4 * region + 64);
    uint8_t* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(pool.data()) + 63) & ~uintptr_t(63));
    src = base + 1;
    behind = reinterpret_cast<uint16_t*>(base + region + 1024);
    dst = reinterpret_cast<uint16_t*>(base + 2 * region + 2048);
    cells = base + 3 * region + 3072;
    cellRow = size_t(n + 1) / 2 + 1;
    std::mt19937 rng(7);
    for (size_t i = 0; i < size_t(kSpans) * n * 2; ++i) src[i] = uint8_t(rng());
    for (size_t i = 0; i < size_t(kSpans) * n; ++i) dst[i] = behind[i] = uint16_t(rng());
    for (size_t i = 0; i < kSpans * cellRow; ++i)
      cells[i] = uint8_t((rng() % 3 ? rng() % 16 : 0) << 4 | (rng() % 3 ? rng() % 16 : 0));
  }
  const uint8_t* Src(int s) const { return src + size_t(s) * n * 2; }
  const uint16_t* Behind(int s) const { return behind + size_t(s) * n; }
  uint16_t* Dst(int s) { return dst + size_t(s) * n; }
  const uint8_t* Cells(int s) const { return cells + size_t(s) * cellRow; }
};

void Finish(benchmark::State& state, int n) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kSpans * n);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSpans * n * 2);
}

// Sets the path from the second argument and labels the run with it.
bool Path(benchmark::State& state) {
  if (!Tables()) {
    state.SkipWithError("no level tables");
    return false;
  }
  gfx::KernForceBaseline(state.range(1) != 0);
  state.SetLabel(gfx::KernUsingAvx2() ? "avx2" : "sse2");
  return true;
}

void BM_Memcpy(benchmark::State& state) {
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) std::memcpy(d.Dst(s), d.Src(s), size_t(d.n) * 2);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
}

void BM_KernCopy(benchmark::State& state) {
  if (!Path(state)) return;
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernCopy(d.Dst(s), d.Src(s), d.n);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
  gfx::KernForceBaseline(false);
}

// Scaled copies: a span of n outputs reading its source every step / 65536 pixels (third
// argument), backwards for a negative step (a mirrored sprite). The ground below the horizon
// reads long rows at steps near one; the world's characters short runs at their depth's zoom.
void BM_KernCopyScaled(benchmark::State& state) {
  if (!Path(state)) return;
  const int n = int(state.range(0));
  const int32_t step = int32_t(state.range(2));
  const int64_t reach = (int64_t(n) * (step < 0 ? -step : step) >> 16) + 2;
  Data d(int(reach > n ? reach : n));
  const int64_t pos = step < 0 ? (reach - 1) << 16 : 0x4000;
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernCopyScaled(d.Dst(s), d.Src(s), pos, step, n);
    benchmark::ClobberMemory();
  }
  Finish(state, n);
  gfx::KernForceBaseline(false);
}

// A zoomed sprite's rows at its one step (third argument): kSpans spans of the lengths the world's
// characters have (two thirds up to 32 pixels, the rest up to 96), one call each (first argument
// 0) or handed over together (1).
void BM_ZoomedRows(benchmark::State& state) {
  if (!Path(state)) return;
  const bool batched = state.range(0) != 0;
  const int32_t step = int32_t(state.range(2));
  constexpr int kRoom = 200;  // source pixels and outputs per span
  Data d(kRoom);
  std::mt19937 rng(11);
  std::vector<gfx::ScaledPiece> spans;
  int64_t total = 0;
  for (int s = 0; s < kSpans; ++s) {
    const uint32_t pick = rng() % 100;
    const int n = 1 + int(pick < 38 ? rng() % 16 : pick < 64 ? 16 + rng() % 16 : pick < 85 ? 32 + rng() % 16
                                     : pick < 95 ? 48 + rng() % 16 : 64 + rng() % 32);
    const int64_t reach = int64_t(n - 1) * (step < 0 ? -step : step);
    spans.push_back(gfx::ScaledPiece{d.Dst(s), d.Src(s), int64_t(rng() % 0x10000) + (step < 0 ? reach : 0), n});
    total += n;
  }
  for (auto _ : state) {
    if (batched) {
      gfx::KernCopyScaledSpans(spans.data(), kSpans, step);
    } else {
      for (const gfx::ScaledPiece& p : spans) gfx::KernCopyScaled(p.dst, p.src, p.pos, step, p.n);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * total);
  gfx::KernForceBaseline(false);
}

void BM_TableBlend(benchmark::State& state) {
  if (!Tables()) return state.SkipWithError("no level tables");
  Data d(int(state.range(0)));
  const uint16_t* t1 = g_draw.level[6];
  const uint16_t* t2 = g_draw.levelRev[6];
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) {
      const uint8_t* src = d.Src(s);
      const uint16_t* bh = d.Behind(s);
      uint16_t* dst = d.Dst(s);
      for (int i = 0; i < d.n; ++i) dst[i] = uint16_t(t1[Load16(src + 2 * i)] + t2[bh[i]]);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
}

void BM_KernBlend(benchmark::State& state) {
  if (!Path(state)) return;
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernBlend(d.Dst(s), d.Src(s), d.Behind(s), d.n, 6);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
  gfx::KernForceBaseline(false);
}

void BM_TableScale(benchmark::State& state) {
  if (!Tables()) return state.SkipWithError("no level tables");
  Data d(int(state.range(0)));
  const uint16_t* t = g_draw.level[11];
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) {
      const uint8_t* src = d.Src(s);
      uint16_t* dst = d.Dst(s);
      for (int i = 0; i < d.n; ++i) dst[i] = t[Load16(src + 2 * i)];
    }
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
}

void BM_KernScale(benchmark::State& state) {
  if (!Path(state)) return;
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernScale(d.Dst(s), d.Src(s), d.n, 11);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
  gfx::KernForceBaseline(false);
}

void BM_TableColourOver(benchmark::State& state) {
  if (!Tables()) return state.SkipWithError("no level tables");
  Data d(int(state.range(0)));
  const uint16_t c1 = g_draw.level[9][0x7BEF];
  const uint16_t* t2 = g_draw.levelRev[9];
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) {
      const uint16_t* bh = d.Behind(s);
      uint16_t* dst = d.Dst(s);
      for (int i = 0; i < d.n; ++i) dst[i] = uint16_t(c1 + t2[bh[i]]);
    }
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
}

void BM_KernColourOver(benchmark::State& state) {
  if (!Path(state)) return;
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernColourOver(d.Dst(s), d.Behind(s), d.n, 0x7BEF, 9);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
  gfx::KernForceBaseline(false);
}

// The table form of the in-place glyph paint: the colour's 16 shares looked up once, the
// behind pixel through the per-channel tables, empty cell bytes skipped.
void TableGlyph(uint16_t* dst, const uint8_t* cells, int p, int n, uint16_t colour) {
  uint16_t fg[16];
  for (int v = 0; v < 16; ++v) fg[v] = g_draw.level[v][colour];
  auto pix = [&fg](int v, uint16_t d) {
    const uint16_t* c = g_draw.chan[16 - v];
    return uint16_t(fg[v] + (c[(d >> 11) & 31] | c[32 + ((d >> 5) & 63)] | c[96 + (d & 31)]));
  };
  int x = 0;
  if ((p & 1) && x < n) {
    const int v = cells[p >> 1] & 0xF;
    if (v) dst[x] = pix(v, dst[x]);
    ++x;
    ++p;
  }
  const uint8_t* q = cells + (p >> 1);
  for (; x + 1 < n; x += 2, ++q) {
    const uint8_t byte = *q;
    if (!byte) continue;
    if (byte >> 4) dst[x] = pix(byte >> 4, dst[x]);
    if (byte & 0xF) dst[x + 1] = pix(byte & 0xF, dst[x + 1]);
  }
  if (x < n && (*q >> 4)) dst[x] = pix(*q >> 4, dst[x]);
}

void BM_TableGlyph(benchmark::State& state) {
  if (!Tables()) return state.SkipWithError("no level tables");
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) TableGlyph(d.Dst(s), d.Cells(s), s & 1, d.n, 0xFFE0);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
}

void BM_KernGlyphAA(benchmark::State& state) {
  if (!Path(state)) return;
  Data d(int(state.range(0)));
  for (auto _ : state) {
    for (int s = 0; s < kSpans; ++s) gfx::KernGlyphAA(d.Dst(s), d.Cells(s), s & 1, d.n, 0xFFE0);
    benchmark::ClobberMemory();
  }
  Finish(state, d.n);
  gfx::KernForceBaseline(false);
}

// The text of a 1024x768 frame: 3000 antialiased 12x14 glyphs, 80 to a text line, each glyph's
// 14 rows handed over one after the other, glyph after glyph: 42,000 spans of 12 pixels. The
// glyphs come from a font of 96 shapes whose top and bottom rows are mostly empty, as a real
// font's are.
struct GlyphFrame {
  static constexpr int kW = 1024, kH = 768, kGlyphW = 12, kGlyphH = 14, kPerLine = 80, kGlyphs = 3000;
  static constexpr int kShapes = 96, kShapeBytes = kGlyphW * kGlyphH / 2;
  std::vector<uint16_t> target;
  std::vector<uint8_t> font;
  std::vector<gfx::GlyphItem> items;
  GlyphFrame() : target(size_t(kW) * kH), font(size_t(kShapes) * kShapeBytes) {
    std::mt19937 rng(11);
    for (auto& p : target) p = uint16_t(rng());
    for (int g = 0; g < kShapes; ++g)
      for (int c = 0; c < kGlyphW * kGlyphH; ++c) {
        const int row = c / kGlyphW;
        const bool inked = row >= 2 && row < kGlyphH - 2 && rng() % 5 < 2;
        const int v = inked ? int(1 + rng() % 15) : 0;
        font[size_t(g) * kShapeBytes + size_t(c >> 1)] |= uint8_t((c & 1) ? v : v << 4);
      }
    const int lineStep = kH / ((kGlyphs + kPerLine - 1) / kPerLine);  // lines spread down the frame
    for (int g = 0; g < kGlyphs; ++g) {
      const int x = 16 + (g % kPerLine) * kGlyphW, y = (g / kPerLine) * lineStep;
      const uint8_t* shape = font.data() + size_t(rng() % kShapes) * kShapeBytes;
      for (int r = 0; r < kGlyphH; ++r)
        items.push_back({target.data() + size_t(y + r) * kW + x, shape, r * kGlyphW, kGlyphW});
    }
  }
};

void FinishGlyphFrame(benchmark::State& state, size_t items) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(items));
  // Shown in seconds with a unit prefix: "2.4n" is 2.4 ns per span.
  state.counters["time_per_span"] = benchmark::Counter(
      double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// First argument: items per call (the renderer hands over up to 64 at a time).
void BM_GlyphFrameBatch(benchmark::State& state) {
  if (!Path(state)) return;
  GlyphFrame f;
  const size_t per = size_t(state.range(0));
  for (auto _ : state) {
    for (size_t i = 0; i < f.items.size(); i += per)
      gfx::KernGlyphBatch(f.items.data() + i, int(std::min(per, f.items.size() - i)), 0xFFE0);
    benchmark::ClobberMemory();
  }
  FinishGlyphFrame(state, f.items.size());
  gfx::KernForceBaseline(false);
}

void BM_GlyphFramePerSpan(benchmark::State& state) {
  if (!Path(state)) return;
  GlyphFrame f;
  for (auto _ : state) {
    for (const gfx::GlyphItem& it : f.items) gfx::KernGlyphAA(it.dst, it.cells, it.firstCell, it.n, 0xFFE0);
    benchmark::ClobberMemory();
  }
  FinishGlyphFrame(state, f.items.size());
  gfx::KernForceBaseline(false);
}

// Spans of 1024 pixels and the short spans each kind meets most (glyph rows of 12, runs of 64).
void Long(benchmark::internal::Benchmark* b) { b->Arg(1024)->Arg(64); }
void LongPaths(benchmark::internal::Benchmark* b) { b->Args({1024, 0})->Args({1024, 1})->Args({64, 0})->Args({64, 1}); }
void Glyph(benchmark::internal::Benchmark* b) { b->Arg(1024)->Arg(12); }
void GlyphPaths(benchmark::internal::Benchmark* b) { b->Args({1024, 0})->Args({1024, 1})->Args({12, 0})->Args({12, 1}); }
// Blends of the short runs a frame's sprites are cut into.
void ShortPaths(benchmark::internal::Benchmark* b) {
  for (int n : {8, 12, 24, 32, 64, 120}) b->Args({n, 0});
}
void Copy(benchmark::internal::Benchmark* b) { b->Arg(1024)->Arg(200)->Arg(64)->Arg(12)->Arg(8); }
void ScaledPaths(benchmark::internal::Benchmark* b) {
  for (int64_t step : {0xC000, 0x10400, 0x1C000, 0x30000}) b->Args({1024, 0, step})->Args({1024, 1, step});
  for (int n : {16, 48}) b->Args({n, 0, 0xD000})->Args({n, 0, -0xD000});
}
void CopyPaths(benchmark::internal::Benchmark* b) {
  for (int n : {1024, 200, 64, 12, 8}) b->Args({n, 0})->Args({n, 1});
  for (int n : {24, 40, 120}) b->Args({n, 0});
}

}  // namespace

BENCHMARK(BM_Memcpy)->Apply(Copy);
BENCHMARK(BM_KernCopy)->Apply(CopyPaths);
BENCHMARK(BM_KernCopyScaled)->Apply(ScaledPaths);
BENCHMARK(BM_ZoomedRows)->ArgsProduct({{0, 1}, {0}, {0xD000, -0xD000, 0x1C000}});
BENCHMARK(BM_TableBlend)->Apply(Long);
BENCHMARK(BM_KernBlend)->Apply(LongPaths)->Apply(ShortPaths);
BENCHMARK(BM_TableScale)->Apply(Long);
BENCHMARK(BM_KernScale)->Apply(LongPaths);
BENCHMARK(BM_TableColourOver)->Apply(Long);
BENCHMARK(BM_KernColourOver)->Apply(LongPaths);
BENCHMARK(BM_TableGlyph)->Apply(Glyph);
BENCHMARK(BM_KernGlyphAA)->Apply(GlyphPaths);
BENCHMARK(BM_GlyphFrameBatch)->Args({64, 0})->Args({42000, 0})->Args({64, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphFramePerSpan)->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);
