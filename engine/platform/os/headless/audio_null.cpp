// The null audio device: nothing is played; the mixer runs as the virtual clock moves and its
// output is kept in memory for tests that ask for it (SetAudioCaptureLimit).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "engine/platform/os/audio.h"
#include "engine/platform/os/time.h"
#include "engine/platform/zeroed_pages.h"

namespace os {
namespace {

struct NullDevice {
  bool open = false;
  int rate = 0;
  uint32_t lastTick = 0;
  uint64_t elapsedMs = 0;
  uint64_t mixedFrames = 0;
  uint32_t limitFrames = 0;
  // The output so far: `capturedSamples` samples in `capture`, then `silentFrames` frames of
  // silence. Silence (nothing playing, most of a headless run) is only counted, so that catching
  // up costs no writes and no fresh pages. The capture's block starts as zero bytes and
  // everything past the captured samples stays zero, so silence is written out by counting it.
  plat::ZeroedPages capture;
  size_t capturedSamples = 0;
  uint64_t silentFrames = 0;
  std::vector<int16_t> scratch;
};

NullDevice g_null;

int16_t* Captured() { return static_cast<int16_t*>(g_null.capture.data()); }
size_t CaptureRoom() { return g_null.capture.size() / sizeof(int16_t); }

// The capture's room is taken once, up to the limit, the first time something is written:
// growing it step by step would copy everything kept so far into fresh pages again and again
// while the mixer's thread catches up. Untouched room costs no pages; the block lies on huge
// pages, as the mixer's thread, running ahead with the virtual clock, fills megabytes of it a
// second, and fresh small pages cost most of that.
constexpr size_t kMaxReservedSamples = size_t(2) * 300 * 48000;

// Room for `samples` samples in all.
void MakeRoom(size_t samples) {
  if (samples <= CaptureRoom()) return;
  size_t room = std::max(samples, 2 * CaptureRoom());
  const size_t want = 2 * static_cast<size_t>(g_null.limitFrames);
  if (want <= kMaxReservedSamples) room = std::max(room, want);
  plat::ZeroedPages bigger;
  if (!bigger.Allocate(room * sizeof(int16_t))) throw std::bad_alloc();
  if (g_null.capturedSamples != 0)
    std::memcpy(bigger.data(), Captured(), g_null.capturedSamples * sizeof(int16_t));
  g_null.capture = std::move(bigger);
}

void WriteOutSilence() {
  const size_t samples = 2 * static_cast<size_t>(g_null.silentFrames);
  g_null.silentFrames = 0;
  if (samples == 0) return;
  MakeRoom(g_null.capturedSamples + samples);
  g_null.capturedSamples += samples;  // zero already
}

void ClearCapture() {
  g_null.capture.Free();
  g_null.capturedSamples = 0;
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
  ClearCapture();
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
    size_t have = g_null.capturedSamples / 2 + static_cast<size_t>(g_null.silentFrames);
    if (have < g_null.limitFrames) room = g_null.limitFrames - have;
    if (!AnyPlayingLocked()) {
      g_null.silentFrames += std::min<size_t>(room, n);
      continue;
    }
    const size_t keep = std::min<size_t>(room, n);
    if (keep < n) {
      // Mixed all the same (the buffers move on), but only what fits is kept.
      g_null.scratch.resize(2 * static_cast<size_t>(n));
      MixLocked(g_null.scratch.data(), n);
      if (keep == 0) continue;
    }
    WriteOutSilence();
    MakeRoom(g_null.capturedSamples + 2 * keep);
    int16_t* at = Captured() + g_null.capturedSamples;
    if (keep < n) std::memcpy(at, g_null.scratch.data(), 2 * keep * sizeof(int16_t));
    else MixLocked(at, n);
    g_null.capturedSamples += 2 * keep;
  }
}

}  // namespace audio_detail

namespace headless {

std::vector<int16_t> CapturedAudio() {
  audio_detail::LockMixer();
  audio_detail::NullCatchUpLocked();
  WriteOutSilence();
  std::vector<int16_t> copy(Captured(), Captured() + g_null.capturedSamples);
  audio_detail::UnlockMixer();
  return copy;
}

void ClearCapturedAudio() {
  audio_detail::LockMixer();
  audio_detail::NullCatchUpLocked();
  ClearCapture();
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
