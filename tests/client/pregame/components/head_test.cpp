// Own test program: replaces the portrait service's functions (Win_Face_GetPortraitShape,
// Win_Face_ReleasePortrait, Win_Face_DrawPortraitEx) with recorders, to see which portraits a
// head builds, releases and draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/pregame/components/ui_model.h"
#include "client/windows/character/portrait_services.h"
#include "tests/client/pregame/components/widget_fixture.h"

// The test's own body for the slot type: a serial number that tells portraits apart.
struct PortraitSlot {
  int number;
};

namespace {

struct Drawn {
  PortraitSlot* slot;
  std::int32_t x, y;
  std::uint32_t flags;
  std::int32_t zoomX, zoomY, clipX1, clipY1, clipX2, clipY2;
};

PortraitSlot g_slots[16];
int g_made = 0;
std::vector<int> g_released;
std::vector<Drawn> g_drawn;

}  // namespace

// Ignores its arguments and hands out a new number on each call, starting at 1. Slots are reused
// after sixteen calls, which would renumber one a head may still hold, so a test must stay below
// that.
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t, const void*) {
  PortraitSlot* s = &g_slots[g_made % 16];
  s->number = ++g_made;
  return s;
}
// Keeps the number rather than the pointer, so the record stays right even if the slot is reused.
void Win_Face_ReleasePortrait(PortraitSlot* slot) { g_released.push_back(slot->number); }
void Win_Face_DrawPortraitEx(PortraitSlot* slot, std::int32_t x, std::int32_t y, std::uint32_t flags, std::int32_t,
                             std::int32_t, std::int32_t zoomX, std::int32_t zoomY, std::int32_t clipX1,
                             std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2) {
  g_drawn.push_back({slot, x, y, flags, zoomX, zoomY, clipX1, clipY1, clipX2, clipY2});
}

namespace kmwndtest {
namespace {

class KmwndEntryHead : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The recorders are globals and outlive a test. Starting again from 0 lets each test expect
    // its first portrait to be number 1.
    g_made = 0;
    g_released.clear();
    g_drawn.clear();
  }
};

TEST_F(KmwndEntryHead, SetKeepsTheFirstPortraitReplaceChangesIt) {
  CUIHead* h = root->AddHead();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetWidth(), 50);
  EXPECT_EQ(h->GetHeight(), 60);
  WorldCharacter a{}, b{};
  a.kind = 1;
  b.kind = 2;
  // Without a character no portrait is built, and the head stays open for the first real one.
  h->SetPortrait(3, nullptr);
  EXPECT_EQ(h->GetPortrait(), nullptr);
  h->SetPortrait(3, &a);
  h->SetPortrait(4, &b);
  ASSERT_NE(h->GetPortrait(), nullptr);
  EXPECT_EQ(h->GetPortrait()->number, 1);
  EXPECT_EQ(h->GetCharacter().kind, 1);
  h->ReplacePortrait(4, &b);
  // Number 2 also shows that the ignored second SetPortrait never asked the service for a
  // portrait.
  EXPECT_EQ(h->GetPortrait()->number, 2);
  EXPECT_EQ(h->GetPortraitKind(), 4);
  EXPECT_EQ(g_released, std::vector<int>{1});
  root->DestroyChild(h);
  EXPECT_EQ(g_released, (std::vector<int>{1, 2})) << "destruction releases a current portrait";
}

TEST_F(KmwndEntryHead, DrawsWholeOrScaledWithItsClip) {
  CUIHead* h = root->AddHead();
  h->SetXY(10, 20);
  WorldCharacter a{};
  h->SetPortrait(0, &a);
  h->SetDisabledLook(1);
  Drawn();
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].flags, CUIHead::kDisabledLook);
  EXPECT_EQ(g_drawn[0].zoomX, 0x10000);
  // Position plus full size: 10 + 50 and 20 + 60.
  EXPECT_EQ(g_drawn[0].clipX2, 60);
  EXPECT_EQ(g_drawn[0].clipY2, 80);
  h->SetDisabledLook(0);
  // 0x10000 is full size, so 0x8000 is half: 50 by 60 becomes 25 by 30, and the clip ends at 35,
  // 50.
  h->SetScale(0x8000, 0x8000);
  Drawn();
  // The records pile up within a test, so the second draw is at index 1.
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[1].flags, CUIHead::kScaledDraw);
  EXPECT_EQ(g_drawn[1].zoomX, 0x8000);
  EXPECT_EQ(g_drawn[1].clipX1, 10);
  EXPECT_EQ(g_drawn[1].clipY1, 20);
  EXPECT_EQ(g_drawn[1].clipX2, 35);
  EXPECT_EQ(g_drawn[1].clipY2, 50);
}

TEST_F(KmwndEntryHead, InvalidatedPortraitsAreRebuiltWhenDrawn) {
  CUIHead* h = root->AddHead();
  WorldCharacter a{};
  h->SetPortrait(0, &a);
  PortraitSlot* first = h->GetPortrait();
  // Nothing is rebuilt at this point. The head finds out when it is drawn, and afterwards its
  // stamp matches the current generation.
  CUIHead::InvalidateAllPortraits();
  EXPECT_EQ(h->GetPortrait(), first) << "a head not drawn keeps its stale slot";
  Drawn();
  ASSERT_NE(h->GetPortrait(), nullptr);
  EXPECT_EQ(h->GetPortrait()->number, 2);
  EXPECT_EQ(h->GetPortraitStamp(), CUIHead::PortraitGeneration());
  EXPECT_TRUE(g_released.empty()) << "the retired slot is not released again";
  CUIHead::InvalidateAllPortraits();
  // Replacing a stale portrait builds number 3 and releases nothing, whereas replacing a current
  // one releases the old slot.
  h->ReplacePortrait(0, &a);
  EXPECT_TRUE(g_released.empty());
  EXPECT_EQ(h->GetPortrait()->number, 3);
}

}  // namespace
}  // namespace kmwndtest
