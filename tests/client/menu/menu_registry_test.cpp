// The menu registry's group and flag rules, docking, centring and the bank-store notice.

#include "client/menu/kit/menu_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/menu/kit/window_elements.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "engine/draw/draw.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

// Opens and closes menus by number through the registry, then checks which windows remain, which
// one is current in groups 1 and 0, and where the opened one lands. SetUp points the menu ids at
// FakeOpen, so the rules run on plain pool objects of known size and position. Single openings are
// rows of one table; separate tests cover sequences such as closing, reopening or changing flags.
// The pool and the draw list must exist before a window is opened: FakeOpen allocates from the
// first, and placement depends on the screen size set on the second.
std::int32_t g_openCalls = 0;

// Every test window is a pool object laid out at (100, 50), 200 x 120.
void* FakeOpen(void*) {
  // Counted before the allocation, so a call that gets no object still shows in the count.
  ++g_openCalls;
  SceneObject* w = Obj_Create(0, 0, 1, 0);
  if (w == nullptr) return nullptr;
  // The docking numbers rest on this width: a window centred at x 228 moves by 200 + 6 and lands
  // at 22.
  w->collideX2 = 200;
  w->collideY2 = 120;
  Menu_SetPos(w, 100, 50);
  return w;
}
// Models a window that cannot be built: the registry calls the function but gets nothing to put in
// the slot.
void* NullOpen(void*) { return nullptr; }

class MenuRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    static const ObjectProcessFn table[1] = {nullptr};
    ASSERT_EQ(Obj_InitPool(256, table, 1), 1);
    Obj_NewDefinition(1, 0)->plane = 396;
    Obj_CommitBaseDefinitions();
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    // Ids 40 and 114 are given FakeOpen too, though the rule table expects both to be refused.
    // Menu_Init runs after this and again for each table row, and windows still open, so it leaves
    // these functions in place.
    for (std::int32_t id = 0; id < kMenuIdCount; ++id) Menu_SetWindowFunctions(id, &FakeOpen, nullptr);
    Menu_Init();
    // Menu_Init does not clear this flag, so without its own reset the chat room test would depend
    // on which tests ran before it.
    Menu_ResetChatRoomsPlaced();
    State_ClearTempStage();
    g_openCalls = 0;
  }
  // Menu_Init comes before Obj_FreePool because the registry's slots still hold pool objects.
  // Doing the cleanup here also covers a test that stopped early on a failed ASSERT.
  void TearDown() override {
    State_SetServerFlags(-1);
    Menu_Init();
    Gfx_FreeDrawList();
    Obj_FreePool();
    State_FreeAllForTest();
  }
};

// Only x is compared with this value, so a row that gives x must give y as well.
constexpr std::int32_t kAnyPlace = -99999;

// group1 and group0 are the menu ids expected to be current at the end, with -1 for none. The
// placement members have defaults, so rows that test only the group rules leave them out.
struct Case {
  const char* what;
  std::vector<std::int32_t> before;  // opened in this order, each must succeed
  std::int32_t open;
  bool opens;
  std::vector<std::int32_t> openAfter;    // still open afterwards
  std::vector<std::int32_t> closedAfter;  // closed afterwards
  std::int32_t group1;
  std::int32_t group0;
  // Placement of the opened window on a screen of (width, height); kAnyPlace skips the check.
  std::int32_t screenWidth = 1024, screenHeight = 768;
  std::int32_t x = kAnyPlace, y = kAnyPlace;
};

TEST_F(MenuRegistry, GroupAndFlagRules) {
  const Case cases[] = {
      {"already open", {10}, 10, false, {10}, {}, 10, -1},
      {"replaceable current of group 1 is closed", {10}, 2, true, {2}, {10}, 2, -1},
      {"blocking current refuses", {11}, 9, false, {11}, {9}, 11, -1},
      {"over-blocking opens beside, takes current", {11}, 79, true, {11, 79}, {}, 79, -1},
      {"blocking NPC window refuses the bag", {25}, 3, false, {25}, {3}, -1, -1},
      {"number entry over NPC window", {25}, 74, true, {25, 74}, {}, -1, -1},
      {"message box over NPC window", {25}, 75, true, {25, 75}, {}, -1, -1},
      {"second message box over NPC window", {25}, 76, true, {25, 76}, {}, -1, -1},
      {"blocking NPC window refuses a free window", {25}, 22, false, {25}, {22}, -1, -1},
      {"world map beside a blocking NPC window", {25}, 80, true, {25, 80}, {}, -1, -1},
      {"replaceable group 0 is closed", {3}, 6, true, {6}, {3}, -1, 6},
      {"blocking group 0 refuses", {12}, 3, false, {12}, {3}, -1, 12},
      {"inventory docks beside a battle-skill window", {104}, 3, true, {104, 3}, {}, -1, 104},
      {"group 1 and group 0 side by side", {11, 12}, 75, true, {11, 12, 75}, {}, 11, 12},
      {"replaceable NPC window is closed", {83}, 25, true, {25}, {83}, -1, -1},
      {"unreplaceable NPC window stays", {13}, 25, true, {13, 25}, {}, -1, -1},
      {"boss window refused", {}, 114, false, {}, {114}, -1, -1},
      {"unregistered id refused", {}, 40, false, {}, {40}, -1, -1},
      {"negative id refused", {}, -1, false, {}, {}, -1, -1},
      {"id past the table refused", {}, 115, false, {}, {}, -1, -1},
      {"group 1 centred by (128, 128) at 1280 x 1024", {}, 2, true, {2}, {}, 2, -1, 1280, 1024, 228, 178},
      {"not centred at 1024 x 768", {}, 2, true, {2}, {}, 2, -1, 1024, 768, 100, 50},
      {"NPC window centred at 1280 x 1024", {}, 25, true, {25}, {}, -1, -1, 1280, 1024, 228, 178},
      {"free window never centred", {}, 22, true, {22}, {}, -1, -1, 1280, 1024, 100, 50},
      {"inventory docks left of the battle-skill window", {104}, 3, true, {104, 3}, {}, -1, 104, 1280, 1024, 22,
       178},
      {"docking stops at the screen's left edge", {104}, 3, true, {104, 3}, {}, -1, 104, 1024, 768, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the registry even when the row before failed, so a leftover window cannot block this
    // one.
    Menu_Init();
    // Set before the first window opens, because a window is placed when it is opened.
    ASSERT_EQ(Gfx_SetDrawListScreenSize(c.screenWidth, c.screenHeight), 1);
    // A failed ASSERT leaves the whole test, so the rows after it are not run.
    for (std::int32_t id : c.before) ASSERT_NE(Menu_Open(id, nullptr), nullptr) << id;
    SceneObject* got = Menu_Open(c.open, nullptr);
    EXPECT_EQ(got != nullptr, c.opens);
    if (got != nullptr && c.x != kAnyPlace) {
      EXPECT_EQ(Menu_GetX(got), c.x);
      EXPECT_EQ(Menu_GetY(got), c.y);
    }
    for (std::int32_t id : c.openAfter) EXPECT_NE(Menu_Get(id), nullptr) << id;
    for (std::int32_t id : c.closedAfter) EXPECT_EQ(Menu_Get(id), nullptr) << id;
    // Read before Menu_CloseAll, which would leave no window to be current.
    EXPECT_EQ(Menu_GetCurrentGroup1(), c.group1);
    EXPECT_EQ(Menu_GetCurrentGroup0(), c.group0);
    Menu_CloseAll();
  }
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
}

TEST_F(MenuRegistry, RefusalsTouchNothing) {
  SceneObject* first = Menu_Open(10, nullptr);
  ASSERT_NE(first, nullptr);
  // Taken after the first open, so any rise comes from the refused call alone.
  const std::int32_t calls = g_openCalls;
  EXPECT_EQ(Menu_Open(10, nullptr), nullptr);
  EXPECT_EQ(Menu_Get(10), first);
  EXPECT_EQ(g_openCalls, calls);
  // Had the refused call treated 10 as a window to replace, it would be closing by now.
  EXPECT_EQ(ElementView(first).lifeState(), MenuWindow_Opening);
}

TEST_F(MenuRegistry, FailedOpenKeepsSlotEmptyButReplacedWindowStaysClosed) {
  ASSERT_NE(Menu_Open(10, nullptr), nullptr);
  Menu_SetWindowFunctions(2, &NullOpen, nullptr);
  EXPECT_EQ(Menu_Open(2, nullptr), nullptr);
  EXPECT_EQ(Menu_Get(2), nullptr);
  // Menu 10 was closed to make room for 2 and is not brought back when 2 fails, so group 1 ends
  // with no current window.
  EXPECT_EQ(Menu_Get(10), nullptr);
  EXPECT_EQ(Menu_GetCurrentGroup1(), -1);
  Menu_SetWindowFunctions(2, &FakeOpen, nullptr);
}

TEST_F(MenuRegistry, DisplacedBlockingWindowStopsBeingCurrent) {
  SceneObject* trade = Menu_Open(11, nullptr);
  ASSERT_NE(Menu_Open(79, nullptr), nullptr);
  Menu_Close(79);
  // Opening 79 took the current place from 11 without closing it, and closing 79 does not hand the
  // place back. Menu 11 stays open but no longer blocks, so 9, which the rule table refuses while
  // 11 is current, can open.
  EXPECT_EQ(Menu_GetCurrentGroup1(), -1);
  EXPECT_EQ(Menu_Get(11), trade);
  EXPECT_NE(Menu_Open(9, nullptr), nullptr);  // nothing blocks any more; 11 is not replaceable
  EXPECT_EQ(Menu_Get(11), trade);
}

TEST_F(MenuRegistry, ItemMallAndAuctionRefusedInsideATemporaryStage) {
  Tbl_LoadPlayersTable(nullptr);  // a game-state record to enter the stage with
  State_EnterTempStage(5);
  EXPECT_EQ(Menu_Open(1, nullptr), nullptr);
  EXPECT_EQ(Menu_Open(22, nullptr), nullptr);
  // The stage bars particular menus, not all of them: the inventory still opens.
  EXPECT_NE(Menu_Open(3, nullptr), nullptr);
  State_ClearTempStage();
  State_SetServerFlags(1);  // the item mall is offered
  EXPECT_NE(Menu_Open(1, nullptr), nullptr);
}

TEST_F(MenuRegistry, DockedInventoryMovesLeftByItsWidthNeverPastZero) {
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1280, 1024), 1);
  ASSERT_NE(Menu_Open(104, nullptr), nullptr);
  SceneObject* bag = Menu_Open(3, nullptr);
  ASSERT_NE(bag, nullptr);
  // Centred by (128, 128), then 200 + 6 to the left, clamped at 0.
  EXPECT_EQ(Menu_GetX(bag), 22);
  EXPECT_EQ(Menu_GetY(bag), 178);
  Menu_Close(3);
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  bag = Menu_Open(3, nullptr);
  // No centring at this size, so docking gives 100 - 206 = -106, which is held at 0.
  EXPECT_EQ(Menu_GetX(bag), 0);
  EXPECT_EQ(Menu_GetCurrentGroup0(), 104);
}

TEST_F(MenuRegistry, CentringByScreenSize) {
  struct Row {
    int width, height, id, x, y;
  };
  // The shift of 128 equals (1280 - 1024) / 2 and (1024 - 768) / 2. Menu 1 starts from its own (0,
  // 18), not FakeOpen's place, and ends at (128, 146). At 800 x 600 the same sum would be
  // negative, and the window stays where it was.
  const Row rows[] = {
      {1024, 768, 2, 100, 50},   {1280, 1024, 2, 228, 178}, {800, 600, 2, 100, 50},
      {1280, 1024, 25, 228, 178}, {1280, 1024, 1, 128, 146}, {1280, 1024, 22, 100, 50},
      {1280, 1024, 18, 100, 50},
  };
  State_SetServerFlags(1);  // the item mall (menu 1, at 0, 18) is offered
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(r.width, r.height), 1);
    SceneObject* w = Menu_Open(r.id, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Menu_GetX(w), r.x);
    EXPECT_EQ(Menu_GetY(w), r.y);
    // Menu 2 comes up in three rows, and a menu that is already open is refused, so each row has
    // to close its window.
    Menu_CloseAll();
  }
}

TEST_F(MenuRegistry, ChatRoomsCentredOnlyTheFirstTime) {
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1280, 1024), 1);
  SceneObject* w = Menu_Open(13, nullptr);
  EXPECT_EQ(Menu_GetX(w), 228);
  Menu_Close(13);
  Menu_Init();  // the placed flag survives
  w = Menu_Open(13, nullptr);
  // The first opening moved the window from 100 to 228; this one keeps FakeOpen's 100 although the
  // screen has not changed.
  EXPECT_EQ(Menu_GetX(w), 100);
}

// The notice the close sends (3136, once) is followed in the ui_probe scenario form_questions.scn.
TEST_F(MenuRegistry, ClosingInventoryClosesBankStore) {
  ASSERT_NE(Menu_Open(17, nullptr), nullptr);
  Menu_Close(3);  // the inventory itself is not open
  EXPECT_EQ(Menu_Get(17), nullptr);
  Menu_Close(3);
  EXPECT_EQ(Menu_Get(17), nullptr);
}

TEST_F(MenuRegistry, CloseStartsTheSlideOutAndFreesTheSlotAtOnce) {
  SceneObject* w = Menu_Open(2, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Menu_FindId(w), 2);
  EXPECT_EQ(Menu_GetGroupOf(w), 1);
  EXPECT_EQ(*Menu_GetFlagsOf(w), 1u);
  Menu_Close(2);
  // The object outlives its slot: it can still be read while it slides out, although the registry
  // no longer finds it.
  EXPECT_EQ(ElementView(w).lifeState(), MenuWindow_Closing);
  EXPECT_EQ(Menu_Get(2), nullptr);
  EXPECT_EQ(Menu_FindId(w), -1);
  // A new window may open at once, without waiting for the old one to finish closing.
  EXPECT_NE(Menu_Open(2, nullptr), nullptr);
  // None of these has an open window, and -5 and 200 lie outside the table; closing them must
  // simply do nothing.
  for (std::int32_t id : {40, 91, 94, 107, 112, 113, -5, 200}) Menu_Close(id);
}

TEST_F(MenuRegistry, ReplaceableSweepAndShutdown) {
  ASSERT_NE(Menu_Open(11, nullptr), nullptr);  // blocking, not replaceable
  ASSERT_NE(Menu_Open(3, nullptr), nullptr);
  ASSERT_NE(Menu_Open(54, nullptr), nullptr);  // replaces 3 in group 0
  // The sweep takes 54 but spares 11, which is not replaceable; Menu_Shutdown then closes 11 as
  // well.
  Menu_CloseReplaceable();
  EXPECT_NE(Menu_Get(11), nullptr);
  EXPECT_EQ(Menu_Get(54), nullptr);
  Menu_Shutdown();
  EXPECT_EQ(Menu_Get(11), nullptr);
  EXPECT_EQ(Menu_GetCurrentGroup1(), -1);
}

TEST_F(MenuRegistry, RuntimeFlagChangeLetsAWindowOverABlocker) {
  ASSERT_NE(Menu_Open(25, nullptr), nullptr);
  EXPECT_EQ(Menu_Open(20, nullptr), nullptr);
  *Menu_GetFlags(20) |= MenuFlag_OverBlocking;
  // Flags are consulted at each opening, so the bit set through the pointer works at once, with 25
  // still open.
  EXPECT_NE(Menu_Open(20, nullptr), nullptr);
  *Menu_GetFlags(20) &= ~MenuFlag_OverBlocking;
  // 115 is the first id past the table. Callers that write through this pointer have to check for
  // null first.
  EXPECT_EQ(Menu_GetFlags(115), nullptr);
  EXPECT_EQ(Menu_GetGroup(-1), -1);
}

}  // namespace
