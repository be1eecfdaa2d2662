/*
 * Shared building blocks for pre-game windows: centred windows, two-frame buttons, and drawing of
 * shapes, dark boxes, fitted text and button captions. Shapes are given by file name and looked up
 * at each call, and a missing one yields size 0 or draws nothing instead of failing. Caption
 * relies on HotFace to paint the highlight and to report whether it did, which then decides the
 * text's colour and fade.
 */
#include "client/pregame/pregame_kit.h"

#include <algorithm>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/text_helpers.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace pregamekit {

namespace {
std::int32_t ScreenW() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return w;
}
std::int32_t ScreenH() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return h;
}
constexpr std::uint32_t kHalfTransparent = 0x10000000u;
}  // namespace

// Left edge of a centred 1024-wide design: 128 on a 1280-wide screen. Narrower screens get 0
// rather than a negative origin.
std::int32_t OriginX() { return std::max(0, (ScreenW() - 1024) / 2); }
std::int32_t OriginY() { return std::max(0, (ScreenH() - 768) / 2); }

// An unknown name gives false with both sizes 0, so callers may use the sizes without testing the
// result.
bool ShapeSize(const char* file, std::int32_t* width, std::int32_t* height) {
  *width = *height = 0;
  const ShapeId id = Shape_LookupName(file);
  std::int32_t hx = 0, hy = 0;
  return id >= 0 && Shape_GetInfo(id, &hx, &hy, width, height) != 0;
}

SceneObject* CentredWindow(const char* frame, std::int32_t plane, void (*process)(SceneObject*, std::int32_t),
                           bool drawFrame) {
  std::int32_t w = 0, h = 0;
  ShapeSize(frame, &w, &h);
  SceneObject* window = Menu_CreateWindow((ScreenW() - w) / 2, (ScreenH() - h) / 2, plane, process);
  if (window == nullptr) return nullptr;
  // The hit box is relative to the window and as large as the frame. An unknown frame leaves it
  // empty, with the window's corner at the screen's centre.
  window->collideX1 = window->collideY1 = 0;
  window->collideX2 = w;
  window->collideY2 = h;
  // With -1 the window carries no shape of its own, for callers whose draw pass paints the frame
  // itself.
  window->shapeId = drawFrame ? Shape_LookupName(frame) : -1;
  return window;
}

SceneObject* AddButton(SceneObject* owner, const char* shape, std::int32_t x, std::int32_t y, std::int32_t id,
                       void (*callback)(SceneObject*, std::int32_t, std::int32_t)) {
  ButtonDesc d;
  d.owner = owner;
  d.x = x;
  d.y = y;
  d.id = id;
  const std::int32_t s = Shape_LookupName(shape);
  // A missing shape still makes a button, with -1 as its shape.
  d.shape = s >= 0 ? s : -1;
  d.frames = 2;
  d.soundId = 4;
  d.callback = callback;
  return Menu_AddButton(d);
}

void DrawShape(const char* file, std::int32_t x, std::int32_t y, std::int32_t plane) {
  const ShapeId id = Shape_LookupName(file);
  if (id >= 0) Gfx_DrawShape(0, x, y, id, plane, 0);
}

void DarkBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane) {
  // Empty or reversed boxes are dropped here, so callers can subtract margins without checking the
  // size first.
  if (x2 <= x1 || y2 <= y1) return;
  Native_DrawSprite(kDarkBoxFlags, 0, 0, -1, plane, kDarkBoxEffect, 0, 0, x1, y1, x2, y2);
}

void TextIn(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
            std::int32_t plane, std::uint32_t colour, bool centred) {
  if (text == nullptr || text[0] == '\0') return;
  // A text wider than its box is broken into lines of the box's width: its first line stays
  // where the one line would be and the others follow below, as far as the box allows (one
  // clipped line would lose the rest of a hint).
  char wrapped[1024] = {};
  std::int32_t lines = 1;
  const std::int32_t cell = Text_CharsWidth(cls, 1, nullptr);
  // Wrapping counts characters, not pixels: a box 55 wide with cells of 8 gives lines of 6. The
  // test for a positive cell also guards that division.
  if (cell > 0 && Text_MeasureWidth(text, cls, 0) > w) {
    Win_Util_WrapText(wrapped, text, w / cell, static_cast<std::int32_t>(sizeof wrapped), 0);
    text = wrapped;
    Text_MeasureLines(text, cls, 0, &lines);
  }
  // Centres the first line, but moves it up when the lines below need the room, and never above y.
  // With h 40 and a line height of 12, one line starts at y + 14 and three start at y + 4; if they
  // still don't fit, the clip box cuts the rest.
  const std::int32_t ty =
      y + std::max(0, std::min((h - Text_LineHeight(cls)) / 2, h - Text_LineHeight(cls) * std::max(1, lines)));
  if (centred)
    Text_DrawCentered(cls, 0, x, ty, text, plane, 0, x, y, x + w, y + h, colour, w);
  else
    Text_Draw(cls, 0, x, ty, text, plane, 0, x, y, x + w, y + h, colour);
}

// Paints the highlight only on an active button under the cursor. The result tells the caller
// whether it was painted.
bool HotFace(SceneObject* button, bool over) {
  if (button == nullptr || !over || !Obj_IsActive(button)) return false;
  constexpr std::uint32_t kHotFace = 0x10A4;  // RGB565 of (16, 20, 32)
  Menu_FillBox(button->x + 3, button->y + 3, button->x + button->collideX2 - 3, button->y + button->collideY2 - 3,
               button->plane, kHotFace, kFillSolid);
  return true;
}

void Caption(SceneObject* button, std::int32_t textId, std::int32_t cls) {
  if (button == nullptr) return;
  // HotFace fills the button's face, so it has to run before the text is drawn.
  const bool hot = HotFace(button, Menu_IsHot(button) != 0);
  const bool down = Menu_IsPressedOrInactive(button) != 0;
  // `down` covers pressed and inactive alike. A pressed button under the cursor keeps its bright
  // text and only shifts by 2 pixels, while an inactive one is never hot and so is dimmed as well.
  const bool dim = down && !hot;
  const std::int32_t y = button->y + (button->collideY2 - Text_LineHeight(cls)) / 2 + (down ? 2 : 0);
  // Each caption keeps to its own button: two buttons side by side show two captions, never one
  // line running from the first into the second.
  Text_DrawCenteredFaded(cls, dim ? kHalfTransparent : 0, button->x, y, Text_GetName(textId), button->plane, 0,
                         button->x, button->y, button->x + button->collideX2, button->y + button->collideY2,
                         hot ? 2 : 9, button->collideX2, dim ? 8 : 16);
}

}  // namespace pregamekit
