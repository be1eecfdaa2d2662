// Platform services under every loader: the allocator pair, path resolution against the disk,
// directory searches and number texts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/os/fs.h"
#include "engine/platform/platform.h"

namespace {

void BM_AllocFreePair(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = Plat_Alloc(size);
    // Makes the pointer count as used, so the compiler cannot remove the allocation and its
    // release as a pair without effect.
    benchmark::DoNotOptimize(p);
    Plat_Free(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllocFreePair)->Arg(64)->Arg(4096)->Arg(1 << 20);

// A game directory with three levels whose names are spelled in another case by the caller.
struct Tree {
  std::filesystem::path root;
  std::string game;
  Tree() {
    // The process id keeps benchmarks running at the same time out of each other's directory.
    root = std::filesystem::temp_directory_path() / ("qvbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Data" / "Shape" / "Effect");
    // Two hundred one-byte files, Fx0.Shp to Fx199.Shp. Each stream is a temporary, so its file is
    // written and closed before the next one opens.
    for (int i = 0; i < 200; ++i) std::ofstream(root / "Data" / "Shape" / "Effect" / ("Fx" + std::to_string(i) + ".Shp")) << "x";
    game = os::ToGamePath(root.string()) + "\\";
  }
  ~Tree() { std::filesystem::remove_all(root); }
};

void BM_OpenMixedCasePath(benchmark::State& state) {
  Tree tree;
  const std::string exact = tree.game + "Data\\Shape\\Effect\\Fx150.Shp";
  const std::string mixed = tree.game + "DATA\\SHAPE\\EFFECT\\FX150.SHP";
  // Both spellings mean the same file, so the difference between the two runs is the cost of
  // resolving the case.
  const std::string& name = state.range(0) ? mixed : exact;
  for (auto _ : state) {
    PlatHandle h = Plat_CreateFile(name.c_str(), 0);
    benchmark::DoNotOptimize(h);
    Plat_CloseFile(h);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "case differs" : "exact spelling");
}
BENCHMARK(BM_OpenMixedCasePath)->Arg(0)->Arg(1);

void BM_FindAllInDirectory(benchmark::State& state) {
  Tree tree;
  const std::string pattern = tree.game + "data\\shape\\effect\\*.shp";
  char name[kPlatMaxPath];
  std::int64_t found = 0;
  for (auto _ : state) {
    // A result of 0 means a name was delivered; anything else ends the search. The lower-case
    // pattern has to match names such as Fx7.Shp, so a full pass finds 200 files. Items are the
    // names found, not the searches.
    for (std::int32_t r = Plat_FindFirstFile(pattern.c_str(), 0, name); r == 0; r = Plat_FindNextFile(name)) ++found;
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_FindAllInDirectory);

void BM_FormatAndParseInteger(benchmark::State& state) {
  char buf[32];
  std::uint32_t v = 1;
  for (auto _ : state) {
    Plat_FormatInteger(v, buf, 10, 0x40000010, 0);
    std::int32_t out = 0;
    benchmark::DoNotOptimize(Plat_ParseInteger(buf, &out));
    // Steps to a new number so that digits and length vary between passes; unsigned arithmetic
    // wraps at 32 bits. The first step from 1 gives 1664525 + 1013904223 = 1015568748.
    v = v * 1664525u + 1013904223u;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAndParseInteger);

}  // namespace
