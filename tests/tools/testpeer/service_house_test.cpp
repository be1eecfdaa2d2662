// testpeer's NPC services: talking with the service NPC opens its entrance and sends its goods
// list; army founding takes the fee and answers the new army's record once; a founding request
// that does not fit (its size, another character, no name or one without its end, too little
// money) changes nothing and gets no answer.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/shop_house.h"

namespace {

using testpeer::Bytes;
using testpeer::ShopHouse;
using testpeer::ShopPush;

// Each test opens the services on a fresh ShopHouse, hands OnRequest a payload built byte by byte
// and reads the pushes it returns. The purse and the founded army live in the ShopHouse between
// requests, which is why the second founding in one test is refused and why the refusal cases each
// get a house of their own. The purse is compared along with the answers, so a fee taken silently
// would show.
constexpr std::uint32_t kSvcTestPlayer = 1001, kSvcTestNpc = 100002650;

// Reads width bytes, low byte first; width may be at most 4, the size of the result.
std::uint32_t SvcTestGet(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

Bytes IdBytes(std::uint32_t id) {
  Bytes b(4, 0);
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(id >> (8 * i));
  return b;
}

// The character is at 0, the job at 5 and the name from 6 to the end. At the usual 21 bytes the
// name has 15 places: "Tigers" fills 6 to 11 and leaves zeros behind it, while 15 letters leave no
// ending zero. Longer text is cut at the size.
Bytes FoundingRequest(std::uint32_t character, const std::string& name, std::size_t size = 21) {
  Bytes b = IdBytes(character);
  b.resize(size, 0);
  if (size > 5) b[5] = 2;  // job
  for (std::size_t i = 0; i < name.size() && 6 + i < size; ++i) b[6 + i] = static_cast<std::uint8_t>(name[i]);
  return b;
}

ShopHouse OpenedHouse(std::uint32_t money) {
  testpeer::ServiceHouse services;
  services.serviceNpc = kSvcTestNpc;
  // The ferry gets an id of its own, so a talk with kSvcTestNpc can only reach the service NPC;
  // kSvcTestNpc + 5 below is neither.
  services.ferryNpc = kSvcTestNpc + 1;
  services.player = kSvcTestPlayer;
  services.playerName = "Alpha";
  services.money = money;
  ShopHouse shop;
  shop.OpenServices(services, {});
  return shop;
}

TEST(ServiceHouse, TalkingWithTheServiceNpcOpensItsEntranceThenSendsItsGoods) {
  ShopHouse shop = OpenedHouse(1000);
  EXPECT_TRUE(shop.OnRequest(3090, 1, IdBytes(kSvcTestNpc + 5)).empty()) << "nobody's talk";
  const std::vector<ShopPush> out = shop.OnRequest(3090, 1, IdBytes(kSvcTestNpc));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, 4050);
  EXPECT_EQ(SvcTestGet(out[0].payload, 0, 4), 3u);
  EXPECT_EQ(SvcTestGet(out[0].payload, 4, 4), 61u);
  EXPECT_EQ(out[1].code, 4028);
  ASSERT_EQ(out[1].payload.size(), 174u);
  EXPECT_EQ(SvcTestGet(out[1].payload, 0, 4), 3u) << "kind 3";
  EXPECT_EQ(SvcTestGet(out[1].payload, 4, 2), 2u) << "two goods";
  EXPECT_EQ(SvcTestGet(out[1].payload, 6, 4), 2200u);
  EXPECT_EQ(SvcTestGet(out[1].payload, 10, 4), 2201u);
  EXPECT_EQ(SvcTestGet(out[1].payload, 166, 4), 10u);
  EXPECT_EQ(SvcTestGet(out[1].payload, 170, 4), 50u);
}

TEST(ServiceHouse, FoundingAnArmyTakesTheFeeAndAnswersTheNewArmyOnce) {
  ShopHouse shop = OpenedHouse(600000);
  // 600000 less the fee of 100000 leaves the 500000 that both the answer and the purse must show.
  const std::vector<ShopPush> out = shop.OnRequest(3133, 1, FoundingRequest(kSvcTestPlayer, "Tigers"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, 4030);
  EXPECT_EQ(SvcTestGet(out[0].payload, 4, 4), 500000u);
  EXPECT_EQ(shop.purse, 500000u);
  EXPECT_EQ(out[1].code, 4118);
  // Four bytes come before the army's record, hence the "4 +" in the offsets; the first member
  // starts 20 bytes into the record.
  const Bytes& record = out[1].payload;
  ASSERT_EQ(record.size(), 1662u);
  EXPECT_EQ(SvcTestGet(record, 4, 4), 7101u) << "the army";
  EXPECT_EQ(SvcTestGet(record, 4 + 1571, 4), kSvcTestPlayer) << "its leader";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 4 + 1579)), "Tigers");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 4 + 1594)), "Alpha");
  EXPECT_EQ(SvcTestGet(record, 4 + 1624, 2), 1u) << "one member";
  EXPECT_EQ(SvcTestGet(record, 4 + 20 + 15, 4), kSvcTestPlayer) << "the first member is the founder";
  EXPECT_EQ(record[4 + 20 + 25], 2) << "of the job the request names";
  // The 500000 left would still pay the fee, so this refusal comes from the army already founded,
  // not from the money.
  EXPECT_TRUE(shop.OnRequest(3133, 2, FoundingRequest(kSvcTestPlayer, "Again")).empty()) << "one army a run";
  EXPECT_EQ(shop.purse, 500000u);
}

TEST(ServiceHouse, AFoundingRequestThatDoesNotFitChangesNothing) {
  // Each case spoils one thing in a request that would otherwise succeed; 99999 is one short of
  // the fee.
  const struct Case {
    const char* name;
    Bytes request;
    std::uint32_t money;
  } cases[] = {
      {"short", FoundingRequest(kSvcTestPlayer, "Tigers", 20), 600000},
      {"another character", FoundingRequest(kSvcTestPlayer + 2, "Tigers"), 600000},
      {"no name", FoundingRequest(kSvcTestPlayer, ""), 600000},
      {"a name without its end", FoundingRequest(kSvcTestPlayer, std::string(15, 'x')), 600000},
      {"money short of the fee", FoundingRequest(kSvcTestPlayer, "Tigers"), 99999},
  };
  for (const Case& c : cases) {
    ShopHouse shop = OpenedHouse(c.money);
    EXPECT_TRUE(shop.OnRequest(3133, 1, c.request).empty()) << c.name;
    EXPECT_EQ(shop.purse, c.money) << c.name;
  }
}

}  // namespace
