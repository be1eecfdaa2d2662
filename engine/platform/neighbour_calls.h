#pragma once
// Services of the window, display and sound layers that the platform and error code call,
// declared as their owners declare them. Every program links the whole engine, so they are
// plain calls: a weak reference would not pull its owner out of the library group and would
// silently read as absent.
//
// QV_WEAK marks a declaration whose definition a program may leave out (it then reads as absent).

#include <cstdint>

#define QV_WEAK __attribute__((weak))

void Plat_PumpMessages();
std::int32_t Plat_ShowCursor();
std::int32_t Plat_HideCursor();
std::int32_t Plat_IsCursorShown();
void Plat_ClearMouseButtons();
std::int32_t Plat_StopOutput();
void Plat_SetOutputStopped(std::int32_t on);
void Plat_HideMainWindow();
void Gfx_ShowFrameForGdi();
std::int32_t Gfx_UnlockAllSurfaces();
void Gfx_ReleaseDisplay();
std::int32_t Gfx_IsDisplayUp();
std::int32_t Gfx_IsFullScreen();
void Snd_PauseAllStreams();

// Calls `fn(args...)`; kept at the call sites that once skipped an absent layer.
#define QV_CALL_IF_LINKED(fn, ...) fn(__VA_ARGS__)
