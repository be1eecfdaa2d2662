// The item mall's rules: the catalogue rows of a tab and category with their pages, the wish
// lists, the lot limit, the purchase request's bytes and the quota message.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/wrong_length.h"
#include "client/tables/set_tables.h"
#include "client/tables/state.h"
#include "client/windows/trade/mall_state.h"
#include "tests/support/test_env.h"

namespace {

// The sink is set as a plain function, so the lines it receives are kept in a file-level list that
// SetUp must clear.
std::vector<std::string> g_mallRulesLog;
void RecordMallRulesLog(const char* line) { g_mallRulesLog.emplace_back(line); }

// One catalogue entry as the shop file spells it. A quota of -1 stands for no quota, the value the
// quota message also falls back to.
std::string MallRulesEntry(int code, int type, int item, int number, int cost, int quota = -1) {
  return "[item_shop]\ncode=" + std::to_string(code) + "\ntype=" + std::to_string(type) +
         "\nitem_id=" + std::to_string(item) + "\nitem_number=" + std::to_string(number) +
         "\ncost=" + std::to_string(cost) + "\nitem_quota=" + std::to_string(quota) + "\n";
}

class MallRules : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearSetTables();
    State_SetServerMode(0);
    Win_Mall_ResetState();
    Win_Mall_SetMode(0);
    g_mallRulesLog.clear();
    Net_SetWrongLengthSink(&RecordMallRulesLog);
    // Nine entries of the top category (18), one of each category 1, 2, 3 and 14, and one
    // stacking lot of 500.
    std::string text;
    // Codes 100 to 108: nine entries, one more than a page of eight holds.
    for (int i = 0; i < 9; ++i) text += MallRulesEntry(100 + i, 18, 1020, 10, 5);
    text += MallRulesEntry(20, 1, 1001, 1, 9) + MallRulesEntry(21, 2, 1001, 1, 9) + MallRulesEntry(22, 3, 1001, 1, 9);
    text += MallRulesEntry(23, 14, 1001, 1, 9) + MallRulesEntry(24, 2, 1010, 500, 1);
    Tbl_LoadItemShopTable(dir_.Write("ItemModeShop.txt", text).string().c_str());
    // The score shop's catalogue holds a single entry, code 7, with a quota of 4, so a change by
    // the quota message can be seen.
    Tbl_LoadItemShopTable(dir_.Write("ScoreModeShop.txt", MallRulesEntry(7, 18, 1010, 1, 5, 4)).string().c_str());
  }
  void TearDown() override {
    // The sink outlives the test unless it is taken back, and later tests would then write into
    // this list.
    Net_SetWrongLengthSink(nullptr);
    Tbl_ClearSetTables();
    Win_Mall_ResetState();
    Win_Mall_SetMode(0);
  }
  // BuildRows returns how many rows it filled, padding included, and the vector is cut to that.
  // The -1 fill makes a counted but unwritten row show up, since padding is 0.
  std::vector<std::int32_t> Rows(std::int32_t mode, std::int32_t type, std::int32_t value) {
    std::vector<std::int32_t> rows(64, -1);
    rows.resize(static_cast<std::size_t>(Win_Mall_BuildRows(mode, type, value, rows.data(), 64)));
    return rows;
  }
  qvtest::TempDir dir_;
};

TEST_F(MallRules, TabsListTheirCategoriesAndPadPagesOfEight) {
  struct Case {
    const char* name;
    std::int32_t type, value;
    std::vector<std::int32_t> rows;
    std::int32_t pages;
  };
  // Only the top category is padded here: nine entries become 16 rows, while the equipment tab
  // keeps its four. In that tab the value 100 takes categories 1 to 3 together and a smaller value
  // picks one, so 2 leaves codes 21 and 24.
  const Case cases[] = {
      {"top category: nine entries on two pages, the second padded", 1, 0,
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 0, 0, 0, 0, 0, 0, 0}, 2},
      {"every category of the equipment tab", 2, 100, {20, 21, 22, 24}, 1},
      {"one category of it", 2, 2, {21, 24}, 1},
      {"category 14 belongs to no tab", 5, 100, {}, 0},
      {"the gacha tab lists nothing", 0, 0, {}, 0},
      {"the information tab lists nothing", 7, 0, {}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> rows = Rows(0, c.type, c.value);
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(Win_Mall_PageCount(static_cast<std::int32_t>(rows.size())), c.pages) << c.name;
  }
  // A full page must not open an empty second one.
  EXPECT_EQ(Win_Mall_PageCount(8), 1);
  // Mode 1 with the same tab and value gives code 7 alone.
  EXPECT_EQ(Rows(1, 1, 0), std::vector<std::int32_t>{7}) << "the score shop reads its own catalogue";
}

// WishAdd answers with a text id: 20857 when the code was added, 20856 when it is already listed,
// 20855 when all 24 places are taken.
TEST_F(MallRules, WishListsTakeEachCodeOnceUpToTwentyFourAndCloseGapsOnRemoval) {
  EXPECT_EQ(Win_Mall_WishAdd(0, 101), 20857);
  EXPECT_EQ(Win_Mall_WishAdd(0, 101), 20856);
  // Codes 1001 to 1023 fill the 23 places left beside 101.
  for (std::uint32_t c = 1; c < 24; ++c) EXPECT_EQ(Win_Mall_WishAdd(0, 1000 + c), 20857);
  EXPECT_EQ(Win_Mall_WishAdd(0, 5), 20855);
  EXPECT_EQ(Win_Mall_WishList(1)[0], 0u) << "the score shop's list is its own";
  // Removing the first wish moves the others down one place, so 1001 leads and the last place
  // becomes 0.
  Win_Mall_WishRemoveAt(0, 0);
  EXPECT_EQ(Win_Mall_WishList(0)[0], 1001u);
  EXPECT_EQ(Win_Mall_WishList(0)[23], 0u);
  // Tab 6 lists the wishes. 23 codes are padded to 24, so 1023 is at index 22 and the padding 0 at
  // 23.
  const std::vector<std::int32_t> rows = Rows(0, 6, 0);
  ASSERT_EQ(rows.size(), 24u) << "23 wishes padded to three pages";
  EXPECT_EQ(rows[22], 1023);
  EXPECT_EQ(rows[23], 0);
}

TEST_F(MallRules, LotsStayWithinNineThousandNineHundredNinetyNineItems) {
  // -1: the lots fit and go out; any other value refuses them and names the most lots allowed.
  struct Case {
    // The limit is 9999 divided by the lot's items, rounded down: 9999 / 500 = 19, since 20 lots
    // would be 10000 items. A lot of 10000 gives 0, which is a refusal and not an approval, so a
    // caller has to compare with -1.
    std::int32_t itemNumber, lots, limit;
    const char* why;
  } cases[] = {{500, 20, 19, "20 x 500 is over"},
               {500, 19, -1, "19 x 500 fits"},
               {1, 9999, -1, "exactly 9999 fits"},
               {1, 10000, 9999, "one over"},
               {0, 5, -1, "a lot of no items counts as one"},
               {10000, 1, 0, "one lot of 10000 is refused with no lot allowed"},
               {60000, 1, 0, "nor is a larger lot sent"}};
  for (const Case& c : cases) EXPECT_EQ(Win_Mall_LotLimit(c.itemNumber, c.lots), c.limit) << c.why;
}

TEST_F(MallRules, PurchaseRequestsCarryTheRecipientTheMarkerOrNothing) {
  const ModeShopRecord* potions = Tbl_GetItemShopRecord(24);
  ASSERT_NE(potions, nullptr);
  MsgMallBuyRequest own = Win_Mall_MakeBuyRequest(0, *potions, nullptr, 19);
  const std::uint8_t* b = reinterpret_cast<const std::uint8_t*>(&own);
  // The 27 bytes are a 15-byte name, the code 24 in four bytes, the item 1010 (F2 03) in two, the
  // 19 lots in two, then a byte of 1 and three zeros. A null recipient leaves the name all zero.
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 27),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0xF2, 0x03, 19, 0, 1,
                                       0, 0, 0}));
  // In the score shop the given name is not used. Its field starts with a zero byte, so it reads
  // as an empty string, and the marker 0x23 0x73 follows.
  const MsgMallBuyRequest score = Win_Mall_MakeBuyRequest(1, *Tbl_GetScoreShopRecord(7), "Gamma", 1);
  EXPECT_EQ(score.name[0], 0);
  EXPECT_EQ(score.name[1], 0x23);
  EXPECT_EQ(score.name[2], 0x73);
  EXPECT_EQ(score.name[3], 0) << "the score shop sends no recipient";
  // Fourteen bytes at most, a double-byte character never split: seven of them fit whole.
  const std::string big5 = "\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40\xA4\x40";
  // The name field has 15 bytes, the last for the terminator; the 16 bytes given are cut to seven
  // characters of two bytes.
  const MsgMallBuyRequest gift = Win_Mall_MakeBuyRequest(0, *potions, big5.c_str(), 1);
  EXPECT_EQ(std::string(gift.name, 14), big5.substr(0, 14));
  EXPECT_EQ(gift.name[14], 0);
  // One byte plus six double-byte characters make 13. A seventh pair would need 15 bytes where 14
  // are allowed, so the whole character is left out.
  const MsgMallBuyRequest odd = Win_Mall_MakeBuyRequest(0, *potions, ("a" + big5).c_str(), 1);
  EXPECT_EQ(std::strlen(odd.name), 13u) << "the eighth character would be cut in half";
}

// Builds a count at offset 4 and, from offset 6, eight-byte pairs of entry code and quota. `count`
// is separate from the pairs so that a test can make them disagree; memcpy is used because these
// offsets are not aligned for four-byte values.
std::vector<std::uint8_t> MallQuotaPayload(std::uint16_t count, const std::vector<std::pair<std::uint32_t, std::int32_t>>& pairs) {
  std::vector<std::uint8_t> b(6 + 8 * pairs.size(), 0);
  std::memcpy(b.data() + 4, &count, 2);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::memcpy(b.data() + 6 + 8 * i, &pairs[i].first, 4);
    std::memcpy(b.data() + 10 + 8 * i, &pairs[i].second, 4);
  }
  return b;
}

// The length is passed apart from the vector, so a test can announce fewer bytes than it holds.
void DeliverMallQuotas(const std::vector<std::uint8_t>& m, int length) {
  NetHandlingScope scope(kMsgMallQuotas);
  MsgMallQuotas(m.data(), length, 0, nullptr);
}

TEST_F(MallRules, QuotasFollowTheFirstPairNamingAnEntryAndMiscountedOnesAreIgnored) {
  Win_Mall_SetMode(1);
  // Both pairs name entry 7; the first one's 2 must win over the 9.
  auto payload = MallQuotaPayload(2, {{7, 2}, {7, 9}});
  DeliverMallQuotas(payload, static_cast<int>(payload.size()));
  EXPECT_EQ(Tbl_GetScoreShopRecord(7)->itemQuota, 2);
  EXPECT_EQ(Tbl_GetItemShopRecord(24)->itemQuota, -1) << "only the current mode's catalogue";

  // Three pairs would need 6 + 3 * 8 = 30 bytes and only 22 arrive, so the whole message is
  // refused, including the two pairs that are there.
  payload = MallQuotaPayload(3, {{7, 5}, {7, 6}});
  DeliverMallQuotas(payload, static_cast<int>(payload.size()));
  EXPECT_EQ(Tbl_GetScoreShopRecord(7)->itemQuota, 2) << "a count past the payload changes nothing";
  EXPECT_EQ(g_mallRulesLog.size(), 1u);

  // A count of 0 is valid and not a fault: the quota 2 set above goes back to -1, and no log line
  // is added.
  payload = MallQuotaPayload(0, {});
  DeliverMallQuotas(payload, static_cast<int>(payload.size()));
  EXPECT_EQ(Tbl_GetScoreShopRecord(7)->itemQuota, -1) << "no pairs: no quotas";
  DeliverMallQuotas(payload, 5);
  EXPECT_EQ(g_mallRulesLog.size(), 2u) << "too short for its count";
}

}  // namespace
