// The HUD's party and soldier frames: twenty frames stand where the HUD puts them, and a party
// slot that empties lets go of its portrait at once (a new member gets a portrait of its own).

#include "client/world/hud_frames.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "engine/draw/draw.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "tests/support/hud_pool.h"

namespace {

class HudFrames : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test's body, but TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    ASSERT_TRUE(qvtest::StartHudPool(256));
    Tbl_LoadPlayersTable(nullptr);
    std::memset(State_GetGameState(), 0, sizeof(GameState));
    g_InputState = InputState{};
    Hud_ClearPartyPortraits();
  }
  // The portraits are let go while the pool is still running, so no pointer to one is carried over
  // into the next test.
  void TearDown() override {
    Hud_ClearPartyPortraits();
    qvtest::StopHudPool();
  }
  // Writes a party row of 28 bytes with the id at 0 and the name at 4. Clearing it first removes
  // the rest of an earlier name and ends the new one.
  static void Member(int slot, std::uint32_t id) {
    std::uint8_t* e = State_GetGameState()->party[slot];
    std::memset(e, 0, 28);
    std::memcpy(e, &id, 4);
    std::memcpy(e + 4, "Mate", 4);
  }
};

TEST_F(HudFrames, TwentyFramesStandWhereTheHudPutsThem) {
  // The frames are counted as a difference, so objects already living in the pool do not matter.
  const std::int32_t before = qvtest::HudLiveCount();
  Hud_CreateMemberFrames();
  EXPECT_EQ(qvtest::HudLiveCount(), before + kPartyFrames + kSoldierFrames);
  std::int32_t party = 0, soldiers = 0;
  for (std::int32_t slot = 0; slot < Obj_GetMaximum(); ++slot) {
    SceneObject* o = Obj_GetSlot(slot);
    if (o == nullptr || !(o->stateFlags & kObjLive) || o->plane != 392) continue;
    // The frame's own index, from which its place follows. Soldier frames run from right to left,
    // five to a row: index 7 stands at x 980 - 2 * 38 = 904 and y 3 + 48 = 51.
    const std::int32_t i = o->data[0];
    if (o->callback == &Hud_PartyFrameProc) {
      ++party;
      EXPECT_EQ(o->x, 2 + 54 * i);
      EXPECT_EQ(o->y, 2);
    } else if (o->callback == &Hud_SoldierFrameProc) {
      ++soldiers;
      EXPECT_EQ(o->x, 980 - 38 * (i % 5));
      EXPECT_EQ(o->y, 3 + 48 * (i / 5));
    }
  }
  EXPECT_EQ(party, kPartyFrames);
  EXPECT_EQ(soldiers, kSoldierFrames);
}

TEST_F(HudFrames, AnEmptiedSlotLetsGoOfItsPortraitAtOnce) {
  Hud_CreateMemberFrames();
  Member(0, 2000);
  qvtest::HudFrame();
  qvtest::HudFrame();
  // -1 is neither a member's id nor the 0 of an empty slot, so an id that was never written would
  // show.
  std::int32_t id = -1;
  Hud_GetPartyPortrait(0, &id);
  EXPECT_EQ(id, 2000);
  // A row of zeros, and with it id 0, is what makes a slot empty.
  std::memset(State_GetGameState()->party[0], 0, 28);
  qvtest::HudFrame();
  EXPECT_EQ(Hud_GetPartyPortrait(0, &id), nullptr);
  EXPECT_EQ(id, 0) << "released in the first frame the slot is empty";
  Member(0, 3000);
  qvtest::HudFrame();
  Hud_GetPartyPortrait(0, &id);
  EXPECT_EQ(id, 3000) << "another member gets its own";
  // id still holds 3000 from slot 0, so the getter has to write the 0 even where there is no
  // portrait.
  Hud_GetPartyPortrait(1, &id);
  EXPECT_EQ(id, 0) << "empty slots hold none";
}

TEST_F(HudFrames, FramesAreHoveredOnlyWithoutAWindowAbove) {
  // The pointer at 10, 10 is inside the first frame, which starts at 2, 2 and is 52 by 70, and
  // left of the one at x 60.
  g_InputState.mouseX = 10;
  g_InputState.mouseY = 10;
  EXPECT_EQ(Hud_IsFrameHovered(2, 2, 52, 70, 0, 0), 1);
  EXPECT_EQ(Hud_IsFrameHovered(60, 2, 52, 70, 0, 0), 0) << "another frame";
  // Plane 396 lies above the frames' 392. The hit rectangle pushed below, not the object alone, is
  // what covers the pointer.
  SceneObject* window = Hud_CreateObject(0, 0, nullptr, 396, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(Obj_PushHitRect(window, 0, 0, 100, 100), nullptr);
  EXPECT_EQ(Hud_IsFrameHovered(2, 2, 52, 70, 0, 0), 0) << "a window covers it";
  // The hit rectangles are shared by the whole program and the fixture does not clear them, so
  // this one would cover the pointer in later tests.
  Obj_ClearHitRects();
}

}  // namespace
