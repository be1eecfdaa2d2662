// The auction store and its messages: every request byte for byte, every reply decoded and
// refused when short or miscounted, and what each reply does to the cached lists (insert or
// update, first pages, removal everywhere, the owner check), with the result lines the player
// reads in the chat.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/forms/auction_store.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "tests/support/test_env.h"

namespace {

// Exercises the auction code in stages: encoders are compared with expected bytes, payloads built
// by the helpers go through the decoders, and reply structs go to the Auction_Apply functions,
// which change the lists in Auction_Store(). Most apply tests build their structs by hand, so a
// decoding fault does not hide an applying one. Store, character name, server id, texts and chat
// are shared by the process, so SetUp puts them in a known state before each test. Offers made
// here are zero apart from id, name and price, and the name is cut so that a terminator remains.
AuctionItem StoreOffer(std::uint32_t id, const char* name, std::uint32_t price = 100) {
  AuctionItem a{};
  a.entryId = id;
  std::strncpy(a.name, name, sizeof a.name - 1);
  a.price = price;
  return a;
}

// Writes the low byte first: 0x04030201 becomes 1, 2, 3, 4. The vector must already reach at +
// width, because indexing does not grow it.
void StorePut(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The record's layout in memory serves as its form in the payload, so moving or resizing a field
// of AuctionItem changes every payload built from it.
std::vector<std::uint8_t> StoreBytes(const AuctionItem& a) {
  std::vector<std::uint8_t> b(sizeof a);
  std::memcpy(b.data(), &a, sizeof a);
  return b;
}

// The header is 14 bytes: first-page flag at 2, record count at 4, category at 10, the rest zero.
// The records follow without gaps. The count is taken from the list, so a test gets a miscounted
// payload by shortening the length it passes.
std::vector<std::uint8_t> StorePagePayload(std::uint16_t first, std::uint32_t category, const std::vector<AuctionItem>& items) {
  std::vector<std::uint8_t> b(14, 0);
  StorePut(b, 2, first, 2);
  StorePut(b, 4, static_cast<std::uint32_t>(items.size()), 2);
  StorePut(b, 10, category, 4);
  for (const AuctionItem& a : items) {
    const auto e = StoreBytes(a);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

// Here the header is 10 bytes and has no category. Each record carries its own four-byte category
// in front instead, since one sales page can mix categories.
std::vector<std::uint8_t> StoreSalesPayload(std::uint16_t first, const std::vector<std::pair<std::uint32_t, AuctionItem>>& sales) {
  std::vector<std::uint8_t> b(10, 0);
  StorePut(b, 2, first, 2);
  StorePut(b, 4, static_cast<std::uint32_t>(sales.size()), 2);
  for (const auto& [category, a] : sales) {
    std::vector<std::uint8_t> c(4, 0);
    StorePut(c, 0, category, 4);
    b.insert(b.end(), c.begin(), c.end());
    const auto e = StoreBytes(a);
    b.insert(b.end(), e.begin(), e.end());
  }
  return b;
}

std::vector<std::uint32_t> StoreIds(std::int32_t list) {
  std::vector<std::uint32_t> out;
  // The unary plus yields a plain value, so push_back binds to a temporary and not to the field
  // inside the record.
  for (const AuctionItem& a : Auction_Store().lists[list]) out.push_back(+a.entryId);
  return out;
}

// Walks the ring from its oldest row, wrapping at kChatRows, and joins continuation rows to the
// message they belong to, so a wrapped text compares as one string.
std::vector<std::string> StoreChat() {
  const ChatLineRing& r = Win_Chat_GetRing();
  std::vector<std::string> out;
  for (std::int32_t k = 0; k < r.count; ++k) {
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    if (line.lineIndex == 0 || out.empty()) out.emplace_back();
    out.back() += line.text;
  }
  return out;
}

// The send hook is a plain function pointer and can carry no state of its own, so the recorder
// writes to a global that SetUp empties.
std::vector<AuctionRequest> g_storeSent;
void StoreRecordSend(const AuctionRequest& r) { g_storeSent.push_back(r); }

class AuctionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Auction_ResetStore();
    State_SetServerFlags(0);
    // Name and server id together form the owner that the owner check compares; each test starts
    // as Alpha on server 3.
    SetName("Alpha");
    Login_SetServerId(3);
    // Result texts sit at a base number plus the result code: selling from 21268, buying from
    // 21274. Buy result 4 is thus 21274 + 4 = 21278, "B4".
    const std::string texts = dir_.Write("TEXT.TXT",
                                         "[name]\nitem=21268,S0\nitem=21269,S1\nitem=21273,S5\nitem=21274,B0\n"
                                         "item=21278,B4\nitem=21279,B5\nitem=21286,Cancelled\n")
                                  .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Win_Chat_GetRing() = ChatLineRing{};
    g_storeSent.clear();
    Auction_SetSendHook(&StoreRecordSend);
  }
  void TearDown() override {
    // The hook outlives the fixture unless it is taken out here.
    Auction_SetSendHook(nullptr);
    Auction_ResetStore();
    Text_ResetTables();
    State_SetServerFlags(0);
    State_FreeAllForTest();
  }
  static void SetName(const char* name) {
    GameState* gs = State_GetGameState();
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminator, which the copy below leaves out. The name must therefore be shorter than the
    // field.
    std::memset(gs->own.head.name, 0, sizeof gs->own.head.name);
    std::memcpy(gs->own.head.name, name, std::strlen(name));
  }
  qvtest::TempDir dir_;
};

TEST_F(AuctionStoreTest, RequestsByteForByte) {
  struct Case {
    const char* what;
    AuctionRequest request;
    std::int32_t code;
    std::size_t size;
    bool serial;
    std::vector<std::pair<std::size_t, std::uint32_t>> words;  // offset, u32 value
  };
  // Eight different bytes, so a swapped order would show. They land at offsets 94 to 101 and
  // appear in the sell case as the words 0x04030201 and 0x08070605.
  const std::uint8_t serialWords[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Case cases[] = {
      {"open", Auction_EncodeOpen(), 4182, 8, true, {}},
      {"mall open", Auction_EncodeMallOpen(), 3219, 4, true, {}},
      {"query", Auction_EncodeQuery(31), 4184, 12, false, {{8, 31}}},
      {"my sales", Auction_EncodeQueryMySales(), 4191, 8, false, {}},
      {"buy", Auction_EncodeBuy(2, 900), 4186, 59, true, {{0, 2}, {4, 900}}},
      {"take", Auction_EncodeTakeItem(77), 4190, 13, false, {{8, 77}}},
      {"cancel", Auction_EncodeCancelSale(0, 55), 4193, 16, true, {{8, 0}, {12, 55}}},
      {"withdraw", Auction_EncodeWithdraw(400), 4195, 12, false, {{8, 400}}},
      {"sell", Auction_EncodeSell(3, 100, 4, serialWords, 2), 4188, 290, false,
       {{59, 100}, {90, 4}, {94, 0x04030201u}, {98, 0x08070605u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.request.code, c.code);
    EXPECT_EQ(c.request.serial, c.serial);
    ASSERT_EQ(c.request.bytes.size(), c.size);
    // Bytes not listed in words must be zero, so a stray value anywhere in a request fails the
    // comparison.
    std::vector<std::uint8_t> expected(c.size, 0);
    for (const auto& [at, v] : c.words) StorePut(expected, at, v, 4);
    // The sell request also has fields narrower than the four-byte words in the table: its first
    // argument at offset 8, and its last as two bytes right after the serial bytes, at 94 + 8 =
    // 102.
    if (c.code == 4188) {
      expected[8] = 3;
      StorePut(expected, 102, 2, 2);
    }
    EXPECT_EQ(c.request.bytes, expected);
  }
  // Kept out of the table because the whole payload is two bytes, less than one of its four-byte
  // words.
  const AuctionRequest special = Auction_EncodeUseSpecialItem();
  EXPECT_EQ(special.code, 3301);
  EXPECT_EQ(special.bytes, (std::vector<std::uint8_t>{1, 0}));
}

TEST_F(AuctionStoreTest, ShortAndMiscountedRepliesAreRefused) {
  AuctionPageReply page;
  std::vector<std::uint8_t> p = StorePagePayload(1, 2, {StoreOffer(5, "a"), StoreOffer(6, "b")});
  // 13 is one byte short of the header. The next call has the full header but cuts the second
  // record by a byte, so the count of two no longer fits.
  EXPECT_FALSE(Auction_DecodePage(p.data(), 13, &page));
  EXPECT_FALSE(Auction_DecodePage(p.data(), static_cast<std::int32_t>(p.size()) - 1, &page));
  ASSERT_TRUE(Auction_DecodePage(p.data(), static_cast<std::int32_t>(p.size()), &page));
  ASSERT_EQ(page.items.size(), 2u);
  EXPECT_EQ(+page.items[1].entryId, 6u);

  AuctionSalesReply sales;
  std::vector<std::uint8_t> s = StoreSalesPayload(1, {{2, StoreOffer(9, "x")}});
  EXPECT_FALSE(Auction_DecodeMySales(s.data(), static_cast<std::int32_t>(s.size()) - 1, &sales));
  ASSERT_TRUE(Auction_DecodeMySales(s.data(), static_cast<std::int32_t>(s.size()), &sales));
  EXPECT_EQ(sales.sales[0].category, 2u);

  // The warehouse count is clamped to ten, and the ten must be in the payload.
  std::vector<std::uint8_t> w(10, 0);
  StorePut(w, 4, 500, 4);
  // The header claims 60000 records and none follow. Even after clamping, ten are needed, so the
  // first decode must fail; it succeeds once ten are appended.
  StorePut(w, 8, 60000, 2);
  AuctionWarehouseReply wr;
  EXPECT_FALSE(Auction_DecodeWarehouse(w.data(), 10, &wr));
  for (int k = 0; k < 10; ++k) {
    const auto e = StoreBytes(StoreOffer(100 + k, "w"));
    w.insert(w.end(), e.begin(), e.end());
  }
  ASSERT_TRUE(Auction_DecodeWarehouse(w.data(), static_cast<std::int32_t>(w.size()), &wr));
  EXPECT_EQ(wr.count, 10);
  EXPECT_EQ(wr.money, 500u);
  EXPECT_EQ(+wr.items[9].entryId, 109u);

  AuctionBuyReply buy;
  // The fixed-size replies are tried at one byte under their length and at exactly that length: 13
  // for buying, 294 for selling, 16 for cancelling.
  std::vector<std::uint8_t> b(13, 0);
  EXPECT_FALSE(Auction_DecodeBuyResult(b.data(), 12, &buy));
  EXPECT_TRUE(Auction_DecodeBuyResult(b.data(), 13, &buy));
  AuctionSellReply sell;
  std::vector<std::uint8_t> sr(294, 0);
  EXPECT_FALSE(Auction_DecodeSellResult(sr.data(), 293, &sell));
  EXPECT_TRUE(Auction_DecodeSellResult(sr.data(), 294, &sell));
  std::uint32_t cancelled = 0;
  std::vector<std::uint8_t> c(16, 0);
  // The id of the cancelled offer is the last word of the reply, which is why a 15-byte reply
  // cannot be used.
  StorePut(c, 12, 42, 4);
  EXPECT_FALSE(Auction_DecodeCancelResult(c.data(), 15, &cancelled));
  ASSERT_TRUE(Auction_DecodeCancelResult(c.data(), 16, &cancelled));
  EXPECT_EQ(cancelled, 42u);
  EXPECT_FALSE(Auction_DecodePage(nullptr, 0, &page));
}

TEST_F(AuctionStoreTest, DecodedTextsEndInsideTheirFields) {
  AuctionItem full;
  // Leaves no terminator in any text, so the decoder has to end each one itself. The last byte of
  // a field is given up for that: the 23-byte name keeps 22 characters.
  std::memset(&full, 'x', sizeof full);
  full.entryId = 1;
  std::vector<std::uint8_t> p = StorePagePayload(1, 1, {full});
  AuctionPageReply page;
  ASSERT_TRUE(Auction_DecodePage(p.data(), static_cast<std::int32_t>(p.size()), &page));
  EXPECT_EQ(std::strlen(page.items[0].name), 22u);
  EXPECT_EQ(std::strlen(page.items[0].textFirst), 24u);
  EXPECT_EQ(std::strlen(page.items[0].textSecond), 14u);
}

TEST_F(AuctionStoreTest, PagesInsertOrUpdateAndFirstPagesEmpty) {
  Auction_ApplyPage({1, 2, {StoreOffer(1, "a"), StoreOffer(2, "b")}});
  // Without the first-page flag the page is merged: offer 2 is already listed and is updated in
  // its place, offer 3 is appended, giving 1, 2, 3.
  Auction_ApplyPage({0, 2, {StoreOffer(2, "b2"), StoreOffer(3, "c")}});
  EXPECT_EQ(StoreIds(2), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_STREQ(Auction_Store().lists[2][1].name, "b2");
  Auction_ApplyPage({1, 2, {StoreOffer(7, "z")}});
  EXPECT_EQ(StoreIds(2), (std::vector<std::uint32_t>{7}));
  // A page of none empties the category whatever its first-page flag; a code past 46 is ignored.
  Auction_ApplyPage({0, 2, {}});
  EXPECT_TRUE(StoreIds(2).empty());
  // Category 47 is just past the range; the check makes sure such a page does not end up among the
  // favourites.
  Auction_ApplyPage({1, 47, {StoreOffer(8, "q")}});
  EXPECT_TRUE(StoreIds(kAuctionFavourites).empty());
}

TEST_F(AuctionStoreTest, MySalesKeepCopiesAndUpdateTheirCategory) {
  Auction_ApplyMySales({1, {{3, StoreOffer(5, "s")}}});
  // The sales list does not look for duplicates, so offer 5 appears twice there, while category 3
  // updates it and keeps one. Category 50 does not exist, so offer 6 is kept in the sales list
  // only.
  Auction_ApplyMySales({0, {{3, StoreOffer(5, "s")}, {50, StoreOffer(6, "far")}}});
  EXPECT_EQ(StoreIds(kAuctionMySales), (std::vector<std::uint32_t>{5, 5, 6}));
  EXPECT_EQ(StoreIds(3), (std::vector<std::uint32_t>{5}));
  // A page of none changes nothing, first page or not.
  Auction_ApplyMySales({1, {}});
  EXPECT_EQ(StoreIds(kAuctionMySales).size(), 3u);
}

TEST_F(AuctionStoreTest, BuyResultFourRemovesEverywhereAndResultsAreShown) {
  Auction_ApplyPage({1, 4, {StoreOffer(9, "a"), StoreOffer(10, "b")}});
  Auction_AddFavourite(StoreOffer(9, "a"));
  Auction_ApplyMySales({1, {{4, StoreOffer(9, "a")}}});
  // Result 0 only shows its text and leaves the lists alone; result 4 takes the offer out of its
  // category, the favourites and the sales list.
  Auction_ApplyBuyResult({9, 0});
  EXPECT_EQ(StoreIds(kAuctionFavourites).size(), 1u);
  Auction_ApplyBuyResult({9, 4});
  EXPECT_EQ(StoreIds(4), (std::vector<std::uint32_t>{10}));
  EXPECT_TRUE(StoreIds(kAuctionFavourites).empty());
  EXPECT_TRUE(StoreIds(kAuctionMySales).empty());
  Auction_ApplyBuyResult({10, 6});  // no text for a code past 5
  Auction_ApplyCancelResult(10);
  EXPECT_TRUE(StoreIds(4).empty());
  // Three messages for four results: code 6 adds no line, and the cancellation has its own text.
  EXPECT_EQ(StoreChat(), (std::vector<std::string>{"B0", "B4", "Cancelled"}));
}

TEST_F(AuctionStoreTest, SellResultAddsTheNewOfferOnlyWithAnId) {
  AuctionSellReply r;
  r.category = 5;
  r.result = 1;
  // No id has been set in this reply, so nothing is listed, yet the player still sees the text for
  // result 1.
  Auction_ApplySellResult(r);
  EXPECT_TRUE(StoreIds(5).empty());
  r.result = 0;
  r.item = StoreOffer(33, "sword", 100);
  Auction_ApplySellResult(r);
  EXPECT_EQ(StoreIds(5), (std::vector<std::uint32_t>{33}));
  // With a category past the range the result text is still shown, which explains the second "S0",
  // but the offer must not reach the favourites.
  r.category = 47;
  r.item.entryId = 34;
  Auction_ApplySellResult(r);
  EXPECT_TRUE(StoreIds(kAuctionFavourites).empty());
  EXPECT_EQ(StoreChat(), (std::vector<std::string>{"S1", "S0", "S0"}));

  // The reply's fields land in the record's own places.
  std::vector<std::uint8_t> p(294, 0);
  // The sell reply has its own layout, not that of AuctionItem: result in one byte at 8, id at 9,
  // textSecond at 23 ahead of textFirst at 38, price at 63, time stamp at 67, name at 71 and item
  // data from 94. Many fields start at odd offsets, so they have to be copied one by one.
  StorePut(p, 0, 6, 4);
  p[8] = 5;
  StorePut(p, 9, 44, 4);
  std::memcpy(p.data() + 23, "second", 6);
  std::memcpy(p.data() + 38, "first", 5);
  StorePut(p, 63, 1234, 4);
  StorePut(p, 67, 99, 4);
  std::memcpy(p.data() + 71, "potion", 6);
  p[94] = 0xAB;
  AuctionSellReply d;
  ASSERT_TRUE(Auction_DecodeSellResult(p.data(), 294, &d));
  EXPECT_EQ(d.category, 6u);
  EXPECT_EQ(d.result, 5);
  EXPECT_EQ(+d.item.entryId, 44u);
  EXPECT_STREQ(d.item.textSecond, "second");
  EXPECT_STREQ(d.item.textFirst, "first");
  EXPECT_EQ(+d.item.price, 1234u);
  EXPECT_EQ(+d.item.timeStamp, 99u);
  EXPECT_STREQ(d.item.name, "potion");
  EXPECT_EQ(d.item.item[0], 0xAB);
}

TEST_F(AuctionStoreTest, WarehouseSlotsBeyondTheCountAreCleared) {
  AuctionWarehouseReply r;
  r.count = 3;
  for (int j = 0; j < 3; ++j) r.items[j] = StoreOffer(20 + j, "w");
  r.money = 70;
  Auction_ApplyWarehouse(r);
  // The reply still holds offers 21 and 22 in its array. Slot 1 must read 0 afterwards, which
  // shows that the count decides what is taken, not the array's contents.
  r.count = 1;
  r.money = 500;
  Auction_ApplyWarehouse(r);
  EXPECT_EQ(+Auction_Store().warehouse[0].entryId, 20u);
  EXPECT_EQ(+Auction_Store().warehouse[1].entryId, 0u);
  EXPECT_EQ(Auction_Store().warehouseMoney, 500u);
}

TEST_F(AuctionStoreTest, OwnerCheckEmptiesListsForAnotherCharacterOrServer) {
  // The first call records Alpha on server 3 as the owner; the calls further down are compared
  // with that.
  Auction_CheckOwner();
  Auction_ApplyPage({1, 1, {StoreOffer(1, "a")}});
  Auction_Store().warehouseMoney = 9;
  SetName("ALPHA");  // letter case aside, the same player
  Auction_CheckOwner();
  EXPECT_EQ(StoreIds(1).size(), 1u);
  // Only the server changes here, and only the name in the later step, so either difference alone
  // is enough to empty the lists.
  Login_SetServerId(4);
  Auction_CheckOwner();
  EXPECT_TRUE(StoreIds(1).empty());
  Auction_ApplyPage({1, 1, {StoreOffer(1, "a")}});
  Auction_AddFavourite(StoreOffer(1, "a"));
  SetName("Gamma");
  Auction_CheckOwner();
  EXPECT_TRUE(StoreIds(1).empty());
  EXPECT_TRUE(StoreIds(kAuctionFavourites).empty());
  // The warehouse money set at the start is still there after two owner changes: the check empties
  // the lists but leaves this value.
  EXPECT_EQ(Auction_Store().warehouseMoney, 9u);
}

TEST_F(AuctionStoreTest, KeywordMovesMatchesToTheFrontAndFavouritesStayUnique) {
  Auction_ApplyPage({1, 3, {StoreOffer(1, "red sword"), StoreOffer(2, "potion"), StoreOffer(3, "big sword"),
                            StoreOffer(4, "shield")}});
  Auction_FilterKeyword(3, "sword");
  // Matches move ahead and both groups keep their order: 1 and 3 contain "sword", then 2 and 4
  // follow. Nothing is removed from the list.
  EXPECT_EQ(StoreIds(3), (std::vector<std::uint32_t>{1, 3, 2, 4}));
  EXPECT_TRUE(Auction_AddFavourite(StoreOffer(2, "potion")));
  EXPECT_FALSE(Auction_AddFavourite(StoreOffer(2, "potion")));
  Auction_RemoveFavourite(2);
  EXPECT_TRUE(StoreIds(kAuctionFavourites).empty());
  // Offer 3 sits in list 3; 99 is held nowhere and gives 0.
  EXPECT_EQ(Auction_FindCategory(3), 3u);
  EXPECT_EQ(Auction_FindCategory(99), 0u);
  Auction_SelectRow(StoreOffer(2, "potion"));
  EXPECT_EQ(+Auction_Selection().entryId, 2u);
  // Selecting the offer that is already selected clears the selection, which then reads as id 0.
  Auction_SelectRow(StoreOffer(2, "potion"));
  EXPECT_EQ(+Auction_Selection().entryId, 0u);
}

TEST_F(AuctionStoreTest, CategoriesAndPointsModeLimits) {
  EXPECT_EQ(Auction_CategoryCode(3, 4), 36);
  EXPECT_EQ(Auction_CategoryCaption(3, 5), 21190);
  // A group or row outside the category table gives 0 rather than reading past it.
  EXPECT_EQ(Auction_CategoryCode(5, 0), 0);
  EXPECT_EQ(Auction_CategoryCount(6), 0);
  EXPECT_EQ(Auction_PriceLimit(), 1500000000u);
  // Setting this flag lowers the price limit from 1500000000 to 200000. The fee and the days below
  // are read while it is still set.
  State_SetServerFlags(1);
  EXPECT_EQ(Auction_PriceLimit(), 200000u);
  EXPECT_EQ(Auction_Fee(2), 100000);
  EXPECT_EQ(Auction_Days(1), 3);
}

}  // namespace
