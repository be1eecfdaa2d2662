// Route search on a 256 x 256 walk grid with scattered obstacles and wall segments: one search
// per iteration, smoothed (mode 0) and step by step, for targets across the 61 x 61 window.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "client/world/walk_grid.h"

namespace {

constexpr int kSide = 256;

// starts[k] and targets[k] belong together as one search.
struct Field {
  std::vector<std::uint32_t> cells;
  std::vector<PathPoint> starts, targets;
};

Field& TheField() {
  static Field f = [] {
    Field out;
    out.cells.assign(std::size_t(kSide) * kSide, 0);
    // The fixed seed gives the same obstacles and the same searches in each run, so timings can be
    // compared.
    std::mt19937 rng(256);
    for (auto& c : out.cells)
      if (rng() % 100 < 12) c = path::kBlocked;
    // Wall segments that force detours.
    for (int k = 0; k < 120; ++k) {
      const int c0 = int(rng() % kSide), r0 = int(rng() % kSide), len = 5 + int(rng() % 20);
      const bool across = rng() & 1;
      for (int i = 0; i < len; ++i) {
        const int c = across ? c0 + i : c0, r = across ? r0 : r0 + i;
        // Walls that run over the edge are cut off: one starting at column 250 with length 20
        // fills columns 250 to 255 and drops the other 14 cells.
        if (c < kSide && r < kSide) out.cells[std::size_t(r) * kSide + c] = path::kWall;
      }
    }
    // Must come before the loop below, because Path_IsCellFree tests against the grid that is set.
    Path_SetGrid(out.cells.data(), kSide, kSide);
    while (out.starts.size() < 256) {
      // Starts lie in 40 to 215 and targets at most 28 cells away on each axis, so targets stay
      // within 12 to 243, inside both the grid and the 61 x 61 window. A pair is drawn again
      // unless both ends are free; a route between them is not guaranteed, hence the `found%`
      // counter.
      const int sc = 40 + int(rng() % (kSide - 80)), sr = 40 + int(rng() % (kSide - 80));
      const int tc = sc + int(rng() % 57) - 28, tr = sr + int(rng() % 57) - 28;
      if (!Path_IsCellFree(sc, sr, 1) || !Path_IsCellFree(tc, tr, 1)) continue;
      out.starts.push_back({sc, sr});
      out.targets.push_back({tc, tr});
    }
    return out;
  }();
  // The lambda runs once, so later calls rely on this line to select the grid again.
  Path_SetGrid(f.cells.data(), kSide, kSide);
  return f;
}

void Search(benchmark::State& state, std::int32_t mode) {
  Field& f = TheField();
  std::size_t i = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    // The mask fits because there are exactly 256 pairs. All three modes go through them in the
    // same order.
    const std::size_t k = i++ & 255;
    const std::int32_t n = Path_FindRoute(f.starts[k].col, f.starts[k].row, f.targets[k].col,
                                          f.targets[k].row, mode, 0, 1);
    found += n > 0;
    benchmark::DoNotOptimize(n);
  }
  state.counters["found%"] = benchmark::Counter(100.0 * double(found) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}

void BM_PathSearchSmoothed(benchmark::State& state) { Search(state, 0); }
void BM_PathSearchSteps(benchmark::State& state) { Search(state, 1); }
void BM_PathSearchFourWay(benchmark::State& state) { Search(state, -1); }

}  // namespace

BENCHMARK(BM_PathSearchSmoothed);
BENCHMARK(BM_PathSearchSteps);
BENCHMARK(BM_PathSearchFourWay);
