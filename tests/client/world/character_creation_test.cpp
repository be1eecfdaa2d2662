// Character objects: creation from a server record, the appear state, names, destruction and
// picking the character under the pointer.

#include "client/world/character_creation.h"
#include "client/world/character_actions.h"

#include <gtest/gtest.h>

#include "client/tables/character_records.h"
#include "engine/objects/character_sprites.h"
#include "tests/client/world/world_character_fixture.h"

namespace {

using worldtest::kMonsterId;
using worldtest::kOwnId;
using worldtest::kSoldierId;

// Adds nothing to the base fixture, whose Spawn, SpawnOwn and Rec the tests below use; it only
// gives them a suite name of their own.
class CharacterCreation : public worldtest::WorldCharacters {};

// Body 0 yields the plain definition and body 40 the appearing one. The process code then varies
// with the record's flags: 28 for the unflagged NPC, 29 with kNamed24265, and still 28 for a
// soldier with kNamed24266.
TEST_F(CharacterCreation, PlainAndAppearingObjects) {
  const struct {
    const char* name;
    std::int32_t id;
    std::uint16_t body;
    std::uint32_t flags;
    std::int32_t definition, processCode, talk;
  } cases[] = {
      {"player", 42, 0, 0, kCharacterObjectDefinition, 22, 0},
      {"NPC with body", kMonsterId, 40, 0, kAppearingObjectDefinition, 28, 0},
      {"flagged NPC", kMonsterId + 1, 40, recflag::kNamed24265, kAppearingObjectDefinition, 29, 0},
      {"soldier", kSoldierId, 40, recflag::kNamed24266, kAppearingObjectDefinition, 28, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = Spawn(c.id, 320, 640, c.body, c.flags, c.name);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->definition, c.definition);
    EXPECT_EQ(o->processCode, c.processCode);
    EXPECT_EQ(World_IsTalkNpc(o), c.talk);
    WorldCharacter* r = Rec(o);
    // The unary plus hands the macro a promoted copy instead of a reference to the record's field,
    // and makes byte-wide fields print as numbers.
    EXPECT_EQ(+r->id, c.id);
    EXPECT_EQ(+r->bodyCode, c.body);
    EXPECT_EQ(+r->objectHandle, static_cast<std::int32_t>(Obj_GetHandle(o)));
    // 255 means that no animation has been asked for yet.
    EXPECT_EQ(+r->action, 255);
    EXPECT_EQ(World_GetObjectOwner(o), c.id);
    EXPECT_EQ(World_FindCharacterObject(c.id), o);
    EXPECT_STREQ(o->name, c.name);
    // The sprite must point at the very record Rec returns, not a copy, or later changes to the
    // record would not show.
    EXPECT_EQ(Shape_GetSpriteOwner(o), r);
  }
  // The cases are not destroyed between rounds, so all four objects still hold one slot each here.
  EXPECT_EQ(State_CountCharacterSlots(), 4);
}

TEST_F(CharacterCreation, PlainObjectForTransformedOrKind6AndTalkFlag) {
  WorldCharacter r{};
  r.transformCode = 12;
  // Body 40 alone would give the appearing definition, as in the test above; the transform code in
  // the record overrides that.
  SceneObject* transformed = World_CreateAppearingObject(0, 0, kMonsterId, 40, &r);
  ASSERT_NE(transformed, nullptr);
  EXPECT_EQ(transformed->definition, kCharacterObjectDefinition);
  EXPECT_EQ(World_IsTalkNpc(transformed), 0);
  // Starting from a blank record keeps the transform code 12 out of the talk-flag checks.
  r = WorldCharacter{};
  r.stateFlags = 0x80000000u | recflag::kNamed24266;
  SceneObject* npc = World_CreateCharacterObject(64, 0, kMonsterId + 1, 40, &r);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(World_IsTalkNpc(npc), 1);
  EXPECT_NE(World_GetCharacterFlags(npc) & kCharFlagTalkMarked, 0u);
  EXPECT_EQ(Rec(npc)->stateFlags & 0x80000000u, 0u);  // bit 31 is the client's
  // Same function, body and record as the NPC above, so only the soldier's id can account for the
  // missing talk mark.
  SceneObject* soldier = World_CreateCharacterObject(128, 0, kSoldierId, 40, &r);
  EXPECT_EQ(World_IsTalkNpc(soldier), 0);
}

// The character-flags bits come from the character record of the transformation when the
// server's record names one, else from the record of the size code the object is bound with.
TEST_F(CharacterCreation, ATransformationsRecordGivesTheCharacterFlags) {
  CharacterRecord plain{};
  plain.code = 40;
  ASSERT_TRUE(Tbl_PutCharacterRecord(plain));
  CharacterRecord shape{};
  shape.code = 77;
  // Together, the values 1 and 8 here and 0x40000 in cnpcFlag are what must come out as the three
  // bits of picked.
  shape.spcFlag = 1 | 8;
  shape.cnpcFlag = 0x40000;
  ASSERT_TRUE(Tbl_PutCharacterRecord(shape));
  const std::uint32_t picked = charflag::kSpecial1 | charflag::kSpecial8 | charflag::kNeverPicked;
  struct Case {
    const char* name;
    std::uint16_t transform;
    std::uint32_t flags;
  } const cases[] = {{"not transformed", 0, 0}, {"transformed", 77, picked}};
  std::int32_t id = 42;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldCharacter r{};
    // Both cases keep size code 40, whose record has no flags, so a difference in the result can
    // come only from transformCode.
    r.scaleCode = 40;
    r.transformCode = c.transform;
    SceneObject* o = World_CreateAppearingObject(64 * id, 0, id, 0, &r);
    ++id;
    ASSERT_NE(o, nullptr);
    // kSpecial2 is in the mask although no case expects it: shape sets 1 and 8 but not 2, so a
    // careless copy of the flags would show. Bits outside the mask are ignored.
    EXPECT_EQ(World_GetCharacterFlags(o) & (picked | charflag::kSpecial2), c.flags);
  }
}

TEST_F(CharacterCreation, DeadCharactersAppearLyingOrNotAtAll) {
  SceneObject* monster = Spawn(kMonsterId, 0, 0, 40, recflag::kDead);
  EXPECT_EQ(monster, nullptr);
  // A refused creation must leave no trace, neither a table entry nor a slot that nothing would
  // release later.
  EXPECT_EQ(World_GetCharacterTableCount(), 0);
  EXPECT_EQ(State_CountCharacterSlots(), 0);

  SceneObject* player = Spawn(77, 0, 0, 0, recflag::kDead);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(+Rec(player)->action, 27);
  // Either side is accepted for the lying figure: 1 faces right and 5 faces left.
  EXPECT_TRUE(Rec(player)->facing == 1 || Rec(player)->facing == 5);
  EXPECT_EQ(player->delayReload, 0x7FFF);
  EXPECT_EQ(player->stateFlags & (kObjFirstFrame | 0x200u), 0u);

  SceneObject* sitting = Spawn(78, 0, 0, 0, recflag::kSitting);
  EXPECT_EQ(+Rec(sitting)->action, 30);
  WorldCharacter r{};
  // The size code arrives in the record here while the body argument is 0; that is enough to set
  // the never-drawn flag.
  r.scaleCode = 806;
  SceneObject* hidden = World_CreateAppearingObject(0, 0, 79, 0, &r);
  EXPECT_NE(World_GetCharacterFlags(hidden) & charflag::kNeverDrawn, 0u);
}

TEST_F(CharacterCreation, NoFreeSlotMakesNoObject) {
  // Slot 0 is the answer for failure, so the loop starts at 1 and kCharacterSlots - 1 successful
  // takes use up the whole supply.
  for (std::int32_t i = 1; i < kCharacterSlots; ++i) ASSERT_NE(State_TakeCharacterSlot(1, 100 + i), 0);
  const std::int32_t live = Obj_GetCount();
  EXPECT_EQ(Spawn(kMonsterId, 0, 0, 40), nullptr);
  // The null answer is not enough: an object made before the slot request failed would still be
  // counted here.
  EXPECT_EQ(Obj_GetCount(), live);
}

TEST_F(CharacterCreation, DestroyReleasesSlotAndEntry) {
  SceneObject* o = Spawn(kMonsterId, 0, 0, 40);
  // The handle is taken before the destruction, because the pointer must not be used afterwards;
  // looking the handle up then shows that the object is gone.
  const ObjectHandle h = Obj_GetHandle(o);
  World_DestroyCharacterObject(o, kMonsterId);
  EXPECT_EQ(Obj_FromHandle(h), nullptr);
  EXPECT_EQ(World_FindTableEntry(kMonsterId), -1);
  EXPECT_EQ(State_CountCharacterSlots(), 0);
  // A record flagged to stay keeps its table entry.
  o = Spawn(kMonsterId, 0, 0, 40, recflag::kKeepInTable);
  World_DestroyCharacterObject(o, kMonsterId);
  EXPECT_GE(World_FindTableEntry(kMonsterId), 0);
}

TEST_F(CharacterCreation, EmptyRecordForOtherObjects) {
  SceneObject* plain = Obj_Create(0, 0, 0, 0);
  WorldCharacter* empty = World_GetCharacterInfo(plain);
  // Null and an object that is no character share one empty record, so callers get a readable
  // record with id 0 instead of a null pointer.
  EXPECT_EQ(empty, World_GetCharacterInfo(nullptr));
  EXPECT_EQ(empty->id, 0);
}

TEST_F(CharacterCreation, UnterminatedNameIsReadBoundedAndCutOnACharacterBoundary) {
  // The record's name field has fourteen bytes of room: the double-byte character at 13..14
  // fits the object name but not the refreshed field.
  WorldCharacter r{};
  const char big5[] = "abcdefghijklm\xA4\x40";
  // Copies 13 letters and the two bytes of the double-byte character, but not the literal's
  // closing zero. Cutting at 14 bytes would keep half of that character, so the refreshed field
  // must stop after 13.
  std::memcpy(r.name, big5, 15);
  SceneObject* o = World_CreateAppearingObject(0, 0, 90, 0, &r);
  EXPECT_STREQ(o->name, big5);
  EXPECT_STREQ(Rec(o)->name, "abcdefghijklm");
}

TEST_F(CharacterCreation, SpriteAccessReadsTheWorldLayout) {
  SceneObject* o = Spawn(kMonsterId, 0, 0, 40);
  World_GetCharacterInfo(o)->facing = 5;
  // The third argument is the facing: the record starts at 5 and must read 1 afterwards, which
  // shows that the sprite layer writes into the world's own record.
  EXPECT_EQ(Shape_SetCharacterAction(o, 7, 1), 1);
  EXPECT_EQ(+Rec(o)->action, 7);
  EXPECT_EQ(+Rec(o)->facing, 1);
}

TEST_F(CharacterCreation, BindingInstallsTheOneSpriteAccessReadingTheFacingByte) {
  // The access is shared state that an earlier spawn may have installed. Clearing it first proves
  // that the spawn below installs it.
  Shape_SetCharacterAccess(CharacterSpriteAccess{});
  SceneObject* o = Spawn(kMonsterId, 0, 0, 40);
  ASSERT_TRUE(World_IsCharacterSpriteAccessInstalled());
  WorldCharacter* r = World_GetCharacterInfo(o);
  // The server's effect bits at bytes 34..37 are neither the direction nor the sex.
  const std::uint32_t effects = 0x8000FF01u;
  // On a little-endian machine the bytes are 01 FF 00 80, so a direction or sex read from here
  // would not give the 5 and 2 expected below.
  std::memcpy(reinterpret_cast<std::uint8_t*>(r) + 34, &effects, 4);
  r->sex = 2;
  r->facing = 5;
  const std::uint16_t weapon = 502;
  std::memcpy(reinterpret_cast<std::uint8_t*>(r) + char_fields::kWeaponOffset, &weapon, 2);
  SpriteCharacter c;
  Shape_GetCharacterAccess().read(r, &c);
  EXPECT_EQ(c.direction, 5);
  EXPECT_EQ(c.weapon, 502);
  Shape_GetCharacterAccess().writeAction(r, 9, 0);  // 0 keeps the facing
  EXPECT_EQ(+r->action, 9);
  EXPECT_EQ(+r->facing, 5);
  // effectWord covers the same four bytes, so this shows that writing the action left them alone.
  EXPECT_EQ(r->effectWord, effects);
  EXPECT_EQ(c.sex, 2);
}

// ---- picking ----

TEST_F(CharacterCreation, PickReturnsAnAttackableCharacterAtOnceInMode0) {
  SceneObject* monster = Spawn(kMonsterId, 320, 320, 40);
  Spawn(kMonsterId + 1, 320, 320, 40);  // later in the table, same point
  // The own character must exist for the relation test to allow an attack, and stands far off so
  // that it cannot be hit itself.
  SpawnOwn(1000, 1000);
  SceneObject* picked = nullptr;
  EXPECT_EQ(World_PickCharacterAt(330, 300, &picked, 0), kMonsterId);
  EXPECT_EQ(picked, monster);
  EXPECT_EQ(World_PickCharacterAt(2000, 2000, &picked, 0), 0);
}

TEST_F(CharacterCreation, PickRanksOverlappingCharacters) {
  // Without an own record the relation test allows nothing, so every hit competes by rank.
  const struct {
    const char* name;
    std::int32_t mode;
    // Except in the tie between two monsters, the expected winner is never spawned first, so
    // simply returning the first hit would fail.
    std::vector<std::int32_t> order;  // spawn order: ids, all at the same point
    std::int32_t expected;
  } cases[] = {
      {"talk NPC beats everyone", 1, {kSoldierId, 50, kMonsterId + 7}, kMonsterId + 7},
      {"player beats soldier and monster", 1, {kMonsterId, kSoldierId, 50}, 50},
      {"soldier beats monster", 1, {kMonsterId, kSoldierId}, kSoldierId},
      {"first monster when nothing else", 1, {kMonsterId, kMonsterId + 1}, kMonsterId},
      {"mode 2 prefers the soldier", 2, {50, kSoldierId, kMonsterId}, kSoldierId},
      {"mode 2 player over monster", 2, {kMonsterId, 50}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, characters of earlier cases would still compete at the same point.
    World_ResetCharacterTable();
    for (std::int32_t id : c.order) {
      const bool talk = id == kMonsterId + 7;
      const std::uint16_t body = id == 50 ? 0 : 40;
      WorldCharacter r{};
      // Only the talk NPC goes through World_CreateCharacterObject, which sets the talk mark for
      // such an id; the appearing path leaves it a plain monster.
      SceneObject* o = talk ? World_CreateCharacterObject(640, 640, id, body, &r)
                            : World_CreateAppearingObject(640, 640, id, body, &r);
      ASSERT_NE(o, nullptr);
    }
    SceneObject* picked = nullptr;
    EXPECT_EQ(World_PickCharacterAt(640, 600, &picked, c.mode), c.expected);
    EXPECT_EQ(World_GetObjectOwner(picked), c.expected);
  }
}

TEST_F(CharacterCreation, PickSkipsDeadUnlessAskedAndNeverPicked) {
  SceneObject* body = Spawn(77, 640, 640, 0, recflag::kDead | recflag::kDeadBody);
  ASSERT_NE(body, nullptr);
  SceneObject* hidden = Spawn(kMonsterId, 640, 640, 40, recflag::kNeverPicked);
  ASSERT_NE(hidden, nullptr);
  SceneObject* picked = nullptr;
  EXPECT_EQ(World_PickCharacterAt(640, 640, &picked, 1), 0);
  // Bit 31 added to mode 1 lets the dead be found. The never-picked monster at the same point
  // stays out even then, so the answer is 77.
  EXPECT_EQ(World_PickCharacterAt(640, 640, &picked, static_cast<std::int32_t>(0x80000001u)), 77);
  // The near ring: 16 pixels round the hit box still hits.
  const std::int32_t right = 640 + body->collideX2;
  // The point lies 10 pixels beyond the right edge of the hit box, inside the ring of 16.
  EXPECT_EQ(World_PickCharacterAt(right + 10, 640, &picked, static_cast<std::int32_t>(0x80000001u)), 77);
}

TEST_F(CharacterCreation, PickInACrowdFindsOnlyTheCharacterUnderThePointer) {
  // A row of characters 256 apart; the dead and the never-picked ones are passed over where
  // they stand, and nobody is found between them.
  const struct {
    std::int32_t id;
    std::uint16_t body;
    std::uint32_t flags;
    std::int32_t expected;  // at its own point, mode 1
  } crowd[] = {
      {kMonsterId, 40, 0, kMonsterId},
      {77, 0, recflag::kDead | recflag::kDeadBody, 0},
      {kMonsterId + 2, 40, recflag::kNeverPicked, 0},
      {kSoldierId, 40, 0, kSoldierId},
      {kMonsterId + 3, 40, 0, kMonsterId + 3},
  };
  std::int32_t x = 320;
  for (const auto& c : crowd) {
    // The whole row stands before the first pick, at x 320, 576, 832, 1088 and 1344, so each pick
    // has to sort out the others.
    ASSERT_NE(Spawn(c.id, x, 640, c.body, c.flags), nullptr);
    x += 256;
  }
  x = 320;
  for (const auto& c : crowd) {
    SCOPED_TRACE(c.id);
    SceneObject* picked = nullptr;
    EXPECT_EQ(World_PickCharacterAt(x, 640, &picked, 1), c.expected);
    EXPECT_EQ(World_GetObjectOwner(picked), c.expected);
    // Halfway to the next place, 128 pixels from either neighbour, is beyond the hit boxes and
    // their ring.
    EXPECT_EQ(World_PickCharacterAt(x + 128, 640, &picked, 1), 0);
    x += 256;
  }
}

}  // namespace
