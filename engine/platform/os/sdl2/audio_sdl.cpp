// The SDL2 audio device: 16-bit stereo output fed by the mixer from SDL's audio callback.
// The audio subsystem is brought up on its own; the window code brings up video separately.

#include "engine/platform/os/sdl2/sdl_api.h"

#include "engine/platform/os/audio.h"

namespace os::audio_detail {
namespace {

SDL_AudioDeviceID g_device = 0;

void Callback(void*, Uint8* stream, int len) {
  LockMixer();
  MixLocked(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4u);
  UnlockMixer();
}

}  // namespace

bool SdlAudioOpen(int preferredRate, int* actualRate) {
  if (g_device != 0) return false;
  if (!sdl2::api::Load()) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = preferredRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (g_device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  *actualRate = have.freq;
  return true;
}

void SdlAudioStart() {
  if (g_device != 0) SDL_PauseAudioDevice(g_device, 0);
}

void SdlAudioClose() {
  if (g_device == 0) return;
  SDL_CloseAudioDevice(g_device);
  g_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace os::audio_detail
