// World characters: 2,000 characters in view. Creation of their objects (slot, table entry,
// sprite binding), lookup by id, one movement step of all (the unit state machine walking
// their legs with footprints on the walk grid) and picking the character under the pointer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/character_motion.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/orders.h"
#include "client/world/walk_grid.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

// Times operations on the client's global object pool and character table, each benchmark building
// its own World so that it starts from reset state. Populate fills that state through the client's
// creation call, and Clear takes the characters out again while the pool still exists. Only
// creation is timed together with Populate; the other benchmarks populate before their timed loop.
constexpr int kCharacters = 2000;
constexpr int kGrid = 256;  // cells a side: 16,384 pixels

struct World {
  // Path_SetGrid receives a raw pointer into this vector, so it must keep its size while the World
  // lives.
  std::vector<std::uint32_t> cells = std::vector<std::uint32_t>(kGrid * kGrid, 0);
  World() {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Obj_InitPool(8000, nullptr, 0);
    Obj_NewDefinition(0, 0);
    for (int n : {kCharacterObjectDefinition, kAppearingObjectDefinition}) {
      SceneObject* d = Obj_NewDefinition(n, 0);
      d->plane = 20;
      d->processCode = n == kCharacterObjectDefinition ? 22 : 28;
      d->shapeId = -1;
    }
    Obj_CommitBaseDefinitions();
    World_ClearAllCharacterFields();
    World_ResetCharacterTable();
    World_ResetOrders();
    Path_SetGrid(cells.data(), kGrid, kGrid);
  }
  // Runs before the cells member is destroyed, so the walk grid lets go of the pointer first.
  ~World() {
    World_ResetCharacterTable();
    World_ClearAllCharacterFields();
    Path_SetGrid(nullptr, 0, 0);
    Obj_FreePool();
    State_FreeAllForTest();
  }
};

std::int32_t IdOf(int i) { return 100000001 + i; }
// Fifty to a row, 300 pixels apart: index 1999 lands at column 49, row 39, so x = 14764 and y =
// 11764, inside the 16,384-pixel grid.
std::int32_t XOf(int i) { return 64 + (i % 50) * 300; }
std::int32_t YOf(int i) { return 64 + (i / 50) * 300; }

std::vector<SceneObject*> Populate() {
  std::vector<SceneObject*> out;
  out.reserve(kCharacters);
  for (int i = 0; i < kCharacters; ++i) {
    WorldCharacter r{};
    r.id = IdOf(i);
    out.push_back(World_CreateAppearingObject(XOf(i), YOf(i), IdOf(i), i % 3 == 0 ? 0 : 40, &r));
  }
  return out;
}

// Ids are recomputed from the index, so the vector must keep Populate's order, null entries
// included.
void Clear(std::vector<SceneObject*>& objects) {
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i]) World_DestroyCharacterObject(objects[i], IdOf(static_cast<int>(i)));
  objects.clear();
}

void BM_CreateCharacters2000(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    std::vector<SceneObject*> objects = Populate();
    benchmark::DoNotOptimize(objects.data());
    // Removal stays off the clock, yet must happen each round because the next Populate uses the
    // same ids.
    state.PauseTiming();
    Clear(objects);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CreateCharacters2000)->Unit(benchmark::kMicrosecond);

void BM_LookupById2000(benchmark::State& state) {
  World world;
  std::vector<SceneObject*> objects = Populate();
  std::uint32_t seed = 12345;
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      // Unsigned wraparound is intended; the shift below drops the low bits, which repeat quickly
      // in such a generator. Every id drawn exists, so only hits are timed.
      seed = seed * 1103515245u + 12345u;
      benchmark::DoNotOptimize(World_FindCharacterHandle(IdOf(static_cast<int>((seed >> 8) % kCharacters))));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  Clear(objects);
}
BENCHMARK(BM_LookupById2000)->Unit(benchmark::kMicrosecond);

void BM_MovementStepAll2000(benchmark::State& state) {
  World world;
  std::vector<SceneObject*> objects = Populate();
  auto startLeg = [&](int i) {
    SceneObject* o = objects[static_cast<std::size_t>(i)];
    const std::int32_t x = World_PosX(o), y = World_PosY(o);
    // Turning at x = 8000 keeps targets within the grid's width: 7864 heads for 11864, 14764 for
    // 10764. The y offset runs from -30 to 30 by index.
    World_StartWalk(o, x, y, x < 8000 ? x + 4000 : x - 4000, y + (i % 7) * 10 - 30, 0, 120 + i % 200);
  };
  for (int i = 0; i < kCharacters; ++i) startLeg(i);
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      SceneObject* o = objects[static_cast<std::size_t>(i)];
      World_UpdateCharacterState(o, 1);
      // A finished leg is replaced at once, so all keep walking; the restart counts in the
      // measured time.
      if (World_GetCharacterState(o) != charstate::kWalk) startLeg(i);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  Clear(objects);
}
BENCHMARK(BM_MovementStepAll2000)->Unit(benchmark::kMicrosecond);

void BM_Pick2000(benchmark::State& state) {
  World world;
  std::vector<SceneObject*> objects = Populate();
  std::uint32_t seed = 777;
  for (auto _ : state) {
    seed = seed * 1103515245u + 12345u;
    const int i = static_cast<int>((seed >> 8) % kCharacters);
    SceneObject* picked = nullptr;
    benchmark::DoNotOptimize(World_PickCharacterAt(XOf(i) + 8, YOf(i) - 20, &picked, 1));
  }
  state.SetItemsProcessed(state.iterations());
  Clear(objects);
}
BENCHMARK(BM_Pick2000)->Unit(benchmark::kMicrosecond);

}  // namespace
