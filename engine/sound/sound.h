#pragma once
// Sound: the device and wave effects, streamed music with its refill thread, and the
// sound and music settings the rest of the client uses.
//
// Levels are 0..255 everywhere; a level becomes a buffer volume of
// (floor(60 * level / 255) - 60) * 40 hundredths of a decibel, so level 0 is -24 dB, not
// silence. Effects play on a fixed set of effect channels whose buffers stay loaded for
// reuse; music streams through four stream channels that one worker thread refills.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/platform/os/audio.h"
#include "engine/platform/platform.h"

using SoundBuffer = os::AudioBuffer;

// --- device and wave effects -----------------------------------------------------------

// Play flags of the effect calls.
inline constexpr uint32_t kSndLoop = 0x1;     // play looping (settings: also "play even when muted")
inline constexpr uint32_t kSndRestart = 0x2;  // restart a loaded buffer of the same sound
inline constexpr uint32_t kSndKeep = 0x4;     // leave a playing buffer of the same sound alone

// Result bits of Snd_Init.
inline constexpr uint32_t kSndStarted = 0x1;
inline constexpr uint32_t kSndUsedFallback = 0x40000000;
inline constexpr uint32_t kSndDegraded = 0x80000000;

// SoundFlags bits.
inline constexpr uint32_t kSndThreadRunning = 0x1;
inline constexpr uint32_t kSndThreadEnd = 0x80000000;

inline constexpr int32_t kSndMaxEffects = 2000;
inline constexpr uint32_t kSndEffectTextBytes = 200000;
inline constexpr uint32_t kSndPanFlag = 0x80000000;

struct EffectChannel {
  SoundBuffer* buffer;      // null when the channel is free
  uint32_t savedPosition;   // kept by Snd_SuspendEffects
  uint32_t playFlags;       // bit 0 looping
  int32_t effectKey;        // 1 + effect number, 0 for a file not in the list
  uint32_t serial;          // serial counter when the buffer was loaded
};

// Bit 0 refill thread running, bit 31 asked to end.
extern std::atomic<uint32_t> SoundFlags;

int32_t Snd_Init(int32_t channels, int32_t preloadCapacity, const char* directory, const char* subDirectory,
                 int32_t disabled, int32_t formatIndex, int32_t fallbackIndex);
int32_t Snd_Shutdown();
void Snd_LoadEffectList(const char* directory, const char* subDirectory);
int32_t Snd_AddEffectName(const char* directory, const char* subDirectory, const char* name);
int32_t Snd_FindEffect(const char* name);
const char* Snd_GetEffectName(int32_t number);
int32_t Snd_GetEffectCount();
PlatHandle Snd_OpenSoundFile(const char* name);
SoundBuffer* Snd_PlaySound(const char* name, int32_t level, uint32_t flags, uint32_t panWord);
SoundBuffer* Snd_PlayEffectFile(const char* name, int32_t level, uint32_t flags);
SoundBuffer* Snd_PlayEffectPanned(const char* name, int32_t level, uint32_t flags, int32_t pan);
int32_t Snd_StartBuffer(SoundBuffer* buffer, int32_t level, uint32_t flags);
uint32_t Snd_StopBuffer(SoundBuffer* buffer);
int32_t Snd_RestartBuffer(SoundBuffer* buffer, uint32_t position, uint32_t flags);
void Snd_ReleaseBuffer(SoundBuffer* buffer);
int32_t Snd_SetBufferLevel(SoundBuffer* buffer, int32_t level);
int32_t Snd_GetBufferLevel(SoundBuffer* buffer);
void Snd_ReleaseEffects();
void Snd_SuspendEffects();
void Snd_RestartEffects();
// -1 when nothing can be had; `except` is a channel index to skip (-1 none).
int32_t Snd_FindFreeEffectSlot(int32_t except);
// `size` bounds every read of the image; a scrambled image is un-scrambled in place.
SoundBuffer* Snd_CreateWaveBuffer(uint8_t* image, uint32_t size, int32_t withPan);
int32_t Snd_FillBuffer(SoundBuffer* buffer, const void* data, uint32_t length);
int32_t Snd_PreloadEffect(const char* name);
// The data stays the caller's and must hold `size` bytes for as long as sound runs.
int32_t Snd_AddPreloadedEffect(const char* name, uint8_t* data, uint32_t size);
int32_t Snd_StartSilentBuffer(const char* name);
int32_t Snd_GetSoundSeconds(const char* name);
int32_t Snd_SetBufferFormat(SoundBuffer* buffer, int32_t channels, int32_t rate, int32_t bits);
int32_t Snd_SetPrimaryFormat(int32_t channels, int32_t rate, int32_t bits);
// Non-zero while the device is up (stands where the DirectSound interface stood).
int32_t Snd_GetDirectSound();

// The level rule and its inverse.
int32_t Snd_LevelToVolume(int32_t level);
int32_t Snd_VolumeToLevel(int32_t volume);

// Inspection for the settings layer and tests.
int32_t Snd_GetEffectChannelCount();
const EffectChannel* Snd_GetEffectChannel(int32_t index);
SoundBuffer* Snd_GetSilentBuffer();

// A parsed WAVE image: where its samples are and their format.
struct WaveInfo {
  os::PcmFormat format;
  uint32_t dataOffset;
  uint32_t dataBytes;  // clipped to the image and to whole frames
};
// Un-scrambles the image when it does not begin with "RIFF", then walks "fmt ", an optional
// "fact" and "data" with every offset bounded by `size`. False for anything unplayable.
bool Snd_ParseWave(uint8_t* image, uint32_t size, WaveInfo* info);

// --- streamed music ---------------------------------------------------------------------

inline constexpr int32_t kSndStreamChannels = 4;
inline constexpr int32_t kSndStreamSlots = 5;
inline constexpr uint32_t kSndDecodeBytes = 4096;
inline constexpr uint32_t kSndStreamChannel4 = 0x20000000;

// Stream channel state word.
inline constexpr uint32_t kStreamHeld = 0x1;       // main thread holds the channel
inline constexpr uint32_t kStreamLoop = 0x2;
inline constexpr uint32_t kStreamWorking = 0x10000;  // refill thread is inside the channel
inline constexpr uint32_t kStreamPaused = 0x20000;

// 36 bytes: the position in seconds as a little-endian IEEE double, then 28 bytes carried
// along unread.
struct MusicResumeRecord {
  uint8_t bytes[36];
};
static_assert(sizeof(MusicResumeRecord) == 36);

// PCM format of a stream (16-bit signed little-endian samples).
struct StreamFormat {
  int32_t channels;
  int32_t rate;
  int32_t blockAlign;
  int32_t bytesPerSecond;
};

int32_t Snd_InitStreamSlots();
int32_t Snd_OpenStream(const char* name, int32_t level, int32_t seconds, uint32_t flags, const void* resume);
int32_t Snd_SetStreamVolume(int32_t channel, int32_t level);
uint32_t Snd_PauseStream(int32_t channel);
void Snd_ResumeStream(int32_t channel);
const MusicResumeRecord* Snd_CloseStream(int32_t channel);
void Snd_PauseAllStreams();
void Snd_ResumeAllStreams();
void Snd_CloseAllStreams();
double Snd_GetStreamSeconds(int32_t channel, int32_t remaining);
int32_t Snd_OpenDecoder(int32_t slot, PlatHandle file);
uint32_t Snd_GetDecoderFormat(int32_t slot, StreamFormat* format);
void Snd_SeekStreamSeconds(int32_t slot, double seconds);
double Snd_StreamTellSeconds(int32_t slot);
void Snd_CloseDecoder(int32_t slot);
uint32_t Snd_DecodeStream(int32_t slot, uint8_t* destination, uint32_t bytes, int32_t loop);
void Snd_FillStreamData(int32_t channelIndex, uint8_t* destination, uint32_t bytes);

// Inspection: the state word and the buffer of a stream channel 1..4 (0 / null otherwise).
uint32_t Snd_GetStreamState(int32_t channel);
SoundBuffer* Snd_GetStreamBuffer(int32_t channel);
// True once the refill thread has been started in this sound session.
bool Snd_RefillThreadStarted();

// --- sound and music settings -----------------------------------------------------------

// Fade word bits.
inline constexpr uint32_t kFadeLevelMask = 0xFFFF;
inline constexpr uint32_t kFadeSwitch = 0x20000000;
inline constexpr uint32_t kFadeIn = 0x40000000;
inline constexpr uint32_t kFadeOut = 0x80000000;

void Snd_Startup(const char* directory, const char* subDirectory);
void Snd_SetMasterVolume(int32_t level);
int32_t Snd_GetMasterVolume();
void Snd_SetEffectVolume(int32_t level);
int32_t Snd_GetEffectVolume();
void Snd_SetMusicVolume(int32_t level);
int32_t Snd_GetMusicVolume();
SoundBuffer* Snd_PlayEffectByName(const char* name, uint32_t flags);
SoundBuffer* Snd_PlayEffect(int32_t number, uint32_t flags);
SoundBuffer* Snd_PlayEffectAtLevel(int32_t number, int32_t level, uint32_t flags);
SoundBuffer* Snd_PlayEffectAt(const char* name, uint32_t flags, int32_t x, int32_t y);
uint32_t Snd_StopEffectBuffer(SoundBuffer* buffer);
void Snd_SetListener(int32_t x, int32_t y, int32_t third);
void Snd_SetEffectRange(int32_t range);
int32_t Snd_PlayMusic(int32_t track, int32_t loop, const MusicResumeRecord* record, int32_t fadeIn);
int32_t Snd_PlayStageMusic(int32_t stage, int32_t loop, const MusicResumeRecord* record, int32_t fadeIn);
const MusicResumeRecord* Snd_StopMusic();
int32_t Snd_GetMusicTrack();
int32_t Snd_GetMusicChannel();
uint32_t Snd_MusicFade(int32_t mode, int32_t track, const MusicResumeRecord* record);
int32_t Snd_IsMusicFading();
void Snd_UpdateMusicFade();
int32_t Snd_FinishMusicFade();
void Snd_SetMusicResume(const MusicResumeRecord* record);
const MusicResumeRecord* Snd_GetMusicResume();

// Inspection for tests and the settings file.
uint32_t Snd_GetFadeWord();
int32_t Snd_IsSoundOn();
int32_t Snd_IsMusicEnabled();
int32_t Snd_GetEffectRange();
