#pragma once
// Services of the window, display and sound layers that the platform and error code call.
// They are referenced weakly: a program (or test) that does not link those layers still
// works, and the calls are skipped. Keep these declarations identical to the owners'.

#include <cstdint>

#define QV_WEAK __attribute__((weak))

QV_WEAK void Plat_PumpMessages();
QV_WEAK std::int32_t Plat_ShowCursor();
QV_WEAK std::int32_t Plat_HideCursor();
QV_WEAK std::int32_t Plat_IsCursorShown();
QV_WEAK void Plat_ClearMouseButtons();
QV_WEAK std::int32_t Plat_StopOutput();
QV_WEAK void Plat_SetOutputStopped(std::int32_t on);
QV_WEAK void Plat_HideMainWindow();
QV_WEAK void Gfx_ShowFrameForGdi();
QV_WEAK std::int32_t Gfx_UnlockAllSurfaces();
QV_WEAK void Gfx_ReleaseDisplay();
QV_WEAK std::int32_t Gfx_IsDisplayUp();
QV_WEAK std::int32_t Gfx_IsFullScreen();
QV_WEAK void Snd_PauseAllStreams();

// Calls `fn(args...)` when it is linked in.
#define QV_CALL_IF_LINKED(fn, ...) \
  do {                             \
    if (&fn != nullptr) fn(__VA_ARGS__); \
  } while (0)
