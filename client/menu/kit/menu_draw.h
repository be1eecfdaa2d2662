#pragma once
// The drawing vocabulary of C-style windows that the widget kit needs in its draw passes: texts
// placed in a box relative to an element, button captions, the framed box and its corner pieces,
// shapes by file name. Everything queues draw commands for the current frame; nothing keeps
// state. Fonts 0, 1 and 2 are the text classes 20, 16 and 12 pixels high. Decoration shapes
// missing from the data are skipped without a problem report (they would report every frame).

#include <cstdint>

struct SceneObject;
struct ShapeImage;

// Draws `text` (lines separated by '#') in the box (element x + x, element y + y, width,
// height). Horizontal 0 left, 1 centred, 2 right; vertical 3 (or flags 0x20000000) top, 5 bottom,
// else centred. Brightness 0..16. Nothing for a null text or element.
void Menu_DrawText(SceneObject* element, const char* text, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height, std::int32_t font, std::uint32_t flags, std::uint32_t colour,
                   std::int32_t lineGap, std::int32_t horizontal, std::int32_t vertical, std::int32_t brightness);
void Menu_DrawTextDefault(SceneObject* element, const char* text, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, std::int32_t font, std::uint32_t flags,
                          std::uint32_t colour, std::int32_t lineGap, std::int32_t horizontal,
                          std::int32_t vertical);
std::int32_t Menu_CountTextLines(const char* text);
// The size of the named bank shape; false (the outputs untouched) when the game has none or it is
// empty. Either output may be null.
bool Menu_ShapeSize(const char* file, std::int32_t* width, std::int32_t* height);
// The text kind that draws a caption with its shadow: one pixel down and right in the dark partner
// of its palette colour. Button faces are pale, so black reads on them by itself, and the hot red,
// the dimmed white and a label's red read by that shadow wherever they lie.
inline constexpr std::uint32_t kCaptionShadow = 1;
// Adds the caption shadow to a label's text flags unless they ask for another kind.
inline std::uint32_t Menu_WithCaptionShadow(std::uint32_t flags) {
  return (flags & 0x0FFFFFFFu) == 0 ? flags | kCaptionShadow : flags;
}
// A caption centred in the button's hit rectangle: colour 1 when it takes no input, 2 when hot,
// else 9; 2 pixels lower and at half brightness while pressed or not taking input; with its shadow.
void Menu_DrawButtonLabel(SceneObject* button, std::int32_t font, const char* text);
std::int32_t Menu_FontSize(std::int32_t font);
void Menu_CheckBoxFontSize(std::int32_t font, std::int32_t* height, std::int32_t* boxSize);

void Menu_DrawFrameCorners(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane);
void Menu_DrawFramedBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane);
void Menu_DrawElementFrame(SceneObject* element);
// A box filled with an RGB565 colour over the white screen shape: kFillBlend mixes it half with
// what is behind (the caret, grid lines), kFillSolid covers it.
inline constexpr std::uint32_t kFillBlend = 0x41000000u;
inline constexpr std::uint32_t kFillSolid = 0x61000000u;
void Menu_FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane,
                  std::uint32_t colour, std::uint32_t flags = kFillBlend);
// Queues `shape` (nothing for null) at (x, y) on `plane` with the draw flags, the clip
// rectangle (cx1, cy1)-(cx2, cy2) and the colour word.
void Menu_QueueShape(const ShapeImage* shape, std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t plane,
                     std::int32_t cx1, std::int32_t cy1, std::int32_t cx2, std::int32_t cy2, std::uint32_t colour = 0);
// The shape of a bank file name at (element x + x, element y + y) on the element's plane; 0 when
// the name is unknown.
std::int32_t Menu_DrawShapeFile(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                                std::uint32_t flags);

// ---- shapes, digits, selection frame, close button, mission texts ----

// The shape at (element x + x, element y + y) on the element's plane, clipped to widthPercent
// and heightPercent of its size from (that point + (clipDx, clipDy)); 100, 100 is the whole
// shape, gauges pass their fill as a percentage.
void Menu_DrawShape(SceneObject* element, std::int32_t shape, std::int32_t x, std::int32_t y, std::uint32_t flags,
                    std::int32_t clipDx, std::int32_t clipDy, std::int32_t widthPercent, std::int32_t heightPercent);
void Menu_DrawShapeFileClipped(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                               std::uint32_t flags, std::int32_t clipDx, std::int32_t clipDy,
                               std::int32_t widthPercent, std::int32_t heightPercent);
// The shape of a bank file name at (element x + x, element y + y), shown only inside the
// rectangle (x1, y1)-(x2, y2) relative to the element: a scroll track or a list background cut
// to the place its window gives it, whatever the picture's own size.
void Menu_DrawShapeFileInRect(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                              std::uint32_t flags, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The decimal digits of `number` (0 or more) right to left, the last digit at x and each earlier
// one 7 pixels further left, digit d as shape firstDigit + d; at least one digit. The suffixed
// form adds the "Shape\Menu\s10.SHP" sign 7 pixels left of the last digit drawn. Both return the
// x of the leftmost digit.
std::int32_t Menu_DrawDigits(std::int32_t firstDigit, std::int32_t x, std::int32_t y, std::int32_t plane,
                             std::int32_t number);
void Menu_DrawDigitsSuffixed(std::int32_t firstDigit, std::int32_t x, std::int32_t y, std::int32_t plane,
                             std::int32_t number);
// Slot numbers in the "Shape\Menu\s0.SHP" digits at the slot's screen position: the count of a
// stacked item (x + 27, y + 24), the mark of an item that does not stack (x + 27, y), any count.
void Menu_DrawItemCount(SceneObject* slot, std::int32_t y, std::int32_t plane, std::int32_t number,
                        std::int32_t itemCode);
void Menu_DrawItemMark(std::int32_t slotX, std::int32_t y, std::int32_t plane, std::int32_t number,
                       std::int32_t itemCode);
void Menu_DrawSlotCount(SceneObject* slot, std::int32_t y, std::int32_t plane, std::int32_t number);
// The blinking list-selection frame: style 0 "listSelFrm1_1", 1 "listSelFrm2_1"; the frame
// changes every 3 frames of the status bar's counter.
void Menu_DrawSelectionFrame(std::int32_t x, std::int32_t y, std::int32_t plane, std::int32_t style);
// The blink phase as the next selection frame will draw it (tests).
std::int32_t Menu_GetSelectionPhase();

// The standard close button (id 4, "Shape\Menu\Btn06_1.SHP") at y 35 and an x by window type
// (0: 258, 1: 355, 3: 351, 4: 715, 5: 776, 99: 448, else 428); a null callback gives
// Menu_StandardClose. Null for a null window.
SceneObject* Menu_AddCloseButton(SceneObject* window, std::int32_t type, void (*callback)(SceneObject*, std::int32_t, std::int32_t));
// Closes the owner's menu on a click; a button of id 3 draws text 20001 as its caption.
void Menu_StandardClose(SceneObject* button, std::int32_t event, std::int32_t value);

// Texts of the mission table (text id 0 / "" for a missing record; steps above 32 give 0).
std::int32_t Menu_MissionTextId(std::int32_t code);
const char* Menu_MissionText(std::int32_t code);
std::int32_t Menu_MissionStepTextId(std::int32_t code, std::int32_t step);
const char* Menu_MissionStepText(std::int32_t code, std::int32_t step);
std::int32_t Menu_MissionStepValue2(std::int32_t code, std::int32_t step);
const char* Menu_MissionStepText2(std::int32_t code, std::int32_t step);
