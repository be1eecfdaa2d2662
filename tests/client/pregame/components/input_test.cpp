// Component input: the mouse state machine over the frames, the three-way event dispatch, the
// click and double-click rules, auto-repeat, dragging, and the keyboard focus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/client/pregame/components/component_fixture.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

constexpr std::uint32_t kAllMouseEvents = 0x1ffc0;

class KmwndCoreInput : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    g_InputState = InputState{};
    ClientStateFlags = 0;
    box = AddBox(*root, "box", Box(100, 100, 40, 20));
    listener.BindAll(box);
  }
  void TearDown() override {
    DestroyRoot(root);
    g_InputState = InputState{};
  }
  std::vector<std::string> Count(const std::vector<std::string>& log, const std::string& what) {
    std::vector<std::string> out;
    std::copy_if(log.begin(), log.end(), std::back_inserter(out), [&](const std::string& l) { return l == what; });
    return out;
  }

  std::unique_ptr<LogBox> root = MakeRoot();
  LogBox* box = nullptr;
  Listener listener;
};

// Every event: the virtual handler, then the delegate, then the parent when the mask has the
// code's bit (repeat has no event).
TEST_F(KmwndCoreInput, DispatchOrderIsHandlerDelegateParent) {
  struct Case {
    const char* name;
    std::function<void(CUIComponentBase*)> fire;
    std::int32_t code;  // 0: no event
    std::string handler, delegate;
  };
  const Case cases[] = {
      {"press", [](CUIComponentBase* c) { c->FirePress(1, 110, 105); }, 6, "box.OnPress 1", "delegate press 1"},
      {"pressed-move", [](CUIComponentBase* c) { c->FirePressedMove(1, 1, 111, 106); }, 7, "box.OnPressedMove 1 1",
       "delegate pressed-move 1 1 from 110,105"},
      {"pressed-enter", [](CUIComponentBase* c) { c->FirePressedEnter(1, 1, 1); }, 8, "box.OnPressedEnter 1",
       "delegate pressed-enter"},
      {"pressed-leave", [](CUIComponentBase* c) { c->FirePressedLeave(1, 1, 1); }, 9, "box.OnPressedLeave 1",
       "delegate pressed-leave"},
      {"release-outside", [](CUIComponentBase* c) { c->FireReleaseOutside(1, 1, 1); }, 10, "box.OnReleaseOutside 1",
       "delegate release-outside"},
      {"mouse-enter", [](CUIComponentBase* c) { c->FireMouseEnter(); }, 11, "box.OnMouseEnter", "delegate mouse-enter"},
      {"mouse-move", [](CUIComponentBase* c) { c->FireMouseMove(3, 4); }, 12, "box.OnMouseMove", "delegate mouse-move"},
      {"mouse-leave", [](CUIComponentBase* c) { c->FireMouseLeave(); }, 13, "box.OnMouseLeave", "delegate mouse-leave"},
      {"value", [](CUIComponentBase* c) { c->FireValue(9); }, 14, "box.OnValue 9", "delegate value 9"},
      {"click", [](CUIComponentBase* c) { c->FireClick(1, 1, 1); }, 15, "box.OnClick 1", "delegate click 1"},
      {"repeat", [](CUIComponentBase* c) { c->FireRepeat(1, 1, 1); }, 0, "box.OnRepeat 1", "delegate repeat"},
  };
  for (const Case& c : cases) {
    for (const bool masked : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (masked ? " with the mask bit" : " without the mask bit"));
      box->SetNotifyMask(masked ? (0x38u | kAllMouseEvents) : 0x38u);
      TakeLog();
      c.fire(box);
      std::vector<std::string> want = {c.handler, c.delegate};
      if (masked && c.code != 0) want.push_back("root.notify " + std::to_string(c.code) + " from box");
      EXPECT_EQ(TakeLog(), want);
      if (masked && c.code != 0) {
        EXPECT_EQ(static_cast<int>(root->last.code), c.code);
      }
    }
  }
}

TEST_F(KmwndCoreInput, EventPayloadsCarryTheButtonAndPositions) {
  box->SetNotifyMask(0x38u | kAllMouseEvents);
  box->FirePress(0, 110, 105);  // the right button
  EXPECT_EQ(root->last.Button(), 3);
  EXPECT_EQ(root->last.MouseFlag(), 1);
  EXPECT_EQ(root->last.Value(0), 110);
  EXPECT_EQ(root->last.Value(3), 105);
  EXPECT_EQ(box->GetPressRecord()->button, 3);
  box->FirePressedMove(0, 0, 130, 140);
  EXPECT_EQ(root->last.Value(0), 110);  // the press position
  EXPECT_EQ(root->last.Value(2), 130);
  box->FireValue(77);
  EXPECT_EQ(root->last.Button(), 2);
  EXPECT_EQ(root->last.Value(1), 77);
  box->FireMouseLeave();
  EXPECT_EQ(root->last.Button(), 0);
  EXPECT_EQ(root->last.MouseFlag(), 0);
}

TEST_F(KmwndCoreInput, NothingIsDispatchedWhileInputIsDisabled) {
  box->SetNotifyMask(0x38u | kAllMouseEvents);
  box->SetInputEnabled(0);
  TakeLog();
  box->FireClick(1, 1, 1);
  box->FirePress(1, 1, 1);
  box->FireValue(1);
  EXPECT_TRUE(TakeLog().empty());
}

// Hover, press, release: the release is acted on one frame after the button is first seen up,
// and every click is followed by a mouse-leave and, a frame later, a new mouse-enter.
TEST_F(KmwndCoreInput, ClickRoundTripOverTheFrames) {
  Frame(*root, box, 110, 105, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnMouseEnter", "delegate mouse-enter"));
  Frame(*root, box, 111, 105, true, true);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnPress 1", "delegate press 1"));
  EXPECT_EQ(ClientStateFlags & kComponentCapture, kComponentCapture);
  Frame(*root, box, 111, 105, false);  // first frame up: nothing yet
  EXPECT_TRUE(TakeLog().empty());
  Frame(*root, box, 111, 105, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnClick 1", "delegate click 1", "box.OnMouseLeave", "delegate mouse-leave"));
  EXPECT_EQ(ClientStateFlags & kComponentCapture, 0u);
  Frame(*root, box, 111, 105, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnMouseEnter", "delegate mouse-enter"));
}

// The box spans x 100..140 and y 100..120; 2 pixels outside still count as inside.
TEST_F(KmwndCoreInput, HeldPressKeepsTwoPixelsOfTolerance) {
  struct Case {
    std::int32_t x, y;
    std::string first;
  };
  const Case cases[] = {
      {142, 110, "box.OnPressedMove 1 1"}, {98, 122, "box.OnPressedMove 1 1"},
      {143, 110, "box.OnPressedLeave 1"},  {110, 97, "box.OnPressedLeave 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Frame(*root, box, 110, 110, true, true);
    Frame(*root, nullptr, 110, 110, true);
    TakeLog();
    Frame(*root, nullptr, c.x, c.y, true);
    const auto log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], c.first);
    Frame(*root, nullptr, 300, 300, false);
    Frame(*root, nullptr, 300, 300, false);
    Frame(*root, nullptr, 300, 300, false);
    TakeLog();
  }
}

TEST_F(KmwndCoreInput, LeavingAndComingBackWhileHeld) {
  Frame(*root, box, 110, 110, true, true);
  TakeLog();
  Frame(*root, nullptr, 200, 200, true);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnPressedLeave 1", "delegate pressed-leave"));
  Frame(*root, nullptr, 201, 200, true);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnPressedMove 1 0", "delegate pressed-move 1 0 from 110,110"));
  Frame(*root, nullptr, 120, 110, true);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnPressedEnter 1", "delegate pressed-enter"));
  Frame(*root, nullptr, 200, 200, true);
  TakeLog();
  Frame(*root, nullptr, 200, 200, false);
  Frame(*root, nullptr, 200, 200, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnReleaseOutside 1", "delegate release-outside"));
}

// Single clicks renew the last-click record, double clicks do not.
TEST_F(KmwndCoreInput, DoubleClickTimingTable) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> gaps;  // ms before each click after the first
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {"300 then 150: both double", {300, 150}, {"click", "double", "double"}},
      {"300 then 300: double then single", {300, 300}, {"click", "double", "click"}},
      {"500 apart: single", {500}, {"click", "click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> kinds;
    const auto clickNow = [&] {
      TakeLog();
      box->FireClick(1, 110, 110);
      const auto log = TakeLog();
      kinds.push_back(std::find(log.begin(), log.end(), "delegate double-click") != log.end() ? "double" : "click");
    };
    os::headless::Advance(1000);
    clickNow();
    for (std::int32_t gap : c.gaps) {
      os::headless::Advance(static_cast<std::uint32_t>(gap));
      clickNow();
    }
    EXPECT_EQ(kinds, c.kinds);
  }
  // Without a double-click delegate every click is single.
  box->onDoubleClick_.Clear();
  os::headless::Advance(1000);
  box->FireClick(1, 1, 1);
  os::headless::Advance(100);
  TakeLog();
  box->FireClick(1, 1, 1);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnClick 1", "delegate click 1"));
}

// Repeat interval 100 held inside for 350 ms in 50 ms frames: the countdown starts at 100 at
// the press and fires when it drops below 0.
TEST_F(KmwndCoreInput, AutoRepeatWhileHeldInside) {
  box->SetRepeatInterval(100);
  Frame(*root, box, 110, 110, true, true, 50);
  TakeLog();
  for (int t = 0; t < 7; ++t) Frame(*root, nullptr, 110, 110, true, false, 50);
  const auto log = TakeLog();
  EXPECT_EQ(Count(log, "box.OnRepeat 1").size(), 2u);
  EXPECT_EQ(Count(log, "box.OnPressedMove 1 1").size(), 5u);
  // The press already set the inside state: no pressed-enter while held inside.
  EXPECT_EQ(Count(log, "box.OnPressedEnter 1").size(), 0u);
}

TEST_F(KmwndCoreInput, DisablingInputWhileHeldEndsThePressSilentlyAndDropsTheFocus) {
  box->SetFocus(1, 0);
  Frame(*root, box, 110, 110, true, true);
  TakeLog();
  box->SetInputEnabled(0);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnInputEnable 0", "root.notify 5 from box", "box.OnFocus 0"));
  EXPECT_FALSE(box->HasFocus());
  EXPECT_EQ(ClientStateFlags & kComponentCapture, 0u);
  Frame(*root, nullptr, 110, 110, false);
  Frame(*root, nullptr, 110, 110, false);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KmwndCoreInput, DraggableFollowsTheCursorByExactDistance) {
  box->SetDraggable(1);
  Frame(*root, box, 110, 110, true, true);
  TakeLog();
  Frame(*root, nullptr, 117, 103, true);
  EXPECT_EQ(box->GetX(), 107);
  EXPECT_EQ(box->GetY(), 93);
  // Far outside: the frame that leaves the box only ends the inside state (a draggable box gets no
  // pressed-leave); from the next one on it follows wherever the cursor is.
  Frame(*root, nullptr, 300, 250, true);
  Frame(*root, nullptr, 300, 250, true);
  EXPECT_EQ(box->GetX(), 290);
  EXPECT_EQ(box->GetY(), 240);
  const auto log = TakeLog();
  EXPECT_TRUE(Count(log, "box.OnPressedEnter 1").empty());
  EXPECT_TRUE(Count(log, "box.OnPressedLeave 1").empty());
}

TEST_F(KmwndCoreInput, HidingWhileHeldLeavesTheCapturePendingUntilShownAgain) {
  Frame(*root, box, 110, 110, true, true);
  box->SetVisible(0);
  TakeLog();
  Frame(*root, nullptr, 110, 110, false);
  Frame(*root, nullptr, 110, 110, false);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(ClientStateFlags & kComponentCapture, kComponentCapture);
  box->SetVisible(1);
  TakeLog();
  // The press frame saw the button held; the release is acted on one frame after it is seen up.
  Frame(*root, nullptr, 110, 110, false);
  EXPECT_TRUE(TakeLog().empty());
  Frame(*root, nullptr, 110, 110, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnClick 1", "delegate click 1"));
  EXPECT_EQ(ClientStateFlags & kComponentCapture, 0u);
}

TEST_F(KmwndCoreInput, TheRightButtonDependsOnTheSecondButtonMode) {
  // Mode 0: a right press only cancels the hover.
  Frame(*root, box, 110, 110, false);
  TakeLog();
  box->GetHitElement()->stateFlags |= hit_flag::kRightWentDown;
  Frame(*root, box, 110, 110, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnMouseLeave", "delegate mouse-leave"));
  // Mode 1: reported like the left button, with button 0 to handlers and 3 in events.
  box->SetSecondButtonMode(1);
  box->SetNotifyMask(0x38u | kAllMouseEvents);
  box->GetHitElement()->stateFlags |= hit_flag::kRightWentDown;
  g_InputState.mouse = 2;
  root->Update(1, 0, 0, 20);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnPress 0", "delegate press 0", "root.notify 6 from box"));
  EXPECT_EQ(root->last.Button(), 3);
  g_InputState.mouse = 0;
  root->Update(1, 0, 0, 20);
  root->Update(1, 0, 0, 20);
  const auto log = TakeLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "box.OnClick 0");
}

TEST_F(KmwndCoreInput, TheFocusedComponentGetsTheFrameKey) {
  LogBox* other = AddBox(*root, "other", Box(0, 0, 5, 5));
  box->SetFocus(1, 0);
  TakeLog();
  g_InputState.frameKey = 0x0D0D;
  root->Update(1, 0, 0, 20);
  g_InputState.frameKey = 0;
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnKey 3341"));
  // Hidden or without input: no key.
  box->SetInputEnabled(0);
  other->SetFocus(1, 0);
  other->SetVisible(0);
  EXPECT_FALSE(other->HasFocus());
  TakeLog();
}

TEST_F(KmwndCoreInput, AskingForMouseEventsTakesTheMouse) {
  LogBox* plain = AddBox(*root, "plain", Box(0, 0, 5, 5));
  EXPECT_EQ(plain->GetHitElement(), nullptr);
  plain->AddNotifyMask(1u << ui_event::kClick);
  ASSERT_NE(plain->GetHitElement(), nullptr);
  EXPECT_EQ(plain->GetHitElement()->zoomX, 0);  // a zeroed record
  EXPECT_EQ(plain->GetClickRecord()->tick, 0u);
}

// A click handler that destroys its own component: the component leaves the tree at once, the
// dispatch stops (no parent event after the delegate), and it is freed when the walk ends.
TEST_F(KmwndCoreInput, AClickHandlerMayDestroyItsOwnComponent) {
  struct Closer {
    CUIObject* parent;
    void Close(CUIComponentBase* sender, std::int32_t, std::int32_t, std::int32_t) {
      Log().push_back("closing");
      parent->DestroyChild(sender);
    }
  } closer{root.get()};
  box->SetNotifyMask(0x38u | kAllMouseEvents);
  box->SetClickHandler(&closer, &Closer::Close);
  Frame(*root, box, 110, 110, true, true);
  Frame(*root, nullptr, 110, 110, false);
  TakeLog();
  Frame(*root, nullptr, 110, 110, false);
  EXPECT_THAT(TakeLog(), ElementsAre("box.OnClick 1", "closing", "box.gone"));
  EXPECT_EQ(root->GetChild(1), nullptr);
  EXPECT_EQ(PendingDisposals(), 0u);
  EXPECT_EQ(ClientStateFlags & kComponentCapture, 0u);
}

}  // namespace
}  // namespace kmwndtest
