#include "engine/platform/os/video.h"

#include <algorithm>

#include "engine/platform/os/backend.h"

namespace os {
namespace {

detail::VideoBackend& Impl() {
#ifdef QV_WITH_SDL2
  if (!IsHeadless()) return detail::Sdl2Video();
#endif
  return detail::HeadlessVideo();
}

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
  if (!Impl().Open(w, h, full_screen, &f)) return false;
  if (actual) *actual = f;
  return true;
}

void CloseDisplay() { Impl().Close(); }
bool DisplayOpen() { return Impl().IsOpen(); }
PixelFormat CurrentFormat() { return Impl().Format(); }
bool LockBack(Surface& out) { return Impl().Lock(out); }
void UnlockBack() { Impl().Unlock(); }
bool BackLocked() { return Impl().Locked(); }
void Present(const Rect* part) { Impl().Present(part); }
bool TakeLost() { return Impl().TakeLost(); }

}  // namespace os
