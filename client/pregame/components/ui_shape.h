#pragma once
// The picture components: CUIShape (type 21) draws one sprite of the shape bank at its corner,
// whole or as a fill bar, tinted, dimmed or as a solid colour, with an optional dark shadow box,
// and can follow a state table so that its picture changes with the owning control's display
// state. CUIShapeNumber (type 111) draws a number with digit sprites.
//
//   CUIShape* bar = panel->AddShape("Shape\\Menu\\HP_Bar.SHP");
//   bar->SetFillRatio(2, hp, maxHp);          // the left hp/maxHp of the picture
//   CUIShapeNumber* n = panel->AddShapeNumber(0, 3.5f, 1, 8);   // "3.5", bottom-right
//
// The built-in shapes -1 (black) and -2 (white, or a solid colour) are screen-sized: they are
// always clipped to the component, so a shape without a picture fills its own box only. Pictures
// are drawn through Native_DrawSprite on the plane the draw walk passes. Main thread only.

#include <cstdint>
#include <string>

#include "client/pregame/components/ui_component.h"
#include "client/pregame/components/ui_styles.h"

namespace KMWnd {

// Draw-flag bits the shape manages.
namespace shape_flag {
inline constexpr std::uint32_t kClip = 0x01000000u;
inline constexpr std::uint32_t kDisabledLook = 0x10000000u;
inline constexpr std::uint32_t kBrightness = 0x20000000u;
inline constexpr std::uint32_t kTint = 0x40000000u;
inline constexpr std::uint32_t kSolid = 0x50000000u;
}  // namespace shape_flag

class CUIShape : public CUIComponentBase {
 public:
  CUIShape(CUIObject* parent, const UIParams& params);

  void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) override;
  // With auto-size on, every requested size becomes the picture's size (at least 1 x 1).
  bool AdjustSize(std::int32_t& width, std::int32_t& height) override;
  // Takes the look of the display state from the state table (or the fallback table).
  void Refresh() override;

  // No change when equal; a negative id is stored as -1.
  void SetShape(std::int32_t id);
  void SetShapeByName(const char* fileName);
  void SetAutoSize(std::uint8_t autoSize);
  void SetStateTable(const ShapeStateTable* table);
  void SetFallbackStateTable(const ShapeStateTable* table) { fallbackTable_ = table; }
  void SetStyleById(std::int32_t id);
  // Levels above 15 switch the brightness effect off.
  void SetBrightness(std::int32_t level);
  void SetTint(std::uint16_t rgb565, std::int32_t level);
  void SetTintRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t level);
  // 0: the black shape; 0xFFFF: the plain white shape; any other colour fills with it.
  void SetSolidColour(std::uint16_t rgb565, std::int32_t level);
  void SetSolidColourRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t level);
  // Mode 0 whole picture, 1 right part, 2 left part, 3 bottom part, 4 top part, other: the
  // component's box. The percent is capped at 100.
  void SetFill(std::int32_t mode, float percent);
  void SetFillRatio(std::int32_t mode, std::int32_t value, std::int32_t maximum);
  void SetShadow(std::uint8_t on, std::uint8_t left, std::uint8_t right, std::uint8_t top, std::uint8_t bottom);
  void SetIgnoreHotSpot(std::uint8_t ignore) { ignoreHotSpot_ = ignore ? 1 : 0; }
  void SetDisabledLook(std::uint8_t on);

  std::int32_t GetShape() const { return shapeId_; }
  std::uint8_t IsAutoSize() const { return autoSize_; }
  std::uint32_t GetDrawFlags() const { return drawFlags_; }
  std::int32_t GetValue() const { return value_; }
  std::int32_t GetLevel() const { return level_; }
  std::int32_t GetFillMode() const { return fillMode_; }
  std::int32_t GetFillPercent() const { return fillPercent_; }
  std::int32_t GetPictureWidth() const { return pictureW_; }
  std::int32_t GetPictureHeight() const { return pictureH_; }
  const ShapeStateTable* GetStateTable() const { return table_; }

 private:
  void ReadInfo();

  std::uint32_t drawFlags_ = 0;
  std::uint8_t autoSize_ = 1;
  std::int32_t hotX_ = 0, hotY_ = 0;
  std::int32_t pictureW_ = 0, pictureH_ = 0;
  // The tint or fill colour; a brightness level lives in level_ alone, so a fill colour and a
  // brightness level are both kept.
  std::int32_t value_ = 0;
  std::int32_t level_ = 16;
  std::uint8_t stateFlag_ = 0;
  std::uint8_t shadowOn_ = 0;
  std::uint8_t shadowLeft_ = 0, shadowRight_ = 0, shadowTop_ = 0, shadowBottom_ = 0;
  const ShapeStateTable* fallbackTable_ = nullptr;
  const ShapeStateTable* table_ = nullptr;
  std::int32_t fillMode_ = 0;
  std::int32_t fillPercent_ = 100;
  std::uint8_t ignoreHotSpot_ = 0;
  std::int32_t shapeId_ = -1;
};

class CUIShapeNumber : public CUIComponentBase {
 public:
  CUIShapeNumber(CUIObject* parent, const UIParams& params);

  void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY) override;

  // Set 2: the small b digits, 3: the s digits (8 x 10 cells), any other: the w digits.
  void SetDigitSet(std::int32_t set);
  // 0..8 as for texts.
  void SetAlignment(std::int32_t alignment) { alignment_ = alignment; }
  // Decimals above 4 count as 4; the text is the value printed with that many decimals.
  void SetValue(float value, std::int32_t decimals);
  void SetDisabledLook(std::uint8_t on);
  void SetSpacing(std::uint8_t spacing) { spacing_ = spacing; }

  const std::string& GetText() const { return text_; }
  std::int32_t GetDigitSet() const { return digitSet_; }
  std::int32_t GetDigitShape() const { return digitShape_; }
  std::int32_t GetDotShape() const { return dotShape_; }
  std::int32_t GetDigitWidth() const { return digitWidth_; }
  std::int32_t GetDigitHeight() const { return digitHeight_; }
  std::int32_t GetDecimals() const { return decimals_; }
  // The drawn width of the text: (spacing + 1) x (n - 1) + n x digit width.
  std::int32_t TextWidth() const;

 private:
  std::uint32_t drawFlags_ = 0;
  std::int32_t digitSet_ = 0;
  std::int32_t alignment_ = 8;
  std::int32_t digitShape_ = 0;
  std::int32_t dotShape_ = 0;
  std::uint8_t digitWidth_ = 4, digitHeight_ = 7;
  std::uint8_t spacing_ = 1;
  std::uint8_t decimals_ = 0;
  float value_ = 0.0f;
  std::string text_ = "0";
};

}  // namespace KMWnd
