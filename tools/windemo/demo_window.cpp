/*
 * Brings up the main window for the demo tools and draws single frames of the scene objects into
 * it. DemoOpenWindow settles the resolution before the window is created and starts the platform
 * and the display after it. DemoDrawObjectFrame takes its size from the screen size set there, so
 * it comes second.
 */
#include "tools/windemo/demo_window.h"

#include <cstdio>
#include <cstring>

#include "client/shell/main_window.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "tools/windemo/screen_png.h"

int32_t DemoOpenWindow(const char* tool, int32_t resolutionIndex, bool fullScreen, void (*afterCreate)(),
                       int32_t* width, int32_t* height) {
  Plat_SetRunInBackground();
  App_SetSavedResolutionIndex(resolutionIndex);
  App_ResolutionFromIndex(resolutionIndex);
  App_SetFullScreen(fullScreen ? 1 : 0);
  if (!App_CreateMainWindow()) {
    std::fprintf(stderr, "%s: no window\n", tool);
    return -1;
  }
  if (afterCreate) afterCreate();
  // Read back from the created window, so that the screen, the platform and the caller all get the
  // same size.
  int32_t w = 0, h = 0;
  App_GetWindowSize(&w, &h);
  Gfx_SetScreenSize(w, h);
  Plat_Init(App_GetMainWindow(), w, h, 2);
  Gfx_SkipDepthCheck();
  Gfx_EnableModeFallback();
  Plat_AllowClose();
  App_SetPaintRefresh();
  int32_t r = App_SetDisplayMode();
  if (r < 0) {
    std::fprintf(stderr, "%s: display mode failed (%d)\n", tool, r);
    return -1;
  }
  App_SetPixelFormatWord(r);
  *width = w;
  *height = h;
  return r;
}

bool DemoDrawObjectFrame(const std::string& shot) {
  void* pixels = nullptr;
  int32_t pitch = 0, w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return false;
  // Rows are `pitch` bytes apart, which can be more than the w * 2 bytes cleared in each.
  for (int32_t y = 0; y < h; ++y)
    std::memset(static_cast<uint8_t*>(pixels) + y * pitch, 0, static_cast<size_t>(w) * 2);
  Gfx_ResetDrawList();
  Obj_RunFrame(0, nullptr);
  Gfx_SetRenderTarget(static_cast<uint16_t*>(pixels), pitch);
  Gfx_RenderDrawListTo();
  // The screenshot is taken under the lock, while `pixels` is valid; if it fails, the frame is
  // still unlocked and shown.
  bool ok = true;
  if (!shot.empty())
    ok = screenpng::WriteScreen(shot, static_cast<uint16_t*>(pixels), pitch, w, h, Gfx_IsRgb555() != 0);
  Gfx_UnlockBackSurface();
  Gfx_BlitToWindow();
  return ok;
}
