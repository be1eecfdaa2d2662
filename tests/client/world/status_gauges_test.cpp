// The status bar's numbers and the automatic-potion rules: the experience text, which items fit
// the HP and MP buttons, the potion requests (3087/3088, nothing for the chosen potion) and the
// level request (3209, nothing for the current level).

#include "client/world/status_gauges.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

TEST(StatusGauges, ExperienceText) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  for (const Case k : {Case{5, "0.05"}, Case{7, "0.07"}, Case{1234, "12.34"}, Case{100000, "1000.00"}, Case{0, "0.00"}}) {
    char out[16];
    Win_StatusBar_FormatExperience(k.value, out, sizeof out);
    EXPECT_STREQ(out, k.text) << k.value;
  }
}

class AutoPotion : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Put(1010, 0x20, 50, 0);        // an HP potion
    Put(1011, 0x20, 0, 30);        // an MP potion
    Put(1012, 0x20 | 0x200000, 50, 0);  // a potion for others only
    Put(1013, 0x1, 50, 0);         // not a usable item
  }
  static void Put(std::int32_t code, std::uint32_t type, std::uint16_t hp, std::int32_t mp) {
    ItemRecord r{};
    r.code = static_cast<std::uint16_t>(code);
    r.type = type;
    r.addHp = hp;
    r.addMp = mp;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
};

TEST_F(AutoPotion, ItemsThatFitTheButtons) {
  struct Case {
    std::int32_t code, hp, mp;
  };
  for (const Case k : {Case{1010, 1, 0}, Case{1011, 0, 1}, Case{1012, 0, 0}, Case{1013, 0, 0}, Case{4242, 0, 0}}) {
    EXPECT_EQ(Win_AutoPotion_IsHpItem(k.code), k.hp) << k.code;
    EXPECT_EQ(Win_AutoPotion_IsMpItem(k.code), k.mp) << k.code;
  }
}

TEST_F(AutoPotion, DroppingAPotionChoosesItOnce) {
  Hud_BeginDrag(1, 1, 0, 1010, 0);
  Win_AutoPotion_OnPressed(nullptr, 51, false);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, kMsgAutoHpPotion);
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{0xF2, 0x03}));
  EXPECT_EQ(Hud_GetDragKind(), 0) << "the drag ends";
  State_GetGameState()->own.hpPotionItem = 1010;
  Hud_BeginDrag(1, 1, 0, 1010, 0);
  Win_AutoPotion_OnPressed(nullptr, 51, false);
  EXPECT_EQ(SentLog().size(), 1u) << "the chosen potion again sends nothing";
  Hud_BeginDrag(1, 1, 0, 1010, 0);
  Win_AutoPotion_OnPressed(nullptr, 52, false);
  EXPECT_EQ(SentLog().size(), 1u) << "an HP potion does not fit the MP button";
  EXPECT_EQ(Hud_GetDragKind(), 0) << "the drag ends anyway";
}

TEST_F(AutoPotion, LevelRequestUnlessCurrent) {
  State_GetGameState()->skillLevels[kAutoHpSkill] = 2;
  Win_AutoPotion_ChooseHpLevel(2);
  EXPECT_TRUE(SentLog().empty());
  Win_AutoPotion_ChooseHpLevel(3);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, kMsgAutoPotionLevel);
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{1, 1, 3, 0}));
  Win_AutoPotion_ChooseMpLevel(1);
  ASSERT_EQ(SentLog().size(), 2u);
  EXPECT_EQ(SentLog()[1].bytes, (std::vector<std::uint8_t>{2, 1, 1, 0}));
}

}  // namespace
