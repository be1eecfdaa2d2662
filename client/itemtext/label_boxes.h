#pragma once
// Two small kinds of framed text outside the tooltip:
// - label boxes: a one-line (or few-line) text in a light box centred on a point and kept
//   inside the screen width; the HUD shows names and short tips above things with them;
// - the comma-split text box: a text id whose text is "label,value,label,value...", laid out
//   in two aligned columns inside a nine-piece frame beside an anchor (the world map shows the
//   place under the mouse with it). Each pair is one line; a pair with an empty label, and a
//   last entry without a value, make a full-width line in the label column.
//
// The comma box keeps one global layout and redoes it only when another text id comes, so
// showing it every frame costs one comparison. Main thread only.

#include <cstdint>

inline constexpr std::int32_t kCommaColumnBytes = 2048;

struct CommaTextBox {
  std::int32_t lastId = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;       // 16 x lines
  std::int32_t rightOffset = 0;  // x of the value column from the label column
  char labels[kCommaColumnBytes] = {};
  char values[kCommaColumnBytes] = {};
};

void ItemText_DrawLabelBox(std::int32_t fontClass, std::uint32_t textFlags, std::int32_t centreX, std::int32_t y,
                           const char* text, std::int32_t plane, std::uint32_t colour);
void ItemText_DrawLabelBox2(std::int32_t fontClass, std::uint32_t textFlags, std::int32_t centreX, std::int32_t y,
                            const char* text, std::int32_t plane, std::uint32_t colour);

void ItemText_ShowCommaTextBox(std::int32_t textId, std::int32_t plane, std::int32_t anchorX, std::int32_t anchorY,
                               std::int32_t anchorWidth);
// 0 when the id is the one laid out last, else 1 after the new layout.
std::int32_t ItemText_LayoutCommaText(std::int32_t textId);
// Where the box laid out last goes beside an anchor: right of it, else W + 34 left of the
// anchor x (at least 0); 5 below its y, kept above the screen's bottom.
void ItemText_PlaceCommaBox(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorWidth, std::int32_t* left,
                            std::int32_t* top);
void ItemText_DrawCommaBox(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorWidth, std::int32_t plane);
// The info text of a world-map place (`Info_ID`, a text id): nothing for 0, else the comma
// box of that text placed beside the panel at (x, y) of the given width (the height is the
// panel's and does not move the box).
void ItemText_DrawInfoText(std::int32_t infoId, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           std::int32_t plane);
const CommaTextBox& ItemText_GetCommaTextBox();
// Forgets the layout (tests).
void ItemText_ResetCommaTextBox();
