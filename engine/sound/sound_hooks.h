#pragma once
// What the sound settings need of the program above the engine: the warnings shown when the
// device cannot start, the file of a music track and a stage's track, the record of tracks
// played, whether the program is in front and whether the player turned sound effects off. The
// client installs these at start-up (App_InstallEngineHooks); until then, as in a program of the
// engine alone, no warning is shown, track n is the file "MUSIC\n.OGG", no stage has a track
// (-1), nothing is recorded, the program counts as in front and effects are on.
// Installing replaces the whole set; a null member keeps its default. Main thread only.

#include <cstdint>

struct SoundHooks {
  // Shows message `id` of the client's catalogue in a box of the given style.
  std::int32_t (*showMessage)(std::int32_t id, std::uint32_t style) = nullptr;
  const char* (*musicFile)(std::int32_t track) = nullptr;
  std::int32_t (*stageMusic)(std::int32_t stage) = nullptr;
  // Notes that a track started (the played-music record).
  void (*notePlayed)(std::int32_t track, std::int32_t unused) = nullptr;
  // Effects play only while the program is active (looping ones always).
  bool (*active)() = nullptr;
  // The player's option that turns sound effects off.
  bool (*effectsOff)() = nullptr;
};
void Snd_SetHooks(const SoundHooks& hooks);
