// The component object tree: ids, geometry, visibility and the draw list, events bubbling up,
// the keyboard focus, broadcasts and destruction.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "client/pregame/components/ui_object.h"
#include "tests/client/pregame/components/component_fixture.h"

namespace kmwndtest {
namespace {

using ::testing::ElementsAre;

// Boxes are hung under a root and driven by direct calls, and the tests check both the tree and
// the log the boxes' handlers write. AddBox makes a child that its parent owns; a setter runs the
// box's own handler first and may then send an event up to the parent. The log, the focus, the
// pending disposals and g_InputState live outside the tree, so a test drops the entries of its
// setup with TakeLog and puts back what it changed. The last two tests need no tree: they check
// the parameter dictionary and the bytes of the event record.
class KmwndCoreTree : public ::testing::Test {
 protected:
  // A LogBox also writes an entry when it is destroyed, which can come after a test's last
  // TakeLog, so the log is emptied before the next one starts.
  void SetUp() override { TakeLog(); }
  void TearDown() override {
    DestroyRoot(root);
    EXPECT_EQ(PendingDisposals(), 0u);
    EXPECT_EQ(CUIObject::Focused(), nullptr);
  }
  std::unique_ptr<LogBox> root = MakeRoot();
};

// Ids: the search starts at the last id handed out and never goes back.
TEST_F(KmwndCoreTree, ChildIdsNeverGoBack) {
  struct Case {
    const char* name;
    std::vector<int> destroyBefore;  // ids destroyed before the next creation
    std::vector<std::uint32_t> expected;
  };
  // After ids 1 and 2 the search starts at 2. Freeing 1 leaves 2 taken, so the next is 3 and 1 is
  // not given out again; freeing 2 makes the starting id itself free, so 2 returns.
  const Case cases[] = {
      {"two in a row", {}, {1, 2}},
      {"third after destroying the first", {1}, {1, 2, 3}},
      {"third after destroying the second", {2}, {1, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = MakeRoot("r");
    std::vector<std::uint32_t> ids;
    ids.push_back(AddBox(*r, "a", Box(0, 0, 5, 5))->GetId());
    ids.push_back(AddBox(*r, "b", Box(0, 0, 5, 5))->GetId());
    if (!c.destroyBefore.empty()) {
      for (int id : c.destroyBefore) r->DestroyChild(static_cast<std::uint32_t>(id));
      ids.push_back(AddBox(*r, "c", Box(0, 0, 5, 5))->GetId());
    }
    EXPECT_EQ(ids, c.expected);
    DestroyRoot(r);
  }
  TakeLog();
}

// The counter stays on the id handed out: the child entering the map makes the next search skip it.
TEST_F(KmwndCoreTree, FreeIdIsNotAdvancedPastTheReturnedId) {
  EXPECT_EQ(root->GetFreeChildId(), 1u);
  // Two calls with no child added between them give the same id, so an id has to be used before
  // the next one is asked for.
  EXPECT_EQ(root->GetFreeChildId(), 1u);
  AddBox(*root, "a", Box(0, 0, 5, 5));
  EXPECT_EQ(root->GetFreeChildId(), 2u);
}

TEST_F(KmwndCoreTree, ParametersGiveGeometryWithSizesOfAtLeastOne) {
  LogBox* a = AddBox(*root, "a", Box(3, 4, 0, -7, 9));
  EXPECT_EQ(a->GetX(), 3);
  EXPECT_EQ(a->GetY(), 4);
  EXPECT_EQ(a->GetDepth(), 9);
  EXPECT_EQ(a->GetWidth(), 1);
  EXPECT_EQ(a->GetHeight(), 1);
  UIParams none;
  LogBox b(nullptr, none, "b");
  EXPECT_EQ(b.GetWidth(), 1);
  EXPECT_EQ(b.GetHeight(), 1);
  // Neither the resize bit 0x2 nor the move bit 0x4 is in the default 0x38, so tests that expect
  // those events add the bit.
  EXPECT_EQ(b.GetNotifyMask(), 0x38u);
  EXPECT_EQ(b.GetId(), 0u);
  TakeLog();
}

TEST_F(KmwndCoreTree, AParameterOfTheWrongSizeThrowsAndLeavesNoChild) {
  UIParams p = Box(0, 0, 5, 5);
  const std::int16_t two = 7;
  // Two bytes are stored where the constructor wants a four byte number, so it throws while the
  // box is being built and the root holds no trace of it.
  p.Set(param_key::kWidth, &two, 2, false);
  EXPECT_THROW(LogBox(root.get(), p, "bad"), CDictionaryException_InvalidType);
  EXPECT_TRUE(root->Children().empty());
}

// SetSize raises to 1 x 1 and reports event 1 only on a change and with mask bit 0x2.
TEST_F(KmwndCoreTree, SetSizeCases) {
  struct Case {
    const char* name;
    std::int32_t startW, startH, w, h;
    std::uint32_t mask;
    std::int32_t wantW, wantH;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"0,-5 to 1x1 with event 1", 10, 10, 0, -5, 0x38 | 0x2, 1, 1,
       {"a.OnResize 1x1", "root.notify 1 from a"}},
      {"0,-5 on a 1x1 box changes nothing", 1, 1, 0, -5, 0x38 | 0x2, 1, 1, {}},
      {"no mask bit: handler only", 10, 10, 4, 6, 0x38, 4, 6, {"a.OnResize 4x6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogBox* a = AddBox(*root, "a", Box(0, 0, c.startW, c.startH));
    a->SetNotifyMask(c.mask);
    TakeLog();
    a->SetSize(c.w, c.h);
    EXPECT_EQ(a->GetWidth(), c.wantW);
    EXPECT_EQ(a->GetHeight(), c.wantH);
    EXPECT_EQ(TakeLog(), c.log);
    // Just the first case has both entries, the handler's and the parent's; Int takes byte
    // offsets, so the width is at 0 and the height at 4.
    if (c.log.size() == 2) {
      EXPECT_EQ(static_cast<int>(root->last.code), 1);
      EXPECT_EQ(root->last.Int(0), 1);
      EXPECT_EQ(root->last.Int(4), 1);
    }
    root->DestroyChild(a);
    TakeLog();
  }
}

TEST_F(KmwndCoreTree, SetPositionToTheCurrentValuesDoesNothing) {
  LogBox* a = AddBox(*root, "a", Box(5, 6, 10, 10, 2));
  a->AddNotifyMask(0x4);
  TakeLog();
  a->SetPosition(5, 6, 2);
  EXPECT_TRUE(TakeLog().empty());
  a->SetXY(7, 6);
  EXPECT_THAT(TakeLog(), ElementsAre("a.OnMove 7,6,2", "root.notify 2 from a"));
  EXPECT_EQ(root->last.Int(8), 2);
}

TEST_F(KmwndCoreTree, HidingTakesAChildOutOfTheDrawListAndShowingPutsItLast) {
  AddBox(*root, "a", Box(0, 0, 5, 5));
  LogBox* b = AddBox(*root, "b", Box(0, 0, 5, 5));
  AddBox(*root, "c", Box(0, 0, 5, 5));
  EXPECT_THAT(root->DrawOrder(), ElementsAre(1u, 2u, 3u));
  b->SetVisible(0);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(1u, 3u));
  b->SetVisible(1);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(1u, 3u, 2u));
  // Event 3 is sent whatever the mask, but the parent keeps it to itself.
  EXPECT_THAT(TakeLog(), ElementsAre("b.OnShow 0", "b.OnShow 1"));
}

TEST_F(KmwndCoreTree, DeactivatingAVisibleChildAlsoTakesItOutOfTheDrawList) {
  AddBox(*root, "a", Box(0, 0, 5, 5));
  LogBox* b = AddBox(*root, "b", Box(0, 0, 5, 5));
  b->SetActive(0);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(1u));
  EXPECT_EQ(b->IsVisible(), 1);
  // An inactive subtree is not updated.
  b->SetFocus(1, 0);
  TakeLog();
  g_InputState.frameKey = 'x';
  root->Update(1, 0, 0, 16);
  g_InputState.frameKey = 0;
  EXPECT_TRUE(TakeLog().empty());
  // The second argument 1 drops the focus without a log entry, and TearDown expects no focus.
  b->SetFocus(0, 1);
}

TEST_F(KmwndCoreTree, ChildAtFrontComesFirstInUpdateAndDrawOrder) {
  AddBox(*root, "a", Box(0, 0, 5, 5));
  AddBox(*root, "b", Box(0, 0, 5, 5), true);
  std::vector<std::uint32_t> update;
  for (CUIObject* c : root->Children()) update.push_back(c->GetId());
  EXPECT_THAT(update, ElementsAre(2u, 1u));
  EXPECT_THAT(root->DrawOrder(), ElementsAre(2u, 1u));
}

TEST_F(KmwndCoreTree, DrawListSortsStablyByDepth) {
  AddBox(*root, "a", Box(0, 0, 5, 5, 3));
  AddBox(*root, "b", Box(0, 0, 5, 5, 1));
  AddBox(*root, "c", Box(0, 0, 5, 5, 3));
  AddBox(*root, "d", Box(0, 0, 5, 5, 1));
  // Depth 1 holds b and d, depth 3 holds a and c, and within a depth the order of adding is kept.
  root->SortDrawList(false);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(2u, 4u, 1u, 3u));
}

// An event climbs until an OnNotify answers true; the source stays the child that sent it.
TEST_F(KmwndCoreTree, EventsBubbleUntilHandled) {
  LogBox* mid = AddBox(*root, "mid", Box(0, 0, 50, 50));
  LogBox* leaf = AddBox(*mid, "leaf", Box(0, 0, 5, 5));
  // The bit is needed on the sender; mid receives the event and passes it on with its own mask
  // left as it was.
  leaf->AddNotifyMask(0x2);
  TakeLog();
  leaf->SetSize(9, 9);
  EXPECT_THAT(TakeLog(), ElementsAre("leaf.OnResize 9x9", "mid.notify 1 from leaf", "root.notify 1 from leaf"));
  mid->handles = true;
  leaf->SetSize(8, 8);
  EXPECT_THAT(TakeLog(), ElementsAre("leaf.OnResize 8x8", "mid.notify 1 from leaf"));
  // Code 4 is swallowed by the parent.
  UIEvent reserved;
  reserved.code = ui_event::kReserved;
  leaf->Notify(reserved, nullptr);
  EXPECT_TRUE(TakeLog().empty());
  // A root has nowhere to send.
  root->Notify(UIEvent::Size(1, 1), nullptr);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KmwndCoreTree, HidingTheFocusedBoxsParentDropsTheFocus) {
  struct Case {
    const char* name;
    bool hide;  // else deactivate
    bool focusParentSibling;
  };
  const Case cases[] = {{"hide the parent", true, false}, {"deactivate the parent", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogBox* window = AddBox(*root, "window", Box(0, 0, 100, 100));
    LogBox* edit = AddBox(*window, "edit", Box(5, 5, 50, 10));
    edit->SetFocus(1, 0);
    EXPECT_TRUE(edit->HasFocus());
    TakeLog();
    if (c.hide) window->SetVisible(0);
    else window->SetActive(0);
    EXPECT_EQ(CUIObject::Focused(), nullptr);
    // Searched rather than compared whole, because hiding or deactivating the window can log
    // entries of its own.
    const auto log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "edit.OnFocus 0"), log.end());
    root->DestroyChild(window);
    TakeLog();
  }
}

TEST_F(KmwndCoreTree, FocusMovesAndHidingAnUnrelatedBoxKeepsIt) {
  LogBox* a = AddBox(*root, "a", Box(0, 0, 5, 5));
  LogBox* b = AddBox(*root, "b", Box(0, 0, 5, 5));
  a->SetFocus(1, 0);
  b->SetFocus(1, 0);
  EXPECT_THAT(TakeLog(), ElementsAre("a.OnFocus 1", "a.OnFocus 0", "b.OnFocus 1"));
  a->SetVisible(0);
  EXPECT_TRUE(b->HasFocus());
  b->SetFocus(0, 1);  // silent
  EXPECT_FALSE(b->HasFocus());
  EXPECT_THAT(TakeLog(), ElementsAre("a.OnShow 0"));
  EXPECT_TRUE(root->IsAncestorOf(b));
  EXPECT_FALSE(b->IsAncestorOf(root.get()));
}

TEST_F(KmwndCoreTree, BroadcastFiltersByGroupTagWithSubtrees) {
  struct Catcher : LogBox {
    using LogBox::LogBox;
    void OnBroadcast(std::int32_t m, std::int32_t p) override {
      Log().push_back(name() + ".broadcast " + std::to_string(m) + " " + std::to_string(p));
    }
  };
  const auto add = [](CUIObject& parent, const char* name, std::int32_t tag) {
    UIParams p = Box(0, 0, 5, 5);
    auto c = std::make_unique<Catcher>(&parent, p, name);
    c->SetGroupTag(tag);
    return static_cast<Catcher*>(parent.AdoptChild(std::move(c), false));
  };
  Catcher* a = add(*root, "a", 1);
  add(*a, "a1", 1);
  Catcher* b = add(*root, "b", 2);
  add(*b, "b1", 1);
  // The arguments are message, tag, parameter and whether to go into subtrees. Box b has tag 2, so
  // its whole subtree is passed over and b1 hears nothing although its own tag is 1.
  root->Broadcast(7, 1, 42, true);
  EXPECT_THAT(TakeLog(), ElementsAre("a.broadcast 7 42", "a1.broadcast 7 42"));
  // Tag 0 matches boxes of either tag, and without subtrees the message stops at the direct
  // children.
  root->Broadcast(8, 0, 0, false);
  EXPECT_THAT(TakeLog(), ElementsAre("a.broadcast 8 0", "b.broadcast 8 0"));
}

TEST_F(KmwndCoreTree, DestroyChildrenFreesDepthFirstAndTheObjectIgnoresGuardedCalls) {
  LogBox* a = AddBox(*root, "a", Box(0, 0, 5, 5));
  AddBox(*a, "a1", Box(0, 0, 5, 5));
  AddBox(*root, "b", Box(0, 0, 5, 5));
  root->DestroyChildren();
  EXPECT_THAT(TakeLog(), ElementsAre("a1.gone", "a.gone", "b.gone"));
  EXPECT_TRUE(root->Children().empty());
  EXPECT_TRUE(root->DrawOrder().empty());
  // Once DestroyChildren has run, the root refuses these changes: the width stays 1024, it stays
  // visible and no handler runs, so the call belongs at the end of an object's use.
  root->SetSize(50, 50);
  root->SetVisible(0);
  EXPECT_EQ(root->GetWidth(), 1024);
  EXPECT_EQ(root->IsVisible(), 1);
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(KmwndCoreTree, UnknownChildIdsDoNothing) {
  AddBox(*root, "a", Box(0, 0, 5, 5));
  root->DestroyChild(9u);
  root->ShowInDrawList(9, true);
  root->HideFromDrawList(9);
  EXPECT_THAT(root->DrawOrder(), ElementsAre(1u));
  // A box that was never adopted is no child of the root, so destroying it by pointer leaves the
  // one child in place.
  LogBox stranger(nullptr, Box(0, 0, 5, 5), "stranger");
  root->DestroyChild(&stranger);
  EXPECT_EQ(root->Children().size(), 1u);
  TakeLog();
}

// A handler that destroys its own component (or its parent) during a walk: the objects leave
// the tree at once and are freed when the walk ends, so the walk never touches freed memory.
TEST_F(KmwndCoreTree, DestroyingFromInsideAWalkIsDeferredToItsEnd) {
  struct SelfDestroyer : LogBox {
    using LogBox::LogBox;
    CUIObject* victimParent = nullptr;
    std::uint32_t victim = 0;
    void OnUpdate(std::uint8_t v, std::int32_t x, std::int32_t y, std::int32_t e) override {
      LogBox::OnUpdate(v, x, y, e);
      if (victimParent != nullptr) {
        victimParent->DestroyChild(victim);
        // Window, self and after have left the tree but still wait to be freed, hence 3; this
        // object is among them and can still use its members until the walk ends.
        Log().push_back("destroyed; pending " + std::to_string(PendingDisposals()));
        victimParent = nullptr;
      }
    }
  };
  LogBox* window = AddBox(*root, "window", Box(0, 0, 100, 100));
  UIParams p = Box(0, 0, 5, 5);
  auto own = std::make_unique<SelfDestroyer>(window, p, "self");
  SelfDestroyer* self = static_cast<SelfDestroyer*>(window->AdoptChild(std::move(own), false));
  AddBox(*window, "after", Box(0, 0, 5, 5));
  self->victimParent = root.get();
  self->victim = window->GetId();
  TakeLog();
  root->Update(1, 0, 0, 16);
  EXPECT_THAT(TakeLog(), ElementsAre("destroyed; pending 3", "self.gone", "after.gone", "window.gone"));
  EXPECT_TRUE(root->Children().empty());
}

TEST(KmwndCoreDictionary, ValuesTypesAndOwnership) {
  UIParams d;
  EXPECT_EQ(d.GetLong(3, 77), 77);
  d.SetLong(3, -5);
  EXPECT_EQ(d.GetLong(3, 0), -5);
  char text[] = "abc";
  // The last argument true borrows the caller's buffer, so the later change to text shows as xbc;
  // with false the bytes are copied and stay abc. A borrowed buffer has to outlive its use.
  d.Set(4, text, 4, true);
  d.Set(5, text, 4, false);
  text[0] = 'x';
  EXPECT_STREQ(static_cast<const char*>(d.GetData(4)), "xbc");
  std::int32_t size = 0;
  EXPECT_STREQ(static_cast<const char*>(d.GetData(5, &size)), "abc");
  EXPECT_EQ(size, 4);
  d.Set(7, text, 3, false);
  EXPECT_THROW(d.GetLong(7, 0), CDictionaryException_InvalidType);
  // A missing key throws here, whereas GetLong gives its default; a value of three bytes makes
  // GetLong throw instead.
  EXPECT_THROW(d.GetData(6), CDictionaryException_NotExist);
  // Null data is stored with size 0 although 10 is given, and counts as borrowed although false
  // was passed.
  d.Set(6, nullptr, 10, false);
  EXPECT_EQ(d.GetData(6, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(d.IsBorrowed(6), 1);
  EXPECT_STREQ(CDictionaryException_InvalidType().what(), "CDictionaryException_InvalidType");
  EXPECT_STREQ(CDictionaryException_NotExist().what(), "CDictionaryException_NotExist");
}

TEST(KmwndCoreEvent, RecordIsPackedWithTheMouseLayout) {
  const UIEvent e = UIEvent::Mouse(ui_event::kPress, 3, 1, 10, 20, 30, 40);
  // The record is 4 + 4 + 1 + 4 x 4 = 25 bytes without padding: the one byte field at 8 puts the
  // four numbers at 9, 13, 17 and 21. The checks read the low byte of each number, which comes
  // first on a little-endian machine.
  std::uint8_t bytes[25];
  std::memcpy(bytes, &e, sizeof bytes);
  EXPECT_EQ(bytes[0], 6);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[9], 10);
  EXPECT_EQ(bytes[21], 40);
  EXPECT_EQ(e.Value(3), 40);
}

}  // namespace
}  // namespace kmwndtest
