// Character select against the scenario server over loopback, starting from the state the login
// leaves (a live login session, the three records in the slots): the enter-the-world chain over
// the login and game-server ports ending in the scene request for the character's stage, with
// and without the extra army request; deletion with its countdown and the 90-day rule; the
// deletion blocks; cancelling a deletion, refused and done; a refused game login going back to
// the login window; and the bars and percentages of a panel.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/world/announcement.h"
#include "client/world/character_actions.h"
#include "engine/objects/character_sprites.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/menu/kit/window_elements.h"
#include "engine/objects/controls.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_runner.h"
#include "client/world/world.h"
#include "engine/draw/draw.h"
#include "engine/platform/os/time.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/login_server.h"

// The client's auto-login entry, as a test fills it (all zero, so inactive, by default).
namespace {
// Overwrites the one shared entry behind the getter, so what a test puts here stays until another
// call replaces it.
void SetAutoLogin(const QvConfigEntry& entry) { *Assist_GetQvConfigEntry() = entry; }
}

namespace {

using qvtest::PollUntil;

using pregametest::ServerThread;

// Every line ends in a newline so a test can append further directives by plain string
// concatenation. The levels 12, 13 and 14 differ on purpose: entering the world requests a scene
// of the same number, which shows which of the three characters really went in.
const char kCharacters[] =
    "account player s3cret\n"
    "second-password 1\n"
    "character 1001 Alpha 12 640 480\n"
    "character 1002 Beta 13\n"
    "character 1003 Gamma 14\n"
    "record 1001 hp 80\nrecord 1001 hpmax 100\nrecord 1001 level 12\n"
    "check-uid 1 777\n";

// The base template receives this class as its argument. The slot given to LogIn counts from zero,
// so slot 0 is character 1001, slot 1 is 1002 and slot 2 is 1003.
class CharSelectLoopback : public pregametest::CharacterLoopback<CharSelectLoopback> {
 protected:
  void SetUp() override {
    CharacterLoopback::SetUp();
    // A fatal assertion inside the base's SetUp only leaves that function, so without this check
    // the set-up would carry on after a failed start.
    if (HasFatalFailure()) return;
    // This text must never turn up in the server's transcript; the first enter-the-world test
    // searches each line for it.
    std::strcpy(CharSel_GetSecPassPreset(), "pin4321");
  }
  // The auto-login entry is cleared here as well as inside the test that sets it, because a failed
  // assertion there returns before its own clean-up and would leave later tests entering by
  // themselves.
  void TearDown() override {
    CharacterLoopback::TearDown();
    SetAutoLogin(QvConfigEntry{});
  }

 public:
  // The player confirms the second-password box (it starts with the preset) once it takes input.
  static void Frame() {
    // The base's frame runs first and the confirmation follows, so a box that starts taking input
    // in this frame is answered in the same call. Tests therefore never wait on the second
    // password themselves.
    CharacterLoopback::Frame();
    ConfirmSecPassInputBox();
  }

 protected:
  // Opens the window and runs frames until it takes input. It returns a value, so it can only use
  // the non-fatal EXPECT checks: after a failure the calling test still continues, and a caller
  // that needs the window must assert on the result.
  SceneObject* OpenAndReachInput() {
    SceneObject* w = CharSel_ShowSelectWindow();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; })) << CharSel_GetStep();
    return w;
  }

  // Reads four bytes at a byte offset in the host's order. The copy through memcpy avoids an
  // unaligned or wrongly typed access into the raw record.
  static std::uint32_t Word(const std::uint8_t* p, int at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
};

TEST_F(CharSelectLoopback, EnterTheWorldMovesToTheGamePortAndRequestsTheStage) {
  ServerThread server(std::string(kCharacters) + "game-port separate\nrecord 1002 army 5\n");
  // With a separate game port the scenario server has to report a real one; zero would mean the
  // second connection tested below cannot happen.
  ASSERT_NE(server.gamePort(), 0);
  LogIn(server, 1);
  SceneObject* w = OpenAndReachInput();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CharSel_IsButtonEnabled(CharSelButton_Enter), 1);
  EXPECT_EQ(CharSel_IsButtonEnabled(CharSelButton_Create), 0);
  CharSel_Press(CharSelButton_Enter);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_InWorld; })) << CharSel_GetStep();

  // The character's stage was asked for, and the records are in the game state.
  EXPECT_EQ(World_GetSceneState().requestedScene, 13);
  // Slot 1 holds level 13, so both the scene and the level must be 13 rather than slot 0's 12.
  EXPECT_EQ(World_GetSceneState().requestedLevel, 13);
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
  const auto* state = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  // The chosen character's record sits at offset 812 of the game state, with its number at 8 and
  // its name at 41 within it. Checking both shows that a whole record arrived and that it is the
  // one from slot 1.
  EXPECT_EQ(Word(state, 812 + 8), 1002u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state + 812 + 41)), "Beta");
  EXPECT_EQ(Net_IsConnected(), 1);

  // The army value asked for 2117 before 2042; the game server saw only its own messages.
  const std::vector<std::string> expected = {
      "recv 1 2028 len=4 id=1002", "recv 1 2241 len=4 id=1002", "recv 1 2022 len=4 id=1002",
      "recv 1 2023 len=4 id=1002", "recv 1 2024 len=4 id=1002", "recv 1 2026 len=4 id=1002",
      "recv 1 2117 len=4 id=1002", "recv 1 2042 len=25 id=1002", "recv 2 3001 len=4 constant=ok",
      "recv 2 3002 len=8 id=1002 value=7",
  };
  // The whole list is compared, so a missing, extra or reordered message fails. Eight messages go
  // over connection 1 to the login port and the last two over connection 2 to the game port.
  EXPECT_EQ(After(server), expected);
  bool gameAccepted = false;
  for (const std::string& l : server.Transcript()) {
    // A reverse search limited to position 0 matches only at the start of the line, so this
    // rejects lines that begin with "error" and ignores the word elsewhere.
    EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
    EXPECT_EQ(l.find("pin4321"), std::string::npos) << l;
    gameAccepted = gameAccepted || l == "accept 2 game";
  }
  EXPECT_TRUE(gameAccepted);
  // The second password rode in 2042 and the buffer was wiped after.
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], 0);
}

TEST_F(CharSelectLoopback, OpeningEmptiesTheLastAnnouncementItsEditCopyAndLines) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  // What the last character left: its announcement, a half-typed new one and shown lines.
  AnnouncementRecord last{};
  std::strcpy(last.text, "old words");
  last.value = 7;
  Win_Announcement_SetText(&last);
  // This is a reference to the live edit copy, so the checks after opening see what the window did
  // to it.
  AnnouncementRecord& edit = Win_Announcement_GetEditCopy();
  std::strcpy(edit.text, "half typed");
  edit.value = 9;
  ASSERT_EQ(static_cast<int>(Win_Announcement_GetRecord().value), 7);
  OpenAndReachInput();
  const AnnouncementRecord empty{};
  EXPECT_EQ(std::memcmp(Win_Announcement_GetBuffer(), &empty, sizeof empty), 0);
  // Every byte is checked, not just the first, so a leftover tail behind a new terminator would
  // fail.
  for (char c : edit.text) ASSERT_EQ(c, 0);
  EXPECT_EQ(static_cast<int>(edit.value), 9) << "only the edit copy's text goes";
  for (std::size_t i = 0; i < kAnnouncementLines; ++i) {
    // Packed fields: compared as values, never bound by reference.
    EXPECT_EQ(static_cast<int>(Win_Announcement_GetLines()[i].start), 0);
    EXPECT_EQ(static_cast<int>(Win_Announcement_GetLines()[i].length), 0);
  }
}

TEST_F(CharSelectLoopback, WithoutTheArmyValueTheChainSkips2117) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Enter);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_InWorld; })) << CharSel_GetStep();
  EXPECT_EQ(World_GetSceneState().requestedScene, 12);
  for (const std::string& l : After(server)) EXPECT_EQ(l.find(" 2117 "), std::string::npos) << l;
  // These are the ten messages of the run with an army value, less 2117.
  EXPECT_EQ(After(server).size(), 9u);
}

TEST_F(CharSelectLoopback, TheFiguresStandFromTheFirstFrameThroughTheWorldsRecordLayout) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  // Character select may bind the run's first characters: nothing has installed the access.
  Shape_SetCharacterAccess(CharacterSpriteAccess{});
  // 255 is a marker that differs from the expected 0, so a zero afterwards proves that opening the
  // window wrote the action through the character layout.
  for (int n = 0; n < kCharSelectSlots; ++n)
    reinterpret_cast<WorldCharacter*>(CharSel_GetSlot(n)->record)->action = 255;
  OpenAndReachInput();
  EXPECT_TRUE(World_IsCharacterSpriteAccessInstalled());
  for (int n = 0; n < kCharSelectSlots; ++n) {
    // Only occupied slots get a figure to stand, so an empty one is left out of the check.
    if (!CharSel_GetSlot(n)->occupied) continue;
    EXPECT_EQ(reinterpret_cast<WorldCharacter*>(CharSel_GetSlot(n)->record)->action, 0) << "slot " << n;
  }
}

TEST_F(CharSelectLoopback, ASceneChangeEndsTheWindowsFiguresAndTypedSecondPassword) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  OpenAndReachInput();
  std::strcpy(CharSel_GetSecPassBuffer(), "1234");
  bool figures = false;
  for (int n = 0; n < kCharSelectSlots; ++n) figures = figures || CharSel_GetSlot(n)->figureObject != 0;
  // At least one figure must exist before the reset, otherwise the zero handles checked afterwards
  // would prove nothing.
  ASSERT_TRUE(figures);
  // The scene reset's order: the windows end, then the records they left, then the pool.
  Menu_Shutdown();
  Menu_FreeAllUiRecords();
  Obj_ResetPool();
  EXPECT_EQ(CharSel_GetWindow(), nullptr);
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], '\0');
  for (int n = 0; n < kCharSelectSlots; ++n) EXPECT_EQ(static_cast<std::uint32_t>(CharSel_GetSlot(n)->figureObject), 0u) << "slot " << n;
  EXPECT_EQ(CharSel_GetDeleteSecondsLeft(), 10);
}

TEST_F(CharSelectLoopback, NoSecondPasswordNoticeMustBeAnsweredFirst) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  // State 0 means that the account has no second password. It is set after the login and before
  // the window opens, because the window then shows the notice instead of going straight to input.
  CharSel_SetSecPassState(0);
  CharSel_ShowSelectWindow();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_NoticeWait; }));
  EXPECT_EQ(CharSel_GetLastBoxText(), 20648);
  // A few idle frames show that the step waits for the answer and does not run out by itself.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(CharSel_GetStep(), CharSel_NoticeWait);  // nothing works until it is answered
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; }));
  // No second password is asked: enter goes straight into the chain.
  CharSel_Press(CharSelButton_Enter);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_InWorld; }));
}

TEST_F(CharSelectLoopback, DeletionCountdownSendsByItselfAndSetsNinetyDays) {
  // The flag 64 is the same bit as the 0x40 set on the client below. Character 1002 also has an
  // army value, which blocks deletion in the test without this flag, so reaching the confirmation
  // here shows that the flag lifts the block.
  ServerThread server(std::string(kCharacters) + "server-flags 64\nrecord 1002 army 5\n");
  State_SetServerFlags(0x40);  // as the login reply left it
  LogIn(server, 1);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Delete);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_DeleteConfirm; }));
  EXPECT_EQ(CharSel_GetDeleteSecondsLeft(), 10);
  // Nobody answers: after 600 frames the countdown acts as OK.
  int frames = 0;
  // The cap of 700 frames turns a countdown that never fires into a failed range check instead of
  // an endless loop. Ten seconds at 60 frames each give 600, with one frame of tolerance on either
  // side.
  while (CharSel_GetStep() == CharSel_DeleteConfirm && frames < 700) {
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 599);
  EXPECT_LE(frames, 601);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; })) << CharSel_GetStep();
  const std::uint8_t* r = CharSel_GetSlot(1)->record;
  // Bit 26 of the word at 1856 marks the record as being deleted, and the word at 1668 holds the
  // seconds left. The 90-day rule gives 90 * 86400 = 7776000.
  EXPECT_NE(Word(r, 1856) & (1u << 26), 0u);
  EXPECT_EQ(Word(r, 1668), 7776000u);
  std::int32_t text = 0, count = 0;
  // The countdown picks its text by unit and gives the count in that unit: 7776000 seconds are 90
  // days with text 20464. Other tests show 20465 for hours and 20467 for minutes.
  CharSel_DeletionCountdown(r, &text, &count);
  EXPECT_EQ(text, 20464);
  EXPECT_EQ(count, 90);
  // Flagged: enter and delete off, cancelling on.
  EXPECT_EQ(CharSel_IsButtonEnabled(CharSelButton_Enter), 0);
  EXPECT_EQ(CharSel_IsButtonEnabled(CharSelButton_Delete), 0);
  EXPECT_EQ(CharSel_IsButtonEnabled(CharSelButton_Restore), 1);
  const std::vector<std::string> expected = {"recv 1 2012 len=40 id=1002"};
  // One deletion request for 1002 is all the server may see, whether a player or the countdown
  // confirmed it.
  EXPECT_EQ(After(server), expected);
}

TEST_F(CharSelectLoopback, DeletionAnsweredOkWithoutFlagSetsOneDay) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Delete);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_DeleteConfirm; }));
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; }));
  // Without the server flag the wait is a single day, 86400 seconds, which the countdown then
  // shows as a count of 1.
  EXPECT_EQ(Word(CharSel_GetSlot(0)->record, 1668), 86400u);
  std::int32_t text = 0, count = 0;
  CharSel_DeletionCountdown(CharSel_GetSlot(0)->record, &text, &count);
  EXPECT_EQ(text, 20464);
  EXPECT_EQ(count, 1);
}

// Each case gets its own server and login, and the two reasons for refusing are told apart by the
// text of the box.
TEST_F(CharSelectLoopback, ArmyOrPartnerBlocksDeletionUnlessTheServerAllowsIt) {
  struct Case {
    const char* extra;
    std::int32_t text;
  };
  const Case cases[] = {{"record 1001 army 9\n", 20431}, {"record 1001 partner 3\n", 21373}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    ServerThread server(std::string(kCharacters) + c.extra);
    LogIn(server, 0);
    OpenAndReachInput();
    CharSel_Press(CharSelButton_Delete);
    ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_BoxWait; }));
    EXPECT_EQ(CharSel_GetLastBoxText(), c.text);
    PressOk();
    ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; }));
    // The client refuses by itself, so no message may have reached the server.
    EXPECT_TRUE(After(server).empty());
    // The window's state is reset and the connection dropped before this case's server goes away,
    // so the next case logs in from a clean start.
    CharSel_ResetForTest();
    Net_Disconnect();
  }
}

TEST_F(CharSelectLoopback, EnterOnAFlaggedSlotCancelsTheDeletion) {
  ServerThread server(std::string(kCharacters) + "record 1003 deleting 18000\n");
  LogIn(server, 2);
  std::int32_t text = 0, count = 0;
  // 18000 seconds divided by 3600 give a count of 5 in hours.
  CharSel_DeletionCountdown(CharSel_GetSlot(2)->record, &text, &count);
  EXPECT_EQ(text, 20465);  // five hours
  EXPECT_EQ(count, 5);
  OpenAndReachInput();
  g_InputState.frameKey = 13;  // Enter on a flagged slot asks to cancel the deletion
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_RestoreWait; }));
  // The key is released once the request is under way. If it were still set when input returns,
  // the slot would no longer be flagged and the same key could start entering the world.
  g_InputState.frameKey = 0;
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_Input; }));
  const std::uint8_t* r = CharSel_GetSlot(2)->record;
  // A granted cancel clears both the flag and the seconds left; either one alone would leave the
  // record half in deletion.
  EXPECT_EQ(Word(r, 1856) & (1u << 26), 0u);
  EXPECT_EQ(Word(r, 1668), 0u);
  const std::vector<std::string> expected = {"recv 1 2121 len=4 id=1003"};
  EXPECT_EQ(After(server), expected);
}

TEST_F(CharSelectLoopback, RefusedCancelKeepsTheFlag) {
  // The server answers the cancel with a non-zero result, which the client must treat as a
  // refusal.
  ServerThread server(std::string(kCharacters) + "record 1003 deleting 600\nrestore-result 3\n");
  LogIn(server, 2);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Restore);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_BoxWait; }));
  EXPECT_EQ(CharSel_GetLastBoxText(), 20466);
  EXPECT_NE(Word(CharSel_GetSlot(2)->record, 1856) & (1u << 26), 0u);
  std::int32_t text = 0, count = 0;
  CharSel_DeletionCountdown(CharSel_GetSlot(2)->record, &text, &count);
  // The 600 seconds are untouched by the refusal and read as 10 minutes.
  EXPECT_EQ(text, 20467);
  EXPECT_EQ(count, 10);
}

TEST_F(CharSelectLoopback, RefusedGameLoginGoesBackToTheLoginWindow) {
  ServerThread server(std::string(kCharacters) + "game-port separate\ngame-login 5\n");
  LogIn(server, 0);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Enter);
  // The game login is refused after the enter chain has begun, so the window shows a box and waits
  // in this step. Only the answer to that box closes it and opens the login window.
  ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_LeaveToLogin; })) << CharSel_GetStep();
  EXPECT_EQ(CharSel_GetLastBoxText(), 20078);
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetWindow() == nullptr; }));
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(World_GetLoginWindowKind(), 1);  // the login window opened again
  // Scene 0 shows that no stage was requested on the way to the refusal.
  EXPECT_EQ(World_GetSceneState().requestedScene, 0);
}

TEST_F(CharSelectLoopback, UnreachableGameServerAlsoReturnsToLogin) {
  ServerThread server(std::string(kCharacters) + "game-server 127.0.0.1 1 7 0\n");
  LogIn(server, 0);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Enter);
  // Either of two box texts is accepted for the failed connection; what matters is that answering
  // it leads back to the login window.
  ASSERT_TRUE(RunUntil([] { return CharSel_GetLastBoxText() == 20073 || CharSel_GetLastBoxText() == 23; }))
      << CharSel_GetStep();
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetWindow() == nullptr; })) << CharSel_GetStep();
  EXPECT_EQ(World_GetLoginWindowKind(), 1);
}

TEST_F(CharSelectLoopback, BackButtonSendsTheLeaveAndReopensLogin) {
  ServerThread server(kCharacters);
  LogIn(server, 0);
  OpenAndReachInput();
  CharSel_Press(CharSelButton_Back);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetWindow() == nullptr; }));
  EXPECT_EQ(World_GetLoginWindowKind(), 1);
  // The window can close before the server's thread has noted the message, so the test polls the
  // transcript. The assertion also guarantees that the element read next exists.
  ASSERT_TRUE(RunUntil([&] { return !After(server).empty(); }));
  EXPECT_EQ(After(server)[0], "recv 1 2006 len=4");
}

TEST_F(CharSelectLoopback, AutoLoginEntersWithTheSlotOfItsCharacterNumber) {
  struct Case {
    std::int32_t charNumber;
    const char* id;
    std::int32_t stage;
  };
  // Character numbers count from one: 3 picks the third slot, character 1003 with stage 14. Number
  // 7 has no slot and falls back to the first, 1001 with stage 12. Slot 1 is selected at login in
  // both cases, so neither result can come from the selection.
  for (const Case& c : {Case{3, "1003", 14}, Case{7, "1001", 12}}) {
    SCOPED_TRACE(c.charNumber);
    QvConfigEntry entry{};
    entry.autoLogin = 1;
    entry.charNumber = c.charNumber;
    SetAutoLogin(entry);
    ServerThread server(kCharacters);
    LogIn(server, 1);
    CharSel_SetSecPassState(0);  // the notice is answered by the automatic entry
    CharSel_ShowSelectWindow();
    ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_NoticeWait; }));
    // The automatic entry acts by the clock, not by frames, so the headless clock is moved forward
    // by hand. Frames alone are not relied on to make the action due.
    os::headless::Advance(1000);  // the next automatic action is due
    ASSERT_TRUE(RunUntil([] { return CharSel_GetStep() == CharSel_InWorld; })) << CharSel_GetStep();
    EXPECT_EQ(World_GetSceneState().requestedScene, c.stage);
    ASSERT_FALSE(After(server).empty());
    EXPECT_EQ(After(server)[0], std::string("recv 1 2028 len=4 id=") + c.id);
    SetAutoLogin(QvConfigEntry{});
    CharSel_ResetForTest();
    Net_Disconnect();
    // The runner and the flags are cleared too, so the second case cannot pass on the scene
    // requested by the first.
    World_ResetRunnerForTest();
    ClientStateFlags = 0;
  }
}

// A zero maximum must give 0 instead of dividing by it, and other results are held between 0 and
// 100: 150 of 100 gives 100 and -3 of 100 gives 0. The experience percentage gives 0 for an empty
// record and for a null one.
TEST(CharSelectPanel, BarsAndPercentagesOfAZeroMaximumShowZero) {
  EXPECT_EQ(CharSel_BarPercent(50, 0), 0);
  EXPECT_EQ(CharSel_BarPercent(0, 0), 0);
  EXPECT_EQ(CharSel_BarPercent(50, 100), 50);
  EXPECT_EQ(CharSel_BarPercent(150, 100), 100);
  EXPECT_EQ(CharSel_BarPercent(-3, 100), 0);
  std::uint8_t record[kCharRecordBytes] = {};
  EXPECT_EQ(CharSel_ExpPercent100(record), 0);
  EXPECT_EQ(CharSel_ExpPercent100(nullptr), 0);
}

}  // namespace

namespace {

// The rejected lines cover an unknown port mode, an unknown field, a missing value and a value
// that is not a number.
TEST(WorldEntryScenario, DirectivesAreCheckedAndFieldsLandInTheRecord) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"game-port separate\n", true}, {"game-port shared\n", true}, {"game-port maybe\n", false},
      {"record 1001 hp 5\n", true},   {"record 1001 bogus 5\n", false}, {"record 1001 hp\n", false},
      {"delete-result 4\n", true},    {"restore-result x\n", false},
  };
  for (const Case& c : cases) {
    // A fresh scenario and error text for every line keep one case from influencing the next.
    testpeer::Scenario s;
    std::string error;
    EXPECT_EQ(testpeer::ParseScenario(c.text, &s, &error), c.ok) << c.text << error;
  }
  testpeer::Scenario s;
  std::string error;
  // Record 8 has no matching character line, yet parsing succeeds. Its 99 must not reach character
  // 7 when only that character's patches are applied.
  ASSERT_TRUE(testpeer::ParseScenario("character 7 Zed 3\nrecord 7 hp 25\nrecord 7 hpmax 100\nrecord 7 deleting 60\n"
                                      "record 8 hp 99\n",
                                      &s, &error))
      << error;
  testpeer::Bytes r = testpeer::MakeCharacterRecord(s.characters[0]);
  testpeer::ApplyRecordPatches(s.world, 7, &r);
  EXPECT_EQ(r[1634], 25);
  // 25 of a maximum of 100 gives 25 percent, so applying the patches also recomputes this byte.
  EXPECT_EQ(r[6], 25);  // the HP percent follows
  EXPECT_EQ(r[1668], 60);
  // Byte 3 of a little-endian word holds bits 24 to 31, so 0x04, its bit 2, is bit 26 of the word.
  EXPECT_NE(r[1856 + 3] & 0x04, 0);  // bit 26: flagged for deletion
}

}  // namespace
