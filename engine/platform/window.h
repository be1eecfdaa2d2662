#pragma once
// The platform layer's side of the main window: what the window procedure hands it
// (activation, close requests, moves and resizes), the message pump, bringing the platform up
// and down, the system cursor, and the small device services (joysticks, CD audio, wave-out
// and auxiliary volumes) that this system reports as absent. Keys and the mouse: input.h.
// Main thread only; Plat_IsStopping and Plat_IsPaused may be read from any thread.

#include <cstdint>

#include "engine/platform/os/window.h"

using PlatWindow = os::WindowHandle;

// Close-query callback: non-zero allows the close.
using PlatCloseQueryFn = std::int32_t (*)(PlatWindow window);

// What the platform's life cycle needs of the display, installed by the display itself so
// this layer never calls up into it: the screen bitmap Plat_Init makes for the screen size, and
// the display's part of Plat_Shutdown (release the display when it is up, free the bitmap).
// Entries left unset do nothing.
struct PlatDisplayHooks {
  std::int32_t (*createScreenBitmap)(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) = nullptr;
  void (*shutdown)() = nullptr;
};
void Plat_SetDisplayHooks(const PlatDisplayHooks& hooks);

// --- life cycle --------------------------------------------------------------------------
std::int32_t Plat_Init(PlatWindow window, std::int32_t screenWidth, std::int32_t screenHeight,
                       std::int32_t bytesPerPixel);
// 1 when output was already stopped, else 0 (and stops it).
std::int32_t Plat_StopOutput();
std::int32_t Plat_IsStopping();
// Sets or clears the output-stopped flag without the stop's side effects (crash filter).
void Plat_SetOutputStopped(std::int32_t on);
void Plat_Shutdown();
PlatWindow Plat_GetWindow();
std::int32_t Plat_GetDesktopDepth();
std::int32_t Plat_IsPaletteDesktop();
void Plat_GetDesktopSize(std::int32_t* width, std::int32_t* height);

// --- window events (from the window procedure) -------------------------------------------
void Plat_SetWindowPos(std::int32_t x, std::int32_t y);
void Plat_SetClientSize(std::int32_t width, std::int32_t height);
void Plat_OnActivate(std::int32_t active);
void Plat_OnClose(PlatWindow window);

// --- queries and settings ----------------------------------------------------------------
std::int32_t Plat_IsPaused();
void Plat_SetRunInBackground();
void Plat_ClearRunInBackground();
void Plat_AllowClose();
void Plat_ForbidClose();
void Plat_SetCloseQuery(PlatCloseQueryFn callback);
void Plat_PumpMessages();
void Plat_GetWindowPos(std::int32_t* x, std::int32_t* y);
void Plat_GetClientSize(std::int32_t* width, std::int32_t* height);
std::int32_t Plat_SetWindowTitle(const char* text);
void Plat_HideMainWindow();

// --- cursor ------------------------------------------------------------------------------
std::int32_t Plat_ShowCursor();
std::int32_t Plat_HideCursor();
std::int32_t Plat_IsCursorShown();
void Plat_SetCursorPos(std::int32_t x, std::int32_t y);
// left, top, width, height; 0 or -1.
std::int32_t Plat_GetCursorClip(std::int32_t* left, std::int32_t* top, std::int32_t* width,
                                std::int32_t* height);
std::int32_t Plat_SetCursorClip(std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height);
std::int32_t Plat_HasNoMouse();
std::int32_t Plat_GetMouseButtonCount();

// --- joysticks (none on this system) -----------------------------------------------------
std::uint32_t Plat_InitJoysticks();
std::uint32_t Plat_PollJoysticks();
std::uint32_t Plat_GetJoystickButtons();
std::uint32_t Plat_GetJoystickButtonsPressed();
std::int32_t Plat_GetJoystickAxis(std::int32_t axis);
const void* Plat_GetJoystickCaps(std::int32_t n);  // null: no such joystick

// --- CD audio (no drives on this system) -------------------------------------------------
std::int32_t Plat_IsCdromPath(const char* path);
std::int32_t Plat_WaitForCdDrive(const char* path);
std::int32_t Plat_EjectCd(const char* path);
std::int32_t Plat_OpenCdAudio(std::int32_t drive);
std::int32_t Plat_PlayCdTrack(std::int32_t track);
void Plat_StopCd();
std::int32_t Plat_GetCdTrackLength(std::int32_t track);
std::int32_t Plat_GetCdMode();
std::int32_t Plat_GetDriveKind(std::int32_t drive);
void Plat_PauseCdAndStreams();
void Plat_ResumeCdAndStreams();

// --- volumes (not reachable on this system) ----------------------------------------------
std::int32_t Plat_GetWaveVolume(std::uint32_t* out);
std::int32_t Plat_SetWaveVolume(std::uint32_t volume);
std::int32_t Plat_SetWaveLevel(std::uint32_t level);
std::int32_t Plat_GetAuxVolume(std::uint32_t* out);
std::int32_t Plat_SetAuxVolume(std::uint32_t volume);
std::int32_t Plat_SetAuxLevel(std::uint32_t level);

// Test support: back to the state before Plat_Init (window fields, flags of this layer,
// keys and mouse).
void Plat_ResetWindowStateForTests();
