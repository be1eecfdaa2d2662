// Army, force, city and state-block messages: exact and minimum sizes as case tables, the city
// owners with the current map's force, force values and records, the army data and the
// map-bound entries.

#include "client/world/state_blocks.h"

#include <functional>
#include <vector>

#include "client/tables/state_helpers.h"
#include "client/world/combat_codec.h"
#include "engine/platform/byte_reader.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

// Runs the message handlers directly on raw payloads and reads the result from the shared state.
// That state is global, so it is reset on both sides of each test, with the base fixture set up
// first and torn down last.
class StateBlocks : public WorldFixture {
 public:
  void SetUp() override {
    WorldFixture::SetUp();
    State_ResetStateBlocks();
  }
  void TearDown() override {
    State_ResetStateBlocks();
    State_ResetSignalMusic();
    State_SetForcedMusic(0);
    WorldFixture::TearDown();
  }
  // Passes the vector's own length as the message size and no header, so it suits only handlers
  // that work from the payload alone.
  static void Feed(int (*handler)(const uint8_t*, int, int, const MessageHeader*), const std::vector<std::uint8_t>& p) {
    handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }
  static std::uint32_t Word32(const std::uint8_t* p) { return LoadLe32(p); }
};

// The message starts zeroed, so the places in moreCities that are not filled stay 0, which ends
// the list. The copy has no bounds check: `more` must not be longer than that array.
MsgRecordValueUpdate CityOwner(std::uint16_t city, std::uint32_t army, std::uint8_t force,
                               std::initializer_list<std::uint16_t> more, std::uint32_t value) {
  MsgRecordValueUpdate m{};
  m.city = city;
  m.army = army;
  m.force = force;
  std::size_t i = 0;
  for (std::uint16_t c : more) m.moreCities[i++] = c;
  m.value = value;
  return m;
}

TEST_F(StateBlocks, CityOwnerWithForceZeroUpdatesTheFirstCitysArmyAndValueOnly) {
  std::uint8_t* first = State_GetCityEntry(5);
  std::uint8_t* second = State_GetCityEntry(6);
  ASSERT_NE(first, nullptr);
  // Both cities start with force 2, so a handler that wrote the message's 0 into either of them
  // would show.
  first[4] = 2;
  second[4] = 2;
  Feed(&Msg_OnCityOwner, Bytes(CityOwner(5, 77, 0, {6}, 1234)));
  EXPECT_EQ(Word32(first + kCityArmyAt), 77u);
  EXPECT_EQ(Word32(first + kCityValueAt), 1234u);
  EXPECT_EQ(first[kCityForceAt], 2);
  EXPECT_EQ(second[kCityForceAt], 2);
  EXPECT_EQ(State_GetMapForce(), 0);
}

TEST_F(StateBlocks, CityOwnerWhoseThirdCityIsTheCurrentMapSetsItsForce) {
  // Set before the message arrives, since the handler compares the listed cities with the current
  // map. The message names 5, then 8 and 9; city 9 matches, the 0 stops the walk, and 10 is not
  // reached.
  World_SetStageForTest(9);
  Feed(&Msg_OnCityOwner, Bytes(CityOwner(5, 77, 3, {8, 9, 0, 10}, 1)));
  EXPECT_EQ(State_GetCityEntry(5)[kCityForceAt], 3);
  EXPECT_EQ(State_GetCityEntry(8)[kCityForceAt], 3);
  EXPECT_EQ(State_GetCityEntry(9)[kCityForceAt], 3);
  EXPECT_EQ(State_GetCityEntry(10)[kCityForceAt], 0) << "a 0 ends the list";
  EXPECT_EQ(State_GetMapForce(), 3);
  EXPECT_EQ(State_IsSignalPlaying(), 1) << "the new force's signal music";
}

TEST_F(StateBlocks, WholeBlockSizes) {
  struct Case {
    const char* name;
    int (*handler)(const uint8_t*, int, int, const MessageHeader*);
    int size;
    // True when only this length is accepted, false when it is the minimum and longer messages are
    // taken too.
    bool exact;
    std::function<bool()> taken;
  };
  // Each name gives the message number and its size. The payload is all 0xAB, so one byte at the
  // start of the target tells whether it was stored; the map-bound block is recognised by its
  // presence switch instead.
  const Case cases[] = {
      {"4142 474", &Msg_OnForceTable, 474, true, [] { return State_GetGameState()->playerForces[0][0] == 0xAB; }},
      {"4100 1060", &Msg_OnBlock1060, 1060, true, [] { return State_GetGameState()->quests[0] == 0xAB; }},
      {"4101 1980", &Msg_OnBlock1980, 1980, true, [] { return State_GetGameState()->troops[0] == 0xAB; }},
      {"4176 38", &Msg_OnTimedBlock, 38, false, [] { return State_GetTimedBlock()[0] == 0xAB; }},
      {"4196 100", &Msg_OnMapBoundBlock, 100, true, [] { return World_GetMapBoundBlock().presenceSwitch == 1; }},
      {"4208 2110", &Msg_OnStateRecord2110, 2110, false,
       [] { return reinterpret_cast<const std::uint8_t*>(State_GetGameState())[kStateRecord2110At] == 0xAB; }},
      {"4165 2460", &Msg_OnArmyData, 2460, false, [] { return State_GetGameState()->armyBlock[0] == 0xAB; }},
      {"4163 354", &Msg_OnArmyChannels, 354, false, [] { return State_GetGameState()->armyChannels[0][0] == 0xAB; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const int delta : {-1, 1, 0}) {
      // A full restart for each length, as bytes stored by an accepted message would make a later
      // refusal look like success. The calls stay paired: the first TearDown answers the
      // framework's SetUp, and its own TearDown answers the last SetUp here.
      TearDown();
      SetUp();
      std::vector<std::uint8_t> p(static_cast<std::size_t>(k.size + delta), 0xAB);
      Feed(k.handler, p);
      // For the exact 474, lengths 473 and 475 are refused. For the minimum 38, length 37 is
      // refused and 39 is taken.
      const bool want = delta == 0 || (delta > 0 && !k.exact);
      EXPECT_EQ(k.taken(), want) << "length " << k.size + delta;
    }
  }
}

TEST_F(StateBlocks, ForceValueKinds) {
  struct Case {
    std::uint8_t kind;
    std::function<std::int32_t()> read;
  };
  const Case cases[] = {
      {1, [] { return State_GetForceValue(1); }},
      {3, [] { return State_GetForceValue(3); }},
      {11, [] { return State_GetForceValue(11); }},
      {22, [] { return State_GetForceValue(22); }},
  };
  for (const Case& k : cases) {
    Feed(&Msg_OnForceValue, Bytes(MsgStateBlockValue{k.kind, 321}));
    EXPECT_EQ(k.read(), 321) << static_cast<int>(k.kind);
  }
  // Kind 23 (and 0, 4, 10) changes nothing anywhere.
  const std::vector<std::uint8_t> before(reinterpret_cast<std::uint8_t*>(State_GetGameState()),
                                         reinterpret_cast<std::uint8_t*>(State_GetGameState()) + sizeof(GameState));
  // The snapshot was taken after the four kinds above were stored, and 999 differs from their 321,
  // so overwriting one of them would show in the comparison of the whole state.
  for (std::uint8_t kind : {0, 4, 10, 23}) Feed(&Msg_OnForceValue, Bytes(MsgStateBlockValue{kind, 999}));
  EXPECT_EQ(std::memcmp(before.data(), State_GetGameState(), sizeof(GameState)), 0);
}

TEST_F(StateBlocks, ForceRecordOnlyForForces11To22) {
  MsgStateBlockEntry m{};
  m.force = 12;
  m.head[0] = 7;
  m.word = 500;
  m.byte = 9;
  Feed(&Msg_OnForceRecord, Bytes(m));
  const std::uint8_t* record = State_GetForceEntry(12);
  EXPECT_EQ(record[0], 7);
  // The head fills the start of the record, the word follows at byte 36 in little-endian order and
  // the single byte at 38.
  EXPECT_EQ(LoadLe16(record + 36), 500);
  EXPECT_EQ(record[38], 9);
  // 23 is the first force past the range. The head changes to 8 so that a write landing on entry
  // 12 by mistake would be seen.
  m.force = 23;
  m.head[0] = 8;
  Feed(&Msg_OnForceRecord, Bytes(m));
  EXPECT_EQ(State_GetForceEntry(12)[0], 7);
}

TEST_F(StateBlocks, MapBoundEntryReplacesOnlyAMatchingKey) {
  std::vector<std::uint8_t> block(100, 0);
  // The block holds a count at byte 0 and then entries of 12 bytes, at 4 and 16, each with its key
  // in the middle word. So keyA lies at byte 8 and keyB at 20.
  const std::uint32_t count = 2, keyA = 50, keyB = 60;
  std::memcpy(block.data(), &count, 4);
  std::memcpy(block.data() + 4 + 4, &keyA, 4);
  std::memcpy(block.data() + 16 + 4, &keyB, 4);
  Feed(&Msg_OnMapBoundBlock, block);
  const std::vector<std::uint8_t> kept(World_GetMapBoundBlock().block, World_GetMapBoundBlock().block + 100);
  Feed(&Msg_OnMapBoundEntry, Bytes(MsgPlayerBlockEntry{1, 70, 2}));
  EXPECT_EQ(std::memcmp(kept.data(), World_GetMapBoundBlock().block, 100), 0) << "no key 70: unchanged";
  // Key 60 matches the second entry, so 11 goes to byte 16 and 22 to byte 24, on either side of
  // the key.
  Feed(&Msg_OnMapBoundEntry, Bytes(MsgPlayerBlockEntry{11, keyB, 22}));
  EXPECT_EQ(LoadLe32(World_GetMapBoundBlock().block + 16), 11u);
  EXPECT_EQ(LoadLe32(World_GetMapBoundBlock().block + 24), 22u);
}

TEST_F(StateBlocks, StateRecord208IsTakenOnlyWithItsMarks) {
  struct Case {
    const char* name;
    std::uint32_t at16, at20;
    bool taken;
  };
  // One mark is enough: the word at 16 above 0xFFFFFF, or a low byte other than 0 in the word at
  // 20. The second row fails both, since 0x100 has a low byte of 0.
  const Case cases[] = {
      {"both empty", 0, 0, false},
      {"word 16 at the limit", 0xFFFFFF, 0x100, false},
      {"word 16 above", 0x1000000, 0, true},
      {"low byte of 20 set", 0, 1, true},
  };
  for (const Case& k : cases) {
    // Without this a refused row would still find the 0x5A of an earlier accepted one.
    State_ResetStateBlocks();
    // 208 bytes of record and a 16-bit word after them; p[208] = 3 with p[209] = 0 reads as 3.
    std::vector<std::uint8_t> p(210, 0);
    p[0] = 0x5A;
    std::memcpy(p.data() + 16, &k.at16, 4);
    std::memcpy(p.data() + 20, &k.at20, 4);
    p[208] = 3;
    Feed(&Msg_OnStateRecord208, p);
    std::uint16_t word = 0;
    EXPECT_EQ(State_GetStateRecord208(&word)[0] == 0x5A, k.taken) << k.name;
    EXPECT_EQ(word == 3, k.taken) << k.name;
  }
}

}  // namespace
