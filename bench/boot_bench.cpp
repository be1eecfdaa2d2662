// Boot to the first scene: `online --headless` started in the sample game directory, booting
// everything (archives, catalogue, version, splash, engine with its 18,000,000-byte draw list and
// 15000 objects, text tables, fonts, scripts, record tables, system shapes, handlers), entering
// scene 0 and quitting after its first frame. The time per iteration is one whole process run,
// start-up and shutdown included. Counters: boot_cpu_ms (user and system CPU of one boot) and
// page_faults (of one boot).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/samplegame/sample_game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The sample directory lives as long as the program.
struct TempGame {
  fs::path dir;
  bool ready = false;
  ~TempGame() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

fs::path SampleDirectory() {
  static TempGame game;
  fs::path& dir = game.dir;
  if (!dir.empty()) return game.ready ? dir : fs::path();
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path online = self.parent_path().parent_path() / "online";
  fs::path d = fs::temp_directory_path() / ("qv_boot_bench_" + std::to_string(getpid()));
  fs::create_directories(d);
  dir = d;
  if (!fs::exists(online) || !samplegame::WriteSampleGame(d.string(), samplegame::Options{}).empty()) return {};
  fs::copy_file(online, d / "online", fs::copy_options::overwrite_existing);
  game.ready = true;
  return dir;
}

// One boot; `cpuMs` gets the CPU time the process took (user and system), which a busy machine
// stretches less than the wall-clock time, and `faults` its page faults: on a virtual machine
// each first touch of a page is a trip to the host, the boot's largest cost after its own work.
int RunOnce(const fs::path& dir, double* cpuMs, double* faults) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_TEST_", 8) != 0) envs.emplace_back(*e);
  envs.push_back("QV_TEST_FRAMES=1");
  envs.push_back("QV_TEST_SLOT_STEM=QVBENCH_BOOT_" + std::to_string(getpid()) + "_");
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = (dir / "online").string(), headless = "--headless";
  char* argv[] = {prog.data(), headless.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid = -1;
  int status = -1;
  rusage usage{};
  if (posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv, envp.data()) == 0) wait4(pid, &status, 0, &usage);
  *cpuMs = (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
  *faults = double(usage.ru_minflt + usage.ru_majflt);
  posix_spawn_file_actions_destroy(&fa);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_BootSampleGameToFirstScene(benchmark::State& state) {
  const fs::path dir = SampleDirectory();
  if (dir.empty()) {
    state.SkipWithError("online or the sample game directory is missing");
    return;
  }
  double cpuMs = 0, faults = 0;
  for (auto _ : state) {
    double ms = 0, f = 0;
    const int rc = RunOnce(dir, &ms, &f);
    cpuMs += ms;
    faults += f;
    if (rc != 0) {
      state.SkipWithError("online did not end cleanly");
      break;
    }
  }
  state.counters["boot_cpu_ms"] = cpuMs / double(state.iterations());
  state.counters["page_faults"] = faults / double(state.iterations());
  state.counters["boots_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BootSampleGameToFirstScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
