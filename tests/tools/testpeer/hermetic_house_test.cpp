// testpeer's hermetic soldier change: a fitting request changes the bag's copy and answers each
// changed slot and the notice; a request that does not fit changes nothing and gets no answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/hermetic_house.h"
#include "tools/testpeer/shop_house.h"

namespace {

using testpeer::Bytes;
using testpeer::HermeticPush;
using testpeer::ShopHouse;

// The defaults describe a request that fits the bag of HermeticFillBag, so a case names only the
// fields it spoils.
struct HermeticRequestFields {
  std::uint32_t slot1 = 4, high1 = 0, low1 = 0x501, slot2 = 6, high2 = 0, low2 = 0x502;
  std::size_t size = 39;
};

// Six little-endian words take bytes 0 to 23 and the name follows at 24. Both loops stop at the
// buffer's end, so the short and long cases can be built too.
Bytes HermeticRequest(const HermeticRequestFields& f, const char* name = "Lion") {
  Bytes b(f.size, 0);
  const std::uint32_t words[6] = {f.slot1, f.high1, f.low1, f.slot2, f.high2, f.low2};
  for (std::size_t w = 0; w < 6 && w * 4 + 4 <= b.size(); ++w)
    for (int i = 0; i < 4; ++i) b[w * 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(words[w] >> (8 * i));
  // At most 14 characters are copied, which leaves byte 38 of a 39-byte request as the terminating
  // zero.
  for (std::size_t i = 0; name[i] != '\0' && 24 + i < b.size() && i < 14; ++i) b[24 + i] = static_cast<std::uint8_t>(name[i]);
  return b;
}

// Clears every slot first, so only these four items count. Slot 10 holds a card of the wrong code
// under a number that a request can match.
void HermeticFillBag(ShopHouse& shop) {
  for (auto& s : shop.bag) s = ShopHouse::Slot{};
  shop.bag[4] = {testpeer::kHermeticSoldierCard, 1, 0x501, 0};
  shop.bag[6] = {testpeer::kHermeticSoldierCard, 1, 0x502, 0};
  shop.bag[9] = {testpeer::kHermeticStone, 2, 0x503, 0};
  shop.bag[10] = {testpeer::kHermeticEliteCard, 1, 0x504, 0};
}

std::uint32_t HermeticGet(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

TEST(HermeticHouse, AFittingChangeAnswersTheSlotsAndTheNotice) {
  ShopHouse shop;
  HermeticFillBag(shop);
  // The bag is changed in place: the answer describes the new slots, and the checks at the end
  // read the same changes from the bag itself.
  const std::vector<HermeticPush> out = testpeer::HermeticAnswer(3242, HermeticRequest({}), shop.bag);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].code, 4096);
  EXPECT_EQ(HermeticGet(out[0].payload, 0, 4), 4u);
  // Each slot answer is the slot number followed by the item's record at byte 4. Within the record
  // the code is at 0, the count at 12 and the name at 14.
  EXPECT_EQ(HermeticGet(out[0].payload, 4, 2), testpeer::kHermeticEliteCard);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out[0].payload.data() + 4 + 14)), "Lion");
  EXPECT_EQ(HermeticGet(out[1].payload, 0, 4), 6u);
  EXPECT_EQ(HermeticGet(out[1].payload, 4, 2), 0u) << "the second card is gone";
  EXPECT_EQ(HermeticGet(out[2].payload, 0, 4), 9u);
  EXPECT_EQ(HermeticGet(out[2].payload, 16, 2), 1u) << "one stone used";
  EXPECT_EQ(out[3].code, 3243);
  EXPECT_EQ(shop.bag[4].code, testpeer::kHermeticEliteCard);
  EXPECT_EQ(shop.bag[6].code, 0);
  EXPECT_EQ(shop.bag[9].count, 1);
}

TEST(HermeticHouse, RequestsThatDoNotFitChangeNothing) {
  struct Case {
    const char* what;
    std::uint16_t code;
    HermeticRequestFields fields;
    bool noStone;
  };
  // Where a row picks another occupied slot it also gives that slot's number, so only the intended
  // rule is broken: slot 10 goes with 0x504, and just the card's code is wrong.
  const Case cases[] = {
      {"another message", 3241, {}, false},
      {"short", 3242, {.size = 38}, false},
      {"long", 3242, {.size = 40}, false},
      {"one slot twice", 3242, {.slot2 = 4, .low2 = 0x501}, false},
      {"a slot outside the bag", 3242, {.slot2 = 200}, false},
      {"a wrong item number", 3242, {.low2 = 0x503}, false},
      {"a high word the road never gives", 3242, {.high1 = 1}, false},
      {"a card of another code", 3242, {.slot2 = 10, .low2 = 0x504}, false},
      {"an empty slot", 3242, {.slot2 = 11, .low2 = 0}, false},
      {"no stone", 3242, {}, true},
  };
  for (const Case& c : cases) {
    // A fresh bag for each case keeps one case's changes from hiding or causing another's failure.
    ShopHouse shop;
    HermeticFillBag(shop);
    if (c.noStone) shop.bag[9] = ShopHouse::Slot{};
    EXPECT_TRUE(testpeer::HermeticAnswer(c.code, HermeticRequest(c.fields), shop.bag).empty()) << c.what;
    // An empty answer is not enough: both cards must also still be in place, which rules out a
    // change made before the refusal.
    EXPECT_EQ(shop.bag[4].code, testpeer::kHermeticSoldierCard) << c.what;
    EXPECT_EQ(shop.bag[6].code, testpeer::kHermeticSoldierCard) << c.what;
  }
}

}  // namespace
