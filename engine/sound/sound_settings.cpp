// Sound and music settings: effect and music levels, effects by name or number and placed
// in the world, one music track at a time with a fade machine stepped once per frame, and
// the resume record that lets a track continue where it stopped. Main thread only.

#include <cstring>

#include <cstdio>

#include "engine/platform/errors.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_hooks.h"

// Services of the frame loop and the motion code.
std::int32_t Plat_SetFrameRate(std::int32_t rate);
std::int32_t Obj_Direction256(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

namespace {

// What the client answers (see sound_hooks.h).
SoundHooks g_hooks;

void ShowMessage(int32_t id, uint32_t style) {
  if (g_hooks.showMessage) g_hooks.showMessage(id, style);
}

// The default name lives in one static buffer, so it holds only until the next call; track 7 gives
// MUSIC\7.OGG.
const char* MusicFile(int32_t track) {
  if (g_hooks.musicFile) return g_hooks.musicFile(track);
  static char name[32];
  std::snprintf(name, sizeof name, "MUSIC\\%d.OGG", static_cast<int>(track));
  return name;
}

int32_t StageMusic(int32_t stage) { return g_hooks.stageMusic ? g_hooks.stageMusic(stage) : -1; }

void NotePlayed(int32_t track) {
  if (g_hooks.notePlayed) g_hooks.notePlayed(track, 1);
}

struct SoundSettings {
  int32_t soundOn = 0;
  int32_t musicEnabled = 0;
  // Channel number from Snd_OpenStream, counted from 1; 0 means that no music stream is open.
  int32_t musicChannel = 0;
  int32_t masterLevel = 130;
  int32_t effectLevel = 250;
  int32_t musicLevel = 250;
  int32_t currentTrack = -1;
  // Holds the square of the range: the default 400 stands for a range of 20.
  int32_t effectRange = 400;
  int32_t listenerX = 0;
  int32_t listenerY = 0;
  int32_t listenerThird = 0;
  // 0 when no fade runs; otherwise a mode flag joined with the current level in the bits of
  // kFadeLevelMask.
  uint32_t fadeWord = 0;
  // The top bit asks for a single play and the other bits are the track: 0x80000005 plays track 5
  // once.
  int32_t pendingTrack = 0;
  int32_t countdown = 0;
  MusicResumeRecord queuedRecord{};
  bool queuedGiven = false;
  MusicResumeRecord storedRecord{};
};

SoundSettings g;

constexpr uint32_t kIconWarning = 0x30;

int32_t Clamp255(int32_t level) { return level < 0 ? 0 : (level > 255 ? 255 : level); }

bool AppActive() { return !g_hooks.active || g_hooks.active(); }

// Looping effects pass even at effect level 0 or with the program in the background, but nothing
// passes while soundOn is 0.
bool EffectGate(uint32_t flags) { return g.soundOn && ((g.effectLevel != 0 && AppActive()) || (flags & kSndLoop)); }

}  // namespace

void Snd_Startup(const char* directory, const char* subDirectory) {
  g.fadeWord = 0;
  g.soundOn = 0;
  const bool optionOff = g_hooks.effectsOff && g_hooks.effectsOff();
  int32_t r = Snd_Init(20, 1, directory, subDirectory, optionOff ? 1 : 0, 8, 6);
  // Any non-zero result counts as started, negative ones included, which switch sound on and show
  // a warning as well. Zero with the option off is expected and brings no warning.
  if (r != 0) {
    g.soundOn = 1;
    g.masterLevel = Clamp255(g.masterLevel);
    if (r < 0) {
      ShowMessage(214, kIconWarning);
    } else if (static_cast<uint32_t>(r) & kSndUsedFallback) {
      ShowMessage(215, kIconWarning);
    }
    g.musicEnabled = 1;
    g.musicChannel = 0;
  } else if (optionOff) {
    g.soundOn = 0;
    g.musicEnabled = 0;
    g.musicChannel = 0;
  } else {
    ShowMessage(204, kIconWarning);
    g.musicEnabled = 0;
    g.musicChannel = 0;
  }
}

void Snd_SetHooks(const SoundHooks& hooks) { g_hooks = hooks; }

void Snd_SetMasterVolume(int32_t level) { g.masterLevel = Clamp255(level); }
int32_t Snd_GetMasterVolume() { return g.masterLevel; }
void Snd_SetEffectVolume(int32_t level) { g.effectLevel = Clamp255(level); }
int32_t Snd_GetEffectVolume() { return g.effectLevel; }

void Snd_SetMusicVolume(int32_t level) {
  g.musicLevel = Clamp255(level);
  // Level 0 pauses the stream and a later non-zero level resumes it. A running fade sets its own
  // level again at its next step.
  if (g.musicChannel != 0) Snd_SetStreamVolume(g.musicChannel, g.musicLevel);
}

int32_t Snd_GetMusicVolume() { return g.musicLevel; }

SoundBuffer* Snd_PlayEffectByName(const char* name, uint32_t flags) {
  if (!EffectGate(flags)) return nullptr;
  return Snd_PlayEffectFile(name, g.effectLevel, flags);
}

SoundBuffer* Snd_PlayEffect(int32_t number, uint32_t flags) {
  return Snd_PlayEffectByName(Snd_GetEffectName(number), flags);
}

// The gate still looks at the effect level: when that is 0, a non-looping effect is refused
// whatever `level` says.
SoundBuffer* Snd_PlayEffectAtLevel(int32_t number, int32_t level, uint32_t flags) {
  if (!EffectGate(flags)) return nullptr;
  return Snd_PlayEffectFile(Snd_GetEffectName(number), level, flags);
}

// Level falls with the squared distance, pan follows the direction. With range value 400 and
// effect level 250, a sound 60 across and 80 down has d2 = 10000, loses 10000 / 400 * 5 = 125 and
// plays at 125. Up to d2 = 1200 it plays at full level, centred.
SoundBuffer* Snd_PlayEffectAt(const char* name, uint32_t flags, int32_t x, int32_t y) {
  if (!EffectGate(flags)) return nullptr;
  int32_t dir = Obj_Direction256(g.listenerX, g.listenerY, x, y);
  int64_t dx = static_cast<int64_t>(x) - g.listenerX;
  int64_t dy = static_cast<int64_t>(y) - g.listenerY;
  int64_t d2 = dx * dx + dy * dy;
  int32_t level = g.effectLevel;
  int32_t pan = 0;
  if (d2 > 1200) {
    int64_t lost = d2 / g.effectRange * 5;
    level = lost >= level ? 0 : static_cast<int32_t>(level - lost);
    // Folds directions 0 to 255 onto 0 to 127 and back, so both halves of the circle pan alike: 64
    // gives pan 0, 0 gives 9984 and 128 gives -9828.
    int32_t k = dir < 128 ? dir : 255 - dir;
    pan = (64 - k) * 156;
  }
  return Snd_PlayEffectPanned(name, level, flags, pan);
}

uint32_t Snd_StopEffectBuffer(SoundBuffer* buffer) { return Snd_StopBuffer(buffer); }

void Snd_SetListener(int32_t x, int32_t y, int32_t third) {
  g.listenerX = x;
  g.listenerY = y;
  g.listenerThird = third;
}

void Snd_SetEffectRange(int32_t range) {
  if (range <= 0) range = 1;
  // Kept as a square; a range whose square does not fit is held at the largest that does.
  if (range > 46340) range = 46340;
  g.effectRange = range * range;
}

// Returns the square, not the range that was set: after setting 20 it gives 400.
int32_t Snd_GetEffectRange() { return g.effectRange; }

// --- music ------------------------------------------------------------------------------

int32_t Snd_PlayMusic(int32_t track, int32_t loop, const MusicResumeRecord* record, int32_t fadeIn) {
  if (track == -1) {
    Snd_StopMusic();
  } else {
    if (g.musicEnabled) {
      int32_t level = g.musicLevel;
      // The stream opens at 10, the level from which a new fade-in starts. A music level of 9 or
      // less skips the fade, since 10 would be louder than its target.
      if (fadeIn && level > 9) {
        Snd_MusicFade(1, 0, nullptr);
        level = 10;
      }
      g.musicChannel = Snd_OpenStream(MusicFile(track), level, 3, loop ? kSndLoop : 0, record);
    }
    // Noted, and kept as the current track below, even when music is disabled or the stream did
    // not open.
    NotePlayed(track);
  }
  g.currentTrack = track;
  return Plat_SetFrameRate(60);
}

int32_t Snd_PlayStageMusic(int32_t stage, int32_t loop, const MusicResumeRecord* record, int32_t fadeIn) {
  return Snd_PlayMusic(StageMusic(stage), loop, record, fadeIn);
}

// The record returned is the one shared by all stream closes, so copy it before another stream is
// closed. Null means that no music stream was open.
const MusicResumeRecord* Snd_StopMusic() {
  const MusicResumeRecord* result = nullptr;
  if (g.musicChannel != 0) {
    result = Snd_CloseStream(g.musicChannel);
    g.musicChannel = 0;
  }
  g.currentTrack = -1;
  return result;
}

int32_t Snd_GetMusicTrack() { return g.currentTrack; }
int32_t Snd_GetMusicChannel() { return g.musicChannel; }

// Only records the request; Snd_UpdateMusicFade carries it out step by step. Mode 0 drops a fade
// and leaves the stream at the volume it has reached.
uint32_t Snd_MusicFade(int32_t mode, int32_t track, const MusicResumeRecord* record) {
  uint32_t level = g.fadeWord & kFadeLevelMask;
  switch (mode) {
    case 0:
      g.fadeWord = 0;
      return 0;
    case 1:
      // A fade already running keeps its level, so turning it round causes no jump in volume.
      if (g.fadeWord < kFadeIn) level = 10;
      g.fadeWord = level | kFadeIn;
      return g.fadeWord;
    case 2:
      if (g.fadeWord < kFadeIn) level = static_cast<uint32_t>(g.musicLevel);
      g.fadeWord = level | kFadeOut;
      return g.fadeWord;
    case 3:
      // Asking again for the pending or current track changes nothing, so repeated calls do not
      // restart the countdown.
      if (((g.fadeWord & kFadeSwitch) && g.pendingTrack == track) || g.currentTrack == track) return g.fadeWord;
      if (!(g.fadeWord & (kFadeIn | kFadeOut))) level = static_cast<uint32_t>(g.musicLevel);
      g.fadeWord = level | kFadeSwitch;
      g.pendingTrack = track;
      if (record) {
        g.queuedRecord = *record;
        g.queuedGiven = true;
      } else {
        g.queuedRecord = MusicResumeRecord{};
        g.queuedGiven = false;
      }
      g.countdown = 30;
      return 0;
    default:
      return static_cast<uint32_t>(mode);
  }
}

// A track switch does not count as fading here, so Snd_FinishMusicFade does not wait for one.
int32_t Snd_IsMusicFading() { return (g.fadeWord & (kFadeIn | kFadeOut)) ? 1 : 0; }

// Moves the fade by one step. At music level 250 a fade-in from 10 adds 4 while below 83, then 2,
// and takes 101 steps; a fade-out takes 6 off each time and reaches 10 after 40.
void Snd_UpdateMusicFade() {
  if (g.fadeWord == 0) return;
  int32_t a = static_cast<int32_t>(g.fadeWord & kFadeLevelMask);
  if (g.fadeWord & kFadeIn) {
    if (a >= g.musicLevel) {
      g.fadeWord = 0;
      return;
    }
    a += a < g.musicLevel / 3 ? 4 : 2;
    if (a > g.musicLevel) a = g.musicLevel;
  } else if (g.fadeWord & kFadeOut) {
    if (a <= 10) {
      g.fadeWord = 0;
      return;
    }
    // Stops at 10 and not 0, because level 0 would pause the stream.
    a = a > 15 ? a - 6 : 10;
  } else if (g.fadeWord & kFadeSwitch) {
    if (a <= 10) {
      if (g.musicChannel != 0) Snd_StopMusic();
      // The old track stops on the first quiet step. From 30, the thirtieth such step finds 1 here
      // and starts the new track.
      int32_t before = g.countdown--;
      if (before >= 2) return;
      int32_t track = g.pendingTrack;
      int32_t loop = 1;
      if (static_cast<uint32_t>(track) & 0x80000000u) {
        track = static_cast<int32_t>(static_cast<uint32_t>(track) & 0x7FFFFFFFu);
        loop = 0;
      }
      // Cleared before the call, because Snd_PlayMusic may put its own fade-in into this word.
      g.fadeWord = 0;
      Snd_PlayMusic(track, loop, g.queuedGiven ? &g.queuedRecord : nullptr, 1);
      return;
    }
    a = a > 15 ? a - 6 : 10;
  } else {
    return;
  }
  g.fadeWord = (g.fadeWord & ~kFadeLevelMask) | (static_cast<uint32_t>(a) & kFadeLevelMask);
  if (g.musicChannel != 0) Snd_SetStreamVolume(g.musicChannel, a);
}

// Runs the remaining steps back to back instead of one per frame, pumping messages between them
// where that function is linked.
int32_t Snd_FinishMusicFade() {
  while (Snd_IsMusicFading()) {
    QV_CALL_IF_LINKED(Plat_PumpMessages);
    Snd_UpdateMusicFade();
  }
  return 0;
}

void Snd_SetMusicResume(const MusicResumeRecord* record) {
  if (record) {
    std::memcpy(&g.storedRecord, record, sizeof g.storedRecord);
  } else {
    g.storedRecord = MusicResumeRecord{};
  }
}

const MusicResumeRecord* Snd_GetMusicResume() { return &g.storedRecord; }

uint32_t Snd_GetFadeWord() { return g.fadeWord; }
int32_t Snd_IsSoundOn() { return g.soundOn; }
int32_t Snd_IsMusicEnabled() { return g.musicEnabled; }
