// The SDL2 output with SDL's disk driver: an effect played through the sound layer lands in
// the driver's output file at the level it was played at.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/test_env.h"

namespace {

TEST(SdlDiskOutput, EffectLandsInTheOutputFileAtItsLevel) {
#ifndef QV_WITH_SDL2
  GTEST_SKIP() << "built without SDL2";
#else
  qvtest::TempDir dir;
  auto raw = dir.path() / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  os::SelectBackend(os::Backend::Sdl2);
  Plat_InitDirectories();
  Snd_InitStreamSlots();
  auto signal = qvtest::TestSignal(2, 22050);  // half a second
  dir.Write("WAV/BELL.WAV", qvtest::MakeWave({}, qvtest::Pcm16Bytes(signal)));
  std::string base = qvtest::GamePath(dir.path(), true);
  if ((Snd_Init(20, 1, base.c_str(), "WAV\\", 0, 8, 6) & 1) == 0) GTEST_SKIP() << "no SDL audio here";
  ASSERT_EQ(os::AudioRate(), 44100);
  ASSERT_NE(Snd_PlayEffectFile("WAV\\BELL.WAV", 128, 0), nullptr);
  // Wait until the driver has written well past the effect (it writes at the real pace).
  const uintmax_t want = 4u * 44100u * 2u;
  for (int i = 0; i < 400; ++i) {
    std::error_code ec;
    if (std::filesystem::file_size(raw, ec) >= want && !ec) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Snd_Shutdown();
  os::SelectBackend(os::Backend::Headless);

  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  first -= first % 2;
  ASSERT_GE(samples.size(), first + signal.size()) << "the effect was not written whole";
  // Level 128 is -12 dB: each sample is the source scaled by that gain.
  const int64_t gain = os::AudioGainQ16(Snd_LevelToVolume(128));
  size_t mismatches = 0;
  for (size_t i = 0; i < signal.size(); ++i) {
    mismatches += samples[first + i] != static_cast<int16_t>((signal[i] * gain) >> 16);
  }
  // The first non-zero sample may be the first whose scaled value is not 0.
  EXPECT_LE(mismatches, 2u);
#endif
}

}  // namespace
