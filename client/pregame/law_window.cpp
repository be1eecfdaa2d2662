// The user-agreement window and the picture surfaces (see law_window.h).

#include "client/pregame/law_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/pregame/pregame_kit.h"
#include "client/shell/boot_services.h"
#include "client/shell/input_state.h"
#include "client/shell/main_window.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/hud_objects.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"

using namespace pregamekit;

namespace {

// Asks the player to accept a scrolled text and, apart from that, keeps ten canvases of one size
// for 16-bit pictures. The agreement's state sits in g_law: Login_ShowLawWindow fills it, the
// scroll bar moves its scroll position and the destroy step empties it. A button leaves its id in
// the window's pressed word, and Login_LawWindowProc turns that id or a key into the caller's
// result before the window slides out. The canvases are reserved together by the first successful
// Login_GetPictureSurface call, and Login_SetPictureSurface then fills one by its shape number.
constexpr const char* kFrame = "Shape\\Menu\\userLawBG.SHP";
constexpr std::int32_t kPlane = 396;
// Thirteen lines of 18 pixels take 234 of the 239 pixels between 72 and 311; a fourteenth would be
// cut.
constexpr std::int32_t kPage = 13;
constexpr std::int32_t kLinePitch = 18;
// The text's clip runs from 72 to 311; the bar beside it spans that height with its two arrows
// (the kit's bars take their track as the height less 28).
constexpr std::int32_t kBarTrack = 311 - 72 - 28;
constexpr std::int32_t kSurfaces = 10;

// result and text point into the caller's memory and are not copied, so both must stay valid while
// the window is open.
struct Law {
  ObjectHandle window = 0;
  std::int32_t* result = nullptr;
  const char* text = nullptr;
  std::int32_t scroll = 0;
  std::int32_t lines = 0;
  ObjectHandle bar = 0;
};
Law g_law;

ShapeId g_firstSurface = 0;

SceneObject* Obj(ObjectHandle h) { return h != 0 ? Hud_FromHandle(h) : nullptr; }

// Clears the state without checking which window ended, so an old window has to be gone before the
// state of a new one is filled in.
void EndLaw(SceneObject*) { g_law = Law{}; }

void Answer(std::int32_t pressed) {
  if (g_law.result != nullptr) *g_law.result = pressed == 1 ? 1 : 0;
}

void Draw(SceneObject* w) {
  TextIn(0, w->x + 26, w->y + 23, 412, 46, Text_GetName(20715), kPlane, 9, true);
  if (g_law.text == nullptr) return;
  // Scrolling moves the whole text up by full lines and the clip hides the rest: at scroll 3 the
  // text starts 54 pixels above the clip's top.
  const std::int32_t y = w->y + 72 - kLinePitch * g_law.scroll;
  Text_Draw(1, 0, w->x + 36, y, g_law.text, kPlane, 2, w->x + 31, w->y + 72, w->x + 420, w->y + 311, 9);
}

}  // namespace

SceneObject* Login_ShowLawWindow(std::int32_t* result, const char* text) {
  if (result == nullptr || text == nullptr) return nullptr;
  if (SceneObject* open = Obj(g_law.window)) Menu_DestroyWindow(open);
  SceneObject* w = CentredWindow(kFrame, kPlane, &Login_LawWindowProc, true);
  if (w == nullptr) return nullptr;
  g_law = Law{};
  g_law.window = Hud_GetHandle(w);
  g_law.result = result;
  g_law.text = text;
  Menu_SetDestroyStep(w, &EndLaw);
  AddButton(w, "Shape\\Menu\\Btn11_1.SHP", 140, 315, 1, &Login_LawButtonCallback);
  AddButton(w, "Shape\\Menu\\Btn11_1.SHP", 250, 315, 2, &Login_LawButtonCallback);
  std::int32_t lines = 0;
  Text_MeasureLines(text, 1, 0, &lines);
  g_law.lines = lines;
  // The bar is given the address of g_law.scroll, which stays good because g_law is static and is
  // reset in place.
  SceneObject* bar = Menu_AddScrollBar(w, 1, lines, kPage, &g_law.scroll, kBarTrack, 0, 16, 425, 72);
  g_law.bar = bar != nullptr ? Obj_GetHandle(bar) : 0;
  if (bar != nullptr) Obj_SetScroll(bar, lines, 0, kPage, 1, 0);
  Obj_SetActive(w, 0);
  return w;
}

void Login_LawWindowProc(SceneObject* w, std::int32_t flags) {
  if (w == nullptr) return;
  if (flags == -1) {
    Draw(w);
    return;
  }
  if (w->stateFlags & kObjFirstFrame) {
    w->stateFlags &= ~kObjFirstFrame;
    w->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(w, 0);
  if (SceneObject* bar = g_law.bar != 0 ? Obj_FromHandle(g_law.bar) : nullptr) Obj_ScrollByInput(bar, -1);
  ElementView view(w);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(w, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(w, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active: {
      // The player answers: agree with button 1 or Enter, decline with button 2 or Escape. The
      // window never answers for the player.
      const std::int32_t key = App_GetFrameKey() & 0xFF;
      std::int32_t pressed = 0;
      // In this state an inactive window means that a button was pressed, and its id goes before a
      // key of the same frame. An id other than 1 or 2 only makes the window active again.
      if (!Obj_IsActive(w)) pressed = view.pressed();
      else if (key == 13) pressed = 1;
      else if (key == 27) pressed = 2;
      view.pressed() = 0;
      if (pressed == 1 || pressed == 2) {
        Answer(pressed);
        view.lifeState() = MenuWindow_Closing;
      } else {
        Obj_SetActive(w, 1);
      }
      break;
    }
    case MenuWindow_Closing:
      if (Menu_SlideOut(w)) view.lifeState() = MenuWindow_Destroy;
      break;
    case MenuWindow_Destroy:
      Menu_DestroyWindow(w);
      // The window is gone by now, so the hit rectangle below must not be added for it.
      return;
    default:
      break;
  }
  Obj_AddHitRect(w);
}

void Login_LawButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Caption(button, id == 1 ? 20713 : 20714, 1);
    return;
  }
  Menu_StorePressedId(button, event, id);
}

void Login_DestroyLawWindow(SceneObject* window) {
  if (window != nullptr) Menu_DestroyWindow(window);
}

SceneObject* Login_GetLawScrollBar() { return g_law.bar != 0 ? Obj_FromHandle(g_law.bar) : nullptr; }
std::int32_t Login_GetLawLineCount() { return g_law.lines; }
// Counts only once the window is in its Active state. An earlier press is lost: Show makes the
// window active again, and the next update clears the id unread.
void Login_PressLawButton(std::int32_t id) {
  if (SceneObject* w = Obj(g_law.window)) {
    ElementView(w).pressed() = id;
    Obj_SetActive(w, 0);
  }
}

std::int32_t Login_GetPictureSurface(std::int32_t n, std::int32_t width, std::int32_t height) {
  if (n < 1 || n > kSurfaces) return 0;
  // The first slot is remembered only after all ten canvases exist, so a failed call returns 0 and
  // a later one tries again. Once it is set, width and height are ignored. With a first slot of
  // 200, surface 3 is shape 202.
  if (g_firstSurface == 0) {
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return 0;
    const ShapeId first = Shape_FindFreeSlots(kSurfaces);
    if (first <= 0) return 0;
    for (std::int32_t i = 0; i < kSurfaces; ++i)
      if (Shape_CreateCanvas(nullptr, width, height, 0, first + i) == nullptr) return 0;
    g_firstSurface = first;
  }
  return g_firstSurface + n - 1;
}

void Login_SetPictureSurface(std::int32_t shape, const std::uint16_t* pixels, std::int32_t width,
                             std::int32_t height) {
  if (shape <= 0 || pixels == nullptr || width <= 0 || height <= 0) return;
  ShapeImage* image = Shape_Get(shape);
  std::uint16_t* rows = image != nullptr ? Shape_GetPixels(image) : nullptr;
  if (rows == nullptr) return;
  // Never more than the canvas holds.
  const std::int32_t w = std::min(width, image->width), h = std::min(height, image->height);
  // Copied row by row because source and canvas may differ in width; each side steps by its own.
  for (std::int32_t y = 0; y < h; ++y)
    std::memcpy(rows + static_cast<std::size_t>(y) * image->width, pixels + static_cast<std::size_t>(y) * width,
                static_cast<std::size_t>(w) * 2);
  const std::int32_t brightness = Win_Util_GetBrightness();
  for (std::int32_t y = 0; y < h; ++y) {
    std::uint16_t* row = rows + static_cast<std::size_t>(y) * image->width;
    if (brightness != 180)
      if (const std::uint16_t* table = Gfx_GetColorTable()) Gfx_MapPixels16(row, row, w, 1, table);
    // Red and green move down one bit, the mask drops green's lowest bit and blue stays: 0x07E0,
    // full green, becomes 0x03E0.
    if (App_GetPixelFormatWord() & 1)
      for (std::int32_t x = 0; x < w; ++x)
        row[x] = static_cast<std::uint16_t>(((row[x] >> 1) & 0x7FE0) | (row[x] & 0x1F));
  }
}

void Login_ForgetPictureSurfaces() { g_firstSurface = 0; }
