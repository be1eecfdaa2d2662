#pragma once
// Audio on the OS seam: a small software mixer behind sound-buffer objects with the
// semantics the sound layer relies on (volume in hundredths of a decibel, pan, a play
// cursor in bytes, looping, duplicates that share their samples), and one output: SDL2
// audio, or a null device that mixes into memory as the virtual clock moves (headless).
//
// Every call may come from the main thread or the sound refill thread; the mixer state is
// guarded by one mutex held only for short updates.

#include <atomic>
#include <cstdint>
#include <vector>

namespace os {

// 8-bit samples are unsigned, 16-bit samples signed little-endian; 1 or 2 channels.
struct PcmFormat {
  int rate = 0;
  int channels = 0;
  int bits = 0;
};

// Buffer capabilities.
enum : uint32_t {
  kAudioStatic = 0x1,
  kAudioVolume = 0x2,
  kAudioPan = 0x4,
  kAudioPosition = 0x8,
};

// Status bits (the values the sound layer tests).
enum : uint32_t {
  kAudioPlaying = 0x1,
  kAudioLooping = 0x4,
};

constexpr int32_t kAudioVolumeMin = -10000;  // silence
constexpr int32_t kAudioPanLeft = -10000;
constexpr int32_t kAudioPanRight = 10000;
constexpr uint32_t kAudioMaxBufferBytes = 64u << 20;

class AudioBuffer;

// Opens the output of the current backend (SDL2 or the headless null device) at about
// `preferredRate` Hz, 16-bit stereo. True when open (also when it already was).
bool OpenAudio(int preferredRate);
// Releases every buffer and closes the output.
void CloseAudio();
bool AudioIsOpen();
// The output rate; 0 when closed.
int AudioRate();

// A new stopped buffer of `bytes` zero bytes; null when the format is not one of the
// supported PCM kinds, the size is 0, not whole frames or above kAudioMaxBufferBytes, or
// the output is closed.
AudioBuffer* CreateAudioBuffer(const PcmFormat& format, uint32_t bytes, uint32_t caps);
// A second buffer playing the same samples (shared, not copied), stopped at cursor 0,
// with the source's format, caps, volume and pan.
AudioBuffer* DuplicateAudioBuffer(AudioBuffer* source);
void ReleaseAudioBuffer(AudioBuffer* buffer);

// Lock hands out the region [offset, offset + length) as one or two parts (the second
// when it wraps past the end); the caller writes them and gives them back with Unlock,
// which is when the samples change. One lock per buffer at a time.
bool LockAudioBuffer(AudioBuffer* buffer, uint32_t offset, uint32_t length, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2);
bool UnlockAudioBuffer(AudioBuffer* buffer, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

bool PlayAudioBuffer(AudioBuffer* buffer, bool loop);
bool StopAudioBuffer(AudioBuffer* buffer);
// Play cursor: byte offset of the next frame the mixer takes.
bool GetAudioCursor(AudioBuffer* buffer, uint32_t* cursor);
bool SetAudioCursor(AudioBuffer* buffer, uint32_t cursor);
bool GetAudioStatus(AudioBuffer* buffer, uint32_t* status);
// Volume in hundredths of a decibel, -10000..0 (needs kAudioVolume); pan -10000 (left)
// .. 10000 (right): the far channel is attenuated by |pan| hundredths of a decibel
// (needs kAudioPan).
bool SetAudioVolume(AudioBuffer* buffer, int32_t centiDb);
bool GetAudioVolume(AudioBuffer* buffer, int32_t* centiDb);
bool SetAudioPan(AudioBuffer* buffer, int32_t pan);
bool GetAudioPan(AudioBuffer* buffer, int32_t* pan);
bool SetAudioFormat(AudioBuffer* buffer, const PcmFormat& format);
bool GetAudioFormat(AudioBuffer* buffer, PcmFormat* format);
uint32_t AudioBufferBytes(AudioBuffer* buffer);

// Mixes `frames` stereo frames of every playing buffer into `out` (interleaved, 16-bit)
// and moves their cursors. The outputs call it; benchmarks may too.
void MixAudio(int16_t* out, uint32_t frames);

// Gain for a volume in hundredths of a decibel, as a 16.16 factor (0 dB = 65536).
int32_t AudioGainQ16(int32_t centiDb);

// Sleeps of worker threads (the sound refill thread). With the real clock a plain sleep
// that InterruptWorkerSleeps cuts short; with the virtual clock the sleeper waits until
// the virtual clock has passed its wake time, so the worker runs at exact virtual times.
// WorkerBegin is called by the thread that starts the worker, before it starts it (so a
// clock driver waits for the new worker's first sleep); the worker calls WorkerEnd as it
// ends. A sleep ends early once (*stopWord & stopMask) is non-zero; whoever sets that word
// calls InterruptWorkerSleeps afterwards.
void WorkerBegin();
void WorkerEnd();
void WorkerSleep(uint32_t ms, const std::atomic<uint32_t>* stopWord = nullptr, uint32_t stopMask = 0);
void InterruptWorkerSleeps();

namespace headless {
// The mixed output of the null device: interleaved stereo 16-bit samples at AudioRate(),
// mixed up to the current virtual time. Capture keeps at most `limitFrames` frames; later
// output is mixed and dropped. The limit starts at 0: a headless client (the probe, a bench,
// a dozen quickstart clients) keeps none of its music, and a test that reads the output sets
// the room it wants first.
std::vector<int16_t> CapturedAudio();
void ClearCapturedAudio();
void SetAudioCaptureLimit(uint32_t limitFrames);
// Mixes up to the current virtual time now (every audio call does so first anyway).
void CatchUpAudio();
// Moves the virtual clock forward by `ms`, stopping at every wake time of a sleeping
// worker so that it runs there, and returns when every worker is asleep again.
void RunAudioFor(uint32_t ms);
}  // namespace headless

// Between the mixer and its two outputs (not for use above the seam).
namespace audio_detail {
// Mixes with the mixer lock held by the caller.
void MixLocked(int16_t* out, uint32_t frames);
bool AnyPlayingLocked();
// The null device (headless/audio*.cpp); called with the mixer lock held.
bool NullOpenLocked(int preferredRate, int* actualRate);
void NullCloseLocked();
void NullCatchUpLocked();
// The SDL2 device (sdl2/audio*.cpp); called without the mixer lock, since its callback
// takes it. Open leaves the device paused; Start lets it run.
bool SdlAudioOpen(int preferredRate, int* actualRate);
void SdlAudioStart();
void SdlAudioClose();
// The mixer lock, for the outputs.
void LockMixer();
void UnlockMixer();
}  // namespace audio_detail

}  // namespace os
