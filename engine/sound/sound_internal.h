#pragma once
// State shared by the sound files (device, streams, settings). Not for use outside
// engine/sound.

#include <string>
#include <vector>

#include "engine/sound/sound.h"

namespace snd_internal {

struct PreloadEntry {
  uint8_t* data;
  uint32_t size;
  int32_t key;
  bool owned;  // a Plat_Alloc block of ours (freed at shutdown), not caller data
};

struct SoundState {
  bool device = false;  // stands where the DirectSound interface stood
  std::vector<EffectChannel> channels;
  std::vector<PreloadEntry> preload;
  int32_t preloadCapacity = 0;
  uint32_t serialCounter = 0;
  SoundBuffer* silentBuffer = nullptr;
  // The effect list: name pointers into one text block.
  const char* names[kSndMaxEffects] = {};
  char* text = nullptr;
  int32_t effectCount = 0;
  uint32_t textEnd = 0;
  std::string soundDirectory;
};

SoundState& State();

// Streams: clears the four channel records (start-up).
void ResetStreamChannels();
// Asks the refill thread to end and waits for it. False when it did not end in time (its
// resources must then stay alive).
bool StopRefillThread();

// True while a stream slot's decoder is open (and so owns its file).
bool DecoderIsOpen(int32_t slot);

// Reads a whole file through the file callbacks into a Plat_Alloc block.
uint8_t* ReadWholeFile(const char* name, uint32_t* size);

}  // namespace snd_internal
