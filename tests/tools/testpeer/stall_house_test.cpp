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

}  // namespace
