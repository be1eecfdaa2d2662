/*
 * Picks the backend lazily from QV_BACKEND or the build's default and keeps it in one atomic,
 * where -1 means not chosen yet.
 */
#include "engine/platform/os/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace os {
namespace {

std::atomic<int> g_backend{-1};

Backend DefaultBackend() {
  const char* env = std::getenv("QV_BACKEND");
  if (env && std::strcmp(env, "headless") == 0) return Backend::Headless;
  if (env && std::strcmp(env, "sdl2") == 0) return Backend::Sdl2;
#ifdef QV_WITH_SDL2
  return Backend::Sdl2;
#else
  return Backend::Headless;
#endif
}

}  // namespace

Backend CurrentBackend() {
  int b = g_backend.load(std::memory_order_acquire);
  if (b < 0) {
    int chosen = static_cast<int>(DefaultBackend());
    int expected = -1;
    // Only the first store succeeds; reloading makes racing threads, or one racing SelectBackend,
    // agree on the stored value.
    g_backend.compare_exchange_strong(expected, chosen);
    b = g_backend.load(std::memory_order_acquire);
  }
  return static_cast<Backend>(b);
}

void SelectBackend(Backend b) {
#ifndef QV_WITH_SDL2
  // Without SDL2 built in, every request becomes headless.
  b = Backend::Headless;
#endif
  g_backend.store(static_cast<int>(b), std::memory_order_release);
}

}  // namespace os
