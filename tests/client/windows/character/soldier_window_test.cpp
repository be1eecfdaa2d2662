// The soldier window on the HUD pool: opening asks for the soldier equipment, the pages sit at
// (0, 0) or (2000, 0), soldiers move by drag and drop, go back to the bag on a second-button click,
// and the equipment page equips and unequips through requests only.

#include "client/windows/character/soldier_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/windows/character/soldier_messages.h"
#include "client/windows/character/status_messages.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "tests/support/hud_pool.h"

namespace {

// Runs the soldier window on a test HUD pool and checks what it sends and where its pages sit. The
// send hook copies outgoing messages into g_swSent, which the tests read back by code and byte
// offset. A test sets up soldiers, bag or drag first, opens the window, then presses a control or
// calls a handler and runs frames so that the window can react. Opening sends a request itself, so
// tests that count messages clear g_swSent after Open. Bag, soldiers, drag and hook are global
// state, which SetUp and TearDown put back around each test.
struct SoldierWindowSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<SoldierWindowSent> g_swSent;
// Copies the payload, so the tests can read the bytes long after the sending call has returned.
void RecordSoldierWindowSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_swSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// Goes through memcpy because some words start at offsets such as 10 or 14, which are not aligned
// for a 32-bit read. There is no bounds check: at + 4 must lie within the recorded bytes.
std::int32_t SwWord(const SoldierWindowSent& s, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, s.bytes.data() + at, 4);
  return v;
}

// Both codes are above 255, so a bag slot needs its low and its high code byte written.
constexpr std::int32_t kSwCard = 5201, kSwSword = 1001;

class SoldierWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Obj_FreePool();
    // A failure here ends SetUp and keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearItemTable();
    // The two records differ in type, 0x2000 against 0x1, which gives the tests one item that is a
    // soldier card and one that is not.
    ItemRecord card;
    card.code = kSwCard;
    card.type = 0x2000;
    Tbl_PutItemRecord(card);
    ItemRecord sword;
    sword.code = kSwSword;
    sword.type = 0x1;
    Tbl_PutItemRecord(sword);
    Hud_ResetDrag();
    g_swSent.clear();
    Win_Base_SetSendHook(&RecordSoldierWindowSend);
    // Mode 1 is the one with tabs; the test for mode 0 switches back before it opens the window.
    State_SetServerMode(1);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    // The hook and the server mode outlive the fixture object, so they are put back by hand for
    // the next test.
    Win_Base_SetSendHook(nullptr);
    Menu_Init();
    Hud_ResetDrag();
    Tbl_ClearItemTable();
    State_SetServerMode(0);
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // Looks the window up again after the frames instead of keeping what Menu_Open returned, so a
  // window that did not survive them comes back as null.
  static SceneObject* Open() {
    Menu_Open(kMenuSoldiers, nullptr);
    qvtest::HudFrames(3);
    return Menu_Get(kMenuSoldiers);
  }
  // Stands in for a mouse click by writing the control's id into the window's pressed field; the
  // frames then let the window act on it. The window w is the one that owns the control, so for a
  // place it is the page and for a tab the frame.
  static void Press(SceneObject* w, std::int32_t id) {
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = id;
    qvtest::HudFrames(2);
  }
  // Gives null when the window has no control of that id, which the test without tabs relies on.
  static SceneObject* Child(SceneObject* w, std::int32_t id) {
    WindowRef ref(w, Menu_GetWindowBody(w));
    return ref.Find(id);
  }
  // The k-th cell of list `listId` behind the page.
  static SceneObject* Cell(SceneObject* page, std::int32_t listId, std::int32_t k) {
    // Cells of other parents and other lists are passed over before k is touched: k-- runs only
    // when the list id matches. With k = 1 the first matching cell is skipped and the second
    // returned.
    for (SceneObject* c = page->next; c != nullptr; c = c->next) {
      if (Obj_GetParent(c) != page || Obj_GetKindTag(c) != ElementKind_ListCell) continue;
      if (Menu_GetListId(Menu_GetCellList(c)) == listId && k-- == 0) return c;
    }
    return nullptr;
  }
  // Changes only the card, character code and id of the record. The tests describe a soldier
  // either by its card or by its character code and leave the other at 0.
  static void SetSoldier(std::int32_t place, std::uint16_t card, std::uint16_t charCode, std::uint32_t id) {
    std::uint8_t* r = World_GetSoldier(place);
    std::memcpy(r + kSoldierCardAt, &card, 2);
    std::memcpy(r + kSoldierCharCodeAt, &charCode, 2);
    std::memcpy(r + kSoldierIdAt, &id, 4);
  }
  static void FillBag() {
    // Takes the slot count from the own character rather than a fixed number, so no slot the game
    // counts stays free. The item code alone is enough to make a slot occupied.
    for (std::int32_t i = 0; i < State_GetBagSlots(World_GetOwnCharacter()); ++i) {
      CarriedItem* c = World_GetBagSlot(i);
      c->raw[carried::kCode] = static_cast<std::uint8_t>(kSwSword);
      c->raw[carried::kCode + 1] = static_cast<std::uint8_t>(kSwSword >> 8);
    }
  }
  static void SetRebirths(std::int32_t n) { World_GetOwnCharacter()->rebirthCount = static_cast<decltype(World_GetOwnCharacter()->rebirthCount)>(n); }
};

TEST_F(SoldierWindowTest, OpeningAsksForTheEquipmentAndShowsTheFormationPage) {
  SceneObject* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(g_swSent.empty());
  // The equipment request must be the first message, ahead of anything else the opening may send.
  EXPECT_EQ(g_swSent[0].code, 3295);
  EXPECT_EQ(g_swSent[0].bytes.size(), 26u);
  ASSERT_NE(Win_Soldier_FormationPage(), nullptr);
  ASSERT_NE(Win_Soldier_EquipPage(), nullptr);
  EXPECT_EQ(Menu_GetX(Win_Soldier_FormationPage()), 0);
  EXPECT_EQ(Menu_GetX(Win_Soldier_EquipPage()), 2000);
  ASSERT_NE(Child(w, 52), nullptr);
  // Tab 52 swaps the pages by moving them: the shown one goes to x = 2000 and the other comes to
  // 0. Tab 55 shows neither, so both end at 2000.
  Press(w, 52);
  EXPECT_EQ(Menu_GetX(Win_Soldier_FormationPage()), 2000);
  EXPECT_EQ(Menu_GetX(Win_Soldier_EquipPage()), 0);
  Press(w, 55);
  EXPECT_EQ(Menu_GetX(Win_Soldier_FormationPage()), 2000);
  EXPECT_EQ(Menu_GetX(Win_Soldier_EquipPage()), 2000);
  Menu_Close(kMenuSoldiers);
  qvtest::HudFrames(3);
  EXPECT_EQ(Menu_Get(kMenuSoldiers), nullptr);
  EXPECT_EQ(Win_Soldier_FormationPage(), nullptr) << "the pages go with the frame";
  EXPECT_EQ(Win_Soldier_EquipPage(), nullptr);
}

TEST_F(SoldierWindowTest, ServerModeZeroHasNoTabs) {
  // Must come before Open, since it replaces the mode 1 from SetUp.
  State_SetServerMode(0);
  SceneObject* w = Open();
  ASSERT_NE(w, nullptr);
  for (std::int32_t id : {51, 52, 55}) EXPECT_EQ(Child(w, id), nullptr) << id;
}

TEST_F(SoldierWindowTest, ASoldierDraggedToAnotherPlaceIsAMoveRequest) {
  SetSoldier(0, kSwCard, 0, 7400000);
  Open();
  SceneObject* page = Win_Soldier_FormationPage();
  g_swSent.clear();
  // Control ids of the places start at 21, so 21 is place 0 and 25 is place 4. The first press
  // picks the soldier up, the next one drops it.
  Press(page, 21);
  EXPECT_TRUE(Hud_IsDragMatch(16, 8, 0, kSwCard));
  Press(page, 21);
  EXPECT_TRUE(g_swSent.empty()) << "dropped on its own place: nothing";
  EXPECT_TRUE(Hud_IsDragMatch(16, 8, 0, kSwCard)) << "and the drag stays";
  Press(page, 25);
  ASSERT_EQ(g_swSent.size(), 1u);
  EXPECT_EQ(g_swSent[0].code, 3106);
  ASSERT_EQ(g_swSent[0].bytes.size(), 16u);
  // The first word is the target place, 25 - 21 = 4, and the last one the soldier's id from
  // SetSoldier.
  EXPECT_EQ(SwWord(g_swSent[0], 0), 4);
  EXPECT_EQ(SwWord(g_swSent[0], 4), 0);
  EXPECT_EQ(SwWord(g_swSent[0], 8), 0);
  EXPECT_EQ(SwWord(g_swSent[0], 12), 7400000);
  // Only a drop that sends a request ends the drag; the drop on its own place above left it
  // running.
  EXPECT_EQ(Hud_GetDragKind(), 0);
}

TEST_F(SoldierWindowTest, ACardFromTheBagGoesIntoAPlaceAndOtherItemsDoNot) {
  CarriedItem* slot = World_GetBagSlot(3);
  slot->raw[carried::kCode] = static_cast<std::uint8_t>(kSwCard);
  slot->raw[carried::kCode + 1] = static_cast<std::uint8_t>(kSwCard >> 8);
  slot->raw[carried::kIdLow] = 0x77;
  Open();
  SceneObject* page = Win_Soldier_FormationPage();
  g_swSent.clear();
  // Slot 3 holds the card during both drags and only the dragged code differs, so the refusal
  // comes from the code in the drag.
  Hud_BeginDrag(1, 1, 3, kSwSword, 1);
  Press(page, 22);
  EXPECT_TRUE(g_swSent.empty()) << "no soldier card";
  EXPECT_EQ(Hud_GetDragKind(), 1);
  Hud_BeginDrag(1, 1, 3, kSwCard, 1);
  Press(page, 22);
  ASSERT_EQ(g_swSent.size(), 1u);
  EXPECT_EQ(g_swSent[0].code, 3108);
  // The message carries the bag slot 3, the item's id from byte 4 on, and the place, 22 - 21 = 1,
  // in the word at 12.
  EXPECT_EQ(SwWord(g_swSent[0], 0), 3);
  EXPECT_EQ(g_swSent[0].bytes[4], 0x77);
  EXPECT_EQ(SwWord(g_swSent[0], 12), 1);
  EXPECT_EQ(Hud_GetDragKind(), 0);
}

TEST_F(SoldierWindowTest, ASecondButtonClickStoresTheSoldierWhateverIsHeld) {
  SetSoldier(2, 0, 130, 7400002);
  FillBag();
  Open();
  SceneObject* page = Win_Soldier_FormationPage();
  g_swSent.clear();
  // An unrelated item is held so that the end of the test can show the click neither dropped nor
  // cleared it.
  Hud_BeginDrag(1, 1, 5, kSwSword, 1);
  SceneObject* b = Child(page, 23);
  ASSERT_NE(b, nullptr);
  // The second button going down is no close key here: the places report its click on release.
  g_InputState.mouse = 2u | (2u << 16);
  qvtest::HudFrames(2);
  g_InputState.mouse = 0;
  ASSERT_NE(Menu_Get(kMenuSoldiers), nullptr) << "the right button closed the soldier window";
  ASSERT_EQ(Win_Soldier_FormationPage(), page);
  // Delivers the click straight to the place's handler, as the frames above only tested that the
  // button going down leaves the window open.
  Menu_ButtonHandler(b, ElementEvent_RightClick);
  qvtest::HudFrames(2);
  ASSERT_EQ(g_swSent.size(), 1u);
  EXPECT_EQ(g_swSent[0].code, 3108);
  ASSERT_EQ(g_swSent[0].bytes.size(), 20u);
  // The same message 3108 puts a card into a place; here its slot word is -1 because FillBag left
  // no free slot. The word at 12 is place 2, control 23.
  EXPECT_EQ(SwWord(g_swSent[0], 0), -1) << "full bag";
  EXPECT_EQ(SwWord(g_swSent[0], 12), 2);
  EXPECT_TRUE(Hud_IsDragMatch(1, 1, 5, kSwSword)) << "the drag is not touched";
}

TEST_F(SoldierWindowTest, EquipmentColumnsOpenWithLevelAndRebirths) {
  struct Case {
    std::int32_t level, rebirths, columns;
  };
  // The pairs 49 and 50, 199 and 200 sit on either side of a step, and level 400 shows that the
  // count stays at 4. Level 40 opens one column after one rebirth but none after three, so more
  // rebirths do not simply mean more columns.
  const Case cases[] = {{49, 0, 0}, {50, 0, 1}, {40, 1, 1}, {40, 3, 0}, {130, 2, 3}, {199, 0, 3}, {200, 0, 4}, {400, 0, 4}};
  for (const Case& c : cases) {
    World_SetPlayerLevel(c.level);
    SetRebirths(c.rebirths);
    EXPECT_EQ(Win_Soldier_UnlockedEquipColumns(), c.columns) << c.level << " " << c.rebirths;
  }
}

TEST_F(SoldierWindowTest, TheEquipmentPageSendsMovesAndLeavesLockedSlotsAlone) {
  World_SetPlayerLevel(100);  // two columns
  SetSoldier(0, kSwCard, 0, 7400000);
  // The accessor hands out a const entry; the cast lets the test equip a sword in slot 1 of
  // soldier 0 without a server message.
  auto* entry = const_cast<SoldierEquipEntry*>(Win_Soldier_EquipEntry(1));
  ASSERT_NE(entry, nullptr);
  entry->item = kSwSword;
  entry->uid[0] = 0x42;
  SceneObject* w = Open();
  Press(w, 52);
  SceneObject* page = Win_Soldier_EquipPage();
  ASSERT_NE(page, nullptr);
  g_swSent.clear();
  Hud_BeginDrag(1, 1, 7, kSwSword, 1);
  // Each slot column is its own list, numbered slot + 3, so list 5 is slot 2. With two columns
  // open only slots 0 and 1 take items.
  SceneObject* locked = Cell(page, 5, 0);  // slot 2 of soldier 0
  ASSERT_NE(locked, nullptr);
  Menu_CellHandler(locked, ElementEvent_Click);
  qvtest::HudFrames(2);
  EXPECT_TRUE(g_swSent.empty()) << "a locked slot takes nothing";
  // The drag is not started again: the refused drop has to leave it in place for this click to
  // send anything.
  SceneObject* open = Cell(page, 3, 0);  // slot 0 of soldier 0
  Menu_CellHandler(open, ElementEvent_Click);
  qvtest::HudFrames(2);
  ASSERT_EQ(g_swSent.size(), 1u);
  EXPECT_EQ(g_swSent[0].code, 3294);
  ASSERT_EQ(g_swSent[0].bytes.size(), 26u);
  // The four words are source container and slot, then target container and slot: from bag 1, slot
  // 7, to equipment 11, entry 0.
  EXPECT_EQ(SwWord(g_swSent[0], 10), 1);
  EXPECT_EQ(SwWord(g_swSent[0], 14), 7);
  EXPECT_EQ(SwWord(g_swSent[0], 18), 11);
  EXPECT_EQ(SwWord(g_swSent[0], 22), 0);
  EXPECT_EQ(Hud_GetDragKind(), 0);
  g_swSent.clear();
  Hud_BeginDrag(1, 1, 7, kSwSword, 1);
  Menu_CellHandler(Cell(page, 4, 0), ElementEvent_RightClick);  // unequip slot 1 of soldier 0
  qvtest::HudFrames(2);
  ASSERT_EQ(g_swSent.size(), 1u);
  // Unequipping sends the same layout with the sides exchanged, 11 and entry 1 to bag 1 and slot
  // 0, and names the item by the uid byte 0x42 set above.
  EXPECT_EQ(g_swSent[0].bytes[2], 0x42);
  EXPECT_EQ(SwWord(g_swSent[0], 10), 11);
  EXPECT_EQ(SwWord(g_swSent[0], 14), 1);
  EXPECT_EQ(SwWord(g_swSent[0], 18), 1);
  EXPECT_EQ(SwWord(g_swSent[0], 22), 0) << "the first free bag slot";
  EXPECT_TRUE(Hud_IsDragMatch(1, 1, 7, kSwSword)) << "the held item stays";
}

TEST_F(SoldierWindowTest, AFormationWhileClosedOnlyChangesTheFormation) {
  // The formation number comes as four bytes, low byte first, so this is 6.
  const std::uint8_t formation[4] = {6, 0, 0, 0};
  Win_Soldier_OnFormation(formation, 4, 0, nullptr);
  EXPECT_EQ(World_GetPlayerFormation(), 6);
  EXPECT_EQ(Menu_Get(kMenuSoldiers), nullptr);
}

// The picker keeps the bag's soldier cards in slot order, one per cell, with a scroll bar of as
// many rows; without cards its 28 cells stay empty and the bar has no content.
TEST_F(SoldierWindowTest, ThePickerListsTheBagsSoldierCards) {
  struct PickerCase {
    std::vector<std::int32_t> cardSlots;
  };
  for (const PickerCase& pc : {PickerCase{{}}, PickerCase{{9, 4, 150}}}) {
    SCOPED_TRACE(pc.cardSlots.size());
    // Both cases run inside one test without a SetUp between them, so the bag is emptied for each.
    for (std::int32_t s = 0; s < 200; ++s) std::memset(World_GetBagSlot(s)->raw, 0, sizeof(CarriedItem));
    const auto put = [](std::int32_t s, std::int32_t code) {
      World_GetBagSlot(s)->raw[carried::kCode] = static_cast<std::uint8_t>(code);
      World_GetBagSlot(s)->raw[carried::kCode + 1] = static_cast<std::uint8_t>(code >> 8);
    };
    // The sword lies before every card and must not take up a row.
    put(2, kSwSword);
    for (const std::int32_t s : pc.cardSlots) put(s, kSwCard);
    ASSERT_NE(Menu_Open(kMenuSoldierPicker, nullptr), nullptr);
    qvtest::HudFrames(3);
    SceneObject* picker = Menu_Get(kMenuSoldierPicker);
    ASSERT_NE(picker, nullptr);
    std::int32_t cells = 0;
    for (SceneObject* c = picker->next; c != nullptr; c = c->next)
      if (Obj_GetParent(c) == picker && Obj_GetKindTag(c) == ElementKind_ListCell) ++cells;
    EXPECT_EQ(cells, 28);
    SceneObject* first = Cell(picker, 1, 0);
    ASSERT_NE(first, nullptr);
    ListOptionRecord* list = Menu_GetCellList(first);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->scrollBar, nullptr);
    EXPECT_EQ(Obj_GetScrollLength(list->scrollBar), static_cast<std::int32_t>(pc.cardSlots.size()));
    ASSERT_EQ(list->rowCount, static_cast<std::int32_t>(pc.cardSlots.size()));
    std::vector<std::int32_t> want = pc.cardSlots;
    // The card slots 9, 4 and 150 are given out of order on purpose; the cells must show 4, 9,
    // 150, as a cell's value is the bag slot of its card.
    std::sort(want.begin(), want.end());
    for (std::int32_t k = 0; k < list->rowCount; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(Menu_GetCellValue(Cell(picker, 1, k)), want[static_cast<std::size_t>(k)]);
    }
    Menu_Close(kMenuSoldierPicker);
    // Lets the closed picker go before the next case opens it anew.
    qvtest::HudFrames(30);
    EXPECT_EQ(Menu_Get(kMenuSoldierPicker), nullptr);
  }
}

}  // namespace
