// Frame loop and hit-rectangle throughput.
#include <benchmark/benchmark.h>

#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

void Empty(SceneObject*, int32_t) {}
const ObjectProcessFn kTable[] = {nullptr, Empty};

// One frame (update, shade and draw passes) over 15,000 objects spread over 16 planes whose
// process functions do nothing.
void BM_RunFrame15000(benchmark::State& state) {
  constexpr int kObjects = 15000;
  Obj_InitPool(kObjects + 16, kTable, 2);
  for (int p = 0; p < 16; ++p) {
    SceneObject* d = Obj_NewDefinition(p, 0);
    d->plane = p * 10;
    d->processCode = 1;
    d->shapeId = -1;
  }
  Obj_CommitBaseDefinitions();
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
  for (int i = 0; i < 500; ++i) Obj_PushHitRect(&owner, i * 4, 0, i * 4 + 2, 10);
  for (auto _ : state) benchmark::DoNotOptimize(Obj_FindHitRectAt(0, 5, 0, 0, 0, 0));
  state.SetItemsProcessed(state.iterations() * 500);
  Obj_FreeHitRects();
}
BENCHMARK(BM_HitQuery500);

}  // namespace
