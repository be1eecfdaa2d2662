// Drawing vocabulary of the C-style windows (see menu_draw.h).

#include "client/menu/kit/menu_draw.h"

#include "client/menu/kit/menu_neighbours.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/item_table.h"
#include "client/world/status_bar.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Added whenever a caller passes a real clip rectangle. Calls that leave this bit out pass zeros
// for the rectangle. Both fill kinds in the header already contain the bit, so Menu_FillBox does
// not add it.
constexpr std::uint32_t kMenuDrawOwnClip = 0x01000000u;

// A name the bank does not know gives null. Menu_QueueShape drops null shapes, so callers here may
// pass the result straight on without a test.
const ShapeImage* NamedShape(const char* file) {
  const ShapeId id = Shape_LookupName(file);
  return id < 0 ? nullptr : Shape_GetData(id);
}

std::int32_t LineHeight(std::int32_t font) { return font == 0 ? 20 : 16; }

}  // namespace

void Menu_QueueShape(const ShapeImage* shape, std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t plane,
                     std::int32_t cx1, std::int32_t cy1, std::int32_t cx2, std::int32_t cy2, std::uint32_t colour) {
  // The one place that absorbs missing decoration. The frame pieces, digits and selection frame
  // all rely on it instead of testing their shapes.
  if (shape == nullptr) return;
  DrawCommand r;
  r.flags = flags;
  r.x = x;
  r.y = y;
  r.plane = plane;
  r.clipX1 = cx1;
  r.clipY1 = cy1;
  r.clipX2 = cx2;
  r.clipY2 = cy2;
  r.colour = colour;
  r.shape = shape;
  Gfx_AddDrawCommand(&r);
}

// Counts the '#' separators and starts from 1, so a null or empty text still counts as one line.
// "ab#cd" gives 2, and "ab#" also gives 2.
std::int32_t Menu_CountTextLines(const char* text) {
  std::int32_t lines = 1;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
    // The test of p[1] stops a lone lead byte at the end of the text from stepping over the
    // terminator. For a whole pair, this step and the loop's own step together pass both bytes.
    if (*p >= 0x81 && *p <= 0xFE && p[1] != 0) {
      ++p;  // a double-byte character may hold '#' as its second byte
      continue;
    }
    if (*p == '#') ++lines;
  }
  return lines;
}

void Menu_DrawText(SceneObject* element, const char* text, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, std::int32_t font, std::uint32_t flags, std::uint32_t colour,
                   std::int32_t lineGap, std::int32_t horizontal, std::int32_t vertical, std::int32_t brightness) {
  if (element == nullptr || text == nullptr) return;
  const std::int32_t bx = element->x + x, by = element->y + y;
  std::int32_t ty;
  // The flag wins over `vertical`: with 0x20000000 set, even a bottom request (5) starts at the
  // top of the box.
  if ((flags & 0x20000000u) || vertical == 3) {
    ty = by;
  } else if (vertical == 5) {
    const std::int32_t n = Menu_CountTextLines(text);
    // The gap lies only between lines, hence n - 1 of them. Two lines of font 0 with gap 4 in a
    // box 100 high start at by + 100 - 40 - 4 = by + 56. A text taller than the box gets a start
    // above it.
    ty = by + height - n * LineHeight(font) - (n - 1) * lineGap;
  } else {
    ty = Text_CenterY(by, text, font, height, lineGap);
  }
  const std::int32_t plane = element->plane;
  // Here 0x20000000 asks for the top of the box; handed on, the text drawer would read it as
  // "drop the line breaks" and a text of many lines would show as one cut line.
  flags &= ~0x20000000u;
  if (horizontal == 2) {
    // This path passes on no clip box, line gap or brightness. For right-aligned text the gap
    // therefore matters only through ty, and brightness has no effect.
    Text_DrawRight(font, flags, bx + width, ty, plane, text, colour);
    return;
  }
  // Bit 0x40000000 is handed to the centring as a separate argument and also stays in the flags
  // for the drawer, so measuring and drawing see the same choice. Left-aligned text starts at bx.
  // The box itself serves as the clip rectangle below.
  const std::int32_t tx = horizontal == 1 ? Text_CenterX(bx, text, font, width, (flags & 0x40000000u) ? 1 : 0) : bx;
  Text_DrawFaded(font, flags, tx, ty, text, plane, static_cast<std::uint32_t>(lineGap), bx, by, bx + width,
                 by + height, colour, brightness);
}

void Menu_DrawTextDefault(SceneObject* element, const char* text, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, std::int32_t font, std::uint32_t flags,
                          std::uint32_t colour, std::int32_t lineGap, std::int32_t horizontal,
                          std::int32_t vertical) {
  // 16 is full brightness; a lowered button label uses 8.
  Menu_DrawText(element, text, x, y, width, height, font, flags, colour, lineGap, horizontal, vertical, 16);
}

void Menu_DrawButtonLabel(SceneObject* button, std::int32_t font, const char* text) {
  if (button == nullptr || text == nullptr || text[0] == 0) return;
  const bool takesInput = Obj_IsActive(button) != 0;
  // Not taking input is tested before hot, so a disabled button under the mouse keeps colour 1 and
  // does not turn to 2.
  const std::uint32_t colour = !takesInput ? 1u : Menu_IsHot(button) ? 2u : 9u;
  const bool low = Menu_IsPressedOrInactive(button) != 0;
  const std::int32_t w = button->collideX2 - button->collideX1, h = button->collideY2 - button->collideY1;
  // The hit rectangle is relative to the button, because Menu_DrawText adds the element's position
  // again. Moving the text down by 2 leaves the box height alone, so the centring shifts by
  // exactly those 2 pixels.
  Menu_DrawText(button, text, button->collideX1, button->collideY1 + (low ? 2 : 0), w, h, font, kCaptionShadow, colour,
                1, 1, 0, low ? 8 : 16);
}

// Returns 0 for an unknown font, which Menu_CheckBoxFontSize takes as the sign to leave its
// outputs as they were.
std::int32_t Menu_FontSize(std::int32_t font) {
  switch (font) {
    case 0: return 20;
    case 1: return 16;
    case 2: return 12;
    default: return 0;
  }
}

void Menu_CheckBoxFontSize(std::int32_t font, std::int32_t* height, std::int32_t* boxSize) {
  const std::int32_t size = Menu_FontSize(font);
  if (size == 0) return;
  if (height) *height = size;
  if (boxSize) *boxSize = size;
}

// Queues the top, left, right and bottom pieces, each cut to the box. The top and bottom clips are
// inset by one pixel in x, the left and right ones in y, so the four corner pixels stay undrawn.
// For a box (10, 10)-(50, 40) the right piece starts at x 48 and the bottom one at y 38.
void Menu_DrawFrameCorners(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane) {
  Menu_QueueShape(NamedShape("Shape\\Menu\\V38\\Interaction1_008.shp"), kMenuDrawOwnClip, x1, y1 + 1, plane, x1 + 1, y1,
             x2 - 1, y2, 0);
  Menu_QueueShape(NamedShape("Shape\\Menu\\V38\\Interaction1_004.shp"), kMenuDrawOwnClip, x1, y1, plane, x1, y1 + 1, x2,
             y2 - 1, 0);
  Menu_QueueShape(NamedShape("Shape\\Menu\\V38\\Interaction1_006.shp"), kMenuDrawOwnClip, x2 - 2, y1, plane, x1, y1 + 1, x2,
             y2 - 1, 0);
  Menu_QueueShape(NamedShape("Shape\\Menu\\V38\\Interaction1_002.shp"), kMenuDrawOwnClip, x1, y2 - 2, plane, x1 + 1, y1,
             x2 - 1, y2, 0);
}

void Menu_DrawFramedBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane) {
  // The black screen shape is cut to the box less one pixel on each side, so the background does
  // not show in the corner pixels the frame leaves open.
  Menu_QueueShape(Shape_GetScreenBlack(), kMenuDrawOwnClip, x1 + 1, y1 + 1, plane, x1 + 1, y1 + 1, x2 - 1, y2 - 1, 0);
  Menu_DrawFrameCorners(x1, y1, x2, y2, plane);
}

void Menu_DrawElementFrame(SceneObject* element) {
  if (element == nullptr) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(element, &x, &y, &w, &h);
  // Menu_GetRect gives a position and a size, while the box wants two corners.
  Menu_DrawFramedBox(x, y, x + w, y + h, element->plane);
}

void Menu_FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane,
                  std::uint32_t colour, std::uint32_t flags) {
  // The solid form carries its level (16, full) in the colour word's high half.
  if (flags == kFillSolid) colour = (16u << 16) | (colour & 0xFFFFu);
  Menu_QueueShape(Shape_GetScreenWhite(), flags, x1, y1, plane, x1, y1, x2, y2, colour);
}

std::int32_t Menu_DrawShapeFile(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                                std::uint32_t flags) {
  if (element == nullptr || file == nullptr) return 0;
  const ShapeImage* shape = NamedShape(file);
  if (shape == nullptr) return 0;
  // No clip is given and the clip bit is not added, so `flags` must not carry that bit here: the
  // rectangle is all zeros.
  Menu_QueueShape(shape, flags, element->x + x, element->y + y, element->plane, 0, 0, 0, 0, 0);
  return 1;
}

bool Menu_ShapeSize(const char* file, std::int32_t* width, std::int32_t* height) {
  const ShapeId id = Shape_LookupName(file);
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  // Both outputs are written only after every test has passed, so a caller may preset them with a
  // fallback size.
  if (id < 0 || Shape_GetInfo(id, &hx, &hy, &w, &h) == 0 || w <= 0 || h <= 0) return false;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

// ---- shapes, digits, selection frame, close button, mission texts ----

void Menu_DrawShape(SceneObject* element, std::int32_t shape, std::int32_t x, std::int32_t y, std::uint32_t flags,
                    std::int32_t clipDx, std::int32_t clipDy, std::int32_t widthPercent, std::int32_t heightPercent) {
  if (element == nullptr || shape < 0) return;
  const ShapeImage* image = Shape_GetData(shape);
  if (image == nullptr) return;
  const std::int32_t px = element->x + x, py = element->y + y;
  // The offset moves only the visible window; the picture stays anchored at (px, py). For a shape
  // 100 high, clipDy 60 with heightPercent 40 shows its bottom 40 rows, which is how a gauge can
  // fill upwards.
  const std::int32_t cx = px + clipDx, cy = py + clipDy;
  // 64-bit products: a gauge may pass any percentage.
  const auto w = static_cast<std::int32_t>(static_cast<std::int64_t>(image->width) * widthPercent / 100);
  // The division drops the fraction: 50 percent of 7 pixels is 3.
  const auto h = static_cast<std::int32_t>(static_cast<std::int64_t>(image->height) * heightPercent / 100);
  Menu_QueueShape(image, flags | kMenuDrawOwnClip, px, py, element->plane, cx, cy, cx + w, cy + h, 0);
}

void Menu_DrawShapeFileClipped(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                               std::uint32_t flags, std::int32_t clipDx, std::int32_t clipDy,
                               std::int32_t widthPercent, std::int32_t heightPercent) {
  if (file == nullptr) return;
  // An unknown name gives a negative id, which Menu_DrawShape ignores, as it does a null element.
  Menu_DrawShape(element, Shape_LookupName(file), x, y, flags, clipDx, clipDy, widthPercent, heightPercent);
}

void Menu_DrawShapeFileInRect(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                              std::uint32_t flags, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (element == nullptr || file == nullptr) return;
  const std::int32_t ex = element->x, ey = element->y;
  Menu_QueueShape(NamedShape(file), flags | kMenuDrawOwnClip, ex + x, ey + y, element->plane, ex + x1, ey + y1, ex + x2,
                  ey + y2, 0);
}

std::int32_t Menu_DrawDigits(std::int32_t firstDigit, std::int32_t x, std::int32_t y, std::int32_t plane,
                             std::int32_t number) {
  // Negative numbers are drawn as 0.
  auto n = static_cast<std::uint32_t>(number < 0 ? 0 : number);
  std::int32_t at = x;
  for (;;) {
    Menu_QueueShape(Shape_GetData(Shape_SeriesMember(firstDigit, static_cast<std::int32_t>(n % 10))), 0, at, y, plane, 0, 0, 0,
                    0, 0);
    n /= 10;
    // Tested after drawing, so 0 still shows one digit. For 305 at x 100 the loop draws 5 at 100,
    // 0 at 93 and 3 at 86, then returns 86, because `at` moves only when another digit follows.
    if (n == 0) break;
    at -= 7;
  }
  return at;
}

void Menu_DrawDigitsSuffixed(std::int32_t firstDigit, std::int32_t x, std::int32_t y, std::int32_t plane,
                             std::int32_t number) {
  const std::int32_t left = Menu_DrawDigits(firstDigit, x, y, plane, number);
  // The sign goes in front of the number, so its place depends on the digit count: 305 at x 100
  // puts it at 79.
  Menu_QueueShape(NamedShape("Shape\\Menu\\s10.SHP"), 0, left - 7, y, plane, 0, 0, 0, 0, 0);
}

namespace {
constexpr const char* kSlotDigits = "Shape\\Menu\\s0.SHP";
}  // namespace

void Menu_DrawItemCount(SceneObject* slot, std::int32_t y, std::int32_t plane, std::int32_t number,
                        std::int32_t itemCode) {
  // Menu_DrawItemMark makes the opposite test, so for one item code only one of the two draws.
  if (slot == nullptr || !Tbl_IsStackable(itemCode)) return;
  const ShapeId digits = Shape_LookupName(kSlotDigits);
  // Only x comes from the slot; the caller supplies y and the plane. x + 27 is the place of the
  // last digit, and longer numbers grow to the left from there.
  if (digits >= 0) Menu_DrawDigits(digits, slot->x + 27, y + 24, plane, number);
}

void Menu_DrawItemMark(std::int32_t slotX, std::int32_t y, std::int32_t plane, std::int32_t number,
                       std::int32_t itemCode) {
  if (Tbl_IsStackable(itemCode)) return;
  const ShapeId digits = Shape_LookupName(kSlotDigits);
  if (digits >= 0) Menu_DrawDigitsSuffixed(digits, slotX + 27, y, plane, number);
}

// Same place as Menu_DrawItemCount but without the item test, for slots whose number does not
// depend on an item code.
void Menu_DrawSlotCount(SceneObject* slot, std::int32_t y, std::int32_t plane, std::int32_t number) {
  if (slot == nullptr) return;
  const ShapeId digits = Shape_LookupName(kSlotDigits);
  if (digits >= 0) Menu_DrawDigits(digits, slot->x + 27, y + 24, plane, number);
}

namespace {
// Shared by all selection frames, so they blink in step.
std::int32_t g_selectionPhase = 0;
}  // namespace

std::int32_t Menu_GetSelectionPhase() {
  const std::int32_t counter = Win_StatusBar_GetFrameCounter();
  // The phase changes only when this is called on a multiple of 3 and otherwise holds: counter 6
  // gives 0, 7 and 8 keep it, 9 gives 1, 10 and 11 keep it, 12 gives 0 again.
  if (counter % 3 == 0) g_selectionPhase = counter % 6 == 0 ? 0 : 1;
  return g_selectionPhase;
}

void Menu_DrawSelectionFrame(std::int32_t x, std::int32_t y, std::int32_t plane, std::int32_t style) {
  const char* file = style == 0 ? "Shape\\Menu\\listSelFrm1_1.SHP"
                     : style == 1 ? "Shape\\Menu\\listSelFrm2_1.SHP"
                                  : nullptr;
  const ShapeId base = file != nullptr ? Shape_LookupName(file) : 0;
  if (base < 0) return;
  // The phase is added to the shape id, so the second picture of a style must directly follow the
  // named one in the bank.
  Menu_QueueShape(Shape_GetData(base + Menu_GetSelectionPhase()), 0, x, y, plane, 0, 0, 0, 0, 0);
}

SceneObject* Menu_AddCloseButton(SceneObject* window, std::int32_t type,
                                 void (*callback)(SceneObject*, std::int32_t, std::int32_t)) {
  if (window == nullptr) return nullptr;
  std::int32_t x = 428;
  switch (type) {
    case 0: x = 258; break;
    case 1: x = 355; break;
    case 3: x = 351; break;
    case 4: x = 715; break;
    case 5: x = 776; break;
    case 99: x = 448; break;
    default: break;
  }
  ButtonDesc d;
  d.owner = window;
  d.x = x;
  d.y = 35;
  // Menu_StandardClose draws a caption only for id 3, so with this id the button shows just its
  // sprite.
  d.id = 4;
  d.shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP");
  d.frames = 1;
  d.soundId = 4;
  d.callback = callback != nullptr ? callback : &Menu_StandardClose;
  // Without the sprite the button keeps a usable size.
  if (d.shape < 0) d.width = d.height = 20;
  return Menu_AddButton(d);
}

void Menu_StandardClose(SceneObject* button, std::int32_t event, std::int32_t) {
  if (button == nullptr) return;
  if (event == ElementEvent_Draw) {
    if (ElementView(button).id() == 3) Menu_DrawButtonLabel(button, 1, Text_GetName(20001));
    return;
  }
  if (event != ElementEvent_Click) return;
  // The menu is looked up from the button's direct parent, so this callback suits only buttons
  // built straight on the menu's window.
  Menu_Close(Menu_FindId(Obj_GetParent(button)));
}

namespace {
// Value 0..2 of a row 0..32 of a quest; 0 without the quest.
std::int32_t MissionValue(std::int32_t code, std::int32_t row, std::int32_t value) {
  const MissionRecord* record = Tbl_GetMissionRecord(code);
  // Only the row is checked; `value` must be in range already, and the callers below pass 0 or 1.
  return record != nullptr && row >= 0 && row <= 32 ? record->rows[row][value] : 0;
}
}  // namespace

// Row 0 holds the quest's own text, so steps count from 1 and step 0 gives this same id.
std::int32_t Menu_MissionTextId(std::int32_t code) { return MissionValue(code, 0, 0); }
const char* Menu_MissionText(std::int32_t code) { return Text_GetName(Menu_MissionTextId(code)); }
std::int32_t Menu_MissionStepTextId(std::int32_t code, std::int32_t step) { return MissionValue(code, step, 0); }
const char* Menu_MissionStepText(std::int32_t code, std::int32_t step) {
  return Text_GetName(Menu_MissionStepTextId(code, step));
}
// The second value of the row, which Menu_MissionStepText2 uses as a text id. A missing quest or a
// step outside 0..32 gives 0 here too.
std::int32_t Menu_MissionStepValue2(std::int32_t code, std::int32_t step) { return MissionValue(code, step, 1); }
const char* Menu_MissionStepText2(std::int32_t code, std::int32_t step) {
  return Text_GetName(Menu_MissionStepValue2(code, step));
}
