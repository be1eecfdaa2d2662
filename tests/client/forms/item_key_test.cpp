// The item key's 3239 bytes: tile + 1 per clicked tile, zero after the last, the second key only
// when changing.

#include <gtest/gtest.h>

#include <initializer_list>

#include "client/forms/item_key_form.h"

namespace {

// Builds item key messages from short tile lists and checks them byte by byte. The layout seen is
// 43 bytes: the mode, twenty bytes of first key, a zero, twenty of second key and a zero. KeyOf
// fills the unused places with -1, which ItemKey_BuildSet turns into zero bytes, so tile 0 (sent
// as 1) differs from no tile. A list may hold at most twenty tiles.
ItemKeySequence KeyOf(std::initializer_list<std::int32_t> tiles) {
  ItemKeySequence k;
  k.fill(-1);
  std::size_t i = 0;
  for (std::int32_t t : tiles) k[i++] = t;
  return k;
}

TEST(ItemKey, EnterModeCarriesTheTilesPlusOneAndNoSecondKey) {
  const auto p = ItemKey_BuildSet(0, KeyOf({0, 9, 3, 3}), KeyOf({1, 2, 3, 4}));
  ASSERT_EQ(p.size(), 43u);
  EXPECT_EQ(+p[0], 0);
  EXPECT_EQ(+p[1], 1);
  EXPECT_EQ(+p[2], 10);
  EXPECT_EQ(+p[3], 4);
  EXPECT_EQ(+p[4], 4);
  // This loop also covers bytes 22 to 25, where 2, 3, 4, 5 would stand if mode 0 sent the second
  // key.
  for (std::size_t i = 5; i < 43; ++i) EXPECT_EQ(+p[i], 0) << "byte " << i;
}

TEST(ItemKey, ChangeModePutsTheNewKeyFirstAndTheOldSecond) {
  const auto p = ItemKey_BuildSet(1, KeyOf({5, 6, 7, 8, 9}), KeyOf({0, 1, 2, 3}));
  EXPECT_EQ(+p[0], 1);
  EXPECT_EQ(+p[1], 6);
  EXPECT_EQ(+p[5], 10);
  EXPECT_EQ(+p[21], 0);
  EXPECT_EQ(+p[22], 1);
  EXPECT_EQ(+p[25], 4);
  EXPECT_EQ(+p[26], 0);
  EXPECT_EQ(+p[42], 0);
}

TEST(ItemKey, AnEmptyKeyIsAllZeroAndAFullOneFillsTwentyBytes) {
  const auto empty = ItemKey_BuildSet(0, KeyOf({}), KeyOf({}));
  for (std::uint8_t b : empty) EXPECT_EQ(+b, 0);
  ItemKeySequence full;
  full.fill(2);
  EXPECT_EQ(ItemKey_Count(full), 20);
  const auto p = ItemKey_BuildSet(1, full, full);
  for (std::size_t i = 1; i <= 20; ++i) EXPECT_EQ(+p[i], 3);
  EXPECT_EQ(+p[21], 0);
  for (std::size_t i = 22; i <= 41; ++i) EXPECT_EQ(+p[i], 3);
  EXPECT_EQ(+p[42], 0);
}

}  // namespace
