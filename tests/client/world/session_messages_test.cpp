// Session and server-status messages: forced logout, login end, sequence reset, captions,
// portraits and the server-sent script, including hostile payloads.

#include "client/world/session_messages.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "engine/platform/os/time.h"
#include "client/menu/kit/message_box.h"
#include "client/net/session.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/tables/state.h"
#include "tests/support/hud_pool.h"
#include "client/world/text_labels.h"
#include "client/world/chat_messages.h"
#include "client/world/game_clock.h"
#include "engine/draw/draw.h"
#include "tools/scriptasm/script_asm.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_fixture.h"
#include "tests/support/test_helpers.h"

namespace {

using qvtest::Le32;

int Call(MessageHandler handler, const std::vector<std::uint8_t>& p) {
  return handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
}

std::vector<std::int32_t> g_calls;
NativeResult RecordCall(const NativeArgs& args) {
  g_calls.push_back(args.Int(0));
  return NativeResult::None();
}

// A compiled script whose gsCallProcess hands its third argument to native 900.
std::vector<std::uint8_t> ServerScript() {
  std::string error;
  auto image = scriptasm::Assemble(".func gsCallProcess 4\npushl -3\nnative 900 1 0\nret 4\n", &error);
  EXPECT_FALSE(image.empty()) << error;
  return image;
}

// The 2171 payload around a script image: packed length, 2 unread bytes, unpacked length, body.
std::vector<std::uint8_t> ScriptMessage(const std::vector<std::uint8_t>& image, std::uint32_t statedUnpacked) {
  uLongf packedSize = compressBound(image.size());
  std::vector<std::uint8_t> packed(packedSize);
  EXPECT_EQ(compress(packed.data(), &packedSize, image.data(), image.size()), Z_OK);
  packed.resize(packedSize);
  std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(packedSize), static_cast<std::uint8_t>(packedSize >> 8), 0, 0};
  auto len = Le32({statedUnpacked});
  p.insert(p.end(), len.begin(), len.end());
  p.insert(p.end(), packed.begin(), packed.end());
  return p;
}

class SessionMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    ClientStateFlags = 0;
    State_SetServerFlags(0);
    Msg_SetLoginConfirmed(0);
    Script_ClearNatives();
    Script_InitVM();
    Script_SetNative(900, &RecordCall);
    g_calls.clear();
    Win_Chat_Reset();
  }
  void TearDown() override {
    Msg_UnloadServerScript();
    Script_ShutdownVM();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    ClientStateFlags = 0;
    State_SetServerFlags(0);
    qvtest::StopHudPool();
  }
  static std::int32_t LostText() {
    SceneObject* box = Net_GetLostBox();
    return box ? box->data[0] : -1;
  }
  static void ClearLostBox() {
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
  }
};

TEST_F(SessionMessages, ForcedLogoutReasonsPickTheirTexts) {
  const struct {
    std::uint32_t reason;
    std::int32_t text;
  } cases[] = {{0, 10}, {1, 24}, {2, 8}, {3, 86}, {4, 90}, {5, 91}, {6, 96}, {7, 24}, {0xFFFFFFFF, 24}};
  for (auto c : cases) {
    ClearLostBox();
    Call(&Msg_OnDisconnectReason, Le32({c.reason}));
    EXPECT_EQ(LostText(), c.text) << c.reason;
  }
}

TEST_F(SessionMessages, LoginEndConfirmsOrEndsTheSession) {
  Call(&Msg_OnSessionEnd, Le32({2}));
  EXPECT_EQ(Msg_IsLoginConfirmed(), 0);
  EXPECT_EQ(Net_GetLostBox(), nullptr);
  Call(&Msg_OnSessionEnd, Le32({0}));
  EXPECT_EQ(Msg_IsLoginConfirmed(), 1);
  EXPECT_EQ(Net_GetLostBox(), nullptr);

  const struct {
    std::uint32_t result;
    std::int32_t text;
  } ends[] = {{1, 21315}, {16, 21313}, {17, 21314}, {18, 21316}};
  for (auto e : ends) {
    ClearLostBox();
    ClientStateFlags = client_state::kWarnOnConnectionLoss;
    Call(&Msg_OnSessionEnd, Le32({e.result}));
    EXPECT_EQ(LostText(), e.text) << e.result;
    EXPECT_EQ(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u) << e.result;
  }
}

TEST_F(SessionMessages, SessionEndClosesAnOpenQuestionBox) {
  std::int32_t answer = 0;
  Dlg_ShowMessageOwned(0, 0, "question", &answer, 75);
  ASSERT_NE(Menu_Get(75), nullptr);
  Call(&Msg_OnSessionEnd, Le32({17}));
  EXPECT_EQ(Menu_Get(75), nullptr);
}

// The 4198 question box counts its 30 seconds down with the game clock and closes itself when
// they run out, without an answer going to the server.
static std::int64_t g_questionCalendar = 0;
TEST_F(SessionMessages, TheQuestionBoxClosesItselfWhenItsThirtySecondsRunOut) {
  Msg_ResetChatMessages();
  Win_Util_ResetCountdowns();
  os::headless::SetTick(1000);
  g_questionCalendar = 1'800'000'000;
  Win_Util_SetCalendarSource([] { return g_questionCalendar; });
  Win_Util_SetGameClock(0);
  std::vector<std::uint8_t> question(19, 0);
  question[0] = 3;  // an officer code
  std::memcpy(&question[4], "Bo", 2);
  Call(&Msg_OnQuestionBox, question);
  ASSERT_NE(Net_GetQuestionBox(), nullptr);
  ASSERT_NE(Menu_Get(75), nullptr);
  qvtest::HudFrame();
  for (int second = 1; second <= 30; ++second) {
    EXPECT_NE(Menu_Get(75), nullptr) << "still open after " << second - 1 << " s";
    ++g_questionCalendar;
    os::headless::Advance(1000);
    Win_Util_TickGameClock();  // the own character's frame ticks the clock
    qvtest::HudFrame();
    qvtest::HudFrame();
  }
  EXPECT_EQ(Msg_GetQuestionCountdown(), 0);
  EXPECT_EQ(Menu_Get(75), nullptr) << "the box closed itself";
  EXPECT_EQ(Net_GetQuestionBox(), nullptr);
  Win_Util_SetCalendarSource(nullptr);
}

TEST_F(SessionMessages, SequenceResetClearsTheLoginDeadline) {
  Msg_StartLoginTimeout();
  EXPECT_NE(Msg_GetLoginDeadline(), 0);
  Call(&Msg_OnSequenceReset, Le32({0, 9}));  // no connection: only the deadline changes
  EXPECT_EQ(Msg_GetLoginDeadline(), 0);
  Msg_StartLoginTimeout();
  Call(&Msg_OnSequenceReset, Le32({0}));  // too short to carry a value: ignored
  EXPECT_NE(Msg_GetLoginDeadline(), 0);
  EXPECT_EQ(Msg_LoginSwitch(), 1);
}

TEST_F(SessionMessages, TheLoginDeadlineFallsDueAfterTwentySecondsOfProgramTime) {
  os::headless::SetTick(5000);
  Msg_StartLoginTimeout();
  os::headless::Advance(19999);
  EXPECT_EQ(Msg_IsLoginOverdue(), 0);
  os::headless::Advance(1);
  EXPECT_EQ(Msg_IsLoginOverdue(), 1);
  Call(&Msg_OnSequenceReset, Le32({0, 9}));  // the server's answer clears it
  EXPECT_EQ(Msg_IsLoginOverdue(), 0);
  Msg_StartLoginTimeout();
  Msg_ClearLoginTimeout();
  os::headless::Advance(30000);
  EXPECT_EQ(Msg_IsLoginOverdue(), 0);
}

TEST_F(SessionMessages, CaptionGoesToChatAndTheNoticeBox) {
  chattest::TextTable texts({{2, "Caption %s"}});
  ASSERT_TRUE(texts.ok());
  Call(&Msg_OnCaptionNotice, {});
  // Text 2 as a system line (no argument: its "%s" stays text).
  const auto lines = chattest::Messages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Caption %s");
  EXPECT_EQ(lines[0].colour, static_cast<std::int32_t>(kChatSystemColour));
  // Text 2 in the notice box, centred (negative id), with the value 180.
  const NoticeBoxState* box = World_GetNoticeBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, "Caption %s");
  EXPECT_EQ(World_GetNoticeBoxObject()->y, (Gfx_GetScreenHeight() - 114) / 2);
  EXPECT_EQ(box->parameter, 180);
}

TEST_F(SessionMessages, ServerScriptLoadsRunsAndReplacesThePrevious) {
  const auto image = ServerScript();
  Call(&Msg_OnServerScript, ScriptMessage(image, static_cast<std::uint32_t>(image.size())));
  EXPECT_EQ(Msg_HasServerScript(), 1);
  Script_StepAllRuns();
  EXPECT_EQ(g_calls, (std::vector<std::int32_t>{123}));
  EXPECT_EQ(State_GetServerFlags() & kServerFlagScript, kServerFlagScript);
  const std::int32_t first = Msg_GetServerScriptSlot();
  // A second push unloads the first: the slot is reused rather than a new one taken.
  Call(&Msg_OnServerScript, ScriptMessage(image, static_cast<std::uint32_t>(image.size())));
  EXPECT_EQ(Msg_GetServerScriptSlot(), first);
  Script_StepAllRuns();
  EXPECT_EQ(g_calls.size(), 2u);
  Msg_UnloadServerScript();
  EXPECT_EQ(Msg_HasServerScript(), 0);
  EXPECT_EQ(Script_GetFile(first), nullptr);
}

// Builds a 1 MB text in file variable 0 from 16 bytes by twenty doublings.
std::string MegabyteText() {
  std::string src = "pushs \"0123456789abcdef\"\nstorev 0\n";
  for (int i = 0; i < 16; ++i) src += "pushv 0\npushv 0\ncat\nstorev 0\n";
  return src;
}

// Hostile server scripts: however their work is laid out, one pass (one frame) does no more than
// the pass's budget of it, and the rest follows in later passes.
TEST_F(SessionMessages, AHostileServerScriptNeverHoldsAFrameBeyondThePassBudget) {
  // Copies of the 1 MB text one after the other without a branch, each told to native 900.
  std::string straight = ".vars 1\n.func gsCallProcess 4\n" + MegabyteText();
  constexpr int kCopies = 300;
  for (int i = 0; i < kCopies; ++i) straight += "pushv 0\ndrop\npush 1\nnative 900 1 0\n";
  straight += "ret 4\n";
  // Twenty runs started at once, each copying the text in a loop of fifty turns.
  std::string runs = ".vars 1\n.func gsCallProcess 4\n" + MegabyteText();
  constexpr int kRuns = 20, kTurns = 50;
  for (int i = 0; i < kRuns; ++i) runs += "pushs \"worker\"\npush 0\npush 0\npush 50\npush 0\nstart\n";
  runs += "ret 4\n.func worker 4\ntop:\npushv 0\ndrop\npush 1\nnative 900 1 0\ndecl -3\npushl -3\njnz top\nret 4\n";
  const struct {
    const char* what;
    std::string source;
    std::size_t calls;
  } cases[] = {{"straight-line copies", straight, kCopies}, {"twenty looping runs", runs, kRuns * kTurns}};
  // What one pass may copy: its units at four bytes a unit.
  const std::size_t copiesPerPass = kScriptPassBranchBudget / ((1u << 20) / kScriptBytesPerUnit);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto image = scriptasm::Assemble(c.source, &error);
    ASSERT_FALSE(image.empty()) << error;
    g_calls.clear();
    Call(&Msg_OnServerScript, ScriptMessage(image, static_cast<std::uint32_t>(image.size())));
    ASSERT_EQ(Msg_HasServerScript(), 1);
    int passes = 0;
    while (g_calls.size() < c.calls && passes < 1000) {
      const std::size_t before = g_calls.size();
      Script_StepAllRuns();
      ++passes;
      ASSERT_LE(g_calls.size() - before, copiesPerPass + 1) << "pass " << passes;
    }
    // All the work is done in the end, over several passes.
    EXPECT_EQ(g_calls.size(), c.calls);
    EXPECT_GT(passes, 1);
    Msg_UnloadServerScript();
  }
}

// A script that loops handing a long text to a native that reads it whole (its length): the
// native's reading costs the pass as a copy of the text would, so one pass holds no more of it
// than its budget, however few instructions the loop has.
TEST_F(SessionMessages, AServerScriptLoopingOnATextNativeIsChargedForTheTextItPasses) {
  // The text is built once; each turn passes it (pushed as a copy) to the length native.
  std::string src = ".vars 1\n.func gsCallProcess 4\n" + MegabyteText();
  constexpr int kTurns = 150;
  // The client's own text-length native, as its start-up installs it.
  for (const NativeRow& row : Native_MessageRows())
    if (row.number == 378) Script_SetNative(378, row.function);
  src += "push " + std::to_string(kTurns) + "\nstorel -3\ntop:\npushv 0\nnative 378 1 1\nnative 900 1 0\n"
         "decl -3\npushl -3\njnz top\nret 4\n";
  std::string error;
  const auto image = scriptasm::Assemble(src, &error);
  ASSERT_FALSE(image.empty()) << error;
  g_calls.clear();
  Call(&Msg_OnServerScript, ScriptMessage(image, static_cast<std::uint32_t>(image.size())));
  ASSERT_EQ(Msg_HasServerScript(), 1);
  // Each turn moves the text twice: the copy pushed and the native's reading of it.
  const std::size_t turnsPerPass = kScriptPassBranchBudget / (2 * ((1u << 20) / kScriptBytesPerUnit));
  int passes = 0;
  while (g_calls.size() < static_cast<std::size_t>(kTurns) && passes < 1000) {
    const std::size_t before = g_calls.size();
    Script_StepAllRuns();
    ++passes;
    ASSERT_LE(g_calls.size() - before, turnsPerPass + 1) << "pass " << passes;
  }
  EXPECT_EQ(g_calls.size(), static_cast<std::size_t>(kTurns));
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.front(), 1 << 20) << "the native read the whole text";
  Msg_UnloadServerScript();
}

TEST_F(SessionMessages, BadServerScriptsRunNothingButRaiseTheFlag) {
  const auto image = ServerScript();
  auto good = ScriptMessage(image, static_cast<std::uint32_t>(image.size()));
  auto packedFour = good;
  packedFour[0] = 4;
  packedFour[1] = 0;
  auto tooLarge = ScriptMessage(image, 10000000);
  auto zeroUnpacked = ScriptMessage(image, 0);
  auto corrupt = good;
  corrupt[10] ^= 0xFF;
  auto cut = good;
  cut.resize(cut.size() - 3);  // the packed length now claims more than was sent
  std::vector<std::uint8_t> notAScript = {'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'r', 'i', 'p', 't'};
  auto garbage = ScriptMessage(notAScript, static_cast<std::uint32_t>(notAScript.size()));
  const struct {
    const char* name;
    std::vector<std::uint8_t> payload;
  } cases[] = {{"packed length 4", packedFour}, {"unpacked over the cap", tooLarge},
               {"unpacked 0", zeroUnpacked},   {"corrupt body", corrupt},
               {"cut body", cut},              {"not a compiled script", garbage},
               {"header only", Le32({0x10, 0x10})}};
  for (const auto& c : cases) {
    State_SetServerFlags(0);
    Call(&Msg_OnServerScript, c.payload);
    Script_StepAllRuns();
    EXPECT_EQ(Msg_HasServerScript(), 0) << c.name;
    EXPECT_TRUE(g_calls.empty()) << c.name;
    EXPECT_EQ(State_GetServerFlags() & kServerFlagScript, kServerFlagScript) << c.name;
  }
}

TEST_F(SessionMessages, ScriptEndClearsTheFlagOnlyForZero) {
  State_SetServerFlags(kServerFlagScript | 0x40);
  Call(&Msg_OnServerScriptOff, Le32({1}));
  EXPECT_EQ(State_GetServerFlags(), kServerFlagScript | 0x40);
  Call(&Msg_OnServerScriptOff, Le32({0}));
  EXPECT_EQ(State_GetServerFlags(), 0x40u);
}

TEST_F(SessionMessages, HostilePayloadsNeverReadPastTheirEnd) {
  // Every handler with every length up to 64 bytes of noise: handled or ignored, never more.
  const MessageHandler handlers[] = {&Msg_OnDisconnectReason, &Msg_OnCaptionNotice, &Msg_OnSessionEnd,
                                     &Msg_OnSequenceReset,    &Msg_OnServerStatus,  &Msg_OnFaceChange,
                                     &Msg_OnServerScript,     &Msg_OnServerScriptOff};
  std::uint32_t x = 12345;
  for (MessageHandler h : handlers) {
    for (int n = 0; n <= 64; ++n) {
      std::vector<std::uint8_t> p(static_cast<std::size_t>(n));
      for (auto& b : p) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
      }
      // Exactly sized buffers let the sanitizer see any read past the payload.
      std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[p.size() ? p.size() : 1]);
      if (!p.empty()) std::memcpy(exact.get(), p.data(), p.size());
      h(exact.get(), n, 0, nullptr);
      ClearLostBox();
    }
    h(nullptr, 0, 0, nullptr);
  }
  Msg_UnloadServerScript();
}

namespace {

class FaceData : public worldtest::WorldFixture {
 protected:
  static std::vector<std::uint8_t> Message(std::uint32_t id, std::int16_t flag, std::uint32_t value, bool image) {
    std::vector<std::uint8_t> p = Le32({id});
    p.push_back(static_cast<std::uint8_t>(flag));
    p.push_back(static_cast<std::uint8_t>(flag >> 8));
    const auto v = Le32({value});
    p.insert(p.end(), v.begin(), v.end());
    if (image) p.resize(p.size() + 50 * 60 * 2, 0x11);
    return p;
  }
};

TEST_F(FaceData, TheCharacterInViewKeepsItsNewFaceId) {
  SceneObject* other = Enter(worldtest::Record(worldtest::kOtherPlayer, 45 * 64, 40 * 64));
  ASSERT_NE(other, nullptr);
  Info(other)->faceId = 3;
  Info(own_)->faceId = 4;
  const struct {
    std::uint32_t id;
    std::int16_t flag;
    std::uint32_t value;
    bool image;
    std::int32_t otherWant, ownWant;
  } cases[] = {
      {worldtest::kOtherPlayer, 1, 0x1234, true, 0x1234, 4},  // a new portrait
      {worldtest::kOtherPlayer, 1, 0, false, 0, 4},            // back to the stock face
      {worldtest::kOtherPlayer, 0, 77, true, 0, 4},            // data flag 0: nothing changes
      {worldtest::kPlayerId, 2, 99, true, 0, 99},              // the player's own record
      {31337, 1, 55, true, 0, 99},                             // nobody in view by that id
  };
  for (const auto& c : cases) {
    const auto p = Message(c.id, c.flag, c.value, c.image);
    Msg_OnFaceChange(p.data(), static_cast<int>(p.size()), 0, nullptr);
    // The record is packed: its fields are compared as values, never bound by reference.
    EXPECT_EQ(static_cast<int>(Info(other)->faceId), c.otherWant) << c.id << " " << c.value;
    EXPECT_EQ(static_cast<int>(Info(own_)->faceId), c.ownWant) << c.id << " " << c.value;
  }
}

}  // namespace

}  // namespace
