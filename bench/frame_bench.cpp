// Frame loop and hit-rectangle throughput.
#include <benchmark/benchmark.h>

#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

void Empty(SceneObject*, int32_t) {}
// Entry 0 is null and the definitions below use process code 1, so the objects run `Empty` and the
// time is the frame loop's own cost. The length passed to Obj_InitPool, 2, must follow this table.
const ObjectProcessFn kTable[] = {nullptr, Empty};

// One frame (update, shade and draw passes) over 15,000 objects spread over 16 planes whose
// process functions do nothing.
void BM_RunFrame15000(benchmark::State& state) {
  constexpr int kObjects = 15000;
  Obj_InitPool(kObjects + 16, kTable, 2);
  for (int p = 0; p < 16; ++p) {
    SceneObject* d = Obj_NewDefinition(p, 0);
    // The 16 definitions lie on planes 0, 10, 20 and so on up to 150.
    d->plane = p * 10;
    d->processCode = 1;
    d->shapeId = -1;
  }
  Obj_CommitBaseDefinitions();
  // Objects take the definitions in turn. 15,000 is 16 * 937 + 8, so definitions 0 to 7 get 938
  // objects and 8 to 15 get 937.
  for (int i = 0; i < kObjects; ++i) Obj_Create(i, i, i % 16, 0);
  for (auto _ : state) benchmark::DoNotOptimize(Obj_RunFrame(0, nullptr));
  state.SetItemsProcessed(state.iterations() * kObjects);
  Obj_FreePool();
}
BENCHMARK(BM_RunFrame15000)->Unit(benchmark::kMicrosecond);

// A mouse query that has to pass 500 rectangles to find the oldest one.
void BM_HitQuery500(benchmark::State& state) {
  Obj_InitHitRects(1000);
  static SceneObject owner;
  // Rectangle i starts at x = 4i and ends at 4i + 2, leaving gaps between neighbours. The query at
  // x 0, y 5 therefore fits only the first one pushed (0 to 2); the next already starts at 4.
  for (int i = 0; i < 500; ++i) Obj_PushHitRect(&owner, i * 4, 0, i * 4 + 2, 10);
  for (auto _ : state) benchmark::DoNotOptimize(Obj_FindHitRectAt(0, 5, 0, 0, 0, 0));
  state.SetItemsProcessed(state.iterations() * 500);
  Obj_FreeHitRects();
}
BENCHMARK(BM_HitQuery500);

}  // namespace

// ---- glyphs ----
#include <cstdio>
#include <string>

#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"
#include "tools/fontwriter/font_writer.h"

namespace {

// Builds a double-byte and a single-byte font, loads them through temporary files and sets up a
// 640x480 draw list. The engine draws into `pixels`, so this object must outlive the rendering.
struct BenchFont {
  BitmapFont font;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
  BenchFont() {
    fontwriter::FontSpec d = fontwriter::EmptyFont(16, 16, false), s = fontwriter::EmptyFont(16, 16, true);
    std::vector<uint8_t> cell(256);
    // One byte per pixel of a 16x16 cell. Steps of 7 modulo 16 visit all 16 levels (0, 7, 14, 5
    // and so on), so every row mixes empty, partial and full coverage.
    for (size_t i = 0; i < cell.size(); ++i) cell[i] = uint8_t((i * 7) % 16);
    for (uint32_t c = 0x21; c < 0x7F; ++c) fontwriter::AddGlyph(&s, c, cell);
    // Codes pair the lead byte 0xA4 with a trail byte from 0x40 to 0x7E, which covers the trail
    // bytes 0x41 to 0x54 used by the benchmark's line.
    for (uint32_t t = 0x40; t < 0x7F; ++t) fontwriter::AddGlyph(&d, 0xA400 | t, cell);
    std::string dp = "/tmp/qv_frame_bench_d.fnt", sp = "/tmp/qv_frame_bench_s.fnt";
    fontwriter::WriteFile(dp, fontwriter::EncodeFont(d));
    fontwriter::WriteFile(sp, fontwriter::EncodeFont(s));
    Gfx_LoadFont(&font, dp.c_str(), sp.c_str());
    std::remove(dp.c_str());
    std::remove(sp.c_str());
    Gfx_InitDrawList(0, 8 << 20);
    Gfx_SetDrawListScreenSize(640, 480);
    Gfx_SetRenderTarget(pixels.data(), 640 * 2);
  }
  ~BenchFont() {
    Gfx_FreeDrawList();
    Gfx_FreeFont(&font);
  }
};

// 40 characters (mixed ASCII and Big5) on each of 25 lines, queued and rendered per iteration.
void BM_GlyphsQueuedAndDrawn(benchmark::State& state) {
  BenchFont f;
  std::string line;
  for (int i = 0; i < 20; ++i) {
    // Each round adds a one-byte letter and a two-byte character, so 20 rounds give 40 characters
    // in 60 bytes.
    line += char('A' + i);
    line += "\xA4";
    line += char(0x41 + i);
  }
  for (auto _ : state) {
    Gfx_ResetDrawList();
    // The last row starts at 24 * 18 = 432 and its 16-pixel glyphs end at 448, inside the 480
    // lines.
    for (int row = 0; row < 25; ++row)
      Gfx_DrawText(&f.font, 0, 0, row * 18, line.c_str(), 1, 0xFFFF, 0, 0, 0, 640, 480);
    Gfx_RenderDrawListTo();
  }
  state.SetItemsProcessed(state.iterations() * 25 * 40);
}
BENCHMARK(BM_GlyphsQueuedAndDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
