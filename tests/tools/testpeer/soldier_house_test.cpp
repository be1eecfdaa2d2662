// testpeer's soldier house: the soldier list at the player's entry only, and cards going between
// the bag and the soldier places with the place and the bag slot answered.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/testpeer/shop_house.h"
#include "tools/testpeer/soldier_house.h"

namespace {

using testpeer::Bytes;
using testpeer::ShopHouse;
using testpeer::SoldierHouse;
using testpeer::SoldierPush;

// A SoldierHouse keeps the soldiers of the character that entered last, while the bag belongs to
// the ShopHouse and is passed in with each request. A 3003 entry picks the character, 3108 moves a
// card or soldier between a bag slot and a place, and 3199 trains a recruit. A move changes both
// sides, so the tests check the pushes, the bag and the list against each other. Steps within a
// test build on what earlier ones left.
constexpr std::uint32_t kSoldierHousePlayer = 77;

std::uint32_t SoldierHouseGet(const Bytes& b, std::size_t at, int width = 4) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
// Each pair is an offset and a 32-bit value written there low byte first; the other bytes stay
// zero. An offset needs four bytes left before size.
Bytes SoldierHouseRequest(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
  Bytes b(size, 0);
  for (const auto& [at, v] : words)
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  return b;
}

TEST(SoldierHouse, TheListComesOnceAtTheOwnersEntry) {
  ShopHouse shop;
  SoldierHouse house(kSoldierHousePlayer);
  // This entry must not use up the owner's list, which the next request still has to get.
  EXPECT_TRUE(house.OnRequest(3003, SoldierHouseRequest(8, {{0, 78}}), shop.bag).empty()) << "another character";
  std::vector<SoldierPush> out = house.OnRequest(3003, SoldierHouseRequest(8, {{0, kSoldierHousePlayer}}), shop.bag);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, 4094);
  EXPECT_EQ(out[1].code, 4092);
  EXPECT_EQ(out[1].payload, (Bytes{testpeer::kRoadFormation, 0, 0, 0}));
  // Ten places of 2085 bytes each, so place n starts at 2085 * n. The card's code is at 41 within
  // a place.
  ASSERT_EQ(out[0].payload.size(), 20850u);
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 41, 2), testpeer::kRoadSoldierCards[0]);
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 2085 * 3 + 72, 2), 4u) << "the fourth soldier has no card";
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 2085 * 4 + 41, 4), 0u) << "place 4 is empty";
  EXPECT_TRUE(house.OnRequest(3003, SoldierHouseRequest(8, {{0, kSoldierHousePlayer}}), shop.bag).empty());
  // A house made without a player must not take the id 0 in this request for its owner.
  EXPECT_TRUE(SoldierHouse().OnRequest(3003, SoldierHouseRequest(8, {}), shop.bag).empty()) << "nobody's";
}

TEST(SoldierHouse, CardsGoBetweenTheBagAndThePlaces) {
  ShopHouse shop;
  SoldierHouse house(kSoldierHousePlayer);
  const std::int32_t cardSlot = testpeer::kRoadSoldierCardSlots[1];
  ASSERT_EQ(shop.bag[cardSlot].code, testpeer::kRoadSoldierCards[1]);
  struct Case {
    const char* what;
    std::uint32_t bagSlot, place;
    std::vector<std::uint16_t> codes;
  };
  // The cases share one house and bag, so their order matters. The first empties cardSlot, which
  // is why the second finds no card there. An empty place takes a card from the bag; a filled one
  // gives its soldier up to the named slot, which must be free: 30 is, 0 holds potions. 0xFFFFFFFF
  // names no slot, so the bag is left alone and only the place is answered. Places run from 0 to
  // 9, making 10 the first one outside.
  const Case cases[] = {
      {"a card into an empty place", static_cast<std::uint32_t>(cardSlot), 5, {4095, 4096}},
      {"no card in that slot any more", static_cast<std::uint32_t>(cardSlot), 6, {}},
      {"potions are no card", 0, 6, {}},
      {"the soldier with card back into a free slot", 30, 0, {4095, 4096}},
      {"into a taken slot", 0, 1, {}},
      {"a soldier without card is let go", 0xFFFFFFFFu, 2, {4095}},
      {"a place outside the ten", 31, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SoldierPush> out =
        house.OnRequest(3108, SoldierHouseRequest(20, {{0, c.bagSlot}, {12, c.place}}), shop.bag);
    ASSERT_EQ(out.size(), c.codes.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].code, c.codes[i]);
    if (out.empty()) continue;
    // Four bytes of place number and one 2085-byte place.
    ASSERT_EQ(out[0].payload.size(), 2089u);
    EXPECT_EQ(SoldierHouseGet(out[0].payload, 0), c.place);
    // Stopping here also keeps the 0xFFFFFFFF case from indexing the bag below.
    if (out.size() < 2) continue;
    ASSERT_EQ(out[1].payload.size(), 142u);
    EXPECT_EQ(SoldierHouseGet(out[1].payload, 0), c.bagSlot);
    // The bag has already changed by now, so a card that went to a place is answered with the
    // emptied slot's code, 0.
    EXPECT_EQ(SoldierHouseGet(out[1].payload, 4, 2), shop.bag[c.bagSlot].code);
  }
  EXPECT_EQ(shop.bag[cardSlot].code, 0u) << "the card left the bag";
  EXPECT_EQ(shop.bag[30].code, testpeer::kRoadSoldierCards[0]) << "the first soldier's card came back";
  // Asks for the list directly, as another entry by the same player would get no answer.
  const Bytes list = house.List();
  EXPECT_EQ(SoldierHouseGet(list, 2085 * 5 + 41, 2), testpeer::kRoadSoldierCards[1]);
  EXPECT_EQ(SoldierHouseGet(list, 2085 * 0 + 41, 2), 0u);
  // The soldier let go from place 2 had no card, so offset 72 is read to see that it left, not the
  // card's 41.
  EXPECT_EQ(SoldierHouseGet(list, 2085 * 2 + 72, 2), 0u);
  EXPECT_TRUE(house.OnRequest(3108, Bytes(19, 0), shop.bag).empty()) << "a short request";
}

// Another character has no soldiers: a recruit put into its first place becomes a level-1 soldier
// of its own, each blow of its master trains it a level up to the trained level, and sent back it
// returns to the bag as its recruit with that level.
TEST(SoldierHouse, RecruitsBecomeTheirOwnSoldiersAndComeBackTrained) {
  ShopHouse shop;
  SoldierHouse house(kSoldierHousePlayer);
  // Entering as 78 leaves the house without the owner's soldiers, so place 0 is free for the
  // recruit.
  house.OnRequest(3003, SoldierHouseRequest(8, {{0, 78}}), shop.bag);
  shop.bag[3] = ShopHouse::Slot{testpeer::kRoadRecruits[0], 2, 0x2000};
  std::vector<SoldierPush> out = house.OnRequest(3108, SoldierHouseRequest(20, {{0, 3}, {12, 0}}), shop.bag);
  ASSERT_EQ(out.size(), 2u) << "place 0 is empty for this character";
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 4 + 41, 2), testpeer::kRoadRecruits[0]) << "the recruit is the card";
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 4 + 19, 2), 1u);
  EXPECT_EQ(shop.bag[3].count, 1) << "one recruit of the two left";
  // The new soldier's id is kept because the request that sends it back names it at offset 16.
  const std::uint32_t id = SoldierHouseGet(out[0].payload, 4 + 37);
  // The recruit starts at level 1, so the first blow must give 2. The loop runs one blow past the
  // trained level to see that this one gets no answer.
  for (std::uint32_t level = 2; level <= testpeer::kRoadRecruitTrainedLevel + 1; ++level) {
    out = house.OnRequest(3199, Bytes(28, 0), shop.bag);
    if (level > testpeer::kRoadRecruitTrainedLevel) {
      EXPECT_TRUE(out.empty()) << "trained no further";
      break;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(SoldierHouseGet(out[0].payload, 4 + 19, 2), level);
  }
  out = house.OnRequest(3108, SoldierHouseRequest(20, {{0, 9}, {12, 0}, {16, id}}), shop.bag);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].code, 4096);
  EXPECT_EQ(SoldierHouseGet(out[1].payload, 4, 2), testpeer::kRoadRecruits[0]);
  EXPECT_EQ(SoldierHouseGet(out[1].payload, 4 + 29, 2), testpeer::kRoadRecruitTrainedLevel) << "its card level";
  // The level is kept in the bag slot too, not just sent in the answer.
  EXPECT_EQ(shop.bag[9].soldierLevel, testpeer::kRoadRecruitTrainedLevel);
  // The owner's own soldiers come back when it enters again.
  out = house.OnRequest(3003, SoldierHouseRequest(8, {{0, kSoldierHousePlayer}}), shop.bag);
  ASSERT_EQ(out.size(), 2u);
  // Place 0 was used by the other character's recruit, yet the owner finds its own first card
  // there.
  EXPECT_EQ(SoldierHouseGet(out[0].payload, 41, 2), testpeer::kRoadSoldierCards[0]);
}

}  // namespace
