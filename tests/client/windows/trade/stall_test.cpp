// Stalls on the game state: the own lists bound to bag items by id, the publish checks in
// their order, the 3117 layout and its two-second throttle, the edit clamp, the automatic
// stall giving up, and the visit: amounts, the money rules, the 216-byte request, and the
// length and count rules of 4102, 4103, 4104 and 4106.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/settings.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/stall.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"

namespace {

// Runs a stall from both sides: the player's own stall, filled from the bag and published, and a
// visit to another's, filled by a server message and paid with a request. StallFixture resets the
// global stall, shop and assistant state, fixes the clock and routes requests and dropped-message
// lines into two lists. StallPut writes bag items and StallData builds the message a visit starts
// with. Deliver passes such payloads to the handlers, and the tests read the lists, the state
// number (0 none, 1 being set up, 2 running, 3 visiting) and the recorded requests.
constexpr std::int32_t kStallPotion = 1010, kStallSword = 1001;

struct StallSent {
  int code;
  std::vector<std::uint8_t> bytes;
};
std::vector<StallSent> g_stallSent;
std::int32_t RecordStallSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_stallSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}
// One line for each message refused because of its length or count; the tests compare the number
// of lines.
std::vector<std::string> g_stallLog;
void RecordStallLog(const char* line) { g_stallLog.emplace_back(line); }

// Reads by copy because many fields of the stall request, such as the id at 29, are not aligned.
// The offset is not checked.
std::uint32_t StallU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Overwrites the whole record. Writing the same uid again with another count stands for a stack
// that has shrunk, and the stall still recognises it as the same item.
void StallPut(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t uid) {
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 4, &uid, 4);
  std::memcpy(r + 12, &n, 2);
}

// A 4102 payload: the title, the heading and the offered (or wanted) slots {price, item}.
std::vector<std::uint8_t> StallData(const std::vector<std::pair<std::uint32_t, std::uint16_t>>& offered,
                                    std::uint16_t count, bool wanted = false) {
  // The offered slots start at 44 and the wanted ones at 2600, eighteen of 142 bytes each: 44 + 18
  // * 142 = 2600 and 2600 + 2556 = 5156. At most eighteen pairs may be passed, or the writing runs
  // past its part.
  std::vector<std::uint8_t> b(5156, 0);
  std::memcpy(b.data(), "Stall", 5);
  std::memcpy(b.data() + 29, "Owner", 5);
  std::size_t at = wanted ? 2600 : 44;
  // The ids count up from 0x5000, so a request shows which entry each of its records came from.
  std::uint32_t uid = 0x5000;
  for (const auto& [price, code] : offered) {
    // A slot is the price followed by the item record, so code, id and count lie at 0, 4 and 12
    // within the item and four bytes later within the slot.
    std::memcpy(b.data() + at, &price, 4);
    std::memcpy(b.data() + at + 4, &code, 2);
    std::memcpy(b.data() + at + 8, &uid, 4);
    std::memcpy(b.data() + at + 16, &count, 2);
    ++uid;
    at += 142;
  }
  return b;
}

class StallFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    // The clock stands still unless a test advances it, which makes the two-second limit on
    // publishing exact.
    os::headless::SetTick(100000);
    World_SetPlayerForTest(0, 4321);
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(1);
    State_SetServerFlags(1);  // twelve stall slots
    Tbl_ClearItemTable();
    // Type 0x1 marks the sword as an item that does not stack, which the buying list refuses.
    for (const auto& [code, type] : {std::pair{kStallPotion, 0u}, std::pair{kStallSword, 0x1u}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      r.type = type;
      Tbl_PutItemRecord(r);
    }
    Win_Stall_ResetState();
    Win_NpcShop_ClearPickList();
    Assist_Settings() = AssistSettings{};
    g_stallSent.clear();
    g_stallLog.clear();
    Msg_SetRequestSendHook(&RecordStallSend);
    Net_SetWrongLengthSink(&RecordStallLog);
    World_SetPlayerMoney(1000);
  }
  // The hooks are taken out first, so nothing the clean-up does is recorded. The flags and
  // switches set in SetUp are put back as well, since other tests share them.
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    qvtest::StopHudPool();
    Menu_Init();
    Win_Stall_ResetState();
    Win_NpcShop_ClearPickList();
    Tbl_ClearItemTable();
    State_SetServerFlags(0);
    State_FreeAllForTest();
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(0);
  }
  template <class Handler>
  static void Deliver(Handler h, int code, const std::vector<std::uint8_t>& payload) {
    // Holds the message code for as long as the handler runs, as when the message comes from the
    // network.
    NetHandlingScope scope(code);
    h(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  static std::vector<int> Codes() {
    std::vector<int> out;
    for (const StallSent& s : g_stallSent) out.push_back(s.code);
    return out;
  }
};

TEST_F(StallFixture, EntriesFollowTheirItemsThroughTheBagByTheirIds) {
  StallPut(3, kStallPotion, 5, 0x1003);
  ASSERT_TRUE(Win_Stall_AddBagItem(3));
  // A reference to the global list, so it shows the result of each rebuild without being fetched
  // again.
  StallList& sell = Win_Stall_List(0);
  sell.entries[0].price = 10;
  // Moved to another slot: the entry follows with its price.
  std::memcpy(World_GetBagSlot(7)->raw, World_GetBagSlot(3)->raw, sizeof(CarriedItem));
  // The old slot is cleared, so the id 0x1003 is found in one place only.
  std::memset(World_GetBagSlot(3)->raw, 0, sizeof(CarriedItem));
  Win_Stall_RebuildList(0);
  ASSERT_EQ(sell.count, 1);
  // An entry points at the bag slot itself, so a rebuild has to redirect it when the item moves.
  EXPECT_EQ(sell.entries[0].item, World_GetBagSlot(7));
  EXPECT_EQ(sell.entries[0].price, 10u);
  // Five potions at 10 each.
  EXPECT_EQ(sell.total, 50u);
  // Fewer left than offered: the quantity follows the count.
  StallPut(7, kStallPotion, 2, 0x1003);
  Win_Stall_RebuildList(0);
  EXPECT_EQ(sell.entries[0].quantity, 2u);
  // Gone from the bag: gone from the stall.
  std::memset(World_GetBagSlot(7)->raw, 0, sizeof(CarriedItem));
  Win_Stall_RebuildList(0);
  EXPECT_EQ(sell.count, 0);
}

TEST_F(StallFixture, AddingRefusesTwinsBuyingUnstackablesAndANineteenthEntry) {
  chattest::TextTable texts({{20334, "twice"}, {5000254, "no stack"}});
  StallPut(0, kStallPotion, 5, 0x1000);
  ASSERT_TRUE(Win_Stall_AddBagItem(0));
  EXPECT_FALSE(Win_Stall_AddBagItem(0));
  EXPECT_EQ(chattest::Texts().back(), "twice");
  // Mode 1 adds to the buying list and mode 0 to the selling list.
  Win_Stall_SetMode(1);
  StallPut(1, kStallSword, 1, 0x1001);
  EXPECT_FALSE(Win_Stall_AddBagItem(1));
  EXPECT_EQ(chattest::Texts().back(), "no stack");
  Win_Stall_SetMode(0);
  // Eighteen entries even with more stall slots: the 19th is not taken (silently).
  StallList& sell = Win_Stall_List(0);
  // The count alone is raised to the limit of 18, which is enough to make the next add fail.
  sell.count = kStallPlaces;
  StallPut(2, kStallPotion, 5, 0x1002);
  const std::size_t lines = chattest::Texts().size();
  EXPECT_FALSE(Win_Stall_AddBagItem(2));
  EXPECT_EQ(chattest::Texts().size(), lines);
}

TEST_F(StallFixture, PublishChecksRefuseInTheirOrderAndSendNothing) {
  chattest::TextTable texts({{20343, "empty"},
                             {20341, "no price"},
                             {20640, "sell total"},
                             {20140, "money cap"},
                             {5000252, "buy quantity"},
                             {5000258, "buy money"}});
  // The rows follow the order of the checks. Five potions at 300,000,001 come to 1,500,000,005 and
  // pass the total's limit; at 300,000,000 the total is allowed, but with 500,000,001 coins it
  // makes 2,000,000,001. The quantity of 10000 would also cost more than the 1000 coins, yet the
  // quantity is reported first. In the last row 11 * 100 = 1100 is above 1000.
  struct Case {
    const char* name;
    std::uint32_t sellPrice, buyPrice, buyQuantity, money;
    bool sell, buy;
    const char* text;
  } cases[] = {
      {"both lists empty", 0, 0, 0, 1000, false, false, "empty"},
      {"a sell price of 0", 0, 0, 0, 1000, true, false, "no price"},
      {"a sell total of 1,500,000,001", 300000001, 0, 0, 0, true, false, "sell total"},
      {"money plus the sell total above 2,000,000,000", 300000000, 0, 0, 500000001, true, false, "money cap"},
      {"a buy quantity of 10000", 0, 1, 10000, 1000, false, true, "buy quantity"},
      {"a buy total above the money", 0, 11, 100, 1000, false, true, "buy money"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties both lists, so a case is judged by its own entries alone.
    Win_Stall_ResetState();
    World_SetPlayerMoney(c.money);
    if (c.sell) {
      StallPut(0, kStallPotion, 5, 0x1000);
      Win_Stall_SetMode(0);
      ASSERT_TRUE(Win_Stall_AddBagItem(0));
      Win_Stall_List(0).entries[0].price = c.sellPrice;
    }
    if (c.buy) {
      StallPut(1, kStallPotion, 5, 0x1001);
      Win_Stall_SetMode(1);
      ASSERT_TRUE(Win_Stall_AddBagItem(1));
      // Price and quantity are set directly in the entry, past the clamping of the edit fields, so
      // that values out of range reach the publish checks.
      Win_Stall_List(1).entries[0].price = c.buyPrice;
      Win_Stall_List(1).entries[0].quantity = c.buyQuantity;
    }
    g_stallSent.clear();
    EXPECT_FALSE(Win_Stall_Publish());
    EXPECT_TRUE(g_stallSent.empty());
    EXPECT_EQ(chattest::Texts().back(), c.text);
  }
}

TEST_F(StallFixture, PublishSendsTheStallOnceWithinTwoSeconds) {
  StallPut(0, kStallPotion, 5, 0x1000);
  // Nine bytes, so the terminator is copied along with the eight characters.
  std::memcpy(Win_Stall_Title(), "My stall", 9);
  ASSERT_TRUE(Win_Stall_AddBagItem(0));
  Win_Stall_List(0).entries[0].price = 10;
  ASSERT_TRUE(Win_Stall_Publish());
  ASSERT_EQ(Codes(), std::vector<int>{kMsgStallSetup});
  const std::vector<std::uint8_t>& b = g_stallSent[0].bytes;
  // 29 bytes of title, eighteen sell records of 16 bytes (id 8, price 4, quantity 4) and their
  // count at 29 + 288 = 317, then eighteen buy records from 321 and their count at 609.
  ASSERT_EQ(b.size(), 613u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "My stall");
  EXPECT_EQ(StallU32(b, 29), 0x1000u);  // the item id
  EXPECT_EQ(StallU32(b, 37), 10u);      // price
  EXPECT_EQ(StallU32(b, 41), 5u);       // quantity
  EXPECT_EQ(StallU32(b, 317), 1u);
  EXPECT_EQ(StallU32(b, 609), 0u);
  EXPECT_EQ(Win_Stall_GetState(), 2);
  // At once again (the stall closed and set up anew): nothing goes out.
  g_stallSent.clear();
  // The clock has not moved, so the limit refuses it although the list is in order; exactly 2000
  // ms later it is let through.
  EXPECT_FALSE(Win_Stall_Publish());
  EXPECT_TRUE(g_stallSent.empty());
  os::headless::Advance(2000);
  EXPECT_TRUE(Win_Stall_Publish());
}

// The number is held between 0 and the maximum and the text is written anew from the result. That
// is why "012" turns into "12" although its value was allowed, and an empty field with -4 shows
// "0".
TEST_F(StallFixture, EditClampTakesTheCapAndRewritesTheText) {
  struct Case {
    const char* typed;
    // 64 bits, because ten typed digits such as 9999999999 do not fit into 32.
    std::int64_t value, maximum;
    std::int32_t result;
    const char* shown;
  } cases[] = {{"9999999999", 9999999999LL, kStallPriceCap, 1500000000, "1500000000"},
               {"012", 12, 100, 12, "12"},
               {"5", 5, 3, 3, "3"},
               {"7", 7, 10, 7, "7"},
               {"", -4, 10, 0, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TradeAmount edit;
    std::snprintf(edit.text, sizeof edit.text, "%s", c.typed);
    EXPECT_EQ(Win_Stall_ClampEditNumber(&edit, c.value, c.maximum), c.result);
    EXPECT_STREQ(edit.text, c.shown);
  }
  EXPECT_EQ(Win_Stall_ClampEditNumber(nullptr, 5, 10), 0);
}

TEST_F(StallFixture, AutomaticStallGivesUpAfterTwoFailingStepsAndSwitchesItselfOff) {
  // Both the option bit 0x200000 and autoStallOn are set, so the automatic stall counts as
  // switched on.
  Assist_Settings().optionWord = 0x200000;
  Assist_Settings().autoStallOn = 1;
  // The call opens the stall and then fails to publish it. One failure leaves it open and switched
  // on; the second closes it and clears the option bit.
  Win_Stall_AutoOpen();  // nothing listed: the first failure
  EXPECT_EQ(Win_Stall_GetState(), 1);
  EXPECT_NE(ClientStateFlags & kStallStateFlag, 0u);
  EXPECT_EQ(Assist_Settings().optionWord & 0x200000u, 0x200000u);
  Win_Stall_AutoOpen();
  EXPECT_EQ(Win_Stall_GetState(), 0);
  EXPECT_EQ(ClientStateFlags & kStallStateFlag, 0u);
  EXPECT_EQ(Assist_Settings().optionWord & 0x200000u, 0u);
  // No setup request appears between them, because an empty list does not pass the publish checks.
  EXPECT_EQ(Codes(), (std::vector<int>{kMsgStallOpen, kMsgStallClose}));
}

TEST_F(StallFixture, VisitAmountsStayWithinTheItemsCountAndTheMoneyDecides) {
  chattest::TextTable texts({{20038, "short"}});
  Win_Stall_SetMode(0);
  Win_Stall_SetVisitState();
  // Two entries of three potions each, at 10 and 5 coins, with the ids 0x5000 and 0x5001.
  Deliver(MsgStallData, kMsgStallData, StallData({{10, kStallPotion}, {5, kStallPotion}}, 3));
  BagPickList& pick = Win_NpcShop_PickList();
  ASSERT_EQ(pick.count, 2);
  EXPECT_STREQ(Win_StallBuy_Title(), "Stall");
  EXPECT_STREQ(Win_StallBuy_Heading(), "Owner");
  // The toggle switches between no piece and one piece; larger amounts come from
  // Win_StallBuy_Step.
  Win_StallBuy_Toggle(0);
  EXPECT_EQ(pick.entries[0].amount, 1);
  Win_StallBuy_Toggle(0);
  EXPECT_EQ(pick.entries[0].amount, 0);
  for (int i = 0; i < 5; ++i) Win_StallBuy_Step(1, 1);
  EXPECT_EQ(pick.entries[1].amount, 3);  // the stall holds three
  Win_StallBuy_Step(0, 2);
  // 2 * 10 + 3 * 5 = 35, the sum on which the two money checks below turn: 34 is refused and 35 is
  // enough.
  EXPECT_EQ(Win_StallBuy_Total(), 2u * 10 + 3u * 5);
  // One coin short: refused, the amounts kept.
  World_SetPlayerMoney(34);
  EXPECT_FALSE(Win_StallBuy_Confirm());
  EXPECT_EQ(chattest::Texts().back(), "short");
  EXPECT_EQ(pick.entries[1].amount, 3);
  // Exactly the money: the 216-byte request, one record per entry in order.
  World_SetPlayerMoney(35);
  ASSERT_TRUE(Win_StallBuy_Confirm());
  ASSERT_EQ(Codes(), std::vector<int>{kMsgStallBuyA});
  const std::vector<std::uint8_t>& b = g_stallSent[0].bytes;
  // Eighteen records of twelve bytes, an eight-byte id and a four-byte amount. Offset 32 is the
  // amount of the third record, which has no entry and stays 0.
  ASSERT_EQ(b.size(), 216u);
  EXPECT_EQ(StallU32(b, 0), 0x5000u);
  EXPECT_EQ(StallU32(b, 8), 2u);
  EXPECT_EQ(StallU32(b, 12), 0x5001u);
  EXPECT_EQ(StallU32(b, 20), 3u);
  EXPECT_EQ(StallU32(b, 32), 0u);
  // A purchase that was sent clears the amounts, while a refused one keeps them.
  EXPECT_EQ(pick.entries[0].amount, 0);
}

TEST_F(StallFixture, StallDataWhileTheOwnStallRunsFillsBothRunningLists) {
  StallPut(0, kStallPotion, 5, 0x1000);
  ASSERT_TRUE(Win_Stall_AddBagItem(0));
  Win_Stall_List(0).entries[0].price = 10;
  ASSERT_TRUE(Win_Stall_Publish());
  std::vector<std::uint8_t> m = StallData({{10, kStallPotion}}, 5);
  const std::vector<std::uint8_t> wanted = StallData({{3, kStallPotion}, {4, kStallPotion}}, 9, true);
  // Takes only the wanted half of the second payload, so one message carries an offered item and
  // two wanted ones.
  std::copy(wanted.begin() + 2600, wanted.end(), m.begin() + 2600);
  Deliver(MsgStallData, kMsgStallData, m);
  EXPECT_EQ(Win_NpcShop_PickList().count, 1);
  EXPECT_EQ(Win_StallView_WantedCount(), 2);
  // Prices are numbered through both lists: 0 to 17 are the offered places and the wanted ones
  // start at 18, so this is the second wanted item.
  EXPECT_EQ(Win_StallBuy_Price(kStallPlaces + 1), 4u);
}

TEST_F(StallFixture, StallMessagesOfTheWrongSizeOrCountChangeNothing) {
  chattest::TextTable texts({{20352, "%s bought %s x%d"}, {20339, "closed"}});
  Win_Stall_SetVisitState();
  std::vector<std::uint8_t> data = StallData({{10, kStallPotion}}, 3);
  // One byte too many is enough for the whole message to be dropped, however good its contents
  // are.
  data.push_back(0);
  Deliver(MsgStallData, kMsgStallData, data);
  EXPECT_EQ(Win_NpcShop_PickList().count, 0);
  Deliver(MsgStallClosed, kMsgStallClosed, std::vector<std::uint8_t>(5, 0));
  // The closing notice must be exactly four bytes, so with five the visit goes on in state 3.
  EXPECT_EQ(Win_Stall_GetState(), 3);
  Deliver(MsgObjectEmote, kMsgObjectEmote, std::vector<std::uint8_t>(32, 0));
  EXPECT_EQ(g_stallLog.size(), 3u);

  // 4104: a count outside 0..18 or a short record is dropped; the entries of a good one are
  // lines with their texts terminated, unknown items skipped.
  std::vector<std::uint8_t> entries(542, 0);
  std::memcpy(entries.data(), "Buyer", 5);
  const std::int32_t count = 2;
  // The buyer's name takes the first 15 bytes and the count follows. Entries of 29 bytes start at
  // 19: code, amount and a text of 21 bytes. Eighteen of them end at 541, where the last byte of
  // the 542 lies.
  std::memcpy(entries.data() + 15, &count, 4);
  const std::uint32_t known = kStallPotion, unknown = 4444, amount = 7;
  std::memcpy(entries.data() + 19, &known, 4);
  std::memcpy(entries.data() + 23, &amount, 4);
  std::memset(entries.data() + 27, 'x', 21);  // no terminator in the field
  // Item 4444 has no record and gives no line. Its first byte follows the unterminated text
  // directly and is not 0, so a text read beyond its 21 bytes would show extra characters.
  std::memcpy(entries.data() + 48, &unknown, 4);
  entries[541] = 1;
  const std::size_t before = chattest::Texts().size();
  Deliver(MsgStallEntries, kMsgStallEntries, entries);
  ASSERT_EQ(chattest::Texts().size(), before + 1);
  EXPECT_EQ(chattest::Texts().back(), "Buyer bought " + std::string(21, 'x') + " x7");
  // One above the eighteen entries the message has room for; it is dropped before any entry
  // becomes a line.
  const std::int32_t tooMany = 19;
  std::memcpy(entries.data() + 15, &tooMany, 4);
  Deliver(MsgStallEntries, kMsgStallEntries, entries);
  Deliver(MsgStallEntries, kMsgStallEntries, std::vector<std::uint8_t>(entries.begin(), entries.begin() + 541));
  EXPECT_EQ(chattest::Texts().size(), before + 1);
  // Three from the messages above, one for the count of 19 and one for the 541 bytes.
  EXPECT_EQ(g_stallLog.size(), 5u);

  // The closing notice ends the visit.
  Deliver(MsgStallClosed, kMsgStallClosed, std::vector<std::uint8_t>(4, 0));
  EXPECT_EQ(Win_Stall_GetState(), 0);
  EXPECT_EQ(ClientStateFlags & kStallStateFlag, 0u);
  EXPECT_EQ(chattest::Texts().back(), "closed");
}

TEST_F(StallFixture, AFullStallsEighteenEntriesAreEachALine) {
  chattest::TextTable texts({{20352, "%s bought %s x%d"}});
  std::vector<std::uint8_t> entries(542, 0);
  std::memcpy(entries.data(), "Buyer", 5);
  const std::int32_t count = 18;
  std::memcpy(entries.data() + 15, &count, 4);
  // The amounts run from 1 to 18, so each line tells which entry it came from. The last entry
  // starts at 19 + 29 * 17 = 512 and ends right before byte 541.
  for (std::uint32_t i = 0; i < 18; ++i) {
    std::uint8_t* e = entries.data() + 19 + 29 * i;
    const std::uint32_t code = kStallPotion, amount = i + 1;
    std::memcpy(e, &code, 4);
    std::memcpy(e + 4, &amount, 4);
    std::memcpy(e + 8, "potion", 6);
  }
  entries[541] = 1;
  const std::size_t before = chattest::Texts().size();
  Deliver(MsgStallEntries, kMsgStallEntries, entries);
  ASSERT_EQ(chattest::Texts().size(), before + 18);
  EXPECT_EQ(chattest::Texts()[before], "Buyer bought potion x1");
  EXPECT_EQ(chattest::Texts().back(), "Buyer bought potion x18") << "the last entry, just before the kind byte";
}

TEST_F(StallFixture, TheServerClosingTheAutomaticStallKeepsTheOwnListsForItsNextOpening) {
  chattest::TextTable texts({{20339, "closed"}});
  StallPut(0, kStallPotion, 5, 0x1000);
  std::memcpy(Win_Stall_Title(), "My stall", 9);
  ASSERT_TRUE(Win_Stall_AddBagItem(0));
  Win_Stall_List(0).entries[0].price = 10;
  Assist_Settings().optionWord = 0x200000;
  Assist_Settings().autoStallOn = 1;
  // With a priced item in the list and a title set, a single call goes from closed to running,
  // state 2.
  Win_Stall_AutoOpen();  // opens and publishes
  ASSERT_EQ(Win_Stall_GetState(), 2);
  // Gives the total a value other than 0, so the check after the closing shows that it was reset.
  Win_Stall_AddFirstTotal(30);
  Deliver(MsgStallData, kMsgStallData, StallData({{10, kStallPotion}}, 5));
  ASSERT_EQ(Win_NpcShop_PickList().count, 1);

  // The closing clears what belongs to the finished stall, its copies, title and totals, but not
  // the list the player put together.
  Deliver(MsgStallClosed, kMsgStallClosed, std::vector<std::uint8_t>(4, 0));
  EXPECT_EQ(Win_Stall_GetState(), 0);
  EXPECT_EQ(Win_Stall_List(0).count, 1) << "the sell list stays";
  EXPECT_EQ(Win_Stall_List(0).entries[0].price, 10u);
  EXPECT_EQ(Win_NpcShop_PickList().count, 0) << "the stall copies go";
  EXPECT_STREQ(Win_StallBuy_Title(), "");
  EXPECT_EQ(Win_Stall_FirstTotal(), 0u);

  // The next steps open the same stall again instead of failing and switching off.
  os::headless::Advance(3000);
  g_stallSent.clear();
  Win_Stall_AutoOpen();
  EXPECT_EQ(Win_Stall_GetState(), 2);
  EXPECT_EQ(Codes(), (std::vector<int>{kMsgStallOpen, kMsgStallSetup}));
  // The option bit is still set: a closing by the server does not count as a failure of the
  // automatic stall.
  EXPECT_EQ(Assist_Settings().optionWord & 0x200000u, 0x200000u);
}

}  // namespace
