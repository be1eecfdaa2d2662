// The sample road's gambling house: the dice table's timeline and payouts, the fruit machine's
// spin, double-up and payout, the dealer who opens the house, and malformed requests left
// unanswered.

#include "tools/testpeer/gamble_house.h"
#include "tools/testpeer/sample_road.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using testpeer::Bytes;
using testpeer::GambleHouse;
using testpeer::GamblePush;
using Ms = std::chrono::milliseconds;

Bytes Words(std::vector<std::int32_t> words) {
  Bytes b(words.size() * 4);
  std::memcpy(b.data(), words.data(), b.size());
  return b;
}
std::vector<std::int32_t> WordsOf(const Bytes& b) {
  std::vector<std::int32_t> w(b.size() / 4);
  std::memcpy(w.data(), b.data(), w.size() * 4);
  return w;
}

TEST(GambleHouse, ADiceRoundRunsFromBettingToItsResultAndOpensTheNext) {
  GambleHouse h;
  h.SetPurse(10000);
  const auto t0 = GambleHouse::Clock::time_point{};
  EXPECT_FALSE(h.Timed()) << "no round before joining";
  std::vector<GamblePush> p = h.OnRequest(3039, 9, Words({7}), t0);
  EXPECT_TRUE(h.Timed()) << "the round's pushes are to come";
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4042);
  EXPECT_EQ(p[0].serial, 9u);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 600, 0}));
  p = h.OnRequest(3040, 9, Words({7, 0, 3000}), t0 + Ms(100));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4041);
  ASSERT_EQ(p[0].payload.size(), 128u);
  EXPECT_EQ(WordsOf(p[0].payload)[0], 3000);
  EXPECT_EQ(WordsOf(p[0].payload)[16], 3000);
  EXPECT_EQ(h.Purse(), 7000u) << "the bet is taken from the money";
  EXPECT_TRUE(h.Due(t0 + Ms(9999)).empty());
  const std::vector<std::vector<std::int32_t>> phases = {{2, 120, 0}, {3, 0, 0}};
  auto t = t0 + Ms(10000);
  for (const auto& expected : phases) {
    p = h.Due(t);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(WordsOf(p[0].payload), expected);
    EXPECT_EQ(p[0].serial, 9u);  // the table's replies wait for the window's serial
    t += Ms(2000);
  }
  p = h.Due(t);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4043);
  std::int32_t d1 = 0, d2 = 0;
  GambleHouse::RoundDice(0, &d1, &d2);
  const std::uint32_t bets[16] = {3000};
  const auto win = static_cast<std::int32_t>(GambleHouse::Payout(bets, d1, d2));
  // The result pays the win into the money and says the new money (flag 1).
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{d1, d2, win, 0, 1, 7000 + win}));
  EXPECT_EQ(h.Purse(), static_cast<std::uint32_t>(7000 + win));
  p = h.Due(t + Ms(1000));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 600, 0}));
  EXPECT_TRUE(h.Timed()) << "the next round's pushes are to come";
  // Leaving stops the table.
  h.OnRequest(3059, 9, Words({1, 0}), t + Ms(1000));
  EXPECT_FALSE(h.Timed());
  EXPECT_TRUE(h.Due(t + Ms(60000)).empty());
}

struct PayoutCase {
  std::int32_t position, die1, die2;
  std::uint32_t pays;
};

TEST(GambleHouse, DicePayoutsFollowTheOdds) {
  for (const PayoutCase c : {PayoutCase{0, 6, 6, 1500}, PayoutCase{0, 3, 4, 0}, PayoutCase{1, 1, 2, 1500},
                             PayoutCase{4, 3, 5, 3000}, PayoutCase{10, 3, 3, 36000}, PayoutCase{10, 3, 4, 0},
                             PayoutCase{14, 3, 4, 2000}, PayoutCase{15, 3, 4, 0}}) {
    std::uint32_t bets[16] = {};
    bets[c.position] = 1000;
    EXPECT_EQ(GambleHouse::Payout(bets, c.die1, c.die2), c.pays) << c.position << " " << c.die1 << c.die2;
  }
}

TEST(GambleHouse, TheFruitMachineSpinsDoublesAndPaysOut) {
  GambleHouse h;
  h.SetPurse(1000);
  const auto t = GambleHouse::Clock::time_point{};
  std::vector<GamblePush> p = h.OnRequest(3036, 9, Words({7, 0, 0, 300, 0, 0, 0, 0, 0}), t);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4038);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{15, 1, 600, 0}));  // lamp 15 shows symbol 2
  EXPECT_EQ(h.Purse(), 700u) << "the spin's bets are spent";
  p = h.OnRequest(3037, 9, Words({7, 1}), t);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 1200}));
  p = h.OnRequest(3038, 9, Words({7}), t);
  EXPECT_EQ(p[0].code, 4040);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1200}));
  EXPECT_EQ(h.Purse(), 1900u) << "the payout goes into the money";
  // Malformed requests get nothing.
  EXPECT_TRUE(h.OnRequest(3036, 9, Words({7}), t).empty());
  EXPECT_TRUE(h.OnRequest(3040, 9, Words({7, 0, 100}), t).empty());  // no betting phase open
  EXPECT_TRUE(h.OnRequest(3040, 9, Words({7, 16, 100, 0}), t).empty());
}

// A move request of the player toward (x, y): start, then one waypoint, the target.
Bytes DealerWalkTo(std::int32_t x, std::int32_t y) {
  Bytes b(56, 0);
  const std::int32_t head[4] = {1001, 2, 416, 608};  // id, count (with the start), start
  std::memcpy(b.data(), head, sizeof head);
  const std::int32_t target[2] = {x, y};
  std::memcpy(b.data() + 16, target, sizeof target);
  return b;
}

TEST(GambleHouse, TheDealerComesIntoViewNearHisCornerAndOpensTheHouse) {
  using namespace testpeer;
  GambleHouse h;
  const auto t = GambleHouse::Clock::time_point{};
  // A walk that ends far from him shows nothing; one that ends within reach shows him once.
  EXPECT_TRUE(h.OnRequest(3197, 0, DealerWalkTo(11 * 64, 8 * 64), t).empty());
  EXPECT_TRUE(h.OnRequest(3197, 0, DealerWalkTo(kRoadDealerX, kRoadDealerY - (kRoadDealerReach + 1) * 64), t).empty());
  std::vector<GamblePush> p = h.OnRequest(3197, 0, DealerWalkTo(kRoadDealerX + 64, kRoadDealerY - 2 * 64), t);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4018);
  ASSERT_GE(p[0].payload.size(), 14u);
  EXPECT_EQ(p[0].payload[0], 1) << "one character";
  std::uint32_t id = 0;
  std::memcpy(&id, p[0].payload.data() + 2 + 8, 4);  // the record after the count: its id at 8
  EXPECT_EQ(id, kRoadDealerId);
  EXPECT_TRUE(h.OnRequest(3197, 0, DealerWalkTo(kRoadDealerX, kRoadDealerY), t).empty()) << "already in view";
  // Talking with him starts his conversation; his first answer ends it and opens the house.
  p = h.OnRequest(3090, 0, Words({static_cast<std::int32_t>(kRoadDealerId)}), t);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4089);
  EXPECT_EQ(WordsOf(p[0].payload),
            (std::vector<std::int32_t>{static_cast<std::int32_t>(kRoadDealerId), static_cast<std::int32_t>(kRoadDealerTalk)}));
  EXPECT_TRUE(h.OnRequest(3090, 0, Words({static_cast<std::int32_t>(kRoadNpcId)}), t).empty()) << "the chief is not his";
  p = h.OnRequest(3093, 0, Words({static_cast<std::int32_t>(kRoadGambleChoice), 0}), t);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].code, 4090);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 0, 0}));
  EXPECT_EQ(p[1].code, 4049);
  EXPECT_EQ(WordsOf(p[1].payload), (std::vector<std::int32_t>{0, static_cast<std::int32_t>(kRoadGambleHouse)}));
  // The road's talk answers leave that choice to the house.
  std::uint16_t code = 0;
  Bytes answer;
  EXPECT_FALSE(SampleRoadAnswer(3093, Words({static_cast<std::int32_t>(kRoadGambleChoice), 0}), &code, &answer));
  // Short or wrong requests get nothing.
  EXPECT_TRUE(h.OnRequest(3093, 0, Words({static_cast<std::int32_t>(kRoadGambleChoice)}), t).empty());
  EXPECT_TRUE(h.OnRequest(3197, 0, Bytes(20, 0), t).empty());
}

}  // namespace
