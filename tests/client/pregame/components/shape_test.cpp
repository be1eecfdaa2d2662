// The picture components: sizes that follow the picture, state tables, fills, effects and the
// draw requests they queue; the digit number's text and layout.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

using KmwndWidgetsShape = WidgetTest;

// While auto-size is on, the picture decides the size and SetSize has no effect. The id -7 is
// stored as -1 and gives a size of 1 by 1.
TEST_F(KmwndWidgetsShape, AutoSizeFollowsThePictureAndANegativeIdShrinksToOnePixel) {
  CUIShape* s = root->AddShape(MenuName("Big.SHP").c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetShape(), Id("Big.SHP"));
  EXPECT_EQ(s->GetWidth(), 40);
  EXPECT_EQ(s->GetHeight(), 30);
  s->SetSize(300, 300);  // auto-size keeps the picture's size
  EXPECT_EQ(s->GetWidth(), 40);
  s->SetShape(-7);
  EXPECT_EQ(s->GetShape(), -1);
  EXPECT_EQ(s->GetWidth(), 1);
  EXPECT_EQ(s->GetHeight(), 1);
  // Turning auto-size off sets the clip flag, because the picture may now be larger than the
  // component.
  s->SetAutoSize(0);
  EXPECT_NE(s->GetDrawFlags() & shape_flag::kClip, 0u);
  s->SetSize(50, 12);
  s->SetShape(Id("Pic200.SHP"));
  EXPECT_EQ(s->GetWidth(), 50) << "without auto-size the component keeps its size";
  // Turning it on again clears the clip flag and takes the current picture's 200 by 20 at once,
  // without another SetShape.
  s->SetAutoSize(1);
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kClip, 0u);
  EXPECT_EQ(s->GetWidth(), 200);
  EXPECT_EQ(s->GetHeight(), 20);
}

TEST_F(KmwndWidgetsShape, FillModesClipThePicture) {
  CUIShape* s = root->AddShape(MenuName("Pic200.SHP").c_str());
  // The position away from the origin shows that clip rectangles are given in screen coordinates.
  s->SetXY(100, 50);
  struct Case {
    std::int32_t mode;
    float percent;
    std::int32_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {2, 25.0f, 100, 50, 150, 70},   // the left 50 pixels
      {2, 250.0f, 100, 50, 300, 70},  // capped at 100 percent
      {1, 25.0f, 250, 50, 300, 70},   // the right quarter
      {3, 50.0f, 100, 60, 300, 70},   // the bottom half
      {4, 50.0f, 100, 50, 300, 60},   // the top half
      {9, 10.0f, 100, 50, 300, 70},   // another mode: the component
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // The picture is 200 by 20, so 25 percent is 50 pixels. Mode 2 keeps them from the left, 100
    // to 150, and mode 1 from the right, 250 to 300. Half of the height is 10, which gives 60 to
    // 70 in mode 3 and 50 to 60 in mode 4.
    s->SetFill(c.mode, c.percent);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].flags & shape_flag::kClip, 0u);
    EXPECT_EQ(drawn[0].clipX1, c.x1);
    EXPECT_EQ(drawn[0].clipY1, c.y1);
    EXPECT_EQ(drawn[0].clipX2, c.x2);
    EXPECT_EQ(drawn[0].clipY2, c.y2);
  }
  // The 30 percent has no effect in mode 0.
  s->SetFill(0, 30.0f);
  const auto whole = Drawn();
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].flags & shape_flag::kClip, 0u) << "mode 0 draws the whole picture unclipped";
}

TEST_F(KmwndWidgetsShape, FillRatioAndEffectSwitches) {
  CUIShape* s = root->AddShape(MenuName("Pic200.SHP").c_str());
  const struct {
    std::int32_t value, maximum, percent;
  } ratios[] = {{30, 0, 100}, {30, 20, 100}, {5, 20, 25}, {0, 7, 0}};
  // A maximum of 0 counts as full, which avoids a division by zero. 30 of 20 would be 150 percent
  // and is capped at 100; 5 of 20 gives 25.
  for (const auto& r : ratios) {
    s->SetFillRatio(1, r.value, r.maximum);
    EXPECT_EQ(s->GetFillPercent(), r.percent) << r.value << "/" << r.maximum;
  }
  for (std::int32_t level : {16, 200}) {
    // Level 5 switches the flag on first, so that the next call has something to clear. 16 is full
    // brightness, and 200 is cut down to it.
    s->SetBrightness(5);
    EXPECT_NE(s->GetDrawFlags() & shape_flag::kBrightness, 0u);
    s->SetBrightness(level);
    EXPECT_EQ(s->GetDrawFlags() & shape_flag::kBrightness, 0u) << level;
    EXPECT_EQ(s->GetLevel(), 16);
  }
  s->SetTintRGB(255, 0, 0, 8);
  // The colour is packed with 5 bits of red, 6 of green and 5 of blue, so full red sets the top
  // five bits.
  EXPECT_EQ(s->GetValue(), 0xF800);
  // The ratio loop ends in mode 1 at 0 percent, which would clip the whole picture away. Mode 0
  // undoes that before drawing.
  s->SetFill(0, 100.0f);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NE(drawn[0].flags & shape_flag::kTint, 0u);
  // Level 16 means no tint: the flag goes and the colour passed along is dropped, so the value is
  // 0 and not 0x1234.
  s->SetTint(0x1234, 16);
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kTint, 0u);
  EXPECT_EQ(s->GetValue(), 0);
  s->SetDisabledLook(1);
  EXPECT_NE(s->GetDrawFlags() & shape_flag::kDisabledLook, 0u);
  s->SetDisabledLook(0);
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kDisabledLook, 0u);
}

TEST_F(KmwndWidgetsShape, SolidColoursPickTheBuiltInShapes) {
  CUIShape* s = root->AddShape(MenuName("Big.SHP").c_str());
  // Full white uses shape -2 and full black shape -1, both without the solid flag. Another colour
  // or level uses shape -2 with the flag, and the colour is then read from the value.
  s->SetSolidColourRGB(255, 255, 255, 16);  // packs to 0xFFFF: plain white
  EXPECT_EQ(s->GetShape(), -2);
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kSolid, 0u);
  s->SetSolidColour(0x07E0, 4);
  EXPECT_EQ(s->GetShape(), -2);
  // Comparing with the mask itself asks for all of its bits, where a test against zero would
  // accept a single one.
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kSolid, shape_flag::kSolid);
  EXPECT_EQ(s->GetValue(), 0x07E0) << "the fill colour is kept beside the level";
  EXPECT_EQ(s->GetLevel(), 4);
  s->SetSolidColour(0, 16);
  EXPECT_EQ(s->GetShape(), -1);
  EXPECT_EQ(s->GetDrawFlags() & shape_flag::kSolid, 0u);
}

// A built-in shape is screen-sized: it fills the component's box, never the whole screen.
TEST_F(KmwndWidgetsShape, BuiltInShapesFillOnlyTheComponent) {
  CUIShape* s = root->AddShape(MenuName("Big.SHP").c_str());
  s->SetXY(10, 20);
  // Auto-size must be off before SetSize, which it would otherwise ignore. The box then runs from
  // (10, 20) to (40, 28).
  s->SetAutoSize(0);
  s->SetSize(30, 8);
  s->SetSolidColour(0x001F, 16);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(ShapeOf(drawn[0]), -2);
  EXPECT_EQ(drawn[0].clipX1, 10);
  EXPECT_EQ(drawn[0].clipY1, 20);
  EXPECT_EQ(drawn[0].clipX2, 40);
  EXPECT_EQ(drawn[0].clipY2, 28);
}

TEST_F(KmwndWidgetsShape, HotSpotShadowAndNothingForIdZero) {
  CUIShape* s = root->AddShape(MenuName("PicHot.SHP").c_str());
  s->SetXY(100, 100);
  // The last four arguments move the shadow's left, right, top and bottom edges inwards. The 10 by
  // 10 picture is drawn at (103, 104), so the left edge is 103 + 1 = 104, the right 113 - 2 = 111,
  // the top 104 + 3 = 107 and the bottom 114 - 4 = 110.
  s->SetShadow(1, 1, 2, 3, 4);
  auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(ShapeOf(drawn[0]), -1) << "the shadow first";
  EXPECT_EQ(drawn[0].clipX1, 104);
  EXPECT_EQ(drawn[0].clipY1, 107);
  EXPECT_EQ(drawn[0].clipX2, 103 + 10 - 2);
  EXPECT_EQ(drawn[0].clipY2, 104 + 10 - 4);
  EXPECT_EQ(ShapeOf(drawn[1]), Id("PicHot.SHP"));
  // The shadow is switched off first, so that the empty draw list shows what shape id 0 does on
  // its own.
  s->SetShadow(0, 0, 0, 0, 0);
  s->SetShape(0);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(KmwndWidgetsShape, StateTableChangesThePictureAndTheSizeOnlyWithAutoSize) {
  auto* registry = UI_GetStyles();
  ShapeStateTable table{};
  // Filling every entry first leaves no null look behind; then the pressed and disabled entries
  // get pictures of their own.
  table.fill(registry->InternShapeState(Id("Big.SHP"), 0, 0));
  table[2] = registry->InternShapeState(Id("Pic200.SHP"), 0, 0);
  table[3] = registry->InternShapeState(-2, 0x1234, 0);
  for (const bool autoSize : {true, false}) {
    SCOPED_TRACE(autoSize ? "auto-size" : "fixed size");
    CUIShape* s = root->AddShape(nullptr);
    s->SetAutoSize(autoSize ? 1 : 0);
    if (!autoSize) s->SetSize(40, 30);
    // Setting the table applies the look of the current state at once, without a call to SetState.
    s->SetStateTable(&table);
    EXPECT_EQ(s->GetShape(), Id("Big.SHP"));
    s->SetState(ui_state::kPressed, 0);
    EXPECT_EQ(s->GetShape(), Id("Pic200.SHP"));
    EXPECT_EQ(s->GetWidth(), autoSize ? 200 : 40);
    s->SetState(ui_state::kDisabled, 0);
    EXPECT_EQ(s->GetShape(), -2);
    EXPECT_EQ(s->GetDrawFlags() & shape_flag::kSolid, shape_flag::kSolid);
    EXPECT_EQ(s->GetValue(), 0x1234);
    // Entry 10 still holds the look from the fill, so the return to Big.SHP shows that a checked
    // state does not fall back to entry 2.
    s->SetState(12, 0);  // pressed while checked: entry 10
    EXPECT_EQ(s->GetShape(), Id("Big.SHP"));
  }
}

using KmwndWidgetsShapeNumber = WidgetTest;

TEST_F(KmwndWidgetsShapeNumber, ValueTextAndDigitsDrawn) {
  struct Case {
    float value;
    std::int32_t decimals;
    const char* text;
  };
  // The number of decimals is held between 0 and 4: asking for 9 gives "1.5000", and asking for -3
  // gives "7".
  const Case cases[] = {{3.14159f, 2, "3.14"}, {-5.0f, 0, "-5"}, {1.5f, 9, "1.5000"}, {7.25f, -3, "7"}};
  CUIShapeNumber* n = root->AddShapeNumber(0, 0.0f, 0, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->GetDigitShape(), Id("w0.SHP"));
  for (const Case& c : cases) {
    n->SetValue(c.value, c.decimals);
    EXPECT_EQ(n->GetText(), c.text);
  }
  n->SetXY(10, 10);
  n->SetValue(3.14159f, 2);
  const auto drawn = Drawn();
  // "3.14" needs one draw request per character, and the point has a picture of its own.
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(ShapeOf(drawn[0]), Id("w3.SHP"));
  EXPECT_EQ(ShapeOf(drawn[1]), Id("w_dot.SHP"));
  EXPECT_EQ(ShapeOf(drawn[2]), Id("w1.SHP"));
  EXPECT_EQ(ShapeOf(drawn[3]), Id("w4.SHP"));
  EXPECT_EQ(drawn[1].x - drawn[0].x, 6) << "a digit advances by width + spacing + 1";
  EXPECT_EQ(drawn[2].x - drawn[1].x, 4) << "a point by width + spacing - 1";
  // The sign stays in the text, "-5", but gets no draw request.
  n->SetValue(-5.0f, 0);
  const auto minus = Drawn();
  ASSERT_EQ(minus.size(), 1u) << "the minus sign is skipped";
  EXPECT_EQ(ShapeOf(minus[0]), Id("w5.SHP"));
}

TEST_F(KmwndWidgetsShapeNumber, AlignmentPlacesTheDigits) {
  CUIShapeNumber* n = root->AddShapeNumber(0, 123.0f, 0, 0);
  // Three digits of 4 pixels with gaps of 2 are 16 wide, which leaves 24 of the 40. The height of
  // 27 leaves 20 in the same way.
  n->SetSize(40, 27);
  EXPECT_EQ(n->TextWidth(), 16);  // 3 x 4 + 2 x 2
  struct Case {
    std::int32_t alignment, x, y;
  };
  const Case cases[] = {{0, 0, 0}, {1, 12, 0}, {2, 24, 0}, {3, 0, 10}, {4, 12, 10},
                        {5, 24, 10}, {6, 0, 20}, {7, 12, 20}, {8, 24, 20}};
  // The alignment counts along rows of three: the remainder by 3 picks left, centre or right, and
  // the quotient picks top, middle or bottom. Alignment 5 is therefore right and middle, x 24 and
  // y 10.
  for (const Case& c : cases) {
    n->SetAlignment(c.alignment);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].x, c.x) << "alignment " << c.alignment;
    EXPECT_EQ(drawn[0].y, c.y) << "alignment " << c.alignment;
  }
}

}  // namespace
}  // namespace kmwndtest
