// The assistant's run state and tick on a virtual clock: the first tick's account copy, the
// auto-login entry going inactive, the line switch with its hold, the party-query answer, the
// queued item use with its target check and the option tests.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/world/character_table.h"
#include "client/world/cursor_skill.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/scene_runner.h"
#include "client/world/world.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"

namespace {

struct Sent {
  int code;
  std::string payload;
};
std::vector<Sent> g_sent;
std::int32_t Record(int code, const void* payload, int length, int) {
  g_sent.push_back({code, std::string(static_cast<const char*>(payload), static_cast<std::size_t>(length))});
  return 1;
}
std::vector<int> Codes() {
  std::vector<int> codes;
  for (const Sent& s : g_sent) codes.push_back(s.code);
  return codes;
}

class AssistTick : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(16, nullptr, 0), 1);
    SceneObject* d = Obj_NewDefinition(2, 0);
    ASSERT_NE(d, nullptr);
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
    State_FreeAllForTest();
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    *Assist_GetQvConfigEntry() = QvConfigEntry{};
    g_sent.clear();
    Msg_SetRequestSendHook(&Record);
    os::headless::SetTick(tick_);
    Login_SetLine(1);
  }
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Obj_FreePool();
    State_FreeAllForTest();
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    *Assist_GetQvConfigEntry() = QvConfigEntry{};
    Login_SetLine(0);
  }
  // The player's own character in the world, alive and standing.
  void EnterWorld() {
    SceneObject* own = Obj_Create(100, 100, 2, 0);
    ASSERT_NE(own, nullptr);
    World_SetPlayerForTest(Obj_GetHandle(own), 4242);
    GameState* g = State_GetGameState();
    ASSERT_NE(g, nullptr);
    g->own.head.action = 0;
    World_SetPlayerHp(100);
  }
  void Advance(std::uint32_t ms) { os::headless::SetTick(tick_ += ms); }
  std::uint32_t tick_ = 50000;
};

TEST_F(AssistTick, WithoutTheOwnObjectTheTickDoesNothing) {
  EXPECT_EQ(Assist_Tick(), 0);
  EXPECT_EQ(Assist_Runtime().nextStepTime, 0u);
}

TEST_F(AssistTick, TheFirstTickCopiesNineteenBytesOfTheAccountAndKeepsTheTwentieth) {
  EnterWorld();
  QvConfigEntry& e = *Assist_GetQvConfigEntry();
  std::strcpy(e.username, "abcdefghijklmnopqrst");  // 20 characters
  std::strcpy(e.password, "secret1");
  e.charNumber = 2;
  e.autoLogin = 1;
  AssistSettings& s = Assist_Settings();
  std::memset(s.account, 'Z', sizeof s.account);
  std::memset(s.password, 'Y', sizeof s.password);
  Assist_Tick();
  EXPECT_EQ(std::string(s.account, 20), std::string("abcdefghijklmnopqrs") + "Z");
  EXPECT_EQ(std::string(s.password, 20), std::string("secret1") + std::string(12, '\0') + "Y");
  EXPECT_EQ(+s.characterNumber, 2);
  // Leaving and entering the world again does not copy again.
  std::strcpy(e.username, "other");
  Assist_ResetState();
  Advance(10000);
  Assist_Tick();
  EXPECT_EQ(std::string(s.account, 5), "abcde");
}

TEST_F(AssistTick, TheAutoLoginEntryGoesInactiveThreeSecondsIntoTheWorld) {
  EnterWorld();
  QvConfigEntry& e = *Assist_GetQvConfigEntry();
  std::strcpy(e.username, "player1");
  std::strcpy(e.password, "sample");
  e.autoLogin = 1;
  e.autoAttack = 1;
  Assist_Tick();
  Advance(3000);
  Assist_Tick();
  EXPECT_EQ(e.used, 0) << "the main step waits more than 3000 ms";
  Advance(1);
  Assist_Tick();
  EXPECT_EQ(e.used, 1);
  // The server script is off in this test: the automatic start is noted as not running.
  EXPECT_EQ(+Assist_Settings().runFlags & 0x1u, 0u);
  EXPECT_EQ(+Assist_Settings().autoLoginStarted, 0);
}

TEST_F(AssistTick, AWantedLineSwitchesOnlyInsideOneToNineAndHoldsThirteenSeconds) {
  struct Case {
    std::int32_t wanted;
    bool switches;
  } cases[] = {{0, false}, {1, false}, {2, true}, {9, true}, {10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    Assist_ResetRuntimeForTest();
    g_sent.clear();
    EnterWorld();
    AssistSettings& s = Assist_Settings();
    s.wantedLine = c.wanted;
    s.optionWord = 0x20000;  // automatic reconnection set up
    World_GetSceneState().currentScene = 1;
    Assist_Tick();  // arms the timers
    Advance(3001);
    Assist_Tick();  // arms the switch time
    Advance(3001);
    Assist_Tick();
    EXPECT_EQ(Codes(), c.switches ? std::vector<int>{3004} : std::vector<int>{});
    if (!c.switches) continue;
    EXPECT_EQ(+s.reconnectLine, c.wanted);
    EXPECT_EQ(g_sent[0].payload, std::string("\x92\x10\0\0", 4));
    // Held 13 s: the switch does not repeat before.
    g_sent.clear();
    for (int i = 0; i < 4; ++i) {
      Advance(3001);
      Assist_Tick();
    }
    EXPECT_TRUE(g_sent.empty());
    Advance(3001);
    Assist_Tick();
    EXPECT_EQ(Codes(), std::vector<int>{3004});
  }
  World_GetSceneState().currentScene = 0;
}

TEST_F(AssistTick, APartyQueryIsAnsweredOnlyWhenItsKindIsWanted) {
  struct Case {
    std::uint8_t answerKind;
    std::int32_t queryKind;
    bool answered;
  } cases[] = {{2, 0, true}, {2, 1, true}, {1, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.answerKind) << " " << c.queryKind);
    g_sent.clear();
    World_SetPlayerForTest(0, 4242);
    Assist_NotePendingQuery(777, c.queryKind);
    Assist_AnswerPendingQuery(c.answerKind);
    ASSERT_EQ(g_sent.size(), c.answered ? 1u : 0u);
    if (c.answered) {
      EXPECT_EQ(g_sent[0].code, 3055);
      EXPECT_EQ(g_sent[0].payload, std::string("\x92\x10\0\0\x09\x03\0\0\0", 9));
    }
    EXPECT_EQ(Assist_Runtime().pendingQueryAsker, 0u) << "the query is dropped either way";
    EXPECT_EQ(Assist_Runtime().pendingQueryKind, -1);
  }
}

TEST_F(AssistTick, TheHuntPointReportIsZeroUnlessTheReportAndTheFightAreOn) {
  AssistSettings& s = Assist_Settings();
  s.huntMapId = 3;
  s.huntX = 640;
  s.huntY = 320;
  s.optionWord3 = 0x20000000;
  Assist_SendHuntPointReport();
  s.optionWord = 0x20000000;
  s.runFlags = 0x1;
  Assist_SendHuntPointReport();
  ASSERT_EQ(Codes(), (std::vector<int>{3293, 3293}));
  EXPECT_EQ(g_sent[0].payload, std::string(14, '\0'));
  EXPECT_EQ(g_sent[1].payload, std::string("\x01\0\0\0\x03\0\x80\x02\0\0\x40\x01\0\0", 14));
  EXPECT_EQ(+s.optionWord3, 0u);
}

TEST_F(AssistTick, AltPFlipsTheFirstWordAndTheReviveDelayIsRead) {
  AssistSettings& s = Assist_Settings();
  s.runFlags = 0xC0;
  EXPECT_EQ(Assist_FlipSettingsBits(0x1), 0xC0u);
  EXPECT_EQ(+s.runFlags, 0xC1u);
  s.reviveDelay = 10;
  EXPECT_EQ(Assist_GetReviveDelay(), 10);
}

TEST_F(AssistTick, TheOptionTestsNeedTheServerScript) {
  Assist_Settings().optionWord = 0x20000;
  Assist_Settings().optionWord2 = 0x4000;
  EXPECT_EQ(Assist_IsOptionOn(0x20000), 0);
  EXPECT_EQ(Assist_IsOptionOn2(0x4000), 0);
  Assist_Settings().runFlags = 0x1;
  EXPECT_EQ(Assist_IsRunning(0), 0);
  EXPECT_EQ(+Assist_Settings().runFlags, 0u) << "the fight bit is cleared for good";
}


// An item used through target selection casts its magic: without a magic record, or aimed at a
// character (target field 1) that is absent or not open to the magic, the use is refused (-1);
// otherwise it waits in the queue (0). The passer-by here is a plain scene object, which is no
// character the relation test accepts.
TEST_F(AssistTick, AnItemUsedOnATargetNeedsItsMagicAndAnAcceptedTarget) {
  EnterWorld();
  State_GetGameState()->own.job = 1;
  constexpr std::int32_t kPotion = 7001;
  constexpr std::int32_t kPasserBy = 5150;
  SceneObject* other = Obj_Create(200, 100, 2, 0);
  ASSERT_NE(other, nullptr);
  World_AddCharacterToTable(Obj_GetHandle(other), kPasserBy);
  struct Case {
    const char* name;
    std::uint16_t magic;     // the item's magic (0: none; 1400 has no record)
    std::int32_t selectType;  // the magic's target field
    std::int32_t target;
    std::int32_t result;
  };
  const Case cases[] = {
      {"no magic record", 1400, 1, 4242, -1},
      {"aimed magic, target absent", 1201, 1, 999, -1},
      {"aimed magic, target not open to it", 1201, 1, kPasserBy, -1},
      {"magic not aimed at a character", 1202, 0, 999, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Assist_ResetRuntimeForTest();
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
    for (std::int32_t code : {1201, 1202}) {
      MagicRecord m;
      m.code = code;
      m.targetSelectType = code == 1201 ? 1 : 0;
      ASSERT_TRUE(Tbl_PutMagicRecord(m));
    }
    ItemRecord item;
    item.code = kPotion;
    item.useMagicId = c.magic;
    item.useMagicLevel = 1;
    item.limitJob = 63;  // every job may use it
    ASSERT_TRUE(Tbl_PutItemRecord(item));
    CarriedItem& slot = State_GetGameState()->bag[3];
    std::memset(&slot, 0, sizeof slot);
    const std::uint16_t code = kPotion, count = 1;
    std::memcpy(slot.raw + carried::kCode, &code, 2);
    std::memcpy(slot.raw + carried::kCount, &count, 2);
    EXPECT_EQ(Assist_UseItemOn(kPotion, c.target, 300, 400), c.result);
    EXPECT_EQ(Assist_Runtime().queuedItem, c.result == 0 ? kPotion : 0);
    EXPECT_TRUE(g_sent.empty()) << "a targeted use is queued, never sent at once";
  }
  World_RemoveCharacterFromTable(kPasserBy);
  Tbl_ClearItemTable();
  Tbl_ClearMagicTable();
}

// An item without target selection but with an effect of its own (a cure: its status bytes) is
// queued for the character it is aimed at and goes out on the idle frame with that target; the
// queued use clears the queued item only, never what the assistant remembers of the world.
TEST_F(AssistTick, ACureWaitsForItsTargetAndTheQueuedUseKeepsTheMemories) {
  EnterWorld();
  State_GetGameState()->own.job = 1;
  constexpr std::int32_t kCure = 7002, kPlain = 7003, kFriend = 3001;
  Tbl_ClearItemTable();
  for (std::int32_t code : {kCure, kPlain}) {
    ItemRecord item;
    item.code = static_cast<std::uint16_t>(code);
    item.limitJob = 63;
    if (code == kCure) item.antiStatusRatio[0] = 100;
    ASSERT_TRUE(Tbl_PutItemRecord(item));
    CarriedItem& slot = State_GetGameState()->bag[code == kCure ? 3 : 4];
    const std::uint16_t c = static_cast<std::uint16_t>(code), count = 1;
    std::memcpy(slot.raw + carried::kCode, &c, 2);
    std::memcpy(slot.raw + carried::kCount, &count, 2);
  }
  AssistRuntime& run = Assist_Runtime();
  run.contestedTargets[9001] = 1;
  run.bossSightings[9002] = AssistBossSighting{};
  run.deadPlayers[9003] = 1;
  run.inviteTimes[9004] = 5;

  EXPECT_EQ(Assist_UseItemOn(kCure, kFriend, 300, 400), 0);
  EXPECT_TRUE(g_sent.empty()) << "the cure waits for the idle frame";
  EXPECT_EQ(run.queuedItem, kCure);
  EXPECT_EQ(run.queuedTarget, static_cast<std::uint32_t>(kFriend));
  Assist_RunQueuedSkill();
  ASSERT_EQ(Codes(), std::vector<int>{3190});
  std::uint32_t target = 0, x = 0, slot = 0;
  std::memcpy(&slot, g_sent[0].payload.data() + 10, 4);
  std::memcpy(&target, g_sent[0].payload.data() + 14, 4);
  std::memcpy(&x, g_sent[0].payload.data() + 18, 4);
  EXPECT_EQ(slot, 3u);
  EXPECT_EQ(target, static_cast<std::uint32_t>(kFriend));
  EXPECT_EQ(x, 300u);
  EXPECT_EQ(run.queuedItem, 0);
  EXPECT_EQ(run.contestedTargets.size(), 1u);
  EXPECT_EQ(run.bossSightings.size(), 1u);
  EXPECT_EQ(run.deadPlayers.size(), 1u);
  EXPECT_EQ(run.inviteTimes.size(), 1u);

  // An item with no effect values at all is used at once on the player.
  g_sent.clear();
  Advance(5000);
  World_TickUseCooldown();  // the key handling's timer ends the global cooldown
  EXPECT_GE(Assist_UseItemOn(kPlain, kFriend, 300, 400), 0);
  ASSERT_EQ(Codes(), std::vector<int>{3190});
  std::memcpy(&target, g_sent[0].payload.data() + 14, 4);
  EXPECT_EQ(target, 4242u);
  EXPECT_EQ(run.queuedItem, 0);
  Tbl_ClearItemTable();
}

}  // namespace
