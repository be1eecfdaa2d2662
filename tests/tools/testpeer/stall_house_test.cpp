// testpeer's stalls: the passer-by and the player stall keeper each answer a peek with their
// sign and a visit with the stall under their own names; a purchase answers with the stall last
// visited; a peek or visit for anyone else gets no answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/shop_house.h"

namespace {

using testpeer::Bytes;
using testpeer::ShopHouse;
using testpeer::ShopPush;

Bytes StallWord(std::uint32_t v, std::size_t size = 4) {
  Bytes b(size, 0);
  for (std::size_t i = 0; i < 4 && i < size; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  return b;
}

std::uint32_t StallWordAt(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

std::string StallTextAt(const Bytes& b, std::size_t at, std::size_t field) {
  std::string s;
  for (std::size_t i = at; i < at + field && b[i] != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

TEST(StallHouse, EachKeeperSignsAndShowsItsStallUnderItsOwnName) {
  struct Case {
    const char* what;
    std::uint32_t keeper;
    const char* title;
    const char* name;
  };
  const Case cases[] = {
      {"the passer-by", testpeer::kRoadWalkerId, testpeer::kRoadStallTitle, testpeer::kRoadWalkerName},
      {"the player stall keeper", testpeer::kRoadStallKeeperId, testpeer::kRoadStallKeeperTitle,
       testpeer::kRoadStallKeeperName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopHouse shop;
    const std::vector<ShopPush> sign = shop.OnRequest(3124, 0, StallWord(c.keeper));
    ASSERT_EQ(sign.size(), 1u);
    EXPECT_EQ(sign[0].code, 4106);
    ASSERT_EQ(sign[0].payload.size(), 33u);
    EXPECT_EQ(StallWordAt(sign[0].payload, 0), c.keeper);
    EXPECT_EQ(StallTextAt(sign[0].payload, 4, 29), os::Big5(c.title));
    const std::vector<ShopPush> visit = shop.OnRequest(3120, 0, StallWord(c.keeper));
    ASSERT_EQ(visit.size(), 1u);
    EXPECT_EQ(visit[0].code, 4102);
    ASSERT_EQ(visit[0].payload.size(), 5156u);
    EXPECT_EQ(StallTextAt(visit[0].payload, 0, 29), os::Big5(c.title));
    EXPECT_EQ(StallTextAt(visit[0].payload, 29, 15), os::Big5(c.name));
    // Two arrows (uid 0x3000) bought: the stall answers under the same keeper's name.
    Bytes buy(216, 0);
    const Bytes uid = StallWord(0x3000), two = StallWord(2);
    std::copy(uid.begin(), uid.end(), buy.begin());
    std::copy(two.begin(), two.end(), buy.begin() + 8);
    const std::vector<ShopPush> bought = shop.OnRequest(3122, 0, buy);
    ASSERT_FALSE(bought.empty());
    EXPECT_EQ(bought.back().code, 4102);
    EXPECT_EQ(StallTextAt(bought.back().payload, 29, 15), os::Big5(c.name));
  }
}

TEST(StallHouse, APeekOrVisitForSomeoneWithoutAStallGetsNoAnswer) {
  ShopHouse shop;
  for (const std::uint16_t code : {std::uint16_t{3124}, std::uint16_t{3120}}) {
    EXPECT_TRUE(shop.OnRequest(code, 0, StallWord(testpeer::kRoadNpcId)).empty()) << code;
    EXPECT_TRUE(shop.OnRequest(code, 0, StallWord(testpeer::kRoadStallKeeperId, 5)).empty()) << code << " long";
  }
}

// Publishing an own stall (3117) answers with the stall as its visitors see it, which the
// running-stall window shows: each entry's bag item with the entry's price, and its quantity as
// the item's count; the offered items first, the wanted ones from offset 2600. Entries naming no
// bag item, and the slots after the entries, stay empty.
TEST(StallHouse, PublishingAnOwnStallAnswersWithItsGoods) {
  ShopHouse shop;
  shop.bag[0] = {1020, 30, 0x2101};
  shop.bag[1] = {1010, 5, 0x2102};
  Bytes setup(613, 0);
  const std::string title = "my stall";
  std::copy(title.begin(), title.end(), setup.begin());
  auto entry = [&setup](std::size_t at, std::uint32_t id, std::uint32_t price, std::uint32_t quantity) {
    for (const auto& [offset, v] : {std::pair{0u, id}, std::pair{8u, price}, std::pair{12u, quantity}}) {
      const Bytes w = StallWord(v);
      std::copy(w.begin(), w.end(), setup.begin() + static_cast<std::ptrdiff_t>(at + offset));
    }
  };
  entry(29, 0x2101, 15, 12);       // sell 12 of the 30 arrows at 15
  entry(29 + 16, 0x9999, 7, 1);    // an id the bag does not hold
  const Bytes sells = StallWord(2), buys = StallWord(1);
  std::copy(sells.begin(), sells.end(), setup.begin() + 317);
  entry(321, 0x2102, 8, 20);       // want 20 potions at 8
  std::copy(buys.begin(), buys.end(), setup.begin() + 609);
  const std::vector<ShopPush> answer = shop.OnRequest(3117, 0, setup);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].code, 4102);
  const Bytes& r = answer[0].payload;
  ASSERT_EQ(r.size(), 5156u);
  EXPECT_EQ(StallTextAt(r, 0, 29), title);
  struct Slot {
    std::size_t at;
    std::uint32_t price, code, uid, count;
  };
  for (const Slot& s : {Slot{44, 15, 1020, 0x2101, 12}, Slot{44 + 142, 0, 0, 0, 0}, Slot{2600, 8, 1010, 0x2102, 20},
                        Slot{2600 + 142, 0, 0, 0, 0}}) {
    SCOPED_TRACE(s.at);
    EXPECT_EQ(StallWordAt(r, s.at), s.price);
    EXPECT_EQ(StallWordAt(r, s.at + 4) & 0xFFFF, s.code);
    EXPECT_EQ(StallWordAt(r, s.at + 8), s.uid);
    EXPECT_EQ(StallWordAt(r, s.at + 16) & 0xFFFF, s.count);
  }
  EXPECT_TRUE(shop.OnRequest(3117, 0, Bytes(612, 0)).empty());
}

}  // namespace
