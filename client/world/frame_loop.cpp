// The frame routine and frame pacing (see frame_loop.h).

#include "client/world/frame_loop.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "client/script/script_vm.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "client/shell/problem_reports.h"
#include "client/shell/startup.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/client_files.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/sound/sound.h"

namespace {

FrameCounters g_counters;

bool InFront() { return App_IsActive() != 0 && os::IsForeground(); }

std::int64_t WallSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// The music volume is set again for a while after the window comes back to the front, so the
// sound device picks it up.
void RefreshMusicVolume() {
  FrameCounters& c = g_counters;
  if (!InFront()) {
    c.focusTime = 0;
    return;
  }
  if (c.focusTime == -1) return;
  const std::int64_t now = WallSeconds();
  if (c.focusTime == 0) c.focusTime = now;
  if (now < c.focusTime) return;
  if (now >= c.focusTime + 5) c.focusTime = -1;
  const std::int32_t v = Snd_GetMusicVolume();
  if (c.focusTime == -1 || now >= c.focusTime + 2) {
    Snd_SetMusicVolume(v);
  } else {
    Snd_SetMusicVolume((v + 5) % 256);
    Snd_SetMusicVolume(v);
  }
}

void Present() {
  Gfx_RenderDrawListScreen();
  void* pixels = nullptr;
  std::int32_t pitch = 0;
  if (Gfx_LockBackSurface(&pixels, &pitch) != -1 && pixels != nullptr) {
    Gfx_SetRenderTarget(pixels, pitch);
    // The back surface keeps the last frame: the ground it shows is painted again only where
    // something stood on it, while nothing else has locked the surface since.
    Gfx_SetRenderTargetMark(Gfx_GetBackSurfaceLocks());
    Gfx_RenderDrawListAlt();
    Gfx_UnlockBackSurface();
    Gfx_BlitToWindow();
  } else if (Gfx_LockPrimarySurface(&pixels, &pitch) != -1 && pixels != nullptr) {
    Gfx_SetRenderTarget(pixels, pitch);
    Gfx_RenderDrawListAlt();
    Gfx_UnlockPrimarySurface();
  }
}

}  // namespace

void World_FrameStart() {
  FrameCounters& c = g_counters;
  c.framesThisSecond = c.drawnThisSecond = c.framesPerSecond = c.drawnPerSecond = 0;
  c.secondStart = Plat_GetTicks();
  c.rateClass = 20;
  World_SetFrameCallback(World_Frame);
  World_Frame();
}

void World_InitFrameState() { World_FrameStart(); }

void World_Frame() {
  FrameCounters& c = g_counters;
  Win_View_ClearScroll();
  Win_Util_AdvancePulse();
  App_UpdateInput();
  Gfx_StepScreenEffect();
  Obj_ClearPriorityRects();

  Gfx_ResetDrawList();
  Shape_PreloadQueued();

  ++c.framesThisSecond;
  if (c.frameDrawn == 1) ++c.drawnThisSecond;
  const std::uint32_t now = Plat_GetTicks();
  if (now - c.secondStart >= 1000) {
    c.framesPerSecond = c.framesThisSecond;
    c.drawnPerSecond = c.drawnThisSecond;
    c.secondStart = now;
    c.framesThisSecond = c.drawnThisSecond = 0;
    c.rateClass = c.drawnPerSecond >= 20 ? 20 : c.drawnPerSecond >= 10 ? 10 : c.drawnPerSecond >= 5 ? 5 : 1;
  }

  if (DevFlags & 1u) {
    char line[64];
    std::snprintf(line, sizeof line, "FPS = %d / %d / %d", c.framesPerSecond, c.drawnPerSecond, Plat_GetCurrentFps());
    int originX = 0, originY = 0;
    Gfx_GetViewOrigin(&originX, &originY);
    Text_Draw(0, 0x40000000u, originX + 2, originY + 56, line, 400, 0, 0, 0, 300000, 300000, 1);
  }

  Shape_ResetDrawCounter();
  Hud_PumpNoticeQueue();
  Hud_PumpCharacterNoticeQueue();
  Win_View_StepShake();

  const std::int32_t draw = Obj_RunFrame(0, Script_StepAllRuns);
  Gfx_UpdateFade();
  if (draw) World_Tick();

  // A Print Screen waits for a frame that was drawn and shown: a pass that drew nothing, or
  // one the frame pacing did not show, leaves no finished frame to shoot.
  static bool shotWanted = false;
  if (g_InputState.keys & input_keys::kPrintScreenReleased) shotWanted = true;
  if (shotWanted && draw && c.frameDrawn == 1) {
    shotWanted = false;
    if (Win_Util_TakeScreenshot(g_Startup.snapBase)) {
      Win_Chat_AddFormattedLine(0x80000000u, 0, nullptr, 9, Win_Util_LastShotName());
    }
  }

  Win_View_ApplyScroll();
  Snd_UpdateMusicFade();
}

void World_Tick() {
  FrameCounters& c = g_counters;
  RefreshMusicVolume();
  c.frameDrawn = 0;
  if (!Plat_FrameTimer(12)) return;
  c.frameDrawn = 1;
  if (InFront()) {
    os::SleepMs(1);
  } else if ((DevFlags & 2u) && !App_IsFullScreen()) {
    os::SleepMs(10);
  } else {
    os::SleepMs(80);
    return;
  }
  Present();
}

std::int32_t World_GetRateClass() { return g_counters.rateClass; }
const FrameCounters& World_GetFrameCounters() { return g_counters; }
void World_ResetFrameCountersForTest() { g_counters = FrameCounters{}; }
