// The auction window (menu 22) and the shortcut window (menu 23) on the client's object pool:
// opening sends its three requests, pages follow the category list, buying and cancelling ask
// first and send the offer's category and entry, the sell panel's checks stop at the first
// failing one with its chat line, the warehouse takes out and withdraws within its money, and
// every shortcut command closes the shortcut window.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/forms/auction_forms.h"
#include "client/forms/auction_store.h"
#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_questions.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/eight_gates_state.h"
#include "client/world/game_state_access.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/errors.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

// Requests in the order they were sent. It lives at file scope because the send hook is a plain
// function and cannot reach the fixture; SetUp empties it before each test.
std::vector<AuctionRequest> g_windowSent;
void WindowRecordSend(const AuctionRequest& r) { g_windowSent.push_back(r); }

// Filters the recorded requests by code and keeps their order. The result holds copies, so a
// caller's list stays as it was when later presses record more requests.
std::vector<AuctionRequest> WindowSentWith(std::int32_t code) {
  std::vector<AuctionRequest> out;
  for (const AuctionRequest& r : g_windowSent)
    if (r.code == code) out.push_back(r);
  return out;
}

// The record starts zeroed and the copy stops one byte short of the name field, so even a name
// that fills the field keeps its terminating zero.
AuctionItem WindowOffer(std::uint32_t id, const char* name, std::uint32_t price = 100) {
  AuctionItem a{};
  a.entryId = id;
  std::strncpy(a.name, name, sizeof a.name - 1);
  a.price = price;
  return a;
}

// Plays the server: it hands a reply to the form listeners directly, with a header built to match.
// Code and size are narrowed to 16 bits, so a payload must stay below 65536 bytes.
void WindowDeliver(std::int32_t code, const std::vector<std::uint8_t>& payload) {
  const MessageHeader h{static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(payload.size()), 0, 0, 0};
  Form_ListenerHandler(payload.data(), static_cast<int>(payload.size()), 0, &h);
}

// Builds a 4185 reply: 14 bytes of header with the record count at byte 4 and the category at byte
// 10, then n records with consecutive entry numbers. WindowPage(1, 100, 3) lists offers 100, 101
// and 102 in category 1.
std::vector<std::uint8_t> WindowPage(std::uint32_t category, std::uint32_t first, std::uint32_t n) {
  std::vector<std::uint8_t> b(14, 0);
  StoreLe16(b.data() + 2, 1);
  StoreLe16(b.data() + 4, static_cast<std::uint16_t>(n));
  StoreLe32(b.data() + 10, category);
  for (std::uint32_t k = 0; k < n; ++k) {
    const AuctionItem a = WindowOffer(first + k, "potion");
    const auto* p = reinterpret_cast<const std::uint8_t*>(&a);
    // The record's bytes go into the payload just as they lie in memory, so the struct's layout
    // serves as the message layout.
    b.insert(b.end(), p, p + sizeof a);
  }
  return b;
}

// Reads the chat ring from its oldest row and joins wrapped rows again, so a message shown over
// two rows comes back as one string and tests can compare whole messages in order.
std::vector<std::string> WindowChat() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::vector<std::string> out;
  for (std::int32_t k = 0; k < r.count; ++k) {
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    // A row with index 0 starts a message. The test for an empty list covers a ring whose oldest
    // row is a continuation, where back() would otherwise be called on an empty vector.
    if (line.lineIndex == 0 || out.empty()) out.emplace_back();
    out.back() += line.text;
  }
  return out;
}

class AuctionWindowFixture : public ::testing::Test {
 protected:
  // The shared state of earlier tests is wiped first. The send hook goes in before a test can open
  // a window, so the opening requests are recorded too, and the object pool is started before the
  // menus are set up.
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Auction_ResetStore();
    World_ResetEightGates();
    // Flag 1 is the mode for these tests unless one sets another value; the sell test relies on it
    // for its points limit.
    State_SetServerFlags(1);
    // Each message number gets its own short word, so the chat expectations show which message was
    // printed and in what order.
    const std::string texts =
        dir_.Write("TEXT.TXT",
                   "[name]\nitem=21228,NoItem\nitem=21229,NoPrice\nitem=21231,NoFee\nitem=21263,TooDear\n"
                   "item=21296,BagFull\nitem=20140,TooRich\nitem=21283,Kept\nitem=21278,Bought\n"
                   "item=21346,Buy %u %s?\nitem=21266,Buy %u points %s?\nitem=5005084,TooLow\nitem=5005085,Shut\n"
                   "item=20555,NoKey\nitem=5000409,UseKey?\n")
            .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Win_Chat_GetRing() = ChatLineRing{};
    g_windowSent.clear();
    Auction_SetSendHook(&WindowRecordSend);
    Plat_SuppressMessageBoxes(1);
    Obj_FreePool();
    // A fatal failure here makes the test framework skip the test body, while TearDown still runs.
    ASSERT_TRUE(qvtest::StartHudPool(4096));
    Menu_Init();
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  // The forms are destroyed while their pool still exists. The send hook is removed only after
  // that, so a request sent while a form closes would still land in the recorder.
  void TearDown() override {
    Form_DestroyAll();
    Form_ClearQuestion();
    Net_Disconnect();
    qvtest::StopHudPool();
    Plat_SuppressMessageBoxes(0);
    Auction_SetSendHook(nullptr);
    Auction_ResetStore();
    Text_ResetTables();
    State_SetServerFlags(0);
    State_FreeAllForTest();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // Opens the window and runs four frames before looking for the form. The result is null when no
  // form came up, which is why callers assert on it before using the panel.
  hForm_AuctionCustom* Open() {
    Menu_Open(MenuId_Auction, nullptr);
    Frames(4);
    hForm_Auction* a = Form_GetAuction();
    return a != nullptr ? a->panel() : nullptr;
  }
  // The pending form question answered as the player would.
  static void Answer(std::intptr_t button, std::intptr_t number) {
    // A fatal assertion inside a helper leaves only the helper, so after a missing question the
    // test itself goes on and fails at its later checks as well.
    hObject* pending = Form_PendingQuestion();
    ASSERT_NE(pending, nullptr);
    // The question is cleared before the answer is delivered, so a new question asked by the form
    // while it handles the answer is not wiped out.
    Form_ClearQuestion();
    pending->OnMessage(nullptr, kFormQuestionAnswer, button, number);
  }
  // Sends the form the same message a button click would, without going through the mouse. The
  // last argument tells the mouse buttons apart: 1 is the first button, and the warehouse test
  // passes 0 for the second.
  static void Press(hObject* form, std::int32_t id, std::intptr_t first = 1) {
    form->OnMessage(nullptr, kFormButton, id, first);
  }
  // Writes an item straight into the live bag slot, over whatever was there, and returns the slot
  // itself and not a copy.
  static CarriedItem* PutBag(std::int32_t slot, std::uint16_t code, std::uint16_t count) {
    CarriedItem* item = World_GetBagSlot(slot);
    std::memset(item, 0, sizeof *item);
    StoreLe16(item->raw, code);
    StoreLe16(item->raw + carried::kCount, count);
    // The eight id bytes become 0x10 to 0x17. Read as a little-endian number, the first four give
    // 0x13121110, the value the sell test looks for in its request.
    for (int k = 0; k < 8; ++k) item->raw[carried::kIdLow + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(0x10 + k);
    return item;
  }
  qvtest::TempDir dir_;
};

using AuctionWindow = AuctionWindowFixture;
using AuctionSell = AuctionWindowFixture;
using AuctionWarehouse = AuctionWindowFixture;
using ShortcutWindow = AuctionWindowFixture;

TEST_F(AuctionWindow, OpeningSendsOpenMallOpenAndTheFirstCategory) {
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  // Only the first three requests are pinned by position; more may follow without failing the
  // test.
  ASSERT_GE(g_windowSent.size(), 3u);
  EXPECT_EQ(g_windowSent[0].code, 4182);
  EXPECT_EQ(g_windowSent[0].bytes, std::vector<std::uint8_t>(8, 0));
  EXPECT_EQ(g_windowSent[1].code, 3219);
  EXPECT_EQ(g_windowSent[2].code, 4184);
  // The category stands at byte 8 of the 4184 request, and the window starts on category 1.
  EXPECT_EQ(LoadLe32(g_windowSent[2].bytes.data() + 8), 1u);
  // Esc and right clicks do not close the auction; its close button does.
  Form_GetAuction()->OnCloseKey();
  Frames(3);
  EXPECT_NE(Menu_Get(MenuId_Auction), nullptr);
  Press(Form_GetAuction(), kAuctionClose);
  // The close is checked after several frames and not straight after the press, which leaves the
  // window time to go away.
  Frames(10);
  EXPECT_EQ(Menu_Get(MenuId_Auction), nullptr);
  EXPECT_EQ(Form_GetAuction(), nullptr);
  // A closed window must also have taken its listener off the list, or a later reply would be
  // passed to a form that no longer exists.
  EXPECT_EQ(Form_ListenerCount(), 0);
}

TEST_F(AuctionWindow, PagesFollowTheCategoryList) {
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  struct Case {
    std::uint32_t offers;
    std::int32_t lastPage;
  };
  // Pages count from 0 with eight rows each, and the last page is the number of offers divided by
  // 8, rounded down: 9 / 8 = 1 and 17 / 8 = 2. Exactly 8 offers also give 1, so a full first page
  // is followed by an empty one. The falling counts show that each reply replaces the list.
  for (const Case c : {Case{9, 1}, Case{17, 2}, Case{8, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.offers);
    WindowDeliver(4185, WindowPage(1, 100, c.offers));
    panel->RefreshRows();
    EXPECT_EQ(panel->lastPage(), c.lastPage);
  }
  WindowDeliver(4185, WindowPage(1, 100, 17));
  panel->RefreshRows();
  for (int k = 0; k < 4; ++k) Press(panel, kAuctionPage + 1);
  EXPECT_EQ(panel->page(), 2);  // the next-page button on the last page keeps it
  // Page 2 starts at offer 16, so row 0 shows 100 + 16 = 116. That is the seventeenth and last
  // offer, so row 1 must be blank with entry 0. The unary plus makes a plain value, so the macro
  // does not bind a reference to the record's field.
  EXPECT_EQ(+panel->row(0)->record.entryId, 116u);
  EXPECT_EQ(+panel->row(1)->record.entryId, 0u);
  Press(panel, kAuctionPage);
  // One page back starts at offer 8, which is 100 + 8 = 108.
  EXPECT_EQ(+panel->row(0)->record.entryId, 108u);
  // A reply too short for its count changes nothing.
  std::vector<std::uint8_t> shortPage = WindowPage(1, 500, 2);
  // The header still announces two records but the last one lacks a byte. The whole reply has to
  // be dropped, not just the broken record, so the list keeps its 17 offers.
  shortPage.pop_back();
  WindowDeliver(4185, shortPage);
  EXPECT_EQ(Auction_Store().lists[1].size(), 17u);
}

TEST_F(AuctionWindow, BuyAsksAndSendsTheOffersCategoryAndEntry) {
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  WindowDeliver(4185, WindowPage(1, 100, 9));
  panel->RefreshRows();
  Press(panel, kAuctionAction);  // nothing selected: nothing asked
  EXPECT_EQ(Form_PendingQuestion(), nullptr);
  // A click on a row stores its offer in the shared selection, which the action buttons then work
  // on. Row 2 of the first page is entry 100 + 2 = 102.
  Press(panel->row(2), 0);
  EXPECT_EQ(+Auction_Selection().entryId, 102u);
  Press(panel, kAuctionAction + 1);  // kept in the favourites
  Press(panel, kAuctionAction);
  // The question belongs to the panel, so the answer goes back to it, and nothing is sent until
  // that answer arrives.
  ASSERT_EQ(Form_PendingQuestion(), panel);
  Answer(kFormAccepted, 0);
  const auto buys = WindowSentWith(4186);
  ASSERT_EQ(buys.size(), 1u);
  // The buy request has a fixed length of 59 bytes, with the category at byte 0 and the entry
  // number at byte 4.
  EXPECT_EQ(buys[0].bytes.size(), 59u);
  EXPECT_EQ(LoadLe32(buys[0].bytes.data()), 1u);
  EXPECT_EQ(LoadLe32(buys[0].bytes.data() + 4), 102u);
  // Result 4 drops the offer from the category and the favourites.
  std::vector<std::uint8_t> bought(13, 0);
  // The reply names the offer by its entry number at byte 4 and has the result at byte 12; the
  // bytes between and before stay zero.
  StoreLe32(bought.data() + 4, 102);
  bought[12] = 4;
  WindowDeliver(4187, bought);
  EXPECT_TRUE(Auction_Store().lists[kAuctionFavourites].empty());
  // One of the nine offers is gone, and the same reply also emptied the favourites, which held
  // only that offer.
  EXPECT_EQ(Auction_Store().lists[1].size(), 8u);
  EXPECT_EQ(WindowChat(), (std::vector<std::string>{"Kept", "Bought"}));
}

TEST_F(AuctionWindow, SwitchingTabsClearsSelectionAndHidesTheKeywordBox) {
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  WindowDeliver(4185, WindowPage(1, 100, 3));
  panel->RefreshRows();
  Press(panel->row(0), 0);
  // The third action button brings up the keyword box, so there is something for the tab change to
  // hide.
  Press(panel, kAuctionAction + 2);
  EXPECT_TRUE(panel->findKey()->shown());
  // Stands in for the tab strip's own message. Tab 5 lists the player's sales, so choosing it has
  // to send request 4191 as well as reset the selection and the page.
  Form_GetAuction()->OnMessage(nullptr, kFormTabChosen, 5, 0);
  EXPECT_FALSE(panel->findKey()->shown());
  EXPECT_EQ(+Auction_Selection().entryId, 0u);
  EXPECT_EQ(panel->page(), 0);
  EXPECT_EQ(WindowSentWith(4191).size(), 1u);  // my sales asked
  // Cancelling an own sale asks, then sends the category and entry.
  std::vector<std::uint8_t> sales(10, 0);
  StoreLe16(sales.data() + 2, 1);
  StoreLe16(sales.data() + 4, 1);
  // Each own sale is preceded by its category in four bytes, unlike a category page, which names
  // one category for all its records.
  std::vector<std::uint8_t> entry(4, 0);
  StoreLe32(entry.data(), 3);
  const AuctionItem own = WindowOffer(301, "sword");
  entry.insert(entry.end(), reinterpret_cast<const std::uint8_t*>(&own), reinterpret_cast<const std::uint8_t*>(&own) + sizeof own);
  sales.insert(sales.end(), entry.begin(), entry.end());
  WindowDeliver(4192, sales);
  Press(panel->row(0), 0);
  // The same button that buys on a category tab cancels here, so what it asks and sends depends on
  // the open tab.
  Press(panel, kAuctionAction);
  Answer(kFormAccepted, 0);
  const auto cancels = WindowSentWith(4193);
  ASSERT_EQ(cancels.size(), 1u);
  // The category must be the 3 that came with the sale, not the category that was open before. It
  // stands at byte 8 and the entry at byte 12, eight bytes later than in the buy request.
  EXPECT_EQ(LoadLe32(cancels[0].bytes.data() + 8), 3u);
  EXPECT_EQ(LoadLe32(cancels[0].bytes.data() + 12), 301u);
}

TEST_F(AuctionSell, ChecksStopAtTheFirstFailingOneAndASaleIsSentWhole) {
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  hForm_ItemSellInfo* sell = panel->sellPanel();
  World_SetPlayerMoney(100000);
  PutBag(4, 1010, 5);
  // Nothing has been put up for sale yet, so this press yields the first chat line, NoItem.
  Press(sell, kAuctionSellButton);
  Press(sell, kAuctionDuration3);  // no item: the option stays
  EXPECT_EQ(sell->option(), kAuctionDuration1);
  // A stack asks its count; a refused count question clears the item.
  Press(panel->warehousePanel(), kAuctionBagCell + 4);
  // The item is already in the panel while its count question is open; refusing the question takes
  // it out again.
  ASSERT_NE(sell->item(), nullptr);
  Answer(kFormRefused, 0);
  EXPECT_EQ(sell->item(), nullptr);
  Press(panel->warehousePanel(), kAuctionBagCell + 4);
  Answer(kFormAccepted, 3);
  // Three of the stack of five are put up.
  EXPECT_EQ(sell->count(), 3);
  Press(sell, kAuctionDuration3);
  // A price of 0 counts as no price at all and gives NoPrice, although an item and a count are
  // set.
  sell->priceBox()->SetText("0");
  Press(sell, kAuctionSellButton);
  sell->priceBox()->SetText("999999999999");  // points mode: above 200000
  Press(sell, kAuctionSellButton);
  // The price of 100 passes the earlier checks, so with 10 in money only the fee is left to fail.
  World_SetPlayerMoney(10);
  sell->priceBox()->SetText("100");
  Press(sell, kAuctionSellButton);
  // Four failing presses give exactly four lines, one each, which shows that a press stops at its
  // first failing check.
  EXPECT_EQ(WindowChat(), (std::vector<std::string>{"NoItem", "NoPrice", "TooDear", "NoFee"}));
  EXPECT_TRUE(WindowSentWith(4188).empty());
  // Only the money changes here. Item, count and price survived the refused presses, so the next
  // press gets as far as the question.
  World_SetPlayerMoney(100000);
  Press(sell, kAuctionSellButton);
  Answer(kFormAccepted, 0);
  const auto sales = WindowSentWith(4188);
  ASSERT_EQ(sales.size(), 1u);
  const std::vector<std::uint8_t>& b = sales[0].bytes;
  // The request carries the price at byte 59, the bag slot at 90, the low half of the item's id at
  // 94 and the count at 102. That count is the 3 that was chosen, not the 5 in the bag.
  ASSERT_EQ(b.size(), 290u);
  EXPECT_EQ(b[8], 3);
  EXPECT_EQ(LoadLe32(b.data() + 59), 100u);
  EXPECT_EQ(LoadLe32(b.data() + 90), 4u);
  EXPECT_EQ(LoadLe32(b.data() + 94), 0x13121110u);
  EXPECT_EQ(LoadLe16(b.data() + 102), 3);
}

TEST_F(AuctionWarehouse, SecondClicksTakeOutAndWithdrawalsStayWithinTheMoney) {
  // The mode is changed before the window opens, so the window is built for it.
  State_SetServerFlags(0);
  hForm_AuctionCustom* panel = Open();
  ASSERT_NE(panel, nullptr);
  hForm_MyCarry* carry = panel->warehousePanel();
  std::vector<std::uint8_t> w(10, 0);
  // The 4183 reply holds the money at byte 4 and the number of stored items at byte 8; the records
  // follow from byte 10.
  StoreLe32(w.data() + 4, 500);
  StoreLe16(w.data() + 8, 1);
  const AuctionItem stored = WindowOffer(901, "sword");
  w.insert(w.end(), reinterpret_cast<const std::uint8_t*>(&stored), reinterpret_cast<const std::uint8_t*>(&stored) + sizeof stored);
  WindowDeliver(4183, w);
  EXPECT_EQ(Auction_Store().warehouseMoney, 500u);
  Press(carry, kAuctionWarehouseCell, 1);  // a first-button click does nothing
  EXPECT_TRUE(WindowSentWith(4190).empty());
  Press(carry, kAuctionWarehouseCell + 1, 0);  // an empty cell
  EXPECT_TRUE(WindowSentWith(4190).empty());
  Press(carry, kAuctionWarehouseCell, 0);
  const auto takes = WindowSentWith(4190);
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(LoadLe32(takes[0].bytes.data() + 8), 901u);
  // A full bag refuses.
  for (std::int32_t s = 0; s < State_GetBagSlots(World_GetOwnCharacter()); ++s) PutBag(s, 1010, 1);
  // No reply to the first request was delivered, so the cell still holds entry 901. Only the full
  // bag can stop this press, and it adds the BagFull line.
  Press(carry, kAuctionWarehouseCell, 0);
  EXPECT_EQ(WindowSentWith(4190).size(), 1u);
  // Withdrawals: more than the warehouse holds sends nothing; past the money cap neither.
  Press(carry, kAuctionWithdraw);
  // 600 is more than the 500 stored. This refusal is silent: the chat check at the end finds no
  // line for it.
  Answer(kFormAccepted, 600);
  EXPECT_TRUE(WindowSentWith(4195).empty());
  // 1999999800 + 300 = 2000000100 would pass the cap. The 300 is within the 500 stored, so the cap
  // is the only reason to refuse, and it is reported as TooRich.
  World_SetPlayerMoney(1999999800);
  Press(carry, kAuctionWithdraw);
  Answer(kFormAccepted, 300);
  EXPECT_TRUE(WindowSentWith(4195).empty());
  World_SetPlayerMoney(0);
  Press(carry, kAuctionWithdraw);
  Answer(kFormAccepted, 300);
  const auto withdrawals = WindowSentWith(4195);
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(LoadLe32(withdrawals[0].bytes.data() + 8), 300u);
  EXPECT_EQ(WindowChat(), (std::vector<std::string>{"BagFull", "TooRich"}));
}

TEST_F(ShortcutWindow, EveryCommandClosesItAndTheButtonsFollowTheMode) {
  // All ten commands run in both modes, including those that have no button in the current one.
  for (const std::uint32_t flags : {0u, 1u}) {
    State_SetServerFlags(static_cast<std::int32_t>(flags));
    for (std::int32_t command = 0; command <= 9; ++command) {
      SCOPED_TRACE(command);
      // The window is opened anew for each command because the command before has closed it.
      Menu_Open(MenuId_AuctionGuide, nullptr);
      Frames(3);
      auto* guide = dynamic_cast<hForm_AuctionGuide*>(Form_Find(Menu_Get(MenuId_AuctionGuide)));
      ASSERT_NE(guide, nullptr);
      ASSERT_NE(guide->button(0), nullptr);
      // With flags 0 the list starts at command 2 and has no tenth button; with flags 1 it starts
      // at command 0 and has all ten.
      EXPECT_EQ(guide->button(0)->id, flags != 0 ? 0 : 2);
      EXPECT_EQ(guide->button(9) != nullptr, flags != 0);
      Form_AuctionGuideCommand(command);
      Frames(10);
      EXPECT_EQ(Menu_Get(MenuId_AuctionGuide), nullptr);
      // Windows opened by a command are closed before the next one. Command 1 toggles the auction,
      // so one left open would change what the command does in the second round.
      Menu_Close(MenuId_Auction);
      Menu_Close(18);  // command 3's statue shop, with its item window
      Menu_Close(MenuId_EquipItem);
      Frames(10);
    }
  }
}

TEST_F(ShortcutWindow, ItsWindowHoldsBothRowsOfButtons) {
  SceneObject* w = static_cast<SceneObject*>(Menu_Open(MenuId_AuctionGuide, nullptr));
  ASSERT_NE(w, nullptr);
  Frames(3);
  // The last buttons stand at (142, 5) and (6, 41) .. (142, 41), 32 x 32 pictures: the window
  // reaches at least to (174, 73), so their clicks and drawing fall inside it.
  EXPECT_GE(w->collideX2 - w->collideX1, 174);
  EXPECT_GE(w->collideY2 - w->collideY1, 73);
  Menu_Close(MenuId_AuctionGuide);
  Frames(3);
}

TEST_F(ShortcutWindow, ShortcutOpensTheAuctionAndTheEightGatesCheckAsks) {
  // The command is called directly, with no shortcut window open, and works all the same.
  Form_AuctionGuideCommand(1);
  Frames(4);
  EXPECT_NE(Form_GetAuction(), nullptr);
  Form_AuctionGuideCommand(1);  // toggles it shut
  Frames(10);
  EXPECT_EQ(Menu_Get(MenuId_Auction), nullptr);
  World_SetPlayerLevel(139);
  Form_AuctionGuideCommand(5);
  // The level is still 139 for the second call, yet the answer changes from TooLow to Shut, so the
  // flag is looked at before the level.
  World_SetEightGatesFlag(1);
  Form_AuctionGuideCommand(5);
  EXPECT_EQ(WindowChat(), (std::vector<std::string>{"TooLow", "Shut"}));
}

}  // namespace
