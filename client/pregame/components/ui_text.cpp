/*
 * Measures, wraps, aligns and draws a component's text and its optional caret. Setters that affect
 * the size store their value and set layoutDirty_; UpdateLayout does the measuring later, when a
 * size is asked for or the text is drawn. Refresh copies the look for the current display state
 * from the chosen style, or from the fallback style, over the individually set values. OnUpdate
 * decides whether the caret shows in this frame, and OnDraw relies on that.
 */
#include "client/pregame/components/ui_text.h"

#include <algorithm>

#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "engine/objects/edit_boxes.h"

namespace KMWnd {

namespace {

constexpr std::uint32_t kFixedWidth = 0x20000000u;
constexpr std::int32_t kUiTextNoZoom = 0x10000;

}  // namespace

CUIText::CUIText(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {}

void CUIText::SetText(const std::string& text) {
  text_ = text;
  layoutDirty_ = 1;
}

void CUIText::SetFontSize(std::int32_t fontSizeClass) {
  if (fontSizeClass < 0 || fontSizeClass > 4) return;
  fontSizeClass_ = static_cast<std::uint8_t>(fontSizeClass);
  layoutDirty_ = 1;
}

void CUIText::SetDrawFlags(std::uint32_t flags) {
  drawFlags_ = flags;
  // What a player types is drawn as typed: "#" and "@" with a digit stay characters, whatever
  // style the box takes later.
  keptDrawFlags_ = flags & kTextRaw;
  layoutDirty_ = 1;
}

void CUIText::SetLineGap(std::uint8_t gap) {
  lineGap_ = gap;
  layoutDirty_ = 1;
}

// The bit is not added to keptDrawFlags_, so the next Refresh that finds a look replaces it with
// the style's own.
void CUIText::SetDrawFlagBit0(std::uint8_t on) {
  if (on) drawFlags_ |= 1u;
  else drawFlags_ &= ~1u;
}

void CUIText::SetTextFormat(const TextFormatBlock& block) {
  drawFlags_ = block.drawFlags;
  // A class above 4 is ignored and the earlier one stays. Line gap and offsets are left as they
  // were, unlike in Refresh.
  if (block.fontSizeClass <= 4) fontSizeClass_ = block.fontSizeClass;
  format_ = block.format;
  colour_ = block.colour;
  brightness_ = block.brightness;
  layoutDirty_ = 1;
}

void CUIText::SetTextStyle(const TextStateTable* style) {
  // Setting the same table again does nothing, so values changed through the other setters since
  // then are not overwritten.
  if (style == style_) return;
  style_ = style;
  Refresh();
}

void CUIText::SetTextStyleById(std::int32_t id) {
  const TextStyle* style = UI_GetStyles()->GetTextStyle(id);
  SetTextStyle(style != nullptr ? &style->text : nullptr);
}

void CUIText::Refresh() {
  const TextStateTable* style = style_ != nullptr ? style_ : fallbackStyle_;
  if (style == nullptr) return;
  const TextState* s = (*style)[static_cast<std::size_t>(StyleEntry(GetState()))];
  // A missing table or a null entry leaves the present look untouched.
  if (s == nullptr) return;
  drawFlags_ = s->drawFlags | keptDrawFlags_;
  if (s->fontSizeClass <= 4) fontSizeClass_ = s->fontSizeClass;
  colour_ = s->colour;
  brightness_ = s->brightness;
  spareA_ = s->spareA;
  lineGap_ = s->lineGap;
  spareB_ = s->spareB;
  xOffset_ = s->xOffset;
  yOffset_ = s->yOffset;
  layoutDirty_ = 1;
}

// ---- layout ----

void CUIText::WrapLines(const std::string& text, std::int32_t lineGap) {
  // Lines break between characters, not words. With 8-pixel cells and a width of 40, the sixth
  // single-byte character starts a new line, and so does a two-byte one after four cells.
  const std::int32_t wrap = boxWidth_ > 0 ? boxWidth_ : GetWidth();
  const std::int32_t cell = Text_CellWidth(fontSizeClass_);
  lines_.assign(1, std::string());
  std::int32_t n = 0;
  std::int32_t widest = 0;
  const auto newLine = [&] {
    widest = std::max(widest, n * cell);
    lines_.emplace_back();
    n = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Line feeds are skipped and the carriage return makes the break, so a CR LF pair counts once.
    if (b == 10) continue;
    if (b == 13 || b == '#') {
      newLine();
    } else if (b >= 0x81) {
      if (i + 1 >= text.size()) break;  // a lone lead byte at the end is dropped
      // Both bytes must fit together, so a two-byte character is never split across lines.
      if ((n + 2) * cell > wrap) newLine();
      lines_.back() += text.substr(i, 2);
      n += 2;
      ++i;
    } else {
      if ((n + 1) * cell > wrap) newLine();
      lines_.back() += static_cast<char>(b);
      n += 1;
    }
  }
  // The last line has not gone through newLine, so its width is counted here.
  widest = std::max(widest, n * cell);
  const auto count = static_cast<std::int32_t>(lines_.size());
  textWidth_ = widest;
  // Must match the line step in OnDraw: three lines of height 16 with gap 2 take 3 * 16 + 2 * 3 =
  // 54.
  textHeight_ = count * Text_LineHeight(fontSizeClass_) + (count - 1) * (lineGap + 1);
}

bool CUIText::UpdateLayout() {
  if (!layoutDirty_) return false;
  layoutDirty_ = 0;
  if (text_.empty()) {
    lines_.clear();
    textWidth_ = 0;
    // Empty text still counts as one line high, which lets AlignY place the caret.
    textHeight_ = Text_LineHeight(fontSizeClass_);
  } else if (layoutMode_ == kTextWrapped) {
    WrapLines(text_, lineGap_);
  } else {
    // Raw text has no line or colour codes: one line, every byte a cell, as the fixed measure counts.
    Text_MeasureBox(text_.c_str(), fontSizeClass_, (drawFlags_ & (kFixedWidth | kTextRaw)) != 0 ? 1 : 0, lineGap_,
                    &textWidth_, &textHeight_);
  }
  return true;
}

std::int32_t CUIText::GetTextWidth() {
  UpdateLayout();
  return textWidth_;
}

std::int32_t CUIText::GetTextHeight() {
  UpdateLayout();
  return textHeight_;
}

// Alignments 0 to 8 form a grid: the remainder by 3 picks left, centre or right, and AlignY uses
// the quotient for top, middle or bottom. In a width of 100, text 40 wide starts at 0, 30 or 60;
// text wider than the component gives a negative start.
std::int32_t CUIText::AlignX(std::int32_t width) const {
  switch (alignment_) {
    case 1: case 4: case 7: return (GetWidth() - width) / 2;
    case 2: case 5: case 8: return GetWidth() - width;
    default: return 0;
  }
}

std::int32_t CUIText::AlignY(std::int32_t height) const {
  switch (alignment_) {
    case 3: case 4: case 5: return (GetHeight() - height) / 2;
    case 6: case 7: case 8: return GetHeight() - height;
    default: return 0;
  }
}

// ---- caret ----

void CUIText::SetCaretMode(std::uint8_t on, std::uint8_t blinking) {
  caretOn_ = on ? 1 : 0;
  if (!caretOn_) return;
  // Zero makes the first update with time elapsed toggle the caret at once rather than after a
  // full period.
  blinkCountdown_ = 0;
  caretBlinks_ = blinking ? 1 : 0;
  if (caretBlinks_) blinkPeriod_ = 300;
}

void CUIText::SetCaret(std::int32_t position) {
  position = std::clamp(position, 0, static_cast<std::int32_t>(text_.size()));
  if (position == caretPos_) return;
  caretPos_ = position;
  // Scrolls the text left just enough to keep the caret inside: at width 100, a caret 130 pixels
  // along gives offset -30. Shorter distances give 0.
  SetContentOffsetX(std::min(0, GetWidth() - Text_CharsWidth(fontSizeClass_, position, text_.c_str())));
}

void CUIText::SetCaretFromX(std::int32_t screenX, std::int32_t, const char* text) {
  const char* t = text != nullptr ? text : text_.c_str();
  if (t == nullptr || *t == 0) {
    SetCaret(0);
    return;
  }
  // Undoes the scroll and the screen position: a click at 150, with the component at 100 and
  // offset -30, lies 80 pixels into the text.
  SetCaret(Text_FitChars(t, fontSizeClass_, screenX - GetContentOffsetX() - GetScreenX()));
}

void CUIText::TruncateBeforeCaret() {
  const auto length = static_cast<std::int32_t>(text_.size());
  if (caretPos_ < 1 || caretPos_ > length) return;
  // Erases through to the end, not just one byte: "abcde" with the caret at 3 becomes "ab" with
  // the caret at 2.
  text_.erase(static_cast<std::size_t>(caretPos_ - 1));
  --caretPos_;
  layoutDirty_ = 1;
}

// ---- the frame ----

void CUIText::OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                       std::int32_t elapsedMs) {
  CUIComponentBase::OnUpdate(effectivelyVisible, screenX, screenY, elapsedMs);
  if (!caretOn_) {
    caretShown_ = 0;
  } else if (!caretBlinks_) {
    caretShown_ = 1;
  } else {
    blinkCountdown_ -= elapsedMs;
    if (blinkCountdown_ < 0) {
      // Restarts from the full period without carrying the overshoot, so a long frame toggles the
      // caret just once.
      blinkCountdown_ = blinkPeriod_;
      caretShown_ = caretShown_ ? 0 : 1;
    }
  }
}

void CUIText::OnDraw(std::int32_t plane, std::int32_t x, std::int32_t y) {
  const bool drawsText = !text_.empty() && brightness_ != 0;
  if (!drawsText && !caretShown_) return;
  const bool box = boxWidth_ >= 1 && boxHeight_ >= 1;
  const std::int32_t w = box ? boxWidth_ : GetWidth(), h = box ? boxHeight_ : GetHeight();
  const std::int32_t clip[4] = {x, y, x + w, y + h};
  // Has to run before the alignment below, which reads textWidth_, textHeight_ and lines_.
  UpdateLayout();
  const std::int32_t cox = GetContentOffsetX(), coy = GetContentOffsetY();
  const std::int32_t cls = fontSizeClass_;
  std::int32_t textX = x, caretTop = y;
  if (layoutMode_ == kTextWrapped) {
    const std::int32_t cell = Text_CellWidth(cls);
    std::int32_t lineY = y + AlignY(textHeight_);
    for (const std::string& line : lines_) {
      textX = x + AlignX(cell * static_cast<std::int32_t>(line.size()));
      if (drawsText)
        Text_DrawFaded(cls, drawFlags_, textX + cox, lineY + coy, line.c_str(), plane, 0, clip[0], clip[1], clip[2],
                       clip[3], static_cast<std::uint32_t>(colour_), brightness_);
      lineY += Text_LineHeight(cls) + lineGap_ + 1;
    }
    caretTop = lineY + coy;
  } else {
    textX = x + AlignX(textWidth_) + xOffset_;
    const std::int32_t blockY = y + AlignY(textHeight_) + yOffset_;
    if (drawsText)
      Text_DrawFaded(cls, drawFlags_, textX + cox, blockY + coy, text_.c_str(), plane, lineGap_, clip[0], clip[1],
                     clip[2], clip[3], static_cast<std::uint32_t>(colour_), brightness_);
    caretTop = blockY + coy;
  }
  if (!caretShown_) return;
  const std::int32_t left = textX + cox + Text_CharsWidth(cls, caretPos_, text_.c_str());
  // Wide enough for a two-byte character; otherwise it is halved, so an 8-pixel cell gives 17 or
  // 8.
  std::int32_t width = 2 * Text_CellWidth(cls) + 1;
  const bool lead = caretPos_ < static_cast<std::int32_t>(text_.size()) && Obj_IsLeadByte(text_.c_str(), caretPos_);
  if (!lead) width /= 2;
  const std::int32_t height = cls == 2 ? 12 : 15;
  Native_DrawSprite(0x41000000u, left, caretTop, -1, plane, 0xFFFFu, kUiTextNoZoom, kUiTextNoZoom, left, caretTop, left + width,
                    caretTop + height);
}

}  // namespace KMWnd
