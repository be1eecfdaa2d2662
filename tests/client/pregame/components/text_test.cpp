// The text component: measuring (block and wrapped), the caret's movement, blinking and block,
// and the look taken from a text style.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;
using KmwndWidgetsText = WidgetTest;

// A text without characters has no width but is still one line high, 20 for font class 0 and 48
// for class 4. Class 5 is out of range and leaves class 4 in place.
TEST_F(KmwndWidgetsText, EmptyTextMeasuresOneLineOfItsClass) {
  CUIText* t = root->AddText("", 0, 9, 0);
  EXPECT_EQ(t->GetTextWidth(), 0);
  EXPECT_EQ(t->GetTextHeight(), 20);
  t->SetFontSize(4);
  EXPECT_EQ(t->GetTextHeight(), 48);
  t->SetFontSize(5);  // ignored
  EXPECT_EQ(t->GetFontSize(), 4);
}

TEST_F(KmwndWidgetsText, WrappingBreaksWholeCharacters) {
  CUIText* t = root->AddText("ABCDEFGHIJ", 0, 9, 0);
  t->SetLayoutMode(kTextWrapped);
  // Characters of font class 0 are 10 wide, so four fit into 45 and ten characters take three
  // lines. The line gap is counted after each line, the last one included.
  t->SetSize(45, 100);
  t->SetLineGap(2);
  EXPECT_EQ(t->GetTextHeight(), 3 * 20 + 2 * 3);
  EXPECT_THAT(t->GetLines(), ElementsAre("ABCD", "EFGH", "IJ"));

  // A double-byte character that does not fit moves whole; "#" and CR break; LF is skipped; a
  // lone lead byte at the end is dropped.
  const std::string big5 = "\xA4\x40";  // one two-cell character
  t->SetLineGap(0);
  t->SetText("ABC" + big5 + "D#E\rF\nG\xA4");
  // The call is made for its effect: it measures the new text, and GetLines then returns the lines
  // from that pass. "ABC" with the two-cell character would need 50 of the 45 pixels, so that
  // character starts the next line, which is 30 wide with the D.
  t->GetTextHeight();
  EXPECT_THAT(t->GetLines(), ElementsAre("ABC", big5 + "D", "E", "FG"));
  EXPECT_EQ(t->GetTextWidth(), 30) << "wrapped texts report their longest line";
}

TEST_F(KmwndWidgetsText, MeasuringRunsOnlyWhenTheLayoutChanged) {
  CUIText* t = root->AddText("Hello", 1, 9, 0);
  // UpdateLayout returns true when it had to measure and false when the last result still holds.
  // New text makes it measure again: 11 characters of 8 pixels give 88.
  EXPECT_TRUE(t->UpdateLayout());
  EXPECT_FALSE(t->UpdateLayout());
  t->SetColour(3);
  t->SetAlignment(4);
  t->SetBrightness(8);
  EXPECT_FALSE(t->UpdateLayout()) << "colour, alignment and brightness keep the measured size";
  t->SetText("Hello again");
  EXPECT_TRUE(t->UpdateLayout());
  EXPECT_EQ(t->GetTextWidth(), 11 * 8);
}

TEST_F(KmwndWidgetsText, CaretMovesClampsAndScrolls) {
  CUIText* t = root->AddText("ABCDEFGHIJ", 0, 9, 0);
  t->SetSize(60, 20);
  // The caret stands between characters, so ten of them allow positions 0 to 10. At 10 it lies at
  // pixel 100, and the content shifts by -40 to bring it to the right edge of the 60-pixel box.
  t->SetCaret(99);
  EXPECT_EQ(t->GetCaret(), 10);
  EXPECT_EQ(t->GetContentOffsetX(), 60 - 100) << "scrolled so the caret stays inside";
  t->SetCaret(-3);
  EXPECT_EQ(t->GetCaret(), 0);
  EXPECT_EQ(t->GetContentOffsetX(), 0);
  t->CaretEnd();
  t->CaretRight();
  EXPECT_EQ(t->GetCaret(), 10);
  t->CaretHome();
  t->CaretLeft();
  EXPECT_EQ(t->GetCaret(), 0);
  t->SetCaret(4);
  // The character before the caret goes together with everything after it. From position 4 this
  // leaves the first three characters, with the caret at their end.
  t->TruncateBeforeCaret();
  EXPECT_EQ(t->GetText(), "ABC");
  EXPECT_EQ(t->GetCaret(), 3);
  t->SetXY(100, 0);
  // SetCaretFromX works with screen coordinates, so an update has to carry the new position to the
  // text first.
  root->Update(1, 0, 0, 0);  // screen positions
  t->SetContentOffsetX(0);
  // The 25 pixels are rounded down to whole 10-pixel cells, giving 2.
  t->SetCaretFromX(100 + 25, 0, nullptr);  // two and a half cells: two characters fit
  EXPECT_EQ(t->GetCaret(), 2);
}

TEST_F(KmwndWidgetsText, BlinkingCaretFlipsEveryFourthUpdateAfterTheFirst) {
  CUIText* t = root->AddText("AB", 0, 9, 0);
  t->SetCaretMode(1, 1);
  std::vector<int> shown;
  // The blink counts updates, not time: the caret shows for updates 1 to 4, hides for 5 to 8 and
  // returns at 9.
  for (int i = 0; i < 9; ++i) {
    root->Update(1, 0, 0, 100);
    shown.push_back(t->IsCaretShown());
  }
  EXPECT_THAT(shown, ElementsAre(1, 1, 1, 1, 0, 0, 0, 0, 1));
  t->SetCaretMode(1, 0);
  // A change of caret mode is checked after one further update, which brings the shown flag in
  // line with it.
  root->Update(1, 0, 0, 100);
  EXPECT_EQ(t->IsCaretShown(), 1);
  t->SetCaretMode(0, 0);
  root->Update(1, 0, 0, 100);
  EXPECT_EQ(t->IsCaretShown(), 0);
}

TEST_F(KmwndWidgetsText, DarkTextWithCaretDrawsOnlyTheCaretBlock) {
  const std::string big5 = "\xA4\x40";
  CUIText* t = root->AddText("AB" + big5, 0, 9, 0);
  t->SetXY(50, 60);
  t->SetSize(200, 20);
  // At brightness 0 the characters make no draw requests, so the caret block is the only thing
  // left to check.
  t->SetBrightness(0);
  t->SetCaretMode(1, 0);
  root->Update(1, 0, 0, 20);
  struct Case {
    std::int32_t caret, x, width;
  };
  for (const Case& c : {Case{1, 50 + 10, 10}, Case{2, 50 + 20, 21}}) {
    // At caret 1 the block covers one 10-pixel cell from x 60. At caret 2 it starts at x 70 and
    // covers the double-byte character, 21 pixels wide. Moving the caret needs no new update
    // before drawing.
    t->SetCaret(c.caret);
    const auto drawn = Drawn();
    ASSERT_EQ(drawn.size(), 1u) << "caret " << c.caret;
    EXPECT_EQ(ShapeOf(drawn[0]), -1);
    EXPECT_EQ(drawn[0].clipX1, c.x);
    EXPECT_EQ(drawn[0].clipX2 - drawn[0].clipX1, c.width) << "a double-byte character's caret is two cells wide";
    EXPECT_EQ(drawn[0].clipY1, 60);
    EXPECT_EQ(drawn[0].clipY2 - drawn[0].clipY1, 15);
  }
  t->SetCaretMode(0, 0);
  root->Update(1, 0, 0, 20);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(KmwndWidgetsText, StyleGivesTheLookOfEachState) {
  CUIText* t = root->AddText("Go", 0, 9, 0);
  t->SetTextStyleById(1);  // colours 9, 2, 3, 0 for normal, hover, pressed, disabled
  EXPECT_EQ(t->GetColour(), 9);
  // State 11 is hover while checked and repeats the hover colour 2.
  for (const auto& [state, colour] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 0}, std::pair{11, 2}}) {
    t->SetState(state, 0);
    EXPECT_EQ(t->GetColour(), colour) << "state " << state;
  }
  t->SetTextStyleById(2);
  EXPECT_EQ(t->GetFontSize(), 1);
  // An unknown id clears the style pointer but not the look already copied from style 2, so font
  // class 1 remains.
  t->SetTextStyleById(99);  // unknown: null, the look stays
  EXPECT_EQ(t->GetTextStyle(), nullptr);
  EXPECT_EQ(t->GetFontSize(), 1);
  TextFormatBlock block{0x20000000u, 3, 7, 5, 12};
  // A format block sets the look directly, without a style. Its font class, colour, brightness and
  // draw flags replace the current ones, so the flags equal the block's value exactly.
  t->SetTextFormat(block);
  EXPECT_EQ(t->GetFontSize(), 3);
  EXPECT_EQ(t->GetColour(), 5);
  EXPECT_EQ(t->GetBrightness(), 12);
  EXPECT_EQ(t->GetDrawFlags(), 0x20000000u);
}

}  // namespace
}  // namespace kmwndtest
