// The skill description against golden texts (id n reads "T<n>"), and its tooltip entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "client/itemtext/skill_text.h"
#include "client/tables/game_state.h"
#include "tests/client/itemtext/itemtext_fixture.h"

namespace {

using itemtest::DescriptionTest;

// Puts skill, item, card and character records into the client tables, sets the player's own
// state, and compares the built description with exact golden strings. Record gives the fields the
// tests share, and a test changes the rest before Tbl_PutMagicRecord. Build then runs the text
// builder directly, past the tooltip cache, so a change of state between two calls at one anchor
// shows at once. In the golden strings "#" parts lines, and "@" with the character after it
// switches colour.
class Skill : public DescriptionTest {
 protected:
  // A skill with a name and an explanation, of a type, cost 50.
  static MagicRecord Record(std::int32_t code, std::uint32_t type) {
    MagicRecord m;
    m.code = code;
    m.name = 20100;
    m.explain = 20101;
    m.type = type;
    m.expend = 50;
    return m;
  }
  // The text goes into the shared buffer that Text() empties, and returning a std::string copies
  // it out, so a later Build cannot alter a result already held. 500, 400 and 34 are the anchor
  // and its height: they place the tooltip and leave no trace in the text.
  static std::string Build(std::int32_t code, std::int32_t level, std::uint32_t flags = 0) {
    char* t = Text();
    ItemText_BuildSkillText(500, 400, 34, code, level, t, flags);
    return t;
  }
};

TEST_F(Skill, AnActiveSkillWithoutItsWeaponOrEnergy) {
  MagicRecord m = Record(5, 2);
  m.attribute = 0x8000000;
  // Level 3 is two steps above level 1, so the power reads 100 + 2 x 10 = 120%. The raw steps 10
  // and 5 get growth lines of their own.
  m.powerUp = 100;
  m.damageLevelAdd = 10;
  m.expendLevelAdd = 5;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  EXPECT_EQ(Build(5, 3),
            "T24003:3#T24065:T20019, T24066(@2T24015@1)#T24097+120%#T24098+10%#T24202+5%#T24083:T24084"
            "#@2T24089:0.55@1");  // the cost at level 3: 50 + 2 x 5 % of 50
  const TipFrame& f = ItemText_GetTipFrame();
  EXPECT_STREQ(f.title, "T20100");
  ASSERT_NE(f.footer, nullptr);
  EXPECT_STREQ(f.footer, "T20101");
  // "T24065:T20019, T24066(T24015)" is 29 characters of 8 pixels; counting @2 and @1 as text would
  // make it 33.
  EXPECT_EQ(f.textWidth, 8 * 29) << "the widest body line, colour codes not counted";

  // With a weapon of the kind in equipment slot 1 and the energy to pay.
  ItemRecord sword;
  sword.code = 1001;
  sword.type = 0x8000000;
  ASSERT_TRUE(Tbl_PutItemRecord(sword));
  const std::uint16_t code = 1001;
  SetOwn(812 + 1947 + 138, code);
  // Exactly the cost, so equality must count as enough. This type prints the cost in hundredths:
  // 55 reads 0.55.
  SetOwnEnergy(55);
  EXPECT_EQ(Build(5, 3),
            "T24003:3#T24065:T20019, T24066(T24015)#T24097+120%#T24098+10%#T24202+5%#T24083:T24084#T24089:0.55");
  // Append mode: no level, type, growth, target or cost lines, and the tooltip is left alone.
  EXPECT_EQ(Build(5, 3, kSkillAppend), "T24066(T24015)#T24097+120%");
}

TEST_F(Skill, AMissingRecordIsAnEmptyPlacedTip) {
  TipFrame& f = ItemText_GetTipFrame();
  // Stale values are planted so that the checks below prove clearing, not just a frame nobody had
  // filled.
  std::strcpy(f.title, "old");
  f.footer = "old";
  ItemText_ShowSkillTip(500, 400, 34, 321, 1);
  EXPECT_STREQ(ItemText_GetTipText(), "");
  EXPECT_STREQ(f.title, "");
  EXPECT_EQ(f.footer, nullptr);
  // Without text the borders alone remain, 4 by 10. Centred on 500 that gives x = 500 - 4 / 2, and
  // standing on the anchor gives y = 400 - 10.
  EXPECT_EQ(f.width, 4);
  EXPECT_EQ(f.height, 10);
  EXPECT_EQ(f.x, 498);
  EXPECT_EQ(f.y, 390);
}

TEST_F(Skill, LevelZeroAndTheIncarnationCard) {
  MagicRecord m = Record(6, 2);
  m.powerUp = 100;
  m.damageLevelAdd = 10;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  CardCollectionRecord card;
  card.sequence = 3;
  // The value packs the skill code above the low five bits and the levels to add inside them: 6 <<
  // 5 | 2 is 194, read back as code 6, count 2.
  card.bonuses[0] = {101, static_cast<std::uint16_t>(6 << 5 | 0)};  // count 0: skipped
  card.bonuses[1] = {5, 9};
  card.bonuses[2] = {101, static_cast<std::uint16_t>(6 << 5 | 2)};
  card.bonuses[3] = {101, static_cast<std::uint16_t>(6 << 5 | 4)};  // only the first non-zero count counts
  Tbl_PutCard(&card);
  State_SetOwnExtrasForTest(3, 1, 0, 0);
  EXPECT_EQ(Build(6, 0).substr(0, 30), "T24003:0#T24065:T20019#T24097+") ;
  // Level 0 must not be taken as one step below level 1, which would give 100 - 10 = 90%.
  EXPECT_NE(Build(6, 0).find("#T24097+100%#T24098+10%"), std::string::npos) << "level 0: power_up alone, no card";
  EXPECT_NE(Build(6, 1).find("T24003:3#"), std::string::npos) << "the card raises level 1 to 3";
  // The power follows the raised level: 100 + 2 x 10. Summing all the counts would reach level 7
  // and 160%.
  EXPECT_NE(Build(6, 1).find("#T24097+120%"), std::string::npos);
  State_SetOwnExtrasForTest(3, 0, 0, 0);
  EXPECT_NE(Build(6, 1).find("T24003:1#"), std::string::npos) << "an inactive card adds nothing";
}

TEST_F(Skill, PassiveSkillsShowTheirEffectKindOutsideAppendModeOnly) {
  MagicRecord m = Record(7, 4);
  m.attribute = 18;
  m.spcStart = 10;
  m.spcUp = 5;
  m.damageTimes = 3;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  EXPECT_EQ(Build(7, 2), "T24003:2#T24065:T20021#T2407815") << "Z = 10 + 5";
  // Append mode: no effect-kind lines, but the hit count and the bonus block.
  EXPECT_EQ(Build(7, 2, kSkillAppend), "T24200:3");

  struct KindCase {
    std::int32_t kind, spcStart, spcUp;
    const char* expected;
  };
  // At level 2 the value is spcStart + spcUp, and a growth line comes first when spcUp is not 0.
  // Kind 7 shows the level itself. Kind 26 is in tenths: the growth 55 reads 5.5%, but the total
  // 155 is cut to 15%. Kind 3 is in thousandths, so 13345 is cut to 13.34. Kind 43 writes nothing,
  // and kind 99 has no value line, just its growth. INT32_MIN has no positive counterpart in 32
  // bits; its row expects a minus and nine characters in all.
  const KindCase kinds[] = {
      {5, 10, 5, "#T24099+5#T24044+15"},
      {7, 0, 0, "#T24071+2"},
      {10, 10, 5, "#T24099-5%#T24072-15%"},
      {16, 10, 0, "#T24076+10%"},
      {26, 100, 55, "#T24099T24033+5.5%#T24033+15%"},
      {33, 10, 5, "#T24099T24168-5#T24167:40"},
      {34, 10, 5, "#T24099T24170+5%#T24170+15%"},
      {46, 10, 5, "#T24099T60+5.00#T60+15.00"},
      {50, 10, 5, "##T24099T5005074T24027+15"},
      {3, 12345, 1000, "#T24206:1.00#T24068:13.34"},
      {43, 10, 5, ""},
      {99, 10, 5, "#T24099+5%"},
      {10, INT32_MIN, 0, "#T24072-21474836%"},
  };
  for (const KindCase& k : kinds) {
    MagicRecord p = Record(8, 4);
    p.attribute = k.kind;
    p.spcStart = k.spcStart;
    p.spcUp = k.spcUp;
    // Code 8 is used again on each pass, so the new record has to replace the one before it.
    ASSERT_TRUE(Tbl_PutMagicRecord(p));
    EXPECT_EQ(Build(8, 2), std::string("T24003:2#T24065:T20021") + k.expected) << "kind " << k.kind;
  }
}

TEST_F(Skill, SummonsHideTheItemLineUnderFlagWordOneAndEndWithoutTheirCharacter) {
  MagicRecord m = Record(9, 0);
  m.summon = 77;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  ItemRecord token;
  token.code = 5055;
  token.name = 20300;
  ASSERT_TRUE(Tbl_PutItemRecord(token));
  SetOwnLevel(12);
  EXPECT_EQ(Build(9, 1), "T24003:1#T24065:T20020#T24083:T24084#@2T24088:50@1")
      << "no character record: the text ends after the cost";
  CharacterRecord c;
  c.useLeader = 4;
  c.cnpcCell = 2;
  c.code = 77;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  // Ten covers useLeader 4, so T24092 is followed by a plain 4. With 3 the same digit appears as
  // "@24@1", which is @2, then 4, then @1.
  SetOwnAttribute(5, 10);
  EXPECT_EQ(Build(9, 1, kSkillAppend), "T24091:12,#T21454:2T24182#T240924#T24376:2");
  SetOwnAttribute(5, 3);
  EXPECT_EQ(Build(9, 1, kSkillAppend | kSkillLearnLines),
            "@3T24093--@A##T24091:12,#T21454:2T24182#T21455T20300#T24092@24@1#T24376:2")
      << "flag word 3 shows the item; too little leadership shows red";
}

TEST_F(Skill, Code449HasNoTargetNorDamageLineAndACappedPercentage) {
  MagicRecord m = Record(449, 0);
  m.expend = 0;
  // Two steps of 80 already pass 100, so T24055 stops at 100% while the growth line keeps the raw
  // 80.
  m.damageLevelAdd = 80;
  m.effect.kinds = 0x800000;  // replaced by the percentage
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  EXPECT_EQ(Build(449, 3), "T24003:3#T24065:T20020#T24096+80%#T24088:0#T24055: 100%");
}

TEST_F(Skill, ANegativeAddStIsTheCost) {
  MagicRecord m = Record(11, 0);
  // The sign is dropped and 250 takes the place of the usual 50 as the cost. The same amount
  // returns in hundredths as +2.50. With 100 MP the cost is red; with exactly 250 it is not.
  m.addSt = -250;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  SetOwnMp(100);
  EXPECT_EQ(Build(11, 1), "T24003:1#T24065:T20020#T24083:T24084#@2T24088:250@1#@5T20033 +2.50");
  SetOwnMp(250);
  EXPECT_EQ(Build(11, 1), "T24003:1#T24065:T20020#T24083:T24084#T24088:250#@5T20033 +2.50");
}

TEST_F(Skill, DamageRangeCooldownAndLeech) {
  MagicRecord m = Record(12, 0);
  m.damage[0] = 10;
  m.damage[1] = 20;
  m.effect.kinds = 0x80000000u;
  m.extraAttr[0] = 3;
  m.cdGroup = 1;
  // Milliseconds: 90000 is 90 seconds, printed as 1 and 30 with a unit text after each.
  m.cdTick = 90000;
  m.leechHp = 7;
  m.targetType = 6;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  SetOwnAttribute(1, 10);
  SetOwnMp(50);
  EXPECT_EQ(Build(12, 1),
            "T24003:1#T24065:T20020#T24083:T21352#T24088:50#T24027: 10~20(+5+3T5005065)#@4T21397:1T24183"
            "30T24184@A#@5#@5T24405:7");
}

TEST_F(Skill, LearnLinesShowTheRequiredLevel) {
  MagicRecord m = Record(13, 0);
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  // The learn line comes straight after the level line, and "--" is what it reads for a record
  // filled by Record alone. 22 characters reach just past its line break.
  EXPECT_EQ(Build(13, 1, kSkillLearnLines).substr(0, 22), "T24003:1#@3T24093--@A#");
}

}  // namespace
