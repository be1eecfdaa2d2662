/*
 * Drives the character table with real pool objects and game-state slots: lookup by id, removal,
 * iteration, replacement of a duplicate id, growth and target listing. The fixture rebuilds pool
 * and state around each test, and its helper creates an object, binds it to a slot and enters its
 * handle in the table under an id. These structures are process-wide, so each test begins with
 * resets, though the table's array keeps its size across them. The target tests also have to
 * register the own character as the player before they ask for targets.
 */
#include "client/world/character_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/relation.h"
#include "client/world/player_view.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

class CharacterTable : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    // The pool has to hold the largest scene built here, 1500 monsters and the own character.
    ASSERT_EQ(Obj_InitPool(2200, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    Obj_CommitBaseDefinitions();
    World_ResetCharacterTable();
  }
  // The table is reset before the pool is freed, while the handles in its entries still belong to
  // a live pool.
  void TearDown() override {
    World_ResetCharacterTable();
    Obj_FreePool();
    State_FreeAllForTest();
    World_ResetPlayerViewForTest();
  }
  // A character object bound to a game-state slot, in the table.
  SceneObject* Character(std::int32_t id, std::int32_t x = 0, std::int32_t y = 0, const char* name = "",
                         std::uint16_t officer = 0, std::uint8_t hp = 0) {
    SceneObject* object = Obj_Create(x, y, 0, 0);
    EXPECT_NE(object, nullptr);
    const ObjectHandle handle = Obj_GetHandle(object);
    // A result of 0 means no slot was taken. Only the low 16 bits index the slot, so they are
    // masked out before the lookup.
    const std::int32_t slotId = State_TakeCharacterSlot(static_cast<std::int32_t>(handle), id);
    EXPECT_NE(slotId, 0);
    WorldCharacter* record = State_GetCharacterSlot(slotId & 0xFFFF);
    // The field is zeroed and at most its size less one is copied, so a name that is too long is
    // cut and still terminated.
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name, std::min(std::strlen(name), sizeof record->name - 1));
    record->officerCode = officer;
    record->hpPercent = hp;
    record->side = id == 1 ? 1 : 2;  // the own character (id 1) against everyone else
    World_AddCharacterToTable(handle, id);
    return object;
  }
};

constexpr std::int32_t kMonster = 100000001;  // not a player id
constexpr std::int32_t kPlayer = 5000;

TEST_F(CharacterTable, FindRemoveAndWalk) {
  SceneObject* a = Character(kPlayer);
  SceneObject* b = Character(kMonster);
  EXPECT_EQ(World_FindCharacterObject(kPlayer), a);
  EXPECT_EQ(World_FindCharacterObject(kMonster), b);
  EXPECT_EQ(World_FindCharacterObject(42), nullptr);
  EXPECT_EQ(World_GetCharacterTableCount(), 2);
  // The walk keeps its position between calls: First starts it, each Next moves on one used entry,
  // and handle 0 marks the end.
  EXPECT_EQ(World_FirstTableHandle(), Obj_GetHandle(a));
  EXPECT_EQ(World_NextTableHandle(), Obj_GetHandle(b));
  EXPECT_EQ(World_NextTableHandle(), 0u);
  World_RemoveCharacterFromTable(kPlayer);
  EXPECT_EQ(World_FindCharacterObject(kPlayer), nullptr);
  EXPECT_EQ(World_GetCharacterTableCount(), 1);
  Character(7);  // takes the freed first entry again
  EXPECT_EQ(World_FindTableEntry(7), 0);
}

TEST_F(CharacterTable, SameIdReplacesAndDestroysTheOldObject) {
  SceneObject* old = Character(kMonster);
  const ObjectHandle oldHandle = Obj_GetHandle(old);
  // This object is made without the helper and has no game-state slot. Adding it under a used id
  // destroys the old object, so the old handle no longer resolves, and the count stays at 1
  // because the entry is reused.
  SceneObject* fresh = Obj_Create(0, 0, 0, 0);
  World_AddCharacterToTable(Obj_GetHandle(fresh), kMonster);
  EXPECT_EQ(World_FindCharacterObject(kMonster), fresh);
  EXPECT_EQ(Obj_FromHandle(oldHandle), nullptr);
  EXPECT_EQ(World_GetCharacterTableCount(), 1);
}

TEST_F(CharacterTable, DeadNonPlayersAreNotFound) {
  SceneObject* monster = Character(kMonster);
  SceneObject* player = Character(kPlayer);
  // The state sits in the upper half of the word, hence the shift by 16. Both characters get the
  // same state, so the id alone decides: 100000001 is hidden, 5000 is still found.
  monster->data[kCharStateWord] = kCharStateDead << 16;
  player->data[kCharStateWord] = kCharStateDead << 16;
  EXPECT_EQ(World_FindCharacterObject(kMonster), nullptr);
  EXPECT_EQ(World_FindCharacterObject(kPlayer), player);
}

TEST_F(CharacterTable, GrowsByOneHundredWhenTheLastEntryIsTaken) {
  Character(1);
  const std::int32_t capacity = World_GetCharacterTableCapacity();  // a reset keeps the array
  ASSERT_GE(capacity, 100);
  // With a capacity of 100 the ids 1 to 99 fit without growth, and the hundredth takes the last
  // entry and makes it 200. Growth thus comes with the last free entry, not with the first id that
  // finds none.
  for (std::int32_t i = 2; i < capacity; ++i) Character(i);
  EXPECT_EQ(World_GetCharacterTableCapacity(), capacity);
  Character(capacity);
  EXPECT_EQ(World_GetCharacterTableCapacity(), capacity + 100);
  EXPECT_NE(World_FindCharacterObject(capacity), nullptr);
}

TEST_F(CharacterTable, TargetListsNearestFirstMonstersThenPlayers) {
  SceneObject* own = Character(1, 0, 0, "me", 0, 100);
  World_SetPlayerForTest(Obj_GetHandle(own), 1);
  Character(kMonster, 640, 0, "far", 2);
  Character(kMonster + 1, 64, 0, "near", 5);
  Character(kMonster + 2, 64, 0, "plain", 1);  // officer code 1: not listed
  Character(2, 128, 0, "ally", 0, 50);
  Character(3, 128, 0, "down", 0, 0);  // no HP: not listed
  std::int32_t ids[4];
  char names[4][15];
  // The last argument picks the group, 1 for monsters and 2 for players. "near" at 64 comes before
  // "far" at 640 although it was entered later.
  ASSERT_EQ(World_ListTargets(ids, names, 4, 0, 1), 2);
  EXPECT_EQ(ids[0], kMonster + 1);
  EXPECT_STREQ(names[0], "near");
  EXPECT_EQ(ids[1], kMonster);
  // Skill 0 tests the hostile relation: the own character is no target of its own.
  ASSERT_EQ(World_ListTargets(ids, names, 4, 0, 2), 1);
  EXPECT_EQ(ids[0], 2);
  // With room for one row the nearest target is kept, so the sorting happens before the cut to the
  // caller's limit.
  ASSERT_EQ(World_ListTargets(ids, names, 1, 0, 1), 1);
  EXPECT_EQ(ids[0], kMonster + 1);
  World_ResetCharacterTable();
  EXPECT_EQ(World_ListTargets(ids, names, 4, 0, 1), 0);
  // The arrays still held the previous answer. An empty result clears the first row, so a caller
  // that reads it without checking the count finds id 0 and no name.
  EXPECT_EQ(ids[0], 0);
  EXPECT_STREQ(names[0], "");
}

// A skill asks for its own target type only when its effects carry values; otherwise (and with
// no skill) the question is whether the character may be attacked.
TEST_F(CharacterTable, TheSkillsTargetTypeCountsOnlyForValueCarryingEffects) {
  SceneObject* own = Character(1, 0, 0, "me", 0, 100);
  World_SetPlayerForTest(Obj_GetHandle(own), 1);
  Tbl_ClearMagicTable();
  struct Case {
    const char* name;
    // The two cases differ in bit 31 only. With it the record's own target type is asked and the
    // own character qualifies; without it the attack question is asked and the answer is 0.
    std::uint32_t kinds;
    std::int32_t onSelf;
  } const cases[] = {{"values carried", 0x80000001u, 1}, {"no values", 0x1u, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MagicRecord m{};
    m.code = 300;
    m.targetType = kRelationSelf;
    m.effect.kinds = c.kinds;
    // Both rounds use code 300, so the second record has to replace the first for its different
    // answer to show.
    ASSERT_TRUE(Tbl_PutMagicRecord(m));
    EXPECT_EQ(World_CanTargetWithMagic(1, 300), c.onSelf);
    EXPECT_EQ(World_CanTargetWithMagic(1, 0), 0) << "no one attacks himself";
  }
  Tbl_ClearMagicTable();
}

TEST_F(CharacterTable, TargetWorkListStopsAtItsCapacity) {
  SceneObject* own = Character(1);
  World_SetPlayerForTest(Obj_GetHandle(own), 1);
  for (std::int32_t i = 0; i < 1500; ++i) Character(kMonster + i, 64 * i, 0, "m", 2);
  std::vector<std::int32_t> ids(2000);
  std::vector<char[15]> names(2000);
  // The caller offers 2000 rows, yet the result is held to the internal work list's size. Monster
  // i stands at 64 * i, so the first row is monster 0, at the own character's position.
  EXPECT_EQ(World_ListTargets(ids.data(), names.data(), 2000, 0, 1), kTargetWorkListMax);
  EXPECT_EQ(ids[0], kMonster);
}

}  // namespace
