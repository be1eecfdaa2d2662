// Streamed music: Ogg Vorbis streams played through looping buffers of a few seconds that
// one worker thread, the refill thread, keeps decoding ahead of the play cursor.
//
// The main thread and the refill thread share the four channel records without a lock.
// Each channel's state word carries a two-bit handshake: the main thread sets "held" and
// waits until "working" is clear before it touches the channel's buffer or decoder; the
// refill thread sets "working", and gives the channel up when it then finds "held" set.
// Both bits change only by atomic read-modify-writes with sequentially consistent order.

#include <vorbis/vorbisfile.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/platform/os/audio.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_internal.h"

namespace {

// Plain members are touched only by the side that has won the handshake in `state`; the atomic
// ones may be read without it. Channel n, counted from 1, is entry n - 1 and uses the stream slot
// of the same index.
struct SoundChannel {
  std::atomic<SoundBuffer*> buffer{nullptr};  // null = free; published last at open
  PlatHandle file = kPlatInvalidHandle;
  uint32_t spare1 = 0;
  // Size of the looping buffer, against streamBytes, the size of the whole track once decoded to
  // 16-bit samples.
  uint32_t bufferBytes = 0;
  uint32_t streamBytes = 0;
  uint32_t spare2 = 0;
  // Where the next refill starts writing: the play cursor as it stood at the last refill, or 0
  // after opening.
  uint32_t refillPosition = 0;
  std::atomic<uint32_t> state{0};
  uint32_t pausedPosition = 0;
  uint32_t bytesPerSecond = 0;
  std::atomic<uint32_t> playedBytes{0};
  std::atomic<int32_t> level{0};
};

// The decoder keeps a pointer to its slot as the source for the file callbacks, so an open slot
// must not move in memory.
struct StreamSlot {
  uint8_t* decodeBuffer = nullptr;
  OggVorbis_File decoder{};
  // Marks decoded bytes in decodeBuffer that the last request had no room for; the next request
  // takes them first.
  uint32_t leftoverOffset = 0;
  uint32_t leftoverBytes = 0;
  uint32_t flags = 0;  // bit 0 decoder open
  PlatHandle file = kPlatInvalidHandle;
};

SoundChannel g_channels[kSndStreamChannels];
StreamSlot g_slots[kSndStreamSlots];
// One allocation cut into kSndDecodeBytes per slot; it is made once and kept when the slots are
// set up again.
uint8_t* g_decodeBlock = nullptr;
// The single record that Snd_CloseStream fills and returns, overwritten by each close.
MusicResumeRecord g_closeRecord{};

// The refill thread.
std::thread g_thread;
// Allows one attempt to start the thread, even a failed one, until StopRefillThread clears it.
bool g_threadTried = false;
std::mutex g_exitMutex;
std::condition_variable g_exitCv;
// Guarded by g_exitMutex. It lets the shutdown wait with a time limit, which a plain join does not
// offer.
bool g_threadExited = false;

bool Device() { return Snd_GetDirectSound() != 0; }

bool IsStopping() { return Plat_IsStopping() != 0; }
bool IsPaused() { return Plat_IsPaused() != 0; }

SoundChannel* ChannelOf(int32_t channel) {
  if (channel < 1 || channel > kSndStreamChannels) return nullptr;
  return &g_channels[channel - 1];
}

// Set on the refill thread. A stream call made there (only the crash filter does that, when
// the refill thread itself crashed) must not wait for the thread to leave the channel.
thread_local bool t_onRefillThread = false;

// Takes the channel for the main thread: sets "held", then waits until the refill thread is
// out of it.
void Hold(SoundChannel& ch) {
  // The bit must be set before the wait. The refill thread sets "working" and then looks at
  // "held", so at least one side sees the other.
  ch.state.fetch_or(kStreamHeld);
  if (t_onRefillThread) return;
  while (ch.state.load() & kStreamWorking) std::this_thread::yield();
}

void Unhold(SoundChannel& ch) { ch.state.fetch_and(~kStreamHeld); }

// Replaces `clear` by `set` in one atomic step.
void SwapBits(SoundChannel& ch, uint32_t clear, uint32_t set) {
  uint32_t old = ch.state.load();
  // A failed exchange reloads `old`, so the new value is worked out again and a "working" bit
  // changed meanwhile by the other thread is kept.
  while (!ch.state.compare_exchange_weak(old, (old & ~clear) | set)) {
  }
}

// --- decoder callbacks over the engine's file callbacks ---------------------------------
// They run inside vorbisfile, so nothing may leave them by exception.

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  try {
    auto* slot = static_cast<StreamSlot*>(source);
    size_t want = size * count;
    if (want > static_cast<size_t>(std::numeric_limits<int32_t>::max())) want = std::numeric_limits<int32_t>::max();
    int32_t got = Plat_FileCallbacks().read(slot->file, ptr, static_cast<uint32_t>(want));
    // A failed read gives 0, the same answer as the end of the file.
    return got > 0 ? static_cast<size_t>(got) : 0;
  } catch (...) {
    return 0;
  }
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
  try {
    auto* slot = static_cast<StreamSlot*>(source);
    // A seek that fails, or one the 32-bit file calls cannot express, is reported as a
    // failure so that the decoder never reads from the wrong place.
    if (offset > std::numeric_limits<int32_t>::max() || offset < std::numeric_limits<int32_t>::min()) return -1;
    uint32_t r = Plat_FileCallbacks().seek(slot->file, static_cast<int32_t>(offset), origin);
    return r == 0xFFFFFFFFu ? -1 : 0;
  } catch (...) {
    return -1;
  }
}

// Reached through ov_clear, which is how closing a decoder also closes its file.
int CloseCallback(void* source) {
  try {
    auto* slot = static_cast<StreamSlot*>(source);
    Plat_FileCallbacks().close(slot->file);
    slot->file = kPlatInvalidHandle;
  } catch (...) {
  }
  return 0;
}

long TellCallback(void* source) {
  try {
    auto* slot = static_cast<StreamSlot*>(source);
    // Moving by 0 from the current place changes nothing and returns the position.
    uint32_t r = Plat_FileCallbacks().seek(slot->file, 0, 1);
    return r == 0xFFFFFFFFu ? -1 : static_cast<long>(r);
  } catch (...) {
    return -1;
  }
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSndStreamSlots; }

// Reads a double stored low byte first, whatever the alignment: 1.5 has F8 in byte 6, 3F in byte 7
// and zeros before them. Negative values, NaN and anything from 1e9 up become 0, the start of the
// track.
double ReadResumeSeconds(const void* resume) {
  if (!resume) return 0.0;
  const auto* p = static_cast<const uint8_t*>(resume);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double seconds;
  std::memcpy(&seconds, &bits, sizeof seconds);
  return seconds >= 0.0 && seconds < 1e9 ? seconds : 0.0;
}

void WriteSeconds(MusicResumeRecord* record, double seconds) {
  // Clears the whole record first, so that any bytes past the eighth have a defined value.
  std::memset(record->bytes, 0, sizeof record->bytes);
  uint64_t bits;
  std::memcpy(&bits, &seconds, sizeof bits);
  for (int i = 0; i < 8; ++i) record->bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// --- the refill thread ------------------------------------------------------------------

void RefillChannel(int32_t index) {
  SoundChannel& ch = g_channels[index];
  // A cheap first look that spares free and paused channels the handshake.
  if (!ch.buffer.load() || (ch.state.load() & kStreamPaused)) return;
  ch.state.fetch_or(kStreamWorking);
  // The buffer is read again after the handshake: the main thread may have closed the
  // channel between the first look and the working bit.
  SoundBuffer* buffer = nullptr;
  if (!(ch.state.load() & kStreamHeld)) buffer = ch.buffer.load();
  // "Paused" is read after "held" on purpose: Snd_PauseStream swaps one for the other in a single
  // step, so a pause shows up in one of the two reads.
  if (buffer && !(ch.state.load() & kStreamPaused)) {
    uint32_t cursor = 0;
    if (os::GetAudioCursor(buffer, &cursor) && cursor != ch.refillPosition) {
      int64_t played = static_cast<int64_t>(cursor) - static_cast<int64_t>(ch.refillPosition);
      if (played < 0) {
        // The cursor has wrapped. With a buffer of 529200 bytes, a refill position of 500000 and
        // the cursor at 20000, 29200 + 20000 = 49200 bytes have been played.
        played = static_cast<int64_t>(ch.bufferBytes) - ch.refillPosition + cursor;
        if (played > ch.bufferBytes) {
          played = static_cast<int64_t>(ch.bufferBytes) - ch.refillPosition;
          cursor = 0;
        }
      }
      // Less than a quarter of a second is left for a later pass, with the refill position
      // unmoved. At 176400 bytes per second the threshold is 44100.
      if (played >= static_cast<int64_t>(ch.bytesPerSecond / 4)) {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        uint32_t length = static_cast<uint32_t>(played);
        // Overwrites just the part already played. A range that runs over the end of the buffer
        // comes back as two pieces, filled in order so that the stream stays continuous.
        if (os::LockAudioBuffer(buffer, ch.refillPosition, length, &p1, &n1, &p2, &n2)) {
          Snd_FillStreamData(index, static_cast<uint8_t*>(p1), n1);
          if (p2 && n2) Snd_FillStreamData(index, static_cast<uint8_t*>(p2), n2);
          os::UnlockAudioBuffer(buffer, p1, n1, p2, n2);
        }
        if (!(ch.state.load() & kStreamPaused)) {
          uint64_t total = static_cast<uint64_t>(ch.playedBytes.load(std::memory_order_relaxed)) + length;
          if (total > ch.streamBytes) {
            bool loop = (ch.state.load() & kStreamLoop) != 0;
            // A looping track of 1000000 bytes at 980000 that plays 49200 more goes to 29200; one
            // that does not loop stays at 1000000.
            total = loop && ch.streamBytes ? total - ch.streamBytes : ch.streamBytes;
          }
          ch.playedBytes.store(static_cast<uint32_t>(total), std::memory_order_relaxed);
        }
        // Moves on even when the lock failed, so the position keeps following the cursor.
        ch.refillPosition = cursor;
      }
    }
  }
  // Also reached when the channel was given up; Hold waits for this bit to clear.
  ch.state.fetch_and(~kStreamWorking);
}

void RefillThread() {
  t_onRefillThread = true;
  SoundFlags.fetch_or(kSndThreadRunning);
  try {
    while (!IsStopping() && !(SoundFlags.load() & kSndThreadEnd)) {
      // While the program is paused the thread stays alive but refills nothing.
      if (!IsPaused()) {
        for (int32_t i = 0; i < kSndStreamChannels && !IsStopping(); ++i) RefillChannel(i);
      }
      os::WorkerSleep(300, &SoundFlags, kSndThreadEnd);
    }
  } catch (...) {
    // Nothing may leave the thread; it ends as if asked to.
  }
  SoundFlags.fetch_and(~kSndThreadRunning);
  os::WorkerEnd();
  std::lock_guard<std::mutex> lock(g_exitMutex);
  // Set last, under the mutex, so a waiter that sees it has only a short join left.
  g_threadExited = true;
  g_exitCv.notify_all();
}

void StartRefillThread() {
  if (g_threadTried) return;
  g_threadTried = true;
  {
    std::lock_guard<std::mutex> lock(g_exitMutex);
    g_threadExited = false;
  }
  // Marked running before it starts, so a shutdown right after waits for it.
  SoundFlags.fetch_or(kSndThreadRunning);
  // Paired with the WorkerEnd at the end of the thread, or with the one below when the thread
  // cannot be created.
  os::WorkerBegin();
  try {
    g_thread = std::thread(RefillThread);
  } catch (...) {
    os::WorkerEnd();
    SoundFlags.fetch_and(~kSndThreadRunning);
  }
}

}  // namespace

namespace snd_internal {

// Only forgets the buffers and files without releasing them, so streams must be closed beforehand.
void ResetStreamChannels() {
  for (auto& ch : g_channels) {
    ch.buffer.store(nullptr);
    ch.file = kPlatInvalidHandle;
    ch.spare1 = ch.spare2 = 0;
    ch.bufferBytes = ch.streamBytes = 0;
    ch.refillPosition = 0;
    // Keeps "working", which belongs to the refill thread, and clears the rest.
    ch.state.fetch_and(kStreamWorking);
    ch.pausedPosition = 0;
    ch.bytesPerSecond = 0;
    ch.playedBytes.store(0);
    ch.level.store(0);
  }
}

bool StopRefillThread() {
  // Nothing to wait for: the thread was not started, could not be created or has been joined
  // already.
  if (!g_thread.joinable()) {
    g_threadTried = false;
    return true;
  }
  SoundFlags.fetch_or(kSndThreadEnd);
  os::InterruptWorkerSleeps();
  std::unique_lock<std::mutex> lock(g_exitMutex);
  // After ten seconds without an end the thread is left unjoined and the caller is told.
  bool ended = g_exitCv.wait_for(lock, std::chrono::seconds(10), [] { return g_threadExited; });
  lock.unlock();
  if (!ended) return false;
  g_thread.join();
  g_threadTried = false;  // a later sound start-up may start it again
  return true;
}

}  // namespace snd_internal

// Stays true after the thread has ended, until StopRefillThread joins it.
bool Snd_RefillThreadStarted() { return g_thread.joinable(); }

// --- slots and decoders -----------------------------------------------------------------

int32_t Snd_InitStreamSlots() {
  if (!g_decodeBlock) {
    g_decodeBlock = static_cast<uint8_t*>(Plat_Alloc(kSndDecodeBytes * kSndStreamSlots));
  }
  for (int32_t i = 0; i < kSndStreamSlots; ++i) {
    StreamSlot& s = g_slots[i];
    if (s.flags & 1) continue;  // an open decoder is left to its owner
    // Null when the allocation failed; Snd_OpenDecoder then refuses the slot.
    s.decodeBuffer = g_decodeBlock ? g_decodeBlock + i * kSndDecodeBytes : nullptr;
    s.leftoverOffset = s.leftoverBytes = 0;
    s.flags = 0;
    s.file = kPlatInvalidHandle;
  }
  return g_decodeBlock ? 1 : 0;
}

// On 0, the slot's open bit tells who owns the file: clear, and the caller must close it; set, and
// closing the decoder does so.
int32_t Snd_OpenDecoder(int32_t slot, PlatHandle file) {
  if (!ValidSlot(slot)) return 0;
  StreamSlot& s = g_slots[slot];
  if (!s.decodeBuffer || (s.flags & 1)) return 0;
  s.leftoverOffset = s.leftoverBytes = 0;
  // Set before the open call, which already reads through the callbacks.
  s.file = file;
  if (ov_open_callbacks(&s, &s.decoder, nullptr, 0, kCallbacks) != 0) {
    s.file = kPlatInvalidHandle;  // the file was not taken over: the caller still owns it
    return 0;
  }
  s.flags |= 1;
  if (ov_time_seek(&s.decoder, 0.0) != 0) return 0;  // open: the caller closes the decoder
  return 1;
}

// Returns the decoded size of the whole track in bytes, or 0 if it cannot be used. Stereo at 44100
// gives a block of 4 bytes and 176400 bytes per second, so ten seconds make 1764000. Sizes beyond
// 32 bits are held at the largest value.
uint32_t Snd_GetDecoderFormat(int32_t slot, StreamFormat* format) {
  if (!ValidSlot(slot) || !(g_slots[slot].flags & 1)) return 0;
  OggVorbis_File* vf = &g_slots[slot].decoder;
  vorbis_info* info = ov_info(vf, -1);
  // These limits also keep bytesPerSecond within 32 bits: at most 255 * 2 * 1000000 = 510000000.
  if (!info || info->channels <= 0 || info->channels > 255 || info->rate <= 0 || info->rate > 1000000) return 0;
  StreamFormat f{};
  f.channels = info->channels;
  f.rate = static_cast<int32_t>(info->rate);
  f.blockAlign = f.channels * 2;
  f.bytesPerSecond = f.blockAlign * f.rate;
  if (format) *format = f;
  ogg_int64_t samples = ov_pcm_total(vf, -1);
  if (samples <= 0) return 0;
  uint64_t bytes = static_cast<uint64_t>(samples) * static_cast<uint64_t>(f.blockAlign);
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

void Snd_SeekStreamSeconds(int32_t slot, double seconds) {
  if (!ValidSlot(slot) || !(g_slots[slot].flags & 1)) return;
  // Leftover bytes belong to the old position and would be heard after the jump.
  g_slots[slot].leftoverOffset = g_slots[slot].leftoverBytes = 0;
  ov_time_seek(&g_slots[slot].decoder, seconds);
}

// Tells how far decoding has come, which runs ahead of what is heard by the data still waiting in
// the buffer.
double Snd_StreamTellSeconds(int32_t slot) {
  if (!ValidSlot(slot) || !(g_slots[slot].flags & 1)) return 0.0;
  double t = ov_time_tell(&g_slots[slot].decoder);
  return t < 0 ? 0.0 : t;
}

bool snd_internal::DecoderIsOpen(int32_t slot) { return ValidSlot(slot) && (g_slots[slot].flags & 1) != 0; }

void Snd_CloseDecoder(int32_t slot) {
  if (!ValidSlot(slot)) return;
  StreamSlot& s = g_slots[slot];
  if (s.flags & 1) ov_clear(&s.decoder);
  // The decode buffer is a piece of the shared block, so it stays with the slot for the next
  // stream.
  uint8_t* keep = s.decodeBuffer;
  s.decoder = OggVorbis_File{};
  s.leftoverOffset = s.leftoverBytes = 0;
  s.flags = 0;
  s.file = kPlatInvalidHandle;
  s.decodeBuffer = keep;
}

// Fills the whole destination and returns how many bytes came from the stream, without the silence
// added at the end. If 6000 bytes are wanted and reads give 4096, the second read supplies 1904
// and leaves 2192 at offset 1904.
uint32_t Snd_DecodeStream(int32_t slot, uint8_t* destination, uint32_t bytes, int32_t loop) {
  if (!ValidSlot(slot) || !(g_slots[slot].flags & 1) || !destination) return 0;
  StreamSlot& s = g_slots[slot];
  uint32_t written = 0;
  if (s.leftoverBytes > 0) {
    uint32_t take = std::min(bytes, s.leftoverBytes);
    std::memcpy(destination, s.decodeBuffer + s.leftoverOffset, take);
    written = take;
    s.leftoverBytes -= take;
    // If leftovers remain, the request is already full and the loop below does not run, so they
    // are not overwritten.
    s.leftoverOffset = s.leftoverBytes ? s.leftoverOffset + take : 0;
  }
  int emptyReads = 0;
  while (written < bytes) {
    int bitstream = 0;
    // Asks for little-endian, two-byte, signed samples, matching the 16-bit buffers made in
    // Snd_OpenStream.
    long got = ov_read(&s.decoder, reinterpret_cast<char*>(s.decodeBuffer), static_cast<int>(kSndDecodeBytes), 0, 2,
                       1, &bitstream);
    if (got <= 0) {
      // The end and an error are treated alike: a looping track rewinds once, and a second empty
      // read in a row ends the loop, which could otherwise spin forever on a stream without data.
      if (++emptyReads >= 2 || !loop) break;
      ov_time_seek(&s.decoder, 0.0);
      continue;
    }
    emptyReads = 0;
    uint32_t have = static_cast<uint32_t>(got);
    uint32_t take = std::min(have, bytes - written);
    std::memcpy(destination + written, s.decodeBuffer, take);
    written += take;
    if (have > take) {
      s.leftoverOffset = take;
      s.leftoverBytes = have - take;
    }
  }
  // Whatever the stream could not give plays as silence, never as stale samples.
  if (written < bytes) std::memset(destination + written, 0, bytes - written);
  return written;
}

void Snd_FillStreamData(int32_t channelIndex, uint8_t* destination, uint32_t bytes) {
  if (channelIndex < 0 || channelIndex >= kSndStreamChannels || !destination) return;
  SoundChannel& ch = g_channels[channelIndex];
  uint32_t state = ch.state.load();
  // Silence is written without decoding, so a paused or muted track keeps its place.
  if ((state & kStreamPaused) || ch.level.load() == 0) {
    std::memset(destination, 0, bytes);
    return;
  }
  // With an open decoder Snd_DecodeStream has already filled the rest with silence; without one it
  // leaves the destination untouched.
  if (Snd_DecodeStream(channelIndex, destination, bytes, (state & kStreamLoop) ? 1 : 0) == 0 &&
      !(g_slots[channelIndex].flags & 1)) {
    std::memset(destination, 0, bytes);
  }
}

// --- stream channels --------------------------------------------------------------------

int32_t Snd_OpenStream(const char* name, int32_t level, int32_t seconds, uint32_t flags, const void* resume) {
  if (!Device() || !name) return 0;
  int32_t channel = 0;
  // Channel 4 is used only on request; other streams take the lowest free channel of 1 to 3.
  if (flags & kSndStreamChannel4) {
    if (!g_channels[3].buffer.load()) channel = 4;
  } else {
    for (int32_t c = 1; c <= 3; ++c) {
      if (!g_channels[c - 1].buffer.load()) {
        channel = c;
        break;
      }
    }
  }
  if (channel == 0) return 0;
  SoundChannel& ch = g_channels[channel - 1];
  const int32_t slot = channel - 1;
  // Drops loop and pause bits left by an earlier stream but keeps "working", which is the other
  // thread's.
  ch.state.fetch_and(kStreamWorking);

  PlatHandle file = Snd_OpenSoundFile(name);
  if (file == kPlatInvalidHandle) return 0;
  // Closes the file exactly once, whichever way Snd_OpenDecoder failed.
  auto giveUp = [&]() {
    if (g_slots[slot].flags & 1) {
      Snd_CloseDecoder(slot);  // closes the file with it
    } else {
      Plat_FileCallbacks().close(file);
    }
  };
  if (!Snd_OpenDecoder(slot, file)) {
    giveUp();
    return 0;
  }
  StreamFormat format{};
  uint32_t streamBytes = Snd_GetDecoderFormat(slot, &format);
  if (streamBytes == 0) {
    Snd_CloseDecoder(slot);
    return 0;
  }
  StartRefillThread();

  // Three seconds at 176400 bytes per second make 529200. Worked out in 64 bits so that the size
  // check below sees the true value; zero or negative seconds give 0 and fail there.
  uint64_t bufferBytes = static_cast<uint64_t>(seconds > 0 ? seconds : 0) * static_cast<uint64_t>(format.bytesPerSecond);
  if (flags & kSndLoop) ch.state.fetch_or(kStreamLoop);
  Snd_SeekStreamSeconds(slot, ReadResumeSeconds(resume));
  Hold(ch);

  int32_t result = 0;
  SoundBuffer* buffer = nullptr;
  if (bufferBytes > 0 && bufferBytes <= os::kAudioMaxBufferBytes) {
    buffer = os::CreateAudioBuffer(os::PcmFormat{format.rate, format.channels, 16}, static_cast<uint32_t>(bufferBytes),
                                   os::kAudioVolume | os::kAudioPosition);
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (buffer && os::LockAudioBuffer(buffer, 0, static_cast<uint32_t>(bufferBytes), &p1, &n1, &p2, &n2)) {
    ch.file = file;
    ch.spare1 = ch.spare2 = 0;
    ch.bufferBytes = static_cast<uint32_t>(bufferBytes);
    ch.streamBytes = streamBytes;
    ch.bytesPerSecond = static_cast<uint32_t>(format.bytesPerSecond);
    ch.level.store(level);
    ch.refillPosition = 0;
    ch.playedBytes.store(0);
    ch.pausedPosition = 0;
    if (level != 0) {
      Snd_FillStreamData(slot, static_cast<uint8_t*>(p1), n1);
      if (p2 && n2) Snd_FillStreamData(slot, static_cast<uint8_t*>(p2), n2);
    } else {
      std::memset(p1, 0, n1);
      if (p2 && n2) std::memset(p2, 0, n2);
    }
    os::UnlockAudioBuffer(buffer, p1, n1, p2, n2);
    // Published once the record is complete and the first data is in place, since a non-null
    // buffer makes the refill thread look at the channel.
    ch.buffer.store(buffer);
    // Here kSndLoop repeats the buffer, which each stream needs; whether the track repeats is
    // decided by kStreamLoop.
    if (Snd_StartBuffer(buffer, level, kSndLoop)) {
      result = channel;
      Snd_SetStreamVolume(channel, level);
    } else {
      Snd_CloseStream(channel);
    }
  } else {
    if (buffer) os::ReleaseAudioBuffer(buffer);
    Snd_CloseDecoder(slot);
  }
  // "Held" is a bit and not a count: a pause or close called above has already cleared it, and
  // clearing it again changes nothing.
  Unhold(ch);
  return result;
}

int32_t Snd_SetStreamVolume(int32_t channel, int32_t level) {
  SoundChannel* ch = ChannelOf(channel);
  if (!Device() || !ch || !ch->buffer.load()) return 0;
  // Stored first, because Snd_ResumeStream refuses to act while the level is 0.
  ch->level.store(level);
  if (level == 0) {
    Snd_PauseStream(channel);
    return level;
  }
  if (ch->state.load() & kStreamPaused) Snd_ResumeStream(channel);
  Snd_SetBufferLevel(ch->buffer.load(), level);
  return level;
}

uint32_t Snd_PauseStream(int32_t channel) {
  SoundChannel* ch = ChannelOf(channel);
  if (!ch || !ch->buffer.load()) return 0;
  if (ch->state.load() & kStreamPaused) return ch->pausedPosition;
  Hold(*ch);
  ch->pausedPosition = Snd_StopBuffer(ch->buffer.load());
  // Changed in one step so that the refill thread cannot find the channel neither held nor paused.
  SwapBits(*ch, kStreamHeld, kStreamPaused);
  return ch->pausedPosition;
}

void Snd_ResumeStream(int32_t channel) {
  SoundChannel* ch = ChannelOf(channel);
  if (!ch || !ch->buffer.load()) return;
  // A muted stream stays paused, even through Snd_ResumeAllStreams, until it gets a non-zero
  // level.
  if (!(ch->state.load() & kStreamPaused) || ch->level.load() == 0) return;
  Hold(*ch);
  Snd_RestartBuffer(ch->buffer.load(), ch->pausedPosition, kSndLoop);
  SwapBits(*ch, kStreamPaused | kStreamHeld, 0);
}

// Stops and frees the stream and returns its decoding position as a resume record. The pointer is
// not null even for a free or invalid channel; the record then holds 0 seconds.
const MusicResumeRecord* Snd_CloseStream(int32_t channel) {
  double seconds = 0.0;
  SoundChannel* ch = ChannelOf(channel);
  if (ch && ch->buffer.load()) {
    Hold(*ch);
    SoundBuffer* buffer = ch->buffer.load();
    if (!(ch->state.load() & kStreamPaused)) Snd_StopBuffer(buffer);
    Snd_ReleaseBuffer(buffer);
    // Must come before Snd_CloseDecoder, after which the position would read as 0.
    seconds = Snd_StreamTellSeconds(channel - 1);
    ch->buffer.store(nullptr);
    Snd_CloseDecoder(channel - 1);
    ch->file = kPlatInvalidHandle;
    ch->state.fetch_and(kStreamWorking | kStreamHeld);
    Unhold(*ch);
  }
  WriteSeconds(&g_closeRecord, seconds);
  return &g_closeRecord;
}

void Snd_PauseAllStreams() {
  for (int32_t c = 1; c <= kSndStreamChannels; ++c) {
    if (g_channels[c - 1].buffer.load()) Snd_PauseStream(c);
  }
}

// Also resumes streams that were paused one by one, as nothing records who paused them.
void Snd_ResumeAllStreams() {
  for (int32_t c = 1; c <= kSndStreamChannels; ++c) Snd_ResumeStream(c);
}

void Snd_CloseAllStreams() {
  for (int32_t c = 1; c <= kSndStreamChannels; ++c) {
    if (g_channels[c - 1].buffer.load()) Snd_CloseStream(c);
  }
}

// Divides the bytes counted at refills, so the result moves in steps: 441000 bytes at 176400 per
// second are 2.5 seconds.
double Snd_GetStreamSeconds(int32_t channel, int32_t remaining) {
  SoundChannel* ch = ChannelOf(channel);
  if (!ch || !ch->buffer.load() || ch->bytesPerSecond == 0) return 0.0;
  int64_t bytes = ch->playedBytes.load(std::memory_order_relaxed);
  if (remaining) {
    bytes = static_cast<int64_t>(ch->streamBytes) - bytes;
    if (bytes < 0) bytes = 0;
  }
  return static_cast<double>(bytes) / ch->bytesPerSecond;
}

uint32_t Snd_GetStreamState(int32_t channel) {
  SoundChannel* ch = ChannelOf(channel);
  return ch ? ch->state.load() : 0;
}

SoundBuffer* Snd_GetStreamBuffer(int32_t channel) {
  SoundChannel* ch = ChannelOf(channel);
  return ch ? ch->buffer.load() : nullptr;
}
