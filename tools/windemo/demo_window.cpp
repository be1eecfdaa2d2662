#include "tools/windemo/demo_window.h"

#include <cstdio>

#include "client/shell/main_window.h"
#include "engine/display/display.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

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
