#pragma once
// The display on the OS seam: one 16-bit back surface (RGB565, or RGB555 on request) that
// the engine locks, writes and presents. The SDL2 backend uploads it to a streaming texture
// scaled into the window (stretched when windowed, aspect-kept in full screen); the headless
// backend keeps the last presented frame for tests to read. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/platform/os/window.h"

namespace os {

enum class PixelFormat { Rgb565, Rgb555 };

struct Mode {
  int w = 0, h = 0, bpp = 16;
};

struct Surface {
  uint16_t* pixels = nullptr;
  int pitch_bytes = 0;
  int w = 0, h = 0;
};

// Display sizes that can be shown (the desktop's modes and every size that fits it).
std::vector<Mode> ListModes();
// bpp 0 = any depth.
bool CanShow(int w, int h, int bpp);
// Bits per pixel of the desktop.
int DesktopDepth();

// Opens (or re-opens) the display with a back surface of w x h in the window. `actual`
// receives the pixel layout the back surface uses. False on failure (nothing stays open).
bool OpenDisplay(int w, int h, bool full_screen, PixelFormat* actual);
void CloseDisplay();
bool DisplayOpen();
PixelFormat CurrentFormat();

// The back surface stays valid until CloseDisplay or the next OpenDisplay.
bool LockBack(Surface& out);
void UnlockBack();
bool BackLocked();
// Shows the back surface in the window. `part` (back-surface pixels) limits the upload;
// null presents everything.
void Present(const Rect* part = nullptr);
// True once after the device lost its picture (the caller then restores and redraws).
bool TakeLost();
// Moves on with every lock of the back surface, every opening and closing of the display and
// every lost picture: while it moves by one from a frame's lock to the next, nothing but the
// holder of that lock wrote the surface in between.
uint64_t BackLockCount();

namespace headless {
void SetModes(std::vector<Mode> modes);  // default: the 13 client sizes plus 640x480, 800x600
void ForceFormat(PixelFormat f);         // default Rgb565
void SetDesktopDepth(int bpp);           // default 32
void SetLost();                          // the next TakeLost answers true
void FailNextOpen();                     // the next OpenDisplay fails
struct FrameView {
  int w = 0, h = 0;
  PixelFormat format = PixelFormat::Rgb565;
  bool full_screen = false;
  std::vector<uint16_t> pixels;  // w * h, rows top-down
  uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};
// The last presented frame, kept only while KeepFrames(true): nothing but a test reads it, and
// keeping it cost a screen-sized copy per present (about one of a world frame's seven memcpys'
// worth of time). ResetVideo turns keeping off again.
void KeepFrames(bool keep);
const FrameView& LastFrame();
int PresentCount();
void ResetVideo();
}  // namespace headless

namespace detail {
struct VideoBackend {
  virtual ~VideoBackend() = default;
  virtual std::vector<Mode> ListModes() = 0;
  virtual int DesktopDepth() = 0;
  virtual bool Open(int w, int h, bool full_screen, PixelFormat* actual) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  virtual PixelFormat Format() = 0;
  virtual bool Lock(Surface& out) = 0;
  virtual void Unlock() = 0;
  virtual bool Locked() = 0;
  virtual void Present(const Rect* part) = 0;
  virtual bool TakeLost() = 0;
};
VideoBackend& HeadlessVideo();
VideoBackend& Sdl2Video();
}  // namespace detail

}  // namespace os
