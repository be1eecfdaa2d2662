// The start screen (see start_screen.h).
//
// The agreement (start_agreement.cpp) and the logos share one loop: a picture in a dynamic
// shape slot fades in over black by one level every 2 frames, holds, fades out, and 40 black
// frames follow. The agreement's window runs in the engine's object pass; the logos have no
// objects of their own.

#include "client/world/start_screen.h"

#include <functional>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/world/client_files.h"
#include "client/world/frame_loop.h"
#include "client/world/level_pictures.h"
#include "client/world/scene_runner.h"
#include "client/world/start_screen_loop.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/resource/shape_bank.h"
#include "engine/sound/sound.h"

namespace {

constexpr std::int32_t kStartScreenPlane = 380;
constexpr std::int32_t kStartScreenOverlayPlane = 399;
constexpr std::int32_t kStepFrames = 2;
constexpr std::int32_t kTailFrames = 40;
constexpr std::uint32_t kStartScreenRemakePictures = 0x200000u;
constexpr std::uint32_t kHoldKeys =
    input_keys::kEsc | input_keys::kEnter | input_keys::kSpace | input_keys::kKeypad0;

}  // namespace

namespace start_screen {

State& Shared() {
  static State state;
  return state;
}

// Test-only: QV_TEST_START_SHOWN=1 counts the start screen as shown, so window tests that
// drive the login window start there.
void ApplyTestSwitch() {
  static bool read = false;
  if (read) return;
  read = true;
  const char* v = std::getenv("QV_TEST_START_SHOWN");
  if (v != nullptr && v[0] == '1') World_SetStartScreenShown(true);
}

bool Ending() { return Plat_IsStopping() != 0 || (ClientStateFlags & client_state::kQuit) != 0; }

void Picture::Draw() const {
    const ShapeImage* image = Shape_GetData(slot);
    std::int32_t ox = 0, oy = 0;
    Gfx_GetViewOrigin(&ox, &oy);
    std::int32_t sw = 0, sh = 0;
    Gfx_GetScreenSize(&sw, &sh);
    if (image != nullptr) {
      DrawCommand r;
      r.flags = (solid ? 0u : kDrawLevel) | (place.zoomed ? kDrawZoom : 0u);
      r.x = ox + place.x;
      r.y = oy + place.y;
      r.plane = kStartScreenPlane;
      r.zoomX = place.zoomX;
      r.zoomY = place.zoomY;
      r.colour = solid ? 0u : static_cast<std::uint32_t>(level);
      r.shape = image;
      Gfx_AddDrawCommand(&r);
    }
    if (!solid) {
      DrawCommand black;
      black.flags = kDrawShadow | kDrawLevel | kDrawOwnClip;
      black.x = ox;
      black.y = oy;
      black.plane = kStartScreenOverlayPlane;
      black.clipX1 = ox;
      black.clipY1 = oy;
      black.clipX2 = ox + sw;
      black.clipY2 = oy + sh;
      black.colour = static_cast<std::uint32_t>(16 - level) << 16;
      black.shape = Shape_GetScreenWhite();
      Gfx_AddDrawCommand(&black);
    }
}

}  // namespace start_screen

namespace {

using start_screen::Ending;
using start_screen::Picture;
using start_screen::Shared;


// One frame's common part: the engine's input and, for the agreement, the object pass; true
// when the loop must end. A logo runs no objects: the login window scene 0 opened before the
// logos waits under them unseen and untouched, and the frame is shown whenever the shape
// loading allows one.
bool BeginFrame(bool runObjects, std::int32_t* draw) {
  Win_View_ClearScroll();
  Plat_PumpMessages();
  Plat_UpdateKeyStates();
  if (Ending()) return true;
  App_UpdateInput();
  // The sequence reads the input as the frame began: windows of the object pass may take keys
  // out of the word.
  Shared().keys = g_InputState.keys;
  Shared().mouse = g_InputState.mouse;
  Gfx_ResetDrawList();
  *draw = runObjects ? Obj_RunFrame(0, Script_StepAllRuns) : Obj_FrameLoadStatus();
  return false;
}

void EndFrame(std::int32_t draw) {
  if (draw) World_Tick();
  Snd_UpdateMusicFade();
  World_RunPassHook();
}

// The fade and hold sequence; `holdDone` says when phase 2 ends (it answers after the frame's
// pass), `onFadedOut` runs once when phase 3 reaches 0.
void RunFrames(Picture& pic, const std::function<bool()>& holdDone, const std::function<void()>& onFadedOut) {
  Shared().trace.clear();
  Shared().showing = pic.number;
  struct Done {
    ~Done() { Shared().showing = 0; }
  } done;
  std::int32_t phase = 0, wait = 0;
  while (true) {
    std::int32_t draw = 0;
    if (BeginFrame(pic.number < 0, &draw)) return;
    if (ClientStateFlags & kStartScreenRemakePictures) World_LoadSplashPicture(pic.number, pic.slot, nullptr, nullptr);
    Shared().trace += static_cast<char>('0' + phase);
    switch (phase) {
      case 0:
        Win_View_ApplyScroll();
        Gfx_StopFade();
        pic.level = 0;
        pic.solid = false;
        wait = kStepFrames;
        phase = 1;
        break;
      case 1:
        if (--wait <= 0) {
          wait = kStepFrames;
          if (++pic.level >= 16) {
            pic.level = 16;
            pic.solid = true;
            phase = 2;
          }
        }
        break;
      case 2:
        if (holdDone()) {
          pic.solid = false;
          wait = kStepFrames;
          phase = 3;
        }
        break;
      case 3:
        if (--wait <= 0) {
          wait = kStepFrames;
          if (--pic.level <= 0) {
            pic.level = 0;
            onFadedOut();
            wait = kTailFrames;
            phase = 4;
          }
        }
        break;
      default:
        if (--wait <= 0) {
          pic.Draw();
          EndFrame(draw);
          return;
        }
        break;
    }
    pic.Draw();
    EndFrame(draw);
  }
}


}  // namespace

namespace start_screen {
void RunSequence(Picture& pic, const std::function<bool()>& holdDone, const std::function<void()>& onFadedOut) {
  RunFrames(pic, holdDone, onFadedOut);
}

bool OpenAgreementPicture(Picture& pic) {
  constexpr std::int32_t kPointerDefinition = 100;
  pic.number = -1;
  pic.slot = Shape_FindFreeSlots(1);
  if (pic.slot <= 0 || !World_LoadSplashPicture(-1, pic.slot, &pic.width, &pic.height)) return false;
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  pic.place = World_PlaceSplash(pic.width, pic.height, sw, sh, true);
  Plat_SetFrameRate(60);
  Obj_Create(0, 0, kPointerDefinition, 0);
  return true;
}

void CloseAgreementPicture(Picture& pic) {
  if (pic.slot > 0) Shape_FreeSlots(pic.slot, 1);
  // The pool reset takes the pointer, and the window manager's engine object with it: the next
  // window shown makes that anew.
  Obj_ResetPool();
}
}  // namespace start_screen

SplashPlacement World_PlaceSplash(std::int32_t width, std::int32_t height, std::int32_t screenWidth,
                                  std::int32_t screenHeight, bool agreement) {
  SplashPlacement p;
  const bool sameSize = width == screenWidth && height == screenHeight;
  const bool zoom = agreement ? !sameSize : !(sameSize || (screenWidth <= 1280 && screenHeight <= 768));
  if (!zoom) {
    p.x = (screenWidth - width) / 2;
    p.y = (screenHeight - height) / 2;
    return p;
  }
  const std::int64_t w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  p.zoomed = true;
  p.zoomX = static_cast<std::int32_t>((static_cast<std::int64_t>(screenWidth + 1) * 65536) / w);
  p.zoomY = static_cast<std::int32_t>((static_cast<std::int64_t>(screenHeight + 1) * 65536) / h);
  return p;
}

std::int32_t World_LoadSplashPicture(std::int32_t picture, std::int32_t slot, std::int32_t* width,
                                     std::int32_t* height) {
  if (slot <= 0) return 0;
  char name[32];
  if (picture < 0)
    std::snprintf(name, sizeof name, "SPL\\user_law.jpg");
  else
    std::snprintf(name, sizeof name, "SPL\\MARK%04d.JPG", picture % 10000);
  // The picture loader decodes at the display brightness into the slot's blank canvas.
  if (World_LoadPicture(name, slot) != slot) return 0;
  std::int32_t w = 0, h = 0;
  World_GetLastPicture(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return 1;
}

void World_CleanLawText(char* text) {
  if (text != nullptr) Text_ConvertLineBreaks(text);
}

void World_ShowLogoPicture(std::int32_t number, std::int32_t holdFrames) {
  Picture pic;
  pic.number = number;
  pic.slot = Shape_FindFreeSlots(1);
  if (pic.slot <= 0) return;
  if (!World_LoadSplashPicture(number, pic.slot, &pic.width, &pic.height)) {
    Shape_FreeSlots(pic.slot, 1);
    return;
  }
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  pic.place = World_PlaceSplash(pic.width, pic.height, sw, sh, false);
  Plat_SetFrameRate(60);
  std::int32_t left = holdFrames;
  start_screen::RunSequence(
      pic,
      [&] {
        const bool cut = (Shared().keys & kHoldKeys) != 0 || (Shared().mouse & 0xFFFFu) != 0;
        return cut || --left <= 1;
      },
      [] {});
  Shape_FreeSlots(pic.slot, 1);
}

void World_ShowFirstLogo(std::int32_t holdFrames) {
  start_screen::ApplyTestSwitch();
  if (Shared().firstLogoShown) return;
  Shared().firstLogoShown = true;
  World_ShowLogoPicture(3, holdFrames);
}

void World_ShowSecondLogo(std::int32_t holdFrames) {
  start_screen::ApplyTestSwitch();
  if (Shared().secondLogoShown) return;
  Shared().secondLogoShown = true;
  World_ShowLogoPicture(1, holdFrames);
}

void World_SetStartScreenShown(bool shown) {
  Shared().agreementShown = Shared().firstLogoShown = Shared().secondLogoShown = shown;
}

const char* World_GetStartScreenTrace() { return Shared().trace.c_str(); }
std::int32_t World_GetStartScreenPicture() { return Shared().showing; }
bool World_IsStartScreenOver() {
  const start_screen::State& s = Shared();
  return s.agreementShown && s.firstLogoShown && s.secondLogoShown && s.showing == 0;
}
