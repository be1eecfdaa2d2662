// The header's renaming defines would reach the pointers' own definitions below.
#define QV_SDL_API_NO_RENAME
#include "engine/platform/os/sdl2/sdl_api.h"

#include <dlfcn.h>

namespace os::sdl2::api {

#define QV_SDL_DEFINE(name) decltype(&::name) p_##name = nullptr;
QV_SDL_FUNCTIONS(QV_SDL_DEFINE)
#undef QV_SDL_DEFINE

namespace {

bool Resolve() {
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return false;
  bool all = true;
#define QV_SDL_RESOLVE(name)                                              \
  p_##name = reinterpret_cast<decltype(p_##name)>(dlsym(lib, #name)); \
  all = all && p_##name != nullptr;
  QV_SDL_FUNCTIONS(QV_SDL_RESOLVE)
#undef QV_SDL_RESOLVE
  // The library stays open for the life of the process: SDL's threads and handlers live in it.
  return all;
}

}  // namespace

namespace {
int g_state = -1;  // -1 not tried, 0 missing, 1 loaded
}  // namespace

bool Load() {
  if (g_state < 0) g_state = Resolve() ? 1 : 0;
  return g_state == 1;
}

bool Loaded() { return g_state == 1; }

}  // namespace os::sdl2::api
