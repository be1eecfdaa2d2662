/*
 * Forwards each display call to the backend that Impl() picks at that moment and keeps only a
 * counter of its own. The counter moves whenever the back surface may have changed, so two
 * readings tell a caller whether its earlier pixels can still be relied on.
 */
#include "engine/platform/os/video.h"

#include <algorithm>

#include "engine/platform/os/backend.h"

namespace os {
namespace {

// A build without QV_WITH_SDL2 gets the headless backend whatever IsHeadless() says.
detail::VideoBackend& Impl() {
#ifdef QV_WITH_SDL2
  if (!IsHeadless()) return detail::Sdl2Video();
#endif
  return detail::HeadlessVideo();
}

uint64_t g_backLocks = 0;

}  // namespace

std::vector<Mode> ListModes() { return Impl().ListModes(); }

bool CanShow(int w, int h, int bpp) {
  if (w <= 0 || h <= 0) return false;
  for (const Mode& m : Impl().ListModes()) {
    if (m.w == w && m.h == h && (bpp == 0 || m.bpp == bpp)) return true;
  }
  return false;
}

int DesktopDepth() { return Impl().DesktopDepth(); }

bool OpenDisplay(int w, int h, bool full_screen, PixelFormat* actual) {
  // Sizes are bounded so that a bad mode number can never ask for an absurd buffer.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
  PixelFormat f = PixelFormat::Rgb565;
  // Counted before the attempt, so a failed open moves the counter too.
  ++g_backLocks;
  if (!Impl().Open(w, h, full_screen, &f)) return false;
  if (actual) *actual = f;
  return true;
}

void CloseDisplay() {
  ++g_backLocks;
  Impl().Close();
}
bool DisplayOpen() { return Impl().IsOpen(); }
PixelFormat CurrentFormat() { return Impl().Format(); }
bool LockBack(Surface& out) {
  if (!Impl().Lock(out)) return false;
  // Reached only when the backend granted the lock; a refused one leaves the count unchanged.
  ++g_backLocks;
  return true;
}
void UnlockBack() { Impl().Unlock(); }
bool BackLocked() { return Impl().Locked(); }
void Present(const Rect* part) { Impl().Present(part); }
bool TakeLost() {
  if (!Impl().TakeLost()) return false;
  ++g_backLocks;
  return true;
}
uint64_t BackLockCount() { return g_backLocks; }

}  // namespace os
