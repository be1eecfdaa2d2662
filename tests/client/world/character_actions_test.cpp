/*
 * Checks how a requested action becomes the action, state and frame delays of a character, and how
 * the weapon's item flags choose the attack animation. The fixture builds an object pool with one
 * base definition, installs a fake item reader and empties the character table. Tests then make
 * objects with a record attached, call World_SetCharacterAction and look at both halves: the
 * action is kept in the record, the state and delays in the object. The pool, tables, item reader
 * and recorded attack target are global, so whatever a test installs has to be undone before the
 * next one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/character_actions.h"
#include "client/world/character_table.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// The items FakeItems can see. It is global because the reader function has no context argument,
// and SetUp refills it for each fixture test.
std::map<std::int32_t, ActionItemInfo> g_items;

// An unknown code returns false and leaves `out` untouched.
bool FakeItems(std::int32_t code, ActionItemInfo* out) {
  auto it = g_items.find(code);
  if (it == g_items.end()) return false;
  *out = it->second;
  return true;
}

// These are keys into g_items. kHorse also has to match the 0700 folder in the shape names of the
// riderless horse test.
constexpr std::int32_t kBow = 501, kSword = 502, kThrown = 503, kHorse = 700;

class CharacterActions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool comes first because the definition and all later objects live in it. The definition
    // must be committed before Make creates objects of the same 2, 0 type.
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    SceneObject* d = Obj_NewDefinition(2, 0);
    d->processCode = 22;
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
    World_InstallCharacterSpriteAccess();
    g_items.clear();
    g_items[kBow] = ActionItemInfo{0x2000000u, 0, 0, 0, 0, 0};             // shoots: action 21
    g_items[kSword] = ActionItemInfo{0, 0x40000u, 0, 0, 0, 0};             // kind 7
    g_items[kThrown] = ActionItemInfo{0, 0x10000u, 0, 0, 0, 0};            // kind 5, shoots itself
    g_items[kHorse] = ActionItemInfo{0, 0, 0, 0, 0, 0};
    World_SetActionItemReader(FakeItems);
    World_ResetCharacterTable();
    World_SetRecordedAttackTarget(0);
  }
  // The table holds handles into the pool, so it is emptied before the pool is freed. The records
  // outlive both, since records_ is destroyed only with the fixture, after TearDown.
  void TearDown() override {
    World_SetActionItemReader(nullptr);
    World_SetRecordedAttackTarget(0);
    World_ResetCharacterTable();
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Obj_FreePool();
  }
  // A character object with its record attached, past its first frame.
  SceneObject* Make(std::int32_t id, std::int32_t body = 0, std::int32_t mount = 0, std::int32_t weapon = 0) {
    // The object keeps a raw pointer to its record. Allocating each record separately keeps that
    // address valid when the vector grows.
    records_.push_back(std::make_unique<WorldCharacter>());
    WorldCharacter* r = records_.back().get();
    std::memset(r, 0, sizeof *r);
    r->id = id;
    r->bodyCode = static_cast<std::uint16_t>(body);
    r->mountItem = static_cast<std::uint16_t>(mount);
    // No test requests action 255, so a record whose action was never set is easy to tell apart.
    r->action = 255;
    const std::uint16_t w = static_cast<std::uint16_t>(weapon);
    // The weapon and the facing are written at byte offsets into the record. Facing 1 is what the
    // mounted attack tests compare against.
    std::memcpy(reinterpret_cast<std::uint8_t*>(r) + char_fields::kWeaponOffset, &w, 2);
    reinterpret_cast<std::uint8_t*>(r)[char_fields::kFacingOffset] = 1;
    SceneObject* o = Obj_Create(100, 100, 2, 0);
    o->stateFlags &= ~kObjFirstFrame;
    Shape_AttachOwner(o, r);
    World_AddCharacterToTable(Obj_GetHandle(o), id);
    return o;
  }
  static WorldCharacter* R(SceneObject* o) { return Shape_GetSpriteOwner(o); }
  std::vector<std::unique_ptr<WorldCharacter>> records_;
};

TEST(AttackAnimation, TableByWeaponKindAndDraw) {
  // `r` stands in for the random draw, so the limits can be tested exactly. For kind 0, draws up
  // to 500 give 10, up to 600 give 9, up to 700 give 12 and the rest up to 799 give 13.
  const struct {
    std::int32_t kind, r, want;
  } cases[] = {
      {0, 0, 10},   {0, 500, 10}, {0, 501, 9},  {0, 600, 9},  {0, 601, 12}, {0, 700, 12}, {0, 701, 13},
      {0, 799, 13}, {1, 0, 12},   {4, 0, 24},   {5, 799, 21}, {7, 0, 22},   {7, 650, 19}, {8, 550, 14},
      {9, 0, 10},  // an unknown kind reads as 0
  };
  for (const auto& c : cases) EXPECT_EQ(World_PickAttackAnimationFor(c.kind, c.r), c.want) << c.kind << " " << c.r;
  // This call makes its own draw, so the result can only be checked against the animations kind 3
  // may give.
  for (int i = 0; i < 50; ++i) {
    const std::int32_t a = World_PickAttackAnimation(3);
    EXPECT_TRUE(a == 11 || a == 9 || a == 12 || a == 13) << a;
  }
}

TEST_F(CharacterActions, WeaponKindsFromTheItemFlags) {
  // Kinds 5 to 8 come from flags2 and kinds 1 to 4 from flags. Adding bit 0x10000000 to 0x1000000
  // turns kind 1 into kind 2. Two flags name an action, 21 or 22, and leave the kind at 0.
  const struct {
    std::uint32_t flags, flags2;
    std::int32_t kind, direct;
  } cases[] = {
      {0, 0x10000, 5, 0},          {0, 0x20000, 6, 0},         {0, 0x40000, 7, 0}, {0, 0x80000, 8, 0},
      {0x1000000, 0, 1, 0},        {0x11000000, 0, 2, 0},      {0x800000, 0, 3, 0}, {0x400000, 0, 4, 0},
      {0x2000000, 0, 0, 21},       {0x4000000, 0, 0, 22},      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    g_items[900] = ActionItemInfo{c.flags, c.flags2, 0, 0, 0, 0};
    // Starting at -1 shows that `direct` is written even when the weapon names no action.
    std::int32_t direct = -1;
    EXPECT_EQ(World_WeaponKindOfItem(900, &direct), c.kind) << std::hex << c.flags << " " << c.flags2;
    EXPECT_EQ(direct, c.direct);
  }
  EXPECT_EQ(World_WeaponKindOfItem(12345, nullptr), 0);  // no item record
  EXPECT_EQ(World_WeaponKindOfItem(0, nullptr), 0);
}

// Without a reader of its own the client reads weapons from the item table: kinds follow the
// records, and an item without a record is kind 0.
TEST(CharacterActionItems, TheClientReadsWeaponsFromTheItemTable) {
  World_SetActionItemReader(nullptr);
  Tbl_ClearItemTable();
  ItemRecord thrown;
  thrown.code = 910;
  // type2 is read as flags2 and type as flags: 0x10000 here gives kind 5, and 0x2000000 below
  // gives action 21.
  thrown.type2 = 0x10000;
  ASSERT_TRUE(Tbl_PutItemRecord(thrown));
  ItemRecord bow;
  bow.code = 911;
  bow.type = 0x2000000;
  bow.otherWid = 77;
  ASSERT_TRUE(Tbl_PutItemRecord(bow));
  std::int32_t direct = -1;
  EXPECT_EQ(World_WeaponKindOfItem(910, &direct), 5);
  EXPECT_EQ(World_WeaponKindOfItem(911, &direct), 0);
  EXPECT_EQ(direct, 21);
  EXPECT_EQ(World_WeaponKindOfItem(912, nullptr), 0);
  ActionItemInfo info;
  ASSERT_TRUE(World_ReadActionItem(911, &info));
  // The horse code is taken from the item's otherWid.
  EXPECT_EQ(info.horseCode, 77);
  Tbl_ClearItemTable();
}

TEST_F(CharacterActions, AnUnmountedAttackStaysNineWhateverTheWeapon) {
  SceneObject* o = Make(10, 0, 0, kSword);
  EXPECT_EQ(World_SetCharacterAction(o, 9, 0, 0), 1);
  EXPECT_EQ(R(o)->action, 9);
  EXPECT_EQ(World_GetUnitState(o), 40);
  // A delay argument of 0 ends up as 4 for this attack, in both the running counter and its reload
  // value.
  EXPECT_EQ(o->delayCounter, 4);
  EXPECT_EQ(o->delayReload, 4);
}

TEST_F(CharacterActions, AMountedAttackFacingTheOtherWayTurnsFirst) {
  SceneObject* o = Make(11, 0, kHorse, kSword);
  EXPECT_EQ(World_SetCharacterAction(o, 9, 6, 5), 1);  // facing 5 against the record's 1
  EXPECT_EQ(R(o)->action, 16);
  // The low 16 bits of this word hold the turn counter, which the turn starts at 2.
  EXPECT_EQ(o->data[char_fields::kFlagsWord] & 0xFFFF, 2);
  EXPECT_EQ(World_GetUnitState(o), 40);
  EXPECT_EQ(o->delayReload, 6);
  // Facing the same way the weapon's table picks the animation (kind 7: 22, 23, 19 or 12).
  SceneObject* p = Make(12, 0, kHorse, kSword);
  // The counter is set to 3 beforehand so that the 0 below proves the attack cleared it.
  p->data[char_fields::kFlagsWord] = 3;
  EXPECT_EQ(World_SetCharacterAction(p, 9, -1, 1), 1);
  const std::int32_t a = R(p)->action;
  EXPECT_TRUE(a == 22 || a == 23 || a == 19 || a == 12) << a;
  EXPECT_EQ(p->data[char_fields::kFlagsWord] & 0xFFFF, 0);  // the turn counter is cleared
  // A bow names its action directly.
  SceneObject* b = Make(13, 0, kHorse, kBow);
  // Facing 5 differs from the record's 1 here as well, yet an action named by the weapon starts at
  // once without the turn.
  EXPECT_EQ(World_SetCharacterAction(b, 9, 0, 5), 1);
  EXPECT_EQ(R(b)->action, 21);
}

TEST_F(CharacterActions, ADeadCharacterIgnoresEveryLaterAction) {
  SceneObject* o = Make(14);
  EXPECT_EQ(World_SetCharacterAction(o, 27, 0, 0), 1);
  EXPECT_EQ(World_GetUnitState(o), kCharStateDead);
  EXPECT_EQ(R(o)->action, 27);
  // The list includes both death actions, 27 and 28, so a second death is refused like anything
  // else.
  for (std::int32_t a : {0, 4, 9, 25, 27, 28}) {
    EXPECT_EQ(World_SetCharacterAction(o, a, 0, 0), 0) << a;
    EXPECT_EQ(R(o)->action, 27);
    EXPECT_EQ(World_GetUnitState(o), kCharStateDead);
  }
  EXPECT_EQ(World_SetCharacterAction(nullptr, 0, 0, 0), 0);
}

TEST_F(CharacterActions, AFrozenCharacterOnlyDies) {
  SceneObject* o = Make(15);
  // The frozen mark is a bit in the object's flags. An attack is refused with 0 and changes
  // nothing, but death still goes through.
  o->stateFlags |= char_fields::kFrozen;
  EXPECT_EQ(World_SetCharacterAction(o, 9, 0, 0), 0);
  EXPECT_EQ(World_SetCharacterAction(o, 27, 0, 0), 1);
  EXPECT_EQ(World_GetUnitState(o), kCharStateDead);
}

TEST_F(CharacterActions, AMonsterOfBody988VanishesWithoutADeathScript) {
  SceneObject* o = Make(9000001, 988);
  o->hitPoints = 40;
  // Finding the monster first makes the later -1 mean that it was removed, not that it was never
  // entered.
  ASSERT_NE(World_FindCharacterObject(9000001), nullptr);
  EXPECT_EQ(World_SetCharacterAction(o, 27, 0, 0), 1);
  EXPECT_EQ(o->hitPoints, 0);
  // Two different flag words are checked: the object is marked for destruction, and its record
  // notes that it has left the table.
  EXPECT_NE(o->stateFlags & char_fields::kDestroyMark, 0u);
  EXPECT_NE(R(o)->stateFlags & char_fields::kRemovedFromTable, 0u);
  EXPECT_EQ(World_FindTableEntry(9000001), -1);
  EXPECT_EQ(World_GetUnitState(o), kCharStateDead);
}

TEST_F(CharacterActions, AMountedMonsterDiesMountedAndAPlayerKeepsItsSlot) {
  SceneObject* m = Make(9000002, 300, kHorse);
  EXPECT_EQ(World_SetCharacterAction(m, 27, 0, 0), 1);
  // The request was 27, but a mounted character dies with 28. Unlike body 988, the object is not
  // marked for destruction.
  EXPECT_EQ(R(m)->action, 28);
  EXPECT_EQ(m->stateFlags & char_fields::kDestroyMark, 0u);
  SceneObject* p = Make(16);
  EXPECT_EQ(World_SetCharacterAction(p, 27, 0, 0), 1);
  EXPECT_EQ(R(p)->action, 27);
  EXPECT_NE(World_FindTableEntry(16), -1);
}

// A monster's record from the server carries no mount: its horse is the character record's.
TEST_F(CharacterActions, AMonstersRiderlessHorseComesFromItsCharacterRecord) {
  // The name table is encoded in memory, so the horse's shapes can be looked up by name without
  // any files.
  const std::vector<std::string> names = {"Shape\\Horse\\0700\\R01\\r0001.shp", "Shape\\Horse\\0700\\R01\\r0002.shp"};
  const std::vector<std::uint8_t> table = shapewriter::EncodeNameTable(names);
  ASSERT_EQ(Shape_LoadNameTableImage(table.data(), static_cast<std::uint32_t>(table.size())), 1);
  SceneObject* monster = Make(9000003, 300);
  EXPECT_EQ(World_RunDeadHorse(monster, R(monster)), 0) << "no character record: no horse";
  CharacterRecord c;
  c.code = 300;
  // The monster's own mountItem stays 0, so the horse can only come from this record, found by
  // body code 300.
  c.equip[kEquipHorse] = kHorse;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  EXPECT_EQ(World_RunDeadHorse(monster, R(monster)), 1);
  // A player's horse is only the one in its own record.
  SceneObject* player = Make(17, 0);
  EXPECT_EQ(World_RunDeadHorse(player, R(player)), 0);
  SceneObject* rider = Make(18, 0, kHorse);
  EXPECT_EQ(World_RunDeadHorse(rider, R(rider)), 1);
  // TearDown does not touch the character records or the shape names, so they are released here.
  Tbl_ClearCharacterTable();
  Shape_FreeNameTable();
}

TEST_F(CharacterActions, StatesByAction) {
  const struct {
    std::int32_t action, body, mount, wantAction, wantState;
  } cases[] = {
      {4, 0, 0, 4, 50},   {25, 0, 0, 25, 45}, {25, 300, kHorse, 26, 45}, {30, 0, 0, 30, 81},
      {12, 0, 0, 12, 80}, {0, 0, 0, 0, 0},
  };
  std::int32_t id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    SceneObject* o = Make(++id, c.body, c.mount);
    // The state is the upper half of data[0]. Starting from 99 makes an expected state of 0 a real
    // change.
    o->data[0] = 99 << 16;
    EXPECT_EQ(World_SetCharacterAction(o, c.action, 0, 0), 1);
    if (c.mount == 0) {
      EXPECT_EQ(R(o)->action, c.wantAction);
    }
    EXPECT_EQ(World_GetUnitState(o), c.wantState);
  }
}

TEST_F(CharacterActions, HurtWhileWalkingKeepsTheWalk) {
  SceneObject* o = Make(20);
  // State 20 is the walk. From other states action 4 leads to state 50, as in StatesByAction, but
  // here the state must stay 20.
  o->data[0] = 20 << 16;
  EXPECT_EQ(World_SetCharacterAction(o, 4, 0, 0), 1);
  EXPECT_EQ(World_GetUnitState(o), 20);
}

TEST_F(CharacterActions, TheAttackRemembersItsTarget) {
  SceneObject* shooter = Make(21, 0, 0, kThrown);
  SceneObject* target = Make(22);
  // The recorded target is a global handle, and the attack copies it into the shooter's own data
  // word.
  World_SetRecordedAttackTarget(Obj_GetHandle(target));
  EXPECT_EQ(World_SetCharacterAction(shooter, 9, 0, 0), 1);
  EXPECT_EQ(static_cast<ObjectHandle>(shooter->data[char_fields::kAttackTargetWord]), Obj_GetHandle(target));
  // The next attack without a recorded target shoots at the stored one again.
  EXPECT_EQ(World_SetCharacterAction(shooter, 0, 0, 0), 1);
  // The target is not recorded again, so the stored handle has to survive the action 0 in between.
  EXPECT_EQ(World_SetCharacterAction(shooter, 9, 0, 0), 1);
  EXPECT_EQ(static_cast<ObjectHandle>(shooter->data[char_fields::kAttackTargetWord]), Obj_GetHandle(target));
}

TEST_F(CharacterActions, FrameDelays) {
  SceneObject* o = Make(23);
  EXPECT_EQ(World_SetCharacterAction(o, 4, 7, 0), 1);
  EXPECT_EQ(o->delayCounter, 7);
  EXPECT_EQ(o->delayReload, 7);
  // A delay of -1 keeps the reload value already there, here the 7 from the action before.
  EXPECT_EQ(World_SetCharacterAction(o, 0, -1, 0), 1);
  EXPECT_EQ(o->delayReload, 7);
}

}  // namespace
