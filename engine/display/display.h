#pragma once
// The display: one of 33 numbered display modes, full screen or windowed, with one 16-bit
// back surface that the world frame locks, draws into and presents; the software screen
// bitmap; the switch between window and full screen; and the numbered errors of display
// failures. Below it sits the OS seam (engine/platform/os/video.h): a full-screen window the
// picture is scaled into, or a framed window it is stretched into. Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/platform/os/window.h"

// The 40-byte bitmap header at the start of the screen bitmap (top-down rows: negative
// height; 16-bit pictures use bit fields with the RGB565 masks in the first colour words).
#pragma pack(push, 1)
struct GfxBitmapHeader {
  std::uint32_t size;  // 40
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;  // 0 plain, 3 bit fields
  std::uint32_t sizeImage;
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(GfxBitmapHeader) == 40);
static_assert(offsetof(GfxBitmapHeader, bitCount) == 14);
static_assert(offsetof(GfxBitmapHeader, sizeImage) == 20);

inline constexpr std::size_t kGfxDibColourBytes = 1024;
inline constexpr std::size_t kGfxDibPixelOffset = 1064;

struct GfxModeInfo {
  std::int32_t width;
  std::int32_t height;
  std::int32_t depth;
  std::int32_t buffering;  // 0 single surface, 1 flip chain, kGfxBufferingBlit
};
inline constexpr std::int32_t kGfxBufferingBlit = static_cast<std::int32_t>(0x80000001u);

struct GfxRect {
  std::int32_t left, top, right, bottom;
};

// --- set-up and modes --------------------------------------------------------------------
void Gfx_SetScreenSize(std::int32_t width, std::int32_t height);
void Gfx_GetScreenSize(std::int32_t* width, std::int32_t* height);
// 1 on success, 0 when the block could not be had.
std::int32_t Gfx_CreateScreenDib(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel);
void Gfx_FreeScreenDib();
void* Gfx_GetScreenBits();
// Copy the whole screen bitmap into a target of the given pitch (bytes): the present callbacks
// (file-callback slot 7) of the 8-bit and the 16-bit modes.
void Gfx_CopyFromScreenDwords(std::int32_t pitch, void* pixels);
void Gfx_CopyFromScreen8(std::int32_t pitch, void* pixels);
void Gfx_SetScreenBits(void* pixels);
GfxBitmapHeader* Gfx_GetScreenDibHeader();
// One block: header, 256 colour words, width x height 16-bit pixels. 1 or 0 (nothing returned).
std::int32_t Gfx_CreateDib(std::int32_t width, std::int32_t height, GfxBitmapHeader** header,
                           void** pixels, std::uint32_t** colours);
GfxBitmapHeader* Gfx_FlipDibRows(GfxBitmapHeader* header);
std::int32_t Gfx_HasDisplayMode(std::int32_t width, std::int32_t height, std::int32_t depth);
// 0 (RGB565 or 8-bit), 1 (RGB555), -1 failure, -2 wrong desktop depth.
std::int32_t Gfx_SetDisplayMode(std::int32_t mode, std::int32_t fullScreen, std::int32_t place);
void Gfx_GetDisplayMode(std::int32_t* mode, std::int32_t* fullScreen);
std::int32_t Gfx_ToggleFullScreen();
void Gfx_EnableModeFallback();
void Gfx_DisableModeFallback();
void Gfx_SkipDepthCheck();
void Gfx_RestoreDepthCheck();
std::int32_t Gfx_IsRgb555();
std::int32_t Gfx_GetPixelMask();
std::int32_t Gfx_InitDisplay(os::WindowHandle window, std::int32_t width, std::int32_t height,
                             std::int32_t depth, std::int32_t buffering, std::int32_t fullScreen);
void Gfx_ReleaseDisplay();
std::int32_t Gfx_CheckDesktopDepth(std::int32_t depth);
// Mode number to size, depth and buffering; all zeros outside 0..33 and for mode 24.
void Gfx_GetModeInfo(std::int32_t mode, GfxModeInfo* out);
std::int32_t Gfx_IsDisplayUp();
std::int32_t Gfx_IsFullScreen();
std::int32_t Gfx_GetCurrentDepth();

// --- surfaces ----------------------------------------------------------------------------
// 0 with pixels and pitch (bytes), -1 on failure.
std::int32_t Gfx_LockBackSurface(void** pixels, std::int32_t* pitch);
void Gfx_UnlockBackSurface();
std::int32_t Gfx_LockPrimarySurface(void** pixels, std::int32_t* pitch);
void Gfx_UnlockPrimarySurface();
std::int32_t Gfx_UnlockAllSurfaces();
std::int32_t Gfx_GetLockedSurfaceCount();
// Locks of the back surface so far (display openings and lost pictures count too): a frame's
// lock that follows the last frame's by one finds the surface as that frame left it.
std::uint64_t Gfx_GetBackSurfaceLocks();
std::int32_t Gfx_Flip();
void Gfx_BlitToWindow();
void Gfx_BlitRectToWindow(const GfxRect* rect);
void Gfx_BlitRectToWindowIfRunning(const GfxRect* rect);
std::int32_t Gfx_PresentScreenBitmap();
std::int32_t Gfx_StretchScreenDib();
void Gfx_DrawPixelsDirect(const std::uint16_t* pixels, std::int32_t width, std::int32_t height,
                          std::int32_t step, std::int32_t x, std::int32_t y);
void Gfx_DrawPixelsBack(const std::uint16_t* pixels, std::int32_t width, std::int32_t height,
                        std::int32_t step, std::int32_t x, std::int32_t y);
void Gfx_SetGdiMode(std::int32_t on);
void Gfx_ShowFrameForGdi();
void Gfx_WaitVerticalBlank();
void Gfx_WaitVerticalBlankEnd();
// Surfaces by number: 1 the back surface, 2 the primary (one picture on this system).
inline constexpr std::int32_t kGfxBackSurface = 1;
inline constexpr std::int32_t kGfxPrimarySurface = 2;
std::int32_t Gfx_LockSurface(std::int32_t surface, void** pixels, std::int32_t* pitch);
void Gfx_UnlockSurface(std::int32_t surface);
// No device contexts here: 0 (none) and 0.
std::intptr_t Gfx_GetBackDC();
std::int32_t Gfx_ReleaseBackDC(std::intptr_t dc);
// Copies (stretching, nearest pixel) a rectangle of the back surface onto another rectangle
// of it. 0 on success, a display result otherwise.
std::int32_t Gfx_BltRect(std::int32_t destination, const GfxRect* destinationRect, std::int32_t source,
                         const GfxRect* sourceRect, std::uint32_t flags, const void* effects);
std::int32_t Gfx_BltSurface(std::int32_t destination, std::int32_t x, std::int32_t y, std::int32_t source,
                            const GfxRect* sourceRect, std::uint32_t flags);
std::int32_t Gfx_CopySurface(std::int32_t destination, std::int32_t source, std::int32_t depth);
// Non-zero while a display is set up.
std::intptr_t Gfx_GetDirectDraw();
// How the last presents went: flips and blits (test support).
void Gfx_GetPresentCounts(std::int32_t* flips, std::int32_t* blits);

// --- palette (8-bit modes are not offered; kept for callers) ------------------------------
void Gfx_SetPalette6(std::int32_t first, std::int32_t count, const std::uint8_t* triples);
void Gfx_GetPalette6(std::int32_t first, std::int32_t count, std::uint8_t* triples);
void Gfx_SetPalette8(std::int32_t first, std::int32_t count, const std::uint8_t* triples);
void Gfx_GetPalette8(std::int32_t first, std::int32_t count, std::uint8_t* triples);
void Gfx_ReapplyPalette();
void Gfx_FadePaletteOut(const std::uint8_t* palette);
void Gfx_FadePaletteIn(const std::uint8_t* palette);
void Gfx_BytesToPixels(std::uint16_t* out, const std::uint8_t* bytes, std::int32_t n);

// --- fonts and colours (no system dialogs here) --------------------------------------------
std::intptr_t Gfx_CreateSystemFont();
std::intptr_t Gfx_ChooseFont(std::intptr_t oldFont);
void Gfx_DeleteFont(std::intptr_t font);
void Gfx_GetFontMetrics(std::intptr_t font, std::int32_t* averageWidth, std::int32_t* lineHeight,
                        std::int32_t* averageWidth2);
std::uint32_t Gfx_ChooseColour(std::uint32_t colour);

// --- errors ------------------------------------------------------------------------------
// Engine code (20..121) of a display result.
std::int32_t Gfx_DirectDrawErrorCode(std::uint32_t result);
void Gfx_ReportDirectDrawError(std::uint32_t result);

// Test support: everything back to the state before the first mode was set.
void Gfx_ResetDisplayForTests();
