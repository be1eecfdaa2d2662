// The null audio device: nothing is played; the mixer runs as the virtual clock moves and its
// output is kept in memory for tests to read.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"

namespace os {
namespace {

struct NullDevice {
  bool open = false;
  int rate = 0;
  uint32_t lastTick = 0;
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
  uint32_t limitFrames = 120u * 44100u;
  // The output so far: `captured`, then `silentFrames` frames of silence. Silence (nothing
  // playing, most of a headless run) is only counted, so that catching up costs no writes and
  // no fresh pages; it is written out when something audible follows it or the capture is read.
  std::vector<int16_t> captured;
  uint64_t silentFrames = 0;
  std::vector<int16_t> scratch;
};

NullDevice g_null;

// The capture's room is taken once, up to the limit, the first time something is written:
// growing it step by step would copy everything kept so far into fresh pages again and again
// while the mixer's thread catches up. Untouched room costs no pages.
constexpr size_t kMaxReservedSamples = size_t(2) * 300 * 48000;

void MakeRoom() {
  const size_t want = 2 * static_cast<size_t>(g_null.limitFrames);
  if (g_null.captured.capacity() < want && want <= kMaxReservedSamples) g_null.captured.reserve(want);
}

void WriteOutSilence() {
  g_null.captured.insert(g_null.captured.end(), 2 * static_cast<size_t>(g_null.silentFrames), 0);
  g_null.silentFrames = 0;
}

// A jump of the virtual clock longer than this (a test setting the clock far ahead) is not
// mixed sample by sample.
constexpr uint32_t kMaxCatchUpMs = 60000;

}  // namespace

namespace audio_detail {

bool NullOpenLocked(int preferredRate, int* actualRate) {
  g_null.open = true;
  g_null.rate = preferredRate;
  g_null.lastTick = TickMs();
  g_null.elapsedMs = 0;
  g_null.mixedFrames = 0;
  g_null.captured.clear();
  g_null.silentFrames = 0;
  *actualRate = preferredRate;
  return true;
}

void NullCloseLocked() {
  NullCatchUpLocked();
  g_null.open = false;
}

void NullCatchUpLocked() {
  if (!g_null.open) return;
  uint32_t now = TickMs();
  uint32_t delta = now - g_null.lastTick;
  g_null.lastTick = now;
  if (delta == 0) return;
  if (delta > kMaxCatchUpMs) delta = kMaxCatchUpMs;
  g_null.elapsedMs += delta;
  uint64_t due = g_null.elapsedMs * static_cast<uint64_t>(g_null.rate) / 1000u;
  uint64_t frames = due - g_null.mixedFrames;
  g_null.mixedFrames = due;
  while (frames > 0) {
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames, 4096));
    frames -= n;
    size_t room = 0;
    size_t have = g_null.captured.size() / 2 + static_cast<size_t>(g_null.silentFrames);
    if (have < g_null.limitFrames) room = g_null.limitFrames - have;
    if (!AnyPlayingLocked()) {
      g_null.silentFrames += std::min<size_t>(room, n);
      continue;
    }
    g_null.scratch.resize(2 * static_cast<size_t>(n));
    MixLocked(g_null.scratch.data(), n);
    size_t keep = std::min<size_t>(room, n);
    if (keep == 0) continue;
    MakeRoom();
    WriteOutSilence();
    g_null.captured.insert(g_null.captured.end(), g_null.scratch.begin(), g_null.scratch.begin() + 2 * keep);
  }
}

}  // namespace audio_detail

namespace headless {

std::vector<int16_t> CapturedAudio() {
  audio_detail::LockMixer();
  audio_detail::NullCatchUpLocked();
  WriteOutSilence();
  std::vector<int16_t> copy = g_null.captured;
  audio_detail::UnlockMixer();
  return copy;
}

void ClearCapturedAudio() {
  audio_detail::LockMixer();
  audio_detail::NullCatchUpLocked();
  g_null.captured.clear();
  g_null.silentFrames = 0;
  audio_detail::UnlockMixer();
}

void SetAudioCaptureLimit(uint32_t limitFrames) {
  audio_detail::LockMixer();
  g_null.limitFrames = limitFrames;
  audio_detail::UnlockMixer();
}

void CatchUpAudio() {
  audio_detail::LockMixer();
  audio_detail::NullCatchUpLocked();
  audio_detail::UnlockMixer();
}

}  // namespace headless
}  // namespace os
