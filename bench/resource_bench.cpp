// Archive and definition-text hot paths: mounting a 100,000-entry scrambled archive, exact
// lookups, pattern searches, whole-entry inflation beside bare zlib (counter vs_zlib), and text
// parsing.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource/deftext.h"
#include "engine/resource/pak.h"
#include "tools/pak/pak_tool.h"

namespace {

namespace fs = std::filesystem;

// Sets the archive's size, the wrap of the scattered name indices and the per-mount item count, so
// the three stay in step.
constexpr int kEntries = 100000;

// Spreads the indices over 500 directories of 200 files each. The file number is the whole index,
// so no two entries share a name: 7919 gives directory 419 and DATA\DIR419\FILE007919.TXT.
std::string EntryName(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "DATA\\DIR%03d\\FILE%06d.TXT", i % 500, i);
  return buf;
}

// The generator starts from a fixed seed and relies on unsigned wraparound, so every run parses
// and inflates the same bytes. The first step gives x = 1103527590, hence code=27590 and "Sword of
// the 71".
std::string Compressible(std::size_t n) {
  std::string s;
  s.reserve(n);
  std::uint32_t x = 1;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    s += "[item]\ncode=" + std::to_string(x % 100000) + "\nname=Sword of the " + std::to_string((x >> 8) % 97) + "\n";
  }
  // The loop stops only after passing n, so this cuts the last block, possibly in mid-line, to
  // give exactly n bytes.
  s.resize(n);
  return s;
}

// Writes both archives once, in a directory named after the process id so that concurrent runs do
// not share files. A failed build aborts, because no benchmark here could give a meaningful figure
// without its data.
struct Fixture {
  fs::path dir;
  std::string bigArchive;
  std::string inflateArchive;
  std::string inflateData;
  std::string rawDeflate;  // the entry's packed bytes, for bare zlib
  Fixture() {
    dir = fs::temp_directory_path() / ("qv-resource-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    bigArchive = (dir / "big.pak").string();
    std::vector<paktool::Entry> entries;
    entries.reserve(kEntries);
    // Each entry holds just its own index as text, one to five bytes, which keeps the archive's
    // size mostly in names and headers.
    for (int i = 0; i < kEntries; ++i) entries.push_back({EntryName(i), std::to_string(i), false});
    paktool::Options scrambled;
    scrambled.scrambled = true;
    if (!paktool::BuildArchive(bigArchive, entries, scrambled).empty()) std::abort();

    inflateArchive = (dir / "inflate.pak").string();
    inflateData = Compressible(8 << 20);
    if (!paktool::BuildArchive(inflateArchive, {{"BIG.TXT", inflateData, false}}, {}).empty()) std::abort();
    // A plain archive's single entry starts after its 30-byte header and 7-byte name.
    const std::int32_t h = Pak_MountArchive(inflateArchive.c_str(), 0);
    // The archive layer is used here only to learn the packed size. Entry and archive are closed
    // again before the packed bytes are read straight from the file.
    const std::int32_t e = Pak_OpenEntry("BIG.TXT", 0);
    const std::int32_t packed = Pak_GetEntryPackedSize(e);
    Pak_CloseEntry(e);
    Pak_CloseArchive(h);
    FILE* f = std::fopen(inflateArchive.c_str(), "rb");
    rawDeflate.resize(static_cast<std::size_t>(packed));
    // The offset depends on the length of BIG.TXT and on its being the first entry; changing
    // either means changing the 37.
    std::fseek(f, 37, SEEK_SET);
    if (std::fread(rawDeflate.data(), 1, rawDeflate.size(), f) != rawDeflate.size()) std::abort();
    std::fclose(f);
  }
  ~Fixture() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Built on the first call and shared by the archive benchmarks until the process exits. Each of
// them calls this before its timed loop, so building the archives is not counted.
Fixture& F() {
  static Fixture f;
  return f;
}

// The close is inside the loop, so the time is for a mount and close pair. Items are entries,
// which makes the reported rate entries per second.
void BM_MountScrambled100k(benchmark::State& state) {
  const std::string& path = F().bigArchive;
  for (auto _ : state) {
    const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
    if (h == -1) state.SkipWithError("mount failed");
    Pak_CloseArchive(h);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_MountScrambled100k)->Unit(benchmark::kMillisecond);

void BM_ExactLookup100k(benchmark::State& state) {
  const std::int32_t h = Pak_MountArchive(F().bigArchive.c_str(), 0);
  std::vector<std::string> names;
  // 7919 shares no factor with 100000, so the 4096 indices are all different and scattered: 0,
  // 7919, 15838, and after wrapping, 2947 for i = 13.
  for (int i = 0; i < 4096; ++i) names.push_back(EntryName((i * 7919) % kEntries));
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index and needs the name count to stay a power of two. The names are
    // formatted beforehand to keep that work out of the time.
    const std::int32_t e = Pak_OpenEntry(names[i++ & 4095].c_str(), 0);
    benchmark::DoNotOptimize(e);
    Pak_CloseEntry(e);
  }
  state.SetItemsProcessed(state.iterations());
  Pak_CloseArchive(h);
}
BENCHMARK(BM_ExactLookup100k);

// The lookup alone (an exact-name search), without taking an entry record.
void BM_ExactFind100k(benchmark::State& state) {
  const std::int32_t h = Pak_MountArchive(F().bigArchive.c_str(), 0);
  std::vector<std::string> names;
  // The same names in the same order as BM_ExactLookup100k, so the two results can be compared
  // directly.
  for (int i = 0; i < 4096; ++i) names.push_back(EntryName((i * 7919) % kEntries));
  char out[kPakNameBuffer];
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Pak_FindFirstEntry(names[i++ & 4095].c_str(), 0, out));
  state.SetItemsProcessed(state.iterations());
  Pak_CloseArchive(h);
}
BENCHMARK(BM_ExactFind100k);

void BM_PatternSearch100k(benchmark::State& state) {
  const std::int32_t h = Pak_MountArchive(F().bigArchive.c_str(), 0);
  char name[kPakNameBuffer];
  std::int64_t found = 0;
  int dir = 0;
  for (auto _ : state) {
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "DATA\\DIR%03d\\*.TXT", dir++ % 500);
    // Each pattern covers one directory, so a full search yields 200 names. The next call receives
    // only the output buffer, so the search position is kept inside the archive layer.
    for (std::int32_t r = Pak_FindFirstEntry(pattern, 0, name); r == 1; r = Pak_FindNextEntry(name)) ++found;
  }
  state.SetItemsProcessed(found);  // names found
  Pak_CloseArchive(h);
}
BENCHMARK(BM_PatternSearch100k)->Unit(benchmark::kMicrosecond);

// Bare zlib inflating the entry's packed bytes into `out` in one call.
void BareZlibInflate(benchmark::State* state, const std::string& in, std::string& out) {
  // Zeroing the stream leaves its allocator fields null, which selects zlib's default allocators.
  z_stream zs{};
  // Negative window bits select raw deflate, without the zlib header and checksum; the packed
  // bytes in the archive have neither.
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  // The output buffer has the full inflated size, so one Z_FINISH call must reach the end of the
  // stream. `state` is null in BM_InflateWholeEntry's reference runs, hence the check before using
  // it.
  if (rc != Z_STREAM_END && state != nullptr) state->SkipWithError("zlib failed");
  inflateEnd(&zs);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reading the whole entry through the archive layer; the counter vs_zlib is bare zlib's time
// for the same bytes over the layer's, both timed in this run (above 1 = faster than zlib).
void BM_InflateWholeEntry(benchmark::State& state) {
  const std::int32_t h = Pak_MountArchive(F().inflateArchive.c_str(), 0);
  std::string out(F().inflateData.size(), '\0');
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::int32_t e = Pak_OpenEntry("BIG.TXT", 0);
    const std::int32_t n = Pak_ReadEntry(e, out.data(), static_cast<std::int32_t>(out.size()));
    if (n != static_cast<std::int32_t>(out.size())) state.SkipWithError("short read");
    Pak_CloseEntry(e);
  }
  const double ours = Seconds(start) / double(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
  Pak_CloseArchive(h);
  int reps = 0;
  const auto zlibStart = std::chrono::steady_clock::now();
  // Repeats for at least 0.2 seconds so that one short run does not decide the average. If zlib
  // averages 20 ms and the layer 16 ms, vs_zlib is 1.25.
  do {
    BareZlibInflate(nullptr, F().rawDeflate, out);
    ++reps;
  } while (Seconds(zlibStart) < 0.2);
  state.counters["vs_zlib"] = (Seconds(zlibStart) / reps) / ours;
}
BENCHMARK(BM_InflateWholeEntry)->Unit(benchmark::kMillisecond);

void BM_InflateBareZlib(benchmark::State& state) {
  // The size matters as well as the storage: BareZlibInflate takes out.size() as the room
  // available.
  std::string out(F().inflateData.size(), '\0');
  for (auto _ : state) BareZlibInflate(&state, F().rawDeflate, out);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
}
BENCHMARK(BM_InflateBareZlib)->Unit(benchmark::kMillisecond);

void BM_DefinitionTextParse(benchmark::State& state) {
  const std::string text = Compressible(1 << 20);
  for (auto _ : state) {
    Res_AddText(text.data(), static_cast<std::int32_t>(text.size()));
    benchmark::DoNotOptimize(Res_FindBlock("item", 1));
    // Dropping the text inside the loop makes the next turn start without it, and puts the cost of
    // freeing in the measured time.
    Res_FreeTexts();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DefinitionTextParse)->Unit(benchmark::kMillisecond);

}  // namespace
