// The mall's card draw, the generals' bonus description and the faith window's request: the
// draw request's layout, tickets and two-second gap, the result's decoding and line, a short
// result dropped; the bonus totals and lines with the description's room; the faith bonus list
// and the apply request.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/tables/bonus_pairs.h"
#include "client/tables/card_table.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/own_state_words.h"
#include "client/windows/trade/faith.h"
#include "client/windows/trade/generals.h"
#include "client/windows/trade/mall_draw.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "tests/client/windows/trade/request_recorder.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"

namespace {

using DrawBytes = tradetest::Bytes;

// Both names are references to the recorder's own lists, so a clear() here empties what the
// recorder holds. In the first, each pair is a message code and the payload bytes that went with
// it.
std::vector<std::pair<int, DrawBytes>>& g_drawSent = tradetest::Sent();
std::vector<std::string>& g_drawDropped = tradetest::Dropped();

const std::vector<std::pair<int, std::string>> kDrawTexts = {
    {5005354, "too soon"}, {24484, "no %s"},  {5005363, "no gold"}, {5005364, "use %s %d %s?"},
    {5005359, "one"},      {5005361, "ten"},  {954001, "Copper"},   {954002, "Gold"},
    {7100, "Tiger"},       {7101, "Dragon"},  {24006, "Str"},       {24007, "Int"},
    {24008, "Agi"},        {24009, "Spi"},    {24010, "Con"},       {24011, "Lead"},
    {24034, "Fire"},       {24042, "Atk"},    {24031, "Hit"},       {24027, "Power"}};

// The entry's name is the path that SetUp loads behind the "@:" prefix; the two must stay the same
// for the pools to be found.
const paktool::Entry kDrawPools = {"data\\CARDCOLLECTIONDRAW.txt",
                                   "[DrawCard]\r\nid = 1\r\nneed_item_count = 0\r\nshow_card_ID_1 = 1100\r\n"
                                   "[DrawCard]\r\nid = 2\r\nneed_item_count = 0\r\nshow_card_ID_1 = 1101\r\n"};

// The tickets' id (low word), as the request carries it.
void DrawPut(std::int32_t slot, std::int32_t code, std::int32_t count) { tradetest::PutBagItem(slot, code, count, 0x44); }

// Reads a little-endian number of `bytes` bytes (2 or 4 here) at offset `at`: F2 03 gives 0x03F2.
// It does not check the range, so the payload must be known to reach at + bytes.
std::uint32_t DrawWord(const DrawBytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

// Writes each card as a four-byte little-endian word from offset 0 and leaves the rest zero, which
// also ends the list. The default 80 bytes hold 20 words; another size builds a payload of the
// wrong length.
DrawBytes DrawResultBytes(std::initializer_list<std::uint32_t> cards, std::size_t size = 80) {
  DrawBytes b(size, 0);
  std::size_t i = 0;
  for (std::uint32_t c : cards) {
    // The second condition keeps a word that straddles the end of a shortened payload from being
    // written past the vector.
    for (int k = 0; k < 4 && 4 * i + static_cast<std::size_t>(k) < size; ++k)
      b[4 * i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(c >> (8 * k));
    ++i;
  }
  return b;
}

class MallDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tradetest::StartTradeTest(50));
    ASSERT_TRUE(texts_.ok());
    // The refusal text names the missing ticket through its item record, so both tickets need one
    // with a name that the text table knows.
    for (std::int32_t code : {kMallDrawTicket1, kMallDrawTicket2}) {
      ItemRecord ticket;
      ticket.code = code;
      ticket.name = code == kMallDrawTicket1 ? 954001 : 954002;
      Tbl_PutItemRecord(ticket);
    }
    Tbl_LoadDrawCardTable("@:data\\CARDCOLLECTIONDRAW.txt");
    Tbl_PutCard(nullptr);
    // Each tuple is sequence, card id and name text; the results below carry the ids, so 1100 is
    // told as "Tiger" and 1101 as "Dragon".
    for (auto [seq, id, name] : {std::tuple{1, 1100, 7100}, std::tuple{2, 1101, 7101}}) {
      CardCollectionRecord c;
      c.sequence = static_cast<std::uint16_t>(seq);
      c.id = static_cast<std::uint16_t>(id);
      c.npcId = id;
      c.name = name;
      Tbl_PutCard(&c);
    }
    // A draw kept by an earlier test would start this one inside the two-second gap, and old chat
    // lines would shift the indexes the tests read.
    Win_MallDraw_ResetState();
    Win_Faith_ResetState();
    Win_Chat_Reset();
  }
  void TearDown() override {
    Tbl_PutCard(nullptr);
    Tbl_ClearCardTables();
    Win_MallDraw_ResetState();
    Win_Faith_ResetState();
    tradetest::StopTradeTest();
  }
  // Calls the handler directly, without a socket. The scope stands around the call as the message
  // being handled, and the payload's real size is passed as the length, so a 79-byte vector
  // arrives as a short message.
  static void Deliver(const DrawBytes& payload) {
    NetHandlingScope scope(kMsgMallDrawResult);
    MsgMallDrawResult(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  // A member, so the texts are in place before SetUp runs and stay until after TearDown.
  chattest::TextTable texts_{kDrawTexts, {kDrawPools}};
};

// Pool 1 with need_item_count 0 asks one ticket (ten for ten draws), pool 2 asks none.
struct DrawTicketCase {
  const char* name;
  // `held` is the stack put in the bag, `tickets` the count expected in the request. For pool 2
  // they differ: one ticket must be held, yet the request carries a count of 0 beside the ticket's
  // code.
  std::int32_t button, held, pool, tickets, item;
};
// pool1_ten holds exactly the ten it needs, while pool2_ten passes with a single ticket.
const DrawTicketCase kDrawTicketCases[] = {
    {"pool1_one", kMallDrawOne1, 1, 1, 1, kMallDrawTicket1},
    {"pool1_ten", kMallDrawTen1, 10, 1, 10, kMallDrawTicket1},
    {"pool2_one", kMallDrawOne2, 1, 2, 0, kMallDrawTicket2},
    {"pool2_ten", kMallDrawTen2, 1, 2, 0, kMallDrawTicket2},
};

// Prepare checks the bag and keeps the request, returning 0; OnConfirm with 1 then sends what was
// kept.
TEST_F(MallDrawTest, ADrawAsksTheTicketsOfItsPoolAndYesSendsTheKeptRequest) {
  for (const DrawTicketCase& c : kDrawTicketCases) {
    SCOPED_TRACE(c.name);
    // The clock does not move between the cases, so without this reset the second Prepare would be
    // refused as too soon.
    Win_MallDraw_ResetState();
    g_drawSent.clear();
    DrawPut(7, c.item, c.held);
    EXPECT_EQ(Win_MallDraw_Prepare(c.button), 0);
    Win_MallDraw_OnConfirm(nullptr, 1);
    ASSERT_EQ(g_drawSent.size(), 1u);
    const DrawBytes& b = g_drawSent[0].second;
    EXPECT_EQ(g_drawSent[0].first, kMsgMallDraw);
    // The checked layout is pool at 0, 4321 at 2, ticket count at 8, ticket code at 10, the
    // ticket's id at 12 and its bag slot at 20. The size is asserted first because DrawWord reads
    // without a range check.
    ASSERT_EQ(b.size(), 24u);
    EXPECT_EQ(DrawWord(b, 0, 2), static_cast<std::uint32_t>(c.pool));
    EXPECT_EQ(DrawWord(b, 2, 4), 4321u);
    EXPECT_EQ(DrawWord(b, 8, 2), static_cast<std::uint32_t>(c.tickets));
    EXPECT_EQ(DrawWord(b, 10, 2), static_cast<std::uint32_t>(c.item));
    EXPECT_EQ(DrawWord(b, 12, 4), 0x44u);
    EXPECT_EQ(DrawWord(b, 20, 4), 7u);
    // Empties slot 7, so the next case finds no ticket but its own.
    DrawPut(7, 0, 0);
  }
}

// Prepare and Repeat return 0 on success and otherwise the id of the text that explains the
// refusal.
TEST_F(MallDrawTest, RefusalsAndTheTwoSecondGapSendNothing) {
  // No ticket in the bag: pool 1 names its ticket, pool 2 has its own text.
  EXPECT_EQ(Win_MallDraw_Prepare(kMallDrawOne1), 24484);
  EXPECT_EQ(Win_MallDraw_Prepare(kMallDrawOne2), 5005363);
  // Nine tickets lie on both sides of the rule: too few for ten draws, enough for one.
  DrawPut(3, kMallDrawTicket1, 9);
  EXPECT_EQ(Win_MallDraw_Prepare(kMallDrawTen1), 24484);  // ten draws need ten
  EXPECT_EQ(Win_MallDraw_Prepare(kMallDrawOne1), 0);
  // A second press within two seconds, a draw or the repeat, is refused.
  os::headless::Advance(1999);
  // 1999 ms after the accepted press is still too soon. The three refusals before that press did
  // not start the gap, since it was accepted at the same clock reading.
  EXPECT_EQ(Win_MallDraw_Prepare(kMallDrawOne1), 5005354);
  EXPECT_EQ(Win_MallDraw_Repeat(), 5005354);
  EXPECT_TRUE(g_drawSent.empty());
  // The refused press kept the request the repeat sends.
  os::headless::Advance(1);
  // At exactly 2000 ms the gap is over. It counts from the accepted press, not from the refused
  // ones at 1999 ms, and the repeat sends at once without a confirmation.
  EXPECT_EQ(Win_MallDraw_Repeat(), 0);
  ASSERT_EQ(g_drawSent.size(), 1u);
  EXPECT_EQ(DrawWord(g_drawSent[0].second, 8, 2), 1u);
  EXPECT_EQ(Win_MallDraw_RepeatLabel(), 5005359);
  const std::vector<std::string> chat = chattest::Texts();
  // The refusals speak in the order of the calls. The last line is still "too soon", so the
  // accepted repeat added nothing after it.
  ASSERT_GE(chat.size(), 4u);
  EXPECT_EQ(chat[0], "no Copper");
  EXPECT_EQ(chat[1], "no gold");
  EXPECT_EQ(chat.back(), "too soon");
}

TEST_F(MallDrawTest, AResultNamesItsCardsUntilTheFirstZeroAndAnimatesThem) {
  // The zero in the fourth word ends the list, so the 1101 behind it is not counted. The repeated
  // 1100 stays an entry of its own and is named twice, not summed to "Tiger*2".
  Deliver(DrawResultBytes({1100, 1101, 1100, 0, 1101}));
  EXPECT_EQ(Win_MallDraw_Result().count, 3);
  EXPECT_EQ(Win_MallDraw_Phase(), 1);
  EXPECT_EQ(Win_MallDraw_View(), 1);
  // A leading zero makes an empty result: it replaces the previous three cards, starts no
  // animation and still writes the bare prefix to the chat.
  Deliver(DrawResultBytes({0, 1100}));
  EXPECT_EQ(Win_MallDraw_Result().count, 0);
  EXPECT_EQ(Win_MallDraw_Phase(), 0);
  const std::vector<std::string> chat = chattest::Texts();
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_EQ(chat[0], os::Big5("你抽中:") + "Tiger*1,Dragon*1,Tiger*1,");
  EXPECT_EQ(chat[1], os::Big5("你抽中:"));
}

TEST_F(MallDrawTest, AShortResultIsDroppedWithALogLineAndChangesNothing) {
  Deliver(DrawResultBytes({1100, 1101}));
  // One byte short of 80. The card's own word is complete, so it is the length alone that gets the
  // message dropped.
  Deliver(DrawResultBytes({1101}, 79));
  EXPECT_EQ(Win_MallDraw_Result().count, 2);
  EXPECT_EQ(Win_MallDraw_Result().cards[0], 1100u);
  ASSERT_EQ(g_drawDropped.size(), 1u);
  // The log line has to carry the message's number.
  EXPECT_NE(g_drawDropped[0].find("3316"), std::string::npos);
  EXPECT_EQ(chattest::Texts().size(), 1u);
}

// ---- the generals' bonus description ----

struct GeneralsLineCase {
  const char* name;
  std::vector<BonusPair16> items;
  // '#' separates the lines of the description.
  std::string expected;
};

// The pair stores its value in an unsigned 16-bit field, so a negative one goes in as two's
// complement: -2 becomes 0xFFFE and must come back out as "Hit-2".
BonusPair16 Bonus(std::uint16_t kind, std::int32_t value) {
  return {kind, static_cast<std::uint16_t>(static_cast<std::int16_t>(value))};
}

TEST_F(MallDrawTest, GeneralsBonusesFoldIntoTotalsAndLines) {
  // Kind 7 adds to all six attributes, so 3 plus kind 1's 2 gives Str+5 and 3 for the others. Kind
  // 256 + 27 = 283 is read as 27. Lines follow the describer's own order, not the input's: kind 56
  // is told before 27 although it comes second.
  const GeneralsLineCase cases[] = {
      {"two_plus_five", {Bonus(1, 5), Bonus(1, 5)}, "Str+10"},
      {"all_six_and_one", {Bonus(7, 3), Bonus(1, 2)}, "Str+5#Int+3#Con+3#Agi+3#Spi+3#Lead+3"},
      {"magic_first_starts_with_break", {Bonus(8, 4)}, "#FireAtk+4%"},
      {"kind_modulo_256", {Bonus(256 + 27, -2)}, "Hit-2"},
      {"order_by_list", {Bonus(27, 1), Bonus(56, 9)}, "Power+9#Hit+1"},
  };
  for (const GeneralsLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    // The totals must be fresh for each case, because the function adds to what they already hold.
    GeneralTotals totals;
    EXPECT_TRUE(Generals_DescribeBonuses(text, totals, c.items.data(), static_cast<std::int32_t>(c.items.size())));
    EXPECT_EQ(text, c.expected);
  }
  std::string text;
  GeneralTotals totals;
  const BonusPair16 none[2] = {};
  // Pairs of kind 0 and value 0 describe nothing: the result is false and the text stays empty.
  EXPECT_FALSE(Generals_DescribeBonuses(text, totals, none, 2));
  EXPECT_TRUE(text.empty());
}

TEST_F(MallDrawTest, AnOverlongGeneralsDescriptionStopsAtItsLastWholeLine) {
  // 2040 + 8 bytes for "#Power+1" is 2048, one over the 2047 allowed. The six bytes of "#Hit+1"
  // would end at 2046, yet they are not added either: the first line without room ends the
  // description.
  std::string text(2040, 'x');
  GeneralTotals totals;
  const BonusPair16 items[] = {Bonus(56, 1), Bonus(27, 1)};
  EXPECT_TRUE(Generals_DescribeBonuses(text, totals, items, 2));
  // "#Power+1" (8 bytes) still fits the 2047 bytes, "#Hit+1" after it does not.
  EXPECT_EQ(text, std::string(2040, 'x'));
  // The totals are reused on purpose. The first call counted both bonuses although it wrote
  // neither, so each now stands at 2, and 2030 + 8 + 6 = 2044 bytes fit.
  text.assign(2030, 'x');
  Generals_DescribeBonuses(text, totals, items, 2);
  EXPECT_EQ(text, std::string(2030, 'x') + "#Power+2#Hit+2");
  EXPECT_LE(text.size(), kGeneralsDescriptionBytes - 1);
}

TEST_F(MallDrawTest, OwnedGeneralsAreTheBitsOfTheOwnSet) {
  std::uint8_t* bits = State_GetOwnedGeneralBits();
  bits[0] = 0x03;    // generals 1 and 2
  // General n is bit (n - 1) % 8 of byte (n - 1) / 8: 6400 gives byte 799, bit 7. 6401 would need
  // byte 800 and is reported as not owned.
  bits[799] = 0x80;  // general 6400
  EXPECT_EQ(Win_Generals_CountOwned(), 3);
  EXPECT_TRUE(Win_Generals_IsOwned(6400));
  EXPECT_FALSE(Win_Generals_IsOwned(6401));
  // Without a table the highest code is 1: general 1 is the only row, owned.
  std::int32_t rows[4] = {-1, -1, -1, -1};
  // Rows count from 0 and generals from 1, so general 1 is row 0. The return value is the number
  // of rows written.
  EXPECT_EQ(Win_Generals_FilterRows(kGeneralsFilterOwned, rows, 4), 1);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(Win_Generals_FilterRows(kGeneralsFilterNotOwned, rows, 4), 0);
}

// ---- the faith window's request ----

TEST_F(MallDrawTest, FaithBonusesMergeByKindIntoFifteenEntries) {
  FaithBonus list[kFaithBonusSlots] = {};
  // A value of 0 and the kind 0x8008 are both ignored; the first slot keeps kind 0, which marks it
  // as free.
  Faith_AddBonus(list, 8, 0);
  Faith_AddBonus(list, 0x8008, 5);
  EXPECT_EQ(list[0].kind, 0);
  Faith_AddBonus(list, 8, 3);
  Faith_AddBonus(list, 8, 4);
  EXPECT_EQ(list[0].kind, 8);
  EXPECT_EQ(list[0].value, 7);
  // Kind 8 holds slot 0, so 101 to 114 fill slots 1 to 14 and 115 finds no room.
  for (std::int32_t k = 1; k <= 15; ++k) Faith_AddBonus(list, 100 + k, 1);
  EXPECT_EQ(list[14].kind, 114);  // the fifteenth distinct kind; the sixteenth is dropped
  for (const FaithBonus& b : list) EXPECT_NE(b.kind, 115);
}

TEST_F(MallDrawTest, FaithApplySendsEveryPageOnceWithTheSharedKindsSummed) {
  // A reset sends at once, and its request is 72 zero bytes.
  Win_Faith_OnReset();
  ASSERT_EQ(g_drawSent.size(), 1u);
  EXPECT_EQ(g_drawSent[0].second, DrawBytes(72, 0));
  // The fields are the windows' editable texts, addressed by page and row, so numbers go in as
  // digits. Kind 62 and the word at offset 62 below are unrelated: one is a bonus kind, the other
  // a place in the request.
  std::strcpy(Win_Faith_Field(1, 0), "3");   // kind 8
  std::strcpy(Win_Faith_Field(2, 0), "4");   // kind 8 again
  std::strcpy(Win_Faith_Field(2, 8), "9");   // the word at 66
  std::strcpy(Win_Faith_Field(3, 0), "6");   // the word at 62
  std::strcpy(Win_Faith_Field(3, 3), "2");   // kind 62
  std::strcpy(Win_Faith_Field(2, 10), "5");  // kind 62 again
  std::strcpy(Win_Faith_Field(0, 0), "x1");  // no number: nothing
  Win_Faith_OnApply();
  ASSERT_EQ(g_drawSent.size(), 2u);
  const DrawBytes& b = g_drawSent[1].second;
  ASSERT_EQ(b.size(), 72u);
  // The first word is 1 for an apply and 0 for a reset. Fifteen pairs of kind and value follow
  // from offset 2, four bytes each, and end at 2 + 60 = 62, where the words of their own begin.
  EXPECT_EQ(DrawWord(b, 0, 2), 1u);
  EXPECT_EQ(DrawWord(b, 2, 2), 8u);
  EXPECT_EQ(DrawWord(b, 4, 2), 7u);
  EXPECT_EQ(DrawWord(b, 6, 2), 62u);
  // Kind 62 comes from pages 3 and 2: 2 + 5 = 7, merged into one pair as kind 8 was. The next pair
  // is empty, so "x1" left no trace.
  EXPECT_EQ(DrawWord(b, 8, 2), 7u);
  EXPECT_EQ(DrawWord(b, 10, 4), 0u);
  EXPECT_EQ(DrawWord(b, 62, 2), 6u);
  EXPECT_EQ(DrawWord(b, 66, 2), 9u);
  EXPECT_EQ(DrawWord(b, 68, 2), 0u);
  EXPECT_TRUE(Win_Faith_Applied());
}

}  // namespace
