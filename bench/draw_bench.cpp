// Blitter modes in pixels per second beside memcpy of the same bytes, and a 1024x768 frame
// (background, sprites, glyphs) as a multiple of one memcpy of the frame, with its stages and
// layers apart.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/resource/shape_image.h"

namespace {

constexpr int kW = 1024, kH = 768;

// Owned shape built from a pixel grid where `key` is transparent.
struct Shape {
  std::vector<uint64_t> store;
  const ShapeImage* img() const { return reinterpret_cast<const ShapeImage*>(store.data()); }
};

Shape BuildShape(const std::vector<uint16_t>& px, int w, int h, uint16_t key, bool alpha = false) {
  struct Run { int x, y, n; const uint16_t* p; };
  std::vector<Run> runs;
  size_t bytes = sizeof(ShapeImage);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w;) {
      if (px[size_t(y) * w + x] == key) { ++x; continue; }
      int e = x;
      while (e < w && px[size_t(y) * w + e] != key) ++e;
      runs.push_back({x, y, e - x, &px[size_t(y) * w + x]});
      bytes += sizeof(ShapeRun) + size_t(e - x) * (alpha ? 3 : 2);
      x = e;
    }
  }
  Shape s;
  s.store.assign(bytes / 8 + 2, 0);
  auto* base = reinterpret_cast<uint8_t*>(s.store.data());
  auto* img = reinterpret_cast<ShapeImage*>(base);
  *img = ShapeImage{int32_t(runs.size()), h, w, 0, 0, 0};
  size_t off = sizeof(ShapeImage);
  for (size_t i = 0; i < runs.size(); ++i) {
    auto* r = reinterpret_cast<ShapeRun*>(base + off);
    const size_t len = sizeof(ShapeRun) + size_t(runs[i].n) * (alpha ? 3 : 2);
    *r = ShapeRun{runs[i].x, runs[i].y, int32_t(sizeof(ShapeRun)), runs[i].n,
                  i + 1 < runs.size() ? int32_t(len) : 0};
    std::memcpy(base + off + sizeof(ShapeRun), runs[i].p, size_t(runs[i].n) * 2);
    if (alpha) std::memset(base + off + sizeof(ShapeRun) + size_t(runs[i].n) * 2, 8, size_t(runs[i].n));
    off += len;
  }
  img->byteSize = int32_t(off);
  return s;
}

struct Engine {
  Engine() {
    Gfx_InitDrawList(0, 18000000);
    Gfx_SetDrawListScreenSize(kW, kH);
    Gfx_SetDrawListOption(0);
    target.assign(size_t(kW) * kH, 0);
    Gfx_SetRenderTarget(target.data(), kW * 2);
  }
  std::vector<uint16_t> target;
};

Engine& Eng() {
  static Engine e;
  return e;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// memcpy throughput of `bytes` bytes, measured once per size in this run.
double MemcpyBytesPerSecond(size_t bytes) {
  static std::vector<std::pair<size_t, double>> cache;
  for (auto& [b, v] : cache)
    if (b == bytes) return v;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 0);
  int reps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  double secs = 0;
  do {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    ++reps;
    secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (secs < 0.2);
  const double v = double(bytes) * reps / secs;
  cache.emplace_back(bytes, v);
  return v;
}

// ---- blitter modes ----

constexpr int kRows = 256;

void BM_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t(kW) * kRows * 2;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 0);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kRows);
}
BENCHMARK(BM_Memcpy);

// One full-width span of `mode` per row over an opaque background span.
void BM_Blit(benchmark::State& state) {
  Engine& e = Eng();
  const uint32_t mode = uint32_t(state.range(0));
  const bool scaled = state.range(1) != 0;
  static std::vector<uint16_t> src;
  static std::vector<uint8_t> bytes;
  if (src.empty()) {
    std::mt19937 rng(5);
    src.resize(4096);
    for (auto& p : src) p = uint16_t(rng());
    bytes.resize(4096);
    for (auto& b : bytes) b = uint8_t(rng() % 17);
  }
  Gfx_ResetDrawList();
  for (int y = 0; y < kRows; ++y) {
    RowSpan* bg = Gfx_NewSpan();
    *bg = RowSpan{0, kW, reinterpret_cast<const uint8_t*>(src.data() + 100), 0x10000, 0, nullptr, 0, 0, nullptr};
    Gfx_PushSpanA(bg, y);
    RowSpan* s = Gfx_NewSpan();
    const uint8_t* p = (mode == 7) ? bytes.data() : reinterpret_cast<const uint8_t*>(src.data() + 200);
    *s = RowSpan{0, kW, p, scaled ? 0x8000 : 0x10000, mode | (scaled ? 0x8000000u : 0u), nullptr,
                 (8u << 16) | 0x8410u, 0, bytes.data()};
    if (mode == 7) s->step = 0;
    if (mode == 4 || mode == 5 || mode == 0x16) s->colour = 8;
    Gfx_PushSpanA(s, y);
  }
  g_draw.clipY2 = kRows;
  for (auto _ : state) {
    Gfx_RenderDrawListAlt();
    benchmark::ClobberMemory();
  }
  g_draw.clipY2 = kH;
  const size_t pixels = size_t(kW) * kRows;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels) * 2);
  const double memcpyPps = MemcpyBytesPerSecond(pixels * 2) / 2;
  state.counters["vs_memcpy"] = benchmark::Counter(double(pixels) / memcpyPps,
                                                   benchmark::Counter::kIsIterationInvariantRate);
  (void)e;
}

void BlitModes(benchmark::internal::Benchmark* b) {
  const int unscaled[] = {0x00, 0x02, 0x04, 0x06, 0x07, 0x08, 0x0A, 0x0C, 0x0E, 0x0F, 0x10, 0x11, 0x13, 0x15, 0x16, 0x18, 0x1B};
  const int scaled[] = {0x01, 0x03, 0x05, 0x09, 0x0B, 0x0D, 0x12, 0x14, 0x19, 0x1C};
  for (int m : unscaled) b->Args({m, 0});
  for (int m : scaled) b->Args({m, 1});
  b->ArgNames({"mode", "scaled"});
}
BENCHMARK(BM_Blit)->Apply(BlitModes);

// ---- a whole frame ----

struct Scene {
  Shape background;
  std::vector<Shape> sprites;
  std::vector<uint8_t> glyphData;
  GlyphSheetHead glyphs{};
  std::vector<uint16_t> bgPixels;
  std::vector<std::vector<uint16_t>> spritePixels;
  Scene() {
    std::mt19937 rng(11);
    bgPixels.resize(size_t(kW) * kH);
    for (auto& p : bgPixels) p = uint16_t(rng() | 1);
    background = BuildShape(bgPixels, kW, kH, 0);
    for (int i = 0; i < 8; ++i) {
      const int w = 48 + int(rng() % 48), h = 48 + int(rng() % 48);
      std::vector<uint16_t> px(size_t(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int dx = x - w / 2, dy = y - h / 2;
          px[size_t(y) * w + x] = (dx * dx * 4 / (w * w) + dy * dy * 4 / (h * h)) < 1 || (dx * dx + dy * dy) * 4 < w * h
                                      ? uint16_t(rng() | 1) : 0;
        }
      spritePixels.push_back(px);
      sprites.push_back(BuildShape(spritePixels.back(), w, h, 0));
    }
    glyphData.resize(size_t(256) * 14 * 6);
    for (auto& b : glyphData) b = rng() % 3 == 0 ? 0 : uint8_t(rng());
    std::memcpy(glyphs.tag, "FONT", 4);
    glyphs.rowBytes = 6;
    glyphs.width = 12;
    glyphs.height = 14;
    glyphs.data = glyphData.data();
    MakeRequests();
  }
  // The frame's requests, made once: the frames time the engine, not the random numbers.
  std::vector<DrawCommand> requests;
  void MakeRequests() {
    std::mt19937 rng(3);
    DrawCommand c;
    c.shape = background.img();
    c.plane = 0;
    requests.push_back(c);
    for (int i = 0; i < 300; ++i) {
      DrawCommand s;
      s.shape = sprites[size_t(i) % sprites.size()].img();
      s.x = int(rng() % (kW + 64)) - 64;
      s.y = int(rng() % (kH + 64)) - 64;
      s.plane = 1 + i % 20;
      if (i % 3 == 0) {
        s.flags = kDrawLevel;
        s.colour = 4 + rng() % 9;
      }
      requests.push_back(s);
    }
    for (int i = 0; i < 3000; ++i) {
      DrawCommand g;
      g.flags = kDrawGlyphAA;
      g.shape = reinterpret_cast<const ShapeImage*>(&glyphs);
      g.aux = rng() % 256;
      g.x = (i % 80) * 12 + 16;
      g.y = (i / 80) * 18 + 20;
      g.plane = 30;
      g.colour = 0xFFE0;
      requests.push_back(g);
    }
  }
  void Queue() const {
    for (const DrawCommand& c : requests) Gfx_AddDrawCommand(&c);
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// The scene, with the engine drawing into the benchmark's frame.
const Scene& StartFrames() {
  Engine& e = Eng();
  Gfx_SetRenderTarget(e.target.data(), kW * 2);
  return TheScene();
}

void BM_Frame1024x768(benchmark::State& state) {
  const Scene& scene = StartFrames();
  Engine& e = Eng();
  for (auto _ : state) {
    Gfx_ResetDrawList();
    scene.Queue();
    Gfx_RenderDrawListTo();
    benchmark::ClobberMemory();
  }
  // The baseline writes the same target the frame writes, from a frame-sized source (the
  // background's own pixels), timed the same way: not a cache-hot copy between two spare
  // buffers.
  const size_t frameBytes = size_t(kW) * kH * 2;
  double memcpySecs = 0, memcpyCpuSecs = 0;
  {
    int reps = 0;
    const double c0 = ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    do {
      std::memcpy(e.target.data(), scene.bgPixels.data(), frameBytes);
      benchmark::DoNotOptimize(e.target.data());
      benchmark::ClobberMemory();
      ++reps;
      memcpySecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (memcpySecs < 0.2);
    memcpySecs /= reps;
    memcpyCpuSecs = (ThreadCpuSeconds() - c0) / reps;
  }
  state.counters["memcpy_frame_us"] = memcpySecs * 1e6;
  // The frames' CPU time over the copy's CPU time: on a busy machine the copy's wall time also
  // holds the time its thread waited for a core, which the frames' CPU time does not.
  if (memcpyCpuSecs > 0)
    state.counters["cpu_memcpys_per_frame"] = benchmark::Counter(
        memcpyCpuSecs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // Frames per second; "memcpys" = one frame's time over one memcpy of the frame.
  state.counters["memcpys_per_frame"] =
      benchmark::Counter(memcpySecs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Frame1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

// The frame's three stages apart: queueing, the span pass, and the row pass alone (run again
// over the same spans, which gives the same pixels).
namespace {
void BM_FrameQueue(benchmark::State& state) {
  const Scene& scene = StartFrames();
  for (auto _ : state) {
    Gfx_ResetDrawList();
    scene.Queue();
  }
}
BENCHMARK(BM_FrameQueue)->Unit(benchmark::kMicrosecond);
void BM_FrameSpanPass(benchmark::State& state) {
  const Scene& scene = StartFrames();
  for (auto _ : state) {
    Gfx_ResetDrawList();
    scene.Queue();
    Gfx_RenderDrawListScreen();
  }
  state.counters["spans"] = double(g_draw.spanPos - g_draw.spanStart) / sizeof(RowSpan);
}
BENCHMARK(BM_FrameSpanPass)->Unit(benchmark::kMicrosecond);
void BM_FrameRowPass(benchmark::State& state) {
  const Scene& scene = StartFrames();
  Gfx_ResetDrawList();
  scene.Queue();
  Gfx_RenderDrawListScreen();
  for (auto _ : state) {
    Gfx_RenderDrawListAlt();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameRowPass)->Unit(benchmark::kMicrosecond);

}  // namespace

// The row pass of the frame's layers apart and together: `layers` has bit 1 for the background,
// 2 for the opaque sprites, 4 for the tinted ones and 8 for the text. Without the background the
// rows are filled first, as the renderer does where no copy covers a row.
namespace {
void BM_FrameLayers(benchmark::State& state) {
  const Scene& scene = StartFrames();
  const int layers = int(state.range(0));
  std::vector<DrawCommand> picked;
  for (const DrawCommand& c : scene.requests) {
    const bool text = (c.flags & kDrawGlyphAA) != 0, background = c.plane == 0;
    const bool tinted = !text && !background && (c.flags & kDrawLevel);
    const int bit = background ? 1 : text ? 8 : tinted ? 4 : 2;
    if (layers & bit) picked.push_back(c);
  }
  Gfx_ResetDrawList();
  for (const DrawCommand& c : picked) Gfx_AddDrawCommand(&c);
  Gfx_RenderDrawListScreen();
  for (auto _ : state) {
    Gfx_RenderDrawListAlt();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameLayers)->ArgName("layers")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMicrosecond);
}  // namespace
