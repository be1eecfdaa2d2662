/*
 * Runs Tbl_CheckRelation over a table of actors, targets, stages and game states, and checks the
 * pk zone that Tbl_InPkZoneByKind works out for a stage. Each table row names two Who values,
 * which Make turns into character records, and Setup bits, which Apply writes into the shared game
 * state before the call. The fixture puts the stages the rows refer to and clears the stage table
 * and the game state around its tests. The zone tests run without the fixture: one uses stage
 * records on the stack, the other loads a history battle from text and clears the tables itself.
 */
#include "client/tables/relation.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/table_read.h"

namespace {

// Stages of the table below, one per stage mode; everyone stands at x 5000.
enum Stage : std::int32_t {
  // The value is the code the stage record is stored under, not its mode: kMode3 is code 4 and
  // kMode10 is code 9. A new value needs a matching Put in SetUp, or its rows run on a stage
  // without a record.
  kNormal = 1,     // mode 0
  kWar = 2,        // mode 1
  kMode2 = 3,
  kMode3 = 4,
  kMode5 = 5,
  kForcePk = 6,    // mode 0 with force_pk
  kMode2Out = 7,   // mode 2, x 5000 outside the pk range
  kMode3Out = 8,   // mode 3, x 5000 outside the pk range
  kMode10 = 9,     // mode 10: the whole stage is pk ground by kind
  kHistory = 3750, // a war stage of the 3700..3999 block
};

// Each value is a recipe for Make, not an id. The variants of the other player share id 2000, so
// the party entry that Apply writes fits them all, and the soldier of owner 2000 is tied to the
// same entry.
enum Who : std::int32_t {
  kPlayer,        // id 1000, side 1, force 1, army 55
  kPlayerForce5,  // the player in force 5
  kMarked,        // the player with a marker kind
  kOther,         // id 2000, side 2, force 2
  kSameSide,      // id 3000, side 1, force 1
  kOtherForce6,   // the other player in force 6
  kOtherForce0,   // the other player in force 0
  kOtherPkOnly,   // the other player with flag 0x8000
  kOtherAllHit,   // the other player with flag 0x1000000
  kOtherArmy77,   // the other player in army 77
  kSameArmy,      // the other player in the player's army 55
  kMonster,       // 100000001, flag 0x10000000, side 2
  kMonster2,      // 100000002, flag 0x20000000, side 2
  kMonster2Same,  // flag 0x20000000 on the player's side
  kMonster2Bit30, // flag 0x60000000 on the player's side
  kOwnSoldier,    // a soldier of the player (owner 1000), side 1
  kOtherSoldier,  // a soldier of the other player (owner 2000), side 2
  kExempt,        // body code 977, side 2
};

// Bits, so a row can combine them. kParty and kListedOnly write the same party entry and differ
// only in the switch; with both set the switch is on, because Apply tests kParty for it.
enum Setup : std::uint32_t {
  kNone = 0,
  kParty = 1,         // the other player (2000) listed in the party, switch on
  kRelationSide = 2,  // the game state's mode-5 side value set
  kHostileArmy = 4,   // army 77 hostile on the case's stage
  kPartner = 8,       // the own record names a partner
  kListedOnly = 16,   // the other player listed, the party switch off
};

// Goes into the mode argument of the call, which is separate from the mode of the stage: a row on
// a mode 2 stage can still pass 0 here.
constexpr std::int32_t kPkOn = 1;
// 0x80000000 does not fit a signed 32-bit integer, so the literal is unsigned and cast. The result
// is the lowest 32-bit value, with bit 31 alone set; kPkOn's bit is therefore clear in rows that
// pass it.
constexpr std::int32_t kBit31 = static_cast<std::int32_t>(0x80000000u);

// Starts from the player's values and lets each case change only what sets it apart. What a case
// leaves out stays as the player has it: kMonster, for instance, still has force 1. Fields named
// nowhere are zero through the empty braces.
WorldCharacter Make(Who who) {
  WorldCharacter c{};
  c.x = 5000;
  c.id = 1000;
  c.side = 1;
  c.force = 1;
  c.bodyCode = 12;
  switch (who) {
    case kPlayer: break;
    case kPlayerForce5: c.force = 5; break;
    case kMarked: c.markerKind = 1; break;
    case kOther: c.id = 2000, c.side = 2, c.force = 2; break;
    case kSameSide: c.id = 3000; break;
    case kOtherForce6: c.id = 2000, c.side = 2, c.force = 6; break;
    case kOtherForce0: c.id = 2000, c.side = 2, c.force = 0; break;
    case kOtherPkOnly: c.id = 2000, c.side = 2, c.force = 2, c.stateFlags = 0x8000; break;
    case kOtherAllHit: c.id = 2000, c.side = 2, c.force = 2, c.stateFlags = 0x1000000; break;
    case kOtherArmy77: c.id = 2000, c.side = 2, c.force = 2, c.armyId = 77; break;
    case kSameArmy: c.id = 2000, c.side = 2, c.force = 2, c.armyId = 55; break;
    case kMonster: c.id = 100000001, c.side = 2, c.stateFlags = 0x10000000; break;
    case kMonster2: c.id = 100000002, c.side = 2, c.stateFlags = 0x20000000; break;
    // Side is left at the player's 1, so this differs from kMonster2 in the side alone.
    case kMonster2Same: c.id = 100000002, c.stateFlags = 0x20000000; break;
    // 0x60000000 is 0x20000000 plus 0x40000000, that is bit 29 plus bit 30. Compared with
    // kMonster2Same only bit 30 is new, so the differing results of the two war rows come from
    // that bit.
    case kMonster2Bit30: c.id = 100000002, c.stateFlags = 0x60000000; break;
    // Soldier ids start above 7200000 with ten numbers per owner, so the owner can be worked out
    // from the id: 7200000 + 999 * 10 + 1 = 7209991 is the first soldier of player 1000.
    case kOwnSoldier: c.id = 7200000 + (1000 - 1) * 10 + 1; break;
    // 7200000 + 1999 * 10 + 3 = 7219993, the third soldier of player 2000. Its owner is listed
    // under kParty, which is how a soldier comes to count as a party member's.
    case kOtherSoldier: c.id = 7200000 + (2000 - 1) * 10 + 3, c.side = 2, c.force = 2; break;
    case kExempt: c.id = 100000009, c.side = 2, c.bodyCode = 977; break;
  }
  // Tested by id and not by case, so that kPlayer, kPlayerForce5 and kMarked all get the army. The
  // others keep army 0 unless their case sets one; kSameSide shares the side but not the army.
  if (c.id == 1000) c.armyId = 55;  // the player's army
  return c;
}

// One call of Tbl_CheckRelation with the state it runs in and the answer it must give. The name is
// printed on failure and is the only pointer to the failing row, so keep names distinct.
struct RelationCase {
  const char* name;
  std::int32_t stage;
  std::int32_t kind;
  Who actor, target;
  // Passed straight through as arguments. In the rows below option is nonzero once, where it keeps
  // a second-kind monster from being a target in war.
  std::int32_t mode, option;
  std::uint32_t setup;
  std::int32_t expected;
};

// Rows are independent, because Apply resets the state first, and may be added in any order. Many
// come in pairs that differ in one column: flag 0x8000 gives 1 with pk on and 0 with pk off. Mode
// 5 rows that expect 1 use kMarked as the actor, since without a marker even kRelationSelf on
// oneself gives 0. The last row passes the bare number 10 to cover a kind outside the named ones.
const RelationCase kRelationCases[] = {
    // Common start.
    {"never is never", kNormal, kRelationNever, kPlayer, kPlayer, kPkOn, 0, kNone, 0},
    {"an exempt target is no target", kWar, kRelationHostile, kPlayer, kExempt, kPkOn, 0, kNone, 0},
    {"an exempt target gets no help", kNormal, kRelationFriendly, kPlayer, kExempt, 0, 0, kNone, 0},
    {"self only: the same", kNormal, kRelationSelf, kPlayer, kPlayer, 0, 0, kNone, 1},
    {"self only: another", kNormal, kRelationSelf, kPlayer, kOther, 0, 0, kNone, 0},
    {"mode 5 without a marker: nothing", kMode5, kRelationSelf, kPlayer, kPlayer, 0, 0, kNone, 0},
    {"mode 5 without a marker: no party", kMode5, kRelationPartyOn, kPlayer, kOther, 0, 0, kParty, 0},
    // Hostile acts on a normal stage.
    {"normal: not oneself", kNormal, kRelationHostile, kPlayer, kPlayer, kPkOn, 0, kNone, 0},
    {"normal: not the same side", kNormal, kRelationHostile, kPlayer, kSameSide, kPkOn, 0, kNone, 0},
    {"normal: two combat forces, pk off", kNormal, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 0},
    {"normal: two combat forces, pk on", kNormal, kRelationHostile, kPlayer, kOther, kPkOn, 0, kNone, 0},
    {"normal: a target of no combat force", kNormal, kRelationHostile, kPlayer, kOtherForce0, 0, 0, kNone, 1},
    {"normal: flag 0x8000 with pk", kNormal, kRelationHostile, kPlayer, kOtherPkOnly, kPkOn, 0, kNone, 1},
    {"normal: flag 0x8000 without pk", kNormal, kRelationHostile, kPlayer, kOtherPkOnly, 0, 0, kNone, 0},
    {"normal: monsters only in war", kNormal, kRelationHostile, kPlayer, kMonster, kPkOn, 0, kNone, 0},
    {"normal: the hostile army", kNormal, kRelationHostile, kPlayer, kOtherArmy77, 0, 0, kHostileArmy, 1},
    {"force 5 on a combat force", kNormal, kRelationHostile, kPlayerForce5, kOther, 0, 0, kNone, 1},
    {"force 5 on no combat force", kNormal, kRelationHostile, kPlayerForce5, kOtherForce0, 0, 0, kNone, 0},
    {"force 5 on flag 0x1000000", kNormal, kRelationHostile, kPlayerForce5, kOtherAllHit, 0, 0, kNone, 1},
    // War stage (mode 1).
    {"war with pk: another player", kWar, kRelationHostile, kPlayer, kOther, kPkOn, 0, kNone, 1},
    {"war without pk: two combat forces", kWar, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 0},
    {"war with pk: a monster", kWar, kRelationHostile, kPlayer, kMonster, kPkOn, 0, kNone, 1},
    {"war without pk: a monster", kWar, kRelationHostile, kPlayer, kMonster, 0, 0, kNone, 0},
    {"war: second-kind monster kept out", kWar, kRelationHostile, kPlayer, kMonster2, kPkOn, 1, kNone, 0},
    {"war: second-kind monster", kWar, kRelationHostile, kPlayer, kMonster2, kPkOn, 0, kNone, 1},
    {"war: second kind on my side", kWar, kRelationHostile, kPlayer, kMonster2Same, kPkOn, 0, kNone, 0},
    {"war: second kind with bit 30", kWar, kRelationHostile, kPlayer, kMonster2Bit30, kPkOn, 0, kNone, 1},
    {"war 3750: bit 30 does not count", kHistory, kRelationHostile, kPlayer, kMonster2Bit30, kPkOn, 0, kNone, 0},
    {"war with pk: no help across sides", kWar, kRelationFriendly, kPlayer, kOther, kPkOn, 0, kNone, 0},
    {"war with pk: no command across", kWar, kRelationCommand, kPlayer, kOtherSoldier, kPkOn, 0, kNone, 0},
    // Mode 2.
    {"mode 2: another player", kMode2, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 1},
    {"mode 2: a party member", kMode2, kRelationHostile, kPlayer, kOther, 0, 0, kParty, 0},
    {"mode 2: force 6", kMode2, kRelationHostile, kPlayer, kOtherForce6, 0, 0, kNone, 0},
    {"mode 2: outside the zone", kMode2Out, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 0},
    {"mode 2: my soldier", kMode2, kRelationHostile, kPlayer, kOwnSoldier, 0, 0, kNone, 0},
    {"mode 2: another's soldier", kMode2, kRelationHostile, kPlayer, kOtherSoldier, 0, 0, kNone, 1},
    {"mode 2: a party member's soldier", kMode2, kRelationHostile, kPlayer, kOtherSoldier, 0, 0, kParty, 0},
    {"mode 2: no help outside the party", kMode2, kRelationFriendly, kPlayer, kOther, 0, 0, kNone, 0},
    {"mode 2: help for the party", kMode2, kRelationFriendly, kPlayer, kOther, 0, 0, kParty, 1},
    {"mode 2: help for force 6", kMode2, kRelationFriendly, kPlayer, kOtherForce6, 0, 0, kNone, 1},
    {"mode 2: command another's soldier", kMode2, kRelationCommand, kPlayer, kOtherSoldier, 0, 0, kNone, 0},
    {"mode 2: command a party soldier", kMode2, kRelationCommand, kPlayer, kOtherSoldier, 0, 0, kParty, 1},
    // Mode 3.
    {"mode 3: another army", kMode3, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 1},
    {"mode 3: my own army", kMode3, kRelationHostile, kPlayer, kSameArmy, 0, 0, kNone, 0},
    {"mode 3: my soldier", kMode3, kRelationHostile, kPlayer, kOwnSoldier, 0, 0, kNone, 0},
    {"mode 3: outside the zone", kMode3Out, kRelationHostile, kPlayer, kOther, 0, 0, kNone, 0},
    {"mode 3: help my army", kMode3, kRelationFriendly, kPlayer, kSameArmy, 0, 0, kNone, 1},
    {"mode 3: no help for others", kMode3, kRelationFriendly, kPlayer, kOther, 0, 0, kNone, 0},
    {"mode 3: command my soldier", kMode3, kRelationCommand, kPlayer, kOwnSoldier, 0, 0, kNone, 1},
    {"mode 3: command another's", kMode3, kRelationCommand, kPlayer, kOtherSoldier, 0, 0, kParty, 0},
    // Mode 5.
    {"mode 5: pk from the side value", kMode5, kRelationHostile, kMarked, kOther, 0, 0, kRelationSide, 1},
    {"mode 5: no side value", kMode5, kRelationHostile, kMarked, kOther, kPkOn, 0, kNone, 0},
    {"mode 5: help the same side", kMode5, kRelationFriendly, kMarked, kSameSide, 0, 0, kNone, 1},
    {"mode 5: no help across", kMode5, kRelationFriendly, kMarked, kOther, 0, 0, kNone, 0},
    {"mode 5: the hostile army waits", kMode5, kRelationHostile, kMarked, kOtherArmy77, 0, 0, kHostileArmy, 0},
    // Mode 10: pk ground everywhere by kind, otherwise a normal stage.
    {"mode 10: two combat forces", kMode10, kRelationHostile, kPlayer, kOther, kPkOn, 0, kNone, 0},
    // Force-pk stage.
    {"force pk: my soldier", kForcePk, kRelationHostile, kPlayer, kOwnSoldier, kBit31, 0, kNone, 0},
    {"force pk: bit 31 hits my side", kForcePk, kRelationHostile, kPlayer, kSameSide, kBit31, 0, kNone, 1},
    {"force pk: flag 0x1000000", kForcePk, kRelationHostile, kPlayer, kOtherAllHit, 0, 0, kNone, 1},
    {"force pk: not force 6", kForcePk, kRelationHostile, kPlayer, kOtherForce6, kBit31, 0, kNone, 0},
    {"force pk: my side without bit 31", kForcePk, kRelationHostile, kPlayer, kSameSide, 0, 0, kNone, 0},
    {"force pk: help my soldier", kForcePk, kRelationFriendly, kPlayer, kOwnSoldier, 0, 0, kNone, 1},
    {"force pk: no help for 0x1000000", kForcePk, kRelationFriendly, kPlayer, kOtherAllHit, 0, 0, kNone, 0},
    // Friendly acts on a normal stage.
    {"help oneself", kNormal, kRelationFriendly, kPlayer, kPlayer, 0, 0, kNone, 1},
    {"no help for monsters", kNormal, kRelationFriendly, kPlayer, kMonster, 0, 0, kNone, 0},
    {"help the same side", kNormal, kRelationFriendly, kPlayer, kSameSide, 0, 0, kNone, 1},
    {"help a combat force", kNormal, kRelationFriendly, kPlayer, kOther, 0, 0, kNone, 1},
    {"force 5 helps no combat force", kNormal, kRelationFriendly, kPlayerForce5, kOtherForce0, 0, 0, kNone, 1},
    {"force 5 helps no combat force only", kNormal, kRelationFriendly, kPlayerForce5, kOther, 0, 0, kNone, 0},
    // Soldier command.
    {"command my soldier", kNormal, kRelationCommand, kPlayer, kOwnSoldier, 0, 0, kNone, 1},
    {"command no player", kNormal, kRelationCommand, kPlayer, kOther, 0, 0, kNone, 0},
    {"command no monster", kNormal, kRelationCommand, kPlayer, kMonster, 0, 0, kNone, 0},
    // Party, partner and own soldiers.
    {"party: a listed member", kNormal, kRelationParty, kPlayer, kOther, 0, 0, kListedOnly, 1},
    {"party: my soldier", kNormal, kRelationParty, kPlayer, kOwnSoldier, 0, 0, kNone, 1},
    {"party: a stranger", kNormal, kRelationParty, kPlayer, kOther, 0, 0, kNone, 0},
    {"party switch on", kNormal, kRelationPartyOn, kPlayer, kOther, 0, 0, kParty, 1},
    {"party switch off", kNormal, kRelationPartyOn, kPlayer, kOther, 0, 0, kListedOnly, 0},
    {"listed in the party", kNormal, kRelationPartyListed, kPlayer, kOther, 0, 0, kListedOnly, 1},
    {"not listed", kNormal, kRelationPartyListed, kPlayer, kOther, 0, 0, kNone, 0},
    {"a partner", kNormal, kRelationPartner, kPlayer, kOther, 0, 0, kPartner, 1},
    {"no partner", kNormal, kRelationPartner, kPlayer, kOther, 0, 0, kNone, 0},
    {"own soldier", kNormal, kRelationOwnSoldier, kPlayer, kOwnSoldier, 0, 0, kNone, 1},
    {"another's soldier", kNormal, kRelationOwnSoldier, kPlayer, kOtherSoldier, 0, 0, kNone, 0},
    {"a monster is no soldier", kNormal, kRelationOwnSoldier, kPlayer, kMonster, 0, 0, kNone, 0},
    {"unknown kinds", kNormal, 10, kPlayer, kPlayer, 0, 0, kNone, 0},
};

// Put and Apply are static because they work on the shared tables and game state and keep nothing
// in the fixture object.
class RelationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearStageTable();
    // The range 0 to 100000 holds x 5000, so on these stages the position does not decide a row;
    // the stage mode, the flags and the characters do.
    Put(kNormal, 0, 0, 0, 100000);
    Put(kWar, 1, 0, 0, 100000);
    Put(kMode2, 2, 0, 0, 100000);
    Put(kMode3, 3, 0, 0, 100000);
    Put(kMode5, 5, 0, 0, 100000);
    Put(kForcePk, 0, kStageForcePk, 0, 100000);
    // Same modes as kMode2 and kMode3, but the range ends at 100 and x 5000 falls outside. The two
    // hostile rows on these stages expect 0 where kMode2 and kMode3 give 1.
    Put(kMode2Out, 2, 0, 0, 100);
    Put(kMode3Out, 3, 0, 0, 100);
    // Left without a range on purpose: mode 10 counts as pk ground at any x, which
    // PkZoneByStageMode checks with the same 0 and 0.
    Put(kMode10, 10, 0, 0, 0);
    Put(kHistory, 1, 0, 0, 100000);
  }
  void TearDown() override {
    Tbl_ClearStageTable();
    State_FreeAllForTest();
  }
  // ASSERT_TRUE leaves only this helper, so SetUp goes on with its next Put. googletest then skips
  // the test body, because a fatal failure was recorded during SetUp.
  static void Put(std::int32_t code, std::int32_t mode, std::uint32_t flags, std::int32_t left, std::int32_t right) {
    StageRecord s;
    s.code = code;
    s.stageMode = mode;
    s.flags = flags;
    s.pkLeft = left;
    s.pkRight = right;
    ASSERT_TRUE(Tbl_PutStageRecord(s));
  }
  // Clears every field it may set before it sets any. The game state lives through the whole loop,
  // so without this a party or a hostile army from one row would change the answers of the rows
  // after it.
  static void Apply(const RelationCase& c) {
    GameState* gs = State_GetGameState();
    std::memset(gs->party, 0, sizeof gs->party);
    gs->partySwitch = 0;
    gs->relationSide = 0;
    gs->hostileArmy = 0;
    gs->hostileStage = 0;
    gs->own.partnerId = 0;
    if (c.setup & (kParty | kListedOnly)) {
      const std::int32_t other = 2000;
      // Writes the id into the first bytes of the fourth entry. Entries 0 to 2 stay zero, so the
      // rows that expect a listed member also show that the search does not stop at an empty
      // entry.
      std::memcpy(gs->party[3], &other, sizeof other);
      gs->partySwitch = (c.setup & kParty) ? 1 : 0;
    }
    if (c.setup & kRelationSide) gs->relationSide = 1;
    if (c.setup & kHostileArmy) {
      // 77 is the army that Make gives kOtherArmy77. The hostile stage is taken from the row
      // itself, so the hostility holds for the stage being asked about; the codes used here, up to
      // 3750, fit in 16 bits.
      gs->hostileArmy = 77;
      gs->hostileStage = static_cast<std::uint16_t>(c.stage);
    }
    // 4444 differs from the target's id 2000, and the row still expects 1. The two partner rows
    // thus depend on whether partnerId is set, not on who the target is.
    if (c.setup & kPartner) gs->own.partnerId = 4444;
  }
};

// Uses EXPECT_EQ, so one wrong row does not hide the others; a single run lists every failing
// name.
TEST_F(RelationTest, StageModeByKindByRelation) {
  for (const RelationCase& c : kRelationCases) {
    Apply(c);
    const WorldCharacter actor = Make(c.actor);
    const WorldCharacter target = c.actor == c.target ? actor : Make(c.target);
    // When actor and target are the same Who, one record is passed twice. Oneself is then the same
    // object as well as the same id, and the row holds whichever of the two the check compares.
    const WorldCharacter* t = c.actor == c.target ? &actor : &target;
    EXPECT_EQ(Tbl_CheckRelation(&actor, t, c.kind, c.mode, c.option, c.stage), c.expected) << c.name;
  }
}

TEST_F(RelationTest, MissingRecordsAndUnknownStages) {
  const WorldCharacter player = Make(kPlayer), other = Make(kOther);
  // The friendly kind is chosen because this pair gives 1 on kNormal when both records are there.
  // A 0 here can only come from the null pointer.
  EXPECT_EQ(Tbl_CheckRelation(nullptr, &other, kRelationFriendly, 0, 0, kNormal), 0);
  EXPECT_EQ(Tbl_CheckRelation(&player, nullptr, kRelationFriendly, 0, 0, kNormal), 0);
  // Without a stage record the stage counts as mode 0 without flags.
  EXPECT_EQ(Tbl_CheckRelation(&player, &other, kRelationHostile, kPkOn, 0, 3999), 0);
  // The counterpart to the check above: with a target of force 0 the same unknown stage gives 1.
  // The 0 before it therefore comes from the rule on two combat forces, not from a refusal of
  // stages without a record.
  const WorldCharacter weak = Make(kOtherForce0);
  EXPECT_EQ(Tbl_CheckRelation(&player, &weak, kRelationHostile, 0, 0, 3999), 1);
}

// Shared by both zone tests. The history battle test fills in x and in and leaves the first three
// at 0, as its stage comes from the table.
struct ZoneByKindCase {
  std::int32_t mode, left, right, x, in;
};

TEST(RelationZone, PkZoneByStageMode) {
  // With no range set, mode 1 begins at 3200 = 50 * 64 and mode 3 ends at 60800 = 950 * 64, both
  // ends included. Modes 2, 10 and 20 accept x 1, while 4, 5 and 7 have no zone at 5000. Mode 5
  // gains one as soon as a range is given: 100 to 9000 holds 5000.
  const ZoneByKindCase cases[] = {
      {0, 100, 500, 300, 1},   {1, 0, 0, 3200, 1},   {1, 0, 0, 3199, 0}, {3, 0, 0, 60800, 1},
      {3, 0, 0, 60801, 0},     {2, 0, 0, 1, 1},      {10, 0, 0, 1, 1},   {20, 0, 0, 1, 1},
      {4, 0, 0, 5000, 0},      {5, 0, 0, 5000, 0},   {5, 100, 9000, 5000, 1}, {7, 0, 0, 5000, 0},
  };
  for (const ZoneByKindCase& c : cases) {
    StageRecord s;
    s.stageMode = c.mode;
    s.pkLeft = c.left;
    s.pkRight = c.right;
    EXPECT_EQ(Tbl_InPkZoneByKind(c.x, &s), c.in) << c.mode << " x " << c.x;
  }
  EXPECT_EQ(Tbl_InPkZoneByKind(0, nullptr), 0);
}

// Stages of other modes: the ground between the sides' reborn areas of the stage's history
// battle, (third left value + 2) x 64 .. (first right value + 2) x 64.
TEST(RelationZone, HistoryBattleGroundBetweenTheRebornAreas) {
  // There is no fixture here, so the test empties both tables itself. It does so at the start too,
  // because a failed ASSERT returns early and skips the clearing at the end.
  Tbl_ClearStageTable();
  Tbl_ClearSoldierTables();
  // Stage 70 gets a full battle, 80 a battle without its right country, and 90 no battle at all.
  for (const std::int32_t code : {70, 80, 90}) {
    StageRecord r;
    r.code = code;
    ASSERT_TRUE(Tbl_PutStageRecord(r));
  }
  {  // type 4 keeps the stage's own mode (0)
    // The text object ends with the inner block. The checks after it read what
    // Tbl_ApplyHistoryText stored, not the text.
    DefTextScope text(
        "[history]\ncode=1\ntype=4\nbattle_map=70\nleft_country=9001\nright_country=9002\n"
        "left_reborn_area=1,2,10,4\nright_reborn_area=40,5,6,7\n"
        "[history]\ncode=2\ntype=4\nbattle_map=80\nleft_country=9001\n"
        "left_reborn_area=1,2,10,4\nright_reborn_area=40,5,6,7\n",
        "HistoryBattle.txt");
    Tbl_ApplyHistoryText(text);
  }
  const StageRecord* battle = Tbl_GetStageRecord(70);
  ASSERT_NE(battle, nullptr);
  // The zone comes from the battle only if the stage mode has no rule of its own, so the mode must
  // still be 0 for the rows below to mean anything.
  ASSERT_EQ(battle->stageMode, 0);
  // The third left value is 10 and the first right value 40, so the ground runs from (10 + 2) * 64
  // = 768 to (40 + 2) * 64 = 2688. Both ends are inside; 767 and 2689 are the first positions
  // outside.
  const ZoneByKindCase cases[] = {{0, 0, 0, 767, 0}, {0, 0, 0, 768, 1}, {0, 0, 0, 2000, 1},
                                  {0, 0, 0, 2688, 1}, {0, 0, 0, 2689, 0}};
  for (const ZoneByKindCase& c : cases) EXPECT_EQ(Tbl_InPkZoneByKind(c.x, battle), c.in) << "x " << c.x;
  // Stage 80 has the same reborn areas as 70, where x 2000 is inside. Only the absent
  // right_country line makes the difference.
  EXPECT_EQ(Tbl_InPkZoneByKind(2000, Tbl_GetStageRecord(80)), 0) << "a battle without its right country";
  EXPECT_EQ(Tbl_InPkZoneByKind(2000, Tbl_GetStageRecord(90)), 0) << "no history battle";
  Tbl_ClearSoldierTables();
  Tbl_ClearStageTable();
}

}  // namespace
