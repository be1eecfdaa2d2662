// The sample road's gambling house: the dice table's timeline and payouts, the fruit machine's
// spin, double-up and payout, and malformed requests left unanswered.

#include "tools/testpeer/gamble_house.h"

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
  const auto t0 = GambleHouse::Clock::time_point{};
  std::vector<GamblePush> p = h.OnRequest(3039, 9, Words({7}), t0);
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
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{d1, d2, static_cast<std::int32_t>(
                                                                           GambleHouse::Payout(bets, d1, d2)),
                                                              0, 0, 0}));
  p = h.Due(t + Ms(1000));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 600, 0}));
  // Leaving stops the table.
  h.OnRequest(3059, 9, Words({1, 0}), t + Ms(1000));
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
  const auto t = GambleHouse::Clock::time_point{};
  std::vector<GamblePush> p = h.OnRequest(3036, 9, Words({7, 0, 0, 300, 0, 0, 0, 0, 0}), t);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].code, 4038);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{15, 1, 600, 0}));  // lamp 15 shows symbol 2
  p = h.OnRequest(3037, 9, Words({7, 1}), t);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1, 1200}));
  p = h.OnRequest(3038, 9, Words({7}), t);
  EXPECT_EQ(p[0].code, 4040);
  EXPECT_EQ(WordsOf(p[0].payload), (std::vector<std::int32_t>{1200}));
  // Malformed requests get nothing.
  EXPECT_TRUE(h.OnRequest(3036, 9, Words({7}), t).empty());
  EXPECT_TRUE(h.OnRequest(3040, 9, Words({7, 0, 100}), t).empty());  // no betting phase open
  EXPECT_TRUE(h.OnRequest(3040, 9, Words({7, 16, 100, 0}), t).empty());
}

}  // namespace
