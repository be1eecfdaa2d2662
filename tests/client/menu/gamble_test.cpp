// The gambling windows on real engine objects: the auto-repeat button, the news line, the
// countdown bar, the pulse counter and the ring timer; the dice table's bets, flushes, rounds
// and messages; the fruit machine's bets, spin, double-up and closing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

// Plays the gambling windows against a pretend server. Outgoing messages are caught by a send hook
// and kept as words, while incoming ones take two ways: a stored reply waits for a frame to pick
// it up, and Feed runs the handler at once. Small parts are stepped by hand, without a server. The
// tests compare the player's money, the chat ring, the window's fields and the messages sent, so
// this shared state is reset around each test.
constexpr std::int32_t kDefGamblePointer = 50;
constexpr std::int32_t kHouse = 77;

struct SentMessage {
  std::int32_t code;
  std::vector<std::int32_t> words;
};
std::vector<SentMessage> g_sent;

// The payload is copied, so the record does not depend on the sender's buffer. Its length is
// divided by 4, so bytes beyond the last whole word are not kept.
void Record(std::uint32_t, std::int32_t code, const void* payload, std::int32_t length) {
  SentMessage m{code, {}};
  m.words.resize(static_cast<std::size_t>(length) / 4);
  std::memcpy(m.words.data(), payload, m.words.size() * 4);
  g_sent.push_back(m);
}

std::vector<SentMessage> SentWithCode(std::int32_t code) {
  std::vector<SentMessage> out;
  for (const SentMessage& m : g_sent)
    if (m.code == code) out.push_back(m);
  return out;
}

class Gambling : public qvtest::ControlFrames {
 protected:
  // The game state is freed before the player's name and money are written, since freeing it later
  // would lose them. The send hook goes in last among the network steps, with the log already
  // empty.
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefGamblePointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    const std::string texts = dir_.Write("TEXT.TXT",
                                         "[name]\nitem=20106,big\nitem=20107,small\nitem=20108,odd\n"
                                         "item=20109,even\nitem=20115,%s won %d\nitem=20116,A\nitem=20117,B\n"
                                         "item=20118,Result %s\nitem=20136,bonus %d\nitem=20119,%d s\n")
                                  .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    // Three bytes include the terminator. The name matters because winner messages are compared
    // with it.
    std::memcpy(State_GetGameState()->own.head.name, "me", 3);
    World_SetPlayerMoney(100000);
    Net_Init(10000, 4);
    Net_AllocReplySlots();
    Menu_RegisterV38Handlers();
    g_sent.clear();
    V38::Gamble_SetSendHook(&Record);
    Win_Chat_GetRing() = ChatLineRing{};
  }
  void TearDown() override {
    // The hook is removed first, so messages sent while the menus are torn down are not recorded.
    V38::Gamble_SetSendHook(nullptr);
    Menu_Init();
    Menu_FreeAllTracked();
    Net_FreeReplySlots();
    Net_FreeTables();
    Text_ResetTables();
    State_FreeAllForTest();
    ControlFrames::TearDown();
  }
  // Feeds a server message through the dispatcher's handler of its code.
  static int Feed(std::int32_t code, const void* payload, int length) {
    MessageHeader header{};
    header.code = static_cast<std::uint16_t>(code);
    const MessageHandler h = Net_HandlerOf(code);
    if (h == nullptr) return -1;
    std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(payload),
                                    static_cast<const std::uint8_t*>(payload) + length);
    // Two zero bytes follow the payload, but length still gives the real size, so the handlers'
    // length checks see what the test intended.
    bytes.resize(bytes.size() + 2);
    return h(bytes.data(), length, 0, &header);
  }
  // Lists the used slots in storage order, which need not be the order of arrival once the ring
  // has wrapped.
  static std::vector<std::string> ChatTexts() {
    std::vector<std::string> out;
    const ChatLineRing& r = Win_Chat_GetRing();
    for (const ChatLine& l : r.lines)
      if (l.text[0] != 0) out.push_back(l.text);
    return out;
  }
  V38::GM_GambleDie* OpenDice() {
    // The pair lives only during this call, so the window has to take the house id while it opens.
    const std::uint32_t pair[2] = {2, kHouse};
    Menu_Open(MenuId_DiceGame, const_cast<std::uint32_t*>(pair));
    return DiceGame_Window();
  }
  V38::GambleFruit* OpenFruit() {
    const std::uint32_t pair[2] = {2, kHouse};
    Menu_Open(MenuId_FruitGame, const_cast<std::uint32_t*>(pair));
    return FruitGame_Window();
  }
  qvtest::TempDir dir_;
};

// ---- parts ----

TEST_F(Gambling, TheRepeatButtonFiresOnceOnAClickAndOnItsScheduleWhenHeld) {
  auto* owner = V38::Open<V38::MenuMsgMapping>(100, 100);
  ASSERT_NE(owner, nullptr);
  owner->SetSize(300, 200);
  V38::GM_Button* b = V38::MakeGMButton(owner, nullptr, nullptr, 30, 3, 10, 10);
  b->SetSize(40, 20);
  std::int32_t fires = 0;
  // The comma expression counts the firing and returns 1 to the button's owner.
  owner->RegisterChildWindow(b, [&](std::uint32_t) { return ++fires, 1; });
  Frames(3);
  ClickAt(120, 115);
  EXPECT_EQ(fires, 1);
  // Held for first delay + 1 + 3 x (interval + 1) frames after the press is seen: 4 firings,
  // none more on release.
  fires = 0;
  MoveTo(120, 115);
  Frames(2);
  LeftDown();
  Frames(2);  // the press reaches the button a frame late
  // With a first delay of 30 and an interval of 3, firings fall on frames 31, 35, 39 and 43 of the
  // hold. One of the two frames above already counts, hence the minus 1.
  Frames(31 + 3 * 4 - 1);
  LeftUp();
  Frames(4);
  EXPECT_EQ(fires, 4);
}

TEST_F(Gambling, ThePulseCounterSwingsBetweenZeroAndItsMaximum) {
  V38::PulseCounter p;
  // An interval of 3 means a change on every fourth tick, so 48 ticks give 12 values. The ends 5
  // and 0 appear once per turn, not twice.
  p.Set(5, 0, 1, 3);
  std::vector<std::int32_t> values;
  for (int i = 0; i < 4 * 12; ++i) {
    p.Tick();
    if (p.fired) values.push_back(p.Value());
  }
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2}));
  V38::PulseCounter q;
  q.Set(5, 0, 1, 3);
  for (int i = 0; i < 3; ++i) q.Tick();
  EXPECT_EQ(q.Value(), 0);
  q.Tick();
  EXPECT_EQ(q.Value(), 1);
}

TEST_F(Gambling, NewsLinesNeverOverlapAndTheLastOneKeepsScrolling) {
  V38::GambleNewsLine news;
  news.label.font = 1;
  news.SetPath(1003, 159, -29, -29, 2.0f);
  news.AddLine("first line");
  news.AddLine("second");
  ASSERT_EQ(news.active().size(), 2u);
  // A new line starts 50 pixels behind the end of the one before it, so the distance depends on
  // the measured text width.
  EXPECT_FLOAT_EQ(news.active()[1].x, news.active()[0].x + news.TextWidth("first line") + 50);
  // A lone line comes around again when it has gone through.
  V38::GambleNewsLine one;
  one.SetPath(100, 0, 0, 0, 10.0f);
  one.AddLine("x");
  // At 10 pixels a step the path of 100 is crossed many times in 200 steps, and the line must be
  // there after each of them.
  for (int i = 0; i < 200; ++i) {
    one.Update();
    ASSERT_EQ(one.active().size(), 1u);
  }
  // Waiting texts come in while at most two lines run; a full waiting ring drops its oldest.
  V38::GambleNewsLine q;
  q.SetPath(100, 0, 0, 0, 1.0f);
  for (int i = 0; i < 25; ++i) q.QueueLine(std::to_string(i).c_str());
  // The waiting ring holds 20 texts: of 0 to 24, the first five are dropped and "5" becomes the
  // oldest.
  EXPECT_EQ(q.waiting().size(), 20u);
  EXPECT_EQ(q.waiting().front(), "5");
  q.Update();
  EXPECT_EQ(q.active().size(), 1u);
  q.Update();
  q.Update();
  // Each update admits one text, up to three running lines; the fourth update finds three and
  // admits none.
  EXPECT_EQ(q.active().size(), 3u);
  q.Update();
  EXPECT_EQ(q.active().size(), 3u);
  // Overlong texts are ignored.
  V38::GambleNewsLine big;
  big.AddLine(std::string(511, 'a').c_str());
  big.QueueLine(std::string(511, 'a').c_str());
  EXPECT_TRUE(big.active().empty());
  EXPECT_TRUE(big.waiting().empty());
}

TEST_F(Gambling, TheCountdownShowsWholeSecondsLeftRoundedUp) {
  V38::GambleCountdownBar bar;
  bar.Init(nullptr, 0, 0, nullptr, 0, 0, 0, 0, 100, 10);
  // 600 steps are 10 seconds, so one second is 60 steps. At 541 elapsed, 59 steps remain and round
  // up to 1.
  bar.total = 600;
  bar.elapsed = 0;
  EXPECT_EQ(bar.RemainingSeconds(), 10);
  bar.elapsed = 541;
  EXPECT_EQ(bar.RemainingSeconds(), 1);
  bar.elapsed = 600;
  bar.Step();
  // A step at the end must not push elapsed past total, or the remaining time would turn negative.
  EXPECT_EQ(bar.elapsed, 600);
  EXPECT_EQ(bar.RemainingSeconds(), 0);
}

// One run of the ring light: its size and timing, where it starts, where it must stop, and how
// many steps it turns before the target is known.
struct Landing {
  std::int32_t count, delay, minimum, slow, start, target, runFrames;
};

class TLoopLanding : public ::testing::TestWithParam<Landing> {};

TEST_P(TLoopLanding, TheLightStopsOnItsTargetAndReportsOnce) {
  const Landing c = GetParam();
  V38::TLoop loop;
  loop.Init(c.count, c.delay, c.minimum);
  loop.slowSteps = c.slow;
  // Static, so that the finish callback can count without capturing anything. It keeps its value
  // between parameter sets and is therefore set to 0 for each.
  static std::int32_t finished = 0;
  finished = 0;
  loop.finish = [](std::intptr_t) { ++finished; };
  loop.Start(c.start);
  for (int i = 0; i < c.runFrames; ++i) loop.Step();
  loop.SetTarget(c.target);
  // The cap makes a light that never stops fail the checks below instead of hanging the test.
  for (int i = 0; i < 100000 && loop.Step(); ++i) {
  }
  EXPECT_EQ(loop.position, c.target);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(loop.decelAngle, -1);
}

// The sets include a target equal to the start, a target given before the first step, and rings of
// just two positions, where the light has little room to slow down.
INSTANTIATE_TEST_SUITE_P(Targets, TLoopLanding,
                         ::testing::Values(Landing{24, 10, 0, 5, 0, 0, 400}, Landing{24, 10, 0, 5, 0, 7, 400},
                                           Landing{24, 10, 0, 5, 5, 23, 3}, Landing{24, 10, 0, 5, 13, 13, 0},
                                           Landing{24, 10, 0, 5, 3, 11, 77}, Landing{2, 8, 4, 2, 0, 0, 50},
                                           Landing{2, 8, 4, 2, 0, 1, 50}, Landing{2, 8, 4, 2, 1, 1, 0}));

// ---- dice ----

TEST_F(Gambling, DiceBetsGatherAndGoOutOncePer61FramesCappedAt20000) {
  V38::GM_GambleDie* d = OpenDice();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->houseId, kHouse);
  ASSERT_EQ(SentWithCode(3059).size(), 1u);
  EXPECT_EQ(SentWithCode(3059)[0].words, (std::vector<std::int32_t>{1, 1}));
  Frames(3);
  ASSERT_EQ(SentWithCode(3039).size(), 1u);
  EXPECT_EQ(SentWithCode(3039)[0].words, (std::vector<std::int32_t>{kHouse}));
  // Betting is refused until the server opens it.
  d->OnStakeClick(2);
  d->PlaceBet(0);
  EXPECT_EQ(d->own[0], 0u);
  const std::int32_t phase[3] = {1, 600, 0};
  // The reply is only stored here; the next frame hands it to the window, so the state is checked
  // after that frame.
  Net_StoreReply(0, 4042, reinterpret_cast<const std::uint8_t*>(phase), sizeof phase);
  Frames(1);
  ASSERT_EQ(d->roundState, 2);
  // Starting the counter at 0 makes the frame count below exact: nothing after 60 frames, one
  // message after 61.
  d->flushCounter = 0;
  for (int i = 0; i < 3; ++i) d->PlaceBet(0);
  // Three bets at the chosen stake of 1000 are taken from the money at once, long before the
  // message with their sum of 3000 goes out.
  EXPECT_EQ(World_GetPlayerMoney(), 97000u);
  Frames(60);
  EXPECT_TRUE(SentWithCode(3040).empty());
  Frames(1);
  ASSERT_EQ(SentWithCode(3040).size(), 1u);
  EXPECT_EQ(SentWithCode(3040)[0].words, (std::vector<std::int32_t>{kHouse, 0, 3000}));
  // 19500 on a position takes only 500 more; at 20000 nothing moves.
  d->own[5] = 19500;
  d->PlaceBet(5);
  // The stake is cut to the 500 still allowed, and the money falls by that 500, not by 1000.
  EXPECT_EQ(d->own[5], 20000u);
  EXPECT_EQ(World_GetPlayerMoney(), 96500u);
  d->PlaceBet(5);
  EXPECT_EQ(World_GetPlayerMoney(), 96500u);
  // Switching position sends what was gathered on the last one first.
  g_sent.clear();
  d->PlaceBet(6);
  ASSERT_EQ(SentWithCode(3040).size(), 1u);
  // The message carries the 500 gathered since the last flush, not the position's total of 20000.
  EXPECT_EQ(SentWithCode(3040)[0].words, (std::vector<std::int32_t>{kHouse, 5, 500}));
  // Without money nothing is bet.
  World_SetPlayerMoney(10);
  d->PlaceBet(7);
  EXPECT_EQ(d->own[7], 0u);
}

TEST_F(Gambling, TheServersBetTotalsOnlyRaiseTheShownOnes) {
  V38::GM_GambleDie* d = OpenDice();
  ASSERT_NE(d, nullptr);
  Frames(5);
  d->own[3] = 500;
  // The first 16 words are the player's own bets by position and the next 16 the whole table's.
  // For position 3 the server's 200 is below the shown 500 and is ignored; for position 4 its 100
  // replaces 0.
  std::uint32_t block[32] = {};
  block[3] = 200;
  block[16 + 3] = 9000;
  block[4] = 100;
  Net_StoreReply(0, 4041, reinterpret_cast<const std::uint8_t*>(block), sizeof block);
  Frames(1);
  EXPECT_EQ(d->own[3], 500u);
  EXPECT_EQ(d->table[3], 9000u);
  EXPECT_EQ(d->own[4], 100u);
}

// The sums cover the kinds: 7 is odd and neither big nor small, 12 is even and big, 3 is odd and
// small.
struct RoundCase {
  std::int32_t die1, die2;
  const char* line;
};

TEST_F(Gambling, ARoundEndsWithTheFacesSumKindAndTheMoney) {
  // How the messages meet the frames: in order; the result handled in the same frame as the throw,
  // before it (a busy link); the next round's bets opening while the dice still roll (a slow machine).
  enum class Order { kThrowThenResult, kResultWithTheThrow, kNextRoundWhileRolling };
  for (const Order order : {Order::kThrowThenResult, Order::kResultWithTheThrow, Order::kNextRoundWhileRolling})
  for (const RoundCase c : {RoundCase{3, 4, "Result A:3,B:4,odd"}, RoundCase{6, 6, "Result A:6,B:6,even,big"},
                            RoundCase{1, 2, "Result A:1,B:2,odd,small"}}) {
    SCOPED_TRACE(static_cast<int>(order));
    V38::GM_GambleDie* d = OpenDice();
    ASSERT_NE(d, nullptr);
    Frames(5);
    const std::int32_t throwPhase[3] = {3, 0, 0};
    Net_StoreReply(0, 4042, reinterpret_cast<const std::uint8_t*>(throwPhase), sizeof throwPhase);
    // The 2500 is the win told in the chat, the 0 is the bonus, and the last value is the player's
    // new money, which replaces the old amount.
    const DiceRound r{c.die1, c.die2, 2500, 0, 1, 12345};
    if (order == Order::kResultWithTheThrow) {
      // Feed runs the handler immediately while the throw is still waiting for a frame, so the
      // result is in place before the throw is seen.
      ASSERT_EQ(Feed(4043, &r, sizeof r), 1);
      Frame();
    } else {
      Frames(5);
      ASSERT_EQ(Feed(4043, &r, sizeof r), 1);
    }
    ASSERT_EQ(d->dice[0].rolling, 1);
    if (order == Order::kNextRoundWhileRolling) {
      Frame();
      ASSERT_EQ(d->dice[0].rolling, 1);
      const std::int32_t betting[3] = {1, 600, 0};
      Net_StoreReply(0, 4042, reinterpret_cast<const std::uint8_t*>(betting), sizeof betting);
      Frame();
      EXPECT_EQ(d->dice[0].rolling, 0) << "the last round ends when the next one's bets open";
    }
    // When the next round's bets have already ended the roll, this loop does nothing and the faces
    // must be right all the same.
    for (int i = 0; i < 5000 && d->dice[0].rolling != 0; ++i) Frame();
    // Faces count from 0, so a die showing 3 is stored as 2.
    EXPECT_EQ(d->dice[0].face, c.die1 - 1);
    EXPECT_EQ(d->dice[1].face, c.die2 - 1);
    bool found = false;
    for (const V38::NewsItem& item : d->news.active()) found = found || item.text == c.line;
    EXPECT_TRUE(found) << c.line;
    EXPECT_EQ(World_GetPlayerMoney(), 12345u);
    const std::vector<std::string> chat = ChatTexts();
    EXPECT_NE(std::find(chat.begin(), chat.end(), "me won 2500"), chat.end());
    Menu_Close(MenuId_DiceGame);
    Frames(3);
    ASSERT_EQ(DiceGame_Window(), nullptr);
    // Every case wins the same 2500 and ends at 12345, so leftover money or chat lines would let
    // the next case pass without doing anything.
    World_SetPlayerMoney(100000);
    Win_Chat_GetRing() = ChatLineRing{};
  }
}

TEST_F(Gambling, AResultWithTheWindowClosedOnlyPaysAndTells) {
  const DiceRound r{1, 1, 0, 40, 1, 777};
  ASSERT_EQ(Feed(4043, &r, sizeof r), 1);
  EXPECT_EQ(World_GetPlayerMoney(), 777u);
  const std::vector<std::string> chat = ChatTexts();
  // The win is 0, so only the bonus is told; a line for the win would make this count 2.
  ASSERT_EQ(chat.size(), 1u);
  EXPECT_EQ(chat[0], "bonus 40");
  // A message one byte short is refused with 0.
  EXPECT_EQ(Feed(4043, &r, sizeof r - 1), 0);
}

TEST_F(Gambling, OtherWinnersAreQueuedButNotThePlayerNorBlankNames) {
  V38::GM_GambleDie* d = OpenDice();
  ASSERT_NE(d, nullptr);
  // Three entries of 23 bytes, each starting with a name of 15 bytes and an amount of 4. The first
  // is the player, the third stays blank, so one line is expected.
  std::uint8_t block[69] = {};
  std::memcpy(block, "me", 2);
  std::memcpy(block + 23, "ABCDEFGHIJKLMNO", 15);  // fills its field, no terminator
  const std::int32_t amount = 900;
  // The amount starts at byte 38, which is not a multiple of 4, so it is copied bytewise.
  std::memcpy(block + 23 + 15, &amount, 4);
  ASSERT_EQ(Feed(4064, block, sizeof block), 1);
  ASSERT_EQ(d->news.waiting().size(), 1u);
  EXPECT_EQ(d->news.waiting()[0], "ABCDEFGHIJKLMNO won 900");
  EXPECT_EQ(Feed(4064, block, 68), 0);
}

TEST_F(Gambling, ClosingTheDiceSendsTheLeaveAndReportsAPendingResult) {
  V38::GM_GambleDie* d = OpenDice();
  ASSERT_NE(d, nullptr);
  Frames(5);
  // Plants a result that no throw has shown yet. Closing must still apply it, so the money becomes
  // 55.
  d->result = DiceRound{2, 3, 0, 0, 1, 55};
  g_sent.clear();
  d->CloseHandler();  // the exit button
  Frames(3);
  EXPECT_EQ(DiceGame_Window(), nullptr);
  EXPECT_EQ(World_GetPlayerMoney(), 55u);
  ASSERT_EQ(SentWithCode(3059).size(), 1u);
  // The second word tells leaving from entering: 0 here, 1 when the window opened.
  EXPECT_EQ(SentWithCode(3059)[0].words, (std::vector<std::int32_t>{1, 0}));
}

// ---- fruit machine ----

TEST_F(Gambling, FruitBetsStayWithinTheirLimitsAndTheMoney) {
  V38::GambleFruit* f = OpenFruit();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(SentWithCode(3059)[0].words, (std::vector<std::int32_t>{1, 1}));
  Frames(3);
  // Start with no bets sends nothing.
  f->OnStart();
  EXPECT_TRUE(SentWithCode(3036).empty());
  EXPECT_EQ(f->state, 0);
  for (int i = 0; i < 15; ++i) f->ChangeBet(2, 100);
  // Fifteen clicks of 100 stop at the limit of 1000, and only that 1000 has left the money.
  EXPECT_EQ(f->bets[2], 1000);
  EXPECT_EQ(World_GetPlayerMoney(), 99000u);
  f->ChangeBet(2, -10);
  EXPECT_EQ(f->bets[2], 990);
  EXPECT_EQ(World_GetPlayerMoney(), 99010u);
  f->ChangeBet(3, 10);
  World_SetPlayerMoney(5);
  f->ChangeBet(3, 10);
  // With 5 left, a bet of 10 is refused whole rather than cut to what remains.
  EXPECT_EQ(f->bets[3], 10);
  World_SetPlayerMoney(0);
  f->ClearBets();
  // Clearing pays back 990 and 10 from the two symbols, starting from 0.
  EXPECT_EQ(World_GetPlayerMoney(), 1000u);
}

TEST_F(Gambling, ASpinLandsOnTheServersLampThenFlashesAndOffersTheDoubleUp) {
  V38::GambleFruit* f = OpenFruit();
  ASSERT_NE(f, nullptr);
  Frames(3);
  f->ChangeBet(0, 100);
  f->OnStart();
  ASSERT_EQ(SentWithCode(3036).size(), 1u);
  // The house id is followed by eight bets, one for each symbol, zeros included.
  EXPECT_EQ(SentWithCode(3036)[0].words, (std::vector<std::int32_t>{kHouse, 100, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f->state, 1);
  const std::int32_t spin[4] = {12, 1, 500, 0};  // lamp 12 shows symbol 0
  Net_StoreReply(0, 4038, reinterpret_cast<const std::uint8_t*>(spin), sizeof spin);
  bool sawBetFlash = false;
  // The flash comes and goes, so it is looked for in every frame until state 3 offers the
  // double-up. The cap ends the wait if that state never comes.
  for (int i = 0; i < 3000 && f->state != 3; ++i) {
    Frame();
    if (f->flashBet != 0) sawBetFlash = sawBetFlash || V38::GambleFruit::SymbolOfLamp(f->ring.position) == 0;
  }
  ASSERT_EQ(f->state, 3);
  EXPECT_EQ(f->ring.position, 12);
  EXPECT_TRUE(sawBetFlash);
  EXPECT_EQ(f->shownWin, 500u);
  EXPECT_EQ(f->bets[0], 0);  // spent
  // The double-up: a loss ends in betting again.
  f->doubleUp->OnLeft(0);
  ASSERT_EQ(SentWithCode(3037).size(), 1u);
  // The left guess is sent as 1 after the house id.
  EXPECT_EQ(SentWithCode(3037)[0].words, (std::vector<std::int32_t>{kHouse, 1}));
  const std::int32_t lost[2] = {0, 0};
  Net_StoreReply(0, 4039, reinterpret_cast<const std::uint8_t*>(lost), sizeof lost);
  for (int i = 0; i < 3000 && f->state != 0; ++i) Frame();
  EXPECT_EQ(f->state, 0);
  EXPECT_EQ(f->doubleUp->timer.position, 1);
}

TEST_F(Gambling, ThePayoutAddsTheMoneyAndClosingGivesOpenBetsBackFirst) {
  V38::GambleFruit* f = OpenFruit();
  ASSERT_NE(f, nullptr);
  Frames(3);
  const std::uint32_t paid = 700;
  ASSERT_EQ(Feed(4040, &paid, sizeof paid), 1);
  // This message adds its amount to the money, unlike the dice result, which sets the new total.
  EXPECT_EQ(World_GetPlayerMoney(), 100700u);
  f->ChangeBet(1, 100);
  g_sent.clear();
  f->CloseHandler();  // the exit button
  Frames(3);
  EXPECT_EQ(FruitGame_Window(), nullptr);
  // The open bet took the money down to 100600, and closing must return that 100.
  EXPECT_EQ(World_GetPlayerMoney(), 100700u);
  ASSERT_EQ(g_sent.size(), 2u);
  // Order matters here: 3038 goes out before the leave message 3059, and nothing else is sent.
  EXPECT_EQ(g_sent[0].code, 3038);
  EXPECT_EQ(g_sent[1].code, 3059);
  EXPECT_EQ(g_sent[1].words, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(Feed(4040, &paid, 3), 0);
}

}  // namespace
