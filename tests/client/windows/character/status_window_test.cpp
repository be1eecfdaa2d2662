// The character status window (menu 2) and its equipment slots: points spread with plus and
// minus within the limits and the unspent points, confirm's 3047, the rebirth at level 120 with
// its item, the slots' equip, remove and quiver requests, and the record messages 4046, 4047 and
// 4063 of their exact lengths only.

#include "client/windows/character/status_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/equip_slots.h"
#include "client/windows/character/status_messages.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "engine/platform/os/dialog.h"
#include "client/world/world_requests.h"
#include "tests/support/hud_pool.h"

namespace {

// Checks the status window's buttons, the equipment slot handlers and the handlers for incoming
// record messages. Requests leave by two routes, the window's send hook and the world request
// hook, and both end in g_statusSent, where SentOf picks them out by code. Some tests press
// controls and run frames, others call the point step, slot or message handlers directly, partly
// without an open window. Pending points, the drag and the own character record are global, so
// they carry over between steps of a test and are reset around each one. Dropped messages are seen
// through the lines in g_statusLog.
struct StatusSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<StatusSent> g_statusSent;
// Copies the bytes, since the tests look at them after the sending call is over.
void RecordStatusSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_statusSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// The slots' item moves leave through the bag's encoders, as world requests.
std::int32_t RecordStatusWorldRequest(int code, const void* payload, int length, int) {
  // Narrows the code to 16 bits and passes 0 for the argument the recorder ignores, so both routes
  // fill the same list in sending order.
  RecordStatusSend(static_cast<std::uint16_t>(code), 0, payload, length);
  return 1;
}
std::vector<std::string> g_statusLog;
void RecordStatusLog(const char* line) { g_statusLog.emplace_back(line); }

constexpr std::int32_t kSword = 1001, kArrows = 1020, kRebirthItem = 13121;

// Clears the whole slot first, so nothing of an earlier item remains and a code of 0 empties the
// slot. Code and count are stored low byte first: a count of 5000, 0x1388, becomes 0x88, 0x13.
void PutItem(CarriedItem* slot, std::int32_t code, std::int32_t count, std::uint32_t uid) {
  std::memset(slot->raw, 0, sizeof slot->raw);
  slot->raw[carried::kCode] = static_cast<std::uint8_t>(code);
  slot->raw[carried::kCode + 1] = static_cast<std::uint8_t>(code >> 8);
  slot->raw[carried::kCount] = static_cast<std::uint8_t>(count);
  slot->raw[carried::kCount + 1] = static_cast<std::uint8_t>(count >> 8);
  std::memcpy(slot->raw + carried::kIdLow, &uid, 4);
}

// The position is a byte offset into the own character record, as the attribute rows give it.
// Writing single bytes works at odd offsets too.
void SetOwn16(std::size_t at, std::uint16_t v) {
  auto* p = reinterpret_cast<std::uint8_t*>(&State_GetGameState()->own) + at;
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

class StatusWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearItemTable();
    ItemRecord sword;
    sword.code = kSword;
    sword.type = 0x1;
    sword.limitJob = 63;
    Tbl_PutItemRecord(sword);
    ItemRecord arrows;
    arrows.code = kArrows;
    arrows.type = 0x1000;
    arrows.limitJob = 63;
    Tbl_PutItemRecord(arrows);
    // Pending points and the drag belong to no window, so a test would otherwise start with what
    // the last one left.
    Win_Base_ClearPendingPoints();
    Hud_ResetDrag();
    g_statusSent.clear();
    g_statusLog.clear();
    // Both hooks are needed: the point and rebirth requests use the first, the item amount moves
    // and other slot requests may take the second.
    Win_Base_SetSendHook(&RecordStatusSend);
    Msg_SetRequestSendHook(&RecordStatusWorldRequest);
    Net_SetWrongLengthSink(&RecordStatusLog);
    Net_ResetWrongLengthLog();
    os::headless::ClearBoxes();
    World_SetPlayerJob(1);
    World_SetPlayerLevel(30);
    // Rows count from 1 and the table from 0. A base of 10 under a limit of 60 leaves 50 points of
    // room in every row, so only the free points stop a plus unless a test changes a row.
    for (std::int32_t r = 1; r <= 6; ++r) {
      SetOwn16(kAttributeRows[r - 1].base, 10);
      SetOwn16(kAttributeRows[r - 1].limit, 60);
    }
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    // Hooks and log sink point at functions of this test and are taken out before another test can
    // send through them.
    Win_Base_SetSendHook(nullptr);
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Menu_Init();
    Hud_ResetDrag();
    Tbl_ClearItemTable();
    Win_Base_ClearPendingPoints();
    Win_Base_FreeBattleSkillMagics();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  SceneObject* Open() {
    Menu_Open(kMenuCharacterStatus, nullptr);
    SceneObject* w = Menu_Get(kMenuCharacterStatus);
    // Frames run only when the window opened, so a failed opening reaches the test as null.
    if (w != nullptr) qvtest::HudFrames(3);
    return w;
  }
  // Looks the window up on every press, so it must be open; there is no null check. One frame
  // handles the press, and tests that read button states afterwards run another so the buttons can
  // follow.
  static void Press(std::int32_t id) {
    SceneObject* w = Menu_Get(kMenuCharacterStatus);
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = id;
    qvtest::HudFrames(1);
  }
  static SceneObject* Control(std::int32_t id) {
    SceneObject* w = Menu_Get(kMenuCharacterStatus);
    WindowRef ref(w, Menu_GetWindowBody(w));
    return ref.Find(id);
  }
  static bool Enabled(std::int32_t id) {
    SceneObject* b = Control(id);
    // The top bit of the active word marks an enabled control; the cast to unsigned lets it be
    // tested as a plain bit. A control that does not exist counts as disabled.
    return b != nullptr && (static_cast<std::uint32_t>(ElementView(b).active()) & 0x80000000u) != 0;
  }
  static std::vector<bool> PlusEnabled() {
    std::vector<bool> out;
    for (std::int32_t r = 0; r < 6; ++r) out.push_back(Enabled(kStatusPlusFirst + r));
    return out;
  }
  // Returns copies, so a test may clear g_statusSent and still read an earlier result.
  static std::vector<StatusSent> SentOf(std::uint16_t code) {
    std::vector<StatusSent> out;
    for (const StatusSent& s : g_statusSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
};

TEST_F(StatusWindowTest, ThreePointsOnRowsOneOneAndThreeDisableEveryPlusAndConfirmSendsThem) {
  World_SetPlayerFreePoints(3);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(PlusEnabled(), std::vector<bool>(6, true));
  EXPECT_FALSE(Enabled(kStatusMinusFirst));
  // Two points on row one and one on row three use up all 3 free points, so every plus goes off at
  // once.
  for (std::int32_t id : {kStatusPlusFirst, kStatusPlusFirst, kStatusPlusFirst + 2}) Press(id);
  qvtest::HudFrames(1);
  EXPECT_EQ(PlusEnabled(), std::vector<bool>(6, false));
  EXPECT_TRUE(Enabled(kStatusMinusFirst));
  Press(kStatusMinusFirst + 2);
  qvtest::HudFrames(1);
  EXPECT_EQ(PlusEnabled(), std::vector<bool>(6, true)) << "a minus gives a point back";
  // Puts the point back that the minus took, so confirm has 2, 0, 1, 0, 0, 0 to send.
  Press(kStatusPlusFirst + 2);
  Press(kStatusConfirm);
  const auto sent = SentOf(kMsgStatPoints);
  ASSERT_EQ(sent.size(), 1u);
  // Six 16-bit values, one for each row, low byte first, hold 2 at offset 0 and 1 at offset 4. A
  // closing 16-bit 1 makes 14 bytes.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
  Press(kStatusReset);
  EXPECT_EQ(Win_Base_PendingPoints()[0], 0);
}

TEST_F(StatusWindowTest, ARowAtItsLimitTakesPointsOnlyAgainstPointsElsewhere) {
  World_SetPlayerFreePoints(5);
  // Base and limit are equal, so row one has no room of its own although 5 points are free.
  SetOwn16(kAttributeRows[0].base, 50);
  SetOwn16(kAttributeRows[0].limit, 50);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Enabled(kStatusPlusFirst));
  EXPECT_FALSE(Win_Base_PointStep(kStatusPlusFirst));
  // One point on row two is what unlocks row one.
  ASSERT_TRUE(Win_Base_PointStep(kStatusPlusFirst + 1));
  EXPECT_TRUE(Win_Base_PointStep(kStatusPlusFirst));
  EXPECT_TRUE(Win_Base_PointStep(kStatusPlusFirst));
  // At this moment 3 of the 5 free points are placed, so the refusal comes from the row's limit
  // and not from a lack of points.
  EXPECT_FALSE(Win_Base_PointStep(kStatusPlusFirst)) << "one point elsewhere allows two";
}

// The point step itself holds the line, whatever the buttons show: never more pending points
// than free ones, spread over any rows.
TEST_F(StatusWindowTest, ThePointStepNeverPlacesMoreThanTheFreePoints) {
  struct Case {
    std::int32_t free;
    std::vector<std::int32_t> rows;  // the plus presses in order
    std::int32_t placed;
  } cases[] = {{3, {1, 1, 3, 2}, 3}, {1, {4, 4}, 1}, {2, {6, 5, 6, 1, 2}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    // Pending points stay between the cases and would eat into the next one's free points.
    Win_Base_ClearPendingPoints();
    World_SetPlayerFreePoints(c.free);
    std::int32_t accepted = 0;
    for (std::int32_t row : c.rows) accepted += Win_Base_PointStep(kStatusPlusFirst + row - 1) ? 1 : 0;
    // Adds up what was stored as well as what was accepted, so a step that reports a refusal but
    // still places a point would show.
    std::int32_t pending = 0;
    for (std::int32_t r = 0; r < 6; ++r) pending += Win_Base_PendingPoints()[r];
    EXPECT_EQ(accepted, c.placed);
    EXPECT_EQ(pending, c.placed);
  }
}

TEST_F(StatusWindowTest, WithoutUnspentPointsNoPointButtonAndNoConfirm) {
  World_SetPlayerFreePoints(0);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(PlusEnabled(), std::vector<bool>(6, false));
  // Confirm and reset are not merely disabled here: the window has no such controls. For the plus
  // buttons Enabled would give false in either case.
  EXPECT_EQ(Control(kStatusConfirm), nullptr);
  EXPECT_EQ(Control(kStatusReset), nullptr);
}

TEST_F(StatusWindowTest, RebirthWantsLevel120AndItsItemThenAsksAndSends) {
  World_SetPlayerLevel(119);
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(Enabled(kStatusRebirth));
  // The level rises while the window stays open; the next frame has to enable the button without a
  // new opening.
  World_SetPlayerLevel(120);
  qvtest::HudFrames(1);
  EXPECT_TRUE(Enabled(kStatusRebirth));
  // The bag is still empty, so asking brings up a notice and no request.
  Win_Base_AskRebirth();
  EXPECT_NE(Menu_Get(MenuId_MessageBox), nullptr) << "the missing item's notice";
  EXPECT_TRUE(g_statusSent.empty());
  // The notice has to be gone, or the lookup below could find it instead of the question.
  Menu_Close(MenuId_MessageBox);
  qvtest::HudFrames(2);
  // The uid 0x4455 is stored low byte first, so the request's uid must start with 0x55.
  PutItem(World_GetBagSlot(4), kRebirthItem, 1, 0x4455);
  State_GetGameState()->own.head.id = 1005;
  Win_Base_AskRebirth();
  ASSERT_NE(Menu_Get(MenuId_MessageBox), nullptr);
  EXPECT_TRUE(g_statusSent.empty()) << "nothing before the yes";
  SceneObject* box = Menu_Get(MenuId_MessageBox);
  Obj_SetActive(box, 0);
  // Control 1 of the message box is the yes; only handling it in the frames below sends the
  // rebirth.
  ElementView(box).pressed() = 1;
  qvtest::HudFrames(3);
  const auto sent = SentOf(kMsgRebirth);
  ASSERT_EQ(sent.size(), 1u);
  // The size is asserted before the bytes are copied into the struct, so the copy cannot run past
  // the recorded message.
  ASSERT_EQ(sent[0].bytes.size(), 26u);
  MsgRebirth m;
  std::memcpy(&m, sent[0].bytes.data(), sizeof m);
  // The unary plus hands EXPECT_EQ a copy of the value instead of a reference into the message
  // struct.
  EXPECT_EQ(+m.item, kRebirthItem);
  EXPECT_EQ(+m.bagSlot, 4u);
  EXPECT_EQ(+m.characterId, 1005u);
  EXPECT_EQ(m.uid[0], 0x55);
}

TEST_F(StatusWindowTest, TheSwordOnItsSlotSendsItsSplitAndASecondClickGivesItBack) {
  ASSERT_NE(Open(), nullptr);
  PutItem(World_GetBagSlot(0), kSword, 1, 0x77);
  SceneObject* slot = Control(kEquipSlotIdBase + 0);
  ASSERT_NE(slot, nullptr);
  // The drag names bag slot 0, where the sword was just put, and the handler is called with
  // equipment slot 0 as its last argument.
  Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), 1, 0, kSword, 1);
  Win_Base_OnEquipSlotEvent(slot, ElementEvent_Click, 0);
  auto sent = SentOf(kMsgEquipPaired);
  ASSERT_EQ(sent.size(), 1u);
  // The 22 bytes are the code 1001 as E9 03, the item's id from offset 2 with 0x77 first, and from
  // offset 10 three 32-bit words 1, 0, 0.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0xE9, 0x03, 0x77, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Hud_GetDragKind(), 0) << "the drop clears the drag";
  // The server's answer moves it; the second button takes it back to the first free bag slot.
  PutItem(World_GetEquipSlot(0), kSword, 1, 0x77);
  PutItem(World_GetBagSlot(0), 0, 0, 0);
  // Slot 0 is empty and slot 1 taken, so the first free slot the sword can go back to is 0.
  PutItem(World_GetBagSlot(1), kArrows, 5, 0x78);
  g_statusSent.clear();
  Win_Base_OnEquipSlotEvent(slot, ElementEvent_RightClick, 0);
  sent = SentOf(kMsgChangePlayerItem);
  ASSERT_EQ(sent.size(), 1u);
  MsgChangePlayerItem m;
  std::memcpy(&m, sent[0].bytes.data(), sizeof m);
  EXPECT_EQ(+m.item, kSword);
  // Container 0 is what the character wears and container 1 the bag, so this is the way back.
  EXPECT_EQ(+m.fromContainer, 0);
  EXPECT_EQ(+m.toContainer, 1);
  EXPECT_EQ(+m.toSlot, 0);
  // With the bag full, nothing.
  for (std::int32_t i = 0; i < 200; ++i) PutItem(World_GetBagSlot(i), kArrows, 1, 0);
  g_statusSent.clear();
  // With arrows in all 200 slots the sword has nowhere to go, and the handler sends no request at
  // all.
  Win_Base_OnEquipSlotEvent(slot, ElementEvent_RightClick, 0);
  EXPECT_TRUE(g_statusSent.empty());
}

TEST_F(StatusWindowTest, AQuiverStackMovesWhatTheSlotHasRoomFor) {
  auto* own = reinterpret_cast<std::uint8_t*>(&State_GetGameState()->own);
  struct Case {
    const char* name;
    std::int32_t quiver, worn;
    std::int64_t amount;  // -1: nothing sent
  };
  // A slot holds at most 9999. With 6000 worn there is room for 3999 of the 5000; with 9999 worn
  // there is none and nothing is sent; an empty slot takes 9999 of the 20000.
  const Case cases[] = {{"room for 3999", 5000, 6000, 3999}, {"full slot", 5000, 9999, -1}, {"empty slot", 20000, 0, 9999}};
  for (const Case& c : cases) {
    // The quiver stack is written straight into the character record: code in the bytes at 5259
    // and 5260, count in the two after them, low byte first.
    own[5259] = static_cast<std::uint8_t>(kArrows);
    own[5260] = static_cast<std::uint8_t>(kArrows >> 8);
    own[5261] = static_cast<std::uint8_t>(c.quiver);
    own[5262] = static_cast<std::uint8_t>(c.quiver >> 8);
    // When nothing is worn the code is 0 as well, so the slot is really empty and not a stack of
    // no arrows.
    PutItem(World_GetEquipSlot(0), c.worn != 0 ? kArrows : 0, c.worn, 0);
    g_statusSent.clear();
    Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), 0, kQuiverKind, kArrows, c.quiver);
    // No control is passed; the slot number in the last argument tells the handler where the drop
    // goes.
    Win_Base_OnEquipSlotEvent(nullptr, ElementEvent_Click, 0);
    const auto sent = SentOf(kMsgItemAmountMove);
    if (c.amount < 0) {
      EXPECT_TRUE(sent.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].bytes.size(), 12u);
    std::uint32_t words[3];
    std::memcpy(words, sent[0].bytes.data(), 12);
    EXPECT_EQ(words[0], static_cast<std::uint32_t>(c.amount)) << c.name;
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
  }
  // Removing a quiver stack of 12000 asks for 9999 into the first free bag slot.
  own[5261] = static_cast<std::uint8_t>(12000);
  own[5262] = static_cast<std::uint8_t>(12000 >> 8);
  // The removal works from the slot kind in the call, so no item needs to be held.
  Hud_ResetDrag();
  g_statusSent.clear();
  Win_Base_OnEquipSlot(nullptr, ElementEvent_RightClick, kQuiverKind);
  const auto sent = SentOf(kMsgItemAmountMove);
  ASSERT_EQ(sent.size(), 1u);
  std::uint32_t words[3];
  std::memcpy(words, sent[0].bytes.data(), 12);
  // The stack of 12000 is more than one move carries and is cut to 9999. The second word is 1
  // here, where the moves onto the slot above had 0.
  EXPECT_EQ(words[0], 9999u);
  EXPECT_EQ(words[1], 1u);
}

TEST_F(StatusWindowTest, PartnerMasksFollowTheItemTypes) {
  struct Case {
    std::uint32_t t, mask;
  };
  // The relation runs both ways: 0x40 partners 0x08000000 and 0x04000000, and each of those lists
  // 0x40 in its own 0xC0. A type with several bits gets the masks of all of them joined:
  // 0x05000000 gives 0xC0 | 0x80 = 0xC0.
  const Case cases[] = {{0x02000000u, 0x1000u}, {0x40u, 0x0C000000u}, {0x80u, 0x0D000000u}, {0x1000u, 0x02000000u},
                        {0x08000000u, 0xC0u}, {0x04000000u, 0xC0u}, {0x01000000u, 0x80u}, {0x05000000u, 0xC0u}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Win_Base_PartnerMask(c.t), c.mask) << std::hex << c.t;
}

// ---- the record messages ----

std::vector<std::uint8_t> StatusPayload(bool all, std::uint16_t index) {
  // Builds a status update in either form, low byte first. The whole form carries six bases and
  // has 54 bytes; the short one replaces those 12 bytes with an index and one value and has 46.
  // Nearly every field has a value of its own, so a field read from the wrong place shows up.
  std::vector<std::uint8_t> p;
  auto u16 = [&](std::uint16_t v) { p.push_back(static_cast<std::uint8_t>(v)); p.push_back(static_cast<std::uint8_t>(v >> 8)); };
  auto i32 = [&](std::int32_t v) { for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  // The leading 7 is the number of free points.
  u16(7);
  if (all) {
    for (std::uint16_t v = 21; v <= 26; ++v) u16(v);
  } else {
    u16(index);
    u16(99);
  }
  for (std::uint16_t v = 71; v <= 76; ++v) u16(v);
  i32(500);
  i32(600);
  p.push_back(1);
  i32(70);
  i32(80);
  p.push_back(2);
  u16(3);
  u16(4);
  u16(5);
  i32(12345);
  return p;
}

TEST_F(StatusWindowTest, AStatusUpdateOfIndexSevenChangesNoBaseButTheRest) {
  // A pending point count on row three shows which of the two forms clears it.
  Win_Base_PendingPoints()[2] = 2;
  auto p = StatusPayload(false, 7);
  ASSERT_EQ(p.size(), kStatusUpdateOneBytes);
  Win_Base_OnStatusUpdate(p.data(), static_cast<int>(p.size()), 0, nullptr);
  // Index 7 names no row, so the bases keep the 10 from SetUp, while the limits 71 to 76 and the
  // other fields are still taken over.
  for (std::int32_t r = 1; r <= 6; ++r) {
    EXPECT_EQ(Win_Base_RowBase(r), 10) << r;
    EXPECT_EQ(Win_Base_RowLimit(r), 70 + r) << r;
  }
  EXPECT_EQ(World_GetPlayerFreePoints(), 7);
  EXPECT_EQ(World_GetPlayerHp(), 500);
  EXPECT_EQ(World_GetPlayerMaxMp(), 80);
  EXPECT_EQ(World_GetPlayerStatWord3(), 5);
  EXPECT_EQ(World_GetPlayerBankValue(), 12345);
  EXPECT_EQ(Win_Base_PendingPoints()[2], 2) << "the short form keeps pending points";
  // The index counts from 0, so 2 sets the base of row 3.
  p = StatusPayload(false, 2);
  Win_Base_OnStatusUpdate(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Win_Base_RowBase(3), 99);
  p = StatusPayload(true, 0);
  ASSERT_EQ(p.size(), kStatusUpdateAllBytes);
  Win_Base_OnStatusUpdate(p.data(), static_cast<int>(p.size()), 0, nullptr);
  for (std::int32_t r = 1; r <= 6; ++r) EXPECT_EQ(Win_Base_RowBase(r), 20 + r) << r;
  EXPECT_EQ(Win_Base_PendingPoints()[2], 0) << "the whole form clears them";
}

TEST_F(StatusWindowTest, RecordMessagesOfOtherLengthsChangeNothingAndAreLogged) {
  // The payloads are filled with 0x11, so a message that was wrongly taken would overwrite this
  // 33.
  World_SetPlayerHp(33);
  struct Case {
    std::uint16_t code;
    std::size_t length;
  };
  // The status lengths lie below, between and above the two valid ones, 46 and 54. The others sit
  // one byte either side of 576 and 9687.
  const Case cases[] = {{kMsgCharacterStatusUpdate, 45}, {kMsgCharacterStatusUpdate, 50}, {kMsgCharacterStatusUpdate, 55},
                        {kMsgItemQuadUpdate, 575},        {kMsgItemQuadUpdate, 577},        {kMsgCharacterRecord, 9686},
                        {kMsgCharacterRecord, 9688}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> p(c.length, 0x11);
    // Tells the log which message is being handled; the handlers get no code of their own, yet the
    // line must name 4047.
    NetHandlingScope scope(c.code);
    const int length = static_cast<int>(c.length);
    if (c.code == kMsgCharacterStatusUpdate) Win_Base_OnStatusUpdate(p.data(), length, 0, nullptr);
    if (c.code == kMsgItemQuadUpdate) Win_Base_OnItemQuadUpdate(p.data(), length, 0, nullptr);
    if (c.code == kMsgCharacterRecord) Win_Base_OnCharacterRecord(p.data(), length, 0, nullptr);
  }
  EXPECT_EQ(World_GetPlayerHp(), 33);
  EXPECT_EQ(World_GetItemIdAt(1, 0), 0);
  ASSERT_EQ(g_statusLog.size(), std::size(cases));
  // Only the whole form's 54 is named as the expected length, even though 46 is accepted too.
  EXPECT_EQ(g_statusLog[0], "message 4047 dropped: 45 bytes, 54 expected");
}

TEST_F(StatusWindowTest, FourPlacementsAndAWholeRecordAreStored) {
  std::vector<std::uint8_t> quad(kItemQuadBytes, 0);
  // An item takes 138 bytes. A tail of 8 adds container and index, a tail of 4 only the index, and
  // then the container argument goes unused and the item lands in container 0.
  auto place = [&](std::size_t at, std::int32_t code, std::size_t tail, std::uint32_t container, std::uint32_t index) {
    quad[at] = static_cast<std::uint8_t>(code);
    quad[at + 1] = static_cast<std::uint8_t>(code >> 8);
    if (tail == 8) std::memcpy(quad.data() + at + 138, &container, 4);
    std::memcpy(quad.data() + at + 138 + (tail == 8 ? 4 : 0), &index, 4);
  };
  // Two entries of 146 bytes and two of 142 start at 0, 146, 292 and 434 and end at 576.
  place(0, kSword, 8, 1, 5);
  place(146, kArrows, 8, 0, 4);
  place(292, kSword, 4, 0, 2);
  place(434, kArrows, 4, 0, 7);
  Win_Base_OnItemQuadUpdate(quad.data(), static_cast<int>(quad.size()), 0, nullptr);
  EXPECT_EQ(World_GetItemIdAt(1, 5), kSword);
  EXPECT_EQ(World_GetItemIdAt(0, 4), kArrows);
  EXPECT_EQ(World_GetItemIdAt(0, 2), kSword);
  EXPECT_EQ(World_GetItemIdAt(0, 7), kArrows);

  std::vector<std::uint8_t> record(sizeof(OwnCharacter), 0);
  // Starts from the current record, so only the level and one skill number differ from what is
  // already stored.
  std::memcpy(record.data(), &State_GetGameState()->own, record.size());
  const std::uint16_t level = 77;
  std::memcpy(record.data() + 1676, &level, 2);
  const std::uint32_t numbered = 9;
  // The second battle skill entry begins 96 bytes after the first, and its number is its first
  // four bytes.
  std::memcpy(record.data() + 7790 + 96, &numbered, 4);
  Win_Base_OnCharacterRecord(record.data(), static_cast<int>(record.size()), 0, nullptr);
  EXPECT_EQ(World_GetPlayerLevel(), 77);
  std::uint32_t numbers[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&numbers[i], State_GetGameState()->own.battleSkills[i], 4);
  // Entries that arrive without a number get their position counted from 1, so the first becomes 1
  // and the fourth 4, while the second keeps its 9 instead of becoming 2.
  EXPECT_EQ(numbers[0], 1u);
  EXPECT_EQ(numbers[1], 9u) << "a numbered entry keeps its number";
  EXPECT_EQ(numbers[3], 4u);
}

}  // namespace
