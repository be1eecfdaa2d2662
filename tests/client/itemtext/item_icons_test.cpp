// Item and skill sprites: which picture an item shows, the tints of broken and greyed items, the
// glow's letter by level and its shared back-and-forth animation on the virtual clock.

#include "client/itemtext/item_icons.h"

#include <filesystem>
#include <string>
#include <vector>

#include "client/tables/carried_items.h"
#include "engine/draw/draw_command.h"
#include "engine/platform/os/time.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/client/itemtext/itemtext_fixture.h"
#include "tests/support/pattern_shapes.h"

namespace {

using itemtest::DescriptionTest;

// Checks which sprite an item or skill resolves to and what drawing its icon adds to the draw
// list. The fixture fills a shape bank with pattern pictures under just the paths the tests
// expect, so a result is compared with the index found by path. Drawing tests clear the draw list,
// draw, and inspect the entries of plane 396. The glow's frame counters are shared between icons
// and move with the virtual clock, so they are reset around each test and time is advanced by
// hand.
class ItemIcons : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    // Item 6 has a male and a female picture, items 5 and 7 a single one; a wrong choice of suffix
    // would look for a path that isn't in the bank.
    std::vector<std::string> names = {"Shape\\Item\\0005.shp",  "Shape\\Item\\0006m.shp", "Shape\\Item\\0006f.shp",
                                      "Shape\\Item\\0007.shp",  "Shape\\Mag\\012.shp"};
    for (const char* layer : {"ITEMEFFECT01", "ITEMEFFECT02"})
      for (char letter = 'A'; letter <= 'E'; ++letter)
        names.push_back(std::string("Shape\\EFFECT\\") + layer + "\\" + letter + "0001.SHP");
    ASSERT_TRUE(qvtest::OpenPatternShapeBank(dir_, names));
    ItemText_ResetGlow();
    // A fixed starting tick makes the first glow step the same in every run.
    os::headless::SetTick(1000);
  }
  void TearDown() override {
    Shape_FreeBank();
    ItemText_ResetGlow();
    DescriptionTest::TearDown();
  }
  static void PutItem(std::uint16_t code, std::int32_t icon, std::uint32_t type) {
    ItemRecord r;
    r.code = code;
    r.icon = icon;
    r.type = type;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
  static CarriedItem Carried(std::uint16_t code, std::uint16_t flags, std::int16_t enhancement) {
    CarriedItem item{};
    std::memcpy(item.raw + carried::kCode, &code, 2);
    std::memcpy(item.raw + carried::kFlags, &flags, 2);
    // The level is written as the second extra pair, kind 26 followed by the value. Level 0 leaves
    // the pair empty.
    if (enhancement != 0) {
      const std::uint16_t kind = 26;
      std::memcpy(item.raw + carried::kExtraPairs + 4, &kind, 2);
      std::memcpy(item.raw + carried::kExtraPairs + 6, &enhancement, 2);
    }
    return item;
  }
  static std::vector<const DrawListEntry*> Plane(std::int32_t plane) { return qvtest::PlaneEntries(plane); }
};

TEST_F(ItemIcons, ItemShapeCases) {
  // An icon of 0 means that the item uses its own code for the picture.
  PutItem(5, 0, 0);
  PutItem(6, 0, 0x4);
  PutItem(8, 6, 0);      // shows item 6's picture, male or female by item 6's type
  PutItem(9, 5, 0x4);    // its own two-picture bit does not count: item 5 has one picture
  struct Case {
    const char* name;
    std::int32_t code;
    std::uint8_t sex;
    const char* path;
  };
  const Case cases[] = {
      {"plain", 5, 1, "Shape\\Item\\0005.shp"},
      {"male picture", 6, 1, "Shape\\Item\\0006m.shp"},
      {"female picture", 6, 2, "Shape\\Item\\0006f.shp"},
      {"icon names another item", 8, 2, "Shape\\Item\\0006f.shp"},
      {"the named item's type decides", 9, 1, "Shape\\Item\\0005.shp"},
      {"no record: its own code", 7, 1, "Shape\\Item\\0007.shp"},
  };
  for (const Case& k : cases) {
    // Own sex 1 selects the m picture and 2 the f picture, but just for items whose type has bit
    // 0x4.
    State_GetGameState()->own.sex = k.sex;
    EXPECT_EQ(ItemText_GetItemShape(k.code), Shape_FindByName(k.path)) << k.name;
  }
  EXPECT_EQ(ItemText_GetMagicShape(12), Shape_FindByName("Shape\\Mag\\012.shp"));
}

TEST_F(ItemIcons, IconTintsAndGlowLetters) {
  PutItem(5, 0, 0);
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::int16_t level;
    std::uint32_t firstFlags, firstColour;
    // One draw is the icon alone; three are the icon followed by the two glow layers.
    std::size_t draws;
    const char* glow;  // the first layer's picture, or null
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, 1, nullptr},
      {"level 14: no glow", 0, 14, 0, 0, 1, nullptr},
      {"level 15: A", 0, 15, 0, 0, 3, "Shape\\EFFECT\\ITEMEFFECT01\\A0001.SHP"},
      {"level 25: E", 0, 25, 0, 0, 3, "Shape\\EFFECT\\ITEMEFFECT01\\E0001.SHP"},
      {"broken enhanced item: red, no glow", carried::kFlagBroken, 20, 0x10000000u, 0xF800, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Without this the entries of the previous case would be counted again.
    Gfx_ResetDrawList();
    const CarriedItem item = Carried(5, k.flags, k.level);
    ItemText_DrawItemIcon(&item, 100, 50, 396);
    const auto entries = Plane(396);
    ASSERT_EQ(entries.size(), k.draws);
    // The top byte of the flags carries the tint; a broken item is drawn with 0x10000000 and
    // colour 0xF800, full red in 16-bit 5-6-5.
    EXPECT_EQ(entries[0]->flags & 0xFF000000u, k.firstFlags);
    EXPECT_EQ(entries[0]->colour & 0xFFFF, k.firstColour);
    if (k.glow != nullptr) {
      // The glow sits 17 pixels right of and below the icon's position: 100 + 17 and 50 + 17.
      EXPECT_EQ(entries[1]->x, 117);
      EXPECT_EQ(entries[1]->y, 67);
      // The clock stands still during the loop, so the first glow steps from frame 0 to 1 and the
      // level 25 case still finds frame 1.
      EXPECT_EQ(entries[1]->shape, Shape_Get(Shape_FindByName(k.glow) + 1)) << "one step after the start";
    }
  }
}

TEST_F(ItemIcons, GlowCyclesSixtyEightAndTwentySixSteps) {
  const CarriedItem item = Carried(5, 0, 15);
  std::vector<std::int32_t> first, second;
  // 136 steps cover two full cycles of the first layer and more than five of the second.
  for (int step = 0; step < 68 * 2; ++step) {
    // 101 ms is just over the 100 ms step, so each pass moves the glow by one frame.
    os::headless::Advance(101);
    Gfx_ResetDrawList();
    ItemText_DrawItemGlow(&item, 0, 0, 396);
    ItemText_DrawItemGlow(&item, 40, 0, 396);  // a second icon in the same frame does not step
    std::int32_t a = 0, b = 0;
    ItemText_GetGlowFrames(&a, &b);
    first.push_back(a);
    second.push_back(b);
  }
  EXPECT_EQ(first[0], 1);
  // The first layer climbs from 0 to 34 and returns to 0, showing the end frames once per cycle: 2
  // * 34 = 68 steps. The second turns at 13, giving 26.
  EXPECT_EQ(first[33], 34);
  EXPECT_EQ(first[34], 33);
  EXPECT_EQ(first[67], 0);
  for (int i = 0; i < 68; ++i) EXPECT_EQ(first[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i + 68)]) << i;
  EXPECT_EQ(second[12], 13);
  EXPECT_EQ(second[25], 0);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(second[static_cast<std::size_t>(i)], second[static_cast<std::size_t>(i + 26)]) << i;
  // Within one 100 ms step the frame holds.
  std::int32_t before = 0;
  ItemText_GetGlowFrames(&before, nullptr);
  // 50 ms after the last step isn't enough for another, so this draw must leave the counter alone.
  os::headless::Advance(50);
  ItemText_DrawItemGlow(&item, 0, 0, 396);
  std::int32_t after = 0;
  ItemText_GetGlowFrames(&after, nullptr);
  EXPECT_EQ(before, after);
}

}  // namespace
