// The sprite-drawing native: called directly and from a script loop, with allocations counted
// (the native must allocate nothing; it runs hundreds of times per frame).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/shapewriter/shape_writer.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements of the global allocation functions (malloc underneath both).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kCallsPerRun = 1000;

// Calls native 121 n times with twelve arguments (about 16 instructions a turn).
constexpr const char* kLoop = R"(
.func draw 2 0
    locals 1
top:
    pushl 1
    pushl -3
    lt
    jz done
    push 0
    pushl 1
    push 100
    pushl -2
    push 10
    push 0
    push 0x10000
    push 0x10000
    push 0
    push 0
    push 0
    push 0
    native 121 12 0
    incl 1
    jmp top
done:
    ret 2
)";

struct Setup {
  Setup() {
    dir = std::filesystem::temp_directory_path() / ("qv_natives_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "SHAPE");
    std::filesystem::create_directories(dir / "DATA");
    shapewriter::WriteFile((dir / "SHAPE" / "A.SHP").string(),
                           shapewriter::EncodeShape(shapewriter::PatternPicture(32, 32, 3, false), {}));
    shapewriter::WriteFile((dir / "DATA" / "SHAPENAME.TBL").string(), shapewriter::EncodeNameTable({"Shape\\A.SHP"}));
    Shape_InitBank(dir.string().c_str(), (dir.string() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0);
    Gfx_InitDrawList(0, 18000000);
    Gfx_SetDrawListScreenSize(1024, 768);
    shape = Shape_LookupName("SHAPE\\A.SHP");
    Shape_Load(shape);
    Script_InitHost();
    std::string error;
    std::vector<uint8_t> image = scriptasm::Assemble(kLoop, &error);
    Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  ShapeId shape = -1;
};

Setup& S() {
  static Setup s;
  return s;
}

void BM_DrawSpriteDirect(benchmark::State& state) {
  const ShapeId shape = S().shape;
  Gfx_ResetDrawList();
  const long before = g_allocations.load();
  int32_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Native_DrawSprite(0, n & 511, 100, shape, 10, 0, 0x10000, 0x10000, 0, 0, 0, 0));
    if (++n == 100000) {
      state.PauseTiming();
      Gfx_ResetDrawList();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawSpriteDirect);

// Native 121 from a script: one run makes kCallsPerRun calls; time per call includes the VM's
// argument handling and the loop instructions around it.
void BM_DrawSpriteFromScript(benchmark::State& state) {
  const ShapeId shape = S().shape;
  const long before = g_allocations.load();
  long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Gfx_ResetDrawList();
    state.ResumeTiming();
    Script_CallFunction(0, "draw", {kCallsPerRun, shape});
    Script_StepAllRuns();
    calls += kCallsPerRun;
  }
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(calls));
  // Proof that the loop really queued its sprites: entries in the draw list after one run.
  Gfx_ResetDrawList();
  Script_CallFunction(0, "draw", {kCallsPerRun, shape});
  Script_StepAllRuns();
  long queued = 0;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(10); e; e = e->next) ++queued;
  state.counters["queued_per_run"] = static_cast<double>(queued);
  state.SetItemsProcessed(calls);
}
BENCHMARK(BM_DrawSpriteFromScript);

}  // namespace
