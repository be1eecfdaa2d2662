// One world frame: the tiles of a 1024x768 level and 300 standing characters (culled against
// the world camera, their animations stepped, drawn tinted as layered sprites: bare body, body
// animation and weapon), queued and rendered into a 1024x768 target. Reported, like the
// renderer's scene, as a multiple of one memcpy of the frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/worlddemo/world_scene.h"

namespace {

constexpr int kW = 1024, kH = 768, kCharacters = 300;

void BM_WorldFrame300Characters(benchmark::State& state) {
  worlddemo::WorldScene scene;
  const std::string error = scene.Build(
      std::filesystem::temp_directory_path() / ("qv_world_frame_bench_" + std::to_string(getpid())), kW, kH, kCharacters);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<std::uint16_t> target(size_t(kW) * kH, 0);
  std::int32_t drawn = 0;
  for (auto _ : state) {
    drawn = scene.Frame(target.data(), kW * 2);
    benchmark::ClobberMemory();
  }
  // The baseline writes the same target from a frame-sized source, timed the same way.
  const size_t frameBytes = size_t(kW) * kH * 2;
  const std::vector<std::uint16_t> source(size_t(kW) * kH, 0x1234);
  double memcpySecs = 0;
  int reps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  do {
    std::memcpy(target.data(), source.data(), frameBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
    ++reps;
    memcpySecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (memcpySecs < 0.2);
  memcpySecs /= reps;
  state.counters["memcpy_frame_us"] = memcpySecs * 1e6;
  state.counters["characters_drawn"] = drawn;
  state.counters["memcpys_per_frame"] =
      benchmark::Counter(memcpySecs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WorldFrame300Characters)->Unit(benchmark::kMillisecond);

}  // namespace
