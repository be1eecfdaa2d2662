// The battle-skill and eight-gates windows' rules on the game state: the 3311 layouts of every
// kind, the bag checks before each request and their refusals, the set-effect sums and lines,
// the eight-gates requests at the levels where their fields change, the handlers' length rules
// and the timer's reminders, and the stage time list's bound.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/game_state.h"
#include "client/tables/gate_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/set_tables.h"
#include "client/tables/table_read.h"
#include "client/windows/trade/battle_skill.h"
#include "client/windows/trade/bonus_lines.h"
#include "client/windows/trade/eight_gates.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/eight_gates_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/errors.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/client/windows/trade/request_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Both references name the request recorder's own vectors, so clearing one here clears what the
// recorder holds. A sent entry pairs the message code with its payload bytes; the other vector
// gains a line when a handler drops a message for its length.
std::vector<std::pair<int, Bytes>>& g_enhanceSent = tradetest::Sent();
std::vector<std::string>& g_enhanceLog = tradetest::Dropped();
// The second that EnhanceClock reports. The fixture never puts it back to 1000, so a test may rely
// on steps of this clock but not on its absolute value.
std::int64_t g_enhanceSecond = 1000;
std::int64_t EnhanceClock() { return g_enhanceSecond; }

// Builds a bag slot byte by byte: the record is zeroed, then the code goes to byte 0 and the count
// to byte 12, both as 16-bit words. The slot must exist, because the returned pointer is used
// unchecked, and larger numbers are cut to 16 bits.
void EnhancePut(std::int32_t slot, std::int32_t code, std::int32_t count) {
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 12, &n, 2);
}

// Fills the raw record of one battle skill. Skills count from 1 while the array counts from 0,
// hence the minus one. The first number of a pair is a byte offset, not a word index, and must
// stay at 92 or below so that four bytes still fit in the 96. Words not listed end up zero.
void EnhanceSkill(std::int32_t skill, std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
  std::uint8_t* p = World_GetOwnCharacter()->battleSkills[skill - 1];
  std::memset(p, 0, 96);
  for (const auto& [offset, value] : words) std::memcpy(p + offset, &value, 4);
}

// Texts the checks show: "<id>:" and the arguments, so a line tells which text and what it got.
const std::vector<std::pair<int, std::string>> kEnhanceTexts = {
    {5005161, "5005161:%s"}, {5005205, "5005205:%s"}, {5005213, "5005213"}, {5005160, "5005160"},
    {5000404, "5000404"},    {5000429, "5000429:%s"}, {5000425, "5000425:%d"}, {5000395, "5000395:%d"},
    {5000407, "5000407"},    {900, "RankStone"},      {901, "Stone15487"}, {24006, "HP"}, {24042, "Atk"},
    {24034, "Fire"}, {24028, "K58"}, {5000007, "K63"}, {24511, "Resist %s"}, {5000473, "kind1 done"}};

// Gives each test a started trade environment, item records, empty set, skill and gate tables and
// a clock the test controls. Tests add only the table rows and bag items they need, then call the
// windows' functions directly and read the recorder or the chat lines.
class EnhanceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment has to stand before anything else, since the item records and window state
    // below are written into it. A fatal assertion here ends SetUp at once.
    ASSERT_TRUE(tradetest::StartTradeTest(50));
    ASSERT_TRUE(texts_.ok());
    Plat_SuppressMessageBoxes(1);
    for (std::int32_t code : {500, 501, 15487, 15490, 26117, 26126, 26118, 26119, 26120, 26121, 26122}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      // Only 500 and 15487 get a name that kEnhanceTexts can resolve. The other items keep name 0,
      // which has no text in that table, so a line naming one of them shows nothing in its place.
      r.name = code == 500 ? 900 : code == 15487 ? 901 : 0;
      Tbl_PutItemRecord(r);
    }
    ClearEnhanceState();
    Win_EightGates_SetClock(&EnhanceClock);
    Win_Chat_Reset();
  }
  void TearDown() override {
    // Takes the test's clock function away again, so that code running after this fixture no
    // longer reads g_enhanceSecond.
    Win_EightGates_SetClock(nullptr);
    ClearEnhanceState();
    tradetest::StopTradeTest();
    Plat_SuppressMessageBoxes(0);
  }
  // The tables and the windows' state back to a fresh run.
  static void ClearEnhanceState() {
    // This runs both before and after a test: before, against leftovers of other suites in the
    // same process, and after, so that this suite leaves none itself.
    Tbl_ClearBattleSkillTables();
    Tbl_ClearSetTables();
    Tbl_ClearGateTables();
    World_ResetEightGates();
    Win_EightGates_ResetState();
    Win_BattleSkill_ResetState();
  }
  void Skills(const std::string& text) {
    DefTextScope scope(text, "BattleSkill.txt");
    Tbl_ApplyBattleSkillText(scope);
  }
  void GateNeeds() {
    // The loader takes a path, so the table goes through a real file in the temporary folder. Its
    // money value of 100 is the bound that the refusal test probes with 99 and 100.
    Tbl_LoadEightGatesNeedTable(
        dir_.Write("EightGatesNeed.txt", "[eight_gates_need]\nnumber=1\nmoney=100\nexp=5\n[eight_gates_active]\nsuccess=3\n")
            .string()
            .c_str());
  }
  template <class Handler>
  static void Deliver(Handler h, int code, const Bytes& payload) {
    // The handler is not passed the message code. The scope supplies it for as long as the call
    // runs, which is how a dropped message can be logged with its number.
    NetHandlingScope scope(code);
    h(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  static std::vector<std::string> Lines() { return chattest::Texts(); }
  // Built with the fixture object, before SetUp runs, which is why SetUp can already ask it
  // whether the texts went in.
  chattest::TextTable texts_{kEnhanceTexts};
  qvtest::TempDir dir_;
};

// Each request is 14 bytes with the kind in byte 0 and the skill in bytes 1 to 4, low byte first.
// What follows depends on the kind: 0 and 1 have the item at 5 and the count at 9, while 2 and 4
// put the slot at 5 and move the item to 6. Item 500 is 0x01F4 and so reads F4 01. Kind 6 carries
// two fixed items, 0x3C7F (15487) and 0x3C82 (15490), that the request itself does not name.
TEST_F(EnhanceFixture, BattleSkillRequestsOfEveryKindHaveTheirLayout) {
  struct Case {
    const char* name;
    BattleSkillRequest request;
    Bytes bytes;
  } cases[] = {
      {"rank up", {.kind = 0, .skill = 2, .item = 500, .count = 4}, {0, 2, 0, 0, 0, 0xF4, 1, 0, 0, 4, 0, 0, 0, 0}},
      {"level up caps the count at 10", {.kind = 1, .skill = 4, .item = 501, .count = 25},
       {1, 4, 0, 0, 0, 0xF5, 1, 0, 0, 10, 0, 0, 0, 0}},
      {"book into slot 2", {.kind = 2, .skill = 1, .slot = 2, .item = 0x1234}, {2, 1, 0, 0, 0, 2, 0x34, 0x12, 0, 0, 0, 0, 0, 0}},
      {"book out of slot 1", {.kind = 3, .skill = 3, .slot = 1}, {3, 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"book level up", {.kind = 4, .skill = 1, .slot = 0, .item = 501, .count = 3},
       {4, 1, 0, 0, 0, 0, 0xF5, 1, 0, 0, 3, 0, 0, 0}},
      {"dismantle names no skill", {.kind = 5, .skill = 3, .item = 0x2233, .index = 7},
       {5, 0, 0, 0, 0, 7, 0, 0, 0, 0x33, 0x22, 0, 0, 1}},
      {"status slot with 15487", {.kind = 6, .skill = 2, .slot = 4},
       {6, 2, 0, 0, 0, 4, 0x7F, 0x3C, 0, 0, 0x82, 0x3C, 0, 0}},
      {"status slot with its flag", {.kind = 7, .skill = 1, .slot = 3, .flag = 1}, {7, 1, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = Win_BattleSkill_EncodeRequest(c.request);
    EXPECT_EQ(Bytes(m.begin(), m.end()), c.bytes);
  }
}

TEST_F(EnhanceFixture, RankUpSendsTheBagCountAndIsRefusedWithoutTheItem) {
  Skills("[battleskill]\ncode=1\nname_id=1\nrank_item=500\nlevel_item=501\nlevel_max=100\n");
  Win_BattleSkill_RequestRankUp(1);
  // The check for an empty recorder must come before the second call; otherwise the count of one
  // below would not show which of the two calls sent the message.
  ASSERT_TRUE(g_enhanceSent.empty());
  // RankStone is text 900, the name of item 500, so the refusal names the item from the skill's
  // rank_item field.
  EXPECT_EQ(Lines(), std::vector<std::string>{"5005161:RankStone"});
  EnhancePut(3, 500, 4);
  Win_BattleSkill_RequestRankUp(1);
  ASSERT_EQ(g_enhanceSent.size(), 1u);
  EXPECT_EQ(g_enhanceSent[0].first, 3311);
  EXPECT_EQ(g_enhanceSent[0].second, (Bytes{0, 1, 0, 0, 0, 0xF4, 1, 0, 0, 4, 0, 0, 0, 0}));
}

TEST_F(EnhanceFixture, AFourthFlaggedStatusSlotNeedsThreeOfItem15487) {
  // Three slots flagged (flag words at 60, 68, 76).
  EnhanceSkill(1, {{0, 1}, {12, 100}, {60, 1}, {68, 1}, {76, 1}});
  // Two pieces are one short. The third is put into another slot below, so the accepted call also
  // shows that the stacks are added up over the bag.
  EnhancePut(0, 15487, 2);
  // Slots count from 0, so 3 is the fourth one, whose own flag is still clear.
  Win_BattleSkill_RequestStatusLock(1, 3);
  EXPECT_TRUE(g_enhanceSent.empty());
  EXPECT_EQ(Lines(), std::vector<std::string>{"5005213"});
  EnhancePut(1, 15487, 1);
  Win_BattleSkill_RequestStatusLock(1, 3);
  ASSERT_EQ(g_enhanceSent.size(), 1u);
  // Byte 0 is the request kind and byte 5 the status slot, as in the layout test.
  EXPECT_EQ(g_enhanceSent[0].second[0], 6);
  EXPECT_EQ(g_enhanceSent[0].second[5], 3);
}

TEST_F(EnhanceFixture, BookTabsOpenAtRanksEightAndEleven) {
  Skills("[battleskill]\ncode=1\nname_id=900\n");
  // The word at offset 4 holds the rank, here 7, at which book slot 0 is open and slot 1 closed.
  // Buttons 15 and 16 are the tabs of those two slots.
  EnhanceSkill(1, {{0, 1}, {4, 7}});
  Win_BattleSkill_State().skillButton = 101;
  EXPECT_TRUE(Win_BattleSkill_BookSlotOpen(7, 0));
  EXPECT_FALSE(Win_BattleSkill_BookSlotOpen(7, 1));
  EXPECT_TRUE(Win_BattleSkill_ChooseBookTab(15));
  EXPECT_FALSE(Win_BattleSkill_ChooseBookTab(16));
  EXPECT_EQ(Lines(), std::vector<std::string>{"5005205:RankStone"});
  // A refused tab must leave the earlier choice standing; otherwise the window would work on a
  // closed slot.
  EXPECT_EQ(Win_BattleSkill_State().bookSlot, 0);
}

TEST_F(EnhanceFixture, StatusSlotsOpenByLevel) {
  struct Case {
    std::uint32_t level;
    // The rows fit one slot for every 20 full levels, with a ceiling of five: level 59 gives 2,
    // and 250 would give 12 but stays at 5.
    std::int32_t open;
  } cases[] = {{0, 0}, {59, 2}, {100, 5}, {250, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(Win_BattleSkill_OpenStatusSlots(static_cast<std::int32_t>(c.level)), c.open);
    BattleSkillEntry e;
    e.level = c.level;
    // Index 4 is the fifth and last slot, so its picture changes only when all five are open.
    EXPECT_STREQ(Win_BattleSkill_StatusSlotShape(e, 4), c.open == 5 ? "Shape\\Menu\\fs_09_5.SHP" : "Shape\\Menu\\fs_09_1.SHP");
  }
}

TEST_F(EnhanceFixture, SetEffectsScaleByLevelAndAZeroLevelMaxGivesNothing) {
  SetEffectRecord effect;
  effect.code = 7;
  effect.pairs[0] = {1, 100};
  effect.pairs[1] = {8, 40};
  ASSERT_TRUE(Tbl_PutSetEffectRecord(effect));
  BattleSkillEffects list{};
  // Level 50 of 100 adds half of each pair, 50 and 20. The next call, level 1 of 1, adds the full
  // 100 and 40, giving 150 and 60. Both calls meet in the same entries because amounts are summed
  // by kind, so the third entry stays empty.
  Win_BattleSkill_AddSetEffect(list, 7, 50, 100);
  Win_BattleSkill_AddSetEffect(list, 7, 1, 1);
  EXPECT_EQ(list[0].kind, 1);
  EXPECT_EQ(list[0].value, 150);
  EXPECT_EQ(list[1].value, 60);
  EXPECT_EQ(list[2].value, 0);
  BattleSkillEffects none{};
  // A level maximum of 0 would be a division by zero. It has to count as no effect, and
  // Trade_BarPercent below follows the same rule for an empty bar.
  Win_BattleSkill_AddSetEffect(none, 7, 50, 0);
  EXPECT_EQ(none[0].value, 0);
  EXPECT_EQ(Trade_BarPercent(30, 0), 0);
  EXPECT_EQ(Trade_BarPercent(30, 60), 50);
}

TEST_F(EnhanceFixture, SetEffectLinesUseTheBonusTableWithTheirOwnLabels) {
  struct Case {
    std::int32_t kind, value;
    // Kind 8 joins two texts and ends in a percent sign, kind 48 puts its attack type into a
    // pattern without a plus, and kinds 101 and 30 add nothing at all. A negative amount keeps its
    // plain minus here.
    const char* line;
  } cases[] = {{1, 30, "HP +30"}, {8, 5, "FireAtk +5%"}, {1, -4, "HP -4"}, {58, 2, "K58 +2"}, {63, 1, "K63 +1"},
               {48, 7, "Resist Fire7%"}, {101, 33, ""}, {30, 9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string text;
    Win_SetEffect_AppendLine(text, c.kind, c.value);
    EXPECT_EQ(text, c.line);
  }
  std::string two;
  Win_SetEffect_AppendLine(two, 1, 1);
  Win_SetEffect_AppendLine(two, 1, 2);
  // The # stands between lines only: none before the first, and none after the last.
  EXPECT_EQ(two, "HP +1#HP +2");
}

// The payload holds the kind in 2 bytes, then the gate, the level and three item fields of 4 bytes
// each. An item field is the bag slot plus one, so 0 can mean no item: list D in slot 0 is sent as
// 1, list E in slot 1 as 2 and list C in slot 2 as 3.
TEST_F(EnhanceFixture, GateUpgradeFieldsFollowTheGateLevel) {
  GateNeeds();
  World_SetPlayerMoney(1000);
  World_SetPlayerMerit(50);
  EnhancePut(0, 26118, 1);  // list D
  EnhancePut(1, 26119, 1);  // list E
  EnhancePut(2, 26121, 1);  // list C
  struct Case {
    const char* name;
    std::int8_t level;
    bool extraChosen;
    Bytes bytes;
  } cases[] = {
      {"level 9: list D", 9, false, {1, 0, 3, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"level 10: list E", 10, false, {1, 0, 3, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"level 14 with list C", 14, true, {1, 0, 3, 0, 0, 0, 14, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}},
      {"level 15: last field 1 whatever picker 1200 holds", 15, true,
       {1, 0, 3, 0, 0, 0, 15, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_enhanceSent.clear();
    World_SetEightGatesLevel(1, 3, c.level);
    Win_EightGates_ResetPickers();
    Win_EightGates_State().selected = 3;
    if (c.extraChosen) {
      ASSERT_TRUE(Win_EightGates_Choose(2, 1));
    }
    // The clock stands still through the loop, so without this reset the once-per-second rule
    // would swallow the request of every row after the first.
    Win_EightGates_State().lastUpgrade = -1;
    Win_EightGates_RequestUpgrade();
    ASSERT_EQ(g_enhanceSent.size(), 1u);
    EXPECT_EQ(g_enhanceSent[0].first, 3298);
    EXPECT_EQ(g_enhanceSent[0].second, c.bytes);
  }
}

TEST_F(EnhanceFixture, GateUpgradeRefusalsAndTheOncePerSecondRule) {
  GateNeeds();
  World_SetPlayerMerit(50);
  World_SetEightGatesLevel(1, 0, 20);
  Win_EightGates_State().selected = 0;
  // At level 20 the upgrade is refused whatever the money, but 99 is reported first: the money
  // check comes before the level check.
  World_SetPlayerMoney(99);
  Win_EightGates_RequestUpgrade();
  World_SetPlayerMoney(100);
  Win_EightGates_RequestUpgrade();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"5000395:100", "5000404"}));
  World_SetEightGatesLevel(1, 0, 9);
  Win_EightGates_RequestUpgrade();
  // The argument is empty because the list items were stored without a named text.
  EXPECT_EQ(Lines().back(), "5000429:");
  EnhancePut(0, 26118, 1);
  Win_EightGates_RequestUpgrade();
  // This falls in the same second as the request just sent and is ignored. The refusals above came
  // in that second too, so a refusal does not use it up.
  Win_EightGates_RequestUpgrade();
  EXPECT_EQ(g_enhanceSent.size(), 1u);
  ++g_enhanceSecond;
  Win_EightGates_RequestUpgrade();
  EXPECT_EQ(g_enhanceSent.size(), 2u);
}

TEST_F(EnhanceFixture, OpeningTakesTheFirstClosedGateWithTheListAItem) {
  // Gates 0 and 1 are open at level 5 and the others closed at -1, which makes gate 2 the first
  // closed one.
  for (std::int32_t g = 0; g < 8; ++g) World_SetEightGatesLevel(1, g, g < 2 ? 5 : -1);
  Win_EightGates_ResetPickers();
  Win_EightGates_RequestOpen();
  EXPECT_TRUE(g_enhanceSent.empty());
  EnhancePut(6, 26117, 2);
  Win_EightGates_RequestOpen();
  ASSERT_EQ(g_enhanceSent.size(), 1u);
  // The fields are kind 1, gate 2 and the item's bag slot plus one, 6 + 1 = 7.
  EXPECT_EQ(g_enhanceSent[0].second, (Bytes{1, 0, 2, 0, 0, 0, 7, 0, 0, 0}));
  // With no closed gate left nothing may be sent, even though the opening item is still in the
  // bag.
  for (std::int32_t g = 0; g < 8; ++g) World_SetEightGatesLevel(1, g, 1);
  Win_EightGates_RequestOpen();
  EXPECT_EQ(g_enhanceSent.size(), 1u);
}

TEST_F(EnhanceFixture, SuccessRatesShownAtLevelsFourSixAndFifteen) {
  GateNeeds();
  EXPECT_EQ(Win_EightGates_ShownRate(4, false), 100);
  EXPECT_EQ(Win_EightGates_ShownRate(6, false), 93);
  EXPECT_EQ(Win_EightGates_ShownRate(15, false), 8);
  // The second argument adds ten points at level 15, from 8 to 18.
  EXPECT_EQ(Win_EightGates_ShownRate(15, true), 18);
}

TEST_F(EnhanceFixture, StateAndResultMessagesStoreTheKindAndShortOnesLeaveTheStateSound) {
  // The 16 bytes are the kind, eight signed gate levels, the money in 4 bytes and the merit in 2.
  // 0xFF reads as -1, a closed gate, and 10 27 00 00 is 10000.
  Bytes m = {2, 0, 1, 2, 3, 4, 5, 6, 7, 0xFF, 0x10, 0x27, 0, 0, 30, 0};
  Deliver(&Win_EightGates_OnState, 3297, m);
  EXPECT_EQ(Win_EightGates_GateLevel(2, 0), 1);
  EXPECT_EQ(Win_EightGates_GateLevel(2, 7), -1);
  EXPECT_EQ(World_GetPlayerMoney(), 10000u);
  EXPECT_EQ(World_GetPlayerMerit(), 30);
  // One byte short, with other levels and money in front. The length has to be checked before
  // anything is stored, or the 9s would already be in the state.
  Bytes shortOne = {2, 0, 9, 9, 9, 9, 9, 9, 9, 9, 1, 0, 0, 0, 5};
  Deliver(&Win_EightGates_OnState, 3297, shortOne);
  EXPECT_EQ(Win_EightGates_GateLevel(2, 0), 1);
  EXPECT_EQ(World_GetPlayerMoney(), 10000u);
  ASSERT_EQ(g_enhanceLog.size(), 1u);
  EXPECT_NE(g_enhanceLog[0].find("3297"), std::string::npos);
  // The timer message takes five bytes, a flag and the seconds in 4, so these four are dropped and
  // the flag stays 0.
  Deliver(&Win_EightGates_OnTimer, 3300, Bytes{1, 60, 0, 0});
  EXPECT_EQ(World_GetEightGatesFlag(), 0);
  EXPECT_EQ(g_enhanceLog.size(), 2u);
}

TEST_F(EnhanceFixture, AResultThatCompletesAKindAnnouncesIt) {
  for (std::int32_t g = 0; g < 8; ++g) World_SetEightGatesLevel(2, g, -1);
  // Seven gates at 15 and one at 16 complete the kind, so a level above 15 counts as well.
  Deliver(&Win_EightGates_OnResult, 3299, Bytes{1, 0, 15, 15, 15, 15, 15, 15, 15, 16, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Lines(), std::vector<std::string>{"kind1 done"});
}

TEST_F(EnhanceFixture, TheTimerRemindsOrUsesAnOpeningItemInTheLastFiveMinutes) {
  // 240 seconds are shown as 4 minutes. With no opening item in the bag the player only gets the
  // reminder.
  Deliver(&Win_EightGates_OnTimer, 3300, Bytes{1, 240, 0, 0, 0});
  EXPECT_EQ(Lines(), std::vector<std::string>{"5000425:4"});
  EXPECT_EQ(World_GetEightGatesSeconds(), 240u);
  EXPECT_TRUE(g_enhanceSent.empty());
  EnhancePut(5, 26126, 1);
  Deliver(&Win_EightGates_OnTimer, 3300, Bytes{1, 240, 0, 0, 0});
  ASSERT_EQ(g_enhanceSent.size(), 1u);
  EXPECT_EQ(g_enhanceSent[0].first, 3301);
  EXPECT_EQ(g_enhanceSent[0].second, (Bytes{1, 0}));
  // One second over five minutes brings neither a reminder nor a request, although the item is
  // still in its slot.
  Deliver(&Win_EightGates_OnTimer, 3300, Bytes{1, 0x2D, 1, 0, 0});  // 301 seconds
  EXPECT_EQ(g_enhanceSent.size(), 1u);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(EnhanceFixture, StageTimeListTakesAtMostFiftyWholeEntries) {
  // There is one entry more than the list holds, plus three stray bytes. The handler has to ignore
  // both the 51st entry and the incomplete tail.
  Bytes m(8 * 51 + 3, 0);
  for (std::size_t k = 0; k < 51; ++k) {
    m[8 * k] = static_cast<std::uint8_t>(k + 1);
    m[8 * k + 4] = 60;
  }
  Deliver(&Win_StageTimes_OnData, 3291, m);
  const EightGatesUiState& s = Win_EightGates_State();
  EXPECT_EQ(s.stages[0].stage, 1u);
  EXPECT_EQ(s.stages[49].stage, 50u);
  EXPECT_EQ(s.stages[49].seconds, 60u);
}

TEST_F(EnhanceFixture, NextKindNeedsACompleteKindOrAnOpenedGate) {
  for (std::int32_t g = 0; g < 8; ++g) {
    World_SetEightGatesLevel(2, g, 15);
    World_SetEightGatesLevel(3, g, -1);
    World_SetEightGatesLevel(4, g, -1);
  }
  Win_EightGates_State().kind = 2;
  Win_EightGates_NextKind();
  EXPECT_EQ(Win_EightGates_State().kind, 3);
  // Kind 3 is not complete and kind 4 has no opened gate, so the step is refused with a line and
  // the shown kind stays 3.
  Win_EightGates_NextKind();
  EXPECT_EQ(Win_EightGates_State().kind, 3);
  EXPECT_EQ(Lines(), std::vector<std::string>{"5000407"});
  EXPECT_EQ(Win_EightGates_Tier(2), 2);
}

TEST_F(EnhanceFixture, TheSkillDetailsCloseButtonGoesBackToTheSkillList) {
  GameSocketId = Net_GetPolledSocket();
  Net_OnConnectionStatus(nullptr, 0, 0, nullptr);  // the windows take input only online
  ASSERT_NE(Menu_Open(MenuId_BattleSkillA, nullptr), nullptr);
  SceneObject* detail = Menu_Open(MenuId_BattleSkillB, nullptr);
  ASSERT_NE(detail, nullptr);
  // The frames let the newly opened window run before its body and buttons are looked up.
  for (int i = 0; i < 3; ++i) qvtest::HudFrame();
  TradeWindow* body = Trade_GetWindow(detail);
  ASSERT_NE(body, nullptr);
  SceneObject* close = WindowRef(detail, body).Find(4);
  ASSERT_NE(close, nullptr);
  Menu_ButtonHandler(close, ElementEvent_Enter);  // the mouse only passing over it
  EXPECT_EQ(Menu_Get(MenuId_BattleSkillB), detail);
  Menu_ButtonHandler(close, ElementEvent_Click);
  // The click alone need not remove the window at once; the frames give it time to go. The list
  // opened beneath it must survive.
  for (int i = 0; i < 3; ++i) qvtest::HudFrame();
  EXPECT_EQ(Menu_Get(MenuId_BattleSkillB), nullptr);
  EXPECT_NE(Menu_Get(MenuId_BattleSkillA), nullptr);
  // Undoes the online state set at the start, which later tests in the process would otherwise
  // inherit.
  Net_Disconnect();
}

}  // namespace
