/*
 * Turns one list of function names into a set of typed pointers that stand in for SDL's functions.
 * The list is expanded here into declarations, and in sdl_api.cpp into the definitions and the
 * symbol lookups, so those three stay in step. The renames at the end are written out by hand,
 * because a macro cannot define another macro. The pointers start out null, so a code path must
 * pass a successful Load() before its first SDL call. sdl_api.cpp sets QV_SDL_API_NO_RENAME before
 * including this header and so sees SDL's real names.
 */
#pragma once
// SDL2 is opened at run time, on the first use of the SDL2 backend, rather than linked: it
// brings some forty libraries of its own (X11, Wayland, PulseAudio, D-Bus...) whose loading
// and relocation would otherwise cost every start, the headless ones included. Files below
// engine/platform/os/sdl2 include this header in place of SDL.h; their SDL_* calls go through
// the pointers below, filled by Load().

#include <SDL2/SDL.h>

// Every SDL function the backends call.
#define QV_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_Delay) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_GetClipboardText) \
  X(SDL_GetDesktopDisplayMode) \
  X(SDL_GetDisplayMode) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetError) \
  X(SDL_GetKeyboardFocus) \
  X(SDL_GetModState) \
  X(SDL_GetMouseState) \
  X(SDL_GetNumDisplayModes) \
  X(SDL_GetRendererOutputSize) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowFlags) \
  X(SDL_GetWindowID) \
  X(SDL_GetWindowPosition) \
  X(SDL_GetWindowSize) \
  X(SDL_HasClipboardText) \
  X(SDL_HideWindow) \
  X(SDL_InitSubSystem) \
  X(SDL_MinimizeWindow) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_Quit) \
  X(SDL_QuitSubSystem) \
  X(SDL_RaiseWindow) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_RestoreWindow) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_SetTextInputRect) \
  X(SDL_SetWindowAlwaysOnTop) \
  X(SDL_SetWindowBordered) \
  X(SDL_SetWindowFullscreen) \
  X(SDL_SetWindowGrab) \
  X(SDL_SetWindowMouseRect) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_SetWindowTitle) \
  X(SDL_ShowCursor) \
  X(SDL_ShowMessageBox) \
  X(SDL_ShowWindow) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_UpdateTexture) \
  X(SDL_WaitEventTimeout) \
  X(SDL_WarpMouseInWindow) \
  X(SDL_WasInit) \
  X(SDL_free)

namespace os::sdl2::api {

// decltype(&::name) takes the pointer type from SDL's own prototype, so a call through the pointer
// is checked like a direct call. The operand is not evaluated, so it leaves no reference to the
// SDL symbol for the linker.
#define QV_SDL_DECLARE(name) extern decltype(&::name) p_##name;
// The entry SDL_Delay becomes: extern decltype(&::SDL_Delay) p_SDL_Delay; this must stand above
// the renames, since the argument would otherwise be expanded to the pointer's name before &:: is
// put in front of it.
QV_SDL_FUNCTIONS(QV_SDL_DECLARE)
#undef QV_SDL_DECLARE

// Opens the library and resolves every function once; false (and SDL counts as not there)
// when the library or one of its functions is missing. Later calls answer the first result.
bool Load();
// Whether Load() has succeeded, without trying.
bool Loaded();

}  // namespace os::sdl2::api

#ifndef QV_SDL_API_NO_RENAME
// From here on SDL_Delay(200) reads ::os::sdl2::api::p_SDL_Delay(200). The renames follow SDL.h so
// that its prototypes keep their names. A new function needs both an entry in the list and a line
// here: with the rename alone the pointer is undeclared, and with the entry alone the call goes to
// SDL's symbol directly, which the linker must then find.
#define SDL_CloseAudioDevice ::os::sdl2::api::p_SDL_CloseAudioDevice
#define SDL_CreateRenderer ::os::sdl2::api::p_SDL_CreateRenderer
#define SDL_CreateTexture ::os::sdl2::api::p_SDL_CreateTexture
#define SDL_CreateWindow ::os::sdl2::api::p_SDL_CreateWindow
#define SDL_Delay ::os::sdl2::api::p_SDL_Delay
#define SDL_DestroyRenderer ::os::sdl2::api::p_SDL_DestroyRenderer
#define SDL_DestroyTexture ::os::sdl2::api::p_SDL_DestroyTexture
#define SDL_DestroyWindow ::os::sdl2::api::p_SDL_DestroyWindow
#define SDL_GetClipboardText ::os::sdl2::api::p_SDL_GetClipboardText
#define SDL_GetDesktopDisplayMode ::os::sdl2::api::p_SDL_GetDesktopDisplayMode
#define SDL_GetDisplayMode ::os::sdl2::api::p_SDL_GetDisplayMode
#define SDL_GetCurrentVideoDriver ::os::sdl2::api::p_SDL_GetCurrentVideoDriver
#define SDL_GetError ::os::sdl2::api::p_SDL_GetError
#define SDL_GetKeyboardFocus ::os::sdl2::api::p_SDL_GetKeyboardFocus
#define SDL_GetModState ::os::sdl2::api::p_SDL_GetModState
#define SDL_GetMouseState ::os::sdl2::api::p_SDL_GetMouseState
#define SDL_GetNumDisplayModes ::os::sdl2::api::p_SDL_GetNumDisplayModes
#define SDL_GetRendererOutputSize ::os::sdl2::api::p_SDL_GetRendererOutputSize
#define SDL_GetWindowBordersSize ::os::sdl2::api::p_SDL_GetWindowBordersSize
#define SDL_GetWindowDisplayIndex ::os::sdl2::api::p_SDL_GetWindowDisplayIndex
#define SDL_GetWindowFlags ::os::sdl2::api::p_SDL_GetWindowFlags
#define SDL_GetWindowID ::os::sdl2::api::p_SDL_GetWindowID
#define SDL_GetWindowPosition ::os::sdl2::api::p_SDL_GetWindowPosition
#define SDL_GetWindowSize ::os::sdl2::api::p_SDL_GetWindowSize
#define SDL_HasClipboardText ::os::sdl2::api::p_SDL_HasClipboardText
#define SDL_HideWindow ::os::sdl2::api::p_SDL_HideWindow
// SDL counts the starts of each subsystem, so each successful call is paired with one
// SDL_QuitSubSystem.
#define SDL_InitSubSystem ::os::sdl2::api::p_SDL_InitSubSystem
#define SDL_MinimizeWindow ::os::sdl2::api::p_SDL_MinimizeWindow
#define SDL_OpenAudioDevice ::os::sdl2::api::p_SDL_OpenAudioDevice
#define SDL_PauseAudioDevice ::os::sdl2::api::p_SDL_PauseAudioDevice
#define SDL_PollEvent ::os::sdl2::api::p_SDL_PollEvent
#define SDL_Quit ::os::sdl2::api::p_SDL_Quit
#define SDL_QuitSubSystem ::os::sdl2::api::p_SDL_QuitSubSystem
#define SDL_RaiseWindow ::os::sdl2::api::p_SDL_RaiseWindow
#define SDL_RenderClear ::os::sdl2::api::p_SDL_RenderClear
#define SDL_RenderCopy ::os::sdl2::api::p_SDL_RenderCopy
#define SDL_RenderPresent ::os::sdl2::api::p_SDL_RenderPresent
#define SDL_RestoreWindow ::os::sdl2::api::p_SDL_RestoreWindow
#define SDL_SetClipboardText ::os::sdl2::api::p_SDL_SetClipboardText
#define SDL_SetHint ::os::sdl2::api::p_SDL_SetHint
#define SDL_SetRenderDrawColor ::os::sdl2::api::p_SDL_SetRenderDrawColor
#define SDL_SetTextInputRect ::os::sdl2::api::p_SDL_SetTextInputRect
#define SDL_SetWindowAlwaysOnTop ::os::sdl2::api::p_SDL_SetWindowAlwaysOnTop
#define SDL_SetWindowBordered ::os::sdl2::api::p_SDL_SetWindowBordered
#define SDL_SetWindowFullscreen ::os::sdl2::api::p_SDL_SetWindowFullscreen
#define SDL_SetWindowGrab ::os::sdl2::api::p_SDL_SetWindowGrab
#define SDL_SetWindowMouseRect ::os::sdl2::api::p_SDL_SetWindowMouseRect
#define SDL_SetWindowPosition ::os::sdl2::api::p_SDL_SetWindowPosition
#define SDL_SetWindowSize ::os::sdl2::api::p_SDL_SetWindowSize
#define SDL_SetWindowTitle ::os::sdl2::api::p_SDL_SetWindowTitle
#define SDL_ShowCursor ::os::sdl2::api::p_SDL_ShowCursor
#define SDL_ShowMessageBox ::os::sdl2::api::p_SDL_ShowMessageBox
#define SDL_ShowWindow ::os::sdl2::api::p_SDL_ShowWindow
#define SDL_StartTextInput ::os::sdl2::api::p_SDL_StartTextInput
#define SDL_StopTextInput ::os::sdl2::api::p_SDL_StopTextInput
#define SDL_UpdateTexture ::os::sdl2::api::p_SDL_UpdateTexture
#define SDL_WaitEventTimeout ::os::sdl2::api::p_SDL_WaitEventTimeout
#define SDL_WarpMouseInWindow ::os::sdl2::api::p_SDL_WarpMouseInWindow
#define SDL_WasInit ::os::sdl2::api::p_SDL_WasInit
// Text handed out by SDL_GetClipboardText goes back through this, not through the C library's
// free(), because SDL may use an allocator of its own.
#define SDL_free ::os::sdl2::api::p_SDL_free
#endif
