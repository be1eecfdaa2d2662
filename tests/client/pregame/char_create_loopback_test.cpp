// Character creation and the second-password boxes against the scenario server over loopback,
// from the state the login leaves (a live login session, one character in slot 0, slot 1 empty
// and selected): the choice, attribute, flag, create and record requests in their order with
// their fields; the attribute spreading against the base; the name checks, leftover points and
// refusals; cancelling; and the second-password change box's checks and answers.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_create.h"
#include "client/pregame/char_select.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_runner.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"

namespace {

using qvtest::PollUntil;
using pregametest::ServerThread;

// Drives the character creation window and the second-password boxes frame by frame against a
// scripted server thread. Each server script starts with these account lines, and a test appends
// the creation lines it needs. Tests type by writing into the client's own buffers, press buttons
// through the client's calls, then run frames until a step, a window or a request count is
// reached. The outcome is read from two sides: the client's record and slots, and the server's
// transcript of requests.
const char kAccount[] =
    "account player s3cret\n"
    "second-password 1\n"
    "character 1001 Alpha 12\n";

// Adds to the shared loopback fixture the login state that creation starts from and readers for
// the record being built. LogIn has to come before OpenAndSettle, which needs the connection and
// the selected empty slot.
class CharCreateLoopback : public pregametest::CharacterLoopback<CharCreateLoopback> {
 protected:
  // A failed assertion can leave a test with windows still open, so they are destroyed here,
  // before the base fixture takes down what it set up. Each getter gives null when its window is
  // not open.
  void TearDown() override {
    if (SceneObject* w = CharCreate_GetWindow()) Menu_DestroyWindow(w);
    if (SceneObject* b = CharSel_GetSecPassChangeBox()) Menu_DestroyWindow(b);
    if (SceneObject* b = CharSel_GetSecPassInputBox()) Menu_DestroyWindow(b);
    CharacterLoopback::TearDown();
  }

  // The login's state: connected, slot 0 holds 1001, slot 1 (empty) is selected.
  void LogIn(const ServerThread& server) {
    Connect(server.port());
    // A fatal assertion inside Connect returns only from Connect, so without this check the slots
    // would be filled after a failed connect.
    if (HasFatalFailure()) return;
    CharSelectSlot& slot = *CharSel_GetSlot(0);
    slot.characterId = 1001;
    std::uint32_t id = 1001;
    std::memcpy(slot.record + 8, &id, 4);
    // Only the five letters are copied, not the terminator. Offset 41 is where the creation test
    // later reads the new character's name too.
    std::memcpy(slot.record + 41, "Alpha", 5);
    reinterpret_cast<std::uint8_t*>(State_GetGameState())[115729] = 3;
    CharSel_SetSelectedSlot(1);
  }

  // Opens the window and waits until its own choices (job 1, body 1) are confirmed.
  void OpenAndSettle(const ServerThread& server, std::size_t requests) {
    // Waits for three things at once, because none implies the others: the server has seen the
    // requests, the window takes input again, and the attribute panel exists. Callers pass 3, for
    // the opening requests 2018, 2020 and 2044.
    ASSERT_NE(CharSel_ShowCreateWindow(), nullptr);
    ASSERT_TRUE(RunUntil([&] {
      return server.ReceivedWithoutSerials().size() >= requests && CharCreate_GetStep() == CharCreate_Input &&
             CharCreate_GetAttrPanel() != nullptr;
    })) << CharCreate_GetStep();
  }

  // Reads one attribute in the order the requests list them, which is not the order in the record:
  // index 2 is at 1892, behind index 3 at 1888 and index 4 at 1890. The index must be 0 to 5.
  static std::uint16_t Attr(int i) {
    static const int kAt[6] = {1884, 1886, 1892, 1888, 1890, 1894};
    std::uint16_t v;
    std::memcpy(&v, CharCreate_GetRecord() + kAt[i], 2);
    return v;
  }
  // The count of unspent points is at the odd offset 1687, so it is copied out rather than read
  // through a 16-bit pointer.
  static std::uint16_t Free() {
    std::uint16_t v;
    std::memcpy(&v, CharCreate_GetRecord() + 1687, 2);
    return v;
  }
  // Finds the first request with this code in the raw transcript, since the other listing has the
  // serials removed. The space after the code keeps a longer code from matching. The result is
  // empty when no such request came.
  static std::string SerialOf(const ServerThread& server, const std::string& code) {
    for (const std::string& l : server.Transcript()) {
      if (l.rfind("recv 1 " + code + " ", 0) == 0) return pregametest::SerialOf(l);
    }
    return {};
  }
};

TEST_F(CharCreateLoopback, OpeningAsksForJobOneBodyOneThenCreatesAndFetchesTheRecord) {
  // The script deals out 6,4,5,5,3,7 with 0 points left over, so OK can go through without any
  // spreading.
  ServerThread server(std::string(kAccount) + "create-start 6,4,5,5,3,7 0\ncreate-flag 0 3\n");
  LogIn(server);
  // The second password the box took before the window opened rides in the create request.
  std::strcpy(CharSel_GetSecPassBuffer(), "9876");
  OpenAndSettle(server, 3);
  EXPECT_EQ(CharCreate_GetRecord()[1678], 1);
  EXPECT_EQ(CharCreate_GetRecord()[1679], 1);
  EXPECT_EQ(Attr(0), 6);
  // Index 5 is the last number of the script, 7. The base is held apart from the record's current
  // values and is the floor for lowering.
  EXPECT_EQ(CharCreate_GetBase(5), 7);
  // HP 10 x 30, MP 5 x 30 from the scenario's sums; the preview is copied into the slot.
  std::uint32_t hp = 0;
  std::memcpy(&hp, CharSel_GetSlot(1)->record + 1634, 4);
  EXPECT_EQ(hp, 300u);
  EXPECT_EQ(CharSel_GetSlot(1)->record[6], 100);
  // No name yet: button 1 stays off.
  EXPECT_FALSE(CharCreate_IsOkEnabled());
  std::strcpy(CharCreate_GetName(), "Hero");
  EXPECT_TRUE(CharCreate_IsOkEnabled());
  CharCreate_Press(CharCreateButton_Ok);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetWindow() != nullptr && CharCreate_GetWindow() == nullptr; }));
  // The first three requests come from opening the window and the last two from OK. No point was
  // moved, so 2020 and 2010 carry the same six attributes.
  const std::vector<std::string> expected = {
      "recv 1 2018 len=2 job=1 body=1",
      "recv 1 2020 len=16 id=0 attrs=6,4,5,5,3,7",
      "recv 1 2044 len=1 value=1",
      "recv 1 2010 len=61 slot=1 attrs=6,4,5,5,3,7 name=Hero secpass=set",
      "recv 1 2028 len=4 id=5001",
  };
  EXPECT_EQ(server.ReceivedWithoutSerials(), expected);
  EXPECT_EQ(SerialOf(server, "2028"), SerialOf(server, "2010")) << "the record request reuses the create's serial";
  // The slot now holds the new character and its record.
  EXPECT_EQ(static_cast<std::uint32_t>(CharSel_GetSlot(1)->characterId), 5001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharSel_GetSlot(1)->record + 41)), "Hero");
  EXPECT_EQ(CharCreate_GetName()[0], '\0');
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], '\0') << "wiped once it was sent";
}

TEST_F(CharCreateLoopback, PointsMoveOnlyAboveTheBaseAndWhileAnyAreFree) {
  // All attributes start at the base of 5 with one point free, so a single raise uses up
  // everything there is to spend.
  ServerThread server(std::string(kAccount) + "create-start 5,5,5,5,5,5 1\n");
  LogIn(server);
  OpenAndSettle(server, 3);
  ASSERT_EQ(Free(), 1);
  // In these button numbers 11 raises and 21 lowers the first attribute, while 12 raises the
  // second.
  CharCreate_PressAttr(21);  // lowering at the base does nothing
  // When nothing should happen there is no event to wait for, so a few frames give a wrong change
  // time to show.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Attr(0), 5);
  EXPECT_EQ(Free(), 1);
  CharCreate_PressAttr(11);
  // Three requests came from opening and the refused press added none, so the raise makes the
  // fourth.
  ASSERT_TRUE(RunUntil([&] { return server.ReceivedWithoutSerials().size() == 4; }));
  EXPECT_EQ(server.ReceivedWithoutSerials().back(), "recv 1 2020 len=16 id=0 attrs=6,5,5,5,5,5");
  EXPECT_EQ(Free(), 0);
  // The next press must fail for want of points, not because the window is still waiting for the
  // answer to the raise.
  ASSERT_TRUE(RunUntil([] { return CharCreate_GetStep() == CharCreate_Input; }));
  CharCreate_PressAttr(12);  // nothing free: no change, nothing sent
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Attr(1), 5);
  CharCreate_PressAttr(21);
  // A count of exactly five also shows that the press of 12 sent nothing: four before it and one
  // for this lowering.
  ASSERT_TRUE(RunUntil([&] { return server.ReceivedWithoutSerials().size() == 5; }));
  EXPECT_EQ(Attr(0), 5);
  EXPECT_EQ(Free(), 1);
}

TEST_F(CharCreateLoopback, ChecksKeepThePlayerInTheWindow) {
  struct Case {
    const char* name;
    const char* scenario;
    std::int32_t text;
  };
  // The last two rows let the server refuse the creation; their results 1 and 6 give the same
  // texts as CharCreate_RefusalText.
  const Case cases[] = {
      {"a", "", 20017},                            // one byte is too short
      {"Hero", "create-start 5,5,5,5,5,5 2\n", 20018},  // points left
      {"Hero", "create-result 1\n", 20071},
      {"Hero", "create-result 6\n", 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ServerThread server(std::string(kAccount) + c.scenario);
    LogIn(server);
    OpenAndSettle(server, 3);
    std::strcpy(CharCreate_GetName(), c.name);
    CharCreate_Press(CharCreateButton_Ok);
    // The window stays in this step while its message box is up, and goes back to input after OK.
    ASSERT_TRUE(RunUntil([] { return CharCreate_GetStep() == CharCreate_BoxWait; }));
    EXPECT_EQ(CharCreate_GetLastBoxText(), c.text);
    PressOk();
    ASSERT_TRUE(RunUntil([] { return CharCreate_GetStep() == CharCreate_Input; }));
    EXPECT_EQ(std::string(CharCreate_GetName()), c.name) << "everything is kept";
    // Each round logs in to a new server with its own script, so the window and the connection of
    // this round have to go first.
    Menu_DestroyWindow(CharCreate_GetWindow());
    Net_Disconnect();
  }
}

TEST_F(CharCreateLoopback, CancelClearsTheSlotAndReturnsToCharacterSelect) {
  ServerThread server(kAccount);
  LogIn(server);
  OpenAndSettle(server, 3);
  // Shows that the preview did reach the slot; without it the zero check below would prove
  // nothing.
  EXPECT_NE(CharSel_GetSlot(1)->record[1678], 0);
  CharCreate_Press(CharCreateButton_Cancel);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetWindow() != nullptr && CharCreate_GetWindow() == nullptr; }));
  // The preview is gone (character select marks byte 60 of every slot itself).
  for (int i = 0; i < kCharRecordBytes; ++i) {
    if (i == 60) continue;
    ASSERT_EQ(CharSel_GetSlot(1)->record[i], 0) << "offset " << i;
  }
  EXPECT_EQ(CharSel_GetSlot(0)->characterId, 1001u);
}

// The key callback answers 1 to take a character and 0 to refuse it. It needs no open window, so
// this runs without the fixture.
TEST(CharCreateKeys, NameFilterRefusesPunctuationAndSpaceButTakesBig5) {
  for (char c : std::string("~`!@#$%^&*()=+{}\\|/?:;\"'<>, ")) EXPECT_EQ(CharSel_NameKeyCallback(nullptr, 1, c), 0) << c;
  EXPECT_EQ(CharSel_NameKeyCallback(nullptr, 1, 'a'), 1);
  EXPECT_EQ(CharSel_NameKeyCallback(nullptr, 1, '7'), 1);
  // Passed as an int, because 0xA4 held in a signed char would arrive as a negative number.
  EXPECT_EQ(CharSel_NameKeyCallback(nullptr, 1, 0xA4), 1);  // a Big5 lead byte
}

TEST(CharCreateTables, LooksAndRefusalTexts) {
  const char* face = nullptr;
  const char* bg = nullptr;
  std::int32_t text = 0;
  ASSERT_TRUE(CharCreate_JobLooks(5, 2, &face, &bg, &text));
  EXPECT_STREQ(face, "Shape\\Face\\010.shp");
  EXPECT_STREQ(bg, "Shape\\Menu\\char\\bg_f5.SHP");
  EXPECT_EQ(text, 5000054);
  EXPECT_FALSE(CharCreate_JobLooks(7, 1, &face, &bg, &text));
  // In the last pair only the low byte counts: 0x101 ends in 0x01 and gets the text of result 1.
  const std::pair<std::uint32_t, std::int32_t> results[] = {{1, 20071}, {2, 20134}, {5, 90}, {6, 91}, {3, 20072}, {0x101, 20071}};
  for (const auto& [result, id] : results) EXPECT_EQ(CharCreate_RefusalText(result), id) << result;
}

// ---- the second-password boxes ----

TEST_F(CharCreateLoopback, ChangeBoxRefusesAShortNewPasswordAndSendsAnEmptyOne) {
  ServerThread server(kAccount);
  LogIn(server);
  ASSERT_NE(CharSel_ShowSecPassChange(nullptr), nullptr);
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == MenuWindow_Active; }));
  std::strcpy(CharSel_GetSecPassChangeBuffer(0), "1111");
  std::strcpy(CharSel_GetSecPassChangeBuffer(1), "12");
  std::strcpy(CharSel_GetSecPassChangeBuffer(2), "12");
  SceneObject* box = CharSel_GetSecPassChangeBox();
  // Stands in for a click on button 1: the pressed number is stored and the box made inactive, and
  // the box acts on both in a later frame.
  ElementView(box).pressed() = 1;
  Obj_SetActive(box, 0);
  // Step 14 is the wait behind a refusal's message. OK leads from there back to the active box, so
  // the same box can be tried again.
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == 14; }));
  EXPECT_EQ(CharSel_GetSecPassChangeBoxText(), 20663);
  EXPECT_TRUE(server.ReceivedWithoutSerials().empty()) << "nothing is sent";
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == MenuWindow_Active; }));
  // An empty new password removes the second password.
  std::memset(CharSel_GetSecPassChangeBuffer(1), 0, 21);
  std::memset(CharSel_GetSecPassChangeBuffer(2), 0, 21);
  ElementView(box).pressed() = 1;
  Obj_SetActive(box, 0);
  // Step 45 is the wait behind the success message. From here OK closes the box instead of
  // returning to it.
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == 45; }));
  EXPECT_EQ(CharSel_GetSecPassChangeBoxText(), 20667);
  const std::vector<std::string> expected = {"recv 1 2150 len=42 current=set new=empty"};
  EXPECT_EQ(server.ReceivedWithoutSerials(), expected);
  EXPECT_EQ(CharSel_GetSecPassState(), 0);
  EXPECT_EQ(CharSel_GetSecPassChangeBuffer(0)[0], '\0') << "emptied after a successful change";
  PressOk();
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeBox() == nullptr; }));
}

TEST_F(CharCreateLoopback, ChangeBoxChecksInOrder) {
  struct Case {
    const char *old, *fresh, *confirm;
    std::int32_t text;
  };
  // Each row breaks one rule and keeps the others: the confirmation differs, the new password is
  // too short, it equals the old one, or the old one is empty. The short row repeats "123" in both
  // fields so that it does not fail as a mismatch.
  const Case cases[] = {
      {"1111", "2222", "2223", 20656},
      {"1111", "123", "123", 20663},
      {"1111", "1111", "1111", 20662},
      {"", "2222", "2222", 20657},
  };
  ServerThread server(kAccount);
  LogIn(server);
  ASSERT_NE(CharSel_ShowSecPassChange(nullptr), nullptr);
  for (const Case& c : cases) {
    // One box serves all four rows, so each round first waits until OK on the previous message has
    // made it active again.
    ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == MenuWindow_Active; }));
    std::strcpy(CharSel_GetSecPassChangeBuffer(0), c.old);
    std::strcpy(CharSel_GetSecPassChangeBuffer(1), c.fresh);
    std::strcpy(CharSel_GetSecPassChangeBuffer(2), c.confirm);
    SceneObject* box = CharSel_GetSecPassChangeBox();
    ElementView(box).pressed() = 1;
    Obj_SetActive(box, 0);
    ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassChangeStep() == 14; }));
    EXPECT_EQ(CharSel_GetSecPassChangeBoxText(), c.text);
    PressOk();
  }
  EXPECT_TRUE(server.ReceivedWithoutSerials().empty());
}

TEST_F(CharCreateLoopback, InputBoxEscapeCancelsAndEmptiesTheBuffer) {
  ServerThread server(kAccount);
  LogIn(server);
  std::strcpy(CharSel_GetSecPassPreset(), "pin4321");
  // The box writes its outcome here in a later frame, so the variable has to outlive it. Zero
  // means no answer yet, and 2 is the answer for cancelling.
  std::int32_t result = 0;
  ASSERT_NE(CharSel_ShowSecPassInput(&result), nullptr);
  EXPECT_STREQ(CharSel_GetSecPassBuffer(), "pin4321") << "the box starts with the preset";
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassInputBox() != nullptr && ElementView(CharSel_GetSecPassInputBox()).lifeState() == MenuWindow_Active; }));
  // 27 is the Escape key. The callback answers 254 for it, neither the 1 of a taken character nor
  // the 0 of a refused one.
  EXPECT_EQ(CharSel_SecPassKeyCallback(nullptr, 1, 27), 254);
  ASSERT_TRUE(RunUntil([&] { return result != 0; }));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(CharSel_GetSecPassBuffer()[0], '\0');
  ASSERT_TRUE(RunUntil([] { return CharSel_GetSecPassInputBox() == nullptr; }));
}

TEST(SecPassKeys, OnlyDigitsAndLettersCanBeTyped) {
  for (int c : {'0', '9', 'a', 'z', 'A', 'Z'}) EXPECT_EQ(CharSel_SecPassKeyCallback(nullptr, 1, c), 1) << c;
  // 0xA4, which the name filter takes as a Big5 lead byte, is refused here.
  for (int c : {int{'!'}, int{' '}, int{'-'}, int{'.'}, 0xA4, 0xFE}) EXPECT_EQ(CharSel_SecPassKeyCallback(nullptr, 1, c), 0) << c;
  for (int c : {int{'_'}, int{'@'}, 0xB0}) EXPECT_EQ(CharSel_SecPassChangeKeyCallback(nullptr, 2, c), 0) << c;
}

TEST(SlotTip, KindsWithAndWithoutThePrefix) {
  struct Case {
    std::int32_t kind, prefix, text;
  };
  // A kind without a prefix gives 0 for it, and kind 3 has no tip, so both come back as 0.
  const Case cases[] = {{2, 21097, 5005113}, {24, 21097, 5005105}, {14, 0, 5005106}, {25, 0, 5005100}, {3, 0, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that a 0 was really written and not just left over.
    std::int32_t prefix = -1, text = -1;
    Win_WawaItem_SlotTipTexts(c.kind, &prefix, &text);
    EXPECT_EQ(prefix, c.prefix) << c.kind;
    EXPECT_EQ(text, c.text) << c.kind;
  }
}

}  // namespace
