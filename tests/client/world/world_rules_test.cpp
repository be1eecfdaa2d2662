// The world's small rules: the mana cost of a skill, script objects, the level's points and the
// timed switch of the game state.

#include "client/world/world_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

// Checks the world's small rules by calling them on data each test builds itself and comparing
// exact results. Skill costs are worked out from records put into the global magic table, which
// the fixture clears before and after each test, plus a byte buffer that holds the boost skill's
// level. Script objects come from a pool that must be initialised and have its base definitions
// committed first. The level-point and timed-switch tests have no fixture, so they set up their
// shared state within the test body.
class SkillCost : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearMagicTable();
    Put(10, 0x0, 100, 10);
    Put(11, 0x1, 100, 0);
    Put(12, 0x2, 100, 0);
    Put(78, 0x1, 100, 0);  // a special skill
    MagicRecord boost;
    boost.code = 290;
    boost.spcStart = 10;
    boost.spcUp = 5;
    Tbl_PutMagicRecord(boost);
    record_.assign(4096, 0);
  }
  void TearDown() override { Tbl_ClearMagicTable(); }
  static void Put(std::int32_t code, std::uint32_t type, std::int32_t expend, std::int32_t levelAdd) {
    MagicRecord r;
    r.code = code;
    r.type = type;
    r.expend = expend;
    r.expendLevelAdd = levelAdd;
    Tbl_PutMagicRecord(r);
  }
  std::vector<std::uint8_t> record_;
};

TEST_F(SkillCost, CaseTable) {
  struct Case {
    const char* name;
    std::int32_t skill, level, boostLevel, a, b;
    bool withRecord;
    std::int32_t cost;
  };
  // With an expense of 100, level 3 gives 100 + 2 * 10 = 120, as level 1 adds no share. The boost
  // takes 10 at level 1 and 10 + 5 = 15 at level 2. Boost and reduction a together give 100 - 10 =
  // 90, then a fifth off, 72. Skill 78 has type bit 1 too, yet neither its boost nor a counts:
  // only b lowers it, to 80.
  const Case cases[] = {
      {"level 0 costs nothing", 10, 0, 0, 0, 0, true, 0},
      {"level 1 costs the expense", 10, 1, 0, 0, 0, true, 100},
      {"level 3 adds twice the level share", 10, 3, 0, 0, 0, true, 120},
      {"no magic record", 999, 3, 0, 0, 0, true, 0},
      {"bit 2 below the reduction step", 12, 1, 0, 0, 499, true, 100},
      {"bit 2 at the reduction step", 12, 1, 0, 0, 500, true, 80},
      {"bit 2 without a record", 12, 1, 0, 0, 500, false, 100},
      {"bit 1 with the boost skill at level 1", 11, 1, 1, 0, 0, true, 90},
      {"bit 1 boost and reduction a", 11, 1, 1, 500, 0, true, 72},
      {"bit 1 boost at level 2", 11, 1, 2, 0, 0, true, 85},
      {"bit 1 ignores reduction b", 11, 1, 0, 0, 900, true, 100},
      {"a special skill takes reduction b", 78, 1, 3, 900, 500, true, 80},
  };
  for (const Case& c : cases) {
    // Written for every case, so no boost level carries over from the case before.
    record_[2293] = static_cast<std::uint8_t>(c.boostLevel);
    EXPECT_EQ(World_ComputeSkillValue(c.skill, c.level, c.withRecord ? record_.data() : nullptr, c.a, c.b, nullptr),
              c.cost)
        << c.name;
  }
}

TEST_F(SkillCost, NeverBelowZero) {
  MagicRecord big;
  big.code = 290;
  // A start of 250 against an expense of 100 would take the cost to -150; the result must stop at
  // 0.
  big.spcStart = 250;
  Tbl_PutMagicRecord(big);
  record_[2293] = 1;
  EXPECT_EQ(World_ComputeSkillValue(11, 1, record_.data(), 0, 0, nullptr), 0);
}

class ScriptObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    SceneObject* d = Obj_NewDefinition(102, 0);
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
  }
  void TearDown() override { Obj_FreePool(); }
};

// The scan has to step over whole double-byte characters: a plain byte search would stop at the
// second byte and leave a lone 0xA4.
TEST_F(ScriptObjects, NamedUpToTheFirstAtSignThatStartsACharacter) {
  // The second byte of the first character is 0x40: it is no at sign.
  const std::string name = "\xA4\x40\xB1\x40@suffix";
  const std::string before = name;
  SceneObject* o = World_CreateScriptObject(10, 20, 7, name.c_str(), 3, 4);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->name, "\xA4\x40\xB1\x40");
  EXPECT_EQ(name, before);
  EXPECT_EQ(o->baseHeight, 7);
  EXPECT_EQ(o->score, 3);
  EXPECT_EQ(o->hitPoints, 4);
  EXPECT_EQ(static_cast<std::uint32_t>(o->homingTarget), 0x87654321u);
  EXPECT_EQ(World_CreateScriptObject(0, 0, 0, nullptr, 0, 0), nullptr);
}

TEST_F(ScriptObjects, ALongNameIsCutOnACharacterBoundary) {
  // 30 single bytes and a double-byte character would need 32 bytes with the terminator.
  const std::string name = std::string(30, 'a') + "\xA4\x40" + "tail";
  SceneObject* o = World_CreateScriptObject(0, 0, 0, name.c_str(), 0, 0);
  ASSERT_NE(o, nullptr);
  // A cut after 31 bytes would keep half of the last character, so that character goes entirely.
  EXPECT_EQ(std::string(o->name), std::string(30, 'a'));
  // 29 + 2 bytes and the terminator make 32, which is kept whole.
  const std::string fits = std::string(29, 'b') + "\xA4\x40";
  SceneObject* p = World_CreateScriptObject(0, 0, 0, fits.c_str(), 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p->name), fits);
}

TEST(WorldRules, LevelPointsHoldTen) {
  World_ClearLevelPoints();
  for (int i = 0; i < 12; ++i) World_AddLevelPoint(100 + i, i, 2 * i);
  const LevelPointList* points = World_GetLevelPoints();
  EXPECT_EQ(points->count, 10);
  // Points 100 to 109 stay and the last two are dropped; the oldest are not overwritten.
  EXPECT_EQ(points->ids[9], 109);
  EXPECT_EQ(points->cellY[9], 18);
  World_ClearLevelPoints();
  EXPECT_EQ(World_GetLevelPoints()->count, 0);
}

TEST(WorldRules, TimedSwitchNeedsTheSwitchAndThePassedTime) {
  // The game state exists once the character table's load has made it.
  Tbl_LoadPlayersTable("no such file");
  auto* bytes = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  ASSERT_NE(bytes, nullptr);
  const std::uint32_t past = static_cast<std::uint32_t>(std::time(nullptr)) - 10;
  const std::uint32_t future = static_cast<std::uint32_t>(std::time(nullptr)) + 100000;
  bytes[6985] = 0;
  // Copied bytewise because the offset is odd, so a direct 32-bit access could be misaligned.
  std::memcpy(bytes + 6989, &past, 4);
  EXPECT_EQ(World_IsTimeReached(), 0);
  bytes[6985] = 1;
  EXPECT_EQ(World_IsTimeReached(), 1);
  std::memcpy(bytes + 6989, &future, 4);
  EXPECT_EQ(World_IsTimeReached(), 0);
  State_FreeAllForTest();
  // With the state freed the answer is 0, and bytes must not be used any more.
  EXPECT_EQ(World_IsTimeReached(), 0);
}

TEST(WorldRules, SmallAnswers) {
  EXPECT_EQ(World_ItemGateOpen(), 1);
  EXPECT_EQ(World_OwnHandleOfId(0), 0u);
}

}  // namespace
