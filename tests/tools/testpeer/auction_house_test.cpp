// testpeer's auction house: the warehouse, the two categories' pages, a purchase that empties
// the offer, a sale that adds one, a cancellation and the warehouse's take-out and withdrawal,
// each answered the way the client's decoders read them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/testpeer/auction_house.h"

namespace {

using testpeer::AuctionHouse;
using testpeer::AuctionPush;
using testpeer::Bytes;

// Reads little-endian, four bytes unless told otherwise; counts in these answers are two bytes
// wide.
std::uint32_t HouseGet(const Bytes& b, std::size_t at, int width = 4) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

// Builds a zeroed request and writes each pair as an offset and a four-byte word. Nothing checks
// the bounds, so offset plus 4 must not exceed the size: {8, 1} in 12 bytes fills the last four.
Bytes HouseRequest(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
  Bytes b(size, 0);
  for (const auto& [at, v] : words)
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  return b;
}

TEST(AuctionHouse, AnswersEveryRequestOfTheWindow) {
  // One house serves the whole test, so later numbers depend on earlier steps.
  AuctionHouse house;
  std::vector<AuctionPush> out = house.OnRequest(4182, Bytes(8, 0));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 4183);
  EXPECT_EQ(HouseGet(out[0].payload, 4), 500u);
  EXPECT_EQ(HouseGet(out[0].payload, 8, 2), 1u);
  EXPECT_EQ(out[0].payload.size(), 10u + 285u);

  out = house.OnRequest(4184, HouseRequest(12, {{8, 1}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HouseGet(out[0].payload, 4, 2), 9u);
  EXPECT_EQ(out[0].payload.size(), 14u + 9u * 285u);
  // A category with no offers still gets an answer, with a count of 0.
  out = house.OnRequest(4184, HouseRequest(12, {{8, 7}}));
  EXPECT_EQ(HouseGet(out[0].payload, 4, 2), 0u);

  out = house.OnRequest(4186, HouseRequest(59, {{0, 1}, {4, 103}}));
  EXPECT_EQ(out[0].payload[12], 4);
  // The same purchase again: the first one took offer 103 away, so the status byte changes from 4
  // to 1.
  out = house.OnRequest(4186, HouseRequest(59, {{0, 1}, {4, 103}}));
  EXPECT_EQ(out[0].payload[12], 1);  // gone

  Bytes sell(290, 0);
  sell[59] = 100;
  sell[102] = 2;
  out = house.OnRequest(4188, sell);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, 4189);
  EXPECT_EQ(HouseGet(out[0].payload, 9), 401u);
  // The 100 placed at byte 59 of the sale comes back four bytes further on, in the new offer's
  // record.
  EXPECT_EQ(HouseGet(out[0].payload, 63), 100u);

  out = house.OnRequest(4191, Bytes(8, 0));
  EXPECT_EQ(HouseGet(out[0].payload, 4, 2), 3u);  // 301, 302 and the new 401
  out = house.OnRequest(4193, HouseRequest(16, {{8, 2}, {12, 301}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(HouseGet(out[0].payload, 12), 301u);
  EXPECT_TRUE(house.OnRequest(4193, HouseRequest(16, {{8, 1}, {12, 101}})).empty());  // not the player's

  // Taking out 901 brings the warehouse count from 1 to 0.
  out = house.OnRequest(4190, HouseRequest(13, {{8, 901}}));
  EXPECT_EQ(HouseGet(out[0].payload, 8, 2), 0u);
  // Withdrawing 600 exceeds the 500 held and leaves it untouched; 200 then leaves 300.
  out = house.OnRequest(4195, HouseRequest(12, {{8, 600}}));
  EXPECT_EQ(HouseGet(out[0].payload, 4), 500u);
  out = house.OnRequest(4195, HouseRequest(12, {{8, 200}}));
  EXPECT_EQ(HouseGet(out[0].payload, 4), 300u);
  // A page request is 12 bytes, so 11 gets no answer at all.
  EXPECT_TRUE(house.OnRequest(4184, Bytes(11, 0)).empty());
}

}  // namespace
