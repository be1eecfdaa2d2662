// The boot's record-table step: every file of the boot list (the items first, then the list
// in boot order) loaded the way the client loads it, from the sample game's archives and from a
// generated larger game with ten times the records (the sample game with loose files beside it:
// ten times the blocks of every boot table the sample fills, and of its item table). Counters:
// `records` (records loaded, summed over the tables), `records_per_s`, `heap_kb` (the heap the
// first load of that game added: all of the tables for the sample game, run first; what the
// tenfold game's larger tables add on top of them), `peak_rss_kb` (the process's peak resident size after the loads).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "client/shell/boot.h"
#include "client/shell/boot_tables.h"
#include "client/tables/item_table.h"
#include "client/world/client_files.h"
#include "client/tables/table_catalogue.h"
#include "client/tables/table_read.h"
#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "tools/samplegame/sample_boot_tables.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_tables.h"

namespace {

namespace fs = std::filesystem;

// Heap bytes in use, the large (mapped) blocks included.
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct Games {
  fs::path root;
  bool ready = false;
  ~Games() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

// Ten copies of every item block, the copies' codes moved up by 2000 each.
std::string TenfoldItems(const std::string& text) {
  const std::size_t first = text.find("[item]");
  std::string out = text;
  const std::string blocks = text.substr(first);
  const std::regex code(R"(code = (\d+))");
  for (int k = 1; k < 10; ++k) {
    std::string copy;
    std::sregex_iterator it(blocks.begin(), blocks.end(), code), end;
    std::size_t at = 0;
    for (; it != end; ++it) {
      copy += blocks.substr(at, static_cast<std::size_t>(it->position()) - at);
      copy += "code = " + std::to_string(std::stoi((*it)[1]) + 2000 * k);
      at = static_cast<std::size_t>(it->position() + it->length());
    }
    out += copy + blocks.substr(at);
  }
  return out;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The sample game and the larger one, made once.
const Games& MakeGames() {
  static Games g;
  if (!g.root.empty()) return g;
  g.root = fs::temp_directory_path() / ("qv_tables_bench_" + std::to_string(getpid()));
  samplegame::Options o;
  o.withFonts = false;
  for (const char* name : {"sample", "large"})
    if (!samplegame::WriteSampleGame((g.root / name).string(), o).empty()) return g;
  const fs::path large = g.root / "large";
  for (const paktool::Entry& e : samplegame::SampleBootTableFiles(10)) {
    std::string name = e.name;
    for (char& c : name)
      if (c == '\\') c = '/';
    if (!WriteFile(large / name, e.bytes)) return g;
  }
  if (!WriteFile(large / samplegame::kSetNameFile, samplegame::SampleSetNameTable(10))) return g;
  if (!WriteFile(large / "DATA/ITEM.TXT", TenfoldItems(samplegame::SampleItemTable()))) return g;
  g.ready = true;
  return g;
}

std::int32_t CountRecords(const char* table) {
  const TableCatalogueEntry* t = table != nullptr ? Tbl_FindCatalogueTable(table) : nullptr;
  if (t == nullptr) return 0;
  std::int32_t n = 0;
  for (std::int32_t code = 0, cap = t->capacity(); code < cap; ++code) n += t->describe(code).empty() ? 0 : 1;
  return n;
}

void LoadBootTables(benchmark::State& state, const char* game) {
  const Games& g = MakeGames();
  if (!g.ready) {
    state.SkipWithError("cannot make the game directories");
    return;
  }
  const fs::path saved = fs::current_path();
  fs::current_path(g.root / game);
  Plat_InitDirectories();
  Pak_CloseAllArchives();
  Boot_ResetForTests();
  if (!Boot_MountArchives(-1)) {
    state.SkipWithError("cannot mount the archives");
    return;
  }
  Tbl_SetProblemSink([](const TableProblem&) {});
  const auto load = [] {
    Tbl_LoadItemTable(Win_Util_ResolveDataPath("DATA\\ITEM.TXT"));
    Tbl_AddItemTable(Win_Util_ResolveDataPath("DATA\\ITEM2.TXT"));
    for (const BootTableRow& row : Boot_GetRecordTableRows()) Boot_LoadRecordTableRow(row);
  };
  // The first load also makes what lives for the whole run (the game state, the archives'
  // caches); it is measured for the heap and left out of the time.
  const std::size_t heapBefore = HeapInUse();
  load();
  for (auto _ : state) load();
  // The heap the first load of this game added (the later runs reuse the same tables).
  static std::map<std::string, double> firstHeapKb;
  const std::size_t heapAfter = HeapInUse();
  firstHeapKb.try_emplace(game, static_cast<double>(heapAfter > heapBefore ? heapAfter - heapBefore : 0) / 1024.0);
  std::int32_t records = CountRecords("item");
  const char* last = nullptr;
  for (const BootTableRow& row : Boot_GetRecordTableRows()) {
    // Extension files add to their table: count each table once.
    if (row.table != nullptr && (last == nullptr || std::string(last) != row.table)) records += CountRecords(row.table);
    last = row.table;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["records"] = records;
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["heap_kb"] = firstHeapKb[game];
  state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
  Tbl_SetProblemSink(nullptr);
  Pak_CloseAllArchives();
  Boot_ResetForTests();
  fs::current_path(saved);
  Plat_InitDirectories();
}

void BM_BootTables_SampleGame(benchmark::State& state) { LoadBootTables(state, "sample"); }
void BM_BootTables_TenfoldGame(benchmark::State& state) { LoadBootTables(state, "large"); }

BENCHMARK(BM_BootTables_SampleGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BootTables_TenfoldGame)->Unit(benchmark::kMillisecond);

}  // namespace
