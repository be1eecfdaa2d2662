// The NPC services beside the shop entrance: the paying-by-level request and its rows, the
// organisation bar's option list and the windows the player meets (the organisation bar's two
// pages and its choice, the NPC bar's fares, the exchange's checks, the paid service's slot and
// the equipment item window beside the shop).

#include "client/windows/trade/npc_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/shop_tables.h"
#include "client/tables/state.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/character/equip_slots.h"
#include "client/windows/trade/org_bar.h"
#include "client/windows/trade/shop_side.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/errors.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

// SetUp gives the card number its type bits (0x2000 and 0x100000) and leaves both type words of
// the plain number at 0. The paid service slot accepts the first and refuses the second.
constexpr std::int32_t kSvcTestCard = 2202, kSvcTestPlain = 1001;

// The send hook is a plain function pointer and can carry no context, so the captured requests
// live in a global. SetUp empties it, so each test sees its own requests alone.
std::vector<std::pair<int, std::vector<std::uint8_t>>> g_svcSent;
// Copies the payload instead of keeping the pointer, so a test can compare the bytes after the
// sender's buffer is gone.
std::int32_t RecordSvcSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_svcSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}

// Writes straight into the live bag slot and returns a pointer to it, so a pick entry built from
// the result refers to the bag itself. Code and count are cut to 16 bits. A busy value other than
// 0 marks the item as in use.
CarriedItem* SvcPutBag(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t uid = 0,
                       std::int32_t busy = 0) {
  CarriedItem* item = World_GetBagSlot(slot);
  // Clearing the whole record first removes flags, ids and busy marks left from an earlier use of
  // the slot; the fields not written below must read 0.
  std::memset(item->raw, 0, sizeof item->raw);
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(item->raw + carried::kCode, &c, 2);
  std::memcpy(item->raw + carried::kIdLow, &uid, 4);
  std::memcpy(item->raw + carried::kCount, &n, 2);
  std::memcpy(item->raw + carried::kBusy, &busy, 4);
  return item;
}

class NpcServicesFixture : public ::testing::Test {
 protected:
  // Begins with empty state and a fresh pool, so nothing a previous test left behind can count.
  // The send hook goes in last, after the list of captured requests is emptied.
  void SetUp() override {
    State_FreeAllForTest();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    // The organisation bar's request carries this player id: 4321 is 0x10E1, which appears in its
    // payload as E1 10 00 00.
    World_SetPlayerForTest(0, 4321);
    Plat_SuppressMessageBoxes(1);
    Tbl_ClearItemTable();
    // Every number the tests put in the bag gets a record here. Apart from their numbers the
    // records differ in the two type words, which are set for the card alone.
    for (const std::int32_t code : {kSvcTestCard, kSvcTestPlain, kServiceMaterial, kServiceMaterialB, kServiceItemA}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.sell = 10;
      r.type = code == kSvcTestCard ? 0x2000u : 0u;
      r.type2 = code == kSvcTestCard ? 0x100000u : 0u;
      Tbl_PutItemRecord(r);
    }
    Win_NpcShop_ResetState();
    g_svcSent.clear();
    Msg_SetRequestSendHook(&RecordSvcSend);
  }
  // Several tests declare the connection up by passing no data and length 0; this call passes one
  // byte instead, so the next test does not start from their setting. It runs while the hook is
  // still installed, so a request sent by it would still reach the recorder.
  void TearDown() override {
    Net_OnConnectionStatus(reinterpret_cast<const std::uint8_t*>("x"), 1, 0, nullptr);
    Msg_SetRequestSendHook(nullptr);
    qvtest::StopHudPool();
    Menu_Init();
    Win_NpcShop_ResetState();
    Tbl_ClearItemTable();
    Tbl_ClearShopTables();
    State_FreeAllForTest();
    Plat_SuppressMessageBoxes(0);
  }
  // Fills a pick entry directly, without going through the functions that search the bag. The
  // count grows to index + 1 and never shrinks, so entries may be written in any order, but a
  // skipped index would still be counted. The record may be null.
  static void PutPick(std::int32_t index, std::int32_t code, std::int32_t amount, CarriedItem* record) {
    BagPickList& pick = Win_NpcShop_PickList();
    pick.entries[index] = BagPickEntry{code, amount, 1, record};
    pick.count = std::max(pick.count, index + 1);
  }
  // Filters the captured requests by message code and keeps them in the order they were sent, so a
  // test can count one kind while others are also recorded.
  static std::vector<std::vector<std::uint8_t>> SentOf(int code) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& [c, bytes] : g_svcSent)
      if (c == code) out.push_back(bytes);
    return out;
  }
  // Presses a control of an open window as a click does, then runs one frame of the window.
  static void Press(std::int32_t menu, std::int32_t id) {
    SceneObject* w = Menu_Get(menu);
    ASSERT_NE(w, nullptr);
    // A window that was just opened or has just swapped its page may not take input yet, so up to
    // ten frames pass until it is both active and listening. If it never gets there, the press is
    // made anyway and the caller's expectations fail.
    for (int i = 0; i < 10 && (ElementView(w).lifeState() != MenuWindow_Active || Obj_IsActive(w) == 0); ++i)
      qvtest::HudFrame();
    ElementView(w).pressed() = id;
    // A press consists of the stored control id and the window going inactive; the next frame lets
    // the window act on it. A window that wants more input must make itself active again.
    Obj_SetActive(w, 0);
    qvtest::HudFrame();
  }
};

// Of four picks, index 1 has amount 0 and index 2 is busy, which leaves two ids. They are packed
// without gaps: the first at byte 8 and the second at byte 16, after a header with the service
// number at byte 0 and the count at byte 4.
TEST_F(NpcServicesFixture, PayingByLevelSendsThePickedUnusedIdsInPickOrderIn1608Bytes) {
  PutPick(0, kSvcTestCard, 1, SvcPutBag(0, kSvcTestCard, 1, 0x11111111));
  PutPick(1, kSvcTestCard, 0, SvcPutBag(1, kSvcTestCard, 1, 0x22222222));
  PutPick(2, kSvcTestCard, 1, SvcPutBag(2, kSvcTestCard, 1, 0x33333333, 1));  // in use: left out
  PutPick(3, kSvcTestCard, 1, SvcPutBag(3, kSvcTestCard, 1, 0x44444444));
  const MsgNpcServiceList m = Win_NpcService_BuildList(61);
  // Copying the structure into bytes checks the layout that goes over the network and not just the
  // member values, so a moved or resized member fails here.
  std::vector<std::uint8_t> bytes(sizeof m);
  std::memcpy(bytes.data(), &m, sizeof m);
  ASSERT_EQ(bytes.size(), 1608u);
  EXPECT_EQ(bytes[0], 61);
  EXPECT_EQ(bytes[4], 2);
  // Each id repeats one byte value, so these comparisons hold in any byte order and test the
  // position alone.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
            (std::vector<std::uint8_t>{0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 16, bytes.begin() + 20),
            (std::vector<std::uint8_t>{0x44, 0x44, 0x44, 0x44}));
  // Byte 24 is where a third entry would begin. Everything from there on must be 0, so no leftover
  // memory is sent with a short list.
  for (std::size_t i = 24; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// All amounts are 0 here, because the rows offer items before any is picked. Index 1 is busy,
// index 2 carries flag 0x80 and index 3 has no record; indexes 0 and 4 remain and move up into the
// first two rows.
TEST_F(NpcServicesFixture, PayingByLevelRowsSkipUsedAndMarkedItemsAndLeaveTrailingRowsEmpty) {
  PutPick(0, kSvcTestCard, 0, SvcPutBag(0, kSvcTestCard, 1));
  PutPick(1, kSvcTestCard, 0, SvcPutBag(1, kSvcTestCard, 1, 0, 7));
  CarriedItem* marked = SvcPutBag(2, kSvcTestCard, 1);
  marked->raw[carried::kFlags] = 0x80;
  PutPick(2, kSvcTestCard, 0, marked);
  PutPick(3, kSvcTestCard, 0, nullptr);
  PutPick(4, kSvcTestCard, 0, SvcPutBag(4, kSvcTestCard, 1));
  std::int32_t rows[5];
  EXPECT_EQ(Win_NpcService27_Fill(rows, 5), 2);
  EXPECT_EQ(std::vector<std::int32_t>(rows, rows + 5), (std::vector<std::int32_t>{0, 4, -1, -1, -1}));
  // A null output gives 0 although two items qualify: the result counts rows written, not
  // candidates.
  EXPECT_EQ(Win_NpcService27_Fill(nullptr, 5), 0);
}

// Options 1 to 6 use texts 41 to 46 and option 7 uses text 24451, so the seventh breaks the simple
// numbering. With 9 bytes, "A1", the two-byte comma and "B2" take 6 plus the terminator; another
// comma and "C3" would need 11 in all. With 2 bytes even "A1" lacks room for its terminator and
// the list stays empty.
TEST_F(NpcServicesFixture, OrganisationOptionsJoinEnabledNamesWithOneCommaBetweenAndStayWithinTheBuffer) {
  chattest::TextTable texts({{41, "A1"}, {42, "B2"}, {43, "C3"}, {44, "D4"}, {45, "E5"}, {46, "F6"}, {24451, "G7"}});
  ASSERT_TRUE(texts.ok());
  GameState* g = State_GetGameState();
  ASSERT_NE(g, nullptr);
  const std::string comma = "\xA1\x42";
  struct Case {
    std::vector<int> enabled;
    std::size_t size;
    std::string list;
  } cases[] = {
      {{}, 64, ""},
      {{2, 5}, 64, "B2" + comma + "E5"},
      {{7}, 64, "G7"},
      {{1, 2, 3, 4, 5, 6, 7},
       64,
       "A1" + comma + "B2" + comma + "C3" + comma + "D4" + comma + "E5" + comma + "F6" + comma + "G7"},
      {{1, 2, 3}, 9, "A1" + comma + "B2"},  // the third name no longer fits whole
      {{1}, 2, ""},
  };
  for (const Case& c : cases) {
    // The flags are shared game state, so each case clears them before setting its own. Option
    // numbers start at 1 and the array at 0, hence the i - 1 below.
    std::memset(g->orgOptions, 0, sizeof g->orgOptions);
    for (const int i : c.enabled) g->orgOptions[i - 1] = 1;
    // The buffer starts full of 'x' with no terminator, so the list function must write one
    // itself, even for an empty list.
    std::vector<char> out(c.size, 'x');
    Win_OrgBar_OptionList(out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.list) << c.enabled.size() << " options in " << c.size;
  }
}

TEST_F(NpcServicesFixture, OrganisationBarSwapsItsPagesInPlaceAndTakesNoClicksAfterAChoice) {
  ASSERT_EQ(Net_OnConnectionStatus(nullptr, 0, 0, nullptr), 0);  // connected: the bar takes input
  // The second word is the object being talked to; the check on Win_NpcShop_GetTalkObject below
  // reads back 63.
  const std::uint32_t pair[2] = {9, 63};
  ASSERT_NE(Menu_Open(MenuId_OrgNpcBar, const_cast<std::uint32_t*>(pair)), nullptr);
  ASSERT_EQ(SentOf(kMsgOrgBarRequest).size(), 1u);
  EXPECT_EQ(SentOf(kMsgOrgBarRequest)[0], (std::vector<std::uint8_t>{0xE1, 0x10, 0, 0}));  // 4321
  EXPECT_EQ(Win_NpcShop_GetTalkObject(), 63);
  SceneObject* w = Menu_Get(MenuId_OrgNpcBar);
  // Looks the control up anew on each call, because a press may move it. A control that is missing
  // gives -1, -1, which cannot pass the later checks for x of at least 1000.
  auto place = [&](std::int32_t id) {
    WindowRef ref(w, Menu_GetWindowBody(w));
    SceneObject* b = ref.Find(id);
    return b != nullptr ? std::pair{ElementView(b).x(), ElementView(b).y()} : std::pair{-1, -1};
  };
  // Positions are noted before the first press, since the second page must take exactly these
  // places and the first page must return to them.
  const auto first11 = place(11), first12 = place(12), first3 = place(3);
  EXPECT_EQ(first11, (std::pair{21, 200}));
  // Control 11 turns to the second page and 23 turns back. Controls of the hidden page are still
  // found by id; they are merely moved beyond x 1000.
  Press(MenuId_OrgNpcBar, 11);
  EXPECT_EQ(place(21), first11);
  EXPECT_EQ(place(23), first3);
  EXPECT_GE(place(11).first, 1000);  // out of sight
  Press(MenuId_OrgNpcBar, 23);
  EXPECT_EQ(place(11), first11);
  EXPECT_EQ(place(12), first12);
  EXPECT_EQ(place(3), first3);
  EXPECT_GE(place(21).first, 1000);
  EXPECT_EQ(Obj_IsActive(w), 1);
  // Control 22 on the second page makes the choice, which goes out as the 32-bit value 2. The page
  // turns before it must have sent no choice, so exactly one is expected.
  Press(MenuId_OrgNpcBar, 11);
  Press(MenuId_OrgNpcBar, 22);
  ASSERT_EQ(SentOf(kMsgNpcBarChoice).size(), 1u);
  EXPECT_EQ(SentOf(kMsgNpcBarChoice)[0], (std::vector<std::uint8_t>{2, 0, 0, 0}));
  // Press itself makes the window inactive, and after a page swap the bar listens again. After a
  // choice it must stay inactive until Win_OrgBar_Reactivate is called, so a second click cannot
  // send another choice.
  EXPECT_EQ(Obj_IsActive(w), 0);
  qvtest::HudFrame();
  EXPECT_EQ(Obj_IsActive(w), 0);  // still deaf a frame later
  Win_OrgBar_Reactivate();
  EXPECT_EQ(Obj_IsActive(w), 1);
}

// Up to six buttons start at y 200, so the last of six stands at 200 + 5 * 40 = 400. From seven on
// they start at 180 and stand closer: index 6 is at 180 + 6 * 35 = 390 and index 7 at 425.
TEST_F(NpcServicesFixture, NpcBarButtonsStandFortyApartOrThirtyFiveFromSevenOn) {
  struct Case {
    std::int32_t index, count, y;
  } cases[] = {{0, 1, 200}, {5, 6, 400}, {0, 7, 180}, {6, 7, 390}, {7, 8, 425}};
  for (const Case& c : cases) EXPECT_EQ(Win_NpcBar_ButtonY(c.index, c.count), c.y) << c.index << "/" << c.count;
  // No shop table is loaded in this test, so both numbers are unknown and give no destinations.
  // The bar then refuses to open and returns null.
  EXPECT_EQ(Win_NpcBar_DestinationCount(0), 0);
  EXPECT_EQ(Win_NpcBar_DestinationCount(999), 0);
  const std::uint32_t noShop[2] = {11, 0};
  EXPECT_EQ(Menu_Open(MenuId_NpcBarMenu, const_cast<std::uint32_t*>(noShop)), nullptr);
}

// A ferryman whose teleport list says nine or more destinations: the bar has room for eight, so
// it shows the first eight (ids 21 to 28, 35 pixels apart from y 180) and nothing past them.
TEST_F(NpcServicesFixture, NpcBarShowsEightDestinationsWhenTheTeleportListSaysNineOrMore) {
  ASSERT_EQ(Net_OnConnectionStatus(nullptr, 0, 0, nullptr), 0);
  qvtest::TempDir dir;
  // The two tables are linked by number: shop 62 names teleport_id 2, and the teleport section has
  // code 2. If one changes without the other, the bar finds no destinations.
  std::string teleports = "[ini]\nmax=5\n[teleport]\ncode=2\n";
  for (int i = 0; i < 9; ++i) teleports += "data=" + std::to_string(100 + i) + "," + std::to_string(10 * (i + 1)) + ",1,8,7\n";
  Tbl_LoadShopTable(dir.Write("shops.txt", "[ini]\nshop_max=70\n[shop]\ncode=62\nShopType=11\nteleport_id=2\n").string().c_str());
  Tbl_LoadTeleportTable(dir.Write("teleports.txt", teleports).string().c_str());
  const TeleportRecord* record = Tbl_GetTeleportRecord(2);
  ASSERT_NE(record, nullptr);
  struct Case {
    const char* name;
    std::int32_t countWord;  // the record's count as it stands (-1: as the table reader left it)
  } cases[] = {{"nine lines in the table", -1}, {"count word 9", 9}, {"count word 4096", 4096}};
  for (const Case& c : cases) {
    // Overwrites the count in the loaded record itself, so a value reaches the bar that did not
    // come through the table reader. The last case, 4096, would run far past the nine lines if the
    // count were trusted.
    if (c.countWord >= 0) const_cast<TeleportRecord*>(record)->count = c.countWord;
    EXPECT_EQ(Win_NpcBar_DestinationCount(62), 8) << c.name;
    const std::uint32_t pair[2] = {11, 62};
    SceneObject* w = static_cast<SceneObject*>(Menu_Open(MenuId_NpcBarMenu, const_cast<std::uint32_t*>(pair)));
    ASSERT_NE(w, nullptr) << c.name;
    WindowRef ref(w, Menu_GetWindowBody(w));
    for (std::int32_t id = 21; id <= 28; ++id) {
      SceneObject* b = ref.Find(id);
      ASSERT_NE(b, nullptr) << c.name << " id " << id;
      EXPECT_EQ(ElementView(b).y(), 180 + 35 * (id - 21)) << c.name << " id " << id;
    }
    EXPECT_EQ(ref.Find(29), nullptr) << c.name;
    Menu_Close(MenuId_NpcBarMenu);
    // Closing takes some frames. The next case must open a new window and not meet the old one, so
    // the loop waits until the menu is gone, at most 60 frames.
    for (int i = 0; i < 60 && Menu_Get(MenuId_NpcBarMenu) != nullptr; ++i) qvtest::HudFrame();
    ASSERT_EQ(Menu_Get(MenuId_NpcBarMenu), nullptr) << c.name;
  }
}

TEST_F(NpcServicesFixture, ExchangeNeedsOneCrystalForTheFirstTwoTargetsAndFourForTheOthers) {
  EXPECT_EQ(Win_NpcService36_MaterialNeed(0), 1);
  EXPECT_EQ(Win_NpcService36_MaterialNeed(1), 1);
  EXPECT_EQ(Win_NpcService36_MaterialNeed(2), 4);
  EXPECT_EQ(Win_NpcService36_MaterialNeed(3), 4);
}

// The refused item leaves the slot's code at 0 and shows text 5000443 to the player. The accepted
// one is recognised by both its code and its id, and a negative bag slot is refused as well.
TEST_F(NpcServicesFixture, ThePaidServiceSlotTakesOnlyServableBagItems) {
  chattest::TextTable texts({{5000443, "refused"}});
  ASSERT_TRUE(texts.ok());
  SvcPutBag(0, kSvcTestPlain, 1, 0x5555);
  SvcPutBag(1, kSvcTestCard, 1, 0x6666);
  EXPECT_FALSE(Win_NpcService35_Drop(0));
  EXPECT_EQ(carried::Read16(&Win_NpcService35_Slot(), carried::kCode), 0);
  EXPECT_EQ(chattest::Texts().back(), "refused");
  EXPECT_TRUE(Win_NpcService35_Drop(1));
  EXPECT_EQ(carried::Read16(&Win_NpcService35_Slot(), carried::kCode), kSvcTestCard);
  EXPECT_EQ(carried::Read32(&Win_NpcService35_Slot(), carried::kIdLow), 0x6666);
  EXPECT_FALSE(Win_NpcService35_Drop(-1));
}

// The two buttons differ in order. The first button tries the drop and keeps the old content if it
// is refused; the second empties the slot before trying, so a refused item leaves it empty.
TEST_F(NpcServicesFixture, ThePaidServiceSlotTakesADropWithEitherButtonAndTheSecondFirstEmptiesIt) {
  chattest::TextTable texts({{5000443, "refused"}});
  ASSERT_TRUE(texts.ok());
  SvcPutBag(0, kSvcTestPlain, 1, 0x5555);
  SvcPutBag(1, kSvcTestCard, 1, 0x6666);
  ASSERT_NE(Menu_Open(35, nullptr), nullptr);
  SceneObject* w = Menu_Get(35);
  ASSERT_NE(WindowRef(w, Menu_GetWindowBody(w)).Find(16), nullptr);
  auto slotCode = [] { return carried::Read16(&Win_NpcService35_Slot(), carried::kCode); };
  struct Case {
    const char* name;
    std::int32_t event, source, bagSlot, before, after;
  } cases[] = {
      {"a card dropped with the first button", ElementEvent_Click, 1, 1, 0, kSvcTestCard},
      {"a card dropped with the second button", ElementEvent_RightClick, 1, 1, 0, kSvcTestCard},
      {"a refused item with the first button keeps the slot", ElementEvent_Click, 1, 0, kSvcTestCard, kSvcTestCard},
      {"a refused item with the second button empties it", ElementEvent_RightClick, 1, 0, kSvcTestCard, 0},
      {"an equipment slot's item only ends the drag", ElementEvent_RightClick, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Hud_ClearDrag();
    // With the drag cleared first, this click empties the slot, which gives every case the same
    // start. With a drag still pending the click would count as a drop.
    Win_NpcService35_SlotEvent(ElementEvent_Click);  // no drag: the slot empties
    ASSERT_EQ(slotCode(), 0);
    if (c.before != 0) {
      ASSERT_TRUE(Win_NpcService35_Drop(1));
    }
    // Source 1 means the bag and source 0 an equipment slot. In the last case the number 1 would
    // name the card if it were read as a bag slot, so the source must be checked before the
    // number.
    Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), c.source, c.bagSlot, 1, 1);
    Win_NpcService35_SlotEvent(c.event);
    EXPECT_EQ(slotCode(), c.after) << c.name;
    EXPECT_EQ(Hud_GetDragKind(), 0) << c.name;
  }
  // Without a drag a click empties a filled slot.
  ASSERT_TRUE(Win_NpcService35_Drop(1));
  Win_NpcService35_SlotEvent(ElementEvent_Click);
  EXPECT_EQ(slotCode(), 0);
}

// Holds the argument of the last close callback. -1 means not called, so a test must reset it
// before each window whose closing it checks.
std::int32_t g_svcSideClosed = -1;
void SvcSideClosed(std::int32_t argument) { g_svcSideClosed = argument; }

TEST_F(NpcServicesFixture, TheEquipmentItemWindowShowsPositionsBelowFourteenAndItsCloseCallsTheOpenersCallback) {
  ASSERT_EQ(Net_OnConnectionStatus(nullptr, 0, 0, nullptr), 0);  // connected: the window takes input
  g_svcSideClosed = -1;
  TradeSideRequest request{77, &SvcSideClosed};
  ASSERT_NE(Menu_Open(MenuId_EquipItem, &request), nullptr);
  request.close = nullptr;  // the window holds its own copy
  SceneObject* w = Menu_Get(MenuId_EquipItem);
  WindowRef ref(w, Menu_GetWindowBody(w));
  EXPECT_EQ(ref.x(), 695);
  // The worn positions below the quiver are present even with nothing equipped. The quiver's own
  // place and those from kEquipItemPositions to 26 must have no control.
  for (std::int32_t p = 0; p < kQuiverKind; ++p) EXPECT_NE(ref.Find(kEquipSlotIdBase + p), nullptr) << p;
  EXPECT_EQ(ref.Find(kEquipSlotIdBase + kQuiverKind), nullptr) << "the quiver needs magic 289";
  for (std::int32_t p = kEquipItemPositions; p < 27; ++p) EXPECT_EQ(ref.Find(kEquipSlotIdBase + p), nullptr) << p;
  SceneObject* weapon = ref.Find(kEquipSlotIdBase + 0);
  EXPECT_EQ((std::pair{ElementView(weapon).x(), ElementView(weapon).y()}), (std::pair{190, 119}));
  // A click on a worn item does nothing here: the window stays, nothing is sent.
  Menu_ButtonHandler(weapon, ElementEvent_Click);
  qvtest::HudFrame();
  EXPECT_NE(Menu_Get(MenuId_EquipItem), nullptr);
  // Nothing was captured since SetUp, so opening the window sends no request either.
  EXPECT_TRUE(g_svcSent.empty());
  // Control 4 is the close button. The callback runs within the frame of the press and receives 77
  // from the request; the window itself may take a few more frames to disappear.
  Press(MenuId_EquipItem, 4);
  EXPECT_EQ(g_svcSideClosed, 77);
  for (int i = 0; i < 5 && Menu_Get(MenuId_EquipItem) != nullptr; ++i) qvtest::HudFrame();
  EXPECT_EQ(Menu_Get(MenuId_EquipItem), nullptr);
  // Without a request the close button only closes.
  g_svcSideClosed = -1;
  ASSERT_NE(Menu_Open(MenuId_EquipItem, nullptr), nullptr);
  Press(MenuId_EquipItem, 4);
  for (int i = 0; i < 5 && Menu_Get(MenuId_EquipItem) != nullptr; ++i) qvtest::HudFrame();
  EXPECT_EQ(Menu_Get(MenuId_EquipItem), nullptr);
  EXPECT_EQ(g_svcSideClosed, -1);
}

}  // namespace
