// The status bar's numbers and the automatic-potion rules: the experience text, which items fit
// the HP and MP buttons, the potion requests (3087/3088, nothing for the chosen potion) and the
// level request (3209, nothing for the current level).

#include "client/world/status_gauges.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/magic_table.h"
#include "client/world/hud_objects.h"
#include "engine/resource/shape_names.h"
#include "tests/client/world/world_fixture.h"
#include "tests/support/hud_pool.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

using namespace worldtest;

// Checks the bar's arithmetic on plain values first, then the automatic-potion rules on a small
// item table. The AutoPotion tests set the own character's state by hand, call the handlers
// directly and read the requests back from SentLog, byte for byte. Item and skill records must be
// in their tables before a call, because the rules look them up by code. The last test needs real
// HUD objects and so starts and stops its own pool.
TEST(StatusGauges, ExperienceText) {
  struct Case {
    std::int32_t value;
    const char* text;
  };
  // The value counts hundredths: 1234 gives 12 and 34, and 7 must be padded to "0.07", not "0.7".
  for (const Case k : {Case{5, "0.05"}, Case{7, "0.07"}, Case{1234, "12.34"}, Case{100000, "1000.00"}, Case{0, "0.00"}}) {
    char out[16];
    Win_StatusBar_FormatExperience(k.value, out, sizeof out);
    EXPECT_STREQ(out, k.text) << k.value;
  }
}

// The strip comes round every two hours. At 23:59:59 t is 86399 + 5400 = 91799, which leaves 5399
// after the division by 7200; 5399 x 240 / 7200 is 179.97, cut to 179. Half past midnight gives
// exactly 7200 and so starts again at 0.
TEST(StatusGauges, TheTimeStripSlidesWithTheDay) {
  struct Case {
    std::int32_t hour, minute, second, offset;
  };
  // t = s + 60 m + 3600 h + 5400; (t mod 7200) x 240 / 7200.
  for (const Case k : {Case{0, 0, 0, 180}, Case{0, 30, 0, 0}, Case{1, 0, 0, 60}, Case{12, 0, 0, 180},
                       Case{23, 59, 59, 179}, Case{0, 29, 59, 239}})
    EXPECT_EQ(Win_StatusBar_TimeStripOffset(k.hour, k.minute, k.second, 240), k.offset)
        << k.hour << ":" << k.minute << ":" << k.second;
  EXPECT_EQ(Win_StatusBar_TimeStripOffset(5, 5, 5, 0), 0) << "no picture, no slide";
  EXPECT_EQ(Win_StatusBar_ChargeGaugeShape(0), -1) << "no charge, no gauge";
}

// A charge picks the gauge picture current / 500 places after the first one.
TEST(StatusGauges, TheChargePicksOneGaugePicturePerFiveHundred) {
  // The gauge names stand in a row because the picture is found by counting on from the first one.
  const std::vector<std::string> names = {"SHAPE\\MENU\\A.SHP", "SHAPE\\MENU\\SKILLBAR_1.SHP",
                                          "SHAPE\\MENU\\SKILLBAR_2.SHP", "SHAPE\\MENU\\SKILLBAR_3.SHP",
                                          "SHAPE\\MENU\\SKILLBAR_4.SHP"};
  const std::vector<std::uint8_t> image = shapewriter::EncodeNameTable(names);
  ASSERT_EQ(Shape_LoadNameTableImage(image.data(), static_cast<std::uint32_t>(image.size())), 1);
  // The spelling differs in case from the table's entry, and the lookup must still find it.
  const ShapeId first = Shape_LookupName("Shape\\Menu\\SkillBar_1.SHP");
  ASSERT_GE(first, 0);
  struct Case {
    std::int32_t charge, offset;
  };
  // The division drops the remainder: 999 / 500 is 1, and 1500 / 500 is 3, the last gauge in this
  // table.
  for (const Case k : {Case{1, 0}, Case{499, 0}, Case{500, 1}, Case{999, 1}, Case{1000, 2}, Case{1499, 2}, Case{1500, 3}})
    EXPECT_EQ(Win_StatusBar_ChargeGaugeShape(k.charge), first + k.offset) << k.charge;
  EXPECT_EQ(Win_StatusBar_ChargeGaugeShape(-5), -1);
  // The name table is shared by the whole program, so it is emptied before another test runs.
  Shape_FreeNameTable();
  Shape_ResetNameSettings();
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
  // A failed ASSERT leaves only this helper, so SetUp would still put the remaining items; the
  // test is marked as failed all the same.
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
  // Item 1012 restores HP but its extra type bit rules it out, 1013 lacks the 0x20 bit, and 4242
  // is in no table, which must give 0 and not fail.
  for (const Case k : {Case{1010, 1, 0}, Case{1011, 0, 1}, Case{1012, 0, 0}, Case{1013, 0, 0}, Case{4242, 0, 0}}) {
    EXPECT_EQ(Win_AutoPotion_IsHpItem(k.code), k.hp) << k.code;
    EXPECT_EQ(Win_AutoPotion_IsMpItem(k.code), k.mp) << k.code;
  }
}

TEST_F(AutoPotion, DroppingAPotionChoosesItOnce) {
  // Every press below needs a new drag, because a press ends the one in progress.
  Hud_BeginDrag(1, 1, 0, 1010, 0);
  Win_AutoPotion_OnPressed(nullptr, 51, false);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, kMsgAutoHpPotion);
  // 1010 is 0x03F2, sent as two bytes with the low one first.
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{0xF2, 0x03}));
  EXPECT_EQ(Hud_GetDragKind(), 0) << "the drag ends";
  // No server answers here, so the test enters the chosen potion itself; the next press is
  // compared with this field.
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
  // Two 16-bit numbers, low byte first: skill 257 is 0x0101, giving 1, 1, and level 3 gives 3, 0.
  // The MP request below starts with 2, 1 for skill 258.
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{1, 1, 3, 0}));
  Win_AutoPotion_ChooseMpLevel(1);
  ASSERT_EQ(SentLog().size(), 2u);
  EXPECT_EQ(SentLog()[1].bytes, (std::vector<std::uint8_t>{2, 1, 1, 0}));
}

TEST_F(AutoPotion, ToggleSkillsPlaceTheirButtons) {
  ASSERT_TRUE(qvtest::StartHudPool(64));
  SceneObject* bar = Hud_CreateObject(0, 611, nullptr, 397, nullptr);
  SceneObject* hp = Hud_CreateObject(0, 0, bar, 397, nullptr);
  SceneObject* mp = Hud_CreateObject(0, 0, bar, 397, nullptr);
  ASSERT_NE(mp, nullptr);
  // Each button starts at the x that the other one is asked to take, so a move, or the lack of
  // one, shows in x as well as in y.
  Menu_SetPos(hp, 984, -38);
  Menu_SetPos(mp, 946, -38);
  // 257 switches with toggle bit 0 (attribute 8); 258 has no switch.
  MagicRecord m;
  m.code = kAutoHpSkill;
  m.type = 4;
  m.switchable = 1;
  m.attribute = 8;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // Value 1 sets bit 0, the bit that attribute 8 answers to, so skill 257 counts as on.
  State_GetGameState()->own.toggleStates = 1;
  Win_StatusBar_PlaceToggleButton(hp, kAutoHpSkill, 946);
  Win_StatusBar_PlaceToggleButton(mp, kAutoMpSkill, 984);
  EXPECT_EQ(Menu_GetX(hp), 946);
  EXPECT_EQ(Menu_GetY(hp), -35) << "on: just above the bar";
  // Menu positions are relative to the parent, while the object's own y is on the screen: the
  // bar's 611 less 35 is 576.
  EXPECT_EQ(hp->y, 611 - 35);
  EXPECT_EQ(Menu_GetX(mp), 946) << "a skill without a switch leaves its button";
  EXPECT_EQ(Menu_GetY(mp), -38);
  State_GetGameState()->own.toggleStates = 0;
  Win_StatusBar_PlaceToggleButton(hp, kAutoHpSkill, 946);
  EXPECT_EQ(Menu_GetY(hp), 2000) << "off: out of sight";
  // The skill record would otherwise stay in the shared table and give later tests a switchable
  // skill 257.
  Tbl_ClearMagicTable();
  qvtest::StopHudPool();
}

}  // namespace
