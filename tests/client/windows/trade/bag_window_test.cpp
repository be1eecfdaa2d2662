// The bag window, the item-use rules, the bank window and the Alt-key grid on real windows and
// the game state: the grid's rows and locked rows, a pick-up and drop that sends the move, the
// sort throttle, the batch discard, the exact-length rule of every handler, the name prompt of
// item 7413, the trade lock on item use, the bank grid's rows and the Alt-key drop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/bank_window.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"

namespace {

// Drives the bag, bank, name and Alt-key windows in a headless world and checks what they send and
// what they store. A test fills the bag records directly, opens a window, passes clicks to its
// body, and reads the requests that a send hook has copied into a global list. Server answers are
// played by calling the message handlers with hand-built payloads, so a request and its effect on
// the game state are checked apart. The fixture rebuilds the shared globals (state, item table,
// drag, clock, hooks) before each test, and windows need a few frames after opening or a button
// press before their result can be read.
constexpr std::int32_t kPotion = 1010, kSword = 1001, kRenameScroll = 7413;

struct BagSent {
  int code;
  std::vector<std::uint8_t> bytes;
};
std::vector<BagSent> g_bagSent;
// Copies the payload into a vector of its own, so the bytes can still be compared after the
// sender's buffer is gone. The 1 it returns is what the sending code sees as the result of the
// send.
std::int32_t RecordBagSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_bagSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}
std::vector<std::string> g_bagLog;
void RecordBagLog(const char* line) { g_bagLog.emplace_back(line); }
// The requests with the serial of their header.
struct SerialSent {
  std::uint32_t serial;
  int code;
  std::vector<std::uint8_t> bytes;
};
std::vector<SerialSent> g_serialSent;
// Does the same as the plain recorder but also keeps the header serial. The fixture does not
// install it; the request table test sets and removes it itself.
std::int32_t RecordSerialSend(std::uint32_t serial, int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_serialSent.push_back({serial, code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}

// Copies with memcpy because the fields often stand at offsets not divisible by four, such as 2,
// 10 or 14. There is no bounds check: at + 4 must not pass the end of the vector.
std::int32_t BagI32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t BagU16(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Writes straight into the game state, with no handler or request involved. The code goes to +0,
// the unique id to +4 and the count to +12. The record is zeroed first, so an earlier item's other
// fields, such as the expiry at +64, cannot leak into the test. Code and count are cut to 16 bits.
void PutItem(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t uid) {
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 4, &uid, 4);
  std::memcpy(r + 12, &n, 2);
}
// An empty slot reads as 0, which is how the tests tell that nothing has arrived there.
std::int32_t CodeAt(std::int32_t slot) { return World_GetItemIdAt(kContainerBag, slot); }

class BagFixture : public ::testing::Test {
 protected:
  // Old state is freed before the pool starts, and the logs are emptied before the send hook goes
  // in. A failed ASSERT here makes the test framework skip the test body, though TearDown still
  // runs.
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    // Starts the clock at a known tick; tests then move it with Advance, so throttles and
    // cool-downs can be checked without real waiting.
    os::headless::SetTick(100000);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    // The id 4321 comes back in the item-use requests as the target at offset 14.
    World_SetPlayerForTest(0, 4321);
    World_SetPlayerHp(100);
    World_SetPlayerJob(1);
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(1);  // the test game has no item icons to report
    Tbl_ClearItemTable();
    // The table holds just these three items afterwards. A test that uses another code must put
    // its own record first.
    for (const std::int32_t code : {kPotion, kSword, kRenameScroll}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.limitJob = 63;
      Tbl_PutItemRecord(r);
    }
    Win_Bag_ResetState();
    Win_Bag_ClearPendingUse();
    World_ResetCursorSkill();
    Hud_ResetDrag();
    g_bagSent.clear();
    g_bagLog.clear();
    Msg_SetRequestSendHook(&RecordBagSend);
    // Every test on this fixture starts with five potions in slot 0 under id 0x1000, so slot 0 is
    // not free as a drop target.
    PutItem(0, kPotion, 5, 0x1000);
  }
  // The hooks come out first, so nothing that disconnecting or closing the windows does is
  // recorded. The same globals that SetUp filled are then emptied for the next test.
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Net_Disconnect();
    qvtest::StopHudPool();
    Menu_Init();
    Hud_ResetDrag();
    Win_Bag_ResetState();
    Tbl_ClearItemTable();
    State_FreeAllForTest();
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(0);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // Opens the bag (menu 3) and answers its body.
  TradeWindow* OpenBag() {
    // Uses EXPECT because the ASSERT macros can only stand in functions returning void. It
    // therefore checks for null itself and passes a null body on, which callers catch with their
    // own ASSERT.
    bag_ = Menu_Open(MenuId_Inventory, nullptr);
    EXPECT_NE(bag_, nullptr);
    Frames(3);
    return bag_ != nullptr ? Trade_GetWindow(bag_) : nullptr;
  }
  // Calls the window body directly, so no mouse position or hit test takes part. OpenBag must have
  // set bag_ before. If the body is missing, the ASSERT leaves only this helper, and the calling
  // test runs on.
  void Cell(std::int32_t slot, std::int32_t event = ElementEvent_Click) {
    TradeWindow* body = Trade_GetWindow(bag_);
    ASSERT_NE(body, nullptr);
    WindowRef ref(bag_, body);
    body->OnCell(ref, 1, slot, event);
  }
  // Reports a button by its element id, such as 12 for the trash can or 13 for sort. Like Cell, it
  // needs the window opened by OpenBag.
  void Press(std::int32_t id) {
    TradeWindow* body = Trade_GetWindow(bag_);
    ASSERT_NE(body, nullptr);
    WindowRef ref(bag_, body);
    body->OnInputOff(ref, id);
  }
  // Filters by message code, so other requests do not disturb the counts. The order of sending is
  // kept: element 0 is the oldest since the log was last cleared.
  std::vector<BagSent> SentOf(int code) const {
    std::vector<BagSent> out;
    for (const BagSent& s : g_bagSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  SceneObject* bag_ = nullptr;
};

TEST(WindowKit, BagGridRoundsRowsUpAndLocksThePastUsable) {
  struct Case {
    std::int32_t usable, multiple, minimum, rows;
  };
  // Rows are the usable count rounded up to the multiple, then raised to the minimum. So 163 by
  // tens gives 170, 40 stays 40 and is raised to 100, and 21 by fives gives 25. Locking starts at
  // the usable count, not at the row count: with 163 usable, rows 163 to 169 are shown but locked.
  const Case cases[] = {{160, 10, 100, 160}, {163, 10, 100, 170}, {40, 10, 100, 100}, {0, 10, 100, 100}, {21, 5, 20, 25}};
  for (const Case& c : cases) {
    TradeBagGrid g;
    g.Fit(c.usable, c.multiple, c.minimum);
    EXPECT_EQ(g.rows, c.rows) << c.usable;
    EXPECT_FALSE(g.Locked(c.usable - 1));
    EXPECT_TRUE(g.Locked(c.usable));
  }
  TradeBagGrid g;
  g.Fit(163, 10, 100);
  std::int32_t scroll = 150;
  // With 170 rows and 100 of them visible, the highest scroll is 170 - 100 = 70, so 150 is pulled
  // back to it.
  g.ClampScroll(&scroll, 100);
  EXPECT_EQ(scroll, 70) << "the last page shows rows 70..169";
}

// The 100 cells stand edge to edge from (52, 90) to (412, 450): none reaches into the row of
// tool buttons at y 453 (the stall, trash can, statue and wheel buttons took the clicks meant for
// the last row's cells where they overlapped).
TEST_F(BagFixture, TheCellsFillTheGridEdgeToEdgeAboveTheToolButtons) {
  ASSERT_NE(OpenBag(), nullptr);
  std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
  Menu_GetRect(bag_, &wx, &wy, &ww, &wh);
  struct Box {
    std::int32_t x, y, w, h, id;
  };
  std::vector<Box> cells, buttons;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    // Keeps live objects whose direct parent is the bag window; elements of other windows and
    // freed pool slots are passed over.
    if (o == nullptr || !(o->stateFlags & kObjLive) || Obj_GetParent(o) != bag_) continue;
    Box b{};
    Menu_GetRect(o, &b.x, &b.y, &b.w, &b.h);
    // Turns screen positions into positions relative to the window, so the expected numbers hold
    // wherever the window opens.
    b.x -= wx;
    b.y -= wy;
    b.id = ElementView(o).id();
    if (Obj_GetKindTag(o) == ElementKind_ListCell) cells.push_back(b);
    else if (b.id == 11 || b.id == 12 || b.id == 18 || b.id == 90) buttons.push_back(b);
  }
  // The counts are asserted first, because with an empty list the loops below would check nothing
  // and pass.
  ASSERT_EQ(cells.size(), 100u);
  ASSERT_EQ(buttons.size(), 4u);
  std::int32_t left = 9999, top = 9999, right = 0, bottom = 0;
  for (const Box& c : cells) {
    EXPECT_EQ(c.w, 36);
    EXPECT_EQ(c.h, 36);
    // Each cell must lie on a 36-pixel raster. Ten columns from 52 end at 52 + 360 = 412, and ten
    // rows from 90 end at 90 + 360 = 450.
    EXPECT_EQ((c.x - 52) % 36, 0) << c.x;
    EXPECT_EQ((c.y - 90) % 36, 0) << c.y;
    left = std::min(left, c.x), top = std::min(top, c.y);
    right = std::max(right, c.x + c.w), bottom = std::max(bottom, c.y + c.h);
    // Two boxes overlap when each starts before the other ends on both axes. The comparisons are
    // strict, so boxes that only touch at an edge do not count.
    for (const Box& b : buttons)
      EXPECT_FALSE(c.x < b.x + b.w && b.x < c.x + c.w && c.y < b.y + b.h && b.y < c.y + c.h)
          << "cell at " << c.x << "," << c.y << " under button " << b.id;
  }
  EXPECT_EQ(left, 52);
  EXPECT_EQ(top, 90);
  EXPECT_EQ(right, 412);
  EXPECT_EQ(bottom, 450);
}

TEST_F(BagFixture, PotionsTakenFromSlot0AndDroppedOnSlot9SendTheMove) {
  ASSERT_NE(OpenBag(), nullptr);
  Cell(0);
  EXPECT_EQ(Hud_GetDragKind(), static_cast<std::int32_t>(kDragItem));
  ASSERT_NE(Win_Bag_DraggedItem(), nullptr) << "the held item is the bag's record";
  Cell(9);
  const auto moves = SentOf(kMsgChangePlayerItem);
  ASSERT_EQ(moves.size(), 1u);
  // The request carries the item code at 0 and its unique id at 2, then the source as the pair at
  // 10 and 14 (1, slot 0) and the target as the pair at 18 and 22 (1, slot 9).
  const std::vector<std::uint8_t>& m = moves[0].bytes;
  ASSERT_EQ(m.size(), 26u);
  EXPECT_EQ(BagU16(m, 0), kPotion);
  EXPECT_EQ(BagI32(m, 2), 0x1000);
  EXPECT_EQ(BagI32(m, 10), 1);
  EXPECT_EQ(BagI32(m, 14), 0);
  EXPECT_EQ(BagI32(m, 18), 1);
  EXPECT_EQ(BagI32(m, 22), 9);
  EXPECT_EQ(Hud_GetDragKind(), 0);
  EXPECT_EQ(CodeAt(9), 0) << "only the server's answer moves the item";
  // The server's answer: slot 0 empty, slot 9 the potions.
  std::vector<std::uint8_t> pair(292, 0);
  std::memcpy(pair.data() + 138, "\x01\0\0\0", 4);
  const std::uint16_t code = kPotion, count = 5;
  std::memcpy(pair.data() + 146, &code, 2);
  std::memcpy(pair.data() + 146 + 12, &count, 2);
  std::memcpy(pair.data() + 146 + 138, "\x01\0\0\0\x09\0\0\0", 8);
  Win_Bag_OnItemPairUpdate(pair.data(), 292, 0, nullptr);
  EXPECT_EQ(CodeAt(0), 0);
  EXPECT_EQ(CodeAt(9), kPotion);
  EXPECT_EQ(World_GetItemCountAt(kContainerBag, 9), 5);
}

TEST_F(BagFixture, SortTwiceWithinTenSecondsSendsOneAndSaysTheSecondsLeftPlusOne) {
  chattest::TextTable texts({{5000114, "wait %d"}});
  ASSERT_TRUE(texts.ok());
  ASSERT_NE(OpenBag(), nullptr);
  Press(13);
  os::headless::Advance(5800);  // 4.2 s left
  Press(13);
  const auto sorts = SentOf(kMsgItemSortRequest);
  ASSERT_EQ(sorts.size(), 1u);
  // A sort request has a body of one zero byte.
  EXPECT_EQ(sorts[0].bytes, std::vector<std::uint8_t>{0});
  ASSERT_FALSE(chattest::Texts().empty());
  // 4200 ms are left, which is 4 whole seconds; plus one the text says 5.
  EXPECT_EQ(chattest::Texts().back(), "wait 5");
  // This reaches exactly 10000 ms after the first sort, and the request goes out again. The
  // refused press at 5800 ms has therefore not restarted the wait.
  os::headless::Advance(4200);
  Press(13);
  EXPECT_EQ(SentOf(kMsgItemSortRequest).size(), 2u);
}

TEST_F(BagFixture, TwoMarkedSlotsAreDiscardedTogetherAndAnEmptyChoiceSendsNothing) {
  PutItem(2, kSword, 1, 0x2002);
  PutItem(4, kSword, 1, 0x2004);
  ASSERT_NE(OpenBag(), nullptr);
  // The marked round runs first. Its swords stay in the bag, since no server answer removes them,
  // so the second round differs only in that nothing is marked.
  for (const bool mark : {true, false}) {
    SCOPED_TRACE(mark ? "two marked" : "none marked");
    g_bagSent.clear();
    Press(12);
    ASSERT_TRUE(Win_Bag_InDiscardMode());
    if (mark) {
      Cell(2);
      Cell(4);
      EXPECT_TRUE(Win_Bag_IsMarked(2) && Win_Bag_IsMarked(4));
    }
    // The first press of button 12 enters discard mode; this second one leads to the question box,
    // whose button 1 confirms. The frames before and after let the box build and its answer take
    // effect.
    Press(12);
    Frames(3);
    ASSERT_TRUE(Dlg_PressMessageButton(75, 1));
    Frames(2);
    const auto batch = SentOf(kMsgItemBatchDiscard);
    EXPECT_FALSE(Win_Bag_InDiscardMode());
    EXPECT_FALSE(Win_Bag_IsMarked(2));
    if (!mark) {
      EXPECT_TRUE(batch.empty());
      continue;
    }
    ASSERT_EQ(batch.size(), 1u);
    // The size is fixed whatever the number of items: 4 bytes of count plus room for 200 entries
    // of 8 bytes, 4 + 1600 = 1604. Entries are packed from the front, so the second id stands at
    // 12.
    ASSERT_EQ(batch[0].bytes.size(), 1604u);
    EXPECT_EQ(BagI32(batch[0].bytes, 0), 2);
    EXPECT_EQ(BagI32(batch[0].bytes, 4), 0x2002);
    EXPECT_EQ(BagI32(batch[0].bytes, 12), 0x2004);
  }
}

TEST_F(BagFixture, AnItemWithoutCountIsDroppedAtOnceOnTheTrashCan) {
  PutItem(3, kSword, 0, 0x3003);
  ASSERT_NE(OpenBag(), nullptr);
  Cell(3);
  // The same button that starts discard mode drops the item when one is being dragged. No question
  // is answered here, yet the request is already sent.
  Press(12);
  const auto drops = SentOf(kMsgDropItem);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(BagU16(drops[0].bytes, 0), kSword);
  EXPECT_EQ(BagI32(drops[0].bytes, 14), 3);
  EXPECT_EQ(BagI32(drops[0].bytes, 18), 0);
  EXPECT_EQ(Hud_GetDragKind(), 0);
}

TEST_F(BagFixture, EveryHandlerTakesOnlyItsExactLengthAndLogsTheRest) {
  Net_SetWrongLengthSink(&RecordBagLog);
  using Handler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
  struct Case {
    const char* name;
    int code;
    Handler handler;
    int length;
  };
  const Case cases[] = {
      {"pair", 4029, &Win_Bag_OnItemPairUpdate, 292}, {"bag", 4068, &Win_Bag_OnBagDataUpdate, 27600},
      {"one slot", 4096, &Win_Bag_OnSGetItem, 142},   {"used", 4080, &Win_Bag_OnItemUsed, 142},
      {"alt keys", 4097, &MsgAltKeyTable, 8},         {"bank", 4203, &MsgStoreDataUpdate, 28708},
      {"bank slot", 4079, &MsgItemSlotUpdate, 154},   {"learned", 4082, &MsgMagicLearnedNotice, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int length : {c.length - 1, c.length + 1}) {
      // The buffer is two bytes longer than the length passed on, so even in the short case a
      // handler that read its full message would stay inside it. The 0xEE filling makes a wrongly
      // accepted payload show up in the state.
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(length) + 2, 0xEE);
      const GameState before = *State_GetGameState();
      g_bagLog.clear();
      {
        // The handler gets a null header, so the message code is given through this scope, which
        // ends before the checks. The log line is expected to name that code.
        NetHandlingScope scope(c.code);
        c.handler(payload.data(), length, 0, nullptr);
      }
      EXPECT_EQ(std::memcmp(&before, State_GetGameState(), sizeof before), 0) << length << " bytes changed the state";
      ASSERT_EQ(g_bagLog.size(), 1u) << length;
      EXPECT_NE(g_bagLog[0].find("message " + std::to_string(c.code) + " dropped"), std::string::npos) << g_bagLog[0];
    }
  }
  // The right lengths do their work.
  std::vector<std::uint8_t> one(142, 0);
  one[0] = 7;
  const std::uint16_t code = kSword;
  std::memcpy(one.data() + 4, &code, 2);
  Win_Bag_OnSGetItem(one.data(), 142, 0, nullptr);
  EXPECT_EQ(CodeAt(7), kSword);
  std::vector<std::uint8_t> keys = {1, 2, 3, 4, 5, 6, 7, 8};
  MsgAltKeyTable(keys.data(), 8, 0, nullptr);
  // The table has one byte per Alt slot; the last byte, 8, belongs to slot 7.
  EXPECT_EQ(World_GetAltSlotEmote(7), 8);
}

TEST_F(BagFixture, SlotsOutsideTheBagAreIgnored) {
  std::vector<std::uint8_t> one(142, 0);
  // The length is right this time, so the slot number alone must make the handler refuse.
  // Comparing the whole state also catches a write that lands beside the bag.
  const std::int32_t slot = 200;
  std::memcpy(one.data(), &slot, 4);
  const std::uint16_t code = kSword;
  std::memcpy(one.data() + 4, &code, 2);
  const GameState before = *State_GetGameState();
  Win_Bag_OnSGetItem(one.data(), 142, 0, nullptr);
  EXPECT_EQ(std::memcmp(&before, State_GetGameState(), sizeof before), 0);
}

TEST_F(BagFixture, ABankSlotRefusalShowsItsTextAndChangesNothing) {
  chattest::TextTable texts({{20209, "refused"}});
  ASSERT_TRUE(texts.ok());
  // The message holds the result at 0, the bank money at 4, the item record from 8, and the
  // container and slot at 146 and 150.
  std::vector<std::uint8_t> m(154, 0);
  m[0] = 1;                 // refused
  m[4] = 50;                // bank money
  m[8] = 0xF2, m[9] = 0x03;  // item 1010
  m[150] = 6;               // bag slot 6
  m[146] = 1;
  MsgItemSlotUpdate(m.data(), 154, 0, nullptr);
  EXPECT_EQ(CodeAt(6), 0);
  EXPECT_EQ(World_GetPlayerBankMoney(), 0);
  EXPECT_EQ(chattest::Texts().back(), "refused");
  // The same bytes with result 0 are taken in full, which shows that the first field alone caused
  // the refusal.
  m[0] = 0;
  MsgItemSlotUpdate(m.data(), 154, 0, nullptr);
  EXPECT_EQ(CodeAt(6), kPotion);
  EXPECT_EQ(World_GetPlayerBankMoney(), 50);
}

TEST_F(BagFixture, BankGridRowsFollowTheListSizeWithinTheBank) {
  OwnCharacter* own = World_GetOwnCharacter();
  struct Case {
    std::uint8_t size;
    std::int32_t rows;
  };
  // A size of 0 falls back to 200 rows, 64 is used as it is, and 255 is cut to 208.
  for (const Case c : {Case{0, 200}, Case{64, 64}, Case{255, 208}}) {
    own->bagListSize = c.size;
    EXPECT_EQ(Win_Bank_Rows(), c.rows) << +c.size;
  }
  SceneObject* bank = Menu_Open(MenuId_Bank, nullptr);
  ASSERT_NE(bank, nullptr);
  Frames(3);
  EXPECT_NE(Trade_GetWindow(bank), nullptr);
}

TEST_F(BagFixture, Item7413WithATypedNameSends23Bytes) {
  PutItem(3, kRenameScroll, 1, 0x7413);
  Win_Bag_UseItem(3, kRenameScroll, 4321, 0, 0);
  SceneObject* box = Menu_Get(MenuId_NpcServiceAmount);
  ASSERT_NE(box, nullptr) << "the name box asks for the name";
  Frames(3);
  Win_NpcSvc_SetBoxText("Bob");
  // Stands in for a click on the box's button 1: the id is written into the pressed field, and the
  // following frames let the box act on it.
  Obj_SetActive(box, 0);
  ElementView(box).pressed() = 1;
  Frames(2);
  const auto sent = SentOf(3253);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].bytes.size(), 23u);
  EXPECT_EQ(BagI32(sent[0].bytes, 0), 0x7413);
  // The string is read up to the first zero byte, so this also checks that the name is terminated.
  // The item's unique id comes first and the name starts at 8.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 8)), "Bob");
  EXPECT_EQ(Menu_Get(MenuId_NpcServiceAmount), nullptr);
}

TEST_F(BagFixture, AnOpenPlayerTradeBlocksEveryUse) {
  // Both ways into item use are tried under this flag, by item code and by bag slot, since each
  // has to refuse by itself.
  ClientStateFlags |= client_state::kTradeHoldsInput;
  EXPECT_EQ(Win_Bag_UseItemByCode(kPotion, 1, 0, 0), 0);
  Win_Bag_UseItem(0, kPotion, 4321, 0, 0);
  EXPECT_TRUE(g_bagSent.empty());
  EXPECT_EQ(World_GetCursorSkillState().queuedItem, 0) << "not even queued";
}

TEST_F(BagFixture, AHotKeyUseDuringTheGlobalCooldownWaitsAndRunsAfterIt) {
  World_StartSkillCooldown();
  World_SetItemUseFirstPress(true);
  // The call names the item by code and not by bag slot. The request sent later still carries slot
  // 0, where the fixture put the potions.
  Win_Bag_UseItemByCode(kPotion, 4, 2, -1);
  World_SetItemUseFirstPress(false);
  EXPECT_EQ(World_GetCursorSkillState().queuedItem, kPotion);
  EXPECT_TRUE(g_bagSent.empty());
  os::headless::Advance(1000);
  // Time passing does not send the queued use; this call does, once the cool-down is over.
  World_RunQueuedItemUse();
  const auto uses = SentOf(3190);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(BagI32(uses[0].bytes, 10), 0) << "the potion's bag slot";
  EXPECT_EQ(BagI32(uses[0].bytes, 14), 4321) << "used on the player";
}

TEST_F(BagFixture, ASymbolDroppedOnAnAltSlotSendsTheTableAndHoldsTheFormerSymbol) {
  World_SetAltSlotEmote(3, 12);
  SceneObject* grid = Menu_Open(MenuId_KeyGrid, nullptr);
  ASSERT_NE(grid, nullptr);
  Frames(3);
  TradeWindow* body = Trade_GetWindow(grid);
  ASSERT_NE(body, nullptr);
  WindowRef ref(grid, body);
  // Symbols count from 1 while cells count from 0, so cell 6 picks up symbol 7.
  body->OnCell(ref, 1, 6, ElementEvent_Click);  // symbol 7
  EXPECT_EQ(Hud_GetDragId(), 7);
  // The Alt slots' buttons start at id 11, so slot 3 is id 14. The drop sends all eight slots with
  // the new symbol at index 3, and the former symbol 12 becomes the dragged one.
  body->OnInputOff(ref, 11 + 3);
  const auto sets = SentOf(kMsgHotKeyGridSet);
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].bytes.size(), 8u);
  EXPECT_EQ(sets[0].bytes[3], 7);
  EXPECT_EQ(Hud_GetDragKind(), static_cast<std::int32_t>(kDragSymbol));
  EXPECT_EQ(Hud_GetDragId(), 12);
  EXPECT_EQ(World_GetAltSlotEmote(3), 12) << "the own table waits for the server's copy";
  EXPECT_EQ(Win_AltKey_SymbolShape(0), 0);
  EXPECT_EQ(Win_AltKey_SymbolShape(36), 0);
}

// ---- the requests of the bag and the item use: code, header serial and bytes ----

using BagBytes = std::vector<std::uint8_t>;
// Writes the low byte first. Negative values work through their two's complement: -257 in four
// bytes becomes FF FE FF FF. The vector must already be at least at + width long.
void PutLe(BagBytes& b, std::size_t at, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(BagFixture, EveryRequestOfTheBagAndTheItemUseCarriesAFreshSerialAndItsBytes) {
  constexpr std::int32_t kArrow = 1050, kNameScroll = 7397, kAskedScroll = 7593;
  for (const std::int32_t code : {kArrow, kNameScroll, kAskedScroll}) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    r.limitJob = 63;
    Tbl_PutItemRecord(r);
  }
  // Soldier record 2: its name's first bytes at +0, its world object id at +37.
  std::uint8_t* soldier = World_GetSoldier(2);
  ASSERT_NE(soldier, nullptr);
  // The name bytes and the object id differ, so a request that took its number from the start of
  // the record would not match the expected bytes.
  std::memcpy(soldier, "ABCD", 4);
  const std::int32_t soldierObject = 0x01020304;
  std::memcpy(soldier + 37, &soldierObject, 4);
  // The stack slot: 250 arrows kept in the own record.
  auto* own = reinterpret_cast<std::uint8_t*>(World_GetOwnCharacter());
  const std::uint16_t arrow = kArrow, arrows = 250;
  std::memcpy(own + 5259, &arrow, 2);
  std::memcpy(own + 5261, &arrows, 2);
  PutItem(2, kSword, 1, 0x2002);
  PutItem(3, kSword, 0, 0x3003);
  PutItem(7, kNameScroll, 1, 0x7397);
  PutItem(8, kAskedScroll, 1, 0x7593);
  ASSERT_NE(OpenBag(), nullptr);
  // Uses the item, types Bob into the name box it opens and confirms. Both name scroll cases share
  // it, and the box must build for a few frames before the text is set.
  const auto typeName = [&](std::int32_t slot, std::int32_t item) {
    Win_Bag_UseItem(slot, item, 4321, 0, 0);
    SceneObject* box = Menu_Get(MenuId_NpcServiceAmount);
    ASSERT_NE(box, nullptr);
    Frames(3);
    Win_NpcSvc_SetBoxText("Bob");
    Obj_SetActive(box, 0);
    ElementView(box).pressed() = 1;
    Frames(2);
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    int code;
    BagBytes bytes;
  };
  // The expected messages start zeroed and are compared whole, so a field not filled in below must
  // be sent as zero.
  BagBytes move(26, 0), paired(22, 0), soldierItem(20, 0), drop(22, 0), amount(12, 0), sort(1, 0),
      batch(1604, 0), use(26, 0), slotAction(26, 0), asked(26, 0), onName(27, 0), onNameB(23, 0);
  PutLe(move, 0, kPotion, 2), PutLe(move, 2, 0x1000, 4), PutLe(move, 10, 1, 4), PutLe(move, 18, 1, 4), PutLe(move, 22, 9, 4);
  PutLe(paired, 0, kSword, 2), PutLe(paired, 2, 0x2002, 4), PutLe(paired, 10, 1, 4), PutLe(paired, 14, 2, 4),
      PutLe(paired, 18, 2, 4);
  PutLe(soldierItem, 0, 5, 4), PutLe(soldierItem, 12, 2, 4), PutLe(soldierItem, 16, soldierObject, 4);
  PutLe(drop, 0, kSword, 2), PutLe(drop, 2, 0x3003, 4), PutLe(drop, 10, 1, 4), PutLe(drop, 14, 3, 4);
  PutLe(amount, 0, 250, 4), PutLe(amount, 4, 1, 4), PutLe(amount, 8, 6, 4);
  PutLe(batch, 0, 1, 4), PutLe(batch, 4, 0x2002, 4);
  PutLe(use, 0, kPotion, 2), PutLe(use, 2, 0x1000, 4), PutLe(use, 14, 4321, 4), PutLe(use, 18, 10, 4), PutLe(use, 22, 20, 4);
  // A slot action names no item: code and unique id stay zero, and only the slot and -257 in the
  // target field are set.
  PutLe(slotAction, 10, 4, 4), PutLe(slotAction, 14, -257, 4);
  PutLe(asked, 0, kAskedScroll, 2), PutLe(asked, 2, 0x7593, 4), PutLe(asked, 10, 8, 4), PutLe(asked, 14, 4321, 4);
  // This message is the 23 bytes of the 7413 form with the item code added at 23, which makes 27.
  PutLe(onName, 0, 0x7397, 4), std::memcpy(onName.data() + 8, "Bob", 3), PutLe(onName, 23, kNameScroll, 4);
  PutLe(onNameB, 0, 0x7413, 4), std::memcpy(onNameB.data() + 8, "Bob", 3);
  const Case cases[] = {
      {"3022 potions from slot 0 onto slot 9", [&] { Cell(0), Cell(9); }, kMsgChangePlayerItem, move},
      {"3046 the sword of slot 2 onto weapon position 2",
       [&] { Win_Bag_SendEquipPaired(kSword, World_GetBagSlot(2)->raw + 4, 1, 2, 2); }, 3046, paired},
      {"3108 soldier 2 dropped on the empty slot 5: its object id, not its name",
       [&] { Hud_BeginDrag(kDragItemB, 8, 2, 0, 1), Cell(5); }, 3108, soldierItem},
      {"3082 an item without count on the trash can", [&] { Cell(3), Press(12); }, kMsgDropItem, drop},
      {"3206 the stack slot's arrows onto the empty slot 6",
       [&] { Hud_BeginDrag(kDragItem, 0, 13, kArrow, 1), Cell(6); }, 3206, amount},
      {"3284 sort", [&] { Press(13); }, kMsgItemSortRequest, sort},
      {"3302 the batch discard of slot 2",
       [&] {
         Press(12), Cell(2), Press(12), Frames(3);
         ASSERT_TRUE(Dlg_PressMessageButton(75, 1));
         Frames(2);
       },
       kMsgItemBatchDiscard, batch},
      {"3190 a potion used on the player", [&] { Win_Bag_UseItem(0, kPotion, 4321, 10, 20); }, 3190, use},
      {"3190 the slot action", [&] { Win_Bag_SendSlotAction(4); }, 3190, slotAction},
      {"3190 item 7593 once confirmed",
       [&] {
         Win_Bag_UseItem(8, kAskedScroll, 4321, 0, 0), Frames(3);
         ASSERT_TRUE(Dlg_PressMessageButton(75, 1));
         Frames(2);
       },
       3190, asked},
      {"3252 item 7397 with a typed name", [&] { typeName(7, kNameScroll); }, 3252, onName},
      {"3253 item 7413 with a typed name",
       [&] {
         // The scroll is placed only now because the first case needs slot 9 empty as its drop
         // target.
         PutItem(9, kRenameScroll, 1, 0x7413);
         typeName(9, kRenameScroll);
       },
       3253, onNameB},
  };
  Msg_SetRequestSerialSendHook(&RecordSerialSend);
  std::uint32_t counter = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_serialSent.clear();
    // The cases share one world, so a drag or a queued use left by the previous one must go before
    // the next acts.
    Hud_ResetDrag();
    World_ResetCursorSkill();
    os::headless::Advance(20000);  // past the sort throttle and every cool-down
    // The counter is raised by 100 for each case, so a serial must exceed a new floor every time.
    // One kept from the first case, such as 501, would fail against 600.
    Net_SetSerialCounter(counter);
    c.act();
    ASSERT_EQ(g_serialSent.size(), 1u);
    EXPECT_EQ(g_serialSent[0].code, c.code);
    EXPECT_GT(g_serialSent[0].serial, counter) << "a serial of Net_NextSerial, not 0";
    EXPECT_EQ(g_serialSent[0].bytes, c.bytes);
    counter += 100;
  }
  Msg_SetRequestSerialSendHook(nullptr);
}

TEST_F(BagFixture, DiscardModeNeverMarksAProtectedOrAStillRunningTimedItem) {
  constexpr std::int32_t kProtected = 1060, kTimed = 1061;
  // The two records differ from an ordinary item only in their type bits, and those bits decide
  // whether discard mode looks at protection or at the expiry.
  for (const auto& [code, type] : {std::pair{kProtected, 0x40000000u}, std::pair{kTimed, 0x2u}}) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    r.type = type;
    Tbl_PutItemRecord(r);
  }
  // The expiry at +64 is in seconds on the scale of std::time, and -1 means it never runs out. It
  // must be written after PutItem, which zeroes the record.
  const auto putTimed = [](std::int32_t slot, std::uint32_t uid, std::int32_t expiry) {
    PutItem(slot, kTimed, 1, uid);
    std::memcpy(World_GetBagSlot(slot)->raw + 64, &expiry, 4);
  };
  struct Case {
    const char* name;
    std::int32_t slot;
    bool marked;
  } cases[] = {{"an ordinary item", 2, true},
               {"a protected item", 3, false},
               {"a permanent timed item", 4, false},
               {"a timed item still running", 5, false},
               {"a timed item that ran out", 6, true}};
  PutItem(2, kSword, 1, 0x2002);
  PutItem(3, kProtected, 1, 0x3003);
  putTimed(4, 0x4004, -1);
  putTimed(5, 0x5005, static_cast<std::int32_t>(std::time(nullptr)) + 3600);
  // 1000 seconds after the start of 1970 is long past, so this item counts as run out and may be
  // marked.
  putTimed(6, 0x6006, 1000);
  ASSERT_NE(OpenBag(), nullptr);
  Press(12);
  ASSERT_TRUE(Win_Bag_InDiscardMode());
  for (const Case& c : cases) {
    Cell(c.slot);
    EXPECT_EQ(Win_Bag_IsMarked(c.slot), c.marked) << c.name;
  }
  Press(12);
  Frames(3);
  ASSERT_TRUE(Dlg_PressMessageButton(75, 1));
  Frames(2);
  const auto batch = SentOf(kMsgItemBatchDiscard);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(BagI32(batch[0].bytes, 0), 2) << "only the two marked items go";
  EXPECT_EQ(BagI32(batch[0].bytes, 4), 0x2002);
  // Slots 3 to 5 were clicked too but leave no gap: the second entry at 12 is already the item of
  // slot 6.
  EXPECT_EQ(BagI32(batch[0].bytes, 12), 0x6006);
}

TEST_F(BagFixture, TheStackSlotMovesItsOwnCountIntoTheBag) {
  constexpr std::int32_t kArrow = 1050;
  ItemRecord r;
  r.code = kArrow;
  Tbl_PutItemRecord(r);
  auto* own = reinterpret_cast<std::uint8_t*>(World_GetOwnCharacter());
  // The stack's item code and count sit in the own character record, outside the bag, as two
  // 16-bit fields side by side.
  const std::uint16_t arrow = kArrow, arrows = 9000;
  std::memcpy(own + 5259, &arrow, 2);
  std::memcpy(own + 5261, &arrows, 2);
  PutItem(4, kArrow, 1500, 0x4004);
  ASSERT_NE(OpenBag(), nullptr);
  struct Case {
    const char* name;
    // Slot 4 already holds 1500, so 9999 - 1500 = 8499 of the 9000 arrows fit. Slot 0 holds the
    // fixture's potions and refuses them.
    std::int32_t slot, amount;  // 0: nothing sent
  } cases[] = {{"an empty slot takes the whole stack", 6, 9000},
               {"the same item takes what fills it to 9999", 4, 8499},
               {"another item refuses it", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_bagSent.clear();
    // Starts the drag by hand, since the stack slot is not one of the bag's cells. Each round
    // takes from the full 9000 again, because sending does not change the own record.
    Hud_BeginDrag(kDragItem, 0, 13, kArrow, 1);
    Cell(c.slot);
    const auto moves = SentOf(3206);
    if (c.amount == 0) {
      EXPECT_TRUE(moves.empty());
      EXPECT_EQ(Hud_GetDragKind(), static_cast<std::int32_t>(kDragItem)) << "the drag stays";
      continue;
    }
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(BagI32(moves[0].bytes, 0), c.amount);
    EXPECT_EQ(BagI32(moves[0].bytes, 8), c.slot);
  }
}

TEST_F(BagFixture, TheUseConfirmationIsTheOneQuestionBoxAndWaitsForAnotherToClose) {
  constexpr std::int32_t kAsked = 1070;
  ItemRecord r;
  r.code = kAsked;
  r.limitJob = 63;
  // This field makes a use ask first; the other item records in these tests leave it unset.
  r.useConfirm = 1;
  Tbl_PutItemRecord(r);
  PutItem(5, kAsked, 1, 0x5005);
  // Static so that the callback can count without capturing anything. The separate assignment
  // resets it when the test is repeated in the same process.
  static std::int32_t otherAnswers = 0;
  otherAnswers = 0;
  ASSERT_EQ(App_AskQuestion(3, nullptr, [](SceneObject*, SceneObject*, std::int32_t v) {
              if (v != -1 && !(static_cast<std::uint32_t>(v) & 0x20000000u)) ++otherAnswers;
            }),
            1);
  SceneObject* other = Net_GetQuestionBox();
  ASSERT_NE(other, nullptr);
  Frames(2);
  // The call returns 1 although nothing is asked or sent, so the return value does not show the
  // refusal; the pending item staying 0 does.
  EXPECT_EQ(Win_Bag_UseItemByCode(kAsked, 1, 5, 5), 1);
  EXPECT_EQ(Win_Bag_PendingUseItem(), 0) << "refused while another question is open";
  EXPECT_EQ(Net_GetQuestionBox(), other);
  Frames(2);
  EXPECT_EQ(otherAnswers, 0) << "the open question was not replaced";
  App_CloseQuestion(nullptr);
  Frames(2);
  // With no other question the box asks, and its yes uses the item.
  EXPECT_EQ(Win_Bag_UseItemByCode(kAsked, 1, 5, 5), 1);
  EXPECT_EQ(Win_Bag_PendingUseItem(), kAsked);
  ASSERT_NE(Net_GetQuestionBox(), nullptr);
  // While its own confirmation is open, a second use returns 0, unlike the 1 given when a foreign
  // question is in the way.
  EXPECT_EQ(Win_Bag_UseItemByCode(kAsked, 1, 5, 5), 0) << "one confirmation at a time";
  Frames(2);
  ASSERT_TRUE(Dlg_PressMessageButton(75, 1));
  Frames(3);
  // The yes clears the pending item and sends a single use request, so neither the earlier refused
  // calls nor the repeated one were kept for later.
  EXPECT_EQ(Win_Bag_PendingUseItem(), 0);
  EXPECT_EQ(SentOf(3190).size(), 1u);
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
  Net_ResetSessionBoxes();
}

}  // namespace
