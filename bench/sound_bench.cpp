// The software mixer: CPU time to mix one second of output at 44.1 kHz stereo.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/backend.h"

namespace {

constexpr int kRate = 44100;

// Voices of `rate` Hz and `channels` channels, two seconds long, playing looping with
// assorted volumes and pans.
std::vector<os::AudioBuffer*> MakeVoices(int count, int rate, int channels) {
  std::vector<os::AudioBuffer*> voices;
  for (int v = 0; v < count; ++v) {
    uint32_t frames = static_cast<uint32_t>(rate) * 2;
    uint32_t bytes = frames * static_cast<uint32_t>(channels) * 2;
    auto* b = os::CreateAudioBuffer(os::PcmFormat{rate, channels, 16}, bytes, os::kAudioVolume | os::kAudioPan);
    void *p1, *p2;
    uint32_t n1, n2;
    os::LockAudioBuffer(b, 0, bytes, &p1, &n1, &p2, &n2);
    auto* s = static_cast<int16_t*>(p1);
    for (uint32_t i = 0; i < n1 / 2; ++i) s[i] = static_cast<int16_t>(8000 * std::sin(0.01 * (v + 1) * i));
    os::UnlockAudioBuffer(b, p1, n1, p2, n2);
    os::SetAudioVolume(b, -100 * (v % 7));
    os::SetAudioPan(b, (v % 5 - 2) * 1500);
    os::PlayAudioBuffer(b, true);
    voices.push_back(b);
  }
  return voices;
}

void MixOneSecond(benchmark::State& state, int rate, int channels) {
  os::SelectBackend(os::Backend::Headless);
  os::OpenAudio(kRate);
  auto voices = MakeVoices(static_cast<int>(state.range(0)), rate, channels);
  std::vector<int16_t> out(2 * kRate);
  for (auto _ : state) {
    os::MixAudio(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voice_frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kRate * state.range(0), benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  for (auto* b : voices) os::ReleaseAudioBuffer(b);
  os::CloseAudio();
}

// Voices at the device rate (no resampling) and at 22,050 Hz mono (interpolated).
void BM_MixSecond_44k_Stereo(benchmark::State& state) { MixOneSecond(state, 44100, 2); }
void BM_MixSecond_22k_Mono(benchmark::State& state) { MixOneSecond(state, 22050, 1); }

BENCHMARK(BM_MixSecond_44k_Stereo)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixSecond_22k_Mono)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
