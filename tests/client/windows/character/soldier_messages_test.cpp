// The server's soldier messages fill the player's soldier list, formation and AI mode; a message
// of another length, or a place outside 0..9, changes nothing.

#include "client/windows/character/soldier_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/wrong_length.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/status_messages.h"
#include "client/world/game_state_access.h"

namespace {

// Feeds hand-made server messages to the soldier handlers and reads the outcome back through the
// World_ accessors, then checks the requests that go the other way. The first fixture only resets
// the game state and builds records and entries. SoldierRequests extends it with a send hook and a
// log sink, so that a test can see what was sent and which message was dropped. A handler writes
// into the shared game state, so a refused message is shown by the old values still standing
// there.
class SoldierMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
  }
  void TearDown() override { State_FreeAllForTest(); }
  // A record is zero but for the part of the strength at 21, the whole at 25 and the id at 37.
  // These offsets are odd, hence the copies byte by byte.
  static std::vector<std::uint8_t> Record(std::int32_t id, std::uint32_t part, std::uint32_t whole) {
    std::vector<std::uint8_t> r(kSoldierRecordBytes, 0);
    std::memcpy(r.data() + 21, &part, 4);
    std::memcpy(r.data() + 25, &whole, 4);
    std::memcpy(r.data() + 37, &id, 4);
    return r;
  }
  // An entry is the place as four bytes followed by the record. The payload is cut or padded with
  // zeros to the wanted length at the end, so a test can make it one byte short or long with the
  // content otherwise intact.
  static int Entry(std::int32_t place, const std::vector<std::uint8_t>& record, std::size_t length = kSoldierEntryBytes) {
    std::vector<std::uint8_t> p(4);
    std::memcpy(p.data(), &place, 4);
    p.insert(p.end(), record.begin(), record.end());
    p.resize(length, 0);
    return Win_Soldier_OnSoldierEntry(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }
  // The place must be within 0..9, as the pointer is used without a check.
  static std::int32_t IdAt(std::int32_t place) {
    std::int32_t id = 0;
    std::memcpy(&id, World_GetSoldier(place) + 37, 4);
    return id;
  }
};

TEST_F(SoldierMessages, TheWholeListComesWithTheRightLengthOnly) {
  std::vector<std::uint8_t> list(kSoldierListBytes, 0);
  for (std::int32_t place = 0; place < 10; ++place) {
    const std::int32_t id = 7200001 + place;
    // The ten records follow each other without a gap or a header, so the id of place 3 lies at 3
    // * kSoldierRecordBytes + 37.
    std::memcpy(list.data() + place * kSoldierRecordBytes + 37, &id, 4);
  }
  // The short message is tried first, while the ids are still zero; after the full list its
  // refusal would not show.
  Win_Soldier_OnSoldierBlock(list.data(), static_cast<int>(list.size()) - 1, 0, nullptr);
  EXPECT_EQ(IdAt(0), 0) << "one byte short: ignored";
  Win_Soldier_OnSoldierBlock(list.data(), static_cast<int>(list.size()), 0, nullptr);
  for (std::int32_t place = 0; place < 10; ++place) EXPECT_EQ(IdAt(place), 7200001 + place) << place;
}

TEST_F(SoldierMessages, OneEntryReplacesItsPlaceClearsItsFightStateAndSetsItsStrength) {
  std::uint8_t* fight = World_GetSoldierFightState(4);
  // The state is filled with 0x5A first, so that the zeros found at the end must come from the
  // handler.
  std::memset(fight, 0x5A, sizeof State_GetGameState()->soldierFightStates[4]);
  struct Case {
    const char* name;
    std::uint32_t part, whole;
    std::uint8_t percent;
  };
  // The strength byte is the part as a percentage of the whole: 50 of 100 gives 50, and 150 of 100
  // is held at 100. A whole of 0 gives 0, so it must not be divided by.
  const Case cases[] = {{"half", 50, 100, 50}, {"full", 100, 100, 100}, {"over", 150, 100, 100},
                        {"no strength", 0, 100, 0}, {"no whole", 10, 0, 0}};
  for (const Case& c : cases) {
    Entry(4, Record(7200009, c.part, c.whole));
    EXPECT_EQ(IdAt(4), 7200009) << c.name;
    EXPECT_EQ(*World_GetSoldierFlagByte(4), c.percent) << c.name;
  }
  for (std::size_t i = 0; i < sizeof State_GetGameState()->soldierFightStates[4]; ++i) EXPECT_EQ(fight[i], 0) << i;
  EXPECT_EQ(IdAt(3), 0) << "the other places stay";
}

TEST_F(SoldierMessages, BadEntriesChangeNothing) {
  Entry(2, Record(7200002, 1, 1));
  // Every refused entry has an id of its own, so a failing check tells which of them got through.
  // Place 10 is the first one past the end.
  Entry(10, Record(7200010, 1, 1));
  Entry(-1, Record(7200011, 1, 1));
  Entry(2, Record(7200012, 1, 1), kSoldierEntryBytes - 1);
  Entry(2, Record(7200013, 1, 1), kSoldierEntryBytes + 1);
  EXPECT_EQ(IdAt(2), 7200002);
  for (std::int32_t place = 0; place < 10; ++place)
    if (place != 2) {
      EXPECT_EQ(IdAt(place), 0) << place;
    }
}

TEST_F(SoldierMessages, FormationAndAiModeTakeTheFirstByte) {
  const std::uint8_t formation[4] = {7, 1, 2, 3};
  Win_Soldier_OnFormation(formation, 4, 0, nullptr);
  EXPECT_EQ(World_GetPlayerFormation(), 7);
  // Starting one byte further on, the message would set formation 1 if it were accepted.
  Win_Soldier_OnFormation(formation + 1, 3, 0, nullptr);
  EXPECT_EQ(World_GetPlayerFormation(), 7) << "a short message is ignored";
  const std::uint8_t mode[4] = {4, 0, 0, 0};
  Win_Soldier_OnAiMode(mode, 4, 0, nullptr);
  EXPECT_EQ(World_GetSoldierAiMode(), 4);
  // The length says 5 but the array has four bytes, so the handler must refuse by the length
  // before it reads anything.
  Win_Soldier_OnAiMode(formation, 5, 0, nullptr);
  EXPECT_EQ(World_GetSoldierAiMode(), 4);
}

// ---- requests, notices and the log lines of dropped messages ----

struct SoldierSent {
  std::uint16_t code;
  // The serial is kept as well, because the store request is expected to go out with 0.
  std::uint32_t serial;
  std::vector<std::uint8_t> bytes;
};
std::vector<SoldierSent> g_soldierSent;
void RecordSoldierSend(std::uint16_t code, std::uint32_t serial, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_soldierSent.push_back({code, serial, std::vector<std::uint8_t>(p, p + length)});
}
std::vector<std::string> g_soldierLog;
void RecordSoldierLog(const char* line) { g_soldierLog.emplace_back(line); }

// Reads four bytes at an offset without checking the size, so the tests assert the payload's
// length before they call it.
std::int32_t SentWord(const SoldierSent& s, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, s.bytes.data() + at, 4);
  return v;
}

class SoldierRequests : public SoldierMessages {
 protected:
  void SetUp() override {
    // The base fixture runs first here and last in TearDown, so the game state is there as long as
    // the hook and the sink are.
    SoldierMessages::SetUp();
    g_soldierSent.clear();
    g_soldierLog.clear();
    Win_Base_SetSendHook(&RecordSoldierSend);
    Net_SetWrongLengthSink(&RecordSoldierLog);
    Net_ResetWrongLengthLog();
    Tbl_ClearItemTable();
  }
  void TearDown() override {
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Tbl_ClearItemTable();
    SoldierMessages::TearDown();
  }
  // Gives each bag slot the item code 0x2711 (10001), low byte first. Any code other than 0 makes
  // a slot count as taken.
  static void FillBag() {
    for (std::int32_t i = 0; i < State_GetBagSlots(World_GetOwnCharacter()); ++i) {
      CarriedItem* c = World_GetBagSlot(i);
      c->raw[carried::kCode] = 0x11;
      c->raw[carried::kCode + 1] = 0x27;
    }
  }
  // Changes only the card at 41, the character code at 72 and the id at 37; the other bytes of the
  // record stay as they were.
  static void SetSoldier(std::int32_t place, std::uint16_t card, std::uint16_t charCode, std::uint32_t id) {
    std::uint8_t* r = World_GetSoldier(place);
    std::memcpy(r + 41, &card, 2);
    std::memcpy(r + 72, &charCode, 2);
    std::memcpy(r + 37, &id, 4);
  }
};

TEST_F(SoldierRequests, ModeAndFormationAreSentOnlyWhenTheyChangeAndFit) {
  World_SetSoldierAiMode(1);
  World_SetPlayerFormation(2);
  struct Case {
    const char* name;
    bool formation;
    std::int32_t value;
    std::int32_t answer;  // SendSelection's; ignored for modes
    bool sent;
  };
  // SendSelection answers 1 for a valid formation even when it is the current one and nothing is
  // sent, so the answer does not tell whether a request went out; 0 stands for a value out of
  // range.
  const Case cases[] = {
      {"mode 2", false, 2, 0, true},          {"current mode", false, 1, 0, false},
      {"mode 6", false, 6, 0, false},         {"mode -1", false, -1, 0, false},
      {"formation 3", true, 3, 1, true},      {"current formation", true, 2, 1, false},
      {"formation 10", true, 10, 0, false},   {"formation -1", true, -1, 0, false},
  };
  for (const Case& c : cases) {
    g_soldierSent.clear();
    // The EXPECT_EQ macro is built so that the else below still belongs to this if.
    if (c.formation) EXPECT_EQ(Win_Soldier_SendSelection(c.value), c.answer) << c.name;
    else Win_Soldier_SendMode(c.value);
    ASSERT_EQ(g_soldierSent.size(), c.sent ? 1u : 0u) << c.name;
    if (!c.sent) continue;
    EXPECT_EQ(g_soldierSent[0].code, c.formation ? 3103 : 3104) << c.name;
    ASSERT_EQ(g_soldierSent[0].bytes.size(), 4u) << c.name;
    EXPECT_EQ(SentWord(g_soldierSent[0], 0), c.value) << c.name;
  }
  EXPECT_EQ(World_GetSoldierAiMode(), 1) << "a request changes nothing before the answer";
  EXPECT_EQ(World_GetPlayerFormation(), 2);
}

TEST_F(SoldierRequests, StoringASoldierAsksForTheFirstFreeBagSlotOrRefusesAFullBag) {
  SetSoldier(3, 5001, 0, 7300003);  // a soldier with card
  SetSoldier(4, 0, 120, 7300004);   // a soldier without card
  // Any code but 0 makes slot 0 taken, so the first free one is slot 1.
  World_GetBagSlot(0)->raw[carried::kCode] = 9;
  Win_Soldier_RequestStore(3);
  ASSERT_EQ(g_soldierSent.size(), 1u);
  EXPECT_EQ(g_soldierSent[0].code, 3108);
  EXPECT_EQ(g_soldierSent[0].serial, 0u);
  // Of the twenty bytes, the bag slot is at 0, the place at 12 and the soldier's id at 16.
  ASSERT_EQ(g_soldierSent[0].bytes.size(), 20u);
  EXPECT_EQ(SentWord(g_soldierSent[0], 0), 1) << "slot 0 is taken";
  EXPECT_EQ(SentWord(g_soldierSent[0], 12), 3);
  EXPECT_EQ(static_cast<std::uint32_t>(SentWord(g_soldierSent[0], 16)), 7300003u);
  FillBag();
  g_soldierSent.clear();
  Win_Soldier_RequestStore(3);
  EXPECT_TRUE(g_soldierSent.empty()) << "a card soldier needs a bag slot";
  // The bag is still full here: a soldier without a card needs no slot, so the request goes out
  // all the same.
  Win_Soldier_RequestStore(4);
  ASSERT_EQ(g_soldierSent.size(), 1u);
  EXPECT_EQ(SentWord(g_soldierSent[0], 0), -1) << "a soldier without card goes with bag slot -1";
  g_soldierSent.clear();
  // Places outside 0..9 are refused before a record is looked at.
  Win_Soldier_RequestStore(10);
  Win_Soldier_RequestStore(-1);
  EXPECT_TRUE(g_soldierSent.empty());
}

TEST_F(SoldierRequests, TheOpeningQueryHasItsFixedValues) {
  Win_Soldier_SendEquipQuery();
  ASSERT_EQ(g_soldierSent.size(), 1u);
  EXPECT_EQ(g_soldierSent[0].code, 3295);
  // The values stand low byte first: from byte 10 on they are 11, 9999 (0x270F), 1 and 9999, which
  // makes 26 bytes in all.
  const std::vector<std::uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 0x0F, 0x27, 0, 0,
                                          1, 0, 0, 0, 0x0F, 0x27, 0, 0};
  EXPECT_EQ(g_soldierSent[0].bytes, want);
}

TEST_F(SoldierRequests, DroppedMessagesLeaveOneLineEach) {
  // One buffer serves all cases. It is longer than the longest length in the table, so no case
  // reads past its end.
  const std::vector<std::uint8_t> bytes(kSoldierListBytes + 1, 0);
  struct Case {
    int code;
    int (*handler)(const std::uint8_t*, int, int, const MessageHeader*);
    int length;
    const char* line;
  };
  // The lengths fit together: ten records of 2085 bytes make 20850, and one record with its place
  // in front makes 2089.
  const Case cases[] = {
      {4092, &Win_Soldier_OnFormation, 3, "message 4092 dropped: 3 bytes, 4 expected"},
      {4093, &Win_Soldier_OnAiMode, 5, "message 4093 dropped: 5 bytes, 4 expected"},
      {4094, &Win_Soldier_OnSoldierBlock, 20849, "message 4094 dropped: 20849 bytes, 20850 expected"},
      {4095, &Win_Soldier_OnSoldierEntry, 2088, "message 4095 dropped: 2088 bytes, 2089 expected"},
      {4105, &Win_Soldier_OnNotice, 18, "message 4105 dropped: 18 bytes, 19 expected"},
      {4151, &Win_Soldier_OnNoticeB, 20, "message 4151 dropped: 20 bytes, 19 expected"},
  };
  for (const Case& c : cases) {
    g_soldierLog.clear();
    // The message number in the log line comes from this scope, as the handlers get no header.
    NetHandlingScope scope(c.code);
    c.handler(bytes.data(), c.length, 0, nullptr);
    ASSERT_EQ(g_soldierLog.size(), 1u) << c.code;
    EXPECT_EQ(g_soldierLog[0], c.line);
  }
  g_soldierLog.clear();
  NetHandlingScope scope(4095);
  std::vector<std::uint8_t> entry(kSoldierEntryBytes, 0);
  // This entry has the right length and fails only by its place, so its line names the place
  // instead of the two lengths.
  entry[0] = 12;
  Win_Soldier_OnSoldierEntry(entry.data(), static_cast<int>(entry.size()), 0, nullptr);
  ASSERT_EQ(g_soldierLog.size(), 1u);
  EXPECT_EQ(g_soldierLog[0], "message 4095 dropped: place 12");
}

TEST_F(SoldierRequests, NoticesReadTheirNameAndPickTheirText) {
  ItemRecord plain;
  plain.code = 5001;
  Tbl_PutItemRecord(plain);
  ItemRecord quiet;
  quiet.code = 5002;
  // This bit in type2 is the only difference between the two items, apart from their codes, and it
  // changes which text is picked.
  quiet.type2 = 0x400000;
  Tbl_PutItemRecord(quiet);
  // The notice is the item code in four bytes and a name field of fifteen.
  std::uint8_t payload[19] = {};
  const std::int32_t code = 5001;
  std::memcpy(payload, &code, 4);
  std::memset(payload + 4, 'A', 15);  // no terminator: all fifteen bytes
  SoldierNotice n;
  ASSERT_TRUE(Win_Soldier_DecodeNotice(payload, 19, &n));
  EXPECT_EQ(n.item, 5001);
  // The decoded name has to end with a zero of its own even when the field is full, so it needs
  // room for sixteen bytes.
  EXPECT_EQ(std::string(n.name), std::string(15, 'A'));
  payload[4 + 3] = 0;
  ASSERT_TRUE(Win_Soldier_DecodeNotice(payload, 19, &n));
  EXPECT_EQ(std::string(n.name), "AAA");
  payload[4 + 14] = static_cast<std::uint8_t>(0xA4);  // a lead byte cut by the field's end
  // The zero set before is overwritten, so the name runs to the end of the field again and the
  // half character there is reached. It is dropped, which leaves fourteen letters.
  payload[4 + 3] = 'A';
  ASSERT_TRUE(Win_Soldier_DecodeNotice(payload, 19, &n));
  EXPECT_EQ(std::string(n.name), std::string(14, 'A'));
  EXPECT_FALSE(Win_Soldier_DecodeNotice(payload, 18, &n));
  struct Case {
    std::int32_t item;
    bool second;
    std::int32_t text;
  };
  // An ordinary item has a text for both notices. The item with the type2 bit has none (0) for the
  // first and its own for the second, and a code that is not in the item table gives 0 for both.
  const Case cases[] = {{5001, false, 20358}, {5001, true, 20590}, {5002, false, 0},
                        {5002, true, 5000077}, {4999, false, 0},     {4999, true, 0}};
  for (const Case& c : cases) {
    n.item = c.item;
    EXPECT_EQ(Win_Soldier_NoticeTextId(n, c.second), c.text) << c.item << " " << c.second;
  }
}

}  // namespace
