/*
 * Keeps the main window's state in one static object and turns window events into pause, close and
 * size changes. Plat_OnActivate sets or clears kPaused in the shared PlatformFlags, and
 * Plat_PumpMessages reads that flag to choose between draining the queue and sleeping in it.
 * Plat_Init records the desktop and has the display make its bitmap, so the display's hooks must
 * be installed before it runs. Plat_Shutdown stops output first, then takes down sound and after
 * it the display. The joystick, CD and volume calls answer as if no such device existed.
 */
#include "engine/platform/window.h"

#include <atomic>

#include "engine/display/display.h"
#include "engine/platform/errors.h"
#include "engine/platform/input.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/video.h"
#include "engine/platform/platform.h"
#include "engine/sound/sound.h"

namespace {

// The client size starts above zero and Plat_SetClientSize turns away anything else, so it stays
// usable for scaling. outputStopped is atomic because Plat_IsStopping may be asked from other
// threads; the plain fields belong to the main thread.
struct WindowState {
  PlatWindow window = 0;
  std::int32_t winX = 0, winY = 0;
  std::int32_t clientW = 320, clientH = 200;
  std::atomic<std::int32_t> outputStopped{0};
  std::uint32_t pauseStart = 0;
  PlatCloseQueryFn closeQuery = nullptr;
  std::int32_t desktopDepth = 32;
  bool paletteDesktop = false;
  std::int32_t desktopW = 0, desktopH = 0;
  std::int32_t cursorShown = 1;
  std::uint32_t joyFlags = 0;
  std::uint32_t joyPrevButtons = 0;
};

// The object is built on the first call, so code that runs during another file's static
// initialisation can use it too.
WindowState& W() {
  static WindowState s;
  return s;
}

}  // namespace

// ---- life cycle ----

namespace {
// Constant-initialised, so the display may install it from its own static initialisation.
constinit PlatDisplayHooks g_displayHooks{};
}  // namespace

// Both entries are replaced together: passing a struct with one entry set switches the other one
// off.
void Plat_SetDisplayHooks(const PlatDisplayHooks& hooks) { g_displayHooks = hooks; }

std::int32_t Plat_Init(PlatWindow window, std::int32_t screenWidth, std::int32_t screenHeight,
                       std::int32_t bytesPerPixel) {
  WindowState& w = W();
  w.window = window;
  Plat_ResetOpenFileCount();
  Plat_InitDirectories();
  w.desktopDepth = os::DesktopDepth();
  w.paletteDesktop = w.desktopDepth == 8;
  os::Size desk = os::DesktopSize();
  w.desktopW = desk.w;
  w.desktopH = desk.h;
  Plat_MeasureStartMemory();
  if (g_displayHooks.createScreenBitmap) g_displayHooks.createScreenBitmap(screenWidth, screenHeight, bytesPerPixel);
  Snd_InitStreamSlots();
  // The wave-out and auxiliary volumes cannot be read on this system; nothing is saved.
  return 1;
}

std::int32_t Plat_StopOutput() {
  WindowState& w = W();
  std::int32_t expected = 0;
  // The exchange from 0 to 1 lets a single caller through, even when threads race: that one pauses
  // the streams and returns 0, later ones return 1 without touching them.
  if (!w.outputStopped.compare_exchange_strong(expected, 1)) return 1;
  Snd_PauseAllStreams();
  return 0;
}

std::int32_t Plat_IsStopping() { return W().outputStopped.load(); }

void Plat_SetOutputStopped(std::int32_t on) { W().outputStopped.store(on ? 1 : 0); }

void Plat_Shutdown() {
  // When the flag is already up, even through Plat_SetOutputStopped, the streams are not paused
  // here and sound shutdown follows directly.
  if (!Plat_IsStopping()) Plat_StopOutput();
  Snd_Shutdown();
  Plat_ShowFatalText();
  if (g_displayHooks.shutdown) g_displayHooks.shutdown();
  Plat_StopCd();
  Plat_InstallCrashHandler(-1, nullptr);
}

PlatWindow Plat_GetWindow() { return W().window; }
std::int32_t Plat_GetDesktopDepth() { return W().desktopDepth; }
std::int32_t Plat_IsPaletteDesktop() { return W().paletteDesktop ? 1 : 0; }
void Plat_GetDesktopSize(std::int32_t* width, std::int32_t* height) {
  if (width) *width = W().desktopW;
  if (height) *height = W().desktopH;
}

// ---- window events ----

void Plat_SetWindowPos(std::int32_t x, std::int32_t y) {
  W().winX = x;
  W().winY = y;
}

void Plat_SetClientSize(std::int32_t width, std::int32_t height) {
  // A minimised window reports 0 x 0; keeping the last real size means point scaling never
  // divides by zero.
  if (width <= 0 || height <= 0) return;
  W().clientW = width;
  W().clientH = height;
}

void Plat_OnActivate(std::int32_t active) {
  WindowState& w = W();
  // Exactly 1 means activation; any other value is handled as a loss of activation.
  if (active == 1) {
    if (PlatformFlags & plat_flags::kPaused) {
      Plat_ResumeCdAndStreams();
      // The time away is taken out of the clock unless the game kept running: paused at tick 1000
      // and back at 4000, 3000 ticks are excluded. The background flag is read now, at the return,
      // not as it was when the pause began.
      if ((PlatformFlags & plat_flags::kRunInBackground) == 0) Plat_AddExcludedTime(os::TickMs() - w.pauseStart);
    }
    PlatformFlags &= ~plat_flags::kPaused;
    return;
  }
  // A repeated deactivation must not get in here, or pauseStart would move forward and part of the
  // pause would count as played time.
  if ((PlatformFlags & plat_flags::kPaused) == 0) {
    PlatformFlags |= plat_flags::kPaused;
    w.pauseStart = os::TickMs();
    Plat_PauseCdAndStreams();
  }
}

void Plat_OnClose(PlatWindow window) {
  // Closing passes two gates: the kCloseAllowed flag, then the callback, where no callback means
  // yes. The window is not destroyed here; a WM_DESTROY message is queued and takes effect when it
  // is dispatched.
  if ((PlatformFlags & plat_flags::kCloseAllowed) == 0) return;
  PlatCloseQueryFn q = W().closeQuery;
  if (q && q(window) == 0) return;
  os::PostMsg(os::Msg{os::WM_DESTROY, 0, 0});
}

// ---- queries and settings ----

std::int32_t Plat_IsPaused() {
  // Running in the background hides the pause from callers but leaves kPaused set. One copy of the
  // flags serves both tests, so they judge the same moment.
  std::uint32_t f = PlatformFlags;
  if (f & plat_flags::kRunInBackground) return 0;
  return (f & plat_flags::kPaused) ? 1 : 0;
}

void Plat_SetRunInBackground() { PlatformFlags |= plat_flags::kRunInBackground; }
void Plat_ClearRunInBackground() { PlatformFlags &= ~plat_flags::kRunInBackground; }
void Plat_AllowClose() { PlatformFlags |= plat_flags::kCloseAllowed; }
void Plat_ForbidClose() { PlatformFlags &= ~plat_flags::kCloseAllowed; }
void Plat_SetCloseQuery(PlatCloseQueryFn callback) { W().closeQuery = callback; }

void Plat_PumpMessages() {
  os::Msg m;
  if ((PlatformFlags & plat_flags::kRunInBackground) || (PlatformFlags & plat_flags::kPaused) == 0) {
    // A message handled in this loop may set kPaused; the queue is still emptied, and the sleeping
    // starts with the next call.
    while (os::PeekPending()) {
      if (!os::GetMsg(m, false)) return;
      os::Dispatch(m);
    }
    return;
  }
  // Inactive and not running in the background: sleep here until activation comes back.
  while (!Plat_IsStopping() && os::GetMsg(m, true)) {
    os::Dispatch(m);
    // Dispatching may have led to Plat_OnActivate, which clears kPaused. Without this test the
    // loop would wait for yet another message after the window is active again.
    if ((PlatformFlags & plat_flags::kPaused) == 0) break;
  }
}

void Plat_GetWindowPos(std::int32_t* x, std::int32_t* y) {
  if (x) *x = W().winX;
  if (y) *y = W().winY;
}

void Plat_GetClientSize(std::int32_t* width, std::int32_t* height) {
  if (width) *width = W().clientW;
  if (height) *height = W().clientH;
}

std::int32_t Plat_SetWindowTitle(const char* text) {
  if (!os::HasMainWindow()) return 0;
  os::SetTitle(text ? text : "");
  return 1;
}

void Plat_HideMainWindow() {
  if (os::HasMainWindow()) os::Show(os::ShowCmd::Hide);
}

// ---- cursor ----

std::int32_t Plat_ShowCursor() {
  WindowState& w = W();
  if (w.cursorShown != 0) return 0;
  // Once output is stopping, only the record changes and the system cursor is left alone. The
  // result is 1 when the recorded state changed, 0 when the cursor already counted as shown.
  if (!Plat_IsStopping()) os::ShowSystemCursor(true);
  w.cursorShown = 1;
  return 1;
}

std::int32_t Plat_HideCursor() {
  WindowState& w = W();
  if (w.cursorShown != 1) return 0;
  if (!Plat_IsStopping()) os::ShowSystemCursor(false);
  w.cursorShown = 0;
  return 1;
}

std::int32_t Plat_IsCursorShown() { return W().cursorShown; }

void Plat_SetCursorPos(std::int32_t x, std::int32_t y) {
  // The seam places the pointer in client coordinates; in window mode the game point is
  // scaled to the client size first.
  if (Gfx_IsFullScreen()) {
    os::WarpMouse(x, y);
    return;
  }
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // Without a screen size there is nothing to scale by, so the pointer stays where it is.
  if (sw <= 0 || sh <= 0) return;
  // With a 640-wide screen in a 1280-wide client area, game x 100 becomes 100 * 1280 / 640 = 200.
  // The product is formed in 64 bits so that large coordinates cannot overflow before the
  // division.
  os::WarpMouse(static_cast<int>(static_cast<std::int64_t>(x) * W().clientW / sw),
                static_cast<int>(static_cast<std::int64_t>(y) * W().clientH / sh));
}

std::int32_t Plat_GetCursorClip(std::int32_t* left, std::int32_t* top, std::int32_t* width, std::int32_t* height) {
  os::Rect r;
  // On -1 the caller's variables are left unwritten.
  if (!os::GetMouseConfine(&r)) return -1;
  if (left) *left = r.x;
  if (top) *top = r.y;
  if (width) *width = r.w;
  if (height) *height = r.h;
  return 0;
}

std::int32_t Plat_SetCursorClip(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  // In window mode the request is ignored and gives 0, the same result as a confinement that
  // failed.
  if (!Gfx_IsFullScreen()) return 0;
  os::Rect r{x, y, width, height};
  return os::ConfineMouse(&r) ? 1 : 0;
}

std::int32_t Plat_HasNoMouse() { return os::MouseButtonCount() == 0 ? -1 : 0; }
std::int32_t Plat_GetMouseButtonCount() { return os::MouseButtonCount(); }

// ---- joysticks: none ----

std::uint32_t Plat_InitJoysticks() {
  W().joyFlags = 0;
  return 0;
}
std::uint32_t Plat_PollJoysticks() {
  // Bit 31 is set in every result: after Plat_InitJoysticks a poll gives 0x80000000.
  W().joyFlags = (W().joyFlags & ~0x80000000u) | 0x80000000u;
  return W().joyFlags;
}
std::uint32_t Plat_GetJoystickButtons() { return 0; }
std::uint32_t Plat_GetJoystickButtonsPressed() {
  // Reports bits 4 to 7 that are down now and were not at the previous call: 0x10 before and 0x30
  // now would give 0x20. Each call stores the new state, so a press is reported once. With no
  // joystick the result stays 0.
  std::uint32_t b = Plat_GetJoystickButtons() & 0xF0u;
  std::uint32_t pressed = b & ~W().joyPrevButtons;
  W().joyPrevButtons = b;
  return pressed;
}
std::int32_t Plat_GetJoystickAxis(std::int32_t) { return 0; }
const void* Plat_GetJoystickCaps(std::int32_t) { return nullptr; }

// ---- CD audio: no drives ----

std::int32_t Plat_IsCdromPath(const char*) { return 0; }
std::int32_t Plat_WaitForCdDrive(const char*) { return 0; }
std::int32_t Plat_EjectCd(const char*) { return 0; }
std::int32_t Plat_OpenCdAudio(std::int32_t) {
  return 275;  // the multimedia "cannot open device" error
}
std::int32_t Plat_PlayCdTrack(std::int32_t) { return -1; }
void Plat_StopCd() {}
std::int32_t Plat_GetCdTrackLength(std::int32_t) { return -1; }
std::int32_t Plat_GetCdMode() { return 0; }
std::int32_t Plat_GetDriveKind(std::int32_t) { return 0; }

void Plat_PauseCdAndStreams() {
  Snd_PauseAllStreams();
}

void Plat_ResumeCdAndStreams() {
  Snd_ResumeAllStreams();
}

// ---- volumes: not reachable ----

std::int32_t Plat_GetWaveVolume(std::uint32_t*) { return 0; }
std::int32_t Plat_SetWaveVolume(std::uint32_t) { return 0; }
// The multiplication puts a level of 0 to 255 into the high byte of both 16-bit halves: 0x80
// becomes 0x80008000. Larger levels spill into neighbouring bytes.
std::int32_t Plat_SetWaveLevel(std::uint32_t level) { return Plat_SetWaveVolume((level & 0xFFFFFFu) * 0x01000100u); }
// The output argument is not written, as with Plat_GetWaveVolume, so a caller must not read it
// without having set it.
std::int32_t Plat_GetAuxVolume(std::uint32_t*) { return 0; }
std::int32_t Plat_SetAuxVolume(std::uint32_t) { return 0; }
std::int32_t Plat_SetAuxLevel(std::uint32_t level) { return Plat_SetAuxVolume((level & 0xFFFFFFu) * 0x01000100u); }

void Plat_ResetWindowStateForTests() {
  // The atomic member makes the struct unassignable, so the fields are reset one by one; a new
  // field that tests depend on has to be added here.
  WindowState& w = W();
  w.window = 0;
  w.winX = w.winY = 0;
  w.clientW = 320;
  w.clientH = 200;
  w.outputStopped.store(0);
  w.pauseStart = 0;
  w.closeQuery = nullptr;
  w.cursorShown = 1;
  w.joyFlags = 0;
  w.joyPrevButtons = 0;
  PlatformFlags &= ~(plat_flags::kCloseAllowed | plat_flags::kPaused | plat_flags::kRunInBackground);
  Plat_ResetInputForTests();
}
