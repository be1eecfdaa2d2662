// The sound device and the wave effects: start-up and shutdown, the effect list, and the
// effect channels whose buffers stay loaded so that a repeated sound costs a restart (or a
// duplicate when it overlaps itself) rather than a file read.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/platform.h"
#include "engine/resource/missing_report.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"

// Finds, loads and plays wave effects and brings the audio device up and down. A play request
// turns the name into a key from the sorted effect list, looks for a channel already holding that
// key, and otherwise loads a preloaded image or a file into a free channel. Device flag, effect
// list, channels and preloads sit in the one object returned by State(). Snd_Init has to run
// before a play can succeed, and Snd_Shutdown ends the refill thread before it frees streams and
// buffers. Seconds and formats of streamed files are read through a spare decoder slot.
std::atomic<uint32_t> SoundFlags{0};

namespace snd_internal {

// The object is built on first use, so code that runs during static initialisation of another
// source file can call this too.
SoundState& State() {
  static SoundState state;
  return state;
}

// Returns a Plat_Alloc block that the caller must release with Plat_Free, or null. *size is
// written only on success.
uint8_t* ReadWholeFile(const char* name, uint32_t* size) {
  PlatHandle file = Snd_OpenSoundFile(name);
  if (file == kPlatInvalidHandle) return nullptr;
  PlatFileCallbacks& cb = Plat_FileCallbacks();
  uint32_t bytes = cb.size(file);
  // Effect images larger than the biggest buffer cannot play; do not allocate for them.
  uint8_t* data = nullptr;
  // The limit applies to the whole image, headers included, hence 4096 bytes more than the largest
  // buffer. An empty file is refused here as well.
  if (bytes > 0 && bytes <= os::kAudioMaxBufferBytes + 4096u) {
    data = static_cast<uint8_t*>(Plat_Alloc(bytes));
    // A short read counts as failure, so a partly filled image never reaches the wave parser.
    if (data && static_cast<uint32_t>(cb.read(file, data, bytes)) != bytes) {
      Plat_Free(data);
      data = nullptr;
    }
  }
  cb.close(file);
  if (data) *size = bytes;
  return data;
}

}  // namespace snd_internal

using snd_internal::State;

namespace {

// Format table of the start-up: index -> rate and bits, always two channels.
struct FormatRow {
  int rate;
  int bits;
};
constexpr FormatRow kFormats[12] = {{8000, 8},  {8000, 16},  {11025, 8}, {11025, 16}, {16000, 8}, {16000, 16},
                                    {22050, 8}, {22050, 16}, {32000, 8}, {32000, 16}, {44100, 8}, {44100, 16}};

// The rate the device mixes at; the primary format of the table only records what the
// game asked for.
constexpr int kDeviceRate = 44100;
os::PcmFormat g_primaryFormat{};

// The index is 1-based: 8 selects kFormats[7], which is 22050 Hz at 16 bits. Index 0 is refused
// here, and Snd_Init takes it as "set no format" before calling.
bool SetPrimaryFormatIndex(int32_t index) {
  if (index < 1 || index > 12) return false;
  return Snd_SetPrimaryFormat(2, kFormats[index - 1].rate, kFormats[index - 1].bits) != 0;
}

bool IsLeadByte(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

// Upper-cases a-z, leaving the second byte of a double-byte character alone.
void UpperDbcs(char* text) {
  // The second byte of a pair can lie in the a-z range: in 0x81 0x61 the 0x61 is half a character,
  // and changing it would produce another one. A lead byte with nothing after it ends the walk, so
  // the terminator is not skipped.
  for (auto* p = reinterpret_cast<uint8_t*>(text); *p; ++p) {
    if (IsLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<uint8_t>(*p - 'a' + 'A');
    }
  }
}

// True when the text's last character is a real "\" (not the second byte of a double-byte
// character).
bool EndsWithBackslash(const char* text) {
  // The scan must start at the front, because looking at the last byte alone cannot tell a
  // backslash from a trail byte of the same value. The pair 0x81 0x5C therefore gives false, and
  // empty text gives false too.
  bool last = false;
  for (auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p) {
    if (IsLeadByte(*p) && p[1]) {
      ++p;
      last = false;
    } else {
      last = (*p == '\\');
    }
  }
  return last;
}

// Sorting and searching the effect list both go through this comparison. Changing the order for
// one of them alone would make the binary search miss names.
int CompareBytes(const char* a, const char* b) {
  return std::strcmp(a, b);  // strcmp compares as unsigned char
}


int32_t CompareEffect(const void* key, int32_t index) {
  return CompareBytes(static_cast<const char*>(key), State().names[index]);
}

// The entries of names point into the text block, so both are dropped together. Pointers obtained
// from Snd_GetEffectName are dead after this.
void FreeEffectList() {
  auto& s = State();
  if (s.text) Plat_Free(s.text);
  s.text = nullptr;
  s.effectCount = 0;
  s.textEnd = 0;
  std::fill(std::begin(s.names), std::end(s.names), nullptr);
}

// False means there is no buffer or its status could not be read; *status is then not to be relied
// on.
bool StatusOf(SoundBuffer* b, uint32_t* status) { return b && os::GetAudioStatus(b, status); }

// Clearing the whole record matters as much as the release: a null buffer is what marks the
// channel as free, and a stale key could match a later play.
void ReleaseChannel(EffectChannel& ch) {
  if (ch.buffer) Snd_ReleaseBuffer(ch.buffer);
  ch = EffectChannel{};
}

void SetPanIf(SoundBuffer* b, bool setPan, int32_t pan) {
  if (setPan) os::SetAudioPan(b, pan);
}

}  // namespace

// --- level rule -------------------------------------------------------------------------

int32_t Snd_LevelToVolume(int32_t level) {
  // Integer steps of 40: level 255 gives 0, level 128 gives 60 * 128 / 255 = 30 and so (30 - 60) *
  // 40 = -1200, and level 0 gives -2400.
  int32_t v = (60 * level / 255 - 60) * 40;
  return v < os::kAudioVolumeMin ? os::kAudioVolumeMin : v;
}

int32_t Snd_VolumeToLevel(int32_t volume) {
  if (volume < os::kAudioVolumeMin) volume = os::kAudioVolumeMin;
  // The way back is not exact, since both directions truncate: level 128 became -1200, which gives
  // d = 30 and 30 * 255 / 60 = 127.
  int32_t d = -volume / 40;
  if (d > 255) d = 255;
  return std::abs(60 - d) * 255 / 60;
}

// --- start-up and shutdown --------------------------------------------------------------

int32_t Snd_Init(int32_t channels, int32_t preloadCapacity, const char* directory, const char* subDirectory,
                 int32_t disabled, int32_t formatIndex, int32_t fallbackIndex) {
  // The result collects the kSnd... bits. With `disabled` set the device part is skipped and the
  // result is 0, yet the effect list is still loaded so that names and numbers work without sound.
  uint32_t result = 0;
  auto& s = State();
  if (!disabled) {
    Snd_Shutdown();
    snd_internal::ResetStreamChannels();
    if (os::OpenAudio(kDeviceRate)) {
      // Must be set before the format is chosen, because Snd_SetPrimaryFormat refuses while the
      // device flag is off.
      s.device = true;
      // The device has no cooperative levels: the wanted one is always granted, and the
      // primary buffer always exists.
      bool plays = true;
      if (formatIndex != 0) {
        if (!SetPrimaryFormatIndex(formatIndex)) {
          if (fallbackIndex != 0) {
            // Recorded before the fallback is tried, so a failed fallback reports both
            // kSndUsedFallback and kSndDegraded. Neither bit prevents kSndStarted.
            result |= kSndUsedFallback;
            if (!SetPrimaryFormatIndex(fallbackIndex)) result |= kSndDegraded;
          } else {
            result |= kSndDegraded;
          }
        }
      }
      if (plays) {
        result |= kSndStarted;
        int32_t n = std::max<int32_t>(channels, 0);
        s.channels.assign(static_cast<size_t>(n), EffectChannel{});
        s.preloadCapacity = std::max<int32_t>(preloadCapacity, 0);
        s.preload.clear();
      }
    }
  }
  Snd_LoadEffectList(directory, subDirectory);
  return static_cast<int32_t>(result);
}

int32_t Snd_Shutdown() {
  auto& s = State();
  if (s.device) {
    // The end bit is raised before the thread is stopped and cleared afterwards, so that it does
    // not carry over to the next sound session.
    SoundFlags.fetch_or(kSndThreadEnd);
    bool ended = snd_internal::StopRefillThread();
    SoundFlags.fetch_and(~kSndThreadEnd);
    if (ended) {
      Snd_CloseAllStreams();
      if (s.silentBuffer) {
        Snd_ReleaseBuffer(s.silentBuffer);
        s.silentBuffer = nullptr;
      }
      for (auto& ch : s.channels) ReleaseChannel(ch);
      s.channels.clear();
      // Only images read by Snd_PreloadEffect are owned. Those given to Snd_AddPreloadedEffect
      // belong to the caller and are just forgotten.
      for (auto& p : s.preload) {
        if (p.owned) Plat_Free(p.data);
      }
      s.preload.clear();
      s.preloadCapacity = 0;
      os::CloseAudio();
    }
    // A refill thread that did not end keeps its buffers and decoders: they are left alive
    // rather than freed under it.
    s.device = false;
  }
  FreeEffectList();
  return 1;
}

int32_t Snd_GetDirectSound() { return State().device ? 1 : 0; }

// --- effect list ------------------------------------------------------------------------

void Snd_LoadEffectList(const char* directory, const char* subDirectory) {
  // Effect numbers are positions in the sorted list, so reloading can renumber effects. The sound
  // directory is stored even when the text block cannot be allocated, because Snd_OpenSoundFile
  // needs it as well.
  auto& s = State();
  FreeEffectList();
  s.text = static_cast<char*>(Plat_Alloc(kSndEffectTextBytes));
  s.soundDirectory = directory ? directory : Plat_GetStartDir();
  if (!s.text) return;
  Plat_ForEachFileTree(s.soundDirectory.c_str(), subDirectory ? subDirectory : "", "*.WAV", 0x87,
                       Snd_AddEffectName);
  // Entries are appended in the order the file walk finds them, and Snd_FindEffect gives correct
  // answers only after this sort.
  if (s.effectCount > 1) {
    std::sort(s.names, s.names + s.effectCount,
              [](const char* a, const char* b) { return CompareBytes(a, b) < 0; });
  }
}

// Callback of the file walk. It stores the path relative to the sound directory in upper case:
// "fx" and "hit.wav" become "FX\HIT.WAV". The first argument is ignored, and -1 means the entry
// did not fit.
int32_t Snd_AddEffectName(const char*, const char* subDirectory, const char* name) {
  auto& s = State();
  if (!s.text || s.effectCount >= kSndMaxEffects) return -1;
  std::string entry = subDirectory ? subDirectory : "";
  if (!entry.empty() && !EndsWithBackslash(entry.c_str())) entry += '\\';
  entry += name ? name : "";
  // The text space ends the list as surely as the name count does.
  if (entry.size() + 1 > kSndEffectTextBytes - s.textEnd) return -1;
  char* at = s.text + s.textEnd;
  std::memcpy(at, entry.c_str(), entry.size() + 1);
  UpperDbcs(at);
  s.names[s.effectCount++] = at;
  // The terminator is counted too, so the next entry starts right behind it. The check above keeps
  // textEnd within kSndEffectTextBytes, which is why its unsigned subtraction cannot wrap.
  s.textEnd += static_cast<uint32_t>(entry.size() + 1);
  return 0;
}

// Returns the 1-based effect number or -1. Case does not matter, but the name must carry the same
// subdirectory part as the stored entry; it is cut at 511 bytes before the search.
int32_t Snd_FindEffect(const char* name) {
  auto& s = State();
  if (!name || s.effectCount == 0) return -1;
  char key[512];
  std::strncpy(key, name, sizeof key - 1);
  key[sizeof key - 1] = '\0';
  UpperDbcs(key);
  int32_t i = Plat_BinarySearch(key, s.effectCount, CompareEffect);
  return i < 0 ? -1 : i + 1;
}

const char* Snd_GetEffectName(int32_t number) {
  auto& s = State();
  if (number < 1 || number > s.effectCount) return nullptr;
  return s.names[number - 1];
}

int32_t Snd_GetEffectCount() { return State().effectCount; }

// The start directory is tried first, then the sound directory. The name is noted as missing only
// when both fail. The caller closes the returned handle.
PlatHandle Snd_OpenSoundFile(const char* name) {
  if (!name) return kPlatInvalidHandle;
  PlatFileCallbacks& cb = Plat_FileCallbacks();
  std::string path = Plat_GetStartDir();
  if (!path.empty() && !EndsWithBackslash(path.c_str())) path += '\\';
  path += name;
  PlatHandle h = cb.open(path.c_str(), 0);
  if (h != kPlatInvalidHandle) return h;
  // The directory is joined as it stands, so one passed to Snd_LoadEffectList has to bring its own
  // trailing backslash.
  path = State().soundDirectory + name;
  h = cb.open(path.c_str(), 0);
  if (h == kPlatInvalidHandle) Res_NoteMissing(MissingKind::kSound, name);
  return h;
}

// --- buffers ----------------------------------------------------------------------------

int32_t Snd_StartBuffer(SoundBuffer* buffer, int32_t level, uint32_t flags) {
  if (!State().device || !buffer) return 0;
  os::SetAudioVolume(buffer, Snd_LevelToVolume(level));
  os::SetAudioCursor(buffer, 0);
  return os::PlayAudioBuffer(buffer, (flags & kSndLoop) != 0) ? 1 : 0;
}

// Returns the play position read before stopping, which Snd_SuspendEffects keeps for the later
// restart. 0 also stands for no device or no buffer.
uint32_t Snd_StopBuffer(SoundBuffer* buffer) {
  if (!State().device || !buffer) return 0;
  uint32_t position = 0;
  os::GetAudioCursor(buffer, &position);
  os::StopAudioBuffer(buffer);
  return position;
}

// Unlike Snd_StartBuffer it leaves the volume alone, and it gives up when the position cannot be
// set.
int32_t Snd_RestartBuffer(SoundBuffer* buffer, uint32_t position, uint32_t flags) {
  if (!State().device || !buffer) return 0;
  if (!os::SetAudioCursor(buffer, position)) return 0;
  return os::PlayAudioBuffer(buffer, (flags & kSndLoop) != 0) ? 1 : 0;
}

// With the device flag off the stop is skipped but the buffer is still released.
void Snd_ReleaseBuffer(SoundBuffer* buffer) {
  if (!buffer) return;
  Snd_StopBuffer(buffer);
  os::ReleaseAudioBuffer(buffer);
}

int32_t Snd_SetBufferLevel(SoundBuffer* buffer, int32_t level) {
  if (!State().device || !buffer) return 0;
  return os::SetAudioVolume(buffer, Snd_LevelToVolume(level)) ? 1 : 0;
}

// A result of 0 can mean level 0 or that the volume could not be read.
int32_t Snd_GetBufferLevel(SoundBuffer* buffer) {
  int32_t volume = 0;
  if (!State().device || !buffer || !os::GetAudioVolume(buffer, &volume)) return 0;
  return Snd_VolumeToLevel(volume);
}

int32_t Snd_FillBuffer(SoundBuffer* buffer, const void* data, uint32_t length) {
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The lock may hand back the range in two pieces; the source is split at n1 so that the pieces
  // continue each other. `data` must hold at least `length` bytes.
  if (!buffer || !data || !os::LockAudioBuffer(buffer, 0, length, &p1, &n1, &p2, &n2)) return 0;
  const auto* src = static_cast<const uint8_t*>(data);
  std::memcpy(p1, src, n1);
  if (p2 && n2) std::memcpy(p2, src + n1, n2);
  return os::UnlockAudioBuffer(buffer, p1, n1, p2, n2) ? 1 : 0;
}

// The samples are copied into the new buffer, so the caller may free the image afterwards. The
// image must be writable, because parsing can un-scramble it in place.
SoundBuffer* Snd_CreateWaveBuffer(uint8_t* image, uint32_t size, int32_t withPan) {
  if (!State().device) return nullptr;
  WaveInfo info{};
  if (!Snd_ParseWave(image, size, &info)) return nullptr;
  uint32_t caps = os::kAudioStatic | os::kAudioVolume | os::kAudioPosition | (withPan ? static_cast<uint32_t>(os::kAudioPan) : 0u);
  SoundBuffer* b = os::CreateAudioBuffer(info.format, info.dataBytes, caps);
  if (!b) return nullptr;
  if (!Snd_FillBuffer(b, image + info.dataOffset, info.dataBytes)) {
    os::ReleaseAudioBuffer(b);
    return nullptr;
  }
  return b;
}

int32_t Snd_SetBufferFormat(SoundBuffer* buffer, int32_t channels, int32_t rate, int32_t bits) {
  if (!buffer) return 0;
  return os::SetAudioFormat(buffer, os::PcmFormat{rate, channels, bits}) ? 1 : 0;
}

// Only records the format and checks that it is plausible; the mixing rate stays kDeviceRate.
int32_t Snd_SetPrimaryFormat(int32_t channels, int32_t rate, int32_t bits) {
  if (!State().device) return 0;
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100) return 0;
  g_primaryFormat = os::PcmFormat{rate, channels, bits};
  return 1;
}

// --- effect channels --------------------------------------------------------------------

int32_t Snd_FindFreeEffectSlot(int32_t except) {
  auto& s = State();
  int32_t oldest = -1;
  uint32_t oldestAge = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(s.channels.size()); ++i) {
    if (i == except) continue;
    EffectChannel& ch = s.channels[static_cast<size_t>(i)];
    if (!ch.buffer) return i;
    uint32_t status = 0;
    if (!StatusOf(ch.buffer, &status)) continue;
    if (!(status & (os::kAudioPlaying | os::kAudioLooping))) {
      ReleaseChannel(ch);
      return i;
    }
    if ((status & os::kAudioPlaying) && !(status & os::kAudioLooping)) {
      // Age is the distance between serial numbers, and unsigned subtraction keeps it right across
      // a wrap: counter 2 and serial 0xFFFFFFFE give 4. A negative difference is turned positive.
      uint32_t diff = s.serialCounter - ch.serial;
      uint32_t age = static_cast<int32_t>(diff) < 0 ? 0u - diff : diff;
      if (oldest < 0 || age > oldestAge) {
        oldest = i;
        oldestAge = age;
      }
    }
  }
  if (oldest < 0) return -1;
  EffectChannel& victim = s.channels[static_cast<size_t>(oldest)];
  if (!os::StopAudioBuffer(victim.buffer)) return -1;
  ReleaseChannel(victim);
  return oldest;
}

namespace {

// Loads the sound into channel `slot` and starts it (steps 5 to 7 of a play).
SoundBuffer* LoadIntoChannel(int32_t slot, const char* name, int32_t key, int32_t level, uint32_t flags, bool setPan,
                             int32_t pan) {
  auto& s = State();
  uint8_t* image = nullptr;
  uint32_t size = 0;
  bool fromFile = false;
  for (auto& p : s.preload) {
    // Preloads of names outside the effect list also carry key 0. Without the test for 0, an
    // unlisted sound would play whichever of them came first.
    if (key != 0 && p.key == key) {
      image = p.data;
      size = p.size;
      break;
    }
  }
  if (!image) {
    image = snd_internal::ReadWholeFile(name, &size);
    if (!image) return nullptr;
    fromFile = true;
  }
  SoundBuffer* b = Snd_CreateWaveBuffer(image, size, setPan ? 1 : 0);
  // A preloaded image stays in place for the next play; only the copy just read from file is
  // freed.
  if (fromFile) Plat_Free(image);
  if (!b) return nullptr;
  SetPanIf(b, setPan, pan);
  if (!Snd_StartBuffer(b, level, flags)) {
    Snd_ReleaseBuffer(b);
    return nullptr;
  }
  EffectChannel& ch = s.channels[static_cast<size_t>(slot)];
  ch.buffer = b;
  ch.savedPosition = 0;
  ch.playFlags = flags;
  ch.effectKey = key;
  ch.serial = s.serialCounter++;
  return b;
}

}  // namespace

// Flags decide what happens to a channel already holding the sound: kSndRestart starts it over,
// kSndKeep leaves it running, and with neither a playing sound is overlapped by a second one.
// Returns null when nothing could be started in a new channel.
SoundBuffer* Snd_PlaySound(const char* name, int32_t level, uint32_t flags, uint32_t panWord) {
  auto& s = State();
  bool setPan = panWord != 0;
  int32_t pan = static_cast<int32_t>(panWord);
  // A word of 0 means no pan; kSndPanFlag makes even centre pan non-zero. Pan 500 arrives as
  // 0x800001F4, has bits 28 to 30 clear and is cut to 0x1F4 = 500. Pan -500 arrives as 0xFFFFFE0C,
  // has those bits set and is taken whole as -500.
  if ((panWord & 0x70000000u) == 0) pan = static_cast<int32_t>(panWord & 0xFFFFu);
  if (!s.device || !name) return nullptr;
  // A name not in the list gives -1 + 1 = 0, the keyless value. The first listed effect has number
  // 1 and so key 2.
  int32_t key = Snd_FindEffect(name) + 1;
  const int32_t count = static_cast<int32_t>(s.channels.size());
  // A sound outside the effect list has no key to be recognised by, so its channels are
  // never taken for another keyless sound.
  for (int32_t i = 0; key != 0 && i < count; ++i) {
    EffectChannel& ch = s.channels[static_cast<size_t>(i)];
    if (!ch.buffer || ch.effectKey != key) continue;
    if (flags & kSndRestart) {
      os::StopAudioBuffer(ch.buffer);
      SetPanIf(ch.buffer, setPan, pan);
      if (Snd_StartBuffer(ch.buffer, level, flags)) {
        return ch.buffer;
      }
      // A buffer that will not start again is dropped, and the search goes on; if no other channel
      // serves, the sound is loaded afresh below.
      ReleaseChannel(ch);
      continue;
    }
    uint32_t status = 0;
    if (!StatusOf(ch.buffer, &status)) continue;
    if (flags & kSndKeep) {
      // A looping or playing buffer keeps its level, pan and position. Only a finished one is
      // started again with the new values.
      if (!(status & (os::kAudioPlaying | os::kAudioLooping))) {
        SetPanIf(ch.buffer, setPan, pan);
        Snd_StartBuffer(ch.buffer, level, flags);
      }
      return ch.buffer;
    }
    if (status & os::kAudioPlaying) {
      // The channel being copied is excluded, otherwise it could be picked as the oldest and
      // released before the duplicate is made.
      int32_t slot = Snd_FindFreeEffectSlot(i);
      if (slot < 0) return nullptr;
      SoundBuffer* copy = os::DuplicateAudioBuffer(s.channels[static_cast<size_t>(i)].buffer);
      if (copy) {
        SetPanIf(copy, setPan, pan);
        if (Snd_StartBuffer(copy, level, flags)) {
          EffectChannel& dst = s.channels[static_cast<size_t>(slot)];
          dst.buffer = copy;
          dst.savedPosition = 0;
          dst.playFlags = flags;
          dst.effectKey = key;
          dst.serial = s.serialCounter++;
          return copy;
        }
        Snd_ReleaseBuffer(copy);
      }
      // The slot is still empty when the duplicate could not be made or started, so the sound is
      // loaded into it the long way.
      return LoadIntoChannel(slot, name, key, level, flags, setPan, pan);
    }
    SetPanIf(ch.buffer, setPan, pan);
    if (Snd_StartBuffer(ch.buffer, level, flags)) {
      return ch.buffer;
    }
    ReleaseChannel(ch);
  }
  int32_t slot = Snd_FindFreeEffectSlot(-1);
  if (slot < 0) return nullptr;
  return LoadIntoChannel(slot, name, key, level, flags, setPan, pan);
}

SoundBuffer* Snd_PlayEffectFile(const char* name, int32_t level, uint32_t flags) {
  return Snd_PlaySound(name, level, flags, 0);
}

SoundBuffer* Snd_PlayEffectPanned(const char* name, int32_t level, uint32_t flags, int32_t pan) {
  return Snd_PlaySound(name, level, flags, static_cast<uint32_t>(pan) | kSndPanFlag);
}

void Snd_ReleaseEffects() {
  for (auto& ch : State().channels) ReleaseChannel(ch);
}

// Keeps only what has to be resumed: playing buffers are stopped with their position saved,
// finished ones are released. A buffer whose status cannot be read is treated as playing.
void Snd_SuspendEffects() {
  for (auto& ch : State().channels) {
    if (!ch.buffer) continue;
    uint32_t status = 0;
    bool readable = StatusOf(ch.buffer, &status);
    if (!readable || (status & os::kAudioPlaying)) {
      ch.savedPosition = Snd_StopBuffer(ch.buffer);
    } else {
      ReleaseChannel(ch);
    }
  }
}

// Meant to follow Snd_SuspendEffects: it plays each loaded buffer from savedPosition, so a
// finished effect still in its channel would sound again. The stored play flags bring looping
// back.
void Snd_RestartEffects() {
  for (auto& ch : State().channels) {
    if (!ch.buffer) continue;
    if (!Snd_RestartBuffer(ch.buffer, ch.savedPosition, ch.playFlags)) ReleaseChannel(ch);
  }
}

int32_t Snd_GetEffectChannelCount() { return static_cast<int32_t>(State().channels.size()); }

// The pointer goes into the channel array and is valid only until Snd_Init or Snd_Shutdown
// rebuilds or clears it.
const EffectChannel* Snd_GetEffectChannel(int32_t index) {
  auto& s = State();
  if (index < 0 || index >= static_cast<int32_t>(s.channels.size())) return nullptr;
  return &s.channels[static_cast<size_t>(index)];
}

SoundBuffer* Snd_GetSilentBuffer() { return State().silentBuffer; }

// --- preloads ---------------------------------------------------------------------------

int32_t Snd_PreloadEffect(const char* name) {
  auto& s = State();
  if (!name || static_cast<int32_t>(s.preload.size()) >= s.preloadCapacity) return 0;
  uint32_t size = 0;
  uint8_t* data = snd_internal::ReadWholeFile(name, &size);
  if (!data) return 0;
  s.preload.push_back({data, size, Snd_FindEffect(name) + 1, true});
  return 1;
}

int32_t Snd_AddPreloadedEffect(const char* name, uint8_t* data, uint32_t size) {
  auto& s = State();
  if (!name || !data || static_cast<int32_t>(s.preload.size()) >= s.preloadCapacity) return 0;
  s.preload.push_back({data, size, Snd_FindEffect(name) + 1, false});
  return 1;
}

// --- decoder-backed helpers -------------------------------------------------------------

namespace {

// The last of the kSndStreamSlots decoder slots, one beyond the number of stream channels.
constexpr int32_t kScratchSlot = 4;

// Opens the file in the scratch decoder slot and reads its format; the slot is closed again.
bool ReadStreamFormat(const char* name, StreamFormat* format, uint32_t* streamBytes) {
  PlatHandle file = Snd_OpenSoundFile(name);
  if (file == kPlatInvalidHandle) return false;
  if (!Snd_OpenDecoder(kScratchSlot, file)) {
    // A decoder that took the file closes it with itself; otherwise the file is still ours.
    if (snd_internal::DecoderIsOpen(kScratchSlot)) Snd_CloseDecoder(kScratchSlot);
    else Plat_FileCallbacks().close(file);
    return false;
  }
  *streamBytes = Snd_GetDecoderFormat(kScratchSlot, format);
  Snd_CloseDecoder(kScratchSlot);
  return *streamBytes != 0;
}

}  // namespace

// Loops a buffer of zeros in the format of the named stream. Returns 1 when started, 2 when one is
// already running and 0 on failure. Snd_Shutdown releases it.
int32_t Snd_StartSilentBuffer(const char* name) {
  auto& s = State();
  if (!s.device || !name) return 0;
  if (s.silentBuffer) return 2;
  StreamFormat format{};
  uint32_t streamBytes = 0;
  if (!ReadStreamFormat(name, &format, &streamBytes)) return 0;
  // Two seconds of sound: 44100 Hz stereo at 16 bits is 176400 bytes a second, so 352800 bytes.
  // The 64-bit product keeps a large rate from overflowing before the limit is checked.
  uint64_t bytes = 2ull * static_cast<uint64_t>(format.bytesPerSecond);
  if (bytes == 0 || bytes > os::kAudioMaxBufferBytes) return 0;
  SoundBuffer* b = os::CreateAudioBuffer(os::PcmFormat{format.rate, format.channels, 16},
                                         static_cast<uint32_t>(bytes), os::kAudioVolume | os::kAudioPosition);
  if (!b) return 0;
  // A new buffer is all zeros already: nothing to fill.
  if (!Snd_StartBuffer(b, 0, kSndLoop)) {
    os::ReleaseAudioBuffer(b);
    return 0;
  }
  s.silentBuffer = b;
  return 1;
}

int32_t Snd_GetSoundSeconds(const char* name) {
  StreamFormat format{};
  uint32_t streamBytes = 0;
  if (!name || !ReadStreamFormat(name, &format, &streamBytes) || format.bytesPerSecond <= 0) return 0;
  // Whole seconds, rounded down: 441000 bytes at 176400 a second give 2. A sound shorter than a
  // second gives 0, the same as a failure.
  return static_cast<int32_t>(streamBytes / static_cast<uint32_t>(format.bytesPerSecond));
}
