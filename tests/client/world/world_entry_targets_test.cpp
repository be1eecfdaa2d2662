// Target choice as the running client meets it: the player's own character is the object the
// scene entry makes (process 21), whose first frame binds the game state's own record. It never
// enters the world character table, so every relation test must read the own record from the
// game state.

#include <gtest/gtest.h>

#include "client/tables/client_flags.h"
#include "client/tables/relation.h"
#include "client/world/character_objects.h"
#include "client/world/server_switch.h"
#include "tests/client/world/world_character_fixture.h"

namespace {

using worldtest::kMonsterId;
using worldtest::kOwnId;

class WorldEntryTargets : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    World_ResetServerSwitch();
    // What the login left in the game state: the own id and side.
    WorldCharacter& head = State_GetGameState()->own.head;
    head.id = kOwnId;
    head.side = 1;
    std::memcpy(head.name, "me", 2);
    // The scene entry's own object; its first frame runs as the engine calls it.
    own_ = Obj_Create(640, 640, kCharacterObjectDefinition, 0);
    ASSERT_NE(own_, nullptr);
    own_->processCode = kOwnProcessCode;
    own_->stateFlags |= kObjFirstFrame;
    World_OwnCharacterProc(own_, static_cast<std::int32_t>(own_->stateFlags));
    ASSERT_EQ(World_GetPlayerHandle(), Obj_GetHandle(own_));
    ASSERT_LT(World_FindTableEntry(kOwnId), 0) << "the client never puts its own character in the table";
  }
  void TearDown() override {
    World_ResetServerSwitch();
    *Msg_GetWorldEntryRecord() = ServerSwitchRecord{};
    WorldCharacters::TearDown();
  }
  SceneObject* own_ = nullptr;
};

TEST_F(WorldEntryTargets, AClickOnAMonsterUnderATalkNpcAttacks) {
  constexpr std::int32_t kNpc = kMonsterId + 7;
  WorldCharacter npcRecord{};
  npcRecord.side = 1;
  SceneObject* npc = World_CreateCharacterObject(1280, 1280, kNpc, 40, &npcRecord);
  ASSERT_NE(npc, nullptr);
  ASSERT_EQ(World_IsTalkNpc(npc), 1);
  SceneObject* monster = Spawn(kMonsterId, 1280, 1280, 40);
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(World_CanTargetWithMagic(kMonsterId, 0), 1);
  EXPECT_EQ(World_CanTargetWithMagic(kNpc, 0), 0);
  SceneObject* picked = nullptr;
  EXPECT_EQ(World_PickCharacterAt(1280, 1280, &picked, 0), kMonsterId);
  EXPECT_EQ(picked, monster);
}

TEST_F(WorldEntryTargets, TheTargetListFindsMonstersAroundTheOwnCharacter) {
  SceneObject* far = Spawn(kMonsterId, 640 + 640, 640, 40, 0, "far");
  SceneObject* near = Spawn(kMonsterId + 1, 640 + 128, 640, 40, 0, "near");
  ASSERT_NE(far, nullptr);
  ASSERT_NE(near, nullptr);
  Rec(far)->officerCode = 2;
  Rec(near)->officerCode = 3;
  std::int32_t ids[4] = {};
  char names[4][15] = {};
  ASSERT_EQ(World_ListTargets(ids, names, 4, 0, 1), 2);
  EXPECT_EQ(ids[0], kMonsterId + 1);
  EXPECT_STREQ(names[0], "near");
  EXPECT_EQ(ids[1], kMonsterId);
}

TEST_F(WorldEntryTargets, ASkillOnOneselfFindsTheOwnRecord) {
  MagicRecord m{};
  m.code = 300;
  m.targetType = kRelationSelf;
  m.effect.kinds = 0x80000001u;  // effects with values: the skill's own target type counts
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  EXPECT_EQ(World_CanTargetWithMagic(kOwnId, 300), 1);
  EXPECT_EQ(World_CanTargetWithMagic(kOwnId, 0), 0) << "no one attacks himself";
}

}  // namespace
