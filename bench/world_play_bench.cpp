// The world scene as the client plays it, headless: the client's own start-up on the sample
// game, its scene runner entering stage 1 (its level, the stage base, the own character and the
// status bar), 100 other characters brought into view by the game server's presence messages
// (4018) and walked by its walk messages (4008: each character is sent a four-cell walk every
// second of play, to and fro), and every pass of the runner the client's whole frame: network
// poll, input, the objects' passes with their processes, the draw list rendered and presented to
// the headless backend, paced by the frame timer on the virtual clock.
//   BM_WorldPlay100Walking       one pass of the runner, timed from the pass hook's return to its
//                                next call; items per second are frames per second
//   BM_WorldPlayOneSecond        60 passes, one second of play; the counter cpu_ms is the process
//                                CPU time they took (the fake server's sending included)
//   BM_WorldPlayMemory           the process's memory once in the world with the crowd walking,
//                                from /proc/self/smaps_rollup: private_dirty_mb, private_clean_mb
//                                (pages no other process shares), anon_huge_mb (of them, on
//                                transparent huge pages) and rss_mb; the benchmark harness and
//                                fake server add a little to what `online` alone holds
//
// The client runs on the main thread as in `online` (tools/ui_probe's in-process run, its game
// server the probe's fake one); the benchmarks run on a second thread and let the scene runner
// go a number of passes at a time, its pass hook waiting in between. The times are wall-clock
// times: the benchmark thread itself only waits. Counters: characters in the client's table,
// how many are walking a leg at the end, the characters whose sprites the last frame drew (none
// while the game data has no character shapes), the draw-list entries of the last frame and the
// share of passes that drew and presented a frame. Whatever of the world is built runs here;
// the figures grow with it. BM_WorldPlay100Walking also reports a pass as a multiple of one
// memcpy of the screen frame (memcpys_per_frame), which a busy machine moves less than times,
// and the same from CPU times (cpu_memcpys_per_frame).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/world_crowd.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/pregame/login.h"
#include "client/tables/client_flags.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/frame_loop.h"
#include "client/world/presence_codec.h"
#include "client/world/scene_runner.h"
#include "client/world/start_screen.h"
#include "engine/draw/draw.h"
#include "engine/platform/heap_pages.h"
#include "engine/objects/character_sprites.h"
#include "engine/platform/os/time.h"
#include "tools/samplegame/sample_game.h"
#include "tools/ui_probe/client_run.h"
#include "tools/ui_probe/fake_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCharacters = 100;
constexpr std::int32_t kFirstId = 100000001;
constexpr int kCell = 64;
constexpr int kFramesPerSecond = 60;
constexpr int kWalkCells = 4;
// Passes a start-up step may take before the run gives up, and the quit's fade may take.
constexpr int kStepLimit = 600;

// Character i's home cell: ten rows of ten from cell 1,1, all inside the first screen of the
// 1600 x 1200 stage, clear of its wall; its walks go kWalkCells east and back.
std::int32_t HomeX(int i) { return (1 + i % 10) * kCell + kCell / 2; }
std::int32_t HomeY(int i) { return (1 + i / 10) * kCell + kCell / 2; }
std::int32_t WalkX(int i, std::int64_t walk) { return HomeX(i) + (walk % 2 ? kWalkCells * kCell : 0); }

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The play: set up by the scene runner's pass hook on the main thread, then run a number of
// passes at a time for the benchmark thread.
class Play {
 public:
  // ---- the benchmark thread ----
  // Waits until the scene is ready (true) or the play failed (false, with the reason).
  bool WaitReady(std::string* why) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return phase_ != kStarting; });
    *why = error_;
    return phase_ == kReady;
  }
  // Lets the runner go `passes` passes; false once the client has ended. `seconds` gets the
  // wall-clock time the passes took, the pass hook's own work (the fake server) left out.
  bool Run(std::int64_t passes, double* seconds = nullptr, double* cpuSeconds = nullptr) {
    std::unique_lock lock(m_);
    if (phase_ != kReady) return false;
    pending_ = passes;
    passSeconds_ = 0;
    passCpuSeconds_ = 0;
    cv_.notify_all();
    cv_.wait(lock, [this] { return pending_ == 0 || phase_ != kReady; });
    if (seconds != nullptr) *seconds = passSeconds_;
    if (cpuSeconds != nullptr) *cpuSeconds = passCpuSeconds_;
    return phase_ == kReady;
  }
  struct Counts {
    std::int64_t passes = 0, drawn = 0;
    int inTable = 0, walking = 0, charactersDrawn = 0, drawEntries = 0;
  };
  Counts Snapshot() {
    std::lock_guard lock(m_);
    return counts_;
  }
  void Quit() {
    std::lock_guard lock(m_);
    quit_ = true;
    cv_.notify_all();
  }

  // ---- the main thread ----
  void Fail(const std::string& why) {
    std::lock_guard lock(m_);
    if (phase_ == kStarting) error_ = why;
    phase_ = kEnded;
    cv_.notify_all();
  }
  uiprobe::FakeServer& server() { return server_; }

  // The scene runner's pass hook.
  static void Pass() { Instance().OnPass(); }
  static Play& Instance() {
    static Play play;
    return play;
  }

 private:
  enum Phase { kStarting, kReady, kEnded };

  // The runner's pass is timed from this hook's return to its next call.
  void OnPass() {
    const auto entered = std::chrono::steady_clock::now();
    const double enteredCpu = ThreadCpuSeconds();
    Between(entered, enteredCpu);
    passStart_ = std::chrono::steady_clock::now();
    passStartCpu_ = ThreadCpuSeconds();
  }

  void Between(std::chrono::steady_clock::time_point entered, double enteredCpu) {
    std::string why;
    if (!server_.Poll(&why)) Fail(why);
    server_.TakeReceived();
    if (ending_) {
      EndStep();
      return;
    }
    if (phase_ == kStarting) {
      // The start-up steps wait on time (connection, fades) as the probe's do.
      os::headless::Advance(16);
      if (!StartStep(&why)) {
        Fail(why);
        BeginEnd();
      }
      return;
    }
    if (phase_ != kReady) {
      BeginEnd();
      return;
    }
    {
      std::unique_lock lock(m_);
      if (pending_ > 0) {
        ++counts_.passes;
        passSeconds_ += std::chrono::duration<double>(entered - passStart_).count();
        passCpuSeconds_ += enteredCpu - passStartCpu_;
        counts_.drawn += World_GetFrameCounters().frameDrawn;
        if (--pending_ == 0) {
          Count();
          cv_.notify_all();
        }
      }
      cv_.wait(lock, [this] { return pending_ > 0 || quit_; });
      if (quit_) {
        lock.unlock();
        BeginEnd();
        return;
      }
    }
    SendWalks();
  }

  // The start-up road, one step a pass: the login window put aside, the connection to the fake
  // server, stage 1, the crowd
  // (one presence message a pass, so the client reads each before the next is written).
  bool StartStep(std::string* why) {
    if (++stepPasses_ > kStepLimit) {
      *why = "the world scene was not ready after " + std::to_string(kStepLimit) + " passes (step " +
             std::to_string(step_) + ")";
      return false;
    }
    switch (step_) {
      case 0:
        // The login window of scene 0 is left alone (its server probe would take the
        // connection): this road starts connected, as after a login.
        Login_ForgetWindowsForTests();
        break;
      case 1:
        if (Net_Connect("127.0.0.1", server_.port()) <= 0) {
          *why = "the client could not open its connection to the fake server";
          return false;
        }
        break;
      case 2:
        if (!Net_IsConnected() || !server_.HasClient()) return true;
        World_RequestScene(1, 1);
        break;
      case 3:
        if ((ClientStateFlags & client_state::kChangeScene) || World_GetSceneState().currentScene != 1 ||
            Gfx_GetFadeState() != 0)
          return true;
        for (int i = 0; i < kCharacters; ++i) {
          crowd_.push_back(crowd::Record(kFirstId + i, HomeX(i), HomeY(i)));
        }
        inPayloads_ = crowd::InPayloads(crowd_);
        break;
      case 4:
        if (sentIn_ < inPayloads_.size()) {
          if (!server_.Send(wire::kIn, 0, inPayloads_[sentIn_++], false, why)) return false;
          return true;
        }
        if (World_GetCharacterTableCount() < kCharacters) return true;
        {
          std::lock_guard lock(m_);
          phase_ = kReady;
          Count();
          cv_.notify_all();
        }
        SendWalks();
        return true;
    }
    ++step_;
    stepPasses_ = 0;
    return true;
  }

  // The server's walks for the coming pass: character i gets its next one on the passes i
  // modulo 60, so each walks once a second and the load is even across the second.
  void SendWalks() {
    const std::int64_t frame = frame_++;
    std::string why;
    for (int i = static_cast<int>(frame % kFramesPerSecond); i < kCharacters; i += kFramesPerSecond) {
      const std::int64_t walk = frame / kFramesPerSecond;
      if (!server_.Send(wire::kWalk, 0,
                        crowd::WalkPayload(kFirstId + i, WalkX(i, walk), HomeY(i), WalkX(i, walk + 1), HomeY(i)),
                        false, &why)) {
        Fail(why);
        return;
      }
    }
  }

  // Under the lock: the crowd as the client's table holds it now.
  void Count() {
    counts_.inTable = World_GetCharacterTableCount();
    counts_.walking = 0;
    for (int i = 0; i < kCharacters; ++i) {
      SceneObject* o = World_FindCharacterObject(kFirstId + i);
      const CharacterFields* f = o != nullptr ? World_GetCharacterFields(o) : nullptr;
      counts_.walking += f != nullptr && f->legFrames > 0;
    }
    // What the last frame drew (the draw list stays until the next frame resets it).
    counts_.charactersDrawn = Shape_GetDrawCount(0);
    counts_.drawEntries = 0;
    for (std::uint32_t p = 0; p <= Gfx_GetHighestPlane(); ++p)
      for (const DrawListEntry* e = Gfx_GetPlaneHead(static_cast<std::int32_t>(p)); e != nullptr; e = e->next)
        ++counts_.drawEntries;
  }

  // The client quits as the probe lets it: windows closed first (their owners free their
  // records), then the quit's fade; a fade that never ends does not hold the run.
  void BeginEnd() {
    if (ending_) return;
    ending_ = true;
    endPasses_ = 0;
    Menu_CloseAll();
    World_RequestQuit();
  }
  void EndStep() {
    if (++endPasses_ > kStepLimit) {
      Gfx_StopFade();
      ClientStateFlags |= client_state::kQuit;
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  Phase phase_ = kStarting;  // written under m_; the main thread also reads it without
  std::string error_;
  std::int64_t pending_ = 0;
  double passSeconds_ = 0, passCpuSeconds_ = 0;
  bool quit_ = false;
  Counts counts_;

  // Main thread only.
  uiprobe::FakeServer server_;
  int step_ = 0, stepPasses_ = 0, endPasses_ = 0;
  bool ending_ = false;
  std::vector<WorldCharacter> crowd_;
  std::vector<std::vector<std::uint8_t>> inPayloads_;
  std::size_t sentIn_ = 0;
  std::int64_t frame_ = 0;
  std::chrono::steady_clock::time_point passStart_;
  double passStartCpu_ = 0;
};

void Report(benchmark::State& state, const Play::Counts& before) {
  const Play::Counts now = Play::Instance().Snapshot();
  state.counters["characters"] = now.inTable;
  state.counters["walking"] = now.walking;
  state.counters["characters_drawn"] = now.charactersDrawn;
  state.counters["draw_entries"] = now.drawEntries;
  const std::int64_t passes = now.passes - before.passes;
  state.counters["drawn_share"] = passes > 0 ? double(now.drawn - before.drawn) / double(passes) : 0.0;
}

// The play once its scene is ready; null when it cannot be played (the benchmark is skipped).
Play* ReadyPlay(benchmark::State& state) {
  Play& play = Play::Instance();
  std::string why;
  if (play.WaitReady(&why)) return &play;
  state.SkipWithError(("the world scene could not be played: " + why).c_str());
  return nullptr;
}

// Lets the runner go `passes` passes; false (the benchmark skipped) when the client ended.
bool RunPasses(benchmark::State& state, Play& play, std::int64_t passes, double* seconds = nullptr,
               double* cpuSeconds = nullptr) {
  if (play.Run(passes, seconds, cpuSeconds)) return true;
  state.SkipWithError("the client ended during the run");
  return false;
}

// Seconds one memcpy of a frame of `bytes` takes, from one frame-sized buffer into another,
// averaged over a 0.2 s run (as draw_bench's frame baseline); `cpuSeconds` gets the thread CPU
// time it took.
double FrameMemcpySeconds(std::size_t bytes, double* cpuSeconds) {
  std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
  int reps = 0;
  double seconds = 0;
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  do {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    ++reps;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 0.2);
  *cpuSeconds = (ThreadCpuSeconds() - cpuStart) / reps;
  return seconds / reps;
}

void BM_WorldPlay100Walking(benchmark::State& state) {
  Play* play = ReadyPlay(state);
  if (play == nullptr) return;
  const Play::Counts before = play->Snapshot();
  double total = 0, totalCpu = 0;
  for (auto _ : state) {
    double seconds = 0, cpuSeconds = 0;
    if (!RunPasses(state, *play, 1, &seconds, &cpuSeconds)) return;
    state.SetIterationTime(seconds);
    total += seconds;
    totalCpu += cpuSeconds;
  }
  state.SetItemsProcessed(state.iterations());  // frames
  Report(state, before);
  // A pass as a multiple of one memcpy of the 16-bit screen frame.
  const std::size_t frameBytes = std::size_t(Gfx_GetScreenWidth()) * std::size_t(Gfx_GetScreenHeight()) * 2;
  if (frameBytes > 0 && state.iterations() > 0) {
    double memcpyCpuSeconds = 0;
    const double memcpySeconds = FrameMemcpySeconds(frameBytes, &memcpyCpuSeconds);
    state.counters["memcpy_frame_us"] = memcpySeconds * 1e6;
    state.counters["memcpys_per_frame"] = total / double(state.iterations()) / memcpySeconds;
    // The same ratio from the CPU time the client's thread and the copy's thread took: on a
    // busy machine it leaves out the time either spent waiting for a core.
    if (memcpyCpuSeconds > 0)
      state.counters["cpu_memcpys_per_frame"] = totalCpu / double(state.iterations()) / memcpyCpuSeconds;
  }
}
BENCHMARK(BM_WorldPlay100Walking)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_WorldPlayOneSecond(benchmark::State& state) {
  Play* play = ReadyPlay(state);
  if (play == nullptr) return;
  const Play::Counts before = play->Snapshot();
  double cpuMs = 0;
  for (auto _ : state) {
    const double start = ProcessCpuMs();
    if (!RunPasses(state, *play, kFramesPerSecond)) return;
    cpuMs += ProcessCpuMs() - start;
  }
  state.counters["cpu_ms"] = cpuMs / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kFramesPerSecond);
  Report(state, before);
}
BENCHMARK(BM_WorldPlayOneSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kilobytes of the `field` line of /proc/self/smaps_rollup; -1 when it cannot be read.
double RollupKb(const std::string& text, const char* field) {
  const std::string key = std::string("\n") + field + ":";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

void BM_WorldPlayMemory(benchmark::State& state) {
  Play* play = ReadyPlay(state);
  if (play == nullptr) return;
  const Play::Counts before = play->Snapshot();
  for (auto _ : state)
    if (!RunPasses(state, *play, kFramesPerSecond)) return;
  Report(state, before);
  std::ifstream in("/proc/self/smaps_rollup");
  const std::string text = "\n" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const struct {
    const char* field;
    const char* counter;
  } kFields[] = {{"Private_Dirty", "private_dirty_mb"},
                 {"Private_Clean", "private_clean_mb"},
                 {"AnonHugePages", "anon_huge_mb"},
                 {"Rss", "rss_mb"}};
  for (const auto& f : kFields) {
    const double kb = RollupKb(text, f.field);
    if (kb < 0) {
      state.SkipWithError("/proc/self/smaps_rollup cannot be read");
      return;
    }
    state.counters[f.counter] = kb / 1024.0;
  }
}
BENCHMARK(BM_WorldPlayMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sample game is written by a child process: its tens of megabytes of pictures, freed
// again, would stay in this process's heap and be counted as the client's memory, which `online`
// (reading a game already on disk) never holds.
std::string WriteSampleGameApart(const std::string& dir) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe to the writer";
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return "cannot start the writer";
  }
  if (child == 0) {
    close(pipeFds[0]);
    const std::string why = samplegame::WriteSampleGame(dir, samplegame::Options{});
    ssize_t ignored = write(pipeFds[1], why.data(), why.size());
    (void)ignored;
    _exit(why.empty() ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string why;
  char buf[512];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) why.append(buf, std::size_t(n));
  close(pipeFds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "the writer was lost";
  if (why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) why = "the writer failed";
  return why;
}

}  // namespace

int main(int argc, char** argv) {
  plat::UseHugePagesForHeap(plat::kClientHeapReserve);  // the heap laid out as `online` lays it
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec) / ("qv_world_play_bench_" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  std::string why = ec ? ec.message() : WriteSampleGameApart(dir.string());
  if (!why.empty()) why = "cannot write the sample game: " + why;
  Play& play = Play::Instance();
  if (why.empty() && play.server().Listen() == 0) why = "the fake server cannot listen on 127.0.0.1";

  std::thread benchmarks([&play] {
    benchmark::RunSpecifiedBenchmarks();
    play.Quit();
  });
  if (why.empty()) {
    uiprobe::ClientRunOptions run;
    run.gameDir = dir.string();
    run.slotStem = "QVBENCH_PLAY_" + std::to_string(getpid()) + "_";
    run.pass = &Play::Pass;
    // The agreement and logos run their own frames, which poll no connection: this road starts
    // past them, as the probe's scenarios do.
    World_SetStartScreenShown(true);
    why = uiprobe::RunClientInProcess(run);
    if (why.empty()) why = "the client ended before the world scene was ready";
  }
  play.Fail(why);  // a client that ended (or never started) lets the benchmarks go on
  benchmarks.join();
  fs::remove_all(dir, ec);
  benchmark::Shutdown();
  return 0;
}
