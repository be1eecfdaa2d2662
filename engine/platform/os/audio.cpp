/*
 * Mixes the playing sound buffers into 16-bit stereo and schedules the sleeps of worker threads
 * against the real or virtual clock. Public calls look a handle up in g_buffers under the mixer
 * lock, then change its state; the output side enters through MixAudio or MixLocked, which
 * resamples, scales and sums the buffers and moves their cursors. OpenAudio must succeed before
 * buffers can be created, and CloseAudio deletes them all. The worker part has its own mutex and
 * shares the count of awake workers and the list of wake times between WorkerSleep and
 * RunAudioFor.
 */
#include "engine/platform/os/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"

namespace os {

// One playable voice. Only the sample bytes are shared between duplicates; format, cursor, gains
// and lock state belong to each buffer. Fields are read and written under the mixer lock.
class AudioBuffer {
 public:
  std::shared_ptr<std::vector<uint8_t>> data;  // shared with duplicates
  PcmFormat format;
  uint32_t caps = 0;
  uint32_t frameBytes = 0;
  uint32_t frames = 0;
  bool playing = false;
  bool looping = false;
  uint64_t pos = 0;   // 32.32 frame position
  // A 22050 Hz buffer on a 44100 Hz output has step 0x80000000, half a source frame per output
  // frame.
  uint64_t step = 0;  // 32.32 frames per output frame
  int32_t volume = 0;
  int32_t pan = 0;
  int32_t gainL = 65536;
  int32_t gainR = 65536;
  bool locked = false;
  uint32_t lockOffset = 0;
  uint32_t lockLength = 0;
  // Holds the locked region between Lock and Unlock; the pointers given to the caller point into
  // it.
  std::vector<uint8_t> staging;
};

namespace audio_detail {
namespace {

// Recursive, so that the crash filter (which pauses the streams) cannot deadlock on a
// thread that crashed while mixing.
std::recursive_mutex g_mu;
bool g_open = false;
bool g_headless = false;
int g_rate = 0;
// Owns the buffers. Being in this list is what makes a handle valid.
std::vector<AudioBuffer*> g_buffers;

bool ValidFormat(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 100 &&
         f.rate <= 384000;
}

// Compares addresses without touching the buffer, so null or an already released handle is refused
// before it is dereferenced.
bool Known(AudioBuffer* b) {
  return b && std::find(g_buffers.begin(), g_buffers.end(), b) != g_buffers.end();
}

// Pan only ever attenuates the far side: volume -600 with pan 1000 gives -1600 on the left and
// -600 on the right. Must run after each change of volume or pan, since the mixer reads only the
// gains.
void UpdateGains(AudioBuffer* b) {
  int32_t left = b->volume - std::max<int32_t>(b->pan, 0);
  int32_t right = b->volume - std::max<int32_t>(-b->pan, 0);
  b->gainL = AudioGainQ16(left);
  b->gainR = AudioGainQ16(right);
}

// Must run after each change of the buffer's rate or of the output rate. The rate is shifted up
// before dividing to keep 32 fraction bits.
void UpdateStep(AudioBuffer* b) {
  int out = g_rate > 0 ? g_rate : 44100;
  b->step = (static_cast<uint64_t>(static_cast<uint32_t>(b->format.rate)) << 32) / static_cast<uint64_t>(out);
  if (b->step == 0) b->step = 1;
}

// Takes the mixer lock and, for the null device, first mixes up to the current virtual time
// so that every change takes effect at the moment it is made.
struct Guard {
  std::unique_lock<std::recursive_mutex> lock;
  Guard() : lock(g_mu) {
    if (g_open && g_headless) NullCatchUpLocked();
  }
};

template <int Bits, int Channels>
inline void Fetch(const uint8_t* d, uint32_t i, int32_t& l, int32_t& r) {
  if constexpr (Bits == 16) {
    const uint8_t* p = d + static_cast<size_t>(i) * (2 * Channels);
    int32_t a = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    if constexpr (Channels == 2) {
      l = a;
      r = static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)));
    } else {
      l = r = a;
    }
  } else {
    const uint8_t* p = d + static_cast<size_t>(i) * Channels;
    // Moves unsigned 8-bit samples to the signed 16-bit scale: 0x80 becomes 0, 0 becomes -32768
    // and 255 becomes 32512.
    int32_t a = (static_cast<int32_t>(p[0]) - 128) << 8;
    if constexpr (Channels == 2) {
      l = a;
      r = (static_cast<int32_t>(p[1]) - 128) << 8;
    } else {
      l = r = a;
    }
  }
}

// Adds up to outFrames frames of one buffer into acc and stores the new cursor. Sample size and
// channel count are template arguments, so the inner loop does not branch on the format. The
// buffer must have at least one frame.
template <int Bits, int Channels>
void MixOne(AudioBuffer* b, int32_t* acc, uint32_t outFrames) {
  const uint8_t* d = b->data->data();
  const uint32_t frames = b->frames;
  const int64_t gl = b->gainL;
  const int64_t gr = b->gainR;
  uint64_t pos = b->pos;
  const uint64_t step = b->step;
  const uint64_t span = static_cast<uint64_t>(frames) << 32;
  const bool loop = b->looping;
  for (uint32_t n = 0; n < outFrames; ++n) {
    uint32_t idx = static_cast<uint32_t>(pos >> 32);
    // The top 16 bits of the fraction are the interpolation weight.
    uint32_t frac = static_cast<uint32_t>(pos) >> 16;
    int32_t l, r;
    Fetch<Bits, Channels>(d, idx, l, r);
    if (frac != 0) {
      uint32_t next = idx + 1;
      // At the last frame a loop blends into frame 0, while a one-shot blends the frame with
      // itself and so holds its value instead of reading past the end.
      if (next >= frames) next = loop ? 0 : idx;
      int32_t l1, r1;
      Fetch<Bits, Channels>(d, next, l1, r1);
      // Linear interpolation: samples 1000 and 3000 with frac 32768 give 2000. The product needs
      // 64 bits because the difference can span 65535.
      l += static_cast<int32_t>((static_cast<int64_t>(l1 - l) * frac) >> 16);
      r += static_cast<int32_t>((static_cast<int64_t>(r1 - r) * frac) >> 16);
    }
    acc[2 * n] += static_cast<int32_t>((l * gl) >> 16);
    acc[2 * n + 1] += static_cast<int32_t>((r * gr) >> 16);
    pos += step;
    if (pos >= span) {
      if (loop) {
        // The remainder keeps the loop in phase: with 4 frames, position 4.5 continues at 0.5. It
        // also covers a step longer than the whole buffer.
        pos %= span;
      } else {
        b->playing = false;
        // A finished one-shot is rewound, so the next Play starts from the beginning.
        pos = 0;
        break;
      }
    }
  }
  b->pos = pos;
}

void MixBuffer(AudioBuffer* b, int32_t* acc, uint32_t frames) {
  if (b->frames == 0 || !b->data) return;
  if (b->format.bits == 16) {
    if (b->format.channels == 2) MixOne<16, 2>(b, acc, frames);
    else MixOne<16, 1>(b, acc, frames);
  } else {
    if (b->format.channels == 2) MixOne<8, 2>(b, acc, frames);
    else MixOne<8, 1>(b, acc, frames);
  }
}

}  // namespace

// Works in chunks of at most 4096 frames, which bounds the accumulator; being thread-local, it
// keeps its memory between calls. Buffers are summed in 32 bits and clipped once at the end, so
// loud voices can still cancel each other.
void MixLocked(int16_t* out, uint32_t frames) {
  thread_local std::vector<int32_t> acc;
  constexpr uint32_t kChunk = 4096;
  while (frames > 0) {
    uint32_t n = std::min(frames, kChunk);
    bool any = false;
    for (AudioBuffer* b : g_buffers) {
      // Tested again for each chunk, so a one-shot that ended in an earlier chunk adds nothing
      // more.
      if (b->playing) {
        if (!any) {
          acc.assign(2 * static_cast<size_t>(n), 0);
          any = true;
        }
        MixBuffer(b, acc.data(), n);
      }
    }
    if (!any) {
      std::memset(out, 0, sizeof(int16_t) * 2 * n);
    } else {
      for (uint32_t i = 0; i < 2 * n; ++i) {
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], -32768, 32767));
      }
    }
    out += 2 * n;
    frames -= n;
  }
}

bool AnyPlayingLocked() {
  for (AudioBuffer* b : g_buffers) {
    if (b->playing) return true;
  }
  return false;
}

}  // namespace audio_detail

using namespace audio_detail;

// Every 2000 units is a factor of ten: -2000 gives 6554, about a tenth of 65536. The minimum
// volume and below give exact silence, and values above 0 are held at full gain.
int32_t AudioGainQ16(int32_t centiDb) {
  if (centiDb <= kAudioVolumeMin) return 0;
  if (centiDb >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, centiDb / 2000.0)));
}

void audio_detail::LockMixer() { g_mu.lock(); }
void audio_detail::UnlockMixer() { g_mu.unlock(); }

namespace {

void RestepAllLocked() {
  for (AudioBuffer* b : g_buffers) UpdateStep(b);
}

}  // namespace

bool OpenAudio(int preferredRate) {
  if (preferredRate <= 0) preferredRate = 44100;
  if (IsHeadless()) {
    std::lock_guard<std::recursive_mutex> lock(g_mu);
    if (g_open) return true;
    int actual = 0;
    if (!NullOpenLocked(preferredRate, &actual)) return false;
    g_open = true;
    g_headless = true;
    g_rate = actual;
    RestepAllLocked();
    return true;
  }
#ifdef QV_WITH_SDL2
  {
    std::lock_guard<std::recursive_mutex> lock(g_mu);
    if (g_open) return true;
  }
  int actual = 0;
  if (!SdlAudioOpen(preferredRate, &actual)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mu);
    g_open = true;
    g_headless = false;
    g_rate = actual;
    RestepAllLocked();
  }
  // Started last, so the callback finds the rate and the steps already set.
  SdlAudioStart();
  return true;
#else
  return false;
#endif
}

void CloseAudio() {
  bool sdl = false;
  {
    Guard g;
    if (!g_open) return;
    sdl = !g_headless;
  }
#ifdef QV_WITH_SDL2
  if (sdl) SdlAudioClose();  // waits for a running callback, which takes the lock
#else
  (void)sdl;
#endif
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  // Handles still held by callers become invalid here.
  for (AudioBuffer* b : g_buffers) delete b;
  g_buffers.clear();
  if (g_headless) NullCloseLocked();
  g_open = false;
  g_headless = false;
  g_rate = 0;
}

bool AudioIsOpen() {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  return g_open;
}

int AudioRate() {
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  return g_rate;
}

AudioBuffer* CreateAudioBuffer(const PcmFormat& format, uint32_t bytes, uint32_t caps) {
  if (!ValidFormat(format)) return nullptr;
  uint32_t frameBytes = static_cast<uint32_t>(format.channels * format.bits / 8);
  if (bytes == 0 || bytes > kAudioMaxBufferBytes || bytes % frameBytes != 0) return nullptr;
  // Silence is 0x80 in unsigned 8-bit samples and 0 in 16-bit ones. Allocating before the guard
  // keeps the mixer from waiting while up to 64 MB is filled.
  auto data = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
  Guard g;
  if (!g_open) return nullptr;
  auto* b = new AudioBuffer;
  b->data = std::move(data);
  b->format = format;
  b->caps = caps;
  b->frameBytes = frameBytes;
  b->frames = bytes / frameBytes;
  UpdateStep(b);
  UpdateGains(b);
  g_buffers.push_back(b);
  return b;
}

AudioBuffer* DuplicateAudioBuffer(AudioBuffer* source) {
  Guard g;
  if (!Known(source)) return nullptr;
  auto* b = new AudioBuffer;
  // Copies the pointer, so samples written through either buffer are heard in both, and they live
  // until the last sharer is released.
  b->data = source->data;
  b->format = source->format;
  b->caps = source->caps;
  b->frameBytes = source->frameBytes;
  b->frames = source->frames;
  b->volume = source->volume;
  b->pan = source->pan;
  UpdateStep(b);
  UpdateGains(b);
  g_buffers.push_back(b);
  return b;
}

void ReleaseAudioBuffer(AudioBuffer* buffer) {
  Guard g;
  auto it = std::find(g_buffers.begin(), g_buffers.end(), buffer);
  if (it == g_buffers.end()) return;
  g_buffers.erase(it);
  delete buffer;
}

bool LockAudioBuffer(AudioBuffer* b, uint32_t offset, uint32_t length, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2) {
  Guard g;
  if (!Known(b) || b->locked) return false;
  uint32_t size = static_cast<uint32_t>(b->data->size());
  if (offset >= size || length == 0 || length > size) return false;
  b->locked = true;
  b->lockOffset = offset;
  b->lockLength = length;
  // The caller writes into a staging copy; Unlock moves it in under the lock, so a writer
  // on one thread never races the mixer reading on another.
  b->staging.resize(length);
  // With 1000 bytes, offset 900 and length 300, the first part is 100 bytes and the second is 200
  // from the start. Staging begins with the current samples, so bytes the caller leaves alone go
  // back as they were read.
  uint32_t first = std::min(length, size - offset);
  std::memcpy(b->staging.data(), b->data->data() + offset, first);
  if (length > first) std::memcpy(b->staging.data() + first, b->data->data(), length - first);
  if (part1) *part1 = b->staging.data();
  if (bytes1) *bytes1 = first;
  if (part2) *part2 = length > first ? b->staging.data() + first : nullptr;
  if (bytes2) *bytes2 = length - first;
  return true;
}

// Ignores the caller's pointers and sizes: the whole region recorded by Lock is copied back, split
// at the buffer's end in the same way.
bool UnlockAudioBuffer(AudioBuffer* b, void*, uint32_t, void*, uint32_t) {
  Guard g;
  if (!Known(b) || !b->locked) return false;
  b->locked = false;
  uint32_t size = static_cast<uint32_t>(b->data->size());
  uint32_t first = std::min(b->lockLength, size - b->lockOffset);
  std::memcpy(b->data->data() + b->lockOffset, b->staging.data(), first);
  if (b->lockLength > first) std::memcpy(b->data->data(), b->staging.data() + first, b->lockLength - first);
  return true;
}

// Does not move the cursor, so a stopped buffer resumes where it was. On a playing buffer it only
// changes the looping flag.
bool PlayAudioBuffer(AudioBuffer* b, bool loop) {
  Guard g;
  if (!Known(b) || !g_open) return false;
  b->playing = true;
  b->looping = loop;
  return true;
}

bool StopAudioBuffer(AudioBuffer* b) {
  Guard g;
  if (!Known(b)) return false;
  b->playing = false;
  return true;
}

bool GetAudioCursor(AudioBuffer* b, uint32_t* cursor) {
  Guard g;
  if (!Known(b)) return false;
  if (cursor) *cursor = static_cast<uint32_t>(b->pos >> 32) * b->frameBytes;
  return true;
}

bool SetAudioCursor(AudioBuffer* b, uint32_t cursor) {
  Guard g;
  if (!Known(b)) return false;
  // Rounds down to a whole frame: with 4-byte frames, cursor 10 lands on byte 8. An offset at or
  // past the end is refused.
  uint32_t frame = cursor / b->frameBytes;
  if (frame >= b->frames) return false;
  b->pos = static_cast<uint64_t>(frame) << 32;
  return true;
}

bool GetAudioStatus(AudioBuffer* b, uint32_t* status) {
  Guard g;
  if (!Known(b)) return false;
  uint32_t s = 0;
  if (b->playing) s |= kAudioPlaying;
  if (b->playing && b->looping) s |= kAudioLooping;
  if (status) *status = s;
  return true;
}

bool SetAudioVolume(AudioBuffer* b, int32_t centiDb) {
  Guard g;
  if (!Known(b) || !(b->caps & kAudioVolume)) return false;
  if (centiDb < kAudioVolumeMin || centiDb > 0) return false;
  b->volume = centiDb;
  UpdateGains(b);
  return true;
}

bool GetAudioVolume(AudioBuffer* b, int32_t* centiDb) {
  Guard g;
  if (!Known(b) || !(b->caps & kAudioVolume)) return false;
  if (centiDb) *centiDb = b->volume;
  return true;
}

bool SetAudioPan(AudioBuffer* b, int32_t pan) {
  Guard g;
  if (!Known(b) || !(b->caps & kAudioPan)) return false;
  if (pan < kAudioPanLeft || pan > kAudioPanRight) return false;
  b->pan = pan;
  UpdateGains(b);
  return true;
}

bool GetAudioPan(AudioBuffer* b, int32_t* pan) {
  Guard g;
  if (!Known(b) || !(b->caps & kAudioPan)) return false;
  if (pan) *pan = b->pan;
  return true;
}

bool SetAudioFormat(AudioBuffer* b, const PcmFormat& format) {
  Guard g;
  if (!Known(b) || !ValidFormat(format)) return false;
  uint32_t frameBytes = static_cast<uint32_t>(format.channels * format.bits / 8);
  uint32_t size = static_cast<uint32_t>(b->data->size());
  if (size % frameBytes != 0) return false;
  b->format = format;
  b->frameBytes = frameBytes;
  b->frames = size / frameBytes;
  // The cursor counts frames, whose size may just have changed, so playback restarts at 0.
  // Duplicates keep their own format.
  b->pos = 0;
  UpdateStep(b);
  return true;
}

bool GetAudioFormat(AudioBuffer* b, PcmFormat* format) {
  Guard g;
  if (!Known(b)) return false;
  if (format) *format = b->format;
  return true;
}

uint32_t AudioBufferBytes(AudioBuffer* b) {
  Guard g;
  if (!Known(b)) return 0;
  return static_cast<uint32_t>(b->data->size());
}

void MixAudio(int16_t* out, uint32_t frames) {
  // Takes the plain lock rather than Guard, so no null-device catch-up runs first.
  std::lock_guard<std::recursive_mutex> lock(g_mu);
  MixLocked(out, frames);
}

// --- worker sleeps ---------------------------------------------------------------------

namespace {

std::mutex g_wmu;
std::condition_variable g_wake;   // workers wait here
std::condition_variable g_idle;   // the clock driver waits here
int g_awake = 0;                  // workers not inside WorkerSleep
std::vector<uint32_t> g_deadlines;  // wake times of sleeping workers (virtual clock)

// The signed difference survives the wrap of the millisecond counter: deadline 0xFFFFFFF0 at time
// 0x10 is 32 ms past. Times compared must lie less than 2^31 ms apart.
bool Due(uint32_t deadline, uint32_t now) { return static_cast<int32_t>(now - deadline) >= 0; }

// The clock driver (RunAudioFor) moves the clock holding g_wmu and wakes the sleepers itself.
thread_local bool t_drivingClock = false;

// Rung by the virtual clock once the earliest sleeper's time has come.
void WakeSleepers() {
  // RunAudioFor already holds g_wmu on this thread, and locking it again would deadlock.
  if (t_drivingClock) return;
  std::lock_guard<std::mutex> lock(g_wmu);
  g_wake.notify_all();
}

// Under g_wmu: the alarm at the earliest deadline, or none.
void SetAlarm() {
  if (g_deadlines.empty()) {
    headless::ClearClockAlarm();
    return;
  }
  const uint32_t now = TickMs();
  uint32_t earliest = g_deadlines.front();
  for (uint32_t d : g_deadlines)
    if (static_cast<int32_t>(d - now) < static_cast<int32_t>(earliest - now)) earliest = d;
  headless::SetClockAlarm(earliest, &WakeSleepers);
}

}  // namespace

void WorkerBegin() {
  std::lock_guard<std::mutex> lock(g_wmu);
  ++g_awake;
}

void WorkerEnd() {
  std::lock_guard<std::mutex> lock(g_wmu);
  --g_awake;
  g_idle.notify_all();
}

void WorkerSleep(uint32_t ms, const std::atomic<uint32_t>* stopWord, uint32_t stopMask) {
  std::unique_lock<std::mutex> lock(g_wmu);
  auto stopped = [&] { return stopWord && (stopWord->load() & stopMask) != 0; };
  if (!IsHeadless()) {
    // A wake-up without the stop bit set does not end the sleep; the wait goes on for the rest of
    // ms.
    g_wake.wait_for(lock, std::chrono::milliseconds(ms), stopped);
    return;
  }
  uint32_t deadline = TickMs() + ms;
  g_deadlines.push_back(deadline);
  SetAlarm();
  // Counted as asleep only after the deadline is listed, all under g_wmu, so the clock driver
  // never sees a sleeper without its wake time.
  --g_awake;
  g_idle.notify_all();
  // Someone else may move the virtual clock (a frame loop sleeping): the clock's alarm wakes the
  // sleeper when its time has come, RunAudioFor wakes it at once, and the wait also looks again
  // now and then.
  while (!Due(deadline, TickMs()) && !stopped()) {
    g_wake.wait_for(lock, std::chrono::milliseconds(20));
  }
  // Workers with equal deadlines are interchangeable, so removing one match is enough.
  g_deadlines.erase(std::find(g_deadlines.begin(), g_deadlines.end(), deadline));
  SetAlarm();
  ++g_awake;
}

void InterruptWorkerSleeps() {
  std::lock_guard<std::mutex> lock(g_wmu);
  g_wake.notify_all();
}

namespace headless {

void RunAudioFor(uint32_t ms) {
  std::unique_lock<std::mutex> lock(g_wmu);
  auto settled = [&] {
    if (g_awake > 0) return false;
    uint32_t now = TickMs();
    for (uint32_t d : g_deadlines) {
      // A sleeper whose time has come is still counted as asleep until it gets the mutex, so a due
      // deadline also means there is work left to wait for.
      if (Due(d, now)) return false;
    }
    return true;
  };
  // A worker that never settles (it is stuck) must not hang the caller for ever.
  const auto kPatience = std::chrono::seconds(10);
  g_idle.wait_for(lock, kPatience, settled);
  uint32_t remaining = ms;
  while (remaining > 0) {
    uint32_t now = TickMs();
    uint32_t step = remaining;
    for (uint32_t d : g_deadlines) {
      int32_t ahead = static_cast<int32_t>(d - now);
      // For ms 100 and a wake time 30 ahead the first step is 30; if that worker then sleeps 50,
      // the next steps are 50 and 20.
      if (ahead > 0 && static_cast<uint32_t>(ahead) < step) step = static_cast<uint32_t>(ahead);
    }
    t_drivingClock = true;
    os::headless::Advance(step);
    t_drivingClock = false;
    remaining -= step;
    g_wake.notify_all();
    // Waiting releases g_wmu, which lets the woken workers run before the clock moves on.
    g_idle.wait_for(lock, kPatience, settled);
  }
}

}  // namespace headless


}  // namespace os
