// Label boxes and the comma-split text box (see label_boxes.h).

#include "client/itemtext/label_boxes.h"

#include <cstring>

#include "client/tables/text_fields.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "engine/draw/draw.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws short framed texts outside the tooltip. The two label-box functions measure their text,
// centre it on a point, and draw a backing rectangle and the text at once, keeping no state. The
// comma box works in two stages over the shared g_box: the layout splits a text into a label and a
// value column and records the size, then drawing places that size beside an anchor and tiles nine
// frame pieces around the columns. Placing and drawing use whatever was laid out last, so the
// layout has to run first.
constexpr std::int32_t kWhiteShape = -2;
constexpr std::uint32_t kBoxDraw = 0x51000000u, kBoxColour = 0x0000FFD8u;
constexpr std::uint32_t kBox2Draw = 0x61000000u, kBox2Colour = 0x000C0000u;
constexpr std::uint32_t kPieceDraw = 0x21000000u, kPieceLevel = 10;
// kFar lies far beyond any screen and serves as a clip edge that cuts nothing.
constexpr std::int32_t kLineHeight = 16, kPiece = 32, kFar = 3000000;

CommaTextBox g_box;

// Appends `n` bytes of `piece` to the column, keeping it terminated inside its room.
void AppendTo(char* column, const char* piece, std::size_t n) {
  // Text that does not fit is cut without notice: with 2040 bytes used, 2048 - 1 - 2040 = 7 more
  // go in and the last byte stays free for the terminator.
  const std::size_t used = std::strlen(column);
  if (used + 1 >= kCommaColumnBytes) return;
  const std::size_t room = kCommaColumnBytes - 1 - used;
  if (n > room) n = room;
  std::memcpy(column + used, piece, n);
  column[used + n] = '\0';
}

// The next "," from `p` (double-byte characters skipped whole); null when none.
const char* NextComma(const char* p) {
  while (*p != '\0') {
    const auto c = static_cast<unsigned char>(*p);
    // A lead byte right before the terminator is stepped over alone; skipping two there would run
    // past the end of the text.
    if (c >= 0x81 && p[1] != '\0') {
      p += 2;
      continue;
    }
    if (c == ',') return p;
    ++p;
  }
  return nullptr;
}

// Measures a stretch inside a longer text. The measuring call takes a terminated string, hence the
// local copy, cut at 2047 bytes.
std::int32_t Width(const char* text, std::size_t n) {
  char piece[kCommaColumnBytes];
  if (n >= sizeof piece) n = sizeof piece - 1;
  std::memcpy(piece, text, n);
  piece[n] = '\0';
  std::int32_t lines = 0;
  return Text_MeasureLines(piece, 1, 0, &lines);
}

// Places a box of width w centred on x inside the screen width.
std::int32_t BoxX(std::int32_t centreX, std::int32_t w) {
  // With a screen of 800 and w 100, centre 10 gives -40 and is moved to 1, while centre 790 gives
  // 740 and is moved to 699. The right edge is corrected last, so a box wider than the screen gets
  // a negative x.
  std::int32_t x = centreX - w / 2;
  if (x < 1) x = 1;
  const std::int32_t screen = Gfx_GetScreenWidth();
  if (x >= screen - w) x = screen - w - 1;
  return x;
}

}  // namespace

void ItemText_DrawLabelBox(std::int32_t fontClass, std::uint32_t textFlags, std::int32_t centreX, std::int32_t y,
                           const char* text, std::int32_t plane, std::uint32_t colour) {
  if (text == nullptr || *text == '\0') return;
  std::int32_t lines = 0;
  const std::int32_t w = Text_MeasureLines(text, fontClass, 0, &lines);
  const std::int32_t x = BoxX(centreX, w);
  // Pixels per line for the backing box: two lines in class 1 make 34, plus the 2-pixel margin
  // above and below.
  const std::int32_t h = fontClass == 1 ? 17 : 21;
  Native_DrawSprite(kBoxDraw, x - 2, y - 2, kWhiteShape, plane, kBoxColour, 0, 0, x - 2, y - 2, x + w + 2,
                    y + 2 + lines * h);
  Text_Draw(fontClass, textFlags, x, y, text, plane, 0, 0, 0, 300000, 300000, colour);
}

void ItemText_DrawLabelBox2(std::int32_t fontClass, std::uint32_t textFlags, std::int32_t centreX, std::int32_t y,
                            const char* text, std::int32_t plane, std::uint32_t colour) {
  if (text == nullptr || *text == '\0') return;
  std::int32_t lines = 0;
  const std::int32_t w = Text_MeasureLines(text, fontClass, 0, &lines);
  const std::int32_t x = BoxX(centreX, w);
  const std::int32_t h = fontClass == 1 ? 17 : 13;
  // Classes other than 1 are drawn as class 2, with the 13-pixel line height chosen above.
  const std::int32_t drawClass = fontClass == 1 ? 1 : 2;
  Native_DrawSprite(kBox2Draw, x - 2, y - 2, kWhiteShape, plane, kBox2Colour, 0, 0, x - 2, y - 2, x + w + 2,
                    y + 2 + lines * h);
  Text_Draw(drawClass, textFlags, x + 2, y + 3, text, plane, 0, 0, 0, 300000, 300000, colour);
}

std::int32_t ItemText_LayoutCommaText(std::int32_t textId) {
  CommaTextBox& b = g_box;
  // A fresh or reset box has lastId 0, so id 0 counts as already laid out then.
  if (textId == b.lastId) return 0;
  b = CommaTextBox{};
  b.lastId = textId;
  if (textId == 0) return 1;
  char work[kCommaColumnBytes];
  Net_CopyTextField(work, Text_GetName(textId), sizeof work);
  std::int32_t labelMax = 0, valueMax = 0, fullMax = 0;
  const char* p = work;
  // Takes one pair per turn: "Name,Wei,Lord,Cao" gives the labels "Name#Lord", the values
  // "Wei#Cao" and a height of 32.
  while (*p != '\0') {
    b.height += kLineHeight;
    const char* comma = NextComma(p);
    if (comma == nullptr) {
      AppendTo(b.labels, p, std::strlen(p));
      if (const std::int32_t w = Width(p, std::strlen(p)); w > fullMax) fullMax = w;
      break;
    }
    const std::int32_t w1 = Width(p, static_cast<std::size_t>(comma - p));
    AppendTo(b.labels, p, static_cast<std::size_t>(comma - p));
    if (w1 > labelMax) labelMax = w1;
    const char* value = comma + 1;
    const char* next = NextComma(value);
    const std::size_t n = next != nullptr ? static_cast<std::size_t>(next - value) : std::strlen(value);
    const std::int32_t w2 = Width(value, n);
    // With an empty label the value moves into the label column and counts as a full-width line,
    // so it does not widen the value column.
    if (w1 == 0) {
      AppendTo(b.labels, value, n);
      if (w2 > fullMax) fullMax = w2;
    } else {
      AppendTo(b.values, value, n);
      if (w2 > valueMax) valueMax = w2;
    }
    if (next == nullptr) break;
    // Both columns get the line break, even where one has no text on this line, so that later
    // labels and values stay level.
    AppendTo(b.labels, "#", 1);
    AppendTo(b.values, "#", 1);
    p = next + 1;
  }
  // Shares out what the longest full-width line needs beyond both columns: full 200, label 60 and
  // value 80 give 30 to each, so 90 and 110. With the 16-pixel gap the offset is then 106 and the
  // width 216.
  if (labelMax + valueMax < fullMax) {
    const std::int32_t grow = (fullMax - labelMax - valueMax) / 2;
    labelMax += grow;
    valueMax += grow;
  }
  b.rightOffset = b.values[0] != '\0' ? labelMax + 16 : labelMax;
  b.width = b.rightOffset + valueMax;
  return 1;
}

void ItemText_PlaceCommaBox(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorWidth, std::int32_t* left,
                            std::int32_t* top) {
  const std::int32_t W = g_box.width, H = g_box.height;
  const std::int32_t screenW = Gfx_GetScreenWidth(), screenH = Gfx_GetScreenHeight();
  *left = anchorX + anchorWidth + 8;
  // Anchor x 600, anchor width 100 and W 216 give left 708 and an end of 932 with margin; on a
  // screen of 800 that does not fit, so the box goes to 600 - 216 - 34 = 350.
  if (*left + W + 8 >= screenW) {
    *left = anchorX - W - 34;
    if (*left < 0) *left = 0;
  }
  *top = anchorY + 5;
  if (*top + H + 8 >= screenH) {
    *top = screenH - H - 8;
    if (*top < 0) *top = 0;
  }
}

void ItemText_DrawCommaBox(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorWidth, std::int32_t plane) {
  const CommaTextBox& b = g_box;
  const std::int32_t W = b.width, H = b.height;
  if (H == 0) return;
  std::int32_t left = 0, top = 0;
  ItemText_PlaceCommaBox(anchorX, anchorY, anchorWidth, &left, &top);
  // Enough 32-pixel tiles to reach the right and bottom edge pieces: width 216 gives 210 / 32 + 1
  // = 7 columns, and the clip at rightX cuts the surplus.
  const std::int32_t cols = (W - 6) / kPiece + 1, rows = (H - 7) / kPiece + 1;
  const std::int32_t rightX = left + W - 6, bottomY = top + H - 7;
  // A one-line box is too low for the usual split, which would end the body at top + 9. Its body
  // runs to top + 16 instead, and clipTop cuts the bottom pieces to start there.
  const std::int32_t bodyBottom = H == kLineHeight ? top + 16 : top + H - 7;
  const std::int32_t clipTop = H == kLineHeight ? top + 16 : top;
  // The nine pieces are taken as consecutive shapes from this one: 0-2 the top row, 3-5 the
  // middle, 6-8 the bottom.
  const std::int32_t first = Shape_FindByName("Shape\\Menu\\MapMsg1.SHP");
  auto piece = [&](std::int32_t n, std::int32_t x, std::int32_t y, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2) {
    Gfx_DrawShapeClipped(kPieceDraw, x, y, first + n, plane, kPieceLevel, 0, 0, x1, y1, x2, y2);
  };
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j)
      piece(i == 0 ? (j == 0 ? 0 : 1) : (j == 0 ? 3 : 4), left + kPiece * j, top + kPiece * i, left, top, rightX,
            bodyBottom);
  for (std::int32_t i = 0; i < rows; ++i) piece(i == 0 ? 2 : 5, rightX, top + kPiece * i, left, top, kFar, bodyBottom);
  for (std::int32_t j = 0; j < cols; ++j) piece(j == 0 ? 6 : 7, left + kPiece * j, bottomY, left, clipTop, rightX, kFar);
  piece(8, rightX, bottomY, left, clipTop, kFar, kFar);
  // Both columns start at the same y, which is what lines each label up with its value.
  Text_Draw(1, 0, left + 12, top + 12, b.labels, plane, 0, 0, 0, kFar, kFar, 9);
  Text_Draw(1, 0, left + 12 + b.rightOffset, top + 12, b.values, plane, 0, 0, 0, kFar, kFar, 9);
}

void ItemText_ShowCommaTextBox(std::int32_t textId, std::int32_t plane, std::int32_t anchorX, std::int32_t anchorY,
                               std::int32_t anchorWidth) {
  // Leaves before the layout, so the box laid out last is kept for its next use.
  if (textId == 0) return;
  ItemText_LayoutCommaText(textId);
  ItemText_DrawCommaBox(anchorX, anchorY, anchorWidth, plane);
}

// A place's info text on the world map is the comma box of its text id, beside the panel.
void ItemText_DrawInfoText(std::int32_t infoId, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           std::int32_t plane) {
  (void)height;
  ItemText_ShowCommaTextBox(infoId, plane, x, y, width);
}

// A reference to the live box: its contents change with the next layout or reset.
const CommaTextBox& ItemText_GetCommaTextBox() { return g_box; }
void ItemText_ResetCommaTextBox() { g_box = CommaTextBox{}; }
