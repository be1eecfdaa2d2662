/*
 * Runs the classic display interface on top of one back surface supplied by the os layer.
 * Gfx_SetDisplayMode looks up a mode, works out the window geometry and opens the display through
 * Gfx_InitDisplay. A frame then travels from the screen bitmap through the present callback into
 * the locked back surface, and is shown by a present. The back and primary surfaces are two names
 * for the same memory, told apart only in the lock records and in what an unlock shows. All calls
 * share the one DisplayState and the platform flags.
 */
#include "engine/display/display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/os/video.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/platform/zeroed_pages.h"

namespace {

// Display results we raise ourselves (the numbers of the classic display API).
constexpr std::uint32_t kDdErrGeneric = 0x80004005u;
constexpr std::uint32_t kDdErrUnsupportedMode = 0x8876024Eu;

constexpr int kMaxLocked = 4;
// Both surfaces lead to the same os back surface; the id is kept to match each unlock with its
// lock and to decide whether that unlock presents.
enum SurfaceId : std::int32_t { kNone = 0, kBack = 1, kPrimary = 2 };

// Flag 0x80 of the platform flags: the window geometry has been computed once.
constexpr std::uint32_t kGeometryComputed = 0x80;

// What the display remembers between calls. surfacesUp holds from a successful open until
// Gfx_ReleaseDisplay, while displayUp is set by the first Gfx_SetDisplayMode and survives a
// release. The bitmap has a life of its own and is not touched by mode changes except for its
// header's bit count.
struct DisplayState {
  std::int32_t screenW = 320, screenH = 200;
  bool displayUp = false;
  bool fullScreen = false;
  std::int32_t mode = 0;
  std::int32_t depth = 16;
  // 0 means a single surface in full screen, 1 allows Gfx_Flip, and a negative value makes
  // Gfx_SetDisplayMode turn on presenting by blit.
  std::int32_t buffering = 0;
  // Window geometry for window mode; outer size 0 = not computed.
  std::int32_t winX = 0, winY = 0, outerW = 0, outerH = 0;
  bool surfacesUp = false;
  std::int32_t rgb555 = 0;
  std::int32_t pixelMask = 0xF800;
  std::int32_t locked[kMaxLocked] = {};
  std::int32_t lockedCount = 0;
  // The screen bitmap block (header, colours, pixels; in DibPages) and its pixels.
  std::uint8_t* dib = nullptr;
  // Normally points into the block above, but Gfx_SetScreenBits can aim it at memory the display
  // does not own.
  void* dibPixels = nullptr;
  std::int32_t flips = 0, blits = 0;
  bool paletteActive = false;
  std::uint8_t palette[256][3] = {};
};

// Built on first use, so it is ready even for code that runs during static initialisation.
DisplayState& D() {
  static DisplayState s;
  return s;
}

// The screen bitmap's pages start zero (on huge pages where the system has them), so making it
// costs no clearing pass. Never destroyed: the platform's shutdown may run after static
// destructors have begun.
plat::ZeroedPages& DibPages() {
  static plat::ZeroedPages* pages = new plat::ZeroedPages;
  return *pages;
}

struct ModeRow {
  std::int32_t w, h, depth, buffering;
};
constexpr std::int32_t B = kGfxBufferingBlit;
// The row number is the mode number callers pass in, so rows must not move. Gfx_ToggleFullScreen
// also relies on it: rows 0, 2, 4 and 6 are the 8-bit modes and row 24 is an empty place.
constexpr ModeRow kModes[34] = {
    {640, 480, 8, 0},     {640, 480, 16, 0},    {640, 480, 8, 1},     {640, 480, 16, 0},
    {800, 600, 8, 0},     {800, 600, 16, 0},    {1024, 768, 8, 0},    {1024, 768, 16, 0},
    {800, 600, 16, 1},    {1024, 768, 16, 1},   {640, 480, 16, B},    {800, 600, 16, B},
    {1024, 768, 16, B},   {1280, 768, 16, B},   {1280, 800, 16, B},   {1366, 768, 16, B},
    {1360, 768, 16, B},   {1280, 1024, 16, B},  {1280, 960, 16, B},   {1440, 900, 16, B},
    {1600, 1200, 16, B},  {1680, 1050, 16, B},  {1920, 1200, 16, B},  {1920, 1440, 16, B},
    {0, 0, 0, 0},         {1024, 600, 16, B},   {1280, 720, 16, B},   {1400, 1050, 16, B},
    {1600, 900, 16, B},   {1920, 1080, 16, B},  {960, 600, 16, B},    {1152, 864, 16, B},
    {1176, 664, 16, B},   {1768, 992, 16, B},
};

struct DdError {
  std::uint32_t result;
  std::int32_t code;
};
// Pairs a display result with the number of the message shown for it. A result that is not listed
// gets 121 from Gfx_DirectDrawErrorCode.
constexpr DdError kDdErrors[] = {
    {0x00000000u, 20},
    {0x88760005u, 21},
    {0x8876000Au, 22},
    {0x8876023Eu, 23},
    {0x88760014u, 24},
    {0x88760249u, 25},
    {0x88760247u, 26},
    {0x887601B3u, 27},
    {0x88760280u, 28},
    {0x88760294u, 29},
    {0x88760237u, 30},
    {0x88760190u, 31},
    {0x88760028u, 32},
    {0x8876026Cu, 33},
    {0x88760232u, 34},
    {0x88760037u, 35},
    {0x88760245u, 36},
    {0x80004005u, 37},
    {0x8876005Au, 38},
    {0x8876023Bu, 39},
    {0x8876023Au, 40},
    {0x8876024Cu, 41},
    {0x8876005Fu, 42},
    {0x88760064u, 43},
    {0x8876006Eu, 44},
    {0x88760231u, 45},
    {0x88760078u, 46},
    {0x88760082u, 47},
    {0x80070057u, 48},
    {0x88760091u, 49},
    {0x88760243u, 50},
    {0x88760096u, 51},
    {0x88760250u, 52},
    {0x887600A0u, 53},
    {0x887600AAu, 54},
    {0x887600B4u, 55},
    {0x8876023Fu, 56},
    {0x887600CDu, 57},
    {0x88760238u, 58},
    {0x887600D2u, 59},
    {0x887600D7u, 60},
    {0x887600DCu, 61},
    {0x887600D4u, 62},
    {0x8876024Au, 63},
    {0x88760240u, 64},
    {0x88760233u, 65},
    {0x887600DEu, 66},
    {0x88760235u, 67},
    {0x887600E1u, 68},
    {0x887600E6u, 69},
    {0x887600F0u, 70},
    {0x88760239u, 71},
    {0x8876024Fu, 72},
    {0x887600FAu, 73},
    {0x88760242u, 74},
    {0x88760104u, 75},
    {0x8876023Cu, 76},
    {0x8876023Du, 77},
    {0x88760118u, 78},
    {0x88760122u, 79},
    {0x88760136u, 80},
    {0x8876013Cu, 81},
    {0x8876013Du, 82},
    {0x88760140u, 83},
    {0x88760244u, 84},
    {0x8876014Au, 85},
    {0x88760246u, 86},
    {0x887600FFu, 87},
    {0x800401F0u, 88},
    {0x88760248u, 89},
    {0x887602A8u, 90},
    {0x8876024Du, 91},
    {0x8876014Fu, 92},
    {0x88760154u, 93},
    {0x8876015Eu, 94},
    {0x88760168u, 95},
    {0x8007000Eu, 96},
    {0x8876017Cu, 97},
    {0x8876017Eu, 98},
    {0x88760180u, 99},
    {0x88760241u, 100},
    {0x88760183u, 101},
    {0x88760234u, 102},
    {0x88760236u, 103},
    {0x8876019Au, 104},
    {0x887601A4u, 105},
    {0x887601AEu, 106},
    {0x887601B8u, 107},
    {0x887601C2u, 108},
    {0x887601CCu, 109},
    {0x887601D6u, 110},
    {0x887601E0u, 111},
    {0x887601EAu, 112},
    {0x80004001u, 113},
    {0x887601FEu, 114},
    {0x88760208u, 115},
    {0x8876024Eu, 116},
    {0x88760219u, 117},
    {0x8876021Cu, 118},
    {0x8876024Bu, 119},
    {0x88760230u, 120},
};

// The screen bitmap's pixels row by row into a locked surface.
void CopyScreenBitmapToSurface(std::int32_t pitch, void* pixels) {
  DisplayState& d = D();
  if (!d.dib || !pixels || pitch <= 0) return;
  const GfxBitmapHeader* h = reinterpret_cast<const GfxBitmapHeader*>(d.dib);
  // A negative height marks rows stored from the top down; only its size matters for the row
  // count.
  std::int32_t w = h->width, rows = h->height < 0 ? -h->height : h->height;
  std::int32_t bytes = h->bitCount / 8;
  if (bytes <= 0 || w <= 0) return;
  std::size_t rowBytes = static_cast<std::size_t>(w) * bytes;
  // A row is cut to the target's pitch so that it cannot run into the next one.
  if (rowBytes > static_cast<std::size_t>(pitch)) rowBytes = static_cast<std::size_t>(pitch);
  rows = std::min(rows, d.screenH);
  const std::uint8_t* src = static_cast<const std::uint8_t*>(d.dibPixels);
  // Source rows follow each other without padding, while target rows are a pitch apart. A bitmap
  // 800 wide at 2 bytes moves 1600 bytes per row, and with a pitch of 2048 the target advances by
  // 2048.
  for (std::int32_t y = 0; y < rows; ++y) {
    std::memcpy(static_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch,
                src + static_cast<std::size_t>(y) * w * bytes, rowBytes);
  }
}

// In this state drawing and showing are one: the unlock of the back surface presents, and the blit
// functions return early.
bool BackIsPrimary() {
  const DisplayState& d = D();
  return d.fullScreen && d.buffering == 0;
}

void ClearSurface() {
  os::Surface s;
  if (!os::LockBack(s)) return;
  // Cleared row by row, since the pitch may be wider than the row's 2 bytes per pixel.
  for (int y = 0; y < s.h; ++y) {
    std::memset(reinterpret_cast<std::uint8_t*>(s.pixels) + static_cast<std::size_t>(y) * s.pitch_bytes, 0,
                static_cast<std::size_t>(s.w) * 2);
  }
  os::UnlockBack();
}

void ReleaseAndReport(std::uint32_t result) {
  // The display is taken down first, so the message comes up with no surface open or locked.
  Gfx_ReleaseDisplay();
  Gfx_ReportDirectDrawError(result);
}

std::int32_t LockRecorded(SurfaceId id, void** pixels, std::int32_t* pitch) {
  DisplayState& d = D();
  // Without open surfaces there is nothing to lock; callers take -1 as the sign to skip drawing
  // and not to unlock.
  if (!d.surfacesUp) return -1;
  // A device that lost its picture is restored here; our back surface keeps its memory, so
  // the lock goes on.
  os::TakeLost();
  os::Surface s;
  if (!os::LockBack(s)) return -1;
  if (pixels) *pixels = s.pixels;
  if (pitch) *pitch = s.pitch_bytes;
  if (d.lockedCount < kMaxLocked) d.locked[d.lockedCount++] = id;
  return 0;
}

void UnlockRecorded(SurfaceId id) {
  // Drops the first record with this id and frees the os lock only when no record is left. With
  // kBack and kPrimary both recorded, unlocking kBack closes the gap in the list and the surface
  // stays locked for kPrimary.
  DisplayState& d = D();
  for (std::int32_t i = 0; i < d.lockedCount; ++i) {
    if (d.locked[i] == id) {
      for (std::int32_t j = i + 1; j < d.lockedCount; ++j) d.locked[j - 1] = d.locked[j];
      --d.lockedCount;
      break;
    }
  }
  bool still = false;
  for (std::int32_t i = 0; i < d.lockedCount; ++i) still = still || d.locked[i] != kNone;
  if (!still) os::UnlockBack();
}

// Copies a block of pixels to (x, y) of the back surface, clipped to the screen.
void CopyBlockToBack(const std::uint16_t* pixels, std::int32_t width, std::int32_t height, std::int32_t step,
                     std::int32_t x, std::int32_t y) {
  if (!pixels || width <= 0 || height <= 0) return;
  os::Surface s;
  if (!os::LockBack(s)) return;
  // Clips the block to the surface. A block 10 wide at x = -3 gives x0 = 0 and x1 = 7, so 7 pixels
  // are copied, starting at source column 3.
  std::int32_t x0 = std::max(0, x), y0 = std::max(0, y);
  std::int32_t x1 = std::min(s.w, x + width), y1 = std::min(s.h, y + height);
  for (std::int32_t row = y0; row < y1 && x1 > x0; ++row) {
    // The step counts pixels and not bytes, because it is added to a 16-bit pointer.
    const std::uint16_t* src = pixels + static_cast<std::ptrdiff_t>(row - y) * step + (x0 - x);
    std::uint16_t* dst = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(s.pixels) +
                                                          static_cast<std::size_t>(row) * s.pitch_bytes) + x0;
    std::memcpy(dst, src, static_cast<std::size_t>(x1 - x0) * 2);
  }
  os::UnlockBack();
}

void FillDibHeader(GfxBitmapHeader* h, std::int32_t width, std::int32_t height, std::int32_t bytes) {
  std::memset(h, 0, sizeof(*h));
  h->size = 40;
  h->width = width;
  // The negative height declares the rows as top-down, the order in which the copy functions read
  // them.
  h->height = -height;
  h->planes = 1;
  h->bitCount = static_cast<std::uint16_t>(8 * bytes);
  // 0 is plain RGB; 3 is the bit-field form, in which colour masks follow the 40-byte header.
  h->compression = bytes == 1 ? 0 : 3;
  h->sizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * static_cast<std::uint32_t>(bytes);
}

}  // namespace

// ---- set-up and modes ----

void Gfx_SetScreenSize(std::int32_t width, std::int32_t height) {
  DisplayState& d = D();
  // The pair -1, -1 changes no size: it writes the current screen size into the bitmap's header
  // and keeps the row direction. The pixel block is not reallocated, so it must already be large
  // enough.
  if (width == -1 && height == -1) {
    if (!d.dib) return;
    GfxBitmapHeader* h = reinterpret_cast<GfxBitmapHeader*>(d.dib);
    h->width = d.screenW;
    h->height = h->height < 0 ? -d.screenH : d.screenH;
    h->sizeImage = static_cast<std::uint32_t>(d.screenW) * static_cast<std::uint32_t>(d.screenH);
    return;
  }
  d.screenW = width;
  d.screenH = height;
}

void Gfx_GetScreenSize(std::int32_t* width, std::int32_t* height) {
  if (width) *width = D().screenW;
  if (height) *height = D().screenH;
}

void Gfx_FreeScreenDib() {
  DisplayState& d = D();
  // Both pointers are cleared along with the pages, so the getters answer null and the copy
  // functions do nothing until a new bitmap is made.
  DibPages().Free();
  d.dib = nullptr;
  d.dibPixels = nullptr;
}

std::int32_t Gfx_CreateScreenDib(std::int32_t width, std::int32_t height, std::int32_t bytesPerPixel) {
  DisplayState& d = D();
  // The old bitmap goes first, so after a failure there is none, rather than a stale one. Returns
  // 1 on success and 0 otherwise.
  Gfx_FreeScreenDib();
  // Sizes come from the mode table and settings; bound them so a bad value cannot ask for an
  // absurd block.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || bytesPerPixel < 1 || bytesPerPixel > 4) {
    return 0;
  }
  // For 1024 x 768 at 2 bytes this is 1572864 bytes. The bounds above keep it to 268435456 (8192 x
  // 8192 x 4).
  std::size_t pixelBytes = static_cast<std::size_t>(width) * height * bytesPerPixel;
  if (!DibPages().Allocate(kGfxDibPixelOffset + pixelBytes)) return 0;
  auto* block = static_cast<std::uint8_t*>(DibPages().data());
  FillDibHeader(reinterpret_cast<GfxBitmapHeader*>(block), width, height, bytesPerPixel);
  if (bytesPerPixel == 2) {
    // The 5-6-5 layout: five bits of red, six of green, five of blue, stored right behind the
    // header.
    std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(block + 40, masks, sizeof(masks));
  }
  d.dib = block;
  d.dibPixels = block + kGfxDibPixelOffset;
  std::memset(d.palette, 0, sizeof(d.palette));
  return 1;
}

void* Gfx_GetScreenBits() { return D().dibPixels; }

namespace {
// The display's part of the platform's life cycle (see PlatDisplayHooks), installed as soon as
// the display is part of the program.
void ShutdownForPlatform() {
  // Surfaces are closed before the bitmap that feeds them is freed.
  if (Gfx_IsDisplayUp()) Gfx_ReleaseDisplay();
  Gfx_FreeScreenDib();
}
// The variable exists so that its initialiser runs and hands the platform both functions; its
// value is not read.
[[maybe_unused]] const bool g_platformHooksInstalled = [] {
  Plat_SetDisplayHooks(PlatDisplayHooks{Gfx_CreateScreenDib, ShutdownForPlatform});
  return true;
}();
}  // namespace

// The present callbacks of the 8-bit and 16-bit modes. Both copy whole rows of the screen
// bitmap (its own depth) into the target, cut to the target's pitch and the screen height.
void Gfx_CopyFromScreenDwords(std::int32_t pitch, void* pixels) { CopyScreenBitmapToSurface(pitch, pixels); }
void Gfx_CopyFromScreen8(std::int32_t pitch, void* pixels) { CopyScreenBitmapToSurface(pitch, pixels); }
// Redirects the pixels without taking ownership. The header still describes them, so the new
// memory must match its width, height and depth, with unpadded rows.
void Gfx_SetScreenBits(void* pixels) { D().dibPixels = pixels; }
GfxBitmapHeader* Gfx_GetScreenDibHeader() { return reinterpret_cast<GfxBitmapHeader*>(D().dib); }

// Makes an extra 16-bit bitmap, separate from the screen's, in one zeroed Plat_Alloc block. All
// three answers point into that block, so only the header pointer may be given back to the
// allocator, and the others die with it. On failure 0 is returned and the outputs stay as they
// were.
std::int32_t Gfx_CreateDib(std::int32_t width, std::int32_t height, GfxBitmapHeader** header, void** pixels,
                           std::uint32_t** colours) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return 0;
  std::size_t pixelBytes = static_cast<std::size_t>(width) * height * 2;
  auto* block = static_cast<std::uint8_t*>(Plat_Alloc(kGfxDibPixelOffset + pixelBytes));
  if (!block) return 0;
  std::memset(block, 0, kGfxDibPixelOffset + pixelBytes);
  FillDibHeader(reinterpret_cast<GfxBitmapHeader*>(block), width, height, 2);
  std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  std::memcpy(block + 40, masks, sizeof(masks));
  if (header) *header = reinterpret_cast<GfxBitmapHeader*>(block);
  if (pixels) *pixels = block + kGfxDibPixelOffset;
  // Points at the three colour masks just written, 40 bytes into the block.
  if (colours) *colours = reinterpret_cast<std::uint32_t*>(block + 40);
  return 1;
}

GfxBitmapHeader* Gfx_FlipDibRows(GfxBitmapHeader* header) {
  // Only the sign changes. The pixels stay where they are, so a reader that honours the sign sees
  // the picture upside down, and a second call undoes the first.
  if (header) header->height = -header->height;
  return header;
}

std::int32_t Gfx_HasDisplayMode(std::int32_t width, std::int32_t height, std::int32_t depth) {
  for (const os::Mode& m : os::ListModes()) {
    // A depth of 0 accepts any depth.
    if (m.w == width && m.h == height && (depth == 0 || m.bpp == depth)) return 1;
  }
  return 0;
}

void Gfx_GetModeInfo(std::int32_t mode, GfxModeInfo* out) {
  if (!out) return;
  // An unknown mode answers all zeros; its depth of 0 then makes Gfx_SetDisplayMode return -1.
  if (mode < 0 || mode > 33) {
    *out = GfxModeInfo{0, 0, 0, 0};
    return;
  }
  const ModeRow& r = kModes[mode];
  *out = GfxModeInfo{r.w, r.h, r.depth, r.buffering};
}

// Switches mode and answers what Gfx_InitDisplay did: 0 or 1 for the pixel layout, negative on
// failure. With place 0 the window geometry is computed afresh, but the final styling, placing and
// showing of the window are left out.
std::int32_t Gfx_SetDisplayMode(std::int32_t mode, std::int32_t fullScreen, std::int32_t place) {
  DisplayState& d = D();
  d.displayUp = true;
  // Kept because the next line overwrites it, and the geometry step needs to know whether this
  // call leaves window mode.
  bool wasFull = d.fullScreen;
  d.fullScreen = fullScreen != 0;
  Gfx_ReleaseDisplay();
  d.mode = mode;
  if (place == 0) {
    d.outerW = 0;
    d.outerH = 0;
  }
  GfxModeInfo info;
  Gfx_GetModeInfo(mode, &info);
  os::FrameMetrics fm = os::Metrics();
  os::Size desk = os::DesktopSize();
  // Height added by the caption and both horizontal borders. With a caption of 23 and a border of
  // 4 it is 31, so a client 600 high needs an outer height of 631.
  std::int32_t chrome = fm.cy_caption + 2 * fm.cy_frame;

  if ((PlatformFlags & kGeometryComputed) == 0 || place == 0) {
    PlatformFlags |= kGeometryComputed;
    std::int32_t w = info.width, h = info.height;
    // An empty mode row has no size, so a stand-by size is used for the geometry.
    if (w <= 0 || h <= 0) {
      w = 1024;
      h = 768;
    }
    d.outerW = w + 2 * fm.cx_frame;
    d.outerH = h + chrome;
    // Centres the window. On a desktop 1920 wide, a picture of 800 with a border of 4 gives (1920
    // - 4 - 800) / 2 = 558; a desktop no wider than the picture gives 0.
    d.winX = (desk.w - fm.cx_frame - w) / 2;
    if (d.winX < 0 || desk.w <= w) d.winX = 0;
    d.winY = (desk.h - chrome / 2 - h) / 2;
    // The top edge is not placed above 23, except on a desktop no taller than the picture, where
    // the next line sets it to 0.
    if (d.winY < 23) d.winY = 23;
    if (desk.h <= h) d.winY = 0;
  } else if (d.fullScreen && !wasFull) {
    // Remember where the window was, so going back to window mode restores it.
    os::Rect c = os::ClientRect();
    // The client rectangle is turned back into the outer one: the corner moves out by border and
    // caption, and the size grows by both borders and the chrome.
    d.winX = c.x - fm.cx_frame;
    d.winY = c.y - fm.cy_frame - fm.cy_caption;
    d.outerW = c.w + 2 * fm.cx_frame;
    d.outerH = c.h + chrome;
  } else if (!d.fullScreen) {
    // With no stored outer size, the present client size is taken as the one to keep.
    if (d.outerW == 0 || d.outerH == 0) {
      std::int32_t cw = 0, ch = 0;
      Plat_GetClientSize(&cw, &ch);
      d.outerW = cw + 2 * fm.cx_frame;
      d.outerH = ch + chrome;
    }
    Plat_SetClientSize(d.outerW - 2 * fm.cx_frame, d.outerH - chrome);
  }

  std::int32_t result;
  if (info.depth == 8 || info.depth == 16) {
    result = Gfx_InitDisplay(Plat_GetWindow(), info.width, info.height, info.depth, info.buffering,
                             d.fullScreen ? 1 : 0);
    // Both callbacks do the same copy, which takes its pixel size from the bitmap header and not
    // from the choice made here.
    Plat_FileCallbacks().present = info.depth == 8 ? Gfx_CopyFromScreenDwords : Gfx_CopyFromScreen8;
    // The copy functions derive the bytes per pixel from this field, so it has to follow the mode.
    // The pixels themselves are neither converted nor reallocated.
    if (d.dib) reinterpret_cast<GfxBitmapHeader*>(d.dib)->bitCount = static_cast<std::uint16_t>(info.depth);
  } else {
    return -1;
  }
  // On failure the window is not placed and the blit flag keeps its former value.
  if (result < 0) return result;
  d.depth = info.depth;
  d.buffering = info.buffering;
  if (info.buffering < 0) {
    PlatformFlags |= plat_flags::kPresentByBlit;
  } else {
    PlatformFlags &= ~plat_flags::kPresentByBlit;
  }
  if (d.fullScreen) {
    // The window is placed only after the display has opened, so a mode that was refused does not
    // move it.
    if (place) {
      os::SetStyle(os::Style::Popup, false);
      os::SetPlacement(0, 0, info.width, info.height);
      os::Show(os::ShowCmd::Show);
    }
    ClearSurface();
  } else {
    if (place) {
      os::SetStyle(os::Style::Framed, false);
      os::SetPlacement(d.winX, d.winY, d.outerW, d.outerH);
      os::Show(os::ShowCmd::Show);
    }
    // The cleared surface is also presented here, so the window shows black at once instead of
    // waiting for the first frame.
    ClearSurface();
    Gfx_BlitToWindow();
  }
  return result;
}

void Gfx_GetDisplayMode(std::int32_t* mode, std::int32_t* fullScreen) {
  if (mode) *mode = D().mode;
  if (fullScreen) *fullScreen = D().fullScreen ? 1 : 0;
}

// Changes between window and full screen in the current mode and answers the state afterwards, 1
// for full screen. A caller learns of a refused change only by finding the state unchanged.
std::int32_t Gfx_ToggleFullScreen() {
  DisplayState& d = D();
  // Toggling is allowed only while Gfx_EnableModeFallback has its flag set.
  if ((PlatformFlags & plat_flags::kModeToggling) == 0) return d.fullScreen ? 1 : 0;
  if ((PlatformFlags & plat_flags::kNoDepthCheck) == 0) {
    // Going to full screen needs no look at the desktop. The way back does, because a window has
    // to live with the desktop's own depth.
    if (!d.fullScreen) {
      Gfx_SetDisplayMode(d.mode, 1, 1);
      return d.fullScreen ? 1 : 0;
    }
    std::int32_t depth, code;
    // The 8-bit rows of kModes; the branch below turns away the empty row 24 and numbers past the
    // table, and everything else is 16-bit.
    if (d.mode == 0 || d.mode == 2 || d.mode == 4 || d.mode == 6) {
      depth = 8;
      code = 2;
    } else if (d.mode == 24 || d.mode > 33) {
      return d.fullScreen ? 1 : 0;
    } else {
      depth = 16;
      code = 1;
    }
    // The message codes are the ones Gfx_CheckDesktopDepth uses: 1 when 16 bits are needed, 2 when
    // 8 are. The display stays in full screen.
    if (Plat_GetDesktopDepth() != depth) {
      Plat_ShowErrorCode(code, nullptr, nullptr);
      return d.fullScreen ? 1 : 0;
    }
  }
  Gfx_SetDisplayMode(d.mode, d.fullScreen ? 0 : 1, 1);
  return d.fullScreen ? 1 : 0;
}

// Despite the name, this switches no mode: it sets the flag without which Gfx_ToggleFullScreen
// only reports the current state.
void Gfx_EnableModeFallback() { PlatformFlags |= plat_flags::kModeToggling; }
void Gfx_DisableModeFallback() { PlatformFlags &= ~plat_flags::kModeToggling; }
// Lifts the desktop depth test both in Gfx_InitDisplay and in Gfx_ToggleFullScreen.
void Gfx_SkipDepthCheck() { PlatformFlags |= plat_flags::kNoDepthCheck; }
void Gfx_RestoreDepthCheck() { PlatformFlags &= ~plat_flags::kNoDepthCheck; }
std::int32_t Gfx_IsRgb555() { return D().rgb555; }
std::int32_t Gfx_GetPixelMask() { return D().pixelMask; }
std::int32_t Gfx_IsDisplayUp() { return D().displayUp ? 1 : 0; }
std::int32_t Gfx_IsFullScreen() { return D().fullScreen ? 1 : 0; }
std::int32_t Gfx_GetCurrentDepth() { return D().depth; }

// Answers 0 when the depths agree, else the code of the message to show.
std::int32_t Gfx_CheckDesktopDepth(std::int32_t depth) {
  if (Plat_GetDesktopDepth() == depth) return 0;
  return depth == 16 ? 1 : 2;
}

// Opens the surfaces and answers the pixel layout: 0 for 5-6-5, 1 for 5-5-5. A desktop of the
// wrong depth gives -2, an unsupported depth or a failed open gives -1, each after its message has
// been shown.
std::int32_t Gfx_InitDisplay(os::WindowHandle window, std::int32_t width, std::int32_t height, std::int32_t depth,
                             std::int32_t buffering, std::int32_t fullScreen) {
  (void)window;
  DisplayState& d = D();
  d.rgb555 = 0;
  d.pixelMask = 0xF800;
  d.depth = depth;
  // Only a window depends on the desktop's depth; full screen skips the test.
  if (!fullScreen && (PlatformFlags & plat_flags::kNoDepthCheck) == 0) {
    std::int32_t code = Gfx_CheckDesktopDepth(depth);
    if (code != 0) {
      Plat_ShowErrorCode(code, nullptr, nullptr);
      return -2;
    }
  }
  os::Focus();
  if (depth != 16) {
    // 8-bit palette modes are not offered on this system.
    Gfx_ReleaseDisplay();
    Plat_ShowErrorCode(3, nullptr, nullptr);
    return -1;
  }
  if (fullScreen) {
    os::SetStyle(os::Style::Popup, false);
  } else {
    os::SetStyle(os::Style::Framed, false);
  }
  // A wish on the way in; os::OpenDisplay may answer with another layout, which is read back
  // below.
  os::PixelFormat fmt = os::PixelFormat::Rgb565;
  if (!os::OpenDisplay(width, height, fullScreen != 0, &fmt)) {
    ReleaseAndReport(fullScreen ? kDdErrUnsupportedMode : kDdErrGeneric);
    return -1;
  }
  os::SetFullScreen(fullScreen != 0);
  // Set only after a successful open, as locking, blitting and presenting all take this flag as
  // leave to proceed.
  d.surfacesUp = true;
  d.fullScreen = fullScreen != 0;
  d.buffering = buffering;
  if (fmt == os::PixelFormat::Rgb555) {
    d.rgb555 = 1;
    // In binary 0111 1011 1101 1110: each 5-bit colour field without its lowest bit.
    d.pixelMask = 0x7BDE;
    return 1;
  }
  return 0;
}

void Gfx_ReleaseDisplay() {
  DisplayState& d = D();
  // Lock records and the os lock go before the display is closed. Each step tests its own
  // condition, so a call with nothing open does no harm. The mode, the window geometry and the
  // screen bitmap are kept.
  d.lockedCount = 0;
  if (os::BackLocked()) os::UnlockBack();
  if (d.surfacesUp) os::CloseDisplay();
  d.surfacesUp = false;
}

// ---- surfaces ----

std::int32_t Gfx_LockBackSurface(void** pixels, std::int32_t* pitch) { return LockRecorded(kBack, pixels, pitch); }
void Gfx_UnlockBackSurface() {
  UnlockRecorded(kBack);
  // With a single surface the picture is what was drawn: show it.
  if (BackIsPrimary()) os::Present(nullptr);
}
std::int32_t Gfx_LockPrimarySurface(void** pixels, std::int32_t* pitch) {
  return LockRecorded(kPrimary, pixels, pitch);
}
// Unlike the back surface, the primary is what the viewer sees, so unlocking it presents in every
// mode.
void Gfx_UnlockPrimarySurface() {
  UnlockRecorded(kPrimary);
  if (D().surfacesUp) os::Present(nullptr);
}

// Drops every lock at once without presenting and answers how many records there were.
std::int32_t Gfx_UnlockAllSurfaces() {
  DisplayState& d = D();
  std::int32_t n = d.lockedCount;
  d.lockedCount = 0;
  if (os::BackLocked()) os::UnlockBack();
  return n;
}

std::int32_t Gfx_GetLockedSurfaceCount() { return D().lockedCount; }
std::uint64_t Gfx_GetBackSurfaceLocks() { return os::BackLockCount(); }

std::int32_t Gfx_LockSurface(std::int32_t surface, void** pixels, std::int32_t* pitch) {
  if (surface != kBack && surface != kPrimary) return -1;
  return LockRecorded(static_cast<SurfaceId>(surface), pixels, pitch);
}

void Gfx_UnlockSurface(std::int32_t surface) {
  if (surface == kPrimary) {
    Gfx_UnlockPrimarySurface();
  } else if (surface == kBack) {
    Gfx_UnlockBackSurface();
  }
}

// There is no device context on this system, so the answer is 0 and the release has nothing to
// undo.
std::intptr_t Gfx_GetBackDC() { return 0; }
std::int32_t Gfx_ReleaseBackDC(std::intptr_t) { return 0; }

// Copies one rectangle to another, scaling by nearest pixel. Both ids reach the same memory, so
// they are only checked for validity. The result is 0 or a display error number, flags and effects
// are ignored, and nothing is presented.
std::int32_t Gfx_BltRect(std::int32_t destination, const GfxRect* destinationRect, std::int32_t source,
                         const GfxRect* sourceRect, std::uint32_t, const void*) {
  DisplayState& d = D();
  if (!d.surfacesUp || (destination != kBack && destination != kPrimary) || (source != kBack && source != kPrimary)) {
    return static_cast<std::int32_t>(0x88760082u);  // invalid object
  }
  GfxRect full{0, 0, d.screenW, d.screenH};
  GfxRect dr = destinationRect ? *destinationRect : full;
  GfxRect sr = sourceRect ? *sourceRect : full;
  std::int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  std::int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return static_cast<std::int32_t>(0x88760096u);  // invalid rect
  os::Surface s;
  if (!os::LockBack(s)) return static_cast<std::int32_t>(0x887601C2u);
  // Rectangles reaching past the surface are refused and not clipped, which keeps the unchecked
  // row copies below within the memory.
  auto inside = [&s](const GfxRect& r) { return r.left >= 0 && r.top >= 0 && r.right <= s.w && r.bottom <= s.h; };
  if (!inside(dr) || !inside(sr)) {
    os::UnlockBack();
    return static_cast<std::int32_t>(0x88760096u);
  }
  // Through a copy of the source so overlapping rectangles come out right.
  std::vector<std::uint16_t> src(static_cast<std::size_t>(sw) * sh);
  for (std::int32_t y = 0; y < sh; ++y) {
    std::memcpy(&src[static_cast<std::size_t>(y) * sw],
                reinterpret_cast<std::uint8_t*>(s.pixels) + static_cast<std::size_t>(sr.top + y) * s.pitch_bytes + sr.left * 2,
                static_cast<std::size_t>(sw) * 2);
  }
  for (std::int32_t y = 0; y < dh; ++y) {
    auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(s.pixels) +
                                                 static_cast<std::size_t>(dr.top + y) * s.pitch_bytes) + dr.left;
    // Picks the source row by proportion: stretching 2 rows to 4 reads 0, 0, 1, 1. The product is
    // taken in 64 bits so that it cannot overflow.
    const std::uint16_t* from = &src[static_cast<std::size_t>(static_cast<std::int64_t>(y) * sh / dh) * sw];
    for (std::int32_t x = 0; x < dw; ++x) row[x] = from[static_cast<std::int64_t>(x) * sw / dw];
  }
  os::UnlockBack();
  return 0;
}

std::int32_t Gfx_BltSurface(std::int32_t destination, std::int32_t x, std::int32_t y, std::int32_t source,
                            const GfxRect* sourceRect, std::uint32_t flags) {
  GfxRect full{0, 0, D().screenW, D().screenH};
  GfxRect sr = sourceRect ? *sourceRect : full;
  // The target takes the source's size, so this path never scales: a source of 100 x 50 put at
  // (10, 20) fills up to (110, 70).
  GfxRect dr{x, y, x + (sr.right - sr.left), y + (sr.bottom - sr.top)};
  return Gfx_BltRect(destination, &dr, source, &sr, flags, nullptr);
}

std::int32_t Gfx_CopySurface(std::int32_t destination, std::int32_t source, std::int32_t) {
  // The back surface and the primary hold the same picture here.
  return (destination == source || D().surfacesUp) ? 0 : -1;
}

// A yes-or-no answer in the shape of a handle; it must not be used as a pointer.
std::intptr_t Gfx_GetDirectDraw() { return D().surfacesUp ? 1 : 0; }

std::int32_t Gfx_Flip() {
  DisplayState& d = D();
  // Answers 0 without presenting when flipping does not apply, so the result alone does not prove
  // that a picture was shown.
  if (!d.surfacesUp || !d.fullScreen || d.buffering != 1) return 0;
  if (os::TakeLost()) return static_cast<std::int32_t>(0x887601C2u);  // surface lost
  os::Present(nullptr);
  ++d.flips;
  return 0;
}

void Gfx_BlitToWindow() {
  DisplayState& d = D();
  // With a single surface the unlock has already shown the picture; a second present would be
  // wasted.
  if (!d.surfacesUp || BackIsPrimary()) return;
  if (!d.fullScreen || (PlatformFlags & plat_flags::kGdiMode)) {
    os::Present(nullptr);
    ++d.blits;
    return;
  }
  // The order matters: Gfx_Flip runs only when blitting is not forced and the mode has buffering
  // 1. If it succeeds it has presented and counted itself; if the surface was lost, the blit below
  // takes over.
  if ((PlatformFlags & plat_flags::kPresentByBlit) || d.buffering != 1 || Gfx_Flip() != 0) {
    os::Present(nullptr);
    ++d.blits;
  }
}

void Gfx_BlitRectToWindow(const GfxRect* rect) {
  DisplayState& d = D();
  if (!rect || !d.surfacesUp || BackIsPrimary()) return;
  std::int32_t cw = 0, ch = 0;
  Plat_GetClientSize(&cw, &ch);
  if (cw <= 0 || ch <= 0) return;
  // Client to surface scale in 16.16 fixed point. The +1 keeps the far edge inside: with a surface
  // 800 wide and a client 1600 wide the factor is 32747, so 400 maps to 199 and 1600 to 799.
  std::int64_t fx = static_cast<std::int64_t>(d.screenW) * 65536 / (cw + 1);
  std::int64_t fy = static_cast<std::int64_t>(d.screenH) * 65536 / (ch + 1);
  std::int64_t l = (rect->left * fx) >> 16, t = (rect->top * fy) >> 16;
  std::int64_t r = (rect->right * fx) >> 16, b = (rect->bottom * fy) >> 16;
  os::Rect part{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
  os::Present(&part);
  ++d.blits;
}

void Gfx_BlitRectToWindowIfRunning(const GfxRect* rect) {
  if (!Plat_IsStopping()) Gfx_BlitRectToWindow(rect);
}

std::int32_t Gfx_PresentScreenBitmap() {
  void* pixels = nullptr;
  std::int32_t pitch = 0;
  // Lock, fill, unlock, show: the unlock has to come before the blit. In single-surface full
  // screen the unlock presents and the blit returns early. Without a callback the picture already
  // in the back surface is shown again.
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return -1;
  PlatPresentFn fn = Plat_FileCallbacks().present;
  if (fn) fn(pitch, pixels);
  Gfx_UnlockBackSurface();
  Gfx_BlitToWindow();
  return 0;
}

std::int32_t Gfx_StretchScreenDib() {
  // No separate drawing path: the screen bitmap goes through the back surface, which the
  // window scales to the client size.
  DisplayState& d = D();
  if (!d.dib || !d.surfacesUp) return 0;
  void* pixels = nullptr;
  std::int32_t pitch = 0;
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return 0;
  CopyScreenBitmapToSurface(pitch, pixels);
  Gfx_UnlockBackSurface();
  os::Present(nullptr);
  // The number of lines drawn; 0 stands for failure.
  return d.screenH;
}

void Gfx_DrawPixelsDirect(const std::uint16_t* pixels, std::int32_t width, std::int32_t height, std::int32_t step,
                          std::int32_t x, std::int32_t y) {
  if (!D().surfacesUp) return;
  CopyBlockToBack(pixels, width, height, step, x, y);
  // Presented directly, because in full screen with a single surface Gfx_BlitToWindow would return
  // without showing anything.
  if (D().fullScreen) {
    os::Present(nullptr);
  } else {
    Gfx_BlitToWindow();
  }
}

void Gfx_DrawPixelsBack(const std::uint16_t* pixels, std::int32_t width, std::int32_t height, std::int32_t step,
                        std::int32_t x, std::int32_t y) {
  // Draws without showing, so it is limited to full-screen modes whose back surface is separate
  // from the visible one.
  if (!D().surfacesUp || !D().fullScreen || BackIsPrimary()) return;
  CopyBlockToBack(pixels, width, height, step, x, y);
}

void Gfx_SetGdiMode(std::int32_t on) {
  if (on) {
    // While the flag is set, Gfx_BlitToWindow presents by blit even in modes that could flip.
    PlatformFlags |= plat_flags::kGdiMode;
    Gfx_ShowFrameForGdi();
  } else {
    PlatformFlags &= ~plat_flags::kGdiMode;
  }
}

void Gfx_ShowFrameForGdi() {
  // System boxes are separate windows here and the back surface always holds the last
  // picture, so focusing the window is all that is left to do.
  if (os::HasMainWindow()) os::Focus();
}

// Neither wait blocks, so callers must not rely on them for pacing.
void Gfx_WaitVerticalBlank() {}
void Gfx_WaitVerticalBlankEnd() {}

void Gfx_GetPresentCounts(std::int32_t* flips, std::int32_t* blits) {
  if (flips) *flips = D().flips;
  if (blits) *blits = D().blits;
}

// ---- palette ----

void Gfx_SetPalette6(std::int32_t first, std::int32_t count, const std::uint8_t* triples) {
  DisplayState& d = D();
  if (!d.paletteActive || !triples) return;
  for (std::int32_t i = 0; i < count && first + i < 256; ++i) {
    // Entries below 0 are skipped but their triples still count: with first = -2, the third triple
    // goes to entry 0.
    if (first + i < 0) continue;
    // The table holds 8-bit levels and callers pass 0 to 63, so 63 is stored as 252.
    for (int c = 0; c < 3; ++c) d.palette[first + i][c] = static_cast<std::uint8_t>(triples[i * 3 + c] * 4);
  }
}
void Gfx_GetPalette6(std::int32_t first, std::int32_t count, std::uint8_t* triples) {
  DisplayState& d = D();
  if (!d.paletteActive || !triples) return;
  for (std::int32_t i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    // The inverse of the scaling in Gfx_SetPalette6: 252 comes back as 63.
    for (int c = 0; c < 3; ++c) triples[i * 3 + c] = static_cast<std::uint8_t>(d.palette[first + i][c] / 4);
  }
}
void Gfx_SetPalette8(std::int32_t first, std::int32_t count, const std::uint8_t* triples) {
  DisplayState& d = D();
  if (!d.paletteActive || !triples) return;
  for (std::int32_t i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    // Stored unscaled, so a value set here and read through Gfx_GetPalette6 loses its two lowest
    // bits: 255 reads as 63.
    for (int c = 0; c < 3; ++c) d.palette[first + i][c] = triples[i * 3 + c];
  }
}
void Gfx_GetPalette8(std::int32_t first, std::int32_t count, std::uint8_t* triples) {
  DisplayState& d = D();
  if (!d.paletteActive || !triples) return;
  for (std::int32_t i = 0; i < count && first + i < 256; ++i) {
    if (first + i < 0) continue;
    for (int c = 0; c < 3; ++c) triples[i * 3 + c] = d.palette[first + i][c];
  }
}
void Gfx_ReapplyPalette() {
  std::uint8_t p[256 * 3];
  // The round trip through 6 bits rounds each level down to a multiple of 4, so 255 becomes 252.
  // Without an active palette both calls return before touching the buffer.
  Gfx_GetPalette6(0, 256, p);
  Gfx_SetPalette6(0, 256, p);
}
void Gfx_FadePaletteOut(const std::uint8_t* palette) {
  if (!palette) return;
  std::uint8_t p[256 * 3];
  // The caller's palette must hold all 768 bytes; the fade works on a copy and leaves the original
  // alone.
  std::memcpy(p, palette, sizeof(p));
  Gfx_SetPalette6(0, 256, p);
  // 63 steps bring any 6-bit level to 0; a level of 20 is there after 20 steps and then stays.
  // There is no pause between the steps.
  for (int step = 0; step < 63; ++step) {
    for (std::uint8_t& c : p) {
      if (c > 0) --c;
    }
    Gfx_SetPalette6(0, 256, p);
  }
}
void Gfx_FadePaletteIn(const std::uint8_t* palette) {
  if (!palette) return;
  std::uint8_t p[256 * 3] = {};
  for (int step = 0; step < 63; ++step) {
    for (int i = 0; i < 256 * 3; ++i) {
      // Each level climbs by one per step until it meets its target, so 10 is reached after 10
      // steps while 63 needs all of them.
      if (p[i] + 1 <= palette[i]) ++p[i];
    }
    Gfx_SetPalette6(0, 256, p);
  }
}
void Gfx_BytesToPixels(std::uint16_t* out, const std::uint8_t* bytes, std::int32_t n) {
  // Exactly n values: the caller's buffers are not padded to a multiple of four.
  if (!out || !bytes) return;
  // Multiplying by 257 repeats the byte in both halves of the pixel: 0x12 becomes 0x1212.
  for (std::int32_t i = 0; i < n; ++i) out[i] = static_cast<std::uint16_t>(bytes[i] * 257);
}

// ---- fonts and colours ----

std::intptr_t Gfx_CreateSystemFont() { return 0; }
// Hands back the font it was given, as if the choice had been cancelled.
std::intptr_t Gfx_ChooseFont(std::intptr_t oldFont) { return oldFont; }
void Gfx_DeleteFont(std::intptr_t) {}
void Gfx_GetFontMetrics(std::intptr_t, std::int32_t* averageWidth, std::int32_t* lineHeight,
                        std::int32_t* averageWidth2) {
  // Fixed numbers for a cell of 8 x 16, whatever font is passed.
  if (averageWidth) *averageWidth = 8;
  if (lineHeight) *lineHeight = 16;
  if (averageWidth2) *averageWidth2 = 8;
}
std::uint32_t Gfx_ChooseColour(std::uint32_t colour) {
  // No colour dialog on this system: answered as cancelled.
  return colour;
}

// ---- errors ----

std::int32_t Gfx_DirectDrawErrorCode(std::uint32_t result) {
  // A plain search through the table: 0x8876024E gives 116.
  for (const DdError& e : kDdErrors) {
    if (e.result == result) return e.code;
  }
  return 121;
}

void Gfx_ReportDirectDrawError(std::uint32_t result) {
  Plat_ShowErrorCode(Gfx_DirectDrawErrorCode(result), nullptr, nullptr);
}

void Gfx_ResetDisplayForTests() {
  // The release must come before the state is overwritten, because it reads surfacesUp to know
  // whether there is a display to close. Clearing the geometry flag makes the next
  // Gfx_SetDisplayMode compute the window position afresh.
  Gfx_ReleaseDisplay();
  Gfx_FreeScreenDib();
  D() = DisplayState{};
  PlatformFlags &= ~(kGeometryComputed | plat_flags::kModeToggling | plat_flags::kNoDepthCheck |
                     plat_flags::kPresentByBlit | plat_flags::kGdiMode);
}
