// The assistant's buffs and remedies, party code words and invitations on a fake world: the
// status file's reading (keys, elements, bad lines), the remedy choice (buff first, the first
// listing harmful kind decides, the 800-pixel reach), native 515's pass every 120th call, the
// party-kind filter, each code word's setting bit and coloured line, and 3057 for nearby players.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/assist_natives.h"
#include "client/assistant/buffs.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/combat.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/tables/client_utils.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/script/script_vm.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_messages.h"
#include "client/world/presence_messages.h"
#include "client/world/property_messages.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_character_fixture.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"

namespace {

using worldtest::kOwnId;

// Drives the assistant's buff, code word, invitation and script native functions directly and
// judges them by their traces: requests caught by a send hook, lines in the chat ring, and changed
// settings or runtime fields. The settings, runtime state, status table, natives table and request
// list are process-wide, so the fixture or the test resets them around its work. Tests on remedies
// first parse a status text and put items in the bag, then call the step under test. Tests on
// natives clear the table, register the assistant's rows, call by number and clear the table
// again.
struct WordsSent {
  int code;
  std::string payload;
};
std::vector<WordsSent>& WordsRequests() {
  static std::vector<WordsSent> sent;
  return sent;
}
// Builds the string from pointer and length, so zero bytes inside a binary payload are kept and
// tests can read fields at fixed offsets after the sender's buffer is gone.
std::int32_t WordsRecord(int code, const void* payload, int length, int) {
  WordsRequests().push_back({code, std::string(static_cast<const char*>(payload), static_cast<std::size_t>(length))});
  return 1;
}
// Global and not reset between tests: some of them advance it and leave it advanced. Tests should
// therefore rely only on differences in seconds, not on the starting value.
std::int64_t g_words_seconds = 2000000;
std::int64_t WordsSeconds() { return g_words_seconds; }

constexpr std::int32_t kWordsOwnX = 2048, kWordsOwnY = 1600;
constexpr std::int32_t kPoisonCure = 1003, kAttackItem = 5001;

class AssistBuffsWords : public worldtest::WorldCharacters {
 protected:
  // The base fixture comes first because the player is spawned into the world it builds. The
  // request list is emptied before the hook goes in and not again after the spawn, so a test that
  // expects an exact list of requests also depends on the setup and on Player() sending nothing.
  void SetUp() override {
    WorldCharacters::SetUp();
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    Assist_ForgetStatusTable();
    Win_Chat_Reset();
    WordsRequests().clear();
    Msg_SetRequestSendHook(&WordsRecord);
    Assist_SetSecondsClockForTest(&WordsSeconds);
    os::headless::SetTick(tick_);
    State_SetServerFlags(2);
    own_ = SpawnOwn(kWordsOwnX, kWordsOwnY);
    for (std::int32_t code : {kPoisonCure, kAttackItem, 5025}) PutItem(code);
  }
  // The hooks come out before the base class takes the world down, so requests made during
  // teardown don't reach the recorder. Settings, status table, server flags and chat go back to
  // their empty state for whichever test runs next.
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Assist_SetSecondsClockForTest(nullptr);
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    Assist_ForgetStatusTable();
    State_SetServerFlags(0);
    Win_Chat_Reset();
    WorldCharacters::TearDown();
  }
  // Only the code is set; the other fields keep the record's defaults. A test that needs more,
  // such as a job limit, reads the record back, changes it and puts it again. The code is narrowed
  // to 16 bits, so it must not exceed 65535.
  static void PutItem(std::int32_t code) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    Tbl_PutItemRecord(r);
  }
  // Writes straight into the slot's raw bytes, so no request is sent and nothing is checked. The
  // bag size is set as well, so the slot should be below 40. The slot gets a count of 1, a single
  // piece of the item.
  static void Carry(std::int32_t slot, std::uint16_t code) {
    GameState* g = State_GetGameState();
    g->own.bagSlots = 40;
    std::memcpy(g->bag[slot].raw + carried::kCode, &code, sizeof code);
    const std::uint16_t one = 1;
    std::memcpy(g->bag[slot].raw + carried::kCount, &one, sizeof one);
  }
  // A fatal ASSERT can't be used in a function that returns a value, so a failed spawn is reported
  // with EXPECT and handed back as null. Callers that go on to use the object must check it first.
  SceneObject* Player(std::int32_t id, std::int32_t x, std::int32_t y, const char* name = "") {
    SceneObject* o = Spawn(id, x, y, 0, 0, name);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return nullptr;
    o->processCode = 22;
    Rec(o)->side = 1;  // the player's own side: not an enemy
    return o;
  }
  // Gives the codes in sending order. Comparing the whole list with an expected one also catches
  // an extra request, not just a lacking one.
  static std::vector<int> Codes() {
    std::vector<int> codes;
    for (const WordsSent& s : WordsRequests()) codes.push_back(s.code);
    return codes;
  }
  SceneObject* own_ = nullptr;
  std::uint32_t tick_ = 100000;
};

TEST_F(AssistBuffsWords, TheStatusFileFillsEntriesOnlyFromGoodElements) {
  struct Case {
    const char* name;
    const char* text;
    bool harm;
    const char* key;
    std::vector<AssistRemedy> entries;  // the key's filled entries in order
  };
  // The long line outlives the table that points into it.
  const std::string longLine = "ATK=i1," + std::string(2100, '9') + "\n";
  // In the expected pairs the first number is the kind, 1 for an "i" element and 2 for an "m"
  // element, and the second is the code. So "i5001,x7,m12" becomes {1, 5001}, {2, 12}. In the last
  // case even the good i1 at the front is lost, because the overlong line is dropped as a whole.
  const Case cases[] = {
      {"x7 leaves no entry, m12 takes the next", "ATK=i5001,x7,m12\n", false, "ATK", {{1, 5001}, {2, 12}}},
      {"a harmful line with its tilde", "~POI=i1003\r\n", true, "POI", {{1, 1003}}},
      {"the buff key is not the harmful one", "~ATK=i7\n", false, "ATK", {}},
      {"keys are case-sensitive", "atk=i5001\n", false, "ATK", {}},
      {"no equals sign", "ATK i5001\n", false, "ATK", {}},
      {"an unknown key", "XYZ=i5001\nATK=i9\n", false, "ATK", {{1, 9}}},
      {"a comment line", "#ATK=i5001\n", false, "ATK", {}},
      {"number 0 is no element", "DEF=i0,m0,m5\n", false, "DEF", {{2, 5}}},
      {"repeated lines add", "RMP=i1\nRMP=i2\n", false, "RMP", {{1, 1}, {1, 2}}},
      {"a line too long for the reader", longLine.c_str(), false, "ATK", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsing adds to what the table already holds, as the RMP case shows, so entries of an
    // earlier case would be counted in this one without this call.
    Assist_ForgetStatusTable();
    Assist_ParseStatusText(c.text);
    // Buffs and harms are separate arrays, each with its own index, so the harm flag given here
    // must agree with the array read below. The index has to be found even where the text fills
    // nothing, because the keys exist apart from the text.
    const std::int32_t index = Assist_StatusKeyIndex(c.key, c.harm);
    ASSERT_GE(index, 0);
    const AssistStatusKind& kind = c.harm ? Assist_StatusTable().harms[index] : Assist_StatusTable().buffs[index];
    std::vector<AssistRemedy> filled;
    // A kind of 0 marks an unused entry. Skipping those lets the comparison be about the filled
    // entries and their order.
    for (const AssistRemedy& e : kind.entries)
      if (e.kind != 0) filled.push_back(e);
    ASSERT_EQ(filled.size(), c.entries.size());
    for (std::size_t i = 0; i < filled.size(); ++i) {
      EXPECT_EQ(filled[i].kind, c.entries[i].kind);
      EXPECT_EQ(filled[i].code, c.entries[i].code);
    }
  }
}

// The line lists i1 to i20 and ends in a comma. Entries fill from index 0 in the order of the
// line, so i17 belongs in entries[16], the last place a key has.
TEST_F(AssistBuffsWords, AKeyHoldsAtMostSeventeenRemedies) {
  std::string line = "AVD=";
  for (int i = 1; i <= 20; ++i) line += "i" + std::to_string(i) + ",";
  Assist_ParseStatusText(line);
  const AssistStatusKind& kind = Assist_StatusTable().buffs[Assist_StatusKeyIndex("AVD", false)];
  EXPECT_EQ(kind.entries[16].code, 17);
}

// Flag 0x1 is the poisoned state and 0x2 the stunned one. With flags 0x2 the search for item 1003
// meets POI first, finds that state absent and stops, so the later STU line is not consulted and
// the result is 0. For a buff the test is reversed: item 5001 is used while 0x800000 is clear and
// refused once it is set.
TEST_F(AssistBuffsWords, TheFirstListingKindDecidesAndOnlyACarriedStateIsTreated) {
  // The cure is listed under POI and STU; the attack item raises ATK (first flags word 0x800000).
  Assist_ParseStatusText("~POI=i1003\n~STU=i1003\nATK=i5001\n");
  Carry(0, kPoisonCure);
  Carry(1, kAttackItem);
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::int32_t distance;
    std::uint16_t item;
    std::int32_t used;
  } cases[] = {
      {"poisoned: the cure", 0x1, 0, kPoisonCure, 1},
      {"only stunned: POI decides, nothing", 0x2, 0, kPoisonCure, 0},
      {"healthy: nothing", 0, 0, kPoisonCure, 0},
      {"the buff missing: raised", 0, 0, kAttackItem, 1},
      {"the buff on: nothing", 0x800000, 0, kAttackItem, 0},
      {"exactly 800 pixels away", 0x1, 800, kPoisonCure, 1},
      {"801 pixels away", 0x1, 801, kPoisonCure, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The distance lies along x only, so 800 puts the character at 2848 against the player's 2048.
    // The reach is inclusive: 800 is served and 801 is not.
    SceneObject* other = Player(2000, kWordsOwnX + c.distance, kWordsOwnY);
    ASSERT_NE(other, nullptr);
    Rec(other)->stateFlags = c.flags;
    EXPECT_EQ(Assist_TryStatusRemedy(AssistSlot{1, 0, c.item}, Obj_GetHandle(other)), c.used);
    // Each case spawns id 2000 anew, so the character has to go before the next round.
    World_DestroyCharacterObject(other, 2000);
  }
}

// The cure is listed and the player carries the matching state, so the empty bag is what makes the
// first call answer 0. The second call asks with kind 2, a magic, under the same number, which the
// "i" element of the line doesn't cover.
TEST_F(AssistBuffsWords, AnItemNotCarriedIsNoRemedy) {
  Assist_ParseStatusText("~POI=i1003\n");
  Rec(own_)->stateFlags = 0x1;
  EXPECT_EQ(Assist_TryStatusRemedy(AssistSlot{1, 0, kPoisonCure}, Obj_GetHandle(own_)), 0);
  EXPECT_EQ(Assist_TryStatusRemedy(AssistSlot{2, 0, kPoisonCure}, Obj_GetHandle(own_)), 0) << "a magic is not the item";
}

// The runtime reset in SetUp starts the call count afresh, which puts the passes at exactly 120
// and 240. The state flag stays set after the first remedy, so the second pass has something to
// treat too. The only filled entry is index 3, so the empty ones before it must not end the pass.
TEST_F(AssistBuffsWords, NativeFiveFifteenRunsOnePassEveryHundredAndTwentiethCall) {
  Assist_ParseStatusText("~POI=i1003\n");
  Carry(0, kPoisonCure);
  Rec(own_)->stateFlags = 0x1;
  AssistSettings& s = Assist_Settings();
  s.buffFlags = 0x1;
  s.selfBuffList[3] = AssistSlot{1, 0, kPoisonCure};
  std::vector<int> passes;
  for (int call = 1; call <= 240; ++call)
    if (Assist_BuffTick() == 1) passes.push_back(call);
  EXPECT_EQ(passes, (std::vector<int>{120, 240}));
}

// Option bit 0x40 belongs to kind 6. A match answers the kind itself rather than 1, and everything
// else answers 0, including the out-of-range 7 and -1.
TEST_F(AssistBuffsWords, PartyKindsFollowTheirOptionBits) {
  Assist_Settings().optionWord2 = 0x40;
  struct Case {
    std::int32_t kind, result;
  } cases[] = {{6, 6}, {5, 0}, {0, 0}, {7, 0}, {-1, 0}};
  for (const Case& c : cases) EXPECT_EQ(Assist_PartyKindMatches(c.kind), c.result) << c.kind;
}

// The settings start empty in each case, so the expected words hold exactly the bits that one line
// switched on. Whether the player leads is decided by partySwitch: the own id means leader, 4321
// means somebody else does. That is why "gsdz" sets 0x80 for a member and does nothing for the
// leader.
TEST_F(AssistBuffsWords, CodeWordsSwitchTheirBitsAndConfirmWithAColouredLine) {
  struct Case {
    const char* name;
    const char* line;
    std::int32_t channel;
    bool leader;
    std::uint32_t optionWord, optionWord2;  // after the line
    const char* printed;                     // UTF-8; null: nothing printed
  } cases[] = {
      {"kqng", "kqng", 2, false, 0, 0x1000, "隊伍命令->開啟內掛!"},
      {"capitals match nothing", "KQNG", 2, false, 0, 0, nullptr},
      {"a trailing blank matches nothing", "kqng ", 2, false, 0, 0, nullptr},
      {"another channel does nothing", "kqng", 1, false, 0, 0, nullptr},
      {"kqbj", "kqbj", 2, false, 0x10, 0, "隊伍命令->開啟循環!"},
      {"kqgw", "kqgw", 2, false, 0x8, 0, "隊伍命令->開啟掛王!"},
      {"gsdz on a member", "gsdz", 2, false, 0x80, 0, "隊伍命令->跟隨隊長!"},
      {"gsdz on the leader does nothing", "gsdz", 2, true, 0, 0, nullptr},
      {"gbgsdz always prints", "gbgsdz", 2, true, 0, 0, "隊伍命令->關閉跟隨隊長!"},
      {"yjhx0 prints the first line only", "yjhx0", 2, false, 0, 0, "切換到分流到->0,"},
      {"yjhx20 prints the first line only", "team yjhx20", 2, false, 0, 0, "切換到分流到->20,"},
  };
  GameState* g = State_GetGameState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assist_Settings() = AssistSettings{};
    Win_Chat_Reset();
    g->partySwitch = c.leader ? kOwnId : 4321;
    Assist_OnPartyChat(c.channel, "chief", c.line);
    // The unary plus yields a temporary copy of the field. The gtest macros take their arguments
    // by reference, and a copy can be bound that way even if the field sits in a packed struct.
    EXPECT_EQ(+Assist_Settings().optionWord, c.optionWord);
    EXPECT_EQ(+Assist_Settings().optionWord2, c.optionWord2);
    const std::vector<std::string> shown = chattest::Texts();
    if (c.printed == nullptr) {
      EXPECT_TRUE(shown.empty());
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    // The chat holds Big5 while the table is written in UTF-8, so the expected text is converted
    // first. A substring search is used because the shown line may carry more than these words.
    EXPECT_NE(shown[0].find(os::Big5(c.printed)), std::string::npos);
  }
  EXPECT_EQ(+Assist_Settings().wantedLine, 0) << "no line switch without the reconnect option";
}

// Option bit 0x20000 permits the switch. "yjhx5" then stores 5 and prints two lines; "yjhx20" is
// out of range, so the wanted line stays 0 and only the first of the two lines appears. The reset
// between the calls makes the later 0 mean that nothing was stored.
TEST_F(AssistBuffsWords, TheLineWordSwitchesOnlyWithTheReconnectOptionAndALineOfOneToNineteen) {
  Assist_Settings().optionWord = 0x20000;
  Assist_OnPartyChat(2, "chief", "yjhx5");
  EXPECT_EQ(+Assist_Settings().wantedLine, 5);
  EXPECT_EQ(chattest::Texts().size(), 2u);
  Assist_Settings().wantedLine = 0;
  Win_Chat_Reset();
  Assist_OnPartyChat(2, "chief", "yjhx20");
  EXPECT_EQ(+Assist_Settings().wantedLine, 0);
  EXPECT_EQ(chattest::Texts().size(), 1u);
}

// No character has id 777, so the number is kept in firstSiegeTargetId while siegeTargetId stays
// 0, and "kqng" later in the same line is not carried out, hence the empty chat. Once 3001 stands
// nearby, the same word sets the target and prints its name.
TEST_F(AssistBuffsWords, AnUnknownSiegeTargetStopsTheLineSilently) {
  State_GetGameState()->partySwitch = 4321;
  Assist_OnPartyChat(2, "chief", "weigong->777 kqng");
  EXPECT_EQ(+Assist_Settings().firstSiegeTargetId, 777);
  EXPECT_EQ(+Assist_Settings().siegeTargetId, 0);
  EXPECT_TRUE(chattest::Texts().empty());
  Player(3001, kWordsOwnX + 100, kWordsOwnY, "Boss");
  Assist_OnPartyChat(2, "chief", "weigong->3001");
  EXPECT_EQ(+Assist_Settings().siegeTargetId, 3001);
  ASSERT_EQ(chattest::Texts().size(), 1u);
  EXPECT_NE(chattest::Texts()[0].find("Boss"), std::string::npos);
}

// The leftover siege target of 55 must be dropped when the player goes to town. The exact list
// shows that using item 5025 sends one 3190 request and nothing else.
TEST_F(AssistBuffsWords, TheTownWordUsesTheReturnItemAndAlwaysPrints) {
  Carry(0, 5025);
  Assist_Settings().siegeTargetId = 55;
  Assist_OnPartyChat(2, "chief", "yjhc");
  EXPECT_EQ(+Assist_Settings().siegeTargetId, 0);
  EXPECT_EQ(Codes(), std::vector<int>{3190});
  EXPECT_EQ(chattest::Texts().size(), 1u);
}

TEST_F(AssistBuffsWords, InvitationsAskNearbyPlayersOnceASecondAtMostElevenACall) {
  for (std::int32_t i = 0; i < 14; ++i) Player(3000 + i, kWordsOwnX + 64 * i, kWordsOwnY);
  Player(3100, kWordsOwnX + 6000, kWordsOwnY);  // too far
  // The fourteen players stand 0 to 832 pixels away, and the one at 6000 is out of reach. The
  // first call stops at its limit of 11, the next in the same second asks the remaining 3, and a
  // third finds nobody left.
  Assist_AutoPartyInvite(1);
  ASSERT_EQ(WordsRequests().size(), 11u);
  for (std::size_t i = 0; i < WordsRequests().size(); ++i) {
    const WordsSent& s = WordsRequests()[i];
    ASSERT_EQ(s.code, 3057);
    // The payload is the own id in bytes 0 to 3, the asked player's id in bytes 4 to 7, and in
    // byte 8 the argument of the call, which is 1 here and 0 in the later calls.
    ASSERT_EQ(s.payload.size(), 9u);
    std::uint32_t ownId = 0, target = 0;
    std::memcpy(&ownId, s.payload.data(), 4);
    std::memcpy(&target, s.payload.data() + 4, 4);
    EXPECT_EQ(ownId, static_cast<std::uint32_t>(kOwnId));
    EXPECT_NE(target, 3100u);
    EXPECT_EQ(s.payload[8], 1);
  }
  // In the same second only the three not yet asked.
  WordsRequests().clear();
  Assist_AutoPartyInvite(0);
  EXPECT_EQ(WordsRequests().size(), 3u);
  EXPECT_EQ(WordsRequests()[0].payload[8], 0);
  WordsRequests().clear();
  Assist_AutoPartyInvite(0);
  EXPECT_TRUE(WordsRequests().empty());
  // A second later everybody may be asked again.
  ++g_words_seconds;
  Assist_AutoPartyInvite(0);
  EXPECT_EQ(WordsRequests().size(), 11u);
}

// With option bit 0x800000 set, an empty name list admits nobody rather than everybody. The name
// goes into entry 4 while entries 0 to 3 stay empty, so an empty entry must not end the search.
TEST_F(AssistBuffsWords, WithTheNameFilterAndNoNamesNobodyIsInvited) {
  Player(3000, kWordsOwnX + 64, kWordsOwnY, "Ann");
  Assist_Settings().optionWord3 = 0x800000;
  Assist_AutoPartyInvite(1);
  EXPECT_TRUE(WordsRequests().empty());
  // Copies three bytes without a terminator, relying on the freshly reset settings to supply the
  // zero after them.
  std::memcpy(Assist_Settings().inviteNames[4], "ann", 3);
  ++g_words_seconds;
  Assist_AutoPartyInvite(1);
  EXPECT_EQ(Codes(), std::vector<int>{3057}) << "names compare without case";
}

// ---- natives ----

NativeResult CallAssistNative(std::int32_t number, std::vector<NativeArg> args) {
  // Copies the arguments into the fixed array of NativeArgs without a bound check, so a case may
  // not list more of them than that array holds.
  NativeArgs a;
  a.count = static_cast<int>(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) a.arg[i] = args[i];
  return Script_GetNative(number)(a);
}
// A number leaves the text pointer null and a text leaves the word 0, which is how a native can
// tell them apart: 705 called with a number sends nothing. TextArg stores only the pointer, so its
// string must outlive the call.
NativeArg NumberArg(std::int32_t v) { return NativeArg{static_cast<std::uint32_t>(v), nullptr}; }
NativeArg TextArg(const char* t) { return NativeArg{0, t}; }

TEST_F(AssistBuffsWords, TheNativesAreInstalledInTheirOrderAndTheRestOfTheRangeStaysCleared) {
  const std::vector<std::int32_t> expected = [] {
    std::vector<std::int32_t> v;
    auto range = [&v](std::int32_t a, std::int32_t b) {
      for (std::int32_t n = a; n <= b; ++n) v.push_back(n);
    };
    // Both ends are included, and the sequence matters because it is compared with the rows as
    // they stand: 524 and 525 come before 504, 513 after 523, and 716 before 703. The three lines
    // add 35, 42 and 30 numbers, 107 in all.
    range(500, 503), range(524, 525), range(504, 512), range(514, 523), range(513, 513), range(600, 608);
    range(610, 617), range(650, 654), range(660, 673), range(680, 690), range(700, 702), range(716, 716);
    range(703, 715), range(720, 725), range(750, 754), range(760, 760), range(770, 773), range(780, 780);
    return v;
  }();
  std::vector<std::int32_t> order;
  for (const NativeRow& row : Assist_NativeRows()) order.push_back(row.number);
  EXPECT_EQ(order, expected);
  ASSERT_EQ(order.size(), 107u);
  Script_ClearNatives();
  Assist_RegisterNatives();
  // Walks the gaps too, such as 526 to 599. A number outside the list must still lead to the
  // default native after registration.
  for (std::int32_t n = 500; n <= 780; ++n) {
    const bool listed = std::find(expected.begin(), expected.end(), n) != expected.end();
    EXPECT_EQ(Script_GetNative(n) != &Script_DefaultNative, listed) << n;
  }
  Script_ClearNatives();
}

TEST_F(AssistBuffsWords, NativesAnswerWhatTheirTablesSay) {
  Script_ClearNatives();
  Assist_RegisterNatives();
  AssistSettings& s = Assist_Settings();
  s.slotListA[5] = AssistSlot{2, 3, 44};
  s.slotListE[2] = AssistSlot{1, 0, 77};
  s.quickList[4] = AssistSlot{1, 0, 88};
  s.minGaugeToSkill = 2;
  s.percentA = 20;
  s.reviveHpLimit = 9;
  s.quickUseC = AssistSlot{3, 7, 1234};
  World_SetPlayerHp(50000);
  World_SetPlayerMaxHp(300000000);
  // Native 505 with bit 31 set reads quickUseC, and the low bits choose the field: from {3, 7,
  // 1234}, 1 gives the id 1234 and 3 gives the extra 7. With minGaugeToSkill at 2, native 511 type
  // 4 needs a gauge of 300, so 299 fails. Native 504 takes percentA for kind 0 and reviveHpLimit
  // for the other kind tried.
  struct Case {
    const char* name;
    std::int32_t number;
    std::vector<NativeArg> args;
    std::int32_t gauge;
    std::int32_t result;
  } cases[] = {
      {"605 current HP scaled by 1000", 605, {NumberArg(0)}, 0, 50},
      {"605 maximum HP scaled by 1000", 605, {NumberArg(1)}, 0, 300000},
      {"514 list A, entry 5", 514, {NumberArg(0), NumberArg(5)}, 0, 44},
      {"514 entry 6 is outside the list", 514, {NumberArg(0), NumberArg(6)}, 0, 0},
      {"514 list 4 is no list", 514, {NumberArg(4), NumberArg(0)}, 0, 0},
      {"523 entry 2 of list E", 523, {NumberArg(2)}, 0, 77},
      {"523 entry -1", 523, {NumberArg(-1)}, 0, 0},
      {"521 index 1 reaches quick entry 4", 521, {NumberArg(1)}, 0, 88},
      {"521 index 3 is outside", 521, {NumberArg(3)}, 0, 0},
      {"504 kind 0", 504, {NumberArg(0)}, 0, 20},
      {"504 another kind", 504, {NumberArg(7)}, 0, 9},
      {"505 bit 31: quickUseC's id", 505, {NumberArg(static_cast<std::int32_t>(0x80000001u))}, 0, 1234},
      {"505 bit 31: quickUseC's mode", 505, {NumberArg(static_cast<std::int32_t>(0x80000000u))}, 0, 1},
      {"505 bit 31: quickUseC's extra", 505, {NumberArg(static_cast<std::int32_t>(0x80000003u))}, 0, 7},
      {"511 type 4: gauge 299 is short of 300", 511, {NumberArg(4), NumberArg(0)}, 299, 0},
      {"511 type 4: gauge 300", 511, {NumberArg(4), NumberArg(0)}, 300, 1},
      {"511 an unknown type", 511, {NumberArg(9), NumberArg(0)}, 0, -1},
      {"516 without a mark item", 516, {}, 0, 5028},
      {"682 a handle of no character", 682, {NumberArg(12345)}, 0, 0},
      {"709 nothing", 709, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The gauge is read from own.rank. It is written for every case, so a value such as 300 can't
    // carry over into the next one.
    State_GetGameState()->own.rank = static_cast<std::uint16_t>(c.gauge);
    // The result word is unsigned, so an expected -1 is compared as 0xFFFFFFFF.
    EXPECT_EQ(CallAssistNative(c.number, c.args).word, static_cast<std::uint32_t>(c.result));
  }
  Script_ClearNatives();
}

// Native 707 answers -1 both when the whisper is sent and when the name is empty, so its result
// alone doesn't tell whether a line went out; the recorded requests do. In a whisper through 705
// the first blank ends the name: the quote, "bob", then "hello there" as the text.
TEST_F(AssistBuffsWords, ScriptChatLinesGoWhereTheirPrefixSays) {
  Script_ClearNatives();
  Assist_RegisterNatives();
  Win_Chat_GetRing().channel = 0;
  struct Case {
    const char* name;
    std::int32_t number;
    std::vector<NativeArg> args;
    std::int32_t result;
    std::uint32_t channelBit;  // of the 3043 sent; 0 none sent
    const char* target;
    const char* text;
  } cases[] = {
      {"707 with a 15-byte name", 707, {TextArg("abcdefghijklmno"), TextArg("hi")}, 14, 0, "", ""},
      {"707 with an empty name", 707, {TextArg(""), TextArg("hi")}, -1, 0, "", ""},
      {"707 with a short name", 707, {TextArg("bob"), TextArg("hi")}, -1, Win_Chat_ChannelFilterBit(4), "bob", "hi"},
      {"705 !36 is no emote", 705, {TextArg("!36")}, 0, 0, "", ""},
      {"705 &word outside a room", 705, {TextArg("&word")}, 0, Win_Chat_ChannelFilterBit(5), "", "word"},
      {"705 a whisper", 705, {TextArg("\"bob hello there")}, 0, Win_Chat_ChannelFilterBit(4), "bob", "hello there"},
      {"705 a whisper without a blank", 705, {TextArg("\"bob")}, 0, 0, "", ""},
      {"705 a number is no text", 705, {NumberArg(12)}, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordsRequests().clear();
    tick_ += 5000;  // past the repeat limit of three lines in three seconds
    os::headless::SetTick(tick_);
    const NativeResult r = CallAssistNative(c.number, c.args);
    if (c.number == 707) {
      EXPECT_EQ(static_cast<std::int32_t>(r.word), c.result);
    }
    if (c.channelBit == 0) {
      EXPECT_TRUE(WordsRequests().empty());
      continue;
    }
    ASSERT_EQ(Codes(), std::vector<int>{3043});
    const std::string& p = WordsRequests()[0].payload;
    std::uint32_t channel = 0;
    // In a 3043 payload the channel bit stands at byte 8, the target name at byte 12 and the text
    // at byte 29. Both strings are read up to their first zero byte.
    std::memcpy(&channel, p.data() + 8, 4);
    EXPECT_EQ(channel, c.channelBit);
    EXPECT_EQ(std::string(p.data() + 12), c.target);
    EXPECT_EQ(std::string(p.data() + 29), c.text);
  }
  Script_ClearNatives();
}

TEST_F(AssistBuffsWords, PartyMembersSoldiersGetSoldierBuffsByTheirLegionName) {
  Assist_ParseStatusText("~POI=i1003\n");
  Carry(0, kPoisonCure);
  // Copies the whole record so that only the job limit changes when it is put back.
  ItemRecord cure = *Tbl_GetItemRecord(kPoisonCure);
  cure.limitJob = 63;  // every job may use it
  Tbl_PutItemRecord(cure);
  State_GetGameState()->own.job = 1;
  GameState* g = State_GetGameState();
  g->partySwitch = 4321;
  const std::int32_t chief = 4321;
  // A party entry starts with the four-byte id, followed by the name from byte 4. The soldier's
  // armyName is matched against these names, which is why "Chief" gets the buff and "Stranger"
  // does not.
  std::memcpy(g->party[0], &chief, 4);
  std::memcpy(g->party[0] + 4, "Chief", 5);
  std::memcpy(g->party[1], &kOwnId, 4);
  AssistSettings& s = Assist_Settings();
  s.soldierBuffList[2] = AssistSlot{1, 0, kPoisonCure};
  struct Case {
    const char* name;
    const char* legion;
    std::uint32_t optionWord2;
    bool dying;
    std::size_t uses;  // 3190 sent
  } cases[] = {
      {"the chief's poisoned soldier", "Chief", 0x80, false, 1},
      {"without the party-soldier option", "Chief", 0, false, 0},
      {"a stranger's soldier", "Stranger", 0x80, false, 0},
      {"a soldier without legion", "", 0x80, false, 0},
      {"a dying soldier", "Chief", 0x80, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordsRequests().clear();
    s.optionWord2 = c.optionWord2;
    SceneObject* soldier = Spawn(7200010, kWordsOwnX + 100, kWordsOwnY, 0, 0, "Guard");
    ASSERT_NE(soldier, nullptr);
    soldier->processCode = 22;
    Rec(soldier)->stateFlags = 0x1;
    // An empty legion copies zero bytes, so that case relies on a newly spawned soldier without a
    // name left over from the case before.
    std::memcpy(Rec(soldier)->armyName, c.legion, std::strlen(c.legion));
    if (c.dying) soldier->data[kCharStateWord] = kCharStateDead << 16;
    // The party soldiers' result is not passed on: the step says 0 either way.
    EXPECT_EQ(Assist_SoldierBuffStep(), 0);
    const std::vector<int> codes = Codes();
    // Counts only the 3190 requests. As the step answers 0 in every case, this count is what shows
    // whether the cure was used.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3190), static_cast<std::ptrdiff_t>(c.uses));
    World_DestroyCharacterObject(soldier, 7200010);
  }
}

TEST_F(AssistBuffsWords, NativeSixSeventyThreeAsksTheListedStageAndTheMapBinding) {
  Script_ClearNatives();
  Assist_RegisterNatives();
  App_ClearStageGroups();
  App_AddStageGroup(300, 300);
  App_AddStageGroup(301, 300);
  // Stages 300 and 301 were added to group 300; 302 was not. For the bound value, 0 and 0xFFFFFFFF
  // both leave stage 301 accepted, while 1 turns it down. Map 0 is refused as well.
  struct Case {
    std::uint16_t map;    // own property 21
    std::uint32_t bound;  // own property 78
    std::int32_t result;
  } cases[] = {{300, 0, 1}, {301, 0, 1}, {301, 0xFFFFFFFFu, 1}, {301, 1, 0}, {302, 0, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    Msg_GetPropertyValues().look = c.map;
    World_GetMapBoundBlock().flag = c.bound;
    EXPECT_EQ(static_cast<std::int32_t>(CallAssistNative(673, {}).word), c.result) << c.map << " " << c.bound;
  }
  App_ClearStageGroups();
  Msg_GetPropertyValues().look = 0;
  World_GetMapBoundBlock().flag = 0;
  Script_ClearNatives();
}

// The answer starts from 0x1F and loses a bit for a use that qualifies: bit 0 for skill set 1, bit
// 2 for quick use D, bit 3 for F, bit 4 for C. So a potion in D gives 0x1F - 0x4 = 0x1B. Each use
// counts only while its run flag is on: 0x2, 0x10, 0x20 and 0x8 in that order.
TEST_F(AssistBuffsWords, NativeFiveOhEightMasksTheSkillSetsAndQuickUses) {
  Script_ClearNatives();
  Assist_RegisterNatives();
  auto magic = [](std::int32_t code, std::uint32_t type, std::int32_t attribute, std::uint32_t effect) {
    MagicRecord r;
    r.code = code;
    r.type = type;
    r.attribute = attribute;
    r.effect.kinds = effect;
    Tbl_PutMagicRecord(r);
  };
  magic(40, 0x2, 0x4, 0);            // a sword skill
  magic(41, 0x1, 0, 0);              // a spell
  magic(42, 0, 0, 0x20000000u);      // a magic the HP quick use must leave alone
  magic(43, 0, 0, 0x10000000u);      // one the second quick use must leave alone
  auto item = [](std::int32_t code, std::uint32_t type, std::uint16_t useMagic, std::int32_t useTime) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    r.type = type;
    r.useMagicId = useMagic;
    r.useMagicTime = useTime;
    Tbl_PutItemRecord(r);
  };
  item(601, 0x4, 0, 0);            // a sword
  item(602, 0x20000000u, 0, 0);
  item(603, 0, 5, 0);
  item(604, 0, 0, 0);              // a plain potion
  item(605, 0, 0, 9);
  item(606, 19, 0, 0);
  struct Case {
    const char* name;
    std::uint32_t runFlags;
    std::uint16_t skill;  // skill set 1, slot 0
    std::uint16_t weapon;
    AssistSlot quickUseD, quickUseF, quickUseC;
    std::uint32_t mask;
  } cases[] = {
      {"nothing in use", 0, 0, 0, {}, {}, {}, 0x1F},
      {"set 1 empty", 0x2, 0, 0, {}, {}, {}, 0x1E},
      {"set 1 with a spell", 0x2, 41, 0, {}, {}, {}, 0x1F},
      {"a sword skill with the sword", 0x2, 40, 601, {}, {}, {}, 0x1E},
      {"a sword skill bare-handed", 0x2, 40, 0, {}, {}, {}, 0xC000001Eu},
      {"a sword skill with a potion in hand", 0x2, 40, 604, {}, {}, {}, 0x4000001E},
      {"quick use D: a plain potion", 0x10, 0, 0, {1, 0, 604}, {}, {}, 0x1B},
      {"quick use D: an item flagged 0x20000000", 0x10, 0, 0, {1, 0, 602}, {}, {}, 0x1F},
      {"quick use D: an item with a use magic", 0x10, 0, 0, {1, 0, 603}, {}, {}, 0x1F},
      {"quick use D: a magic flagged 0x20000000", 0x10, 0, 0, {2, 0, 42}, {}, {}, 0x1F},
      {"quick use D: a magic flagged for F only", 0x10, 0, 0, {2, 0, 43}, {}, {}, 0x1B},
      {"quick use F: a plain potion", 0x20, 0, 0, {}, {1, 0, 604}, {}, 0x17},
      {"quick use F: an item with a use time", 0x20, 0, 0, {}, {1, 0, 605}, {}, 0x1F},
      {"quick use F: a magic flagged 0x10000000", 0x20, 0, 0, {}, {2, 0, 43}, {}, 0x1F},
      {"quick use D switched off", 0, 0, 0, {1, 0, 604}, {}, {}, 0x1F},
      {"quick use C: a plain potion", 0x8, 0, 0, {}, {}, {1, 0, 604}, 0x0F},
      {"quick use C: an item of kind 19", 0x8, 0, 0, {}, {}, {1, 0, 606}, 0x1F},
      {"quick use C: magic 19", 0x8, 0, 0, {}, {}, {2, 0, 19}, 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssistSettings& s = Assist_Settings();
    // The reference names the shared settings, so this assignment clears the slots and flags of
    // the previous case before the new ones are filled in.
    s = AssistSettings{};
    s.runFlags = c.runFlags;
    s.skillSet1[0] = AssistSlot{2, 1, c.skill};
    s.quickUseD = c.quickUseD;
    s.quickUseF = c.quickUseF;
    s.quickUseC = c.quickUseC;
    worldtest::SetOwnWeapon(c.weapon);
    EXPECT_EQ(CallAssistNative(508, {}).word, c.mask);
  }
  Script_ClearNatives();
}

TEST_F(AssistBuffsWords, TheChatHandlerFeedsCodeWordsFromTheTeamChannelAndRaisesTheWatch) {
  // Builds a channel message by hand: a zeroed 29-byte head with the sender at byte 0, the channel
  // at 8 and the name at 12, then the text and its closing zero. The text must start exactly at
  // byte 29, so the head's length can't change on its own.
  auto line = [](std::uint32_t channel, const char* text) {
    std::string p(29, '\0');
    const std::uint32_t sender = 4321;
    std::memcpy(&p[0], &sender, 4);
    std::memcpy(&p[8], &channel, 4);
    std::memcpy(&p[12], "chief", 5);
    p += text;
    p += '\0';
    Msg_OnChannelMsg(reinterpret_cast<const std::uint8_t*>(p.data()), static_cast<int>(p.size()), 0, nullptr);
  };
  State_GetGameState()->partySwitch = 4321;
  struct Case {
    const char* name;
    std::uint16_t filter;
    std::uint32_t channel;
    const char* text;
    std::uint32_t optionWord2, watch;
    const char* banner;
  } cases[] = {
      {"kqng on the team channel", 0, 2, "kqng", 0x1000, 0, ""},
      {"kqng on the general channel", 0, 1, "kqng", 0, 0, ""},
      {"kqng as a whisper", 0, 0x10000, "kqng", 0, 0x10000, ""},
      {"kqng on a hidden team channel", 2, 2, "kqng", 0, 0, ""},
      {"a game master's whisper", 0, 0x20000, "hello", 0, 0x20000, ""},
      {"a banner", 0, 0x40000000, "kqng", 0, 0x40000000, "kqng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assist_Settings() = AssistSettings{};
    // The watch flags and banner words live in the runtime state, which the settings reset above
    // doesn't touch, so they are cleared separately for each case.
    Assist_Runtime().chatWatchFlags = 0;
    Assist_Runtime().lastBannerWords.clear();
    Win_Chat_GetRing().channelFilter = c.filter;
    line(c.channel, c.text);
    EXPECT_EQ(+Assist_Settings().optionWord2, c.optionWord2);
    EXPECT_EQ(Assist_Runtime().chatWatchFlags, c.watch);
    EXPECT_EQ(Assist_Runtime().lastBannerWords, c.banner);
  }
  Win_Chat_GetRing().channelFilter = 0;
  // A banner's words are kept within their bound.
  Assist_WatchWords(std::string(1000, 'w').c_str());
  // An overlong banner is cut to the limit rather than refused: 1000 letters leave exactly
  // kAssistBannerWordsMax of them.
  EXPECT_EQ(Assist_Runtime().lastBannerWords.size(), kAssistBannerWordsMax);
}

}  // namespace
