// Scene objects and shapes: object create and destroy, handle resolve, shape-name lookups over
// 200,000 names and shape decoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Makes definitions 0 to 7 on planes 0, 100, up to 700, and commits them before any object is
// created. The callers pick a definition with i & 7, which stays in that range. The pool of 15000
// leaves room for the largest use here, 10000 live handles. Callers pair this with Obj_FreePool.
void StartPool() {
  Obj_InitPool(15000, nullptr, 0);
  for (int i = 0; i < 8; ++i) Obj_NewDefinition(i, 0)->plane = i * 100;
  Obj_CommitBaseDefinitions();
}

// Creates a batch of objects over eight planes and destroys them again, newest first.
void BM_ObjectCreateDestroy(benchmark::State& state) {
  StartPool();
  const int batch = static_cast<int>(state.range(0));
  // Sized once outside the loop, so the timing holds object work and no vector growth.
  std::vector<SceneObject*> made(size_t(batch), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) made[size_t(i)] = Obj_Create(i, i, i & 7, i & 1);
    for (int i = batch - 1; i >= 0; --i) Obj_Destroy(made[size_t(i)]);
  }
  state.SetItemsProcessed(state.iterations() * batch);
  Obj_FreePool();
}
BENCHMARK(BM_ObjectCreateDestroy)->Arg(100)->Arg(2000);

void BM_HandleResolve(benchmark::State& state) {
  StartPool();
  std::vector<ObjectHandle> handles;
  for (int i = 0; i < 10000; ++i) handles.push_back(Obj_CreateHandle(0, 0, i & 7, 0));
  // Destroys indices 0, 3, up to 9999, which is 3334 handles, and leaves 6666 live. The timed loop
  // therefore meets both outcomes in a regular pattern.
  for (int i = 0; i < 10000; i += 3) Obj_DestroyByHandle(handles[size_t(i)]);  // some stale
  size_t live = 0;
  for (auto _ : state) {
    for (ObjectHandle h : handles) live += Obj_FromHandle(h) != nullptr;
  }
  benchmark::DoNotOptimize(live);
  state.SetItemsProcessed(state.iterations() * int64_t(handles.size()));
  Obj_FreePool();
}
BENCHMARK(BM_HandleResolve);

std::vector<std::string> ManyNames(int n) {
  std::vector<std::string> names;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    // The running number keeps all names distinct although the set number wraps at 997: i = 1000
    // gives Shape\Set003\frame01000.shp. The 05 is a minimum width, so numbers from 100000 up
    // simply take six digits.
    std::snprintf(buf, sizeof buf, "Shape\\Set%03d\\frame%05d.shp", i % 997, i);
    names.emplace_back(buf);
  }
  return names;
}

void BM_FindByName(benchmark::State& state) {
  std::vector<std::string> names = ManyNames(200000);
  std::vector<uint8_t> table = shapewriter::EncodeNameTable(names);
  Shape_LoadNameTableImage(table.data(), uint32_t(table.size()));
  size_t i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    sum += Shape_FindByName(names[i].c_str());  // mixed case: upper-cased on the way in
    // 7919 shares no factor with 200000, so the walk reaches every name once before repeating. The
    // long stride avoids looking up neighbours in turn: after index 197975 comes 205894 - 200000 =
    // 5894.
    i = (i + 7919) % names.size();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  Shape_FreeNameTable();
}
BENCHMARK(BM_FindByName);

// Decodes one 256 x 256 picture with gaps; reports decoded bytes per second.
void DecodeBench(benchmark::State& state, const shapewriter::Options& o, bool levels) {
  std::vector<uint8_t> file =
      shapewriter::EncodeShape(shapewriter::PatternPicture(256, 256, 9, levels), o);
  // One megabyte is 16 bytes for each of the 65,536 pixels. `used` receives the decoded size, and
  // since each pass decodes the same file, its last value serves for all of them when bytes are
  // counted.
  std::vector<uint8_t> out(1 << 20);
  uint32_t used = 0;
  for (auto _ : state) {
    Shape_DecodeImage(file.data(), uint32_t(file.size()), out.data(), uint32_t(out.size()), &used);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(used));
}

void BM_DecodeRows(benchmark::State& state) { DecodeBench(state, {}, false); }
BENCHMARK(BM_DecodeRows);

void BM_DecodeRowsWithLevels(benchmark::State& state) {
  shapewriter::Options o;
  // The option and the `levels` argument go together here: the picture is generated with levels
  // and the encoder is told to write a plane for them.
  o.levelPlane = true;
  DecodeBench(state, o, true);
}
BENCHMARK(BM_DecodeRowsWithLevels);

void BM_DecodeDisplayFormat(benchmark::State& state) {
  shapewriter::Options o;
  o.displayFormat = true;
  DecodeBench(state, o, false);
}
BENCHMARK(BM_DecodeDisplayFormat);

void BM_Decode32BitItems(benchmark::State& state) {
  shapewriter::Options o;
  o.layout = shapewriter::Layout::kItems512;
  o.kind = 4;
  DecodeBench(state, o, true);
}
BENCHMARK(BM_Decode32BitItems);

}  // namespace
