// The bag pick list, the NPC shop's lists and handlers, the exchange cart's checks and the
// player trade's offer rules on the game state: fills and totals, the request layouts, the
// refusals, the length rules of the handlers and the clamps of the server's counts.

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/exchange_cart.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/player_trade.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/errors.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"

namespace {

// SetUp assigns each number its prices and type bits. The timed one has type 0x2 and the bound one
// bit 31, which the sell and trade rules look at.
constexpr std::int32_t kShopPotion = 1010, kShopSword = 1001, kShopTimed = 1030, kShopMaterial = 500,
                       kShopBound = 1040;

std::vector<std::pair<int, std::vector<std::uint8_t>>> g_shopSent;
// Keeps a copy of each payload, because the sender's buffer need not outlive the call.
std::int32_t RecordShopSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_shopSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}
// Collects what the wrong-length sink reports. Tests compare the number of lines to tell a message
// dropped for its length from one refused for its content.
std::vector<std::string> g_shopLog;
void RecordShopLog(const char* line) { g_shopLog.emplace_back(line); }

// Clears the slot and then writes the fields by offset: code at 0, id at 4, count at 12 and expiry
// at 64. These must follow the layout of the carried item record. Putting an item in a used slot
// replaces it completely.
void ShopPut(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t uid, std::int32_t expiry = 0) {
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 4, &uid, 4);
  std::memcpy(r + 12, &n, 2);
  std::memcpy(r + 64, &expiry, 4);
}

class NpcShopFixture : public ::testing::Test {
 protected:
  // The pick list, the cart and the trade offers each have their own reset, and the client flags
  // are a global; all of them are put back here, so a test does not depend on the ones before it.
  void SetUp() override {
    State_FreeAllForTest();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    World_SetPlayerForTest(0, 4321);
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(1);
    Tbl_ClearItemTable();
    struct Row {
      std::int32_t code, cost, sell;
      std::uint32_t type;
    };
    // The columns are code, cost, sell price and type. Cost is used when the player buys and the
    // sell price when the player sells, so the potion has different values (30 and 7) to show a
    // mix-up.
    for (const Row& row : {Row{kShopPotion, 30, 7, 0}, Row{kShopSword, 1, 1, 0x1},
                           Row{kShopTimed, 5, 5, 0x2}, Row{kShopMaterial, 0, 0, 0},
                           Row{kShopBound, 1, 1, 0x80000000u}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(row.code);
      r.cost = row.cost;
      r.sell = row.sell;
      r.type = row.type;
      Tbl_PutItemRecord(r);
    }
    Win_NpcShop_ResetState();
    Win_NpcShop_ResetCart();
    Win_Trade_ResetState();
    g_shopSent.clear();
    g_shopLog.clear();
    Msg_SetRequestSendHook(&RecordShopSend);
    Net_SetWrongLengthSink(&RecordShopLog);
  }
  // Both hooks are removed first, so nothing during the shutdown below is recorded by them.
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    qvtest::StopHudPool();
    Menu_Init();
    Win_NpcShop_ResetState();
    Win_NpcShop_ResetCart();
    Win_Trade_ResetState();
    Tbl_ClearItemTable();
    State_FreeAllForTest();
    ClientStateFlags = 0;
    Plat_SuppressMessageBoxes(0);
  }
  // Dispatches a message to a handler as the dispatcher does (its drops are logged).
  template <class Handler>
  static void Deliver(Handler h, int code, const std::vector<std::uint8_t>& payload) {
    // The scope object stays alive while the handler runs and holds the message code for that
    // time. The handler gets the vector's size as its length, so a test makes a wrong length
    // simply by sizing the vector.
    NetHandlingScope scope(code);
    h(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
};

// Bag slots 3 and 10 become entries 0 and 1, so an entry's index is not its bag slot; the record
// pointer leads back to it. Clearing the selection sets the amounts to 0 and keeps the entries,
// their records and the rate.
TEST_F(NpcShopFixture, PickListFillsInSlotOrderAndSelectionClearingKeepsTheRest) {
  ShopPut(3, kShopPotion, 5, 0x1003);
  ShopPut(10, kShopSword, 1, 0x1010);
  Win_NpcShop_PickSellable(100);
  BagPickList& list = Win_NpcShop_PickList();
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.entries[0].record, World_GetBagSlot(3));
  EXPECT_EQ(list.entries[1].record, World_GetBagSlot(10));
  EXPECT_EQ(list.entries[0].available, 5);
  list.entries[0].amount = 3;
  Win_NpcShop_ClearPickSelection();
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.rate, 100);
  EXPECT_EQ(list.entries[0].amount, 0);
  EXPECT_EQ(list.entries[1].record, World_GetBagSlot(10));
}

// Each entry is worth sell price * amount * rate / 100, rounded down: 1 * 1 * 150 / 100 gives 1.
// In the last case the product before the division is 139,986,000,000,000, far beyond 32 bits.
TEST_F(NpcShopFixture, PickedTotalMultipliesInSixtyFourBitsAndRoundsEachEntryDown) {
  struct Case {
    const char* name;
    std::int32_t item, rate, amount;
    std::int64_t total;
  } cases[] = {{"rate 100, price 7 x 3", kShopPotion, 100, 3, 21},
               {"rate 150, price 1 x 1 rounds 1.5 down", kShopSword, 150, 1, 1},
               {"a large stack does not wrap", kShopPotion, 2000000000, 9999, 7LL * 9999 * 2000000000 / 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses slot 0 and fills the list again, so entry 0 is the case's item and the
    // total has no other part.
    ShopPut(0, c.item, 9999, 0x1000);
    Win_NpcShop_PickSellable(c.rate);
    Win_NpcShop_PickList().entries[0].amount = c.amount;
    EXPECT_EQ(Win_NpcShop_PickedTotal(), c.total);
  }
}

TEST_F(NpcShopFixture, TimedItemsSellOnlyOnceTheirTimeRanOut) {
  // An hour in the past keeps the result clear of the clock moving while the test runs.
  const auto past = static_cast<std::int32_t>(std::time(nullptr) - 3600);
  // An expiry of -1 counts as not expired, so this item stays out of the sell list. The one whose
  // time has passed is listed, which is the reverse of what one might expect.
  ShopPut(0, kShopTimed, 1, 0x1000, -1);
  ShopPut(1, kShopTimed, 1, 0x1001, past);
  EXPECT_EQ(Win_NpcShop_ItemNotExpired(World_GetBagSlot(0)), 1);
  EXPECT_EQ(Win_NpcShop_ItemNotExpired(World_GetBagSlot(1)), 0);
  Win_NpcShop_PickSellable(100);
  ASSERT_EQ(Win_NpcShop_PickList().count, 1);
  EXPECT_EQ(Win_NpcShop_PickList().entries[0].record, World_GetBagSlot(1));
}

// The request has a fixed size of 2408 bytes: shop number at 0, entry count at 4, then entries of
// 12 bytes from 8 on. Each begins with the amount and then the id, so the second entry has them at
// 20 and 24. The potion that was not chosen still takes its place, with amount 0.
TEST_F(NpcShopFixture, SellRequestListsUnchosenEntriesWithAmountZero) {
  ShopPut(0, kShopPotion, 5, 0x1000);
  ShopPut(4, kShopSword, 1, 0x1004);
  Win_NpcShop_PickSellable(100);
  Win_NpcShop_PickList().entries[1].amount = 1;
  ASSERT_EQ(Win_NpcShop_SendPickedList(3), 1);
  ASSERT_EQ(g_shopSent.size(), 1u);
  const auto& [code, b] = g_shopSent[0];
  EXPECT_EQ(code, kMsgSell);
  ASSERT_EQ(b.size(), 2408u);
  std::int32_t shop = 0, count = 0, first = -1, second = 0;
  std::uint32_t uid = 0;
  std::memcpy(&shop, b.data(), 4);
  std::memcpy(&count, b.data() + 4, 4);
  std::memcpy(&first, b.data() + 8, 4);
  std::memcpy(&second, b.data() + 20, 4);
  std::memcpy(&uid, b.data() + 24, 4);
  EXPECT_EQ(shop, 3);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(uid, 0x1004u);
}

// Sets a price below one unit first: 1 * 1 * 30 / 100 rounds to 0 and is raised to 1, so goods are
// never free through rounding. The second half goes to the exact limit of a deal and one piece
// beyond it.
TEST_F(NpcShopFixture, BuyTotalIsAtLeastOneAndTheDealKeepsTheCaps) {
  ShopBuyList list{};
  list.entries[0].item = kShopSword;
  list.rate = 30;
  Win_NpcShop_LoadBuyList(list);
  // The list is handed out as const, so the test casts that away to choose amounts as the window
  // would. The reference stays in use after the second load, because loading replaces the contents
  // and not the list.
  ShopBuyList& goods = const_cast<ShopBuyList&>(Win_NpcShop_ItemList());
  goods.entries[0].amount = 1;
  EXPECT_EQ(Win_NpcShop_BuyTotal(), 1);  // cost 1 at 30 % is 0.3: one piece still costs 1

  list.entries[0].item = kShopPotion;
  list.rate = 100;
  Win_NpcShop_LoadBuyList(list);
  goods.entries[0].amount = 50000000;  // 30 x 50,000,000 = 1,500,000,000 exactly
  // The money equals the first total exactly, so that deal must pass with nothing left over.
  World_SetPlayerMoney(1500000000);
  Win_NpcShop_OnDeal();
  ASSERT_EQ(g_shopSent.size(), 1u);
  EXPECT_EQ(g_shopSent[0].first, kMsgBuy);
  EXPECT_EQ(g_shopSent[0].second.size(), 164u);

  // One more piece makes 1,500,000,030. No second request may go out, so the number sent stays at
  // 1.
  goods.entries[0].amount = 50000001;
  Win_NpcShop_OnDeal();
  EXPECT_EQ(g_shopSent.size(), 1u);  // above 1,500,000,000: refused
}

TEST_F(NpcShopFixture, ShopListWithFortyOneGoodsOrTheWrongLengthChangesNothing) {
  // The message has 174 bytes: the goods count as 16 bits at 4, up to 40 item numbers of 4 bytes
  // from 6, the buy rate at 166 and the sell rate at 170. The rates stand at fixed places however
  // few goods are listed.
  std::vector<std::uint8_t> m(174, 0);
  const std::int16_t three = 3;
  std::memcpy(m.data() + 4, &three, 2);
  for (int i = 0; i < 3; ++i) {
    const std::int32_t item = i == 0 ? kShopPotion : kShopSword;
    std::memcpy(m.data() + 6 + 4 * i, &item, 4);
  }
  const std::int32_t rate = 100;
  std::memcpy(m.data() + 166, &rate, 4);
  Deliver(&MsgShopList, kMsgShopList, m);
  EXPECT_EQ(Win_NpcShop_ItemList().count, 3);
  // This copy has the right length but says 41 goods, one more than the 40 places before the
  // rates. It is refused without a log line.
  std::vector<std::uint8_t> fortyOne = m;
  const std::int16_t many = 41;
  std::memcpy(fortyOne.data() + 4, &many, 2);
  Deliver(&MsgShopList, kMsgShopList, fortyOne);
  // One byte short, so the length check catches it. This accounts for the single line in the log,
  // while the three goods of the first message stay as they were.
  std::vector<std::uint8_t> shorter(m.begin(), m.end() - 1);
  Deliver(&MsgShopList, kMsgShopList, shorter);
  EXPECT_EQ(Win_NpcShop_ItemList().count, 3);
  EXPECT_EQ(g_shopLog.size(), 1u);  // the short one is logged
}

TEST_F(NpcShopFixture, MoneyUpdateChecksItsLengthBeforeReading) {
  World_SetPlayerMoney(5);
  // With every byte 0xFF, reading the short message would have changed the money at once; it must
  // still be 5.
  Deliver(&MsgMoneyUpdate, kMsgMoneyUpdate, std::vector<std::uint8_t>(11, 0xFF));
  EXPECT_EQ(World_GetPlayerMoney(), 5u);
  std::vector<std::uint8_t> m(12, 0);
  const std::int32_t money = 940, bank = 7;
  std::memcpy(m.data() + 4, &money, 4);
  std::memcpy(m.data() + 8, &bank, 4);
  // The same handler is delivered under the second message code here, so the code must not change
  // how it reads the money at 4 and the bank money at 8.
  Deliver(&MsgMoneyUpdate, kMsgMoneyUpdateB, m);
  EXPECT_EQ(World_GetPlayerMoney(), 940u);
  EXPECT_EQ(World_GetPlayerBankMoney(), 7);
}

// ---- the exchange cart ----

TEST_F(NpcShopFixture, CartNeedsAreSummedPerMaterialAndLevel) {
  ShopCart& cart = Win_NpcShop_Cart();
  cart.offerCount = 2;
  // Two offers, each bought twice and each needing 3 of the same material at level 0, give one
  // need of 2 * 2 * 3 = 12 and not two separate needs of 6.
  for (int e = 0; e < 2; ++e) {
    cart.offers[e].item = kShopSword;
    cart.offers[e].materialCount = 1;
    cart.offers[e].materials[0] = {kShopMaterial, 0, 3};
    cart.offers[e].amount = 2;
  }
  CartNeed needs[4];
  ASSERT_EQ(Win_NpcShop_CartNeeds(needs, 4), 1);
  EXPECT_EQ(needs[0].count, 12);
  // Eleven pieces are one too few. Adding a single piece in another slot reaches 12, so the check
  // must add up all stacks.
  ShopPut(0, kShopMaterial, 11, 0x1000);
  EXPECT_EQ(Win_NpcShop_HasMaterials(kShopMaterial, 0, 12), 0);
  ShopPut(1, kShopMaterial, 1, 0x1001);
  EXPECT_EQ(Win_NpcShop_HasMaterials(kShopMaterial, 0, 12), 1);
}

// The counts in the cart come from the server and are brought into range when read: offers to 0 to
// 40 and materials to 0 to 9. Code that loops over the cart should use these functions and not the
// raw fields.
TEST_F(NpcShopFixture, CartCountsFromTheServerAreClampedAndTheTotalDoesNotWrap) {
  ShopCart& cart = Win_NpcShop_Cart();
  cart.offerCount = 41;
  cart.offers[0].materialCount = 10;
  EXPECT_EQ(Win_NpcShop_CartOfferCount(), 40);
  EXPECT_EQ(Win_NpcShop_CartMaterialCount(cart.offers[0]), 9);
  cart.offerCount = -5;
  EXPECT_EQ(Win_NpcShop_CartOfferCount(), 0);
  cart.offerCount = 40;
  for (CartOffer& o : cart.offers) {
    o.price = 0x7FFFFFFF;
    o.amount = 9999;
  }
  // The true total is 858,907,559,454,120. Its low 32 bits are 4,294,567,336, slightly less than
  // the money set below, so a 32-bit total would look affordable.
  EXPECT_EQ(Win_NpcShop_CartTotal(), 40LL * 9999 * 0x7FFFFFFF);
  World_SetPlayerMoney(0xFFFFFFFFu);
  ShopPut(0, kShopPotion, 1, 0x1000);
  Win_NpcShop_OnCartBuy();
  EXPECT_TRUE(g_shopSent.empty());  // a wrapped 32-bit total would have passed the money check
}

TEST_F(NpcShopFixture, CartMessageOfTheWrongLengthIsDroppedWithALogLine) {
  // All bytes are 1, so a handler that read the message anyway would leave an offer count other
  // than 0. Neither the cart nor the shop window may change.
  Deliver(&MsgShopCartResult, kMsgShopCartResult, std::vector<std::uint8_t>(5767, 1));
  EXPECT_EQ(Win_NpcShop_Cart().offerCount, 0);
  EXPECT_EQ(Menu_Get(MenuId_NpcShop), nullptr);
  EXPECT_EQ(g_shopLog.size(), 1u);
}

// ---- player trade ----

TEST_F(NpcShopFixture, TradeMessagesOfTheWrongLengthAreDropped) {
  // The handlers share one signature, so a table can run them all. Each case has a length its
  // handler does not accept.
  struct Case {
    const char* name;
    int (*handler)(const std::uint8_t*, int, int, const MessageHeader*);
    int code;
    std::size_t length;
  } cases[] = {{"4033 of 1633", &MsgTradeStart, kMsgTradeStart, 1633},
               {"4035 of 2491", &MsgTradePartnerOffer, kMsgTradePartnerOffer, 2491},
               {"a short 4037", &MsgTradeDone, kMsgTradeDone, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for every case, so the expected single line belongs to this message and not to the
    // one before.
    g_shopLog.clear();
    Deliver(c.handler, c.code, std::vector<std::uint8_t>(c.length, 0));
    EXPECT_EQ(g_shopLog.size(), 1u);
    EXPECT_EQ(Menu_Get(MenuId_TradeOwn), nullptr);
  }
}

TEST_F(NpcShopFixture, BusyAnswerToATradeRequestNeedsTheRequesterId) {
  // An open shop window is what makes the player busy, so the request is answered without asking.
  // The array is static and thus stays valid for as long as the window is open.
  static std::int32_t shop[3] = {0, 0, 3};
  ASSERT_NE(Menu_Open(MenuId_NpcShop, shop), nullptr);
  // The requester's id occupies bytes 8 to 11, so an 8-byte message ends just before it. Without
  // an id there is nobody to answer, and nothing may be sent.
  Deliver(&MsgTradeRequested, kMsgTradeRequested, std::vector<std::uint8_t>(8, 0));
  EXPECT_TRUE(g_shopSent.empty());
  std::vector<std::uint8_t> record(1634, 0);
  const std::int32_t id = 77;
  std::memcpy(record.data() + 8, &id, 4);
  Deliver(&MsgTradeRequested, kMsgTradeRequested, record);
  // The refusal names the requester first and then the busy mark, each as 32 bits.
  ASSERT_EQ(g_shopSent.size(), 1u);
  EXPECT_EQ(g_shopSent[0].first, kMsgTradeRefuse);
  std::int32_t partner = 0, busy = 0;
  std::memcpy(&partner, g_shopSent[0].second.data(), 4);
  std::memcpy(&busy, g_shopSent[0].second.data() + 4, 4);
  EXPECT_EQ(partner, 77);
  EXPECT_EQ(busy, 1);
}

// Every place holds a refused item with a ten-letter name. The result counts all refused places,
// while the line keeps to its 40 bytes and ends with a complete name, so the count must not be
// taken as the number of names shown.
TEST_F(NpcShopFixture, RefusedNamesLineHoldsWholeNamesWithinItsRoom) {
  for (std::int32_t p = 0; p < kTradePlaces; ++p) {
    CarriedItem* c = Win_Trade_OwnOffer(p);
    const std::uint16_t code = kShopBound, count = 1;  // bit 31 of its type: refused
    std::memcpy(c->raw, &code, 2);
    std::memcpy(c->raw + 12, &count, 2);
    std::memcpy(c->raw + 14, "ABCDEFGHIJ", 10);
  }
  // Forty bytes include the terminator, so the text itself can have at most 39 characters.
  char line[40];
  EXPECT_EQ(Win_Trade_RefusedNames(line, sizeof line), kTradePlaces);
  EXPECT_LT(std::strlen(line), sizeof line);
  EXPECT_EQ(std::string(line).back(), 'J');  // no name cut in half
}

TEST_F(NpcShopFixture, TheShopListsBuyRatePricesTheGoodsAndItsSellRateTheBagItems) {
  // The potion must be in the bag before the message is delivered, because the handler fills the
  // pick list from the bag as well as loading the goods.
  ShopPut(2, kShopPotion, 4, 0x1002);
  std::vector<std::uint8_t> m(174, 0);
  const std::int16_t one = 1;
  std::memcpy(m.data() + 4, &one, 2);
  const std::int32_t item = kShopPotion, buyRate = 150, sellRate = 40;
  std::memcpy(m.data() + 6, &item, 4);
  std::memcpy(m.data() + 166, &buyRate, 4);
  std::memcpy(m.data() + 170, &sellRate, 4);
  Deliver(&MsgShopList, kMsgShopList, m);
  EXPECT_EQ(Win_NpcShop_ItemList().rate, 150);
  EXPECT_EQ(Win_NpcShop_PickList().rate, 40);
  // Buying two potions of cost 30 at 150 %; selling three of price 7 at 40 %.
  const_cast<ShopBuyList&>(Win_NpcShop_ItemList()).entries[0].amount = 2;
  // 2 * 30 * 150 / 100 = 90. With the sell rate of 40 by mistake it would be 24.
  EXPECT_EQ(Win_NpcShop_BuyTotal(), 90);
  ASSERT_EQ(Win_NpcShop_PickList().count, 1);
  Win_NpcShop_PickList().entries[0].amount = 3;
  EXPECT_EQ(Win_NpcShop_PickedTotal(), 8);  // 21 x 40 / 100, rounded down
}

// Item 999 has no record in the item table but is both in the bag and in the server's list. It
// must not be sold, and it must not shift the goods after it.
TEST_F(NpcShopFixture, ItemNumbersMissingFromTheItemTableAreNeitherGoodsNorPicked) {
  constexpr std::int32_t kNoRecord = 999;
  ShopPut(1, kNoRecord, 3, 0x0999);
  ShopPut(2, kShopPotion, 4, 0x1002);
  std::vector<std::uint8_t> m(174, 0);
  const std::int16_t three = 3;
  std::memcpy(m.data() + 4, &three, 2);
  const std::int32_t goods[3] = {kShopPotion, kNoRecord, kShopSword};
  std::memcpy(m.data() + 6, goods, sizeof goods);
  const std::int32_t rate = 100;
  std::memcpy(m.data() + 166, &rate, 4);
  std::memcpy(m.data() + 170, &rate, 4);
  Deliver(&MsgShopList, kMsgShopList, m);
  // The count is the number of known goods and not the last used index. Here it is 2 while the
  // sword stands at index 2, so a loop that stops at the count would miss it. The unknown entry
  // keeps its number but has a maximum of 0, so none of it can be bought.
  const ShopBuyList& list = Win_NpcShop_ItemList();
  EXPECT_EQ(list.count, 2) << "999 is not counted as goods";
  EXPECT_EQ(list.entries[1].item, kNoRecord) << "entries keep the server's positions";
  EXPECT_EQ(list.entries[1].maximum, 0);
  EXPECT_EQ(list.entries[2].maximum, 9999);
  // Both ways of filling the pick list must leave out the unknown number, so the same check runs
  // after each of them.
  struct Case {
    const char* name;
    void (*fill)();
  } cases[] = {{"sellable", [] { Win_NpcShop_PickSellable(100); }},
               {"by class", [] { Win_NpcShop_PickByClass(0xFF); }}};
  for (const Case& c : cases) {
    c.fill();
    const BagPickList& pick = Win_NpcShop_PickList();
    for (std::int32_t i = 0; i < pick.count; ++i) EXPECT_NE(pick.entries[i].item, kNoRecord) << c.name;
  }
  // Fills the list again with the sell rule, since the loop above ended with the class rule. The
  // bag holds two items and the potion alone is listed.
  Win_NpcShop_PickSellable(100);
  ASSERT_EQ(Win_NpcShop_PickList().count, 1);
  EXPECT_EQ(Win_NpcShop_PickList().entries[0].item, kShopPotion);
}

}  // namespace
