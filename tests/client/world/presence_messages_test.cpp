// Presence and movement messages: each message as a table of cases (good, short, unknown id,
// repeated id), the world table and walk grid following them, the stored world-entry record
// and the map-bound block.

#include "client/world/presence_messages.h"

#include <functional>

#include "client/tables/stage_table.h"
#include "client/world/server_switch.h"
#include "client/world/world.h"
#include "tests/client/world/world_fixture.h"

// Declared at global scope because the same line inside the unnamed namespace below would declare
// a different function. The result counts from 1, with 0 for an id that is not in the party.
std::int32_t State_GetPartyIndex(std::int32_t id);

namespace {

using namespace worldtest;

// Each test starts with the player's object, own_, standing at column 40 of row 40 and counted in
// the character table, so a table count of 1 means nobody else is there.
class Presence : public WorldFixture {};

// ---- decoders ---------------------------------------------------------------------------

TEST(PresenceCodec, LengthCases) {
  // Each row pairs a decoder with one length it takes and one it refuses. 4008 and 4084 need their
  // exact size, so they are also refused when a byte too long, while the other rows are refused
  // for being too short.
  struct Case {
    const char* name;
    std::function<bool(const std::uint8_t*, int)> decode;
    int good;       // a length that decodes
    int refused;    // a length that does not
  };
  // The lambdas in the table write into these by reference, so they have to be declared before it
  // and outlive it.
  MsgChangeMap cm;
  MsgChangeMapPos cp;
  MsgChangeMapEx ce;
  MsgSWalk w;
  MsgSFixPos f;
  MsgSCrouch c;
  MsgObjectFlags of;
  std::int32_t id;
  WorldCharacter record;
  PresenceList list;
  const Case cases[] = {
      {"4006 44", [&](const std::uint8_t* p, int n) { return Presence_DecodeChangeMap(p, n, &cm); }, 44, 43},
      {"4007 14", [&](const std::uint8_t* p, int n) { return Presence_DecodeChangeMapPos(p, n, &cp); }, 14, 13},
      {"4202 52", [&](const std::uint8_t* p, int n) { return Presence_DecodeChangeMapEx(p, n, &ce); }, 52, 51},
      {"4008 exactly 23", [&](const std::uint8_t* p, int n) { return Presence_DecodeWalk(p, n, &w); }, 23, 24},
      {"4008 short", [&](const std::uint8_t* p, int n) { return Presence_DecodeWalk(p, n, &w); }, 23, 22},
      {"4009 12", [&](const std::uint8_t* p, int n) { return Presence_DecodeFixPos(p, n, &f); }, 12, 11},
      {"4013 4", [&](const std::uint8_t* p, int n) { return Presence_DecodeId(p, n, &id); }, 4, 3},
      {"4017 8", [&](const std::uint8_t* p, int n) { return Presence_DecodeCrouch(p, n, &c); }, 8, 7},
      {"4084 exactly 12", [&](const std::uint8_t* p, int n) { return Presence_DecodeObjectFlags(p, n, &of); }, 12, 13},
      {"4020 1638", [&](const std::uint8_t* p, int n) { return Presence_DecodeObjectLook(p, n, &id, &record); }, 1638, 1637},
      {"4018 empty list", [&](const std::uint8_t* p, int n) { return Presence_DecodeInList(p, n, &list); }, 2, 1},
      {"4019 empty list", [&](const std::uint8_t* p, int n) { return Presence_DecodeOutList(p, n, &list); }, 2, 0},
  };
  // 2000 bytes are more than the longest case, 1638, so every length passed stays inside the
  // buffer. As all bytes are zero, the two list decoders read a count of 0 and two bytes make a
  // complete list.
  std::vector<std::uint8_t> zeros(2000, 0);
  for (const Case& k : cases) {
    EXPECT_TRUE(k.decode(zeros.data(), k.good)) << k.name;
    EXPECT_FALSE(k.decode(zeros.data(), k.refused)) << k.name;
    EXPECT_FALSE(k.decode(nullptr, k.good)) << k.name;
  }
}

TEST(PresenceCodec, ListCountsAreCheckedAgainstTheLength) {
  struct Case {
    const char* name;
    std::int16_t count;
    int length;
    bool ok;
    std::int32_t entries;
  };
  // A list of ids needs 2 + 4 * count bytes. Two ids fit in 10 exactly, three would need 14, and
  // one id in 9 bytes leaves three that are ignored. A negative count is read as 0 and does not
  // fail.
  const Case cases[] = {
      {"two ids", 2, 10, true, 2},
      {"count beyond the payload", 3, 10, false, 0},
      {"negative count is empty", -5, 2, true, 0},
      {"trailing bytes are ignored", 1, 9, true, 1},
      {"huge count", 32767, 100, false, 0},
  };
  for (const Case& k : cases) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(k.length), 0);
    std::memcpy(p.data(), &k.count, 2);
    PresenceList list;
    EXPECT_EQ(Presence_DecodeOutList(p.data(), k.length, &list), k.ok) << k.name;
    // The entry count is compared only after a successful decode, since a refused list promises
    // nothing about what it leaves in the output.
    if (k.ok) {
      EXPECT_EQ(list.count, k.entries) << k.name;
    }
  }
  // Full records: the count must be covered by 1634-byte records.
  const auto two = InPayload({Record(1, 0, 0), Record(2, 0, 0)});
  PresenceList list;
  // The length fits the two records exactly, so taking one byte off must refuse the whole list and
  // not shorten it to one record.
  EXPECT_TRUE(Presence_DecodeInList(two.data(), static_cast<int>(two.size()), &list));
  EXPECT_FALSE(Presence_DecodeInList(two.data(), static_cast<int>(two.size()) - 1, &list));
}

TEST(PresenceCodec, CompactEntryGender) {
  struct Case {
    std::uint32_t flags;
    std::uint8_t gender;
    std::uint32_t kept;
  };
  // 0x1000 gives gender 2, 0x2000 gives 1 and neither gives 0. The third row has both bits and
  // yields 2, so 0x1000 is looked at first. Bits 0x3200 are then removed: 0x3204 leaves 0x4.
  const Case cases[] = {{0x1000, 2, 0}, {0x2000, 1, 0}, {0x3200 | 0x4, 2, 0x4}, {0x8, 0, 0x8}};
  for (const Case& k : cases) {
    std::uint8_t entry[wire::kCompactEntryBytes] = {};
    std::memcpy(entry, &k.flags, 4);
    entry[34] = 9;  // whatever the entry holds there, the flags decide
    WorldCharacter r;
    Presence_ExpandCompactEntry(entry, &r);
    EXPECT_EQ(r.sex, k.gender) << std::hex << k.flags;
    EXPECT_EQ(r.stateFlags, k.kept) << std::hex << k.flags;
  }
}

TEST(PresenceCodec, AddressStaysInsideItsField) {
  // With every byte an 'A' the address arrives without an end mark. The decoder must end it inside
  // the field, leaving 23 characters, or strlen would run on into what follows.
  std::vector<std::uint8_t> p(44, 'A');
  MsgChangeMap m;
  ASSERT_TRUE(Presence_DecodeChangeMap(p.data(), 44, &m));
  EXPECT_EQ(std::strlen(m.address), 23u);
}

// ---- characters enter and leave -----------------------------------------------------------

TEST_F(Presence, InCases) {
  struct Case {
    const char* name;
    std::function<std::vector<std::uint8_t>()> payload;
    std::int32_t tableCount;  // characters in the table after (the player counts)
  };
  // The player accounts for 1 in each expected count. A count of 2 over a single record drops the
  // whole message and leaves 1. A repeated id makes one character, giving 2. The dead monster is
  // skipped but the two after it enter, giving 3.
  const Case cases[] = {
      {"two records", [] { return InPayload({Record(kMonster, 3200, 3200), Record(kOtherPlayer, 3328, 3200)}); }, 3},
      {"short: count beyond the records", [] { return InPayload({Record(kMonster, 3200, 3200)}, 2); }, 1},
      {"the player's own id", [] { return InPayload({Record(kPlayerId, 100, 100)}); }, 1},
      {"repeated id in one list", [] { return InPayload({Record(kMonster, 3200, 3200), Record(kMonster, 3456, 3200)}); }, 2},
      {"empty list", [] { return InPayload({}); }, 1},
      // A monster that is already dead makes no object; the characters after it still enter.
      {"dead monster before others",
       [] {
         WorldCharacter dead = Record(kMonster, 3200, 3200);
         dead.stateFlags = char_flags::kDead;
         return InPayload({dead, Record(kOtherPlayer, 3328, 3200), Record(kMonster + 1, 3456, 3200)});
       },
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The test framework runs SetUp and TearDown once around the whole test, so each row ends the
    // current world and builds a new one. In this order the calls stay paired, and the last world
    // is left for the framework to end.
    TearDown();
    SetUp();
    const auto p = k.payload();
    Msg_OnIn(p.data(), static_cast<int>(p.size()), 0, nullptr);
    EXPECT_EQ(World_GetCharacterTableCount(), k.tableCount);
  }
}

// Right after a scene entry the characters already standing around appear without their effect.
TEST_F(Presence, CharactersAppearQuietlyWhileTheSceneEntrysQuietPeriodRuns) {
  // The monster still becomes an object while the value is above 0, but no appear script runs.
  // Setting it to 0 ends the quiet period at once.
  World_SetAppearQuiet(300);
  ASSERT_NE(Enter(Record(kMonster, 50 * 64, 40 * 64, 3, 2)), nullptr);
  EXPECT_TRUE(ScriptLog().empty());
  World_SetAppearQuiet(0);
  // A new id is used because the first monster is already known, and entering it again would only
  // replace its record.
  ASSERT_NE(Enter(Record(kMonster + 1, 52 * 64, 40 * 64, 3, 2)), nullptr);
  ASSERT_EQ(ScriptLog().size(), 1u);
  EXPECT_EQ(ScriptLog()[0].name, "scCharAppear");
}

TEST_F(Presence, InAddsRecordsWithFootprintsAndReplacesKnownOnes) {
  WorldCharacter a = Record(kMonster, 50 * 64, 40 * 64, 3, 2);
  // The marker bit is set in the record on purpose, as if the server had sent it. Only 0x8 may be
  // left afterwards.
  a.stateFlags = char_flags::kClientMarker | 0x8;
  SceneObject* o = Enter(a);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Info(o)->stateFlags, 0x8u);  // the client-side marker never comes from the server
  // The character stands in column 50 with width 2, and its footprint covers the columns on either
  // side too. Each of the three cells carries the bit for width 2.
  for (int c = 49; c <= 51; ++c) EXPECT_EQ(Cell(c, 40) & path::kFootprints, Path_FootprintBit(2)) << c;
  // The appear effect ran with the look code and the distance from the player.
  ASSERT_EQ(ScriptLog().size(), 1u);
  EXPECT_EQ(ScriptLog()[0].name, "scCharAppear");
  // The 640 is the distance to the player: column 50 less column 40, times 64. The first argument
  // is the handle of the new object, by which the script finds it.
  EXPECT_EQ(ScriptLog()[0].args,
            (std::vector<std::int32_t>{static_cast<std::int32_t>(Obj_GetHandle(o)), 12, 640, 0}));

  // The same id again replaces the record and keeps the object.
  WorldCharacter b = a;
  b.hpPercent = 37;
  // Getting the same pointer back matters: handles and pointers held elsewhere stay good when the
  // server sends a known character again.
  EXPECT_EQ(Enter(b), o);
  EXPECT_EQ(Info(o)->hpPercent, 37);
  EXPECT_EQ(World_GetCharacterTableCount(), 2);
}

TEST_F(Presence, HiddenCharactersAppearWithoutEffect) {
  WorldCharacter a = Record(kMonster, 3200, 3200);
  a.stateFlags = char_flags::kHidden;
  Enter(a);
  EXPECT_TRUE(ScriptLog().empty());
}

TEST_F(Presence, CompactListTakesGenderFromFlags) {
  std::vector<std::uint8_t> p(2 + 2 * wire::kCompactEntryBytes, 0);
  const std::int16_t n = 2;
  std::memcpy(p.data(), &n, 2);
  WorldCharacter a = Record(kOtherPlayer, 3200, 3200), b = Record(kOtherPlayer + 1, 3456, 3200);
  a.stateFlags = 0x1000;
  b.stateFlags = 0x2000;
  // A compact entry is laid out like the front of a full record, so the first bytes of one serve
  // as an entry.
  std::memcpy(p.data() + 2, &a, wire::kCompactEntryBytes);
  std::memcpy(p.data() + 2 + wire::kCompactEntryBytes, &b, wire::kCompactEntryBytes);
  Msg_OnInList(p.data(), static_cast<int>(p.size()), 0, nullptr);
  SceneObject* oa = World_FindCharacterObject(kOtherPlayer);
  SceneObject* ob = World_FindCharacterObject(kOtherPlayer + 1);
  ASSERT_NE(oa, nullptr);
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(Info(oa)->sex, 2);
  EXPECT_EQ(Info(oa)->stateFlags, 0u);
  EXPECT_EQ(Info(ob)->sex, 1);
  // A list whose count runs past the payload is dropped whole.
  const std::int16_t many = 3;
  // The count now says three while two entries are present. The table keeps the player and the two
  // characters from before, 3 in all.
  std::memcpy(p.data(), &many, 2);
  Msg_OnInList(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(World_GetCharacterTableCount(), 3);
}

TEST_F(Presence, OutCases) {
  SceneObject* m = Enter(Record(kMonster, 50 * 64, 40 * 64));
  ASSERT_NE(m, nullptr);
  auto out = [](std::vector<std::int32_t> ids) {
    // The payload is a 16-bit count and then the ids. They start at offset 2, so they are copied
    // in as bytes and not written through a pointer to 32-bit values.
    std::vector<std::uint8_t> p(2 + ids.size() * 4);
    const std::int16_t n = static_cast<std::int16_t>(ids.size());
    std::memcpy(p.data(), &n, 2);
    std::memcpy(p.data() + 2, ids.data(), ids.size() * 4);
    Msg_OnOut(p.data(), static_cast<int>(p.size()), 0, nullptr);
  };
  out({kPlayerId});  // the player's own id removes nothing
  EXPECT_EQ(World_FindCharacterObject(kPlayerId), own_);
  out({424242});  // unknown id
  EXPECT_EQ(World_GetCharacterTableCount(), 2);
  out({kMonster, kMonster});  // repeated id: the second finds nothing
  EXPECT_EQ(World_FindCharacterObject(kMonster), nullptr);
  EXPECT_EQ(Cell(50, 40) & path::kFootprints, 0u);
  EXPECT_EQ(World_GetCharacterTableCount(), 1);
  // The count is 2 but only one id follows, 6 bytes where 10 are needed, so the message is
  // dropped.
  std::vector<std::uint8_t> shortList = {2, 0, 1, 2, 3, 4};
  Msg_OnOut(shortList.data(), static_cast<int>(shortList.size()), 0, nullptr);
  // A soldier from the player's soldier list would have been acknowledged with 3113. Players and
  // monsters leave without an answer.
  EXPECT_TRUE(SentLog().empty());  // no soldier of the player left
}

// ---- movement ----------------------------------------------------------------------------

TEST_F(Presence, WalkCases) {
  SceneObject* m = Enter(Record(kMonster, 3200, 3200));
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* name;
    std::int32_t id;
    int length;
    std::int32_t countdownAfter;
  };
  const Case cases[] = {
      {"good", kMonster, 23, 0},
      {"short", kMonster, 22, 50},
      {"long", kMonster, 24, 50},
      {"unknown id", 999, 23, 50},
  };
  for (const Case& k : cases) {
    // The countdown shows whether the walk was taken: an accepted walk sets it to 0, a refused one
    // leaves the 50. It is set again for each row because the first row clears it.
    World_SetActionCountdown(m, 50);
    MsgSWalk w{k.id, 3200, 3200, 3456, 3200, 100, 0};
    // The buffer is longer than any length tested, so the row for 24 bytes fails on its length and
    // never reads outside the vector.
    std::vector<std::uint8_t> p(30, 0);
    std::memcpy(p.data(), &w, sizeof w);
    Msg_OnWalk(p.data(), k.length, 0, nullptr);
    EXPECT_EQ(World_GetActionCountdown(m), k.countdownAfter) << k.name;
  }
}

TEST_F(Presence, FixPosMovesTheFootprint) {
  SceneObject* m = Enter(Record(kMonster, 50 * 64, 40 * 64));
  ASSERT_NE(m, nullptr);
  // The move has to take the footprint off cell (50, 40) and put it on (60, 45). A mark left on
  // the old cell would keep it looking occupied after the character has gone.
  const auto p = Bytes(MsgSFixPos{kMonster, 60 * 64, 45 * 64});
  Msg_OnFixPos(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Cell(50, 40) & path::kFootprints, 0u);
  EXPECT_NE(Cell(60, 45) & path::kFootprints, 0u);
  Msg_OnFixPos(p.data(), 11, 0, nullptr);  // short: nothing
  const auto unknown = Bytes(MsgSFixPos{777, 0, 0});
  Msg_OnFixPos(unknown.data(), 12, 0, nullptr);
  EXPECT_NE(Cell(60, 45) & path::kFootprints, 0u);
}

TEST_F(Presence, CrouchCases) {
  SceneObject* m = Enter(Record(kMonster, 3200, 3200));
  ASSERT_NE(m, nullptr);
  auto crouch = [](std::int32_t id, std::uint32_t posture, int length = 8) {
    const auto p = Bytes(MsgSCrouch{id, posture});
    Msg_OnCrouch(p.data(), length, 0, nullptr);
  };
  // Posture 0 sits the character down and 1 stands it up.
  crouch(kMonster, 0);
  EXPECT_NE(Info(m)->stateFlags & char_flags::kSitting, 0u);
  Info(m)->action = 3;  // not sitting: standing up leaves the action alone
  crouch(kMonster, 1);
  EXPECT_EQ(Info(m)->stateFlags & char_flags::kSitting, 0u);
  EXPECT_EQ(Info(m)->action, 3);
  // Both calls ask for posture 0 while the character stands. Had either been taken, the sitting
  // flag would be set again.
  crouch(kMonster, 0, 7);  // short
  crouch(31337, 0);        // unknown
  EXPECT_EQ(Info(m)->stateFlags & char_flags::kSitting, 0u);
}

TEST_F(Presence, StopAndResurrect) {
  // A dead monster is out of the lookups; players come back.
  SceneObject* m = Enter(Record(kOtherPlayer, 3200, 3200));
  ASSERT_NE(m, nullptr);
  World_SetActionCountdown(m, 40);
  const auto id = Bytes(kOtherPlayer);
  // Three bytes cannot hold the id, so the countdown stays at 40. With all four the character
  // stops and it drops to 0.
  Msg_OnObjectStop(id.data(), 3, 0, nullptr);
  EXPECT_EQ(World_GetActionCountdown(m), 40);
  Msg_OnObjectStop(id.data(), 4, 0, nullptr);
  EXPECT_EQ(World_GetActionCountdown(m), 0);

  ScriptLog().clear();
  // These three lines put the character by hand into the state the message has to undo: the object
  // flag 0x400, a 30 in the upper half of the state word, and action 27.
  m->stateFlags |= 0x400;
  m->data[kCharStateWord] = 30 << 16;
  Info(m)->action = 27;
  Msg_OnResurrect(id.data(), 4, 0, nullptr);
  EXPECT_NE(+Info(m)->action, 27);  // no longer lying dead: the idle action plays
  EXPECT_EQ(m->stateFlags & 0x400u, 0u);
  EXPECT_EQ(m->data[kCharStateWord], 0);
}

// ---- record and flag updates ---------------------------------------------------------------

TEST_F(Presence, CharacterFlagsCases) {
  SceneObject* m = Enter(Record(kMonster, 3200, 3200));
  ASSERT_NE(m, nullptr);
  auto flags = [](std::int32_t id, std::uint32_t f, std::uint32_t status, int length = 12) {
    const auto p = Bytes(MsgObjectFlags{id, f, status});
    std::vector<std::uint8_t> q(p);
    // The message is 12 bytes, and the padding to 16 keeps the call with length 13 inside the
    // buffer. Being too long is refused just as being too short is.
    q.resize(16, 0);
    Msg_OnCharacterFlags(q.data(), length, 0, nullptr);
  };
  // Both words replace what the record held and are not merged into it, so the flags read exactly
  // 0x40.
  flags(kMonster, 0x40, 0x5);
  EXPECT_EQ(Info(m)->stateFlags, 0x40u);
  EXPECT_EQ(static_cast<std::uint32_t>(Info(m)->effectWord), 0x5u);  // the status value replaces the record's
  flags(kMonster, 0x80, 0, 13);  // wrong length
  flags(kMonster, 0x80, 0, 11);
  flags(99, 0x80, 0);  // unknown
  EXPECT_EQ(Info(m)->stateFlags, 0x40u);
  // The player's own words are kept for the request checks.
  flags(kPlayerId, 0x82, 7);
  EXPECT_EQ(World_GetOwnStatusFlags(), 0x82u);
  EXPECT_EQ(World_GetOwnStatusValue(), 7u);
}

TEST_F(Presence, CharacterUpdateReplacesTheRecord) {
  SceneObject* m = Enter(Record(kMonster, 3200, 3200));
  ASSERT_NE(m, nullptr);
  WorldCharacter r = Record(kMonster, 3200, 3200);
  r.hpPercent = 12;
  // The payload is the id followed by a full record. One byte less and the record keeps its old
  // hpPercent of 100, with no part of the new one copied.
  std::vector<std::uint8_t> p(4 + sizeof r);
  std::memcpy(p.data(), &kMonster, 4);
  std::memcpy(p.data() + 4, &r, sizeof r);
  Msg_OnCharacterUpdate(p.data(), static_cast<int>(p.size()) - 1, 0, nullptr);
  EXPECT_EQ(Info(m)->hpPercent, 100);
  Msg_OnCharacterUpdate(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Info(m)->hpPercent, 12);
  // The handle is the client's own value inside the record. If the incoming bytes replaced it, the
  // record would no longer lead to its object.
  EXPECT_EQ(Info(m)->objectHandle, static_cast<std::int32_t>(Obj_GetHandle(m)));  // client bytes kept
}

// ---- map changes -------------------------------------------------------------------------

MsgChangeMap Entry(std::uint32_t map, const char* host) {
  MsgChangeMap m{};
  m.value0 = 77;
  m.map = map;
  m.x = 640;
  m.y = 480;
  // One byte less than the field is copied, and the last stays 0 from the initialiser, so the
  // address is ended even if the host fills the field.
  std::strncpy(m.address, host, sizeof m.address - 1);
  m.port = 7000;
  return m;
}

TEST_F(Presence, SecondEntryDuringASwitchIsIgnored) {
  // The pending flag is set first so that the test can see it cleared. The short message must
  // leave the client outside the world, and the full one turns both flags over.
  App_SetStateFlags(kStateMapChangePending);
  const auto first = Bytes(Entry(12, "10.0.0.1"));
  Msg_OnEnterWorld(first.data(), 43, 0, nullptr);  // short
  EXPECT_EQ(App_TestStateFlags(client_state::kInWorld), 0u);
  Msg_OnEnterWorld(first.data(), 44, 0, nullptr);
  EXPECT_NE(App_TestStateFlags(client_state::kInWorld), 0u);
  EXPECT_EQ(App_TestStateFlags(kStateMapChangePending), 0u);
  EXPECT_EQ(std::memcmp(World_GetEntryRecord(), first.data(), 44), 0);
  // The server switch steps from the record the handler kept.
  const ServerSwitchRecord& kept = *Msg_GetWorldEntryRecord();
  EXPECT_EQ(kept.ticket, 77);
  EXPECT_EQ(kept.scene, 12);
  EXPECT_EQ(kept.entryX, 640);
  EXPECT_STREQ(kept.address, "10.0.0.1");
  EXPECT_EQ(kept.port, 7000);
  const auto second = Bytes(Entry(13, "10.0.0.2"));
  Msg_OnEnterWorld(second.data(), 44, 0, nullptr);
  // The second entry names map 13 and another address, so a single byte taken from it would show
  // in this comparison.
  EXPECT_EQ(std::memcmp(World_GetEntryRecord(), first.data(), 44), 0);
}

TEST_F(Presence, MapBoundBlockKeptOnlyForItsMap) {
  struct Case {
    const char* name;
    std::uint16_t blockMap;
    std::uint32_t newMap;
    bool kept;
  };
  // The third row has equal numbers, 0 and 0, and is still not kept: a block with map 0 belongs to
  // no map.
  const Case cases[] = {{"same map", 12, 12, true}, {"other map", 12, 13, false}, {"no map", 0, 0, false}};
  for (const Case& k : cases) {
    // The row before has already entered the world, and a further entry would be ignored. Clearing
    // the presence state and the flags makes each row a first entry.
    World_ResetPresenceState();
    ClientStateFlags = 0;
    MapBoundBlock& b = World_GetMapBoundBlock();
    b.map = k.blockMap;
    b.value = 5;
    // A byte far into the block is marked as well as the value, so the test sees whether the whole
    // block was kept or dropped and not just its first fields.
    b.block[99] = 1;
    const auto p = Bytes(Entry(k.newMap, "h"));
    Msg_OnEnterWorld(p.data(), 44, 0, nullptr);
    EXPECT_EQ(World_GetMapBoundBlock().value == 5, k.kept) << k.name;
    EXPECT_EQ(World_GetMapBoundBlock().block[99] == 1, k.kept) << k.name;
  }
}

TEST_F(Presence, ChangeMapWithPositionRequestsTheScene) {
  // The scene state is emptied first, so the requested scene 21 can only come from this message.
  World_GetSceneState() = SceneState{};
  App_SetStateFlags(kStateMapChangePending);
  const auto p = Bytes(MsgChangeMapPos{21, 320, 960, -4});
  // One byte short leaves the change pending. The full 14 bytes clear the flag, ask for the scene
  // and store the last field with its sign, -4.
  Msg_OnChangeMap(p.data(), 13, 0, nullptr);
  EXPECT_NE(App_TestStateFlags(kStateMapChangePending), 0u);
  Msg_OnChangeMap(p.data(), 14, 0, nullptr);
  EXPECT_EQ(App_TestStateFlags(kStateMapChangePending), 0u);
  EXPECT_EQ(World_GetMapEntryValue(), -4);
  EXPECT_EQ(World_GetSceneState().requestedScene, 21);
}

TEST_F(Presence, WatchModeReloadsTheMapInPlace) {
  Enter(Record(kMonster, 3200, 3200));
  App_SetStateFlags(client_state::kWorldMessageState);
  const auto p = Bytes(Entry(31, "h"));
  Msg_OnEnterWorld(p.data(), 44, 0, nullptr);
  EXPECT_EQ(App_TestStateFlags(client_state::kInWorld), 0u);  // no switch in watch mode
  EXPECT_EQ(State_GetOwnMap(), 31);
  EXPECT_EQ(own_->x, 640);
  // The table is emptied of the player too, where 1 would be left in other tests. The object own_
  // itself remains and has been moved to the entry's x of 640.
  EXPECT_EQ(World_GetCharacterTableCount(), 0);
}

TEST_F(Presence, ReloadInPlaceMakesTheNewMapsStagePicture) {
  Tbl_ClearStageTable();
  StageRecord plain;
  plain.code = 31;
  ASSERT_TRUE(Tbl_PutStageRecord(plain));
  StageRecord animated;
  animated.code = 32;
  animated.floorAniNumber = 4;
  ASSERT_TRUE(Tbl_PutStageRecord(animated));
  // A stage without floorAniNumber is shown by an object of definition 101 and one with it by 113.
  // Both definitions must exist before the reloads, which make their pictures from them.
  for (std::int32_t def : {101, 113}) {
    SceneObject* d = Obj_NewDefinition(def, 0);
    ASSERT_NE(d, nullptr);
    d->processCode = 2;
    d->shapeId = -1;
  }
  auto count = [](std::int32_t def) {
    int n = 0;
    // Slots can be empty or hold objects no longer live, so both are checked before the definition
    // is compared.
    for (int i = 0; i < Obj_GetMaximum(); ++i)
      if (SceneObject* o = Obj_GetSlot(i); o != nullptr && (o->stateFlags & kObjLive) && o->definition == def) ++n;
    return n;
  };
  SceneObject* monster = Enter(Record(kMonster, 3200, 3200));
  ASSERT_NE(monster, nullptr);
  // The handle is kept because the pointer may not be used once the reload has destroyed the
  // monster. A handle to a destroyed object gives null.
  const ObjectHandle monsterHandle = Obj_GetHandle(monster);
  App_ClearStateFlags(client_state::kFreeCamera);
  World_ReloadMapInPlace(31, 640, 640);
  EXPECT_EQ(count(101), 1);
  EXPECT_EQ(Obj_FromHandle(monsterHandle), nullptr);  // the old map's characters are gone, on any plane
  EXPECT_NE(Obj_FromHandle(Obj_GetHandle(own_)), nullptr);
  App_SetStateFlags(client_state::kFreeCamera);
  World_ReloadMapInPlace(32, 640, 640);  // the old picture went with the old map
  EXPECT_EQ(count(101), 0);
  EXPECT_EQ(count(113), 1);
  // The flag was cleared for the first reload and set for the second. It is cleared again, with
  // the stage table, so that later tests do not start with either.
  App_ClearStateFlags(client_state::kFreeCamera);
  Tbl_ClearStageTable();
}

TEST_F(Presence, APartyMemberEnteringTheViewRefreshesItsPartyEntry) {
  GameState* gs = State_GetGameState();
  auto* bytes = reinterpret_cast<std::uint8_t*>(gs);
  const std::int32_t member = 4711, on = 1;
  std::memcpy(gs->party[2], &member, 4);
  std::memcpy(bytes + 115592, &on, 4);  // the party switch
  // Slot 2 gives 3, since the index counts from 1 and keeps 0 for an id outside the party. The
  // switch must be set for a member to be found.
  ASSERT_EQ(State_GetPartyIndex(member), 3);
  SceneObject* o = Enter(Record(member, 3200, 3264));
  ASSERT_NE(o, nullptr);
  std::int32_t pos[2] = {0, 0};
  std::uint32_t handle = 0;
  // The fields are read at their byte offsets: positions take 8 bytes a slot from 115422, handles
  // 4 from 115542. For slot 2 that is 115438 and 115550.
  std::memcpy(pos, bytes + 115422 + 8 * 2, 8);
  std::memcpy(&handle, bytes + 115542 + 4 * 2, 4);
  EXPECT_EQ(pos[0], o->x);
  EXPECT_EQ(pos[1], o->y);
  EXPECT_EQ(handle, Obj_GetHandle(o));
  // A character outside the party changes no entry; without the switch nobody is a member.
  std::memset(bytes + 115542, 0, 40);
  Enter(Record(4712, 3200, 3200));
  EXPECT_EQ(std::memcmp(bytes + 115542, std::vector<std::uint8_t>(40, 0).data(), 40), 0);
  // The id is still in slot 2, but with the switch at 0 the lookup answers 0 for it.
  std::memset(bytes + 115592, 0, 4);
  EXPECT_EQ(State_GetPartyIndex(member), 0);
}

TEST_F(Presence, EnterWorldExMarksTheTemporaryStage) {
  MsgChangeMapEx m{};
  m.tempSwitch = 0;
  m.tempValue = 9;
  m.entry = Entry(40, "h");
  const auto p = Bytes(m);
  // The message is an 8-byte head and the 44-byte entry, 52 in all, so 51 is refused.
  Msg_OnEnterWorldEx(p.data(), 51, 0, nullptr);
  EXPECT_EQ(App_TestStateFlags(client_state::kInWorld), 0u);
  Msg_OnEnterWorldEx(p.data(), 52, 0, nullptr);
  EXPECT_NE(App_TestStateFlags(client_state::kInWorld), 0u);
  // The entry alone is stored, without the head, so the stored record has the same form as after a
  // plain world entry.
  EXPECT_EQ(std::memcmp(World_GetEntryRecord(), &m.entry, 44), 0);
}

TEST(PresenceHelpers, FacingToward) {
  // From 1 to 2 the facing is 1, and the way back gives 5, the opposite. Equal values give 0, and
  // so do two null objects, which therefore must not be read.
  EXPECT_EQ(World_FacingToward(1, 2), 1);
  EXPECT_EQ(World_FacingToward(2, 1), 5);
  EXPECT_EQ(World_FacingToward(2, 2), 0);
  EXPECT_EQ(World_FacingTowardObject(nullptr, nullptr), 0);
}

}  // namespace
