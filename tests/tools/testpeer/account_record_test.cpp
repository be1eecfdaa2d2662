// testpeer keeps one record of the account's characters and money: the shop's purse spends the
// money the world entry gives and the record says what the purse has left, on any connection;
// the dice table and the fight's reward change the same figure and say it as the new money;
// a character created on the road comes back with the job, body, attributes, HP and MP it was
// made with.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/support/login_server_thread.h"
#include "tests/support/raw_client.h"
#include "tools/testpeer/sample_road.h"

namespace {

using qvtest::RawClient;
using testpeer::Bytes;

Bytes Le(std::uint32_t v, int width) {
  Bytes b;
  for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
std::uint32_t At(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width && at + static_cast<std::size_t>(i) < b.size(); ++i)
    v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

// The answer of `code` to one request, skipping other pushes.
std::optional<testpeer::Message> Ask(RawClient& client, std::uint16_t code, const Bytes& payload, std::uint16_t answer) {
  if (!client.Send(code, payload, 9)) return std::nullopt;
  for (auto m = client.Next(); m.has_value(); m = client.Next())
    if (m->code == answer) return m;
  return std::nullopt;
}

// The record the login server answers for a character (2028 -> 2033).
Bytes RecordOf(int port, std::uint32_t id) {
  RawClient client(port);
  const auto m = Ask(client, 2028, Le(id, 4), 2033);
  return m.has_value() ? m->payload : Bytes();
}

constexpr std::size_t kMoneyAt = 1650, kExperienceAt = 1654, kMeritAt = 1662;

TEST(TestpeerAccountRecord, ThePurseSpendsTheEntrysMoneyAndTheRecordKeepsWhatIsLeft) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenarioText("player1", "sample") +
                                   testpeer::SampleRoadGateText());
  const std::uint32_t first = testpeer::kRoadCharacterIds[0];
  ASSERT_EQ(At(RecordOf(server.port(), first), kMoneyAt, 4), testpeer::kRoadGateMoney);
  {
    RawClient client(server.port());
    // 30 coins from the purse into the bank: the purse is the record's money.
    Bytes move = Le(30, 4);
    Append(move, Le(0, 4));
    Append(move, Le(0, 4));
    const auto purse = Ask(client, 3075, move, 4076);
    ASSERT_TRUE(purse.has_value());
    EXPECT_EQ(At(purse->payload, 0, 4), testpeer::kRoadGateMoney - 30);
  }
  // Another connection (the world entry's, the status window's) reads the same money.
  EXPECT_EQ(At(RecordOf(server.port(), first), kMoneyAt, 4), testpeer::kRoadGateMoney - 30);
  RawClient again(server.port());
  Bytes more = Le(10, 4);
  Append(more, Le(0, 4));
  Append(more, Le(0, 4));
  const auto purse = Ask(again, 3075, more, 4076);
  ASSERT_TRUE(purse.has_value());
  EXPECT_EQ(At(purse->payload, 0, 4), testpeer::kRoadGateMoney - 40) << "the purse of a new connection";
}

TEST(TestpeerAccountRecord, ACreatedCharacterComesBackWithWhatItWasMadeWith) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenarioText("player1", "sample"));
  RawClient client(server.port());
  ASSERT_TRUE(Ask(client, 2018, Bytes{3, 2}, 2019).has_value());  // job 3, body 2
  // Slot 2, the attributes in the creation's order, the name and an empty second password.
  Bytes create = Le(2, 4);
  const std::uint16_t attributes[6] = {5, 6, 7, 8, 9, 10};
  for (std::uint16_t a : attributes) Append(create, Le(a, 2));
  const std::string name = "Newcomer";
  for (std::size_t i = 0; i < 24; ++i) create.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
  create.resize(create.size() + 21, 0);
  const auto made = Ask(client, 2010, create, 2011);
  ASSERT_TRUE(made.has_value());
  ASSERT_EQ(At(made->payload, 0, 4), 0u);
  const std::uint32_t id = At(made->payload, 4, 4);
  ASSERT_NE(id, 0u);

  const Bytes r = RecordOf(server.port(), id);
  ASSERT_GE(r.size(), 1900u);
  EXPECT_EQ(At(r, 8, 4), id);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 41), name.size()), name);
  EXPECT_EQ(At(r, 1678, 1), 3u) << "job";
  EXPECT_EQ(At(r, 12, 1), 3u) << "job copy";
  EXPECT_EQ(At(r, 1679, 1), 2u) << "body";
  // The creation's order of the attributes is the record's 1884, 1886, 1892, 1888, 1890, 1894.
  const std::size_t offsets[6] = {1884, 1886, 1892, 1888, 1890, 1894};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(r, offsets[i], 2), attributes[i]) << offsets[i];
  // HP and MP as the attribute answer gave them: ten and five a point.
  EXPECT_EQ(At(r, 1634, 4), 450u);
  EXPECT_EQ(At(r, 1642, 4), 450u);
  EXPECT_EQ(At(r, 1638, 4), 225u);
  EXPECT_EQ(At(r, 1646, 4), 225u);
  EXPECT_EQ(At(r, 1676, 2), 1u) << "level";
}

// The money the server announces, the purse a bank move reports and the record's money stay one
// figure through a purchase, a sale, a bet and its win, the fight's reward and a deposit.
TEST(TestpeerAccountRecord, EveryMoneyChangeIsTheOneFigureTheRecordKeeps) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenarioText("player1", "sample") +
                                   testpeer::SampleRoadGateText());
  const std::uint32_t first = testpeer::kRoadCharacterIds[0];
  std::uint32_t money = testpeer::kRoadGateMoney;
  RawClient client(server.port());
  ASSERT_TRUE(client.Send(3003, Le(first, 4), 0));
  const auto recorded = [&] { return At(RecordOf(server.port(), first), kMoneyAt, 4); };
  ASSERT_EQ(recorded(), money);

  // Buy two swords (the village shop's second goods), then sell one back.
  Bytes buy = Le(testpeer::kRoadVillageShop, 4);
  Append(buy, Le(0, 4));
  Append(buy, Le(2, 4));
  buy.resize(164, 0);
  ASSERT_TRUE(client.Send(3191, buy, 7));
  std::uint32_t swordUid = 0;
  std::optional<testpeer::Message> m;
  for (auto n = client.Next(); n.has_value() && !m; n = client.Next()) {
    if (n->code == 4096) swordUid = At(n->payload, 8, 4);
    if (n->code == 4030) m = n;
  }
  ASSERT_TRUE(m.has_value());
  ASSERT_NE(swordUid, 0u);
  ASSERT_LT(At(m->payload, 4, 4), money) << "the purchase is paid";
  money = At(m->payload, 4, 4);
  EXPECT_EQ(recorded(), money) << "after the purchase";
  Bytes sell = Le(testpeer::kRoadVillageShop, 4);
  Append(sell, Le(1, 4));
  Append(sell, Le(1, 4));
  Append(sell, Le(swordUid, 4));
  sell.resize(2408, 0);
  m = Ask(client, 3192, sell, 4030);
  ASSERT_TRUE(m.has_value());
  ASSERT_GT(At(m->payload, 4, 4), money) << "the sale is paid";
  money = At(m->payload, 4, 4);
  EXPECT_EQ(recorded(), money) << "after the sale";

  // Bet 1000 on "big" and wait for the round's result: its money is the purse less the bet plus
  // the win, flagged as the new money.
  ASSERT_TRUE(Ask(client, 3039, Le(testpeer::kRoadGambleHouse, 4), 4042).has_value());
  Bytes bet = Le(testpeer::kRoadGambleHouse, 4);
  Append(bet, Le(0, 4));
  Append(bet, Le(1000, 4));
  ASSERT_TRUE(Ask(client, 3040, bet, 4041).has_value());
  EXPECT_EQ(recorded(), money - 1000) << "after the bet";
  std::optional<testpeer::Message> round;
  for (auto n = client.Next(30000); n.has_value() && !round; n = client.Next(30000))
    if (n->code == 4043) round = n;
  ASSERT_TRUE(round.has_value());
  const std::uint32_t win = At(round->payload, 8, 4);
  EXPECT_EQ(At(round->payload, 16, 4), 1u) << "the money flag";
  EXPECT_EQ(At(round->payload, 20, 4), money - 1000 + win);
  money = money - 1000 + win;
  EXPECT_EQ(recorded(), money) << "after the round";

  // The fight's reward: the property list's money is the purse with the gain, and the potions
  // arrive as a bag slot.
  Bytes attack = Le(first, 4);
  Append(attack, Le(testpeer::kRoadWalkerId, 4));
  attack.resize(14, 0);
  std::optional<testpeer::Message> list, gains;
  bool potions = false;
  const Bytes before = RecordOf(server.port(), first);
  const std::uint32_t experience = At(before, kExperienceAt, 4), merit = At(before, kMeritAt, 2);
  ASSERT_NE(merit, 0u) << "the gate road's character has merit to keep";
  for (int blow = 0; blow < 3; ++blow) ASSERT_TRUE(client.Send(3198, attack, 0));
  for (auto n = client.Next(); n.has_value() && !(list && potions && gains); n = client.Next()) {
    if (n->code == 4022 && At(n->payload, 0, 4) == 4) list = n;
    if (n->code == 4126) gains = n;
    if (n->code == 4096 && At(n->payload, 4, 2) == testpeer::kRoadPotion) potions = true;
  }
  ASSERT_TRUE(list.has_value());
  ASSERT_TRUE(gains.has_value());
  // The experience is added to what the character has, in the list, the notice and the record;
  // the notice repeats the skill points as they stand (the client stores them).
  EXPECT_EQ(At(list->payload, 4 + 2 * 12, 2), 5u);
  EXPECT_EQ(At(list->payload, 4 + 2 * 12 + 8, 4), experience + testpeer::kRoadRewardExp) << "the new experience";
  EXPECT_EQ(At(gains->payload, 0, 4), testpeer::kRoadRewardExp) << "the experience gained";
  EXPECT_EQ(At(gains->payload, 4, 4), experience + testpeer::kRoadRewardExp);
  EXPECT_EQ(At(gains->payload, 10, 2), merit) << "the skill points stay";
  EXPECT_EQ(At(gains->payload, 14, 2), 0u) << "the road's shout points";
  EXPECT_EQ(At(RecordOf(server.port(), first), kExperienceAt, 4), experience + testpeer::kRoadRewardExp);
  EXPECT_TRUE(potions) << "the reward's potions reach the bag";
  EXPECT_EQ(At(list->payload, 4 + 3 * 12, 2), 6u);
  EXPECT_EQ(At(list->payload, 4 + 3 * 12 + 8, 4), money + testpeer::kRoadRewardMoney) << "the new money, not the gain";
  money += testpeer::kRoadRewardMoney;
  EXPECT_EQ(recorded(), money) << "after the reward";

  // Deposit 30 into the bank: the purse it reports is the record's.
  Bytes move = Le(30, 4);
  Append(move, Le(0, 4));
  Append(move, Le(0, 4));
  m = Ask(client, 3075, move, 4076);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(At(m->payload, 0, 4), money - 30);
  EXPECT_EQ(recorded(), money - 30) << "after the deposit";
}

// The army's member list, its list of armies and the answer to armies asked by id name the
// leader as the account's character list and record do: Alpha at level 140.
TEST(TestpeerAccountRecord, TheArmyShowsItsLeaderAsTheAccountDoes) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenarioText("player1", "sample") +
                                   testpeer::SampleRoadGateText());
  const std::uint32_t first = testpeer::kRoadCharacterIds[0];
  RawClient client(server.port());
  const auto members = Ask(client, 3003, Le(first, 4), 4108);
  ASSERT_TRUE(members.has_value());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(members->payload.data() + 8)), "Alpha");
  EXPECT_EQ(At(members->payload, 8 + 15, 4), first);
  EXPECT_EQ(At(members->payload, 8 + 23, 2), 140u) << "the leader's level";
  Bytes ask = Le(first, 4);
  Append(ask, Le(1, 4));
  Append(ask, Le(7001, 4));
  const auto names = Ask(client, 3157, ask, 4141);
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->payload.size(), 8u + 34u);
  EXPECT_EQ(At(names->payload, 4, 4), 1u);
  EXPECT_EQ(At(names->payload, 8, 4), 7001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names->payload.data() + 8 + 19)), "Alpha");
}

}  // namespace

