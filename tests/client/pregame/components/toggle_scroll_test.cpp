// The toggle button's checked state and looks, and the scroll bar's layout, position rules,
// notifications, track presses, thumb drags and the window step that gates its arrows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

// Pointer frames and direct calls drive a toggle button and a scroll bar hung in a root panel, and
// the tests check the state and positions that result. Frame and ClickOn name the widget under the
// pointer, so the input reaches that one even where two overlap. Gating by step needs a parent
// that is also a controller, which StepPanel supplies, while ScrollListener collects the positions
// a bar sends up. A parent owns what it adopts, so the raw pointers kept by the fixtures are
// borrowed.
class StepPanel : public CUIPanel, public CController {
 public:
  using CUIPanel::CUIPanel;
};

// A panel that records the scroll positions its children report.
class ScrollListener : public CUIPanel {
 public:
  using CUIPanel::CUIPanel;
  bool OnNotify(const UIEvent& e, CUIObject*) override {
    if (e.code == ui_event::kScrolled) positions.push_back(e.Int(0));
    // Answering true ends the event's climb here, so the root above is not asked.
    return true;
  }
  std::vector<std::int32_t> positions;
};

class KmwndWidgetsToggle : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    UIParams p = Box(0, 0, 400, 400);
    window = static_cast<StepPanel*>(root->AdoptChild(std::make_unique<StepPanel>(root.get(), p), false));
    toggle = root->AddToggleButton(1);  // no controller: always takes input
    ASSERT_NE(toggle, nullptr);
    // Auto sizing goes off first, because while it is on SetSize leaves the size to the box
    // picture, as AutoSizedBoxDecidesTheSize shows.
    toggle->SetBoxAutoSize(0);
    toggle->SetSize(16, 16);
    toggle->SetXY(20, 20);
  }
  StepPanel* window = nullptr;
  CUIToggleButton* toggle = nullptr;
};

TEST_F(KmwndWidgetsToggle, TwoClicksReturnToUncheckedAndHover) {
  EXPECT_EQ(toggle->GetTick()->IsVisible(), 0);
  EXPECT_EQ(toggle->GetTick()->GetShape(), Id("check.SHP")) << "style 1: the tick picture in every state";
  ClickOn(*root, toggle, 25, 25);
  EXPECT_EQ(toggle->IsChecked(), 1);
  EXPECT_EQ(toggle->GetTick()->IsVisible(), 1);
  Frame(*root, toggle, 25, 25, false);
  // Checked adds 10 to the look: 10 + 1 for the pointer over the box, against plain 1 once the
  // second click has cleared the check.
  EXPECT_EQ(toggle->GetState(), 11);
  EXPECT_EQ(toggle->GetTick()->GetShape(), Id("check.SHP"));
  ClickOn(*root, toggle, 25, 25);
  Frame(*root, toggle, 25, 25, false);
  EXPECT_EQ(toggle->IsChecked(), 0);
  EXPECT_EQ(toggle->GetState(), 1);
  EXPECT_EQ(toggle->GetTick()->IsVisible(), 0);
}

TEST_F(KmwndWidgetsToggle, StepGatesTheClickButNotTheLooks) {
  toggle = window->AddToggleButton(1);
  toggle->SetBoxAutoSize(0);
  toggle->SetSize(16, 16);
  toggle->SetXY(20, 20);
  toggle->AddStep(4);
  window->SetEnabled(1);
  window->SetStep(1);
  Frame(*root, toggle, 25, 25, true, true);
  EXPECT_EQ(toggle->GetState(), 2);
  // Two released frames finish the press, the first for the release and the second for acting on
  // it; step 1 is not the toggle's step 4, so the check stays 0.
  Frame(*root, toggle, 25, 25, false);
  Frame(*root, toggle, 25, 25, false);
  EXPECT_EQ(toggle->IsChecked(), 0);
  window->SetStep(4);
  ClickOn(*root, toggle, 25, 25);
  EXPECT_EQ(toggle->IsChecked(), 1);
}

TEST_F(KmwndWidgetsToggle, CodeAndEnableChangeTheStateTheWayTheyShould) {
  toggle->SetChecked(1);
  EXPECT_EQ(toggle->GetTick()->IsVisible(), 1);
  EXPECT_EQ(toggle->GetState(), 0) << "the box keeps its unchecked look until the next event";
  toggle->SetInputEnabled(0);
  // Changing the input flag works the state out again from the check, so the late checked look
  // appears: 10 + 3 while disabled, then 10 once enabled.
  EXPECT_EQ(toggle->GetState(), 13);
  EXPECT_EQ(toggle->GetBox()->GetState(), 13);
  toggle->SetInputEnabled(1);
  EXPECT_EQ(toggle->GetState(), 10);
}

TEST_F(KmwndWidgetsToggle, AutoSizedBoxDecidesTheSize) {
  toggle->SetBoxAutoSize(1);
  toggle->SetBoxShapeByName(MenuName("Big.SHP").c_str());
  EXPECT_EQ(toggle->GetWidth(), 40);
  toggle->SetSize(5, 5);
  EXPECT_EQ(toggle->GetWidth(), 40);
  EXPECT_EQ(toggle->GetHeight(), 30);
  toggle->SetBoxAutoSize(0);
  toggle->SetSize(70, 12);
  EXPECT_EQ(toggle->GetBox()->GetWidth(), 70);
  toggle->SetTickShapeByName(MenuName("PicHot.SHP").c_str());
  toggle->FitToShapes();
  EXPECT_EQ(toggle->GetWidth(), 10) << "the tick's size, which the box then takes too";
  EXPECT_EQ(toggle->GetBox()->GetWidth(), 10);
}

class KmwndWidgetsScrollBar : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    UIParams p = Box(0, 0, 400, 400);
    listener = static_cast<ScrollListener*>(root->AdoptChild(std::make_unique<ScrollListener>(root.get(), p), false));
    bar = listener->AddScrollBar(1);
    ASSERT_NE(bar, nullptr);
    bar->SetXY(300, 50);
  }
  ScrollListener* listener = nullptr;
  CUIScrollBar* bar = nullptr;
};

TEST_F(KmwndWidgetsScrollBar, PartsAreLaidOutUnderOneAnother) {
  EXPECT_EQ(bar->GetWidth(), 16);
  EXPECT_EQ(bar->GetHeight(), 14 + 64 + 14);
  EXPECT_EQ(bar->GetTrack()->GetY(), 14);
  EXPECT_EQ(bar->GetTrack()->GetHeight(), 64);
  EXPECT_EQ(bar->GetDownButton()->GetY(), 78);
  EXPECT_EQ(bar->GetThumb()->GetHeight(), 64) << "maximum 0: the thumb fills the track";
  bar->SetSize(16, 128);  // a track of 100 pixels
  // A range of 9 means the ten positions 0 to 9, hence the division by 10 for the thumb; the track
  // keeps 128 - 14 - 14 = 100.
  bar->SetScrollRange(9);
  EXPECT_EQ(bar->GetTrack()->GetHeight(), 100);
  EXPECT_EQ(bar->GetThumb()->GetHeight(), 16) << "100 / 10 raised to 16";
  EXPECT_EQ(bar->GetDownButton()->GetY(), 114);
}

TEST_F(KmwndWidgetsScrollBar, PositionsAreClampedAndEveryChangeIsReported) {
  bar->SetScrollRange(20);
  // Clamped to 0, which is already the position, so it adds nothing to the list; 23 is then
  // clamped to 20 and reported.
  bar->SetScrollPos(-5);
  bar->SetScrollPos(23);
  bar->SetScrollPos(20);  // unchanged: no report
  bar->SetScrollPos(7);
  bar->SetScrollRange(4);  // below the position: moves to it once
  bar->SetScrollRange(-3);
  EXPECT_EQ(bar->GetScrollRange(), 0);
  EXPECT_THAT(listener->positions, ElementsAre(20, 7, 4, 0));
  bar->SetSmallStep(0);
  bar->SetPageStep(-2);
  EXPECT_EQ(bar->GetSmallStep(), 1);
  EXPECT_EQ(bar->GetPageStep(), 1);
}

TEST_F(KmwndWidgetsScrollBar, ThumbFollowsThePosition) {
  bar->SetSize(16, 128);
  bar->SetScrollRange(9);
  // In whole numbers this is 420 / 10 = 42, and the 14 of the up arrow makes 56; 84 is the travel
  // the 16 high thumb has in the 100 high track.
  bar->SetScrollPos(5);
  // 5 x (100 - 16) / 10 + 14
  EXPECT_EQ(bar->GetThumb()->GetY(), 5 * 84 / 10 + 14);
  bar->ScrollEnd();
  EXPECT_EQ(bar->GetScrollPos(), 9);
  bar->ScrollHome();
  EXPECT_EQ(bar->GetThumb()->GetY(), 14);
}

TEST_F(KmwndWidgetsScrollBar, TrackPressPagesFarAndJumpsNear) {
  bar->SetSize(16, 228);  // a track of 200 pixels
  bar->SetScrollRange(100);
  bar->SetPageStep(10);
  root->Update(1, 0, 0, 0);
  const std::int32_t trackTop = bar->GetTrack()->GetScreenY();
  // The thumb is 16 high at the top; range 184. A press at 150 asks for (100 x 150 + 1) / 184 = 81.
  bar->OnTrackPress(bar->GetTrack(), 1, 305, trackTop + 150);
  EXPECT_EQ(bar->GetScrollPos(), 10) << "far below: one page";
  const std::int32_t thumbBottom = bar->GetThumb()->GetY() - bar->GetTrack()->GetY() + bar->GetThumb()->GetHeight();
  bar->OnTrackPress(bar->GetTrack(), 1, 305, trackTop + thumbBottom + 2);
  // At position 10 the thumb sits 10 x 184 / 101 = 18 below the track's top and ends at 34, so the
  // press at 36 asks for 3601 / 184 = 19, which is 9 away and within the page.
  const std::int32_t near = (100 * (thumbBottom + 2) + 1) / 184;
  EXPECT_EQ(bar->GetScrollPos(), near) << "within a page: to the pressed place";
  // Presses beyond the ends of the track ignore the page and go straight to that end: 19 to 0
  // here, then 0 to 100.
  bar->OnTrackPress(bar->GetTrack(), 1, 305, trackTop - 3);
  EXPECT_EQ(bar->GetScrollPos(), 0);
  bar->OnTrackPress(bar->GetTrack(), 1, 305, trackTop + 500);
  EXPECT_EQ(bar->GetScrollPos(), 100);
}

TEST_F(KmwndWidgetsScrollBar, DraggingTheThumbScrollsAndAZeroRangeKeepsZero) {
  bar->SetSize(16, 228);
  bar->SetScrollRange(100);
  root->Update(1, 0, 0, 0);
  CUIShape* thumb = bar->GetThumb();
  const std::int32_t x = thumb->GetScreenX() + 4, y = thumb->GetScreenY() + 4;
  Frame(*root, thumb, x, y, true, true);
  Frame(*root, nullptr, x, y + 92, true);  // leaves the thumb
  Frame(*root, nullptr, x, y + 92, true);  // moves while pressed
  // The scroll follows the distance dragged, not the place inside the thumb: 9201 / 184 = 50.
  EXPECT_EQ(bar->GetScrollPos(), (92 * 100 + 1) / 184);
  Frame(*root, nullptr, x, y + 1000, true);
  Frame(*root, nullptr, x, y + 1000, true);
  EXPECT_EQ(bar->GetScrollPos(), 100) << "clamped to the track";
  Frame(*root, nullptr, x, y + 1000, false);
  Frame(*root, nullptr, x, y + 1000, false);

  // Range 0 puts the position back to 0 and makes the thumb as high as the track, so there is no
  // travel to divide by and the old point still lies on the thumb.
  bar->SetScrollRange(0);
  Frame(*root, thumb, x, y, true, true);
  Frame(*root, nullptr, x, y + 50, true);
  Frame(*root, nullptr, x, y + 50, true);
  EXPECT_EQ(bar->GetScrollPos(), 0);
}

TEST_F(KmwndWidgetsScrollBar, ArrowsObeyTheStepTheTrackDoesNot) {
  UIParams p = Box(0, 0, 400, 400);
  auto* window = static_cast<StepPanel*>(root->AdoptChild(std::make_unique<StepPanel>(root.get(), p), false));
  CUIScrollBar* b = window->AddScrollBar(1);
  ASSERT_NE(b, nullptr);
  b->SetScrollRange(50);
  // The step given to the bar reaches its arrow buttons, which is why the click below does nothing
  // in step 1.
  b->AddStep(2);
  window->SetEnabled(1);
  window->SetStep(1);
  root->Update(1, 0, 0, 0);
  CUIButton* down = b->GetDownButton();
  ClickOn(*root, down, down->GetScreenX() + 2, down->GetScreenY() + 2);
  EXPECT_EQ(b->GetScrollPos(), 0);
  b->OnTrackPress(b->GetTrack(), 1, 0, b->GetTrack()->GetScreenY() + 1000);
  EXPECT_EQ(b->GetScrollPos(), 50) << "a press on the track scrolls in any step";
  window->SetStep(2);
  CUIButton* up = b->GetUpButton();
  ClickOn(*root, up, up->GetScreenX() + 2, up->GetScreenY() + 2);
  EXPECT_EQ(b->GetScrollPos(), 49);
}

}  // namespace
}  // namespace kmwndtest
