// The organisation choice window (menu 64) and the organisation war windows (65 to 71): the
// requests leave laid out as the server reads them (3181, 3228 with the pledged item whole,
// 3235), the checks refuse in their order with the player's lines, the state codes of 4171 move
// the player between the windows, the list update keeps or drops the selection, and every
// received block of a wrong length is dropped with a log line and the old data kept.

#include "client/windows/character/org_war.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state_helpers.h"
#include "client/tables/table_read.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "engine/objects/controls.h"
#include "engine/platform/byte_reader.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

// One captured send. The copy of the payload is needed because the requests are compared by offset
// after the press has finished.
struct OrgSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
// SetUp empties it, and the loops below empty it again before a press, so the size checks speak of
// one case at a time.
std::vector<OrgSent> g_orgSent;
void RecordOrgSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_orgSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// One line is expected per dropped block. The tests empty it before a delivery whose lines they
// count.
std::vector<std::string> g_orgDropLines;
void RecordOrgDrop(const char* line) { g_orgDropLines.emplace_back(line); }

constexpr std::int32_t kOrgMe = 1001, kOrgArmy = 7001, kOrgCity = 5, kOrgPointer = 50;
// Three start times one day (86,400 seconds) apart. The board finds a slot again by its time, so
// they must differ from each other.
constexpr std::uint32_t kOrgSlotTime[3] = {1800000000u, 1800086400u, 1800172800u};

// A leader id of 0 means that the side is free, and a time of 0 that the slot cannot be chosen.
// The number is the same in all slots, so it cannot be what tells them apart.
OrgWarSlot OrgSlot(std::uint32_t time, std::uint32_t leaderA, std::uint32_t leaderB) {
  OrgWarSlot s{};
  s.time = time;
  s.number = 3;
  s.sideA.side.leaderId = leaderA;
  s.sideB.side.leaderId = leaderB;
  return s;
}

// The parameter is a reference to an array, so sizeof gives the size of all four slots and not
// that of a pointer. The result is the memory image of the slots, which has to match the 1440
// bytes of the list message, 360 for each slot.
std::vector<std::uint8_t> OrgList(const OrgWarSlot (&slots)[4]) {
  std::vector<std::uint8_t> m(sizeof slots);
  std::memcpy(m.data(), slots, sizeof slots);
  return m;
}

// The tests mix three ways in: handlers are called with raw payloads, buttons are pressed through
// the window's pressed field, and fields of the shared board are set directly where typing or
// clicking does not matter. The board outlives the windows, so SetUp and TearDown both reset it.
class OrgWarTest : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(2048, kOrgPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    GameState* gs = State_GetGameState();
    gs->own.head.id = kOrgMe;
    gs->own.homeCity = kOrgCity;
    // Enough money for an offer at its highest amount. The tests of the money checks lower it
    // themselves.
    gs->own.money = 300000000;
    gs->own.level = 50;
    gs->own.job = 3;
    std::uint8_t* army = World_GetArmyBlock();
    StoreLe32(army, kOrgArmy);
    StoreLe32(army + army_block::kLeaderIdAt, kOrgMe);
    // The windows look their refusals up by these item numbers. The short texts let a test see
    // which check answered, and thereby in which order the checks run.
    const std::string texts = dir_.Write(
        "TEXT.TXT",
        "[name]\nitem=20999,taken\nitem=21003,count low\nitem=20140,amount high\nitem=20508,no money\n"
        "item=20990,no record\nitem=21009,backing full\nitem=21010,backers full\nitem=21008,own war\n"
        "item=21011,code fourteen\nitem=20674,wrong job\nitem=20531,level low\nitem=20673,merit low\n"
        "item=20507,value low\nitem=20038,money low\nitem=20675,role full\nitem=20685,bag full\n");
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Win_Chat_Reset();
    g_orgSent.clear();
    g_orgDropLines.clear();
    Win_Base_SetSendHook(&RecordOrgSend);
    Net_SetWrongLengthSink(&RecordOrgDrop);
    Net_ResetWrongLengthLog();
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    Menu_SetWindowFunctions(MenuId_ShopEntrance, &Menu_OpenShopEntrance, &Menu_CloseShopEntrance);
    Win_OrgPvp_ResetBoard();
  }
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    Text_ResetTables();
    Tbl_ClearSoldierTables();
    Win_OrgPvp_ResetBoard();
    qvtest::StopHudPool();
    State_FreeAllForTest();
    ControlFrames::TearDown();
  }
  void Run(int n) { Frames(n); }
  SceneObject* OpenMenu(std::int32_t id) {
    Menu_Open(id, nullptr);
    Run(3);
    return Menu_Get(id);
  }
  // Writes the button id where the window looks for a press and runs two frames so that it is
  // handled. If the window is closed the helper fails and returns, and the test carries on.
  void PressIn(std::int32_t menu, std::int32_t id) {
    SceneObject* w = Menu_Get(menu);
    ASSERT_NE(w, nullptr) << menu;
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = id;
    Run(2);
  }
  // Calls a handler as the network layer would, with the message code named for the time of the
  // call. The log line of a dropped block contains that code. The handler's return value is not
  // looked at, so the tests judge by the board and the log.
  static void Deliver(int (*handler)(const std::uint8_t*, int, int, const MessageHeader*), std::uint16_t code,
                      const std::vector<std::uint8_t>& m) {
    NetHandlingScope scope(code);
    handler(m.data(), static_cast<int>(m.size()), 0, nullptr);
  }
  // Delivers a state code as four little-endian bytes, then runs three frames, because a code may
  // close one window and open another.
  void State(std::uint32_t code) {
    std::vector<std::uint8_t> m(4);
    StoreLe32(m.data(), code);
    Deliver(&Win_OrgPvp_OnState, kMsgOrgWarState, m);
    Run(3);
  }
  static void Slots(const OrgWarSlot (&slots)[4]) { Deliver(&Win_OrgPvp_OnList, kMsgOrgWarList, OrgList(slots)); }
  // Entry 0 of the list is not a slot the player can pick. Slot n of the windows is entry n + 1,
  // so here slots 0 and 1 are free to choose, and slot 2 has no time.
  static void FreeSlots() {
    const OrgWarSlot s[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 0, 0), OrgSlot(kOrgSlotTime[1], 0, 0),
                             OrgSlot(0, 0, 0)};
    Slots(s);
  }
  static std::string LastLine() {
    const ChatLineRing& r = Win_Chat_GetRing();
    return r.newest >= 0 ? std::string(r.lines[static_cast<std::size_t>(r.newest)].text) : std::string();
  }
  static std::vector<OrgSent> SentOf(std::uint16_t code) {
    std::vector<OrgSent> out;
    for (const OrgSent& s : g_orgSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  // Writes into a fixed text field of the board as typing would leave it. snprintf cuts a text
  // that is too long and still ends it with a zero.
  static void SetText(char* field, std::size_t size, const char* text) { std::snprintf(field, size, "%s", text); }
  qvtest::TempDir dir_;
};

TEST_F(OrgWarTest, BlocksOfAWrongLengthAreDroppedWithALineAndTheOldDataStays) {
  struct Case {
    const char* name;
    int (*handler)(const std::uint8_t*, int, int, const MessageHeader*);
    std::uint16_t code;
    int length;
    std::vector<int> wrong;
  };
  const Case cases[] = {
      {"list", &Win_OrgPvp_OnList, kMsgOrgWarList, 1440, {1439, 1441, 1}},
      {"info", &Win_OrgPvp_OnInfo, kMsgOrgWarInfo, 161, {160, 162}},
      {"records", &Win_OrgPvp_OnRecords, kMsgOrgWarRecord, 1634, {1633, 1635}},
      {"table", &Win_OrgPvp_OnTable, kMsgOrgWarTable, 350, {349, 351}},
  };
  // Each handler first gets a block of the right length filled with 0x11, and the board is then
  // copied. The wrong blocks hold 0x77, so even a single byte written from them makes the
  // comparison of the whole board fail.
  for (const Case& c : cases) {
    Win_OrgPvp_ResetBoard();
    const std::vector<std::uint8_t> good(static_cast<std::size_t>(c.length), 0x11);
    Deliver(c.handler, c.code, good);
    const OrgWarBoard kept = Win_OrgPvp_Board();
    for (const int n : c.wrong) {
      g_orgDropLines.clear();
      const std::vector<std::uint8_t> bad(static_cast<std::size_t>(n), 0x77);
      Deliver(c.handler, c.code, bad);
      EXPECT_EQ(std::memcmp(&kept, &Win_OrgPvp_Board(), sizeof kept), 0) << c.name << " " << n;
      ASSERT_EQ(g_orgDropLines.size(), 1u) << c.name << " " << n;
      EXPECT_NE(g_orgDropLines[0].find(std::to_string(c.code)), std::string::npos) << g_orgDropLines[0];
    }
  }
  // The table was the last case, and the board is reset at the start of a case and not at its end.
  // Its 0x11 bytes are therefore still there, and the final history entry shows that the block was
  // stored to its end.
  const OrgWarBoard& b = Win_OrgPvp_Board();
  EXPECT_EQ(b.history[9].result, 0x11) << "the table landed whole";
  // A state message shorter than its code does nothing but log.
  Win_Chat_Reset();
  g_orgDropLines.clear();
  // Code 14 has a line of its own, so a handler that read the code from these three bytes would
  // put a line into the chat.
  const std::vector<std::uint8_t> shortState = {14, 0, 0};
  Deliver(&Win_OrgPvp_OnState, kMsgOrgWarState, shortState);
  EXPECT_EQ(LastLine(), "");
  EXPECT_EQ(g_orgDropLines.size(), 1u);
}

TEST_F(OrgWarTest, ChoiceListKeepsAtMostEightyAndReadsNothingPastItsPayload) {
  struct Case {
    const char* name;
    std::uint16_t count;
    int entries;  // whole entries the payload holds
    int extra;    // bytes of a cut entry
    std::uint16_t stored;
  };
  // The stored count is the smallest of the stated count, the whole entries in the payload and 80.
  // In the second case the payload is 2 + 3 * 10 + 6 = 38 bytes: the count says 5, but three
  // entries are complete and the six bytes of the fourth are ignored.
  const Case cases[] = {
      {"count 200 of 200", 200, 200, 0, 80},
      {"count 5 of 3 and a half", 5, 3, 6, 3},
      {"count 0", 0, 4, 0, 0},
      {"exactly 80", 80, 80, 0, 80},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> m(2 + static_cast<std::size_t>(c.entries) * 10 + static_cast<std::size_t>(c.extra));
    StoreLe16(m.data(), c.count);
    for (int e = 0; e < c.entries; ++e) {
      StoreLe16(m.data() + 2 + 10 * e, static_cast<std::uint16_t>(100 + e));
      StoreLe16(m.data() + 2 + 10 * e + 2, static_cast<std::uint16_t>(e));
    }
    Deliver(&Win_OrgWar_OnChoiceList, kMsgOrgChoiceList, m);
    // The block is read as 16-bit words: word 0 is the count, and an entry of 10 bytes takes five
    // words, so entry i starts at word 1 + 5 * i. With 80 entries the last one starts at word 396
    // and holds 100 + 79 = 179.
    const std::uint16_t* block = World_GetStateWords();
    EXPECT_EQ(block[0], c.stored) << c.name;
    if (c.stored > 0) {
      EXPECT_EQ(block[1 + 5 * (c.stored - 1)], 100 + c.stored - 1) << c.name;
      EXPECT_EQ(Win_OrgChoice_Taken(c.stored - 1, 0), c.stored - 1) << c.name;
    }
    EXPECT_EQ(Win_OrgChoice_Taken(c.stored, 0), 0) << c.name << ": no entry past the count";
  }
  // The case before this one left 80 entries. A single byte cannot hold the count, so the message
  // is dropped and the 80 must still be there.
  g_orgDropLines.clear();
  const std::vector<std::uint8_t> one = {3};
  Deliver(&Win_OrgWar_OnChoiceList, kMsgOrgChoiceList, one);
  EXPECT_EQ(World_GetStateWords()[0], 80) << "too short for its count: the old block stays";
  EXPECT_EQ(g_orgDropLines.size(), 1u);
}

TEST_F(OrgWarTest, StateCodesMoveThePlayerBetweenTheWindows) {
  FreeSlots();
  struct Case {
    const char* name;
    std::int32_t open;
    std::uint32_t code;
    std::int32_t after;  // the window open afterwards (-1: none of 65..71)
  };
  // A code acts on the window it belongs to and leaves others alone: 5 moves from 65 to 66, but
  // with 67 open it changes nothing. Code 9 leads to the war menu from either waiting window.
  const Case cases[] = {
      {"5 offer taken", MenuId_OrgWar65, 5, MenuId_OrgWar66},
      {"11 answer taken", MenuId_OrgWar67, 11, MenuId_OrgWar68},
      {"7 answer refused", MenuId_OrgWar68, 7, -1},
      {"8 back to answering", MenuId_OrgWar68, 8, MenuId_OrgWar67},
      {"10 back to answering", MenuId_OrgWar68, 10, MenuId_OrgWar67},
      {"9 war set from 66", MenuId_OrgWar66, 9, MenuId_OrgWarMenu},
      {"9 war set from 68", MenuId_OrgWar68, 9, MenuId_OrgWarMenu},
      {"13 keeps 66", MenuId_OrgWar66, 13, MenuId_OrgWar66},
      {"4 nothing", MenuId_OrgWar65, 4, MenuId_OrgWar65},
      {"16 nothing", MenuId_OrgWar66, 16, MenuId_OrgWar66},
      {"5 without 65", MenuId_OrgWar67, 5, MenuId_OrgWar67},
  };
  for (const Case& c : cases) {
    ASSERT_NE(OpenMenu(c.open), nullptr) << c.name;
    State(c.code);
    // The whole range is checked, not just the expected window, so an old window left open beside
    // the new one fails too.
    for (std::int32_t m = MenuId_OrgWar65; m <= MenuId_OrgWar71; ++m)
      EXPECT_EQ(Menu_Get(m) != nullptr, m == c.after) << c.name << ": menu " << m;
    if (c.after == -1) {
      EXPECT_NE(Menu_Get(MenuId_ShopEntrance), nullptr) << c.name << ": back to the NPC";
    }
    // The windows and the entrance are closed with frames to finish it, so that the next case
    // starts with nothing open.
    for (std::int32_t m = MenuId_OrgWar65; m <= MenuId_OrgWar71; ++m) Menu_Close(m);
    Menu_Close(MenuId_ShopEntrance);
    Run(3);
  }
  Win_Chat_Reset();
  State(14);
  EXPECT_EQ(LastLine(), "code fourteen") << "whichever windows are open";
}

TEST_F(OrgWarTest, AnOfferChecksSlotCountAndAmountAndSendsThePledgedItemWhole) {
  FreeSlots();
  CarriedItem* pledged = World_GetBagSlot(4);
  ASSERT_NE(pledged, nullptr);
  // The bytes run 1, 2, 3 and so on, without a zero or a repeat over the 138 bytes. A copy that is
  // shifted or cut short cannot compare equal.
  for (std::size_t i = 0; i < sizeof pledged->raw; ++i) pledged->raw[i] = static_cast<std::uint8_t>(i + 1);
  ASSERT_NE(OpenMenu(MenuId_OrgWar65), nullptr);
  OrgWarBoard& b = Win_OrgPvp_Board();
  PressIn(MenuId_OrgWar65, 10);
  EXPECT_TRUE(g_orgSent.empty()) << "no slot chosen";
  EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWar65));
  // Slot 2 is entry 3 of the list, whose time is 0, so the click is ignored and the selection
  // stays at -1.
  Win_OrgPvp_ClickSlot(2, false);
  EXPECT_EQ(b.selectedSlot, -1) << "a slot without a time cannot be chosen";
  Win_OrgPvp_ClickSlot(1, false);
  ASSERT_EQ(b.selectedSlot, 1);
  b.selectedBagSlot = 4;
  struct Case {
    const char* count;
    const char* amount;
    std::uint32_t money;
    const char* line;  // null: sent
  };
  // The count must be at least 1, and an empty field counts as too low. The amount may reach
  // 200,000,000 but not pass it. The money has to cover the amount and 10,000 more: 200,009,999 is
  // one short, and 200,010,000 is just enough.
  const Case cases[] = {
      {"0", "5", 300000000, "count low"},
      {"", "5", 300000000, "count low"},
      {"1", "200000001", 300000000, "amount high"},
      {"1", "200000000", 200009999, "no money"},
      {"07", "200000000", 200010000, nullptr},
  };
  // The case that is sent has to come last, because the window takes no input afterwards until a
  // state code arrives.
  for (const Case& c : cases) {
    Win_Chat_Reset();
    g_orgSent.clear();
    SetText(b.countText, sizeof b.countText, c.count);
    SetText(b.amountText, sizeof b.amountText, c.amount);
    World_SetPlayerMoney(c.money);
    PressIn(MenuId_OrgWar65, 10);
    if (c.line != nullptr) {
      EXPECT_EQ(LastLine(), c.line) << c.count << " " << c.amount;
      EXPECT_TRUE(g_orgSent.empty());
      EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWar65)) << "a refusal leaves the window usable";
      continue;
    }
    const auto sent = SentOf(kMsgOrgWarRequestA);
    ASSERT_EQ(sent.size(), 1u);
    // The request is the slot time (4 bytes), the count (2) and a block of 161 bytes: leader 4,
    // name 15, amount 4 and item 138. The amount therefore stands at 6 + 19 = 25 and the item at
    // 29, and the total is 167.
    ASSERT_EQ(sent[0].bytes.size(), 167u);
    EXPECT_EQ(LoadLe32(sent[0].bytes.data()), kOrgSlotTime[1]);
    EXPECT_EQ(LoadLe16(sent[0].bytes.data() + 4), 7);
    EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 6), 0u) << "no leader";
    EXPECT_EQ(sent[0].bytes[10], 0) << "no army name";
    EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 25), 200000000u);
    EXPECT_EQ(std::memcmp(sent[0].bytes.data() + 29, pledged->raw, 138), 0) << "the pledged item as a full copy";
    // The field is rewritten from the number that was read, so "07" becomes "7".
    EXPECT_STREQ(b.countText, "7");
    EXPECT_FALSE(Win_OrgPvp_TakesInput(MenuId_OrgWar65)) << "waits for the server's state code";
  }
  State(6);
  EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWar65)) << "code 6 gives the input back";
  // A slot taken meanwhile refuses.
  const OrgWarSlot taken[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 0, 0), OrgSlot(kOrgSlotTime[1], 0, 0),
                               OrgSlot(kOrgSlotTime[2], 0, 0)};
  // The new list still has the chosen time in the same place, so the selection survives it. Entry
  // 2 of the board is slot 1, the chosen one, and a leader on its side A makes the offer
  // impossible.
  Slots(taken);
  b.slots[2].sideA.side.leaderId = 9;
  Win_Chat_Reset();
  PressIn(MenuId_OrgWar65, 10);
  EXPECT_EQ(LastLine(), "taken");
}

TEST_F(OrgWarTest, BackingReachesTheCapExactlyAndRefusesInItsOrder) {
  OrgWarSlot s[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 41, 42), OrgSlot(kOrgSlotTime[1], 0, 0),
                     OrgSlot(0, 0, 0)};
  // Side B is one step below both limits: 1,000 more brings the backing to exactly 1,000,000, and
  // one more backer makes 100.
  s[1].sideB.backingTotal = 999000;
  s[1].sideB.backers = 99;
  Slots(s);
  ASSERT_NE(OpenMenu(MenuId_OrgWarMenu), nullptr);
  OrgWarBoard& b = Win_OrgPvp_Board();
  EXPECT_STREQ(b.amountText, "1");
  PressIn(MenuId_OrgWarMenu, 10);
  EXPECT_TRUE(g_orgSent.empty()) << "no side chosen";
  EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWarMenu));
  // Cells count two per slot, side A before side B, so a cell is 2 * slot + side. Slot 0 is entry
  // 1 of the list, which is why the cases change slots[1].
  b.selectedCell = 1;  // slot 0, side B
  struct Case {
    const char* amount;
    std::uint32_t backers;
    std::uint32_t armyLeader;
    const char* line;  // null: sent; "" nothing at all
  };
  // 1,001 would pass the backing limit while 1,000 meets it exactly. With 100 backers already
  // there no more are taken. Leader 42 leads side B itself, so an army under 42 may not back it.
  // An amount of 0 is ignored without a line.
  const Case cases[] = {
      {"0", 0, kOrgMe, ""},
      {"1001", 99, kOrgMe, "backing full"},
      {"1000", 100, kOrgMe, "backers full"},
      {"1000", 99, 42, "own war"},
      {"1000", 99, kOrgMe, nullptr},
  };
  for (const Case& c : cases) {
    Win_Chat_Reset();
    g_orgSent.clear();
    SetText(b.amountText, sizeof b.amountText, c.amount);
    b.slots[1].sideB.backers = c.backers;
    // The leader is changed through the army block, because the check asks whose army the player
    // belongs to and not who the player is. In the other cases the player leads the army.
    StoreLe32(World_GetArmyBlock() + army_block::kLeaderIdAt, c.armyLeader);
    PressIn(MenuId_OrgWarMenu, 10);
    EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWarMenu)) << c.amount;
    if (c.line != nullptr) {
      EXPECT_EQ(LastLine(), c.line) << c.amount;
      EXPECT_TRUE(g_orgSent.empty()) << c.amount;
      continue;
    }
    // Twelve bytes: the slot's time, the leader of the chosen side, and the amount. Sending sets
    // the amount field back to "0", and unlike an offer it does not make the window wait.
    const auto sent = SentOf(kMsgOrgWarRequestC);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), 12u);
    EXPECT_EQ(LoadLe32(sent[0].bytes.data()), kOrgSlotTime[0]);
    EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 4), 42u);
    EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 8), 1000u);
    EXPECT_STREQ(b.amountText, "0");
  }
  // Money below the amount comes first.
  World_SetPlayerMoney(500);
  SetText(b.amountText, sizeof b.amountText, "600");
  PressIn(MenuId_OrgWarMenu, 10);
  EXPECT_EQ(LastLine(), "no money");
}

TEST_F(OrgWarTest, TheListUpdateFollowsTheChosenSideAndSlotOrDropsThem) {
  OrgWarSlot s[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 41, 42), OrgSlot(kOrgSlotTime[1], 51, 0),
                     OrgSlot(0, 0, 0)};
  Slots(s);
  ASSERT_NE(OpenMenu(MenuId_OrgWarMenu), nullptr);
  OrgWarBoard& b = Win_OrgPvp_Board();
  // Cell 2 is slot 1, side A. Swapping the two entries puts leader 51 into slot 0, so following
  // the side means cell 0. Keeping the number 2 would silently back another army.
  b.selectedCell = 2;  // leader 51
  std::swap(s[1], s[2]);
  Slots(s);
  EXPECT_EQ(b.selectedCell, 0) << "the side moved to slot 0, side A";
  // Leader 51 is now in none of the slots. The selection must become -1, so that the player does
  // not back leader 77, who took the place.
  s[1].sideA.side.leaderId = 77;
  Slots(s);
  EXPECT_EQ(b.selectedCell, -1) << "the side is gone";
  Menu_Close(MenuId_OrgWarMenu);
  Run(3);

  // Window 65's slot moved: the selection follows its time; gone: it is dropped, no window closes.
  const OrgWarSlot free3[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 0, 0), OrgSlot(kOrgSlotTime[1], 0, 0),
                               OrgSlot(kOrgSlotTime[2], 0, 0)};
  Slots(free3);
  ASSERT_NE(OpenMenu(MenuId_OrgWar65), nullptr);
  Win_OrgPvp_ClickSlot(0, false);
  // The time chosen as slot 0 now stands in entry 3, so the selection has to become 2.
  const OrgWarSlot moved[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[1], 0, 0), OrgSlot(kOrgSlotTime[2], 0, 0),
                               OrgSlot(kOrgSlotTime[0], 0, 0)};
  Slots(moved);
  EXPECT_EQ(b.selectedSlot, 2);
  const OrgWarSlot gone[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[1], 0, 0), OrgSlot(kOrgSlotTime[2], 0, 0),
                              OrgSlot(0, 0, 0)};
  Slots(gone);
  EXPECT_EQ(b.selectedSlot, -1);
  EXPECT_NE(Menu_Get(MenuId_OrgWar65), nullptr);
  Menu_Close(MenuId_OrgWar65);
  Run(3);

  // Window 66's slot taken by two other armies: back to the NPC, the answer forgotten.
  Slots(free3);
  // Window 66 is reached the way a player gets there, by choosing slot 1 and receiving code 5, so
  // that the board knows which slot the offer was for.
  ASSERT_NE(OpenMenu(MenuId_OrgWar65), nullptr);
  Win_OrgPvp_ClickSlot(1, false);
  State(5);
  ASSERT_NE(Menu_Get(MenuId_OrgWar66), nullptr);
  // A leader id is planted so that the last check can tell that the info was cleared and was not
  // just empty all along.
  b.info.leaderId = 5;
  const OrgWarSlot others[4] = {OrgSlot(0, 0, 0), OrgSlot(kOrgSlotTime[0], 0, 0), OrgSlot(kOrgSlotTime[1], 61, 62),
                                OrgSlot(kOrgSlotTime[2], 0, 0)};
  Slots(others);
  Run(3);
  EXPECT_EQ(Menu_Get(MenuId_OrgWar66), nullptr);
  EXPECT_NE(Menu_Get(MenuId_ShopEntrance), nullptr);
  EXPECT_EQ(+b.info.leaderId, 0u);
}

TEST_F(OrgWarTest, TheAnswerButtonsWaitForAnAnsweringSide) {
  ASSERT_NE(OpenMenu(MenuId_OrgWar66), nullptr);
  EXPECT_FALSE(Win_OrgPvp_ActionsEnabled(MenuId_OrgWar66));
  // The info block begins with the leader id, and the name follows at 4. While the id is 0 no army
  // has answered, so the buttons stay off even though a block of the right length has arrived.
  std::vector<std::uint8_t> info(161, 0);
  Deliver(&Win_OrgPvp_OnInfo, kMsgOrgWarInfo, info);
  EXPECT_FALSE(Win_OrgPvp_ActionsEnabled(MenuId_OrgWar66)) << "leader 0 leaves the buttons";
  StoreLe32(info.data(), 88);
  std::memcpy(info.data() + 4, "Wolves", 6);
  Deliver(&Win_OrgPvp_OnInfo, kMsgOrgWarInfo, info);
  EXPECT_TRUE(Win_OrgPvp_ActionsEnabled(MenuId_OrgWar66));
  // Button 11 turns the answer down: the info is emptied at once and the window goes on taking
  // input, ready for another army's answer.
  PressIn(MenuId_OrgWar66, 11);  // caption 20991
  EXPECT_EQ(SentOf(kMsgOrgWarCommandB).size(), 1u);
  EXPECT_EQ(Win_OrgPvp_Board().info.leaderId, 0u) << "the info box is empty at once";
  EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWar66));
  // The previous press emptied the info, so the same answer is delivered again before button 10
  // can act on it.
  Deliver(&Win_OrgPvp_OnInfo, kMsgOrgWarInfo, info);
  PressIn(MenuId_OrgWar66, 10);  // caption 16
  ASSERT_EQ(SentOf(kMsgOrgWarCommandC).size(), 1u);
  EXPECT_EQ(SentOf(kMsgOrgWarCommandC)[0].bytes, std::vector<std::uint8_t>(4, 0));
  EXPECT_FALSE(Win_OrgPvp_TakesInput(MenuId_OrgWar66)) << "waits for the server";
  // Code 13 ends the waiting but also forgets the answer, so the window takes input while the
  // answer buttons are off again.
  State(13);
  EXPECT_TRUE(Win_OrgPvp_TakesInput(MenuId_OrgWar66));
  EXPECT_FALSE(Win_OrgPvp_ActionsEnabled(MenuId_OrgWar66));
  EXPECT_EQ(Win_OrgPvp_Board().info.leaderId, 0u);
  // Button 12 needs no answer to be present: it sends its command and closes the window.
  PressIn(MenuId_OrgWar66, 12);  // caption 17
  EXPECT_EQ(SentOf(kMsgOrgWarCommandA).size(), 1u);
  Run(3);
  EXPECT_EQ(Menu_Get(MenuId_OrgWar66), nullptr);
}

TEST_F(OrgWarTest, AnAnswerNeedsARecordAndCarriesItsLeader) {
  FreeSlots();
  ASSERT_NE(OpenMenu(MenuId_OrgWar67), nullptr);
  OrgWarBoard& b = Win_OrgPvp_Board();
  // The click in window 67 sends the slot's time to the server, and the records delivered below
  // stand for its reply.
  Win_OrgPvp_ClickSlot(0, true);
  const auto select = SentOf(kMsgOrgWarSelect);
  ASSERT_EQ(select.size(), 1u);
  EXPECT_EQ(LoadLe32(select[0].bytes.data()), kOrgSlotTime[0]);
  // The block is 4 bytes and ten records of 163, which makes 1634. Record 2 starts at 4 + 326 =
  // 330, with a 16-bit number first and the leader id two bytes on. The other records stay zero,
  // and a zero record counts as empty.
  std::vector<std::uint8_t> records(1634, 0);
  StoreLe16(records.data() + 4 + 163 * 2, 12);
  StoreLe32(records.data() + 4 + 163 * 2 + 2, 4242);
  Deliver(&Win_OrgPvp_OnRecords, kMsgOrgWarRecord, records);
  SetText(b.amountText, sizeof b.amountText, "100");
  Win_Chat_Reset();
  b.selectedCell = 1;  // an empty record
  EXPECT_FALSE(Win_OrgPvp67_SendRequestB());
  EXPECT_EQ(LastLine(), "no record");
  b.selectedCell = 2;
  ASSERT_TRUE(Win_OrgPvp67_SendRequestB());
  const auto sent = SentOf(kMsgOrgWarRequestB);
  ASSERT_EQ(sent.size(), 1u);
  // The slot's time, the record's leader and the same 161-byte block as in an offer: 4 + 4 + 161 =
  // 169. The amount lies 19 bytes into that block, behind the leader id and the name.
  ASSERT_EQ(sent[0].bytes.size(), 169u);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data()), kOrgSlotTime[0]);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 4), 4242u);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 8 + 19), 100u);
  EXPECT_EQ(+b.info.amount, 100u) << "the own offer is kept for window 68";
  EXPECT_EQ(+b.info.leaderId, 0u);
}

TEST_F(OrgWarTest, TheRoleChoiceChecksInOrderAndSendsTheCityAndRow) {
  {
    // Five numbers describe one role, so four roles come out as rows 0 to 3. The cases below show
    // that the last two are the merit and the money asked, here 500 and 1000.
    DefTextScope soul("[SoulSet]\ncode=3\nmap_code=5\nrole=11,1,10,500,1000,12,2,10,500,1000,13,3,10,500,1000,"
                      "14,4,10,500,1000\n",
                      "SoulSet.txt");
    Tbl_ApplySoulSetText(soul);
  }
  std::vector<std::uint8_t> list(12, 0);
  StoreLe16(list.data(), 1);
  StoreLe16(list.data() + 2, kOrgCity);
  // The entry starts at 2 with the city, and 16-bit counts per role follow, so the count of role 2
  // is at 2 + 2 + 2 * 2 = 8.
  StoreLe16(list.data() + 2 + 2 + 2 * 2, 49);  // role 2 taken by 49
  Deliver(&Win_OrgWar_OnChoiceList, kMsgOrgChoiceList, list);
  World_SetPlayerMerit(1000);
  // The value at this offset is set to exactly the 10 that the roles ask, and the merit of 1000 is
  // above their 500, so the cases below are decided by job, level and places.
  std::uint8_t* own = reinterpret_cast<std::uint8_t*>(World_GetOwnCharacter());
  StoreLe16(own + 1689, 10);
  ASSERT_NE(OpenMenu(MenuId_OrgChoice), nullptr);
  EXPECT_EQ(Win_OrgChoice_SetCode(), 3);
  EXPECT_EQ(Win_OrgChoice_RowCount(), 4);
  struct Case {
    const char* name;
    std::int32_t job, level, row, taken;
    std::int32_t answer;
  };
  // The first case would fail on job, level and places alike, and the job's line must win. Level
  // 49 is one short of 50. A role with 50 takers is full, and with 49 it still has one place.
  const Case cases[] = {
      {"job group 1 on row 2", 1, 49, 2, 50, 20674},
      {"level 49", 3, 49, 2, 49, 20531},
      {"taken 50", 3, 50, 2, 50, 20675},
      {"taken 49", 3, 50, 2, 49, 0},
      {"job group 1 on row 1", 5, 50, 1, 0, 0},
  };
  for (const Case& c : cases) {
    g_orgSent.clear();
    World_SetPlayerJob(c.job);
    World_SetPlayerLevel(c.level);
    // Word 0 is the count of entries and word 1 the city, so the counts of the roles start at word
    // 2. The city is in entry 0.
    World_GetStateWords()[1 + 1 + c.row] = static_cast<std::uint16_t>(c.taken);
    Win_OrgChoice_SelectRow(c.row);
    PressIn(MenuId_OrgChoice, 31);
    if (c.answer != 0) {
      EXPECT_EQ(LastLine(), Text_GetName(c.answer)) << c.name;
      EXPECT_TRUE(g_orgSent.empty()) << c.name;
      continue;
    }
    const auto sent = SentOf(kMsgOrgChoice);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    // The city id and the row go out as two 16-bit numbers, and the row is the one on screen,
    // counted from 0.
    EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{kOrgCity, 0, static_cast<std::uint8_t>(c.row), 0})) << c.name;
    EXPECT_NE(Menu_Get(MenuId_OrgChoice), nullptr) << "the window stays";
  }
  // Merit, value and money refuse in that order.
  World_SetPlayerJob(3);
  Win_OrgChoice_SelectRow(3);
  // Merit and money are both too low here, and the merit is told first. At exactly 500 the merit
  // is enough, and the money's line appears.
  World_SetPlayerMerit(499);
  World_SetPlayerMoney(0);
  PressIn(MenuId_OrgChoice, 31);
  EXPECT_EQ(LastLine(), "merit low");
  World_SetPlayerMerit(500);
  PressIn(MenuId_OrgChoice, 31);
  EXPECT_EQ(LastLine(), "money low");
  PressIn(MenuId_OrgChoice, 3);
  EXPECT_EQ(Menu_Get(MenuId_OrgChoice), nullptr) << "back goes to the organisation bar";
}

}  // namespace

namespace {

// A role card in bag slot `slot`: valid until `until`, for `city`, of the role's two codes.
void OrgPutRoleCard(std::int32_t slot, std::uint32_t until, std::uint16_t city, std::uint16_t character,
                    std::uint16_t second) {
  CarriedItem* card = World_GetBagSlot(slot);
  ASSERT_NE(card, nullptr);
  // The slot is wiped first, so nothing of the previous case's card stays behind in bytes that are
  // not set below.
  std::memset(card->raw, 0, sizeof card->raw);
  StoreLe16(card->raw, 5054);
  StoreLe16(card->raw + 12, 1);
  StoreLe32(card->raw + 35, until);
  StoreLe16(card->raw + 39, city);
  StoreLe16(card->raw + 41, character);
  StoreLe16(card->raw + 43, second);
}

TEST_F(OrgWarTest, ASecondCardOfTheSameRoleAndCityIsRefused) {
  {
    DefTextScope soul("[SoulSet]\ncode=3\nmap_code=5\nrole=11,1,10,500,1000,12,2,10,500,1000,13,3,10,500,1000,"
                      "14,4,10,500,1000\n",
                      "SoulSet.txt");
    Tbl_ApplySoulSetText(soul);
  }
  // Merit, value, job and level are set so that the role's other checks pass for row 3. What
  // remains to decide a case is the card in the bag.
  World_SetPlayerMerit(1000);
  StoreLe16(reinterpret_cast<std::uint8_t*>(World_GetOwnCharacter()) + 1689, 10);
  World_SetPlayerJob(3);
  World_SetPlayerLevel(50);
  ASSERT_NE(OpenMenu(MenuId_OrgChoice), nullptr);
  // The time is read once for all cases. A margin of an hour on either side keeps the expired and
  // the valid card apart however slowly the test runs.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  const auto city = static_cast<std::uint16_t>(World_GetPlayerCityId());
  struct Case {
    const char* name;
    std::uint32_t until;
    std::uint16_t city, character, second;
    bool withText;
    bool refused;
  };
  // Row 3's role: character 14, second code 4.
  const Case cases[] = {
      {"a valid card of the role and city", now + 3600, city, 14, 4, true, true},
      {"an expired card", now - 3600, city, 14, 4, true, false},
      {"a card of another city", now + 3600, static_cast<std::uint16_t>(city + 1), 14, 4, true, false},
      {"a card of another role", now + 3600, city, 13, 3, true, false},
      {"a card whose second code differs", now + 3600, city, 14, 5, true, false},
      {"without the refusal's text the card is not looked at", now + 3600, city, 14, 4, false, false},
  };
  // Each case differs from the first in one respect: time, city, role codes or the text. All of
  // them have to match for the refusal, and the same card slot is overwritten each time, so there
  // is never a second card to match.
  for (const Case& c : cases) {
    const std::string texts = dir_.Write(
        "TEXT2.TXT", std::string("[name]\nitem=20674,wrong job\n") + (c.withText ? "item=21341,card held\n" : ""));
    // The tables are emptied before loading, or the refusal's text from an earlier case would
    // still be found in the last one, which depends on its absence.
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    OrgPutRoleCard(6, c.until, c.city, c.character, c.second);
    g_orgSent.clear();
    Win_Chat_Reset();
    Win_OrgChoice_SelectRow(3);
    PressIn(MenuId_OrgChoice, 31);
    if (c.refused) {
      EXPECT_EQ(LastLine(), "card held") << c.name;
      EXPECT_TRUE(g_orgSent.empty()) << c.name;
    } else {
      EXPECT_EQ(SentOf(kMsgOrgChoice).size(), 1u) << c.name;
    }
    EXPECT_NE(Menu_Get(MenuId_OrgChoice), nullptr) << c.name << ": the window stays";
  }
}

}  // namespace
