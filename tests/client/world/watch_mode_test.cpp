// Watch mode: the log line's format and the log file's name (with the server's name made safe),
// the labels and their details (the helper-program mark, 3113 never written), entries without a
// handler, start and end of watching, the state take-over of a type-8 2033 against a type-9
// one, and entries whose lengths do not fit.

#include "client/world/watch_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/pregame/pregame_messages.h"
#include "client/tables/client_flags.h"
#include "client/shell/problem_reports.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/character_motion.h"
#include "client/world/presence_messages.h"
#include "client/world/scene_runner.h"
#include "engine/objects/character_sprites.h"
#include "engine/platform/os/text.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_fixture.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

constexpr std::uint32_t kTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// A 4157 entry around a stored message.
std::vector<std::uint8_t> WatchEntry(std::uint8_t type, const std::vector<std::uint8_t>& stored) {
  std::vector<std::uint8_t> e(kWatchEntryHeader, 0);
  e[0] = type;
  std::memcpy(e.data() + 5, &kTime, 4);
  const auto n = static_cast<std::uint16_t>(stored.size());
  std::memcpy(e.data() + 15, &n, 2);
  e.insert(e.end(), stored.begin(), stored.end());
  return e;
}
// A message as it went over the wire (scrambled header and payload).
std::vector<std::uint8_t> WatchWire(int code, const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out(12 + payload.size() + 64);
  const int n = Net_BuildMessage(code, 0, payload.data(), static_cast<int>(payload.size()), kSendNeverPack,
                                 out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}
void FeedWatch(const std::vector<std::uint8_t>& entry) {
  Msg_OnWatchStream(entry.data(), static_cast<int>(entry.size()), 0, nullptr);
}

class WatchMode : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(qvtest::StartHudPool());
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetRunnerForTest();
    Win_Chat_Reset();
    ClientStateFlags = 0;
    savedDevFlags_ = DevFlags;
    DevFlags = 0;
    Watch_ResetForTest();
  }
  void TearDown() override {
    Watch_ResetForTest();
    DevFlags = savedDevFlags_;
    Net_FreeTables();
    State_FreeAllForTest();
    World_ResetRunnerForTest();
    ClientStateFlags = 0;
    qvtest::StopHudPool();
  }

  // A message stored plain (header and payload as they were handled).
  static std::vector<std::uint8_t> Plain(int code, const std::vector<std::uint8_t>& payload) {
    MessageHeader h{};
    h.code = static_cast<std::uint16_t>(code);
    h.length = static_cast<std::uint16_t>(payload.size());
    std::vector<std::uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  }

  std::uint32_t savedDevFlags_ = 0;
};

TEST_F(WatchMode, LineFormatAndLogFile) {
  qvtest::TempDir dir;
  const std::string path = (dir.path() / "watch.log").string();
  Dbg_OpenLog(path.c_str());
  std::string line;
  Msg_LogLine(3043, kTime, "To Server: (Walk) (1,2)(3,4)", 1, &line);
  Dbg_CloseLog();
  EXPECT_EQ(line, "23/11/14 22:13:20(3043) To Server: (Walk) (1,2)(3,4)");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), line + "\r\n");
  EXPECT_EQ(Watch_GetLastNotice(), "") << "flag 1 shows no notice";

  // Debug bit 0x40 keeps the line out of the file; the notice takes the colour of the flags.
  DevFlags = 0x40;
  Dbg_OpenLog(path.c_str());
  Msg_LogLine(7, kTime, "x", 4);
  Dbg_CloseLog();
  std::ifstream again(path, std::ios::binary);
  std::stringstream second;
  second << again.rdbuf();
  EXPECT_EQ(second.str(), line + "\r\n");
  EXPECT_EQ(Watch_GetLastNotice(), "22:13:20(0007) x");
  EXPECT_EQ(Watch_GetLastNoticeColour(), 64138u);
}

TEST_F(WatchMode, LogFileNameKeepsServerNamesInsideTheirFolder) {
  struct Case {
    const char *line, *name, *expected;
  };
  const Case cases[] = {
      {"East1", "Alpha", "/game/Log\\East1\\20231114_221320_Alpha.log"},
      {"..\\..", "a/b\\c", "/game/Log\\_____\\20231114_221320_a_b_c.log"},
      {"L", "x:y*?\x01", "/game/Log\\L\\20231114_221320_x_y___.log"},
      {"", "", "/game/Log\\_\\20231114_221320__.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(Watch_LogFileName("/game/", c.line, kTime, c.name), c.expected) << c.name;
}

// The text after the date of one message's line ("" when it is not written).
std::string Label(const char* prefix, std::int32_t flags, const std::vector<std::uint8_t>& p, int n,
                  const MessageHeader& h, bool toServer) {
  std::string text;
  const bool written = Msg_LogMessage(prefix, kTime, flags, p.data(), n, &h, toServer, &text);
  EXPECT_EQ(written, !text.empty());
  return text;
}

TEST_F(WatchMode, LabelsAndDetails) {
  MessageHeader h{};
  std::vector<std::uint8_t> attack(14, 0);
  const std::int32_t target = 77, value = 5;
  std::memcpy(attack.data() + 4, &target, 4);
  std::memcpy(attack.data() + 10, &value, 4);
  h.code = 3198;
  EXPECT_EQ(Label("To Server: ", 2, attack, 14, h, true), "To Server: (Attack) (77,5)");
  attack[9] = 0x20;  // bit 0x2000 of the flags word at 8
  EXPECT_EQ(Label("To Server: ", 2, attack, 14, h, true),
            "To Server: (Attack) (77,5)" + os::Big5("(@2BOT外掛@A)"));
  h.code = 3113;
  EXPECT_EQ(Label("To Server: ", 2, attack, 14, h, true), "");
  // A dump: whole words, then the bytes of a shorter rest.
  const std::vector<std::uint8_t> six = {1, 2, 3, 4, 5, 6};
  h.code = 3007;
  EXPECT_EQ(Label("", 0, six, 6, h, true), "(Ping) 04030201 05 06 ");
  // Quiet server-side labels and unlabelled codes are not written in flag-1 lines.
  h.code = 4008;
  EXPECT_EQ(Label("To Client: ", 1, six, 6, h, false), "");
  EXPECT_EQ(Label("To Client: ", 0, six, 6, h, false), "To Client: (S:Walk) 67305985");
  h.code = 3500;
  EXPECT_EQ(Label("To Server: ", 2, six, 6, h, true), "To Server: (** ?\?\?) 04030201 05 06 ");
  h.code = 6000;
  EXPECT_EQ(Label("To Server: ", 2, six, 6, h, true), "To Server: (** ?\?\? Unknown) 04030201 05 06 ");
  // Details never read past the message: a chat line's length field larger than what came.
  std::vector<std::uint8_t> chat(33, 0);
  chat[8] = 1;
  std::memcpy(chat.data() + 12, "Bob", 3);
  chat[27] = 200;
  std::memcpy(chat.data() + 29, "hi", 2);
  h.code = 4044;
  EXPECT_EQ(Label("To Client: ", 0, chat, 33, h, false), "To Client: (Msg,General) Bob:hi");
}

TEST_F(WatchMode, AnEntryWithoutAHandlerIsReportedInTheChat) {
  chattest::TextTable texts({{24282, "no handler %d"}});
  ASSERT_TRUE(texts.ok());
  FeedWatch(WatchEntry(3, WatchWire(4999, {1, 2, 3, 4})));
  const std::vector<std::string> lines = chattest::Texts();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("To Client: no handler 3"), std::string::npos) << lines.back();
}

TEST_F(WatchMode, StartingTwiceKeepsTheFirstStartAndEndingRestoresTheOwnId) {
  GameState* gs = State_GetGameState();
  ASSERT_NE(gs, nullptr);
  std::uint32_t ownId = 42;
  std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + 820, &ownId, 4);
  std::memset(gs->party, 0, sizeof gs->party);
  gs->party[0][0] = 9;
  FeedWatch(WatchEntry(1, {}));
  EXPECT_NE(ClientStateFlags & kWatchModeFlag, 0u);
  EXPECT_NE(DevFlags & 0x200, 0u);
  EXPECT_EQ(gs->party[0][0], 0) << "the party block is cleared";
  gs->party[0][0] = 9;
  DevFlags &= ~0x200u;
  FeedWatch(WatchEntry(1, {}));
  EXPECT_EQ(gs->party[0][0], 9) << "a second start changes nothing";
  EXPECT_EQ(DevFlags & 0x200, 0u);

  // A taken-over record keeps the player's own id for the end of watching.
  std::vector<std::uint8_t> record(pregame::kCharacterRecordBytes, 0);
  const std::uint32_t watched = 777;
  std::memcpy(record.data() + 8, &watched, 4);
  std::memcpy(record.data() + 41, "Watched", 7);
  const std::uint16_t stage = 3;
  std::memcpy(record.data() + 1699, &stage, 2);
  FeedWatch(WatchEntry(8, Plain(2033, record)));
  EXPECT_EQ(Watch_GetOwnIdBeforeWatching(), 42u);
  EXPECT_STREQ(reinterpret_cast<const char*>(gs) + 812 + 41, "Watched");
  EXPECT_NE(ClientStateFlags & kWatchModeFlag, 0u) << "watch mode is back on after the take-over";
  FeedWatch(WatchEntry(5, {}));
  EXPECT_EQ(ClientStateFlags & kWatchModeFlag, 0u);
  std::uint32_t id = 0;
  std::memcpy(&id, reinterpret_cast<const std::uint8_t*>(gs) + 820, 4);
  EXPECT_EQ(id, 42u);
}

TEST_F(WatchMode, OnlyARestoreEntryTakesARecordOver) {
  std::vector<std::uint8_t> record(pregame::kCharacterRecordBytes, 0);
  std::memcpy(record.data() + 41, "Other", 5);
  FeedWatch(WatchEntry(9, Plain(2033, record)));
  EXPECT_EQ(Watch_GetLastNotice(), "22:13:20(2033) Menu: (2033)");
  EXPECT_STRNE(reinterpret_cast<const char*>(State_GetGameState()) + 812 + 41, "Other");
}

TEST_F(WatchMode, EntriesWhoseLengthsDoNotFitChangeNothing) {
  std::vector<std::uint8_t> entry = WatchEntry(9, Plain(2033, std::vector<std::uint8_t>(100, 1)));
  entry.resize(entry.size() - 50);  // the stored length says more than came
  FeedWatch(entry);
  EXPECT_EQ(Watch_GetLastNotice(), "22:13:20(0000) To IN: " + os::Big5("資料轉換錯誤 !"));
  int stored = -1;
  std::uint8_t out[64];
  EXPECT_EQ(Msg_UnpackWatched(out, sizeof out, entry.data(), static_cast<int>(entry.size()), &stored), 0);
  const std::vector<std::uint8_t> empty = WatchEntry(9, {});
  EXPECT_EQ(Msg_UnpackWatched(out, sizeof out, empty.data(), static_cast<int>(empty.size()), &stored), 1);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(Msg_UnpackWatched(out, sizeof out, empty.data(), 10, &stored), 0) << "shorter than its header";
  // A stored message larger than the buffer is refused before anything is copied.
  const std::vector<std::uint8_t> big = WatchEntry(9, std::vector<std::uint8_t>(100, 1));
  EXPECT_EQ(Msg_UnpackWatched(out, sizeof out, big.data(), static_cast<int>(big.size()), &stored), 0);
  FeedWatch({9});  // a bare type byte
  FeedWatch({});
}

// Watching a character in a world with the own object, a monster and an own soldier in view:
// the mirrored attacks play on the screen and a taken-over record reaches the own object.
class WatchReplay : public worldtest::WorldFixture {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    WorldFixture::SetUp();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    savedDevFlags_ = DevFlags;
    DevFlags = 0;
    Watch_ResetForTest();
    State_GetGameState()->own.head.objectHandle = static_cast<std::int32_t>(Obj_GetHandle(own_));
  }
  void TearDown() override {
    Watch_ResetForTest();
    DevFlags = savedDevFlags_;
    Net_FreeTables();
    WorldFixture::TearDown();
  }
  // An attack request as the watched client sent it: the attacker at 0, the target at 4.
  static std::vector<std::uint8_t> Attack(std::int32_t attacker, std::int32_t target) {
    std::vector<std::uint8_t> p(14, 0);
    std::memcpy(p.data(), &attacker, 4);
    std::memcpy(p.data() + 4, &target, 4);
    return p;
  }
  std::uint32_t savedDevFlags_ = 0;
};

TEST_F(WatchReplay, MirroredAttacksPlayOnTheOwnObjectAndTheSoldier) {
  SceneObject* monster = Enter(worldtest::Record(worldtest::kMonster, 44 * 64, 40 * 64));
  SceneObject* soldier = Enter(worldtest::Record(worldtest::kSoldier, 38 * 64, 40 * 64));
  ASSERT_NE(monster, nullptr);
  ASSERT_NE(soldier, nullptr);
  ClientStateFlags |= kWatchModeFlag;
  FeedWatch(WatchEntry(2, WatchWire(3198, Attack(0, worldtest::kMonster))));
  EXPECT_EQ(Info(own_)->action, 9) << "the own object attacks";
  EXPECT_EQ(Info(own_)->facing, World_FacingTowardObject(own_, monster)) << "facing its target";
  EXPECT_NE(Info(soldier)->action, 9);
  FeedWatch(WatchEntry(2, WatchWire(3195, Attack(worldtest::kSoldier, worldtest::kMonster))));
  EXPECT_EQ(Info(soldier)->action, 9) << "the soldier attacks";
}

TEST_F(WatchReplay, ATakenOverRecordReachesTheOwnObject) {
  std::vector<std::uint8_t> record(pregame::kCharacterRecordBytes, 0);
  const std::int32_t watched = 777;
  std::memcpy(record.data() + 8, &watched, 4);
  std::memcpy(record.data() + 41, "Watched", 7);
  MessageHeader h{};
  h.code = 2033;
  h.length = static_cast<std::uint16_t>(record.size());
  Msg_ReplayRestore(true, kTime, record.data(), static_cast<int>(record.size()), &h);
  const GameState* gs = State_GetGameState();
  EXPECT_EQ(gs->own.head.id, watched);
  EXPECT_EQ(World_GetCharacterFields(own_)->owner, watched) << "the own object's owner id";
  EXPECT_STREQ(own_->name, "Watched") << "the figure carries the watched name";
  EXPECT_EQ(Shape_GetSpriteOwner(own_), &State_GetGameState()->own.head) << "the sprite shows the taken-over record";
}

}  // namespace
