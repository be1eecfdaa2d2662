// Presenting a 1024x768 frame next to a plain copy of the same frame, and pumping queued
// window messages. Headless by default; QV_BENCH_BACKEND=sdl2 (with a DISPLAY) measures the
// real window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/shell/main_window.h"
#include "engine/display/display.h"
#include "engine/platform/input.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/video.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

namespace {

constexpr int kW = 1024, kH = 768;

// Both display benchmarks share one window, so the set-up runs once per process and its result is
// cached. `done` is set before any work, so a failed window creation is remembered as false and
// later calls return at once without a retry.
bool OpenDisplayOnce() {
  static bool done = false, ok = false;
  if (done) return ok;
  done = true;
  const char* b = std::getenv("QV_BENCH_BACKEND");
  // Only the exact value "sdl2" picks the real window; an unset variable or any other text gives
  // headless. The choice comes before the window is created.
  os::SelectBackend(b && std::strcmp(b, "sdl2") == 0 ? os::Backend::Sdl2 : os::Backend::Headless);
  Plat_SetRunInBackground();
  App_SetSavedResolutionIndex(0);
  App_ResolutionFromIndex(0);
  App_SetFullScreen(0);
  if (!App_CreateMainWindow()) return false;
  Gfx_SetScreenSize(kW, kH);
  Plat_Init(App_GetMainWindow(), kW, kH, 2);
  Gfx_SkipDepthCheck();
  ok = App_SetDisplayMode() >= 0;
  os::Show(os::ShowCmd::Show);
  return ok;
}

void BM_PresentFrame1024x768(benchmark::State& state) {
  if (!OpenDisplayOnce()) {
    state.SkipWithError("no display");
    return;
  }
  void* p = nullptr;
  int32_t pitch = 0;
  // The picture is drawn once, outside the timed loop, so the iterations measure presenting alone.
  if (Gfx_LockBackSurface(&p, &pitch) == 0) {
    for (int y = 0; y < kH; ++y) {
      // The pitch counts bytes, not pixels, so the row offset is added to a byte pointer before
      // the cast to 16-bit pixels.
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(p) + static_cast<size_t>(y) * pitch);
      for (int x = 0; x < kW; ++x) row[x] = static_cast<uint16_t>(x * 31 + y);
    }
    Gfx_UnlockBackSurface();
  }
  for (auto _ : state) {
    Gfx_BlitToWindow();
    benchmark::ClobberMemory();
  }
  // 1024 * 768 pixels of 2 bytes are 1,572,864 bytes per iteration, the same figure the memcpy
  // benchmark reports, so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 2);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentFrame1024x768);

void BM_MemcpyFrame1024x768(benchmark::State& state) {
  std::vector<uint16_t> a(static_cast<size_t>(kW) * kH, 7), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 2);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 2);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyFrame1024x768);

void BM_Pump100Messages(benchmark::State& state) {
  if (!OpenDisplayOnce() || !os::IsHeadless()) {
    state.SkipWithError("headless only");
    return;
  }
  for (auto _ : state) {
    // Each round injects a key press and a mouse move, so 50 rounds make the 100 messages counted
    // below. Injecting is part of the measured time.
    for (int i = 0; i < 50; ++i) {
      os::headless::Inject(os::Msg{os::WM_KEYDOWN, 'A', os::MakeKeyParam(0x1E, false, false, false, false)});
      os::headless::Inject(os::Msg{os::WM_MOUSEMOVE, 0, os::MakePointParam(i, i)});
    }
    Plat_PumpMessages();
    Plat_UpdateKeyStates();
    Plat_ClearKeyBuffer();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Pump100Messages);

}  // namespace
