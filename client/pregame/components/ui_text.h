#pragma once
// The text component (type 11): a Big5 text drawn with the client's bitmap-font text drawing in
// one of five font size classes, a colour and a brightness, placed inside the component by one
// of nine alignments (0 top-left ... 4 middle-centre ... 8 bottom-right), as one block or
// wrapped into lines of whole characters (layout mode 4), with an optional block caret.
//
//   CUIText* t = panel->AddText("Account", 1, 9, 3);   // class 1, colour 9, middle-left
//   t->SetTextStyleById(1);                            // follows a style through the states
//
// The size is measured lazily: a setter that can change it marks the layout dirty and the next
// draw or size query measures again, so an unchanged text measures nothing per frame. Wrapped
// texts also report the width of their longest line. Main thread only.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "client/pregame/components/ui_component.h"
#include "client/pregame/components/ui_styles.h"

namespace KMWnd {

#pragma pack(push, 1)
// Draw flags, font size class, format byte, colour, brightness: what SetTextFormat copies.
struct TextFormatBlock {
  std::uint32_t drawFlags;
  std::uint8_t fontSizeClass;
  std::uint8_t format;
  std::int32_t colour;
  std::uint8_t brightness;
};
#pragma pack(pop)
static_assert(sizeof(TextFormatBlock) == 11, "TextFormatBlock is 11 bytes");

inline constexpr std::int32_t kTextWrapped = 4;

class CUIText : public CUIComponentBase {
 public:
  CUIText(CUIObject* parent, const UIParams& params);

  // The caret blink (a text takes no mouse or keyboard input).
  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;
  void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) override;
  // Takes the look of the display state from the text style (or the fallback style).
  void Refresh() override;

  void SetText(const std::string& text);
  // Classes above 4 are ignored.
  void SetFontSize(std::int32_t fontSizeClass);
  void SetColour(std::int32_t colour) { colour_ = colour; }
  void SetBrightness(std::int32_t level) { brightness_ = static_cast<std::uint8_t>(level); }
  void SetDrawFlags(std::uint32_t flags);
  void SetLineGap(std::uint8_t gap);
  void SetAlignment(std::int32_t alignment) { alignment_ = alignment; }
  void SetLayoutMode(std::int32_t mode) { layoutMode_ = mode; }
  // When both are 1 or more they replace the component's size as the clip; a width above 0 is
  // also the wrap width.
  void SetTextBox(std::int32_t width, std::int32_t height) {
    boxWidth_ = width;
    boxHeight_ = height;
  }
  void SetDrawFlagBit0(std::uint8_t on);
  void SetTextFormat(const TextFormatBlock& block);
  void SetTextStyle(const TextStateTable* style);
  void SetFallbackTextStyle(const TextStateTable* style) { fallbackStyle_ = style; }
  void SetTextStyleById(std::int32_t id);

  // Measures when the layout is dirty; true when it did.
  bool UpdateLayout();
  std::int32_t GetTextWidth();
  std::int32_t GetTextHeight();

  // ---- caret ----
  void SetCaretMode(std::uint8_t on, std::uint8_t blinking);
  // Clamped to 0..length; scrolls the content so that the caret stays inside.
  void SetCaret(std::int32_t position);
  // The caret at the bytes of `text` (or the own text) that fit left of screen x.
  void SetCaretFromX(std::int32_t screenX, std::int32_t unused, const char* text);
  void CaretHome() { caretPos_ = 0; }
  void CaretEnd() { caretPos_ = static_cast<std::int32_t>(text_.size()); }
  void CaretLeft() { caretPos_ = std::max(0, caretPos_ - 1); }
  void CaretRight() { caretPos_ = std::min(static_cast<std::int32_t>(text_.size()), caretPos_ + 1); }
  // Removes the byte before the caret and everything after it.
  void TruncateBeforeCaret();

  const std::string& GetText() const { return text_; }
  const std::vector<std::string>& GetLines() const { return lines_; }
  std::int32_t GetFontSize() const { return fontSizeClass_; }
  std::int32_t GetColour() const { return colour_; }
  std::int32_t GetBrightness() const { return brightness_; }
  std::uint32_t GetDrawFlags() const { return drawFlags_; }
  std::int32_t GetAlignment() const { return alignment_; }
  std::int32_t GetCaret() const { return caretPos_; }
  std::uint8_t IsCaretShown() const { return caretShown_; }
  bool IsLayoutDirty() const { return layoutDirty_ != 0; }
  const TextStateTable* GetTextStyle() const { return style_; }

 private:
  void WrapLines(const std::string& text, std::int32_t lineGap);
  std::int32_t AlignX(std::int32_t width) const;
  std::int32_t AlignY(std::int32_t height) const;

  std::uint32_t drawFlags_ = 0;
  // The raw-text bit its owner asked for (an edit box's display): a style's flags never clear it.
  std::uint32_t keptDrawFlags_ = 0;
  std::uint8_t fontSizeClass_ = 0;
  std::uint8_t format_ = 0;
  std::int32_t colour_ = 9;
  std::uint8_t brightness_ = 16;
  std::int32_t alignment_ = 0;
  std::int32_t layoutMode_ = 0;
  std::string text_;
  std::uint8_t layoutDirty_ = 1;
  std::int32_t textWidth_ = 0, textHeight_ = 20;
  std::int32_t boxWidth_ = 0, boxHeight_ = 0;
  std::int32_t xOffset_ = 0, yOffset_ = 0;
  std::uint8_t spareA_ = 0;
  std::uint8_t lineGap_ = 0;
  std::uint8_t spareB_ = 0;
  std::uint8_t caretOn_ = 0;
  std::int32_t caretPos_ = 0;
  std::int32_t blinkPeriod_ = 300;
  std::int32_t blinkCountdown_ = 0;
  std::uint8_t caretBlinks_ = 0;
  std::uint8_t caretShown_ = 0;
  std::vector<std::string> lines_;
  const TextStateTable* fallbackStyle_ = nullptr;
  const TextStateTable* style_ = nullptr;
};

}  // namespace KMWnd
