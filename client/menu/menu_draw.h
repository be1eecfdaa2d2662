#pragma once
// The drawing vocabulary of C-style windows that the widget kit needs in its draw passes: texts
// placed in a box relative to an element, button captions, the framed box and its corner pieces,
// shapes by file name. Everything queues draw commands for the current frame; nothing keeps
// state. Fonts 0, 1 and 2 are the text classes 20, 16 and 12 pixels high. Decoration shapes
// missing from the data are skipped without a problem report (they would report every frame).

#include <cstdint>

struct SceneObject;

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
// A caption centred in the button's hit rectangle: colour 1 when it takes no input, 2 when hot,
// else 9; 2 pixels lower and at half brightness while pressed or not taking input.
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
// The shape of a bank file name at (element x + x, element y + y) on the element's plane; 0 when
// the name is unknown.
std::int32_t Menu_DrawShapeFile(SceneObject* element, const char* file, std::int32_t x, std::int32_t y,
                                std::uint32_t flags);
