/*
 * Exercises the history table and two item helpers through their public calls. The history
 * entries, stage table and player view are process-wide, so a fixture brings them to a known state
 * before and after each history test. Label tests first build a player, a stage and a name file,
 * then set an entry and read back its numbers, texts and colours. The item tests run without that
 * fixture.
 */
#include "client/shell/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/rules.h"
#include "client/tables/own_state_words.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "engine/objects/character_sprites.h"
#include "client/world/player_view.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "tests/support/test_env.h"

namespace {

// The stage and history tables and the game state's words as at process start.
inline void ResetHistoryTables() {
  Tbl_ClearStageTable();
  Tbl_ClearSoldierTables();
  State_ClearOwnStateWords();
}


class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A non-zero argument empties the whole table. With 0 just entry 0 would go, and other ids
    // would leak in from an earlier test.
    App_ResetHistory(1);
    World_ResetPlayerViewForTest();
    ResetHistoryTables();
    // The pool must exist before the definition is made here and before OnWarStage creates an
    // object. If this fails, gtest skips the test body.
    ASSERT_EQ(Obj_InitPool(16, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
  }
  void TearDown() override {
    Obj_FreePool();
    App_ResetHistory(1);
    World_ResetPlayerViewForTest();
    ResetHistoryTables();
    Text_ResetTables();
  }
  // The player's character on a war stage of stage_mode 5 and war kind 2, whose sides are
  // named by texts 20075 and 20074.
  void OnWarStage(const char* name1, const char* name2) {
    // Each call takes a new object from the pool and makes it the player. The label cutting test
    // calls this five times, and the pool is not freed until TearDown.
    SceneObject* player = Obj_Create(0, 0, 0, 0);
    ASSERT_NE(player, nullptr);
    player->processCode = 21;
    playerRecord_.markerKind = 1;
    Shape_AttachOwner(player, &playerRecord_);
    World_SetPlayerForTest(Obj_GetHandle(player), 1);
    // This number has to match the record's code below, or the current stage would not lead to the
    // stageMode and warKind set here.
    World_SetStageForTest(12);
    StageRecord r;
    r.code = 12;
    r.stageMode = 5;
    r.warKind = 2;
    Tbl_PutStageRecord(r);
    const std::string texts =
        dir_.Write("NAMES.TXT", std::string("[name]\nitem=20075,") + name1 + "\nitem=20074," + name2 + "\n").string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
  }
  // Attached by address, so it has to outlive OnWarStage. It also lets a test change markerKind
  // afterwards and have the next App_SetHistoryEntry see it.
  WorldCharacter playerRecord_{};
  qvtest::TempDir dir_;
};

TEST_F(HistoryTest, NewEntriesAreZeroAndStay) {
  // Asking for an id that is absent inserts a zeroed entry, which is why the count is 1
  // afterwards.
  HistoryEntry* e = App_GetHistoryEntry(3);
  EXPECT_EQ(e->value, 0);
  EXPECT_STREQ(e->valueText, "");
  EXPECT_STREQ(e->firstLabel, "");
  EXPECT_EQ(App_GetHistoryRecord().entries.count(3), 1u);
  App_SetHistoryValue(3, 4567);
  EXPECT_EQ(App_GetHistoryEntry(3)->value, 4567);
  EXPECT_STREQ(App_GetHistoryEntry(3)->valueText, "4567");
  // Written out in full this value takes 11 characters. The test demands at most 9 and leaves open
  // which ones.
  App_SetHistoryValue(3, -2000000000);  // never past its field
  EXPECT_LT(std::strlen(App_GetHistoryEntry(3)->valueText), 10u);
}

TEST_F(HistoryTest, ResetOfZeroKeepsOtherIds) {
  App_GetHistoryEntry(0);
  App_GetHistoryEntry(5);
  App_ResetHistory(0);
  EXPECT_EQ(App_GetHistoryRecord().entries.count(0), 0u);
  EXPECT_EQ(App_GetHistoryRecord().entries.count(5), 1u);
  // 7 is not taken as an id: it was never in the table, yet entry 5 disappears as well.
  App_ResetHistory(7);
  EXPECT_TRUE(App_GetHistoryRecord().entries.empty());
}

TEST_F(HistoryTest, LabelsOnlyOnAStageOfMode5) {
  // With no player or stage set up, the two numbers are stored but no label is made.
  App_SetHistoryEntry(12, 10, 20);
  EXPECT_EQ(App_GetHistoryEntry(12)->firstValue, 10);
  EXPECT_EQ(App_GetHistoryEntry(12)->secondValue, 20);
  EXPECT_STREQ(App_GetHistoryEntry(12)->firstLabel, "");

  OnWarStage("Wei", "Shu");
  App_SetHistoryEntry(40, 10, 1234567890);  // labels describe the current stage
  const HistoryEntry* e = App_GetHistoryEntry(40);
  EXPECT_STREQ(e->firstLabel, "Wei 10");
  EXPECT_STREQ(e->secondLabel, "Shu 999999999");
  // The colours run opposite to the sides: the first label takes country 2 and the second takes
  // country 1.
  EXPECT_EQ(e->firstColour, Tbl_GetCountryColor(2));
  EXPECT_EQ(e->secondColour, Tbl_GetCountryColor(1));

  // Entry 40 still has labels from the call above, so an empty text proves they are cleared and
  // not just left unwritten.
  playerRecord_.markerKind = 0;
  App_SetHistoryEntry(40, 1, 2);
  EXPECT_STREQ(App_GetHistoryEntry(40)->firstLabel, "");
}

TEST_F(HistoryTest, LongLabelsAreCutOnCharacterBoundaries) {
  // A label holds 15 bytes and a final zero, and the name gives way to the number. Nine digits and
  // the space leave 5 bytes: "Kingdom" becomes "Kingd", while two-byte characters fit only twice,
  // using 4. An empty name gives an empty label without its number.
  struct Case {
    std::string name;
    std::int32_t value;
    std::string want;
  } cases[] = {
      {"Kingdom", 999999999, "Kingd 999999999"},
      {"\xA4\xA4\xA4\xA4\xA4\xA4", 999999999, "\xA4\xA4\xA4\xA4 999999999"},
      {"AB\xA4\xA4\xA4\xA4", 999999999, "AB\xA4\xA4 999999999"},
      {"Wu", 12, "Wu 12"},
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    OnWarStage(c.name.c_str(), "");
    App_SetHistoryEntry(1, c.value, 0);
    const HistoryEntry* e = App_GetHistoryEntry(1);
    EXPECT_EQ(std::string(e->firstLabel), c.want) << c.name;
    EXPECT_EQ(e->firstLabel[15], 0);
    EXPECT_STREQ(e->secondLabel, "");
  }
}

TEST(ItemHelpers, EffectBitsInRange) {
  std::vector<std::int32_t> bits(65000, 0x2000000);
  EXPECT_EQ(App_GetItemEffectBits(1), 0);  // no array yet
  App_SetItemEffectBitsArray(bits.data());
  EXPECT_EQ(App_GetItemEffectBits(0), 0);
  EXPECT_EQ(App_GetItemEffectBits(1), 0x2000000);
  // The vector has 65000 elements, so the highest id has to read the last one, at id - 1.
  EXPECT_EQ(App_GetItemEffectBits(65000), 0x2000000);
  EXPECT_EQ(App_GetItemEffectBits(65001), 0);
  // The helper keeps the pointer, and the vector dies with this test.
  App_SetItemEffectBitsArray(nullptr);
}

TEST(ItemHelpers, EquipShapeRowChoice) {
  // The lowest matching bit wins, so 0xA takes row 1 for 0x2 and not row 3 for 0x8. Bits of type2
  // join in when 0x2000000 is set: 0x2000004 acts as 0x4 and gives row 2. 0x400000 needs no such
  // bit and gives row 5.
  struct Case {
    const char* name;
    std::uint32_t type, type2;
    std::int32_t row, first0, second0;
  } cases[] = {
      {"weapon 0x1", 0x1, 0, 0, 509, 523},
      {"0x2 and 0x8 take 0x2", 0xA, 0, 1, 503, 517},
      {"0x4", 0x4, 0, 2, 505, 519},
      {"0x8", 0x8, 0, 3, 511, 525},
      {"0x40", 0x40, 0, 4, 515, 529},
      {"0x80", 0x80, 0, 4, 515, 529},
      {"0x200", 0x200, 0, 5, 513, 527},
      {"0x800 by number", 0x800, 0, 6, 500, 0},
      {"none", 0x10, 0, -1, 0, 0},
      {"type2 bits join with 0x2000000", 0, 0x2000004, 2, 505, 519},
      {"type2 0x20 is masked out", 0, 0x2000020, -1, 0, 0},
      {"type2 0x400000 gives 0x200", 0, 0x400000, 5, 513, 527},
      {"type2 bits without 0x2000000 ignored", 0, 0x4, -1, 0, 0},
  };
  for (const Case& c : cases) {
    EquipShapeRow r = Item_EquipShapeRow(c.type, c.type2);
    EXPECT_EQ(r.row, c.row) << c.name;
    EXPECT_EQ(r.first[0], c.first0) << c.name;
    EXPECT_EQ(r.second[0], c.second0) << c.name;
  }
  ItemRecord item;
  item.type = 0x2;
  // Starting from 9 shows that both results are written even when they come out as 0.
  item.equip.result[0] = item.equip.result[1] = 9;
  Item_ResolveEquipShapes(&item);
  EXPECT_EQ(item.equip.result[0], 0);
  EXPECT_EQ(item.equip.result[1], 0);
}

}  // namespace
