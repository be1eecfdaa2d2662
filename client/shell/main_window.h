#pragma once
// The client's one top-level window and its display modes: thirteen fixed resolutions chosen
// by index, full screen, framed window or borderless desktop-sized window, the window
// procedure that turns window messages into calls of the platform layer, the Alt+Enter
// switch, resolution changes at run time, the system cursor and input-method state, and the
// window title. Main thread only.

#include <cstdint>

#include "engine/platform/os/window.h"

using AppWindow = os::WindowHandle;
using AppDisplayToggleHook = void (*)();

// Window modes as saved in the settings.
inline constexpr std::int32_t kAppWindowFramed = 0;
inline constexpr std::int32_t kAppWindowFullScreen = 1;
inline constexpr std::int32_t kAppWindowBorderless = 2;

inline constexpr std::int32_t kAppResolutionCount = 13;

// The saved settings' resolution index and window mode. The saved-settings code reads and
// writes its record through these.
std::int32_t App_GetSavedResolutionIndex();
void App_SetSavedResolutionIndex(std::int32_t index);
std::int32_t App_GetSavedWindowMode();
void App_SetSavedWindowMode(std::int32_t mode);

// Resolution table: size, probe bit and engine mode id of an index (index 0 for any other).
struct AppResolution {
  std::int32_t width, height;
  std::uint32_t probeBit;
  std::int32_t modeId;
};
const AppResolution& App_ResolutionEntry(std::int32_t index);

void App_ResolutionFromIndex(std::int32_t index);
std::int32_t App_IsResolutionAvailable(std::int32_t index);
// Probes the twelve sizes (Gfx_HasDisplayMode) and sets their bits; answers the bits.
std::uint32_t App_ProbeDisplayModes();
std::uint32_t App_GetModeProbeBits();
std::int32_t App_SetDisplayMode();
void App_FullScreenFromSettings();
void App_StoreWindowMode();
std::int32_t App_IsDesktopSized();
void App_GetWindowSize(std::int32_t* width, std::int32_t* height);
void App_SetScreenSize(std::int32_t width, std::int32_t height);
std::int32_t App_IsFullScreen();
void App_SetFullScreen(std::int32_t on);
std::int32_t App_IsBorderless();
void App_SetBorderless(std::int32_t on);
AppWindow App_CreateMainWindow();
AppWindow App_GetMainWindow();
intptr_t App_WindowProc(const os::Msg& msg);
std::int32_t App_MakeBorderlessTopmost(AppWindow window, std::int32_t kind);
void App_AlignWindowToDesktop();
void App_ToggleFullScreen();
void App_ChangeResolution(std::int32_t index);

std::int32_t App_IsActive();
void App_SetPaintRefresh();
void App_ClearPaintRefresh();
void App_SetDisplayToggleHook(AppDisplayToggleHook hook);
void App_SetShellFlag(std::int32_t on);
std::uint32_t App_GetShellFlags();
void App_SetImeActive(std::int32_t on);
std::int32_t App_TakePrintScreen();
std::int32_t App_ReadCapsLock();
std::int32_t App_ReadCapsLockFromKeyboard();
std::int32_t App_GetCapsLock();
std::int32_t App_GetPixelFormatWord();
void App_SetPixelFormatWord(std::int32_t word);
const char* App_GetWindowTitle();
// Fixed texts of the user agreement (Big5).
const char* App_GetAgreementPrompt();
const char* App_GetAgreeText();
const char* App_GetDisagreeText();

// Test support: the screen state back to its start values.
void App_ResetMainWindowForTests();
