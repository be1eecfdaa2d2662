// testpeer keeps one record of the account's characters and money: the shop's purse spends the
// money the world entry gives and the record says what the purse has left, on any connection;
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

constexpr std::size_t kMoneyAt = 1650;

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

}  // namespace
