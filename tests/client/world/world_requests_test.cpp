// Move, attack and cast requests: the move request byte for byte with its waypoints, the
// soldiers' orders, the checks that refuse a request before it is sent, the small requests
// and the ping hook.

#include "client/world/world_requests.h"

#include <functional>

#include "client/tables/item_table.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_fixture.h"
#include "tests/client/world/own_soldiers.h"

namespace {

using namespace worldtest;

class Requests : public WorldFixture {
 protected:
  // Serpentine walls below the player so that the route needs several corners.
  void Walls(int count) {
    // With a count of 3 the walls are rows 41, 43 and 45, with an open row after each. The gaps
    // are two cells wide, at columns 54 and 55, then 29 and 30, then 54 and 55 again, so a route
    // straight down has to swing from side to side.
    for (int k = 0; k < count; ++k) {
      const int row = 41 + 2 * k;
      for (int c = 0; c < kGrid; ++c) Block(c, row);
      const int gap = (k % 2 == 0) ? 55 : 30;
      cells_[std::size_t(row) * kGrid + gap] &= ~path::kBlocked;
      cells_[std::size_t(row) * kGrid + gap - 1] &= ~path::kBlocked;
    }
  }
  // Uses EXPECT because the fatal ASSERT macros need a function that returns void. With an empty
  // log it returns a zeroed message, which keeps back() from being called on an empty vector.
  MsgWalk LastWalk(int code) {
    EXPECT_FALSE(SentLog().empty());
    MsgWalk m{};
    if (SentLog().empty()) return m;
    EXPECT_EQ(SentLog().back().code, code);
    EXPECT_EQ(SentLog().back().bytes.size(), sizeof m);
    std::memcpy(&m, SentLog().back().bytes.data(), sizeof m);
    return m;
  }
};

TEST_F(Requests, MoveOfManyPointsSendsTheFiveNearestTheTarget) {
  Walls(3);
  Msg_SetActionFlags(0x1234);
  // Both offsets lie inside the target cell and are lost in the message: x is sent as 2560, the
  // left edge, and y as 47 * 64 + 32 = 3040, the middle of the row.
  const std::int32_t tx = 40 * 64 + 10, ty = 47 * 64 + 20;
  // The route the request must be built from (the player's footprint lifted, as the request does).
  Path_LiftCharacter(own_);
  const std::int32_t n = Path_FindRoute(40, 40, 40, 47, 0, 0, 1);
  // The points are copied because the request below runs a route search of its own, which may
  // overwrite the shared route.
  std::vector<PathPoint> route(Path_GetRoute().points, Path_GetRoute().points + n);
  Path_PlaceCharacter(own_);
  // The message has room for five points, so a route of seven or more proves that the farther ones
  // are dropped.
  ASSERT_GE(n, 7);

  ASSERT_EQ(Msg_RequestMove(tx, ty), 1);
  const MsgWalk m = LastWalk(wire::kWalkRequest);
  // 16 bytes of header and five points of 8 bytes make 56. The header holds the id at 0, the count
  // at 4, the flags at 6 and the start position at 8 and 12.
  std::vector<std::uint8_t> expected(56, 0);
  auto put32 = [&](std::size_t at, std::int32_t v) { std::memcpy(&expected[at], &v, 4); };
  put32(0, kPlayerId);
  // The count includes the start position: five waypoints plus one. A straight walk with a single
  // waypoint therefore has a count of 2.
  const std::int16_t count = 6;
  std::memcpy(&expected[4], &count, 2);
  const std::uint16_t flags = 0x1234;
  std::memcpy(&expected[6], &flags, 2);
  put32(8, 40 * 64);
  put32(12, 40 * 64);
  // The route is stored from the target back to the player, so route[4] goes into the first slot
  // and route[0], the target cell, into the last.
  for (int k = 0; k < 5; ++k) {
    const PathPoint& p = route[static_cast<std::size_t>(4 - k)];  // walking order: nearest the target last
    put32(16 + 8 * k, p.col * 64);
    put32(20 + 8 * k, p.row * 64 + 32);
  }
  EXPECT_EQ(SentLog().back().bytes, expected);
  EXPECT_EQ(m.points[4].x, 40 * 64);  // the target cell comes last
  EXPECT_EQ(SentLog().back().flags, kSendNeverPack);
}

TEST_F(Requests, MoveCases) {
  struct Case {
    const char* name;
    // The setup receives the fixture as a parameter and runs after the world has been rebuilt, so
    // it changes the world that the case is tested in.
    std::function<void(Requests&)> setup;
    std::int32_t x, y;
    std::int32_t sent;
    std::int16_t count;
  };
  // Positions compare by cell: 40 * 64 + 63 and 40 * 64 + 1 both fall in cell 40, where the player
  // stands, so nothing is sent. A target 10 columns away is accepted, one 50 columns away is
  // refused.
  const Case cases[] = {
      {"straight walk: one point, count 2", [](Requests&) {}, 50 * 64, 40 * 64, 1, 2},
      {"inside the own cell", [](Requests&) {}, 40 * 64 + 63, 40 * 64 + 1, 0, 0},
      {"blocked target", [](Requests& t) { t.Block(50, 40); }, 50 * 64, 40 * 64, 0, 0},
      {"out of reach", [](Requests&) {}, 90 * 64, 40 * 64, 0, 0},
      {"action countdown running", [](Requests& t) { World_SetActionCountdown(t.own_, 5); }, 50 * 64, 40 * 64, 0, 0},
      {"sitting", [](Requests& t) { t.Info(t.own_)->action = 30; }, 50 * 64, 40 * 64, 0, 0},
      {"cannot move", [](Requests&) { World_SetOwnStatus(0, 1); }, 50 * 64, 40 * 64, 0, 0},
      {"other characters never block the player",
       [](Requests& t) { t.Enter(Record(kMonster, 45 * 64, 40 * 64)); }, 50 * 64, 40 * 64, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets a new world, so walls, countdowns and logs do not carry over. The framework
    // has already run SetUp once, hence TearDown first; its own final TearDown closes the last
    // world.
    TearDown();
    SetUp();
    k.setup(*this);
    const std::uint32_t before = Cell(40, 40) & path::kFootprints;
    EXPECT_EQ(Msg_RequestMove(k.x, k.y), k.sent);
    EXPECT_EQ(static_cast<std::int32_t>(SentLog().size()), k.sent);
    if (k.sent) {
      const MsgWalk m = LastWalk(wire::kWalkRequest);
      EXPECT_EQ(m.count, k.count);
      // Clearing the low six bits gives the left edge of the cell. Here 3200 stays 3200, and y
      // becomes 2560 + 32 = 2592.
      EXPECT_EQ(m.points[0].x, k.x & ~63);
      EXPECT_EQ(m.points[0].y, (k.y & ~63) + 32);
      // The OR is zero only when both numbers are, so the unused slots must go out as zeros.
      for (int i = 1; i < 5; ++i) EXPECT_EQ(m.points[i].x | m.points[i].y, 0);
    }
    // The footprint is back, whether or not a route was found.
    EXPECT_EQ(Cell(40, 40) & path::kFootprints, before);
    // Without this check the comparison above would also pass if the player had left no footprint
    // at all.
    EXPECT_NE(before, 0u);
  }
}

TEST_F(Requests, SoldierMoveWalksAroundCharactersAndUsesCellCentresInWidthThree) {
  SceneObject* unit = Enter(Record(kSoldier, 30 * 64, 20 * 64, 3));
  ASSERT_NE(unit, nullptr);
  // A character straight ahead blocks a soldier (it would not block the player).
  Enter(Record(kMonster, 36 * 64, 20 * 64, 1, 1));
  Msg_RequestUnitMove(unit, 40 * 64, 20 * 64);
  const MsgWalk m = LastWalk(wire::kNpcWalk);
  EXPECT_EQ(m.id, kSoldier);
  EXPECT_EQ(m.actionFlags, 0);
  // Three stands for the start, one corner and the target.
  EXPECT_GE(m.count, 3);  // a corner around the character, then the target
  // The count includes the start, which is not in points, and the index begins at zero: a count of
  // 3 puts the target in points[1].
  const int last = m.count - 2;
  // For a unit three cells wide x is centred too, 40 * 64 + 32 = 2592, where the player's walk
  // uses the left edge of the cell.
  EXPECT_EQ(m.points[last].x, 40 * 64 + 32);
  EXPECT_EQ(m.points[last].y, 20 * 64 + 32);
}

TEST_F(Requests, SoldierAttackAndCastBytes) {
  SceneObject* unit = Enter(Record(kSoldier, 30 * 64, 20 * 64));
  Enter(Record(kMonster, 34 * 64, 20 * 64));
  ASSERT_NE(unit, nullptr);
  // Not in the player's soldier list: no attack goes out.
  Msg_RequestUnitAttack(unit, kMonster);
  EXPECT_TRUE(SentLog().empty());
  // From here the unit is in the soldier list, so the next refusals come from the missing target
  // and from sitting. The log stays empty through them, and the one message found later belongs to
  // the last call.
  worldtest::GiveOwnSoldier(0, kSoldier);
  Msg_RequestUnitAttack(unit, 31337);  // no target in view
  EXPECT_TRUE(SentLog().empty());
  Info(unit)->action = 30;  // sitting
  Msg_RequestUnitAttack(unit, kMonster);
  EXPECT_TRUE(SentLog().empty());
  Info(unit)->action = 255;
  Msg_RequestUnitAttack(unit, kMonster);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, wire::kNpcAttack);
  ASSERT_EQ(SentLog()[0].bytes.size(), 14u);
  MsgNpcAttack a;
  std::memcpy(&a, SentLog()[0].bytes.data(), sizeof a);
  EXPECT_EQ(a.unitId, kSoldier);
  EXPECT_EQ(a.targetId, kMonster);
  EXPECT_EQ(a.actionFlags, 0);
  SentLog().clear();

  MagicRecord magic;
  magic.code = 33;
  magic.type = 1;
  Tbl_PutMagicRecord(magic);
  ASSERT_EQ(Msg_RequestUnitCast(unit, 33, 4, kMonster, 1000, 2000), 1);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, wire::kNpcCast);
  MsgNpcCast c;
  ASSERT_EQ(SentLog()[0].bytes.size(), sizeof c);
  std::memcpy(&c, SentLog()[0].bytes.data(), sizeof c);
  EXPECT_EQ(c.unitId, kSoldier);
  EXPECT_EQ(c.skill, 33u);
  EXPECT_EQ(c.level, 4);
  EXPECT_EQ(c.zero, 0);
  EXPECT_EQ(c.targetId, kMonster);
  EXPECT_EQ(c.x, 1000);
  EXPECT_EQ(c.y, 2000);

  struct Case {
    const char* name;
    std::uint32_t type;
    std::uint32_t unitFlags;
    std::int32_t sent;
  };
  // type works as a set of bits: 1 and 2 are the two kinds, each with its own lock bit in the
  // unit's state flags, and 4 is passive. A type of 0 has no lock to meet and is sent.
  const Case cases[] = {
      {"first kind, locked by 0x10", 1, 0x10, 0},
      {"second kind", 2, 0, 1},
      {"second kind, locked by 0x20", 2, 0x20, 0},
      {"passive", 4, 0, 0},
      {"no kind", 0, 0, 1},
  };
  for (const Case& k : cases) {
    magic.type = k.type;
    // Storing the record again under code 33 replaces the previous one, so the next cast sees the
    // new type.
    Tbl_PutMagicRecord(magic);
    Info(unit)->stateFlags = k.unitFlags;
    EXPECT_EQ(Msg_RequestUnitCast(unit, 33, 1, 0, 0, 0), k.sent) << k.name;
  }
  EXPECT_EQ(Msg_RequestUnitCast(unit, 999, 1, 0, 0, 0), 0);  // no magic record
}

TEST_F(Requests, AttackRunsTheScriptWithTheForcedBit) {
  Enter(Record(kMonster, 44 * 64, 40 * 64));
  // Cleared after the monster has entered, so that the single entry expected below can only be the
  // attack.
  ScriptLog().clear();
  Msg_SetActionFlags(4096);
  ASSERT_EQ(Msg_RequestAttack(kMonster, 1), 1);
  ASSERT_EQ(ScriptLog().size(), 1u);
  EXPECT_EQ(ScriptLog()[0].name, "scmsg_Attack2");
  // The forced argument adds 0x8000 to the flags handed to the script: 4096 + 32768 = 36864.
  EXPECT_EQ(ScriptLog()[0].args, (std::vector<std::int32_t>{kMonster, 4096 | 0x8000, 0, 0}));
  EXPECT_EQ(Msg_GetActionFlags(), 4096);  // the stored word is unchanged

  struct Case {
    const char* name;
    std::function<void(Requests&)> setup;
    std::int32_t target;
  };
  const Case refused[] = {
      {"no target in view", [](Requests&) {}, 31337},
      {"dizzy", [](Requests&) { World_SetOwnStatus(0x2, 0); }, kMonster},
      {"action running", [](Requests& t) { World_SetActionCountdown(t.own_, 9); }, kMonster},
      {"sitting", [](Requests& t) { t.Info(t.own_)->action = 30; }, kMonster},
  };
  for (const Case& k : refused) {
    // The world is not rebuilt here, so the three states the cases touch are put back by hand. A
    // new case that changes something else has to be reset here as well.
    World_SetOwnStatus(0, 0);
    World_SetActionCountdown(own_, 0);
    Info(own_)->action = 255;
    k.setup(*this);
    ScriptLog().clear();
    EXPECT_EQ(Msg_RequestAttack(k.target, 0), 0) << k.name;
    EXPECT_TRUE(ScriptLog().empty()) << k.name;
  }
}

TEST_F(Requests, CastChecks) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  MagicRecord magic;
  magic.code = 109;
  magic.type = 1;
  // With 10 MP against a cost of 50, the first cast is refused.
  magic.expend = 50;
  Tbl_PutMagicRecord(magic);
  gs->own.mp = 10;
  // Not enough MP.
  EXPECT_EQ(Msg_RequestCast(109, 1, kMonster, 5, 6, 0), 0);
  // Skill 109 with bit 0x80 of the own status flags is allowed without any cost check.
  World_SetOwnStatus(0x80, 0);
  ASSERT_EQ(Msg_RequestCast(109, 3, kMonster, 5, 6, 1), 1);
  // One entry after two casts shows that the refused one ran no script.
  ASSERT_EQ(ScriptLog().size(), 1u);
  EXPECT_EQ(ScriptLog()[0].name, "scmsg_Cast");
  // The order is target, x, y, skill, level, flags. No action flags are set in this test, so the
  // last value is the forced bit alone.
  EXPECT_EQ(ScriptLog()[0].args, (std::vector<std::int32_t>{kMonster, 5, 6, 109, 3, 0x8000}));

  struct Case {
    const char* name;
    std::uint32_t type;
    std::uint32_t ownFlags;
    std::int32_t mp;
    std::int32_t expected;
  };
  // The check has three answers: 0 refuses, 1 allows, and 2 is given for a passive skill. The cost
  // is still 50 from above, so 49 MP is one too few.
  const Case cases[] = {
      {"first kind with MP", 1, 0, 100, 1},
      {"first kind without MP", 1, 0, 49, 0},
      {"first kind locked", 1, 0x10, 100, 0},
      {"dizzy", 1, 0x2, 100, 0},
      {"second kind without weapon", 2, 0, 100, 0},
      {"passive", 4, 0, 0, 2},
      {"no kind", 0, 0, 0, 1},
  };
  World_SetOwnStatus(0, 0);
  for (const Case& k : cases) {
    // A different code from 109, so the exception tested above cannot let a case through.
    magic.code = 200;
    magic.type = k.type;
    Tbl_PutMagicRecord(magic);
    gs->own.head.stateFlags = k.ownFlags;
    gs->own.mp = k.mp;
    EXPECT_EQ(World_CheckSkillUse(200, 1), k.expected) << k.name;
  }
  EXPECT_EQ(World_CheckSkillUse(201, 1), 0);  // no magic record
}

// The MP a skill costs falls by a fifth with 500 or more mind (constitution for the special
// magic), the attributes the skill tooltip prices it with; intelligence plays no part.
TEST_F(Requests, CastCostFallsWithMindAndConstitution) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  MagicRecord magic;
  magic.type = 1;
  magic.expend = 100;
  // The two records differ in nothing but the code, so a different outcome comes from the code: 78
  // is the special magic, 200 a plain skill.
  for (const std::int32_t code : {200, 78}) {
    magic.code = code;
    Tbl_PutMagicRecord(magic);
  }
  struct Case {
    const char* name;
    std::int32_t skill;
    std::uint16_t intelligence, mind, con;
    std::int16_t mindBonus;
    std::int32_t mp, energy;
    std::int32_t expected;
  };
  // The full price is 100 and the lowered one 80, so 85 passes only with the discount and 79 fails
  // even then. A base of 300 and a bonus of 300 add up to 600 and reach the limit of 500. Skill 78
  // is paid from energy, so its MP can be 0.
  const Case cases[] = {
      {"mind 600 prices 80", 200, 0, 600, 0, 0, 85, 0, 1},
      {"mind from base and bonus", 200, 0, 300, 0, 300, 85, 0, 1},
      {"intelligence 600 lowers nothing", 200, 600, 0, 0, 0, 85, 0, 0},
      {"constitution does not price a plain skill", 200, 0, 0, 600, 0, 85, 0, 0},
      {"mind 600 with too little MP", 200, 0, 600, 0, 0, 79, 0, 0},
      {"special magic priced by constitution", 78, 0, 0, 600, 0, 0, 85, 1},
      {"special magic not by mind", 78, 0, 600, 0, 0, 0, 85, 0},
  };
  for (const Case& c : cases) {
    // The attribute index is 1 for intelligence, 2 for mind and 3 for constitution. The loop
    // writes every value a case names, so none is left over from the case before.
    gs->own.attributeBase[1] = c.intelligence;
    gs->own.attributeBase[2] = c.mind;
    gs->own.attributeBonus[2] = static_cast<std::uint16_t>(c.mindBonus);
    gs->own.attributeBase[3] = c.con;
    gs->own.mp = c.mp;
    gs->own.rank = static_cast<std::uint16_t>(c.energy);  // the skill-bar energy word
    EXPECT_EQ(World_CheckSkillUse(c.skill, 1), c.expected) << c.name;
  }
}

// The second kind wants a weapon that fits; bag items are checked by their type bits, the
// summon limits and their own MP and energy costs; refusals name the skill or the item.
TEST_F(Requests, ItemUseAndWeaponChecks) {
  // Refusal texts take their %s from the name number in the record: items carry 30002 and read as
  // Potion, magics carry 30001 and read as Slash.
  chattest::TextTable texts({{24102, "No MP for %s"}, {24105, "No energy for %s"}, {24113, "No weapon"},
                             {24114, "%s needs another weapon"}, {24127, "Soldiers full"}, {30001, "Slash"},
                             {30002, "Potion"}});
  ASSERT_TRUE(texts.ok());
  Win_Chat_Reset();
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  Tbl_ClearItemTable();
  auto putItem = [](std::uint16_t code, std::uint32_t type, std::uint32_t type2, std::int32_t addMp,
                    std::int32_t addSt) {
    ItemRecord item;
    item.code = code;
    item.name = 30002;
    item.type = type;
    item.type2 = type2;
    item.addMp = addMp;
    item.addSt = addSt;
    Tbl_PutItemRecord(item);
  };
  putItem(1001, 0x100, 0, 0, 0);    // a sword that fits magics of attribute 0x100
  putItem(1002, 0x200, 0, 0, 0);    // a bow
  putItem(2001, 0, 0, -50, 0);      // a scroll of the first kind costing 50 MP
  putItem(2002, 0, 0, 0, -30);      // a scroll of the second kind costing 30 energy
  putItem(2003, 0x4000, 0, 0, 0);   // a type that needs no check
  putItem(2004, 0, 0x10000000, 0, 0);
  MagicRecord first;
  first.code = 300;
  first.type = 1;
  first.name = 30001;
  Tbl_PutMagicRecord(first);
  // Copying keeps the name number, so skill 301 is also called Slash in the refusals.
  MagicRecord second = first;
  second.code = 301;
  second.type = 2;
  second.attribute = 0x100;
  Tbl_PutMagicRecord(second);
  MagicRecord summon = first;
  summon.code = 302;
  summon.summon = 5;
  Tbl_PutMagicRecord(summon);

  // The item code fills the first two bytes of equipment slot 1; a code of 0 means no weapon is
  // held.
  auto setWeapon = [&](std::uint16_t code) { std::memcpy(gs->own.equipment[1].raw, &code, 2); };
  // Written by byte offset from the start of the game state, so this breaks if the layout changes.
  auto setEnergy = [&](std::uint16_t v) { std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + 2476, &v, 2); };
  // Fills all ten entries, zeroing those past n, so a later call can shrink the list. The id sits
  // at byte 37 of an entry, which is not aligned, hence the memcpy.
  auto setSoldiers = [&](int n) {
    for (int i = 0; i < 10; ++i) {
      const std::uint32_t id = i < n ? 7200000u + static_cast<std::uint32_t>(i) : 0u;
      std::memcpy(gs->soldiers[i] + 37, &id, 4);
    }
  };
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::int32_t item, magic;
    std::int32_t expected;
    const char* line;  // the refusal shown, or null
  };
  // The order of the cases matters, as MP, weapon and energy carry over. The full soldier list is
  // met with the 49 MP left from earlier, one less than the scroll costs, yet the soldier line is
  // shown, so that check comes first. With job 1, two soldiers are full and one leaves room; that
  // last case raises MP to 100 to pay the 50. Magic 999 has no record, which shows that the item's
  // type bits settle the matter before the magic is needed.
  const Case cases[] = {
      {"type bits need no check", [] {}, 2003, 999, 1, nullptr},
      {"type2 bit needs no check", [] {}, 2004, 999, 1, nullptr},
      {"magic codes above 0xEFFF", [] {}, 2001, 0xF000, 1, nullptr},
      {"no item record", [] {}, 65001, 300, 0, nullptr},
      {"first kind with MP", [&] { gs->own.mp = 50; }, 2001, 300, 1, nullptr},
      {"first kind without MP", [&] { gs->own.mp = 49; }, 2001, 300, 0, "No MP for Potion"},
      {"second kind without weapon", [&] { setWeapon(0); }, 2002, 301, 0, "No weapon"},
      {"second kind with a weapon that does not fit", [&] { setWeapon(1002); }, 2002, 301, 0,
       "Slash needs another weapon"},
      {"second kind without energy", [&] { setWeapon(1001); setEnergy(29); }, 2002, 301, 0, "No energy for Potion"},
      {"second kind with energy", [&] { setWeapon(1001); setEnergy(30); }, 2002, 301, 1, nullptr},
      {"summon with a full soldier list", [&] { gs->own.job = 1; setSoldiers(2); }, 2003 - 2, 302, 0, "Soldiers full"},
      {"summon with room", [&] { gs->own.job = 1; setSoldiers(1); gs->own.mp = 100; }, 2001, 302, 1, nullptr},
  };
  for (const Case& k : cases) {
    Win_Chat_Reset();
    k.setup();
    EXPECT_EQ(Msg_RequestItemUse(k.item, k.magic), k.expected) << k.name;
    const auto lines = chattest::Texts();
    if (k.line == nullptr) {
      EXPECT_TRUE(lines.empty()) << k.name;
    } else {
      // Comparing the whole list also catches a second refusal line for the same request.
      EXPECT_EQ(lines, std::vector<std::string>{k.line}) << k.name;
    }
  }
  // The skill check names the skill in its refusal too.
  Win_Chat_Reset();
  setWeapon(1002);
  EXPECT_EQ(World_CheckSkillUse(301, 1), 0);
  EXPECT_EQ(chattest::Texts(), std::vector<std::string>{"Slash needs another weapon"});
  setWeapon(1001);
  // Plenty of energy, so the weapon is what decides between this check and the one above.
  setEnergy(1000);
  EXPECT_EQ(World_CheckSkillUse(301, 1), 1);
  // The fixture's TearDown clears the magic table but has no call for the item table, so the test
  // does it.
  Tbl_ClearItemTable();
}

TEST_F(Requests, SmallRequestsFollowTheActionCountdown) {
  // The lock request works the other way round from the rest: it needs a running countdown, while
  // the site request needs none.
  EXPECT_EQ(Msg_SendActionLockRequest(), 0);  // nothing running
  EXPECT_EQ(Msg_SendSite(), 1);
  EXPECT_EQ(Msg_SendExchangeWeapon(), 1);
  World_SetActionCountdown(own_, 3);
  EXPECT_EQ(Msg_SendActionLockRequest(), 1);
  EXPECT_EQ(Msg_SendSite(), 0);
  // Returns the countdown that is still running, 3, and sends nothing, as the log holds just the
  // three earlier messages.
  EXPECT_EQ(Msg_SendPendingAction(), 3);
  ASSERT_EQ(SentLog().size(), 3u);
  const int codes[] = {wire::kSite, wire::kExchangeWeapon, wire::kActionLockRequest};
  const int flags[] = {kSendNeverPack, kSendNeverPack, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SentLog()[i].code, codes[i]);
    EXPECT_EQ(SentLog()[i].flags, flags[i]);
    EXPECT_EQ(SentLog()[i].bytes, Bytes(kPlayerId));
  }
  // With the countdown back at 0, sitting is the one thing left to refuse the request.
  World_SetActionCountdown(own_, 0);
  Info(own_)->action = 30;
  EXPECT_EQ(Msg_SendSite(), 0);
}

TEST_F(Requests, PingSequenceWrapsToOne) {
  Msg_SetPingValue(0x2000000);
  // 1000000 is the last number of the sequence: it is still sent as it stands, and the stored
  // value then goes back to 1.
  Msg_SetPingSequence(1000000);
  Msg_SendPingHook();
  ASSERT_EQ(ScriptLog().size(), 1u);
  EXPECT_EQ(ScriptLog()[0].name, "scmsg_P");
  EXPECT_EQ(ScriptLog()[0].args, (std::vector<std::int32_t>{1000000, 0x2000000, 0, 0}));
  EXPECT_EQ(Msg_GetPingSequence(), 1);
  // A stored 0 is outside the sequence, so the hook must send some number from 1 to 1000000. The
  // test fixes the range and not the value.
  Msg_SetPingSequence(0);
  Msg_SendPingHook();
  EXPECT_GE(ScriptLog()[1].args[0], 1);
  EXPECT_LE(ScriptLog()[1].args[0], 1000000);
}

TEST_F(Requests, OwnSoldierLeavingTheViewIsAcknowledged) {
  SceneObject* unit = Enter(Record(kSoldier, 30 * 64, 20 * 64));
  // The neighbouring id differs by one, so the two units are told apart by the player's soldier
  // list and not by the kind of id.
  SceneObject* other = Enter(Record(kSoldier + 1, 34 * 64, 20 * 64));
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(other, nullptr);
  worldtest::GiveOwnSoldier(0, kSoldier);
  // Six bytes: a 16-bit count followed by one 32-bit id.
  std::vector<std::uint8_t> p(6);
  const std::int16_t n = 1;
  std::memcpy(p.data(), &n, 2);
  std::memcpy(p.data() + 2, &kSoldier, 4);
  Msg_OnOut(p.data(), 6, 0, nullptr);
  EXPECT_EQ(World_FindCharacterObject(kSoldier), nullptr);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, wire::kObjectOutAck);
  EXPECT_EQ(SentLog()[0].bytes, Bytes(MsgObjectOutAck{kSoldier, 1}));
  // Someone else's soldier leaves without an acknowledgement.
  const std::int32_t otherId = kSoldier + 1;
  std::memcpy(p.data() + 2, &otherId, 4);
  Msg_OnOut(p.data(), 6, 0, nullptr);
  EXPECT_EQ(World_FindCharacterObject(otherId), nullptr);
  // The count is still the one from the first unit, so the second departure sent nothing.
  EXPECT_EQ(SentLog().size(), 1u);
}

}  // namespace
