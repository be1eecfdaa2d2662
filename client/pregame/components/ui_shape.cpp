/*
 * Draws pictures, solid boxes, fill bars and numbers as sprites. For CUIShape the setters and the
 * state table only record a shape id, colour, level and flags; OnDraw later turns these into a
 * clip box and an effect word. While auto-size is on, a change of picture also resizes the
 * component. Colour and level are single fields shared by the tint, solid colour and state table,
 * so the last one set wins. CUIShapeNumber formats its value once in SetValue and draws the stored
 * text one digit at a time.
 */
#include "client/pregame/components/ui_shape.h"

#include <algorithm>
#include <cstdio>

#include "client/script/script_host.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace KMWnd {

namespace {

constexpr std::int32_t kNoZoom = 0x10000;

// Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 0xFC00. Very dark colours such as (7, 3, 7)
// become 0, which SetSolidColour treats as black.
std::uint16_t Pack565(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

}  // namespace

// ---- CUIShape ----

CUIShape::CUIShape(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {}

// Built-in shapes and ids the bank does not know get zero size and hot spot, so no numbers of an
// earlier picture remain.
void CUIShape::ReadInfo() {
  if (shapeId_ < 0 || !Shape_GetInfo(shapeId_, &hotX_, &hotY_, &pictureW_, &pictureH_)) {
    hotX_ = hotY_ = pictureW_ = pictureH_ = 0;
  }
}

void CUIShape::SetShape(std::int32_t id) {
  if (id == shapeId_) return;
  if (id >= 0) {
    shapeId_ = id;
    ReadInfo();
    if (autoSize_) SetSize(pictureW_, pictureH_);
    return;
  }
  // Every negative id ends as -1, so the white shape -2 cannot be chosen here, only through
  // SetSolidColour or a state table. With auto-size off the old hot spot and picture size stay.
  shapeId_ = -1;
  if (autoSize_) {
    hotX_ = hotY_ = pictureW_ = pictureH_ = 0;
    SetSize(0, 0);
  }
}

void CUIShape::SetShapeByName(const char* fileName) { SetShape(Shape_FindByName(fileName)); }

void CUIShape::SetAutoSize(std::uint8_t autoSize) {
  autoSize = autoSize ? 1 : 0;
  if (autoSize == autoSize_) return;
  autoSize_ = autoSize;
  if (!autoSize) {
    // A fixed box may be smaller than its picture, so clipping goes on with it.
    drawFlags_ |= shape_flag::kClip;
    return;
  }
  drawFlags_ &= ~shape_flag::kClip;
  // Read again because Refresh may have changed the shape id without reading its size while
  // auto-size was off.
  ReadInfo();
  SetSize(pictureW_, pictureH_);
}

bool CUIShape::AdjustSize(std::int32_t& width, std::int32_t& height) {
  if (autoSize_) {
    // At least 1 x 1, even when there is no picture and both sizes are 0.
    width = std::max(1, pictureW_);
    height = std::max(1, pictureH_);
  }
  return true;
}

void CUIShape::SetStateTable(const ShapeStateTable* table) {
  // Compares pointers only: after changing the contents of the same table, call Refresh directly.
  if (table == table_) return;
  table_ = table;
  Refresh();
}

void CUIShape::SetStyleById(std::int32_t id) {
  const ShapeStyle* style = UI_GetStyles()->GetShapeStyle(id);
  // An unknown id clears the table, and Refresh then uses the fallback table if there is one.
  SetStateTable(style != nullptr ? &style->shape : nullptr);
}

// The shape's own table goes before the fallback. With no table, or no entry for the current
// state, the present look stays.
void CUIShape::Refresh() {
  const ShapeStateTable* table = table_ != nullptr ? table_ : fallbackTable_;
  if (table == nullptr) return;
  const ShapeState* entry = (*table)[static_cast<std::size_t>(StyleEntry(GetState()))];
  if (entry == nullptr) return;
  const std::int32_t before = shapeId_;
  shapeId_ = entry->shapeId;
  value_ = entry->value;
  stateFlag_ = entry->flag;
  // kSolid covers the bits of both kTint and kDisabledLook (0x50000000 = 0x40000000 + 0x10000000),
  // so clearing it drops those two as well. An ordinary picture leaves the flags alone.
  if (shapeId_ == -1 && value_ == 0) drawFlags_ &= ~shape_flag::kSolid;
  else if (shapeId_ == -2 && value_ == 0xFFFF) drawFlags_ &= ~shape_flag::kSolid;
  else if (shapeId_ == -2 && value_ != 0) drawFlags_ |= shape_flag::kSolid;
  if (autoSize_ && shapeId_ != before && shapeId_ >= 0) {
    // The hot spot goes into locals and is dropped, so the shape keeps the drawing offset it had.
    std::int32_t hx = 0, hy = 0;
    if (!Shape_GetInfo(shapeId_, &hx, &hy, &pictureW_, &pictureH_)) pictureW_ = pictureH_ = 0;
    SetSize(pictureW_, pictureH_);
  }
}

void CUIShape::SetBrightness(std::int32_t level) {
  if (level > 15 || level < 0) {
    drawFlags_ &= ~shape_flag::kBrightness;
    // 16 lies just outside the valid levels 0..15 and marks the effect as off.
    level_ = 16;
  } else {
    drawFlags_ |= shape_flag::kBrightness;
    level_ = level;
  }
}

void CUIShape::SetTint(std::uint16_t rgb565, std::int32_t level) {
  if (level < 16 && level >= 0) {
    drawFlags_ |= shape_flag::kTint;
    value_ = rgb565;
    level_ = level;
  } else {
    drawFlags_ &= ~shape_flag::kTint;
    // Switching the tint off also clears value_, the field that holds a solid colour.
    value_ = 0;
    level_ = 16;
  }
}

void CUIShape::SetTintRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t level) {
  SetTint(Pack565(r, g, b), level);
}

void CUIShape::SetSolidColour(std::uint16_t rgb565, std::int32_t level) {
  value_ = rgb565;
  if (rgb565 == 0) {
    drawFlags_ &= ~shape_flag::kSolid;
    shapeId_ = -1;
  } else {
    shapeId_ = -2;
    if (rgb565 == 0xFFFF) drawFlags_ &= ~shape_flag::kSolid;
    else drawFlags_ |= shape_flag::kSolid;
  }
  // The built-in shapes start at the component's corner, so an earlier picture's hot spot must not
  // shift them.
  hotX_ = hotY_ = 0;
  SetBrightness(level);
}

void CUIShape::SetSolidColourRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t level) {
  SetSolidColour(Pack565(r, g, b), level);
}

void CUIShape::SetFill(std::int32_t mode, float percent) {
  fillMode_ = mode;
  // Together with the next check this keeps the percentage in 0..100, which OnDraw relies on to
  // keep the clip inside the box. The cast then drops fractions: 45.9 becomes 45.
  if (!(percent < 100.0f)) percent = 100.0f;  // also catches NaN
  if (percent < 0.0f) percent = 0.0f;
  fillPercent_ = static_cast<std::int32_t>(percent);
}

// 30 of 40 gives 3000 / 40 = 75. A value above the maximum, or a maximum of 0, counts as full; 1
// of 300 gives 0 and shows nothing. The product is made in 64 bits so large values do not
// overflow.
void CUIShape::SetFillRatio(std::int32_t mode, std::int32_t value, std::int32_t maximum) {
  float percent = 100.0f;
  if (value <= maximum && maximum != 0)
    percent = static_cast<float>(static_cast<std::int64_t>(value) * 100 / maximum);
  SetFill(mode, percent);
}

// The four numbers are insets from the shape's edges; being unsigned, they can only make the
// shadow box smaller than the shape.
void CUIShape::SetShadow(std::uint8_t on, std::uint8_t left, std::uint8_t right, std::uint8_t top,
                         std::uint8_t bottom) {
  shadowOn_ = on ? 1 : 0;
  shadowLeft_ = left;
  shadowRight_ = right;
  shadowTop_ = top;
  shadowBottom_ = bottom;
}

void CUIShape::SetDisabledLook(std::uint8_t on) {
  if (on) drawFlags_ |= shape_flag::kDisabledLook;
  else drawFlags_ &= ~shape_flag::kDisabledLook;
}

void CUIShape::OnDraw(std::int32_t plane, std::int32_t x, std::int32_t y) {
  if (shapeId_ == 0 || shapeId_ < -2) return;
  // Moved before the clip and shadow boxes are computed, so they shift along with the picture.
  if (!ignoreHotSpot_) {
    x += hotX_;
    y += hotY_;
  }
  const std::int32_t w = GetWidth(), h = GetHeight();
  // A copy, so that the clip bit added for a fill or a built-in shape does not stay in drawFlags_.
  std::uint32_t flags = drawFlags_;
  std::int32_t clip[4] = {0, 0, 0, 0};
  // This branch goes before the fill, so the fill mode has no effect on a built-in shape or one
  // with auto-size off.
  if ((flags & shape_flag::kClip) || shapeId_ < 0) {
    // The built-in shapes are screen-sized: they fill the component, never the screen.
    flags |= shape_flag::kClip;
    clip[0] = x;
    clip[1] = y;
    clip[2] = x + w;
    clip[3] = y + h;
  } else if (fillMode_ != 0) {
    flags |= shape_flag::kClip;
    const std::int32_t p = fillPercent_;
    clip[0] = x;
    clip[1] = y;
    clip[2] = x + w;
    clip[3] = y + h;
    // At 25 percent and a width of 80, mode 2 shows x to x + 20 and mode 1 shows x + 60 to x + 80.
    switch (fillMode_) {
      case 1: clip[0] = x + (100 - p) * w / 100; break;
      case 2: clip[2] = x + p * w / 100; break;
      case 3: clip[1] = y + (100 - p) * h / 100; break;
      case 4: clip[3] = y + p * h / 100; break;
      default: break;
    }
  }
  std::uint32_t effect = 0;
  // Testing against kSolid is true when either of its two bits is set, so the colour goes before
  // the brightness level.
  if (flags & shape_flag::kSolid) effect = static_cast<std::uint32_t>(value_);
  else if (flags & shape_flag::kBrightness) effect = static_cast<std::uint32_t>(level_);
  // Only a tint without the disabled look adds its level in bits 16 to 23: colour 0xF800 at level
  // 8 gives 0x8F800.
  if ((flags & shape_flag::kSolid) == shape_flag::kTint)
    effect |= static_cast<std::uint32_t>(level_ & 0xFF) << 16;
  if (shadowOn_) {
    // Drawn first so the picture covers it. The effect has the packing used above, level 10 over
    // colour 0. Insets of 4 on a 200 x 100 shape give a box from 4, 4 to 196, 96.
    Native_DrawSprite(0x61000000u, x, y, -1, plane, 0xA0000u, kNoZoom, kNoZoom, x + shadowLeft_, y + shadowTop_,
                      x + w - shadowRight_, y + h - shadowBottom_);
  }
  Native_DrawSprite(flags, x, y, shapeId_, plane, effect, kNoZoom, kNoZoom, clip[0], clip[1], clip[2], clip[3]);
}

// ---- CUIShapeNumber ----

CUIShapeNumber::CUIShapeNumber(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetDigitSet(0);
}

// Looks up just the zero and the dot; OnDraw finds the other digits from the zero. Set 3 changes
// the digits and cell size but keeps the w dot.
void CUIShapeNumber::SetDigitSet(std::int32_t set) {
  digitSet_ = set;
  const char* digits = "Shape\\Menu\\w0.SHP";
  const char* dot = "Shape\\Menu\\w_dot.SHP";
  digitWidth_ = 4;
  digitHeight_ = 7;
  if (set == 2) {
    digits = "Shape\\Menu\\b0.SHP";
    dot = "Shape\\Menu\\b_dot.SHP";
  } else if (set == 3) {
    digits = "Shape\\Menu\\s0.SHP";
    digitWidth_ = 8;
    digitHeight_ = 10;
  }
  digitShape_ = Shape_FindByName(digits);
  dotShape_ = Shape_FindByName(dot);
}

void CUIShapeNumber::SetValue(float value, std::int32_t decimals) {
  // Must come before the lookup, since decimals indexes the five formats.
  decimals = std::clamp(decimals, 0, 4);
  value_ = value;
  decimals_ = static_cast<std::uint8_t>(decimals);
  static const char* const kFormats[5] = {"%.f", "%.1f", "%.2f", "%.3f", "%.4f"};
  char text[32];
  // A very large float needs more than 31 characters; snprintf then cuts the text off and still
  // ends it properly.
  std::snprintf(text, sizeof text, kFormats[decimals], static_cast<double>(value));
  text_ = text;
}

void CUIShapeNumber::SetDisabledLook(std::uint8_t on) {
  if (on) drawFlags_ |= shape_flag::kDisabledLook;
  else drawFlags_ &= ~shape_flag::kDisabledLook;
}

std::int32_t CUIShapeNumber::TextWidth() const {
  const auto n = static_cast<std::int32_t>(text_.size());
  // Without this an empty text would get a negative width, -2 at the default spacing.
  if (n == 0) return 0;
  // "3.5" with the default digits and spacing gives 2 * 2 + 3 * 4 = 16.
  return (spacing_ + 1) * (n - 1) + n * digitWidth_;
}

void CUIShapeNumber::OnDraw(std::int32_t plane, std::int32_t x, std::int32_t y) {
  if (text_.empty()) return;
  const std::int32_t w = TextWidth();
  // Alignments 0..8 form a 3 x 3 grid, row by row from the top left. This switch picks the column,
  // the next one the row, so 5 is right and middle. Width 40 with a 16-wide text moves x by 24.
  switch (alignment_) {
    case 1: case 7: x += (GetWidth() - w) / 2; break;
    case 2: case 5: case 8: x += GetWidth() - w; break;
    case 4: x += (GetWidth() - w) / 2; break;
    default: break;
  }
  switch (alignment_) {
    case 3: case 4: case 5: y += (GetHeight() - digitHeight_) / 2; break;
    case 6: case 7: case 8: y += GetHeight() - digitHeight_; break;
    default: break;
  }
  for (const char ch : text_) {
    if (ch == '.') {
      Native_DrawSprite(drawFlags_, x, y, dotShape_, plane, 0, kNoZoom, kNoZoom, 0, 0, 0, 0);
      // The dot advances two pixels less than a digit, 4 against 6 with the defaults. Other
      // characters draw nothing and do not advance.
      x += digitWidth_ + spacing_ - 1;
    } else if (ch >= '0' && ch <= '9') {
      Native_DrawSprite(drawFlags_, x, y, Shape_SeriesMember(digitShape_, ch - '0'), plane, 0, kNoZoom, kNoZoom, 0, 0, 0, 0);
      x += digitWidth_ + spacing_ + 1;
    }
  }
}

}  // namespace KMWnd
