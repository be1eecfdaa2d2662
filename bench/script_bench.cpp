// Script VM throughput: simple instructions per second on a tight loop and native calls per
// second, each next to the same work in Lua 5.4. The script benchmarks run their Lua twin
// between iterations (outside the timed part) and report `vs_lua`, the script's rate over
// Lua's, from the thread CPU time both took in the same run, so one run on a busy machine
// still gives a fair ratio.

#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "client/script/script_internal.h"
#include "client/script/script_vm.h"
#include "tools/scriptasm/script_asm.h"

#ifdef QV_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int32_t kLoopCount = 1000000;

// s = 0; i = 0; while (i < n) { s = s + i; i = i + 1; } -- ten instructions a turn.
constexpr const char* kLoop = R"(
.func loop 1 0
    locals 2
top:
    pushl 1
    pushl -2
    lt
    jz done
    pushl 2
    pushl 1
    add
    storel 2
    incl 1
    jmp top
done:
    pushl 2
    retv 1
.func calls 1 0
    locals 1
top2:
    pushl 1
    pushl -2
    lt
    jz done2
    pushl 1
    push 3
    native 1 2 1
    drop
    incl 1
    jmp top2
done2:
    ret 1
)";
constexpr int kInstructionsPerTurn = 10;

NativeResult Add(const NativeArgs& a) { return NativeResult::Int(a.Int(0) + a.Int(1)); }

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

#ifdef QV_HAVE_LUA
int LuaAdd(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
  return 1;
}

// The Lua side of every comparison: the same loop, and the same native calls.
class LuaTwin {
 public:
  LuaTwin() : L(luaL_newstate()) {
    luaL_openlibs(L);
    lua_register(L, "add", LuaAdd);
    luaL_dostring(L,
                  "function loop(n) local i, s = 0, 0 while i < n do s = s + i; i = i + 1 end return s end\n"
                  "function calls(n) local i = 0 while i < n do add(i, 3); i = i + 1 end end");
  }
  ~LuaTwin() { lua_close(L); }
  LuaTwin(const LuaTwin&) = delete;
  LuaTwin& operator=(const LuaTwin&) = delete;
  int64_t Loop() {
    lua_getglobal(L, "loop");
    lua_pushinteger(L, kLoopCount);
    lua_call(L, 1, 1);
    const int64_t s = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return s;
  }
  void Calls() {
    lua_getglobal(L, "calls");
    lua_pushinteger(L, kLoopCount);
    lua_call(L, 1, 0);
  }

 private:
  lua_State* L;
};
#endif

// Runs `script` as the timed body of each iteration and, untimed in between, `twin`; sets
// vs_lua to the twin's CPU time over the script's.
template <class Script, class Twin>
void RunAgainstTwin(benchmark::State& state, Script script, Twin twin) {
  double scriptSeconds = 0, twinSeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    script();
    scriptSeconds += ThreadSeconds() - t0;
    state.PauseTiming();
    const double t1 = ThreadSeconds();
    twin();
    twinSeconds += ThreadSeconds() - t1;
    state.ResumeTiming();
  }
  if (twinSeconds > 0 && scriptSeconds > 0) state.counters["vs_lua"] = twinSeconds / scriptSeconds;
}

void SetUpVm() {
  Script_InitVM();
  Script_ClearNatives();
  Script_SetNative(1, Add);
  std::string error;
  std::vector<uint8_t> image = scriptasm::Assemble(kLoop, &error);
  Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
}

// Argument 1: the translated code (what the client runs); 0: the byte loop alone, for
// comparison with the untranslated interpreter.
void BM_ScriptLoop(benchmark::State& state) {
  SetUpVm();
  Script_SetTranslatedCode(state.range(0) != 0);
  auto script = [] {
    int32_t id = Script_CallFunction(0, "loop", {kLoopCount});
    benchmark::DoNotOptimize(Script_ResumeRun(id));
  };
#ifdef QV_HAVE_LUA
  LuaTwin lua;
  RunAgainstTwin(state, script, [&lua] { benchmark::DoNotOptimize(lua.Loop()); });
#else
  for (auto _ : state) script();
#endif
  state.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kLoopCount * kInstructionsPerTurn, benchmark::Counter::kIsRate);
  state.counters["turns/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount, benchmark::Counter::kIsRate);
  Script_ShutdownVM();
  Script_SetTranslatedCode(true);
}
BENCHMARK(BM_ScriptLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ScriptNativeCalls(benchmark::State& state) {
  SetUpVm();
  Script_SetTranslatedCode(state.range(0) != 0);
  auto script = [] {
    int32_t id = Script_CallFunction(0, "calls", {kLoopCount});
    benchmark::DoNotOptimize(Script_ResumeRun(id));
  };
#ifdef QV_HAVE_LUA
  LuaTwin lua;
  RunAgainstTwin(state, script, [&lua] { lua.Calls(); });
#else
  for (auto _ : state) script();
#endif
  state.counters["native calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount, benchmark::Counter::kIsRate);
  Script_ShutdownVM();
  Script_SetTranslatedCode(true);
}
BENCHMARK(BM_ScriptNativeCalls)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#ifdef QV_HAVE_LUA
// The same loop in Lua 5.4; a turn is five Lua instructions (LT, JMP, ADD, ADDI, JMP).
void BM_LuaLoop(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L,
                "function loop(n) local i, s = 0, 0 while i < n do s = s + i; i = i + 1 end return s end");
  for (auto _ : state) {
    lua_getglobal(L, "loop");
    lua_pushinteger(L, kLoopCount);
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  state.counters["turns/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount, benchmark::Counter::kIsRate);
  lua_close(L);
}
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

void BM_LuaNativeCalls(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "add", LuaAdd);
  luaL_dostring(L, "function calls(n) local i = 0 while i < n do add(i, 3); i = i + 1 end end");
  for (auto _ : state) {
    lua_getglobal(L, "calls");
    lua_pushinteger(L, kLoopCount);
    lua_call(L, 1, 0);
  }
  state.counters["native calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount, benchmark::Counter::kIsRate);
  lua_close(L);
}
BENCHMARK(BM_LuaNativeCalls)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
