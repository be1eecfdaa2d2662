// The player's first road, end to end against the local test server (testpeer started as a
// program with its default scenario, the sample road). First the client program itself boots
// the sample game directory and its login window reaches the server. Then, with the client's
// code in this process and keys typed at the platform seam: the login window takes input, the
// account and password are typed, the line is chosen, the three characters arrive, character
// select opens and enters the world (game-server address, game login, uid check, the stage
// asked for), the status bar and chat show the server's welcome, a passer-by walks across, a
// click on the ground walks the player there; and, on another run, the server dies mid-walk
// and the connection-lost box leads back to the login scene. Each step is checked on the
// server's transcript and on the client's state; a failure names the step the road broke at.
// A wrong password gives the server's refusal text and the way back to the input.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/pregame/char_select.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/secpass_boxes.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/shell/saved_settings.h"
#include "client/world/session_messages.h"
#include "engine/objects/controls.h"
#include "tests/client/pregame/pregame_loopback_fixture.h"
#include "tests/e2e/road_fixture.h"
#include "tests/support/sample_game_dir.h"
#include "tools/common/sample_account.h"
#include "tools/samplegame/sample_game.h"
#include "tools/scriptasm/script_asm.h"

namespace {

namespace fs = std::filesystem;
using roadtest::TestServer;

constexpr std::uint32_t kEnter = 13;

// The client program itself, headless, on a sample directory that points at the server.
TEST(RoadProgram, TheClientBootsToItsLoginWindowWhichReachesTheLocalServer) {
  if (!fs::exists(qvtest::BuildDir() / "online")) GTEST_SKIP() << "online is not built";
  if (!fs::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no TrueType face at " << samplegame::kDefaultFont;
  TestServer server;
  ASSERT_NE(server.port(), 0) << "step: the test server starts";
  qvtest::TempDir game;
  samplegame::Options o;
  o.serverPort = static_cast<std::uint16_t>(server.port());
  ASSERT_EQ(qvtest::CopySampleGame(game.str(), o), "") << "step: the sample game directory is made";
  // Enough frames for the login window to read server.ini and probe the server's status.
  const roadtest::ClientRun run =
      roadtest::RunClient(game.path(), 600, "QVTEST_ROAD_" + std::to_string(getpid()) + "_");
  EXPECT_EQ(run.exit, 0) << run.out << run.err;
  ASSERT_NE(run.out.find("scene 0 entered"), std::string::npos) << "step: the login scene starts\n" << run.out << run.err;
  EXPECT_TRUE(server.Has({"recv ", " 7 serial=", "server=1"}))
      << "step: the login window probes the server named by server.ini\n" << server.Dump();
}

class Road : public roadtest::RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    if (HasFatalFailure()) return;
    pregametest::StartLoginScript();
    if (HasFatalFailure()) return;
    CharSel_ResetForTest();
    pregametest::ForgetEarlierLogin();

    // The sample directory's own server.ini, pointing at the server (no fonts: nothing here
    // draws text).
    samplegame::Options o;
    o.serverPort = static_cast<std::uint16_t>(server_.port());
    o.withFonts = false;
    ASSERT_EQ(qvtest::CopySampleGame(game_.str(), o), "");
    iniPath_ = (game_.path() / "server.ini").string();
    Login_SetServerIniPath(iniPath_.c_str());
  }
  void TearDown() override {
    CharSel_ResetForTest();
    Login_ForgetWindowsForTests();
    Login_SetServerIniPath("");
    Login_FreeServerList();
    Login_ResetSessionData();
    Menu_Close(75);
    pregametest::StopScript();
    RoadFixture::TearDown();
  }

  void Frame() override {
    RoadFixture::Frame();
    Script_StepAllRuns();
  }
  std::int32_t State() { return Login_GetWindowState(Login_GetWindow()); }

  // A key pressed and let go, a frame each.
  void Key(std::uint32_t vk) {
    Plat_OnKeyDown(0, vk);
    Plat_OnKeyChar(0, vk);
    Frame();
    Plat_OnKeyUp(0, vk);
    Frame();
  }
  void Type(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
      Plat_OnKeyChar(0, static_cast<unsigned char>(*c));
      Frame();
    }
  }

  // What the player sees and does first: the login window takes input, the account and the
  // password are typed, Enter moves to the password box and Enter again logs in.
  void OpenAndType(const char* account, const char* password) {
    ASSERT_NE(Login_ShowLoginWindow(), nullptr) << "step: the login window opens";
    ASSERT_TRUE(FramesUntil([this] { return State() == kLoginWaitingForInput; }))
        << "step: the login window takes input (state " << State() << ")";
    Frame();
    EXPECT_EQ(Login_GetListRowCount(), 1) << "step: the server list shows the sample server";
    Type(account);
    ASSERT_STREQ(Login_AccountText, account) << "step: the account is typed into its box";
    Key(kEnter);
    Type(password);
    ASSERT_EQ(std::strlen(Login_PasswordText), std::strlen(password)) << "step: the password is typed into its box";
    Key(kEnter);
  }

  // From the login window to the world: the login, the line, the characters, character select
  // and the world entry.
  void LogInAndEnterTheWorld() {
    OpenAndType(sampleaccount::kAccount, sampleaccount::kPassword);
    ASSERT_TRUE(FramesUntil([&] { return server_.Has({" 2001 ", "password=ok"}); }))
        << "step: the login reaches the server with the right password\n" << Dump();
    EXPECT_TRUE(server_.Has({" 2001 ", ("account=" + std::string(sampleaccount::kAccount)).c_str()}));

    // Two lines: the line pop-up; the player picks the second line and confirms.
    ASSERT_TRUE(FramesUntil([&] { return State() == kLoginWaitingForLine; }))
        << "step: the line pop-up opens (state " << State() << ")\n" << Dump();
    SceneObject* popup = Login_GetLinePopup(Login_GetWindow());
    ASSERT_NE(popup, nullptr) << "step: the line pop-up opens";
    EXPECT_EQ(Login_GetPopupLineCount(), 2);
    ASSERT_TRUE(FramesUntil([&] { return ElementView(popup).lifeState() == 2; })) << "step: the line pop-up takes input";
    Login_LinePopupRowCallback(popup, 5, static_cast<std::int32_t>(0xFE000000u) | 1);
    Obj_SetActive(popup, 0);
    Login_ButtonCallback(popup, 5, 1);
    ASSERT_TRUE(FramesUntil([&] { return server_.Has({" 2141 ", "line=2"}); }))
        << "step: the chosen line reaches the server\n" << Dump();

    // The character list and the three records, then the hand-over to character select.
    ASSERT_TRUE(FramesUntil([&] { return Login_GetWindow() == nullptr; }))
        << "step: the login hands over to character select (state " << State() << ")\n" << Dump();
    EXPECT_EQ(Login_GetLine(), 2);
    for (std::uint32_t id : testpeer::kRoadCharacterIds)
      EXPECT_TRUE(server_.Has({" 2028 ", ("id=" + std::to_string(id)).c_str()}))
          << "step: the record of character " << id << " is asked for\n" << Dump();
    for (int slot = 0; slot < kCharSelectSlots; ++slot) {
      const std::uint32_t id = CharSel_GetSlot(slot)->characterId;  // a packed field: read by copy
      const std::uint32_t expected = slot < static_cast<int>(std::size(testpeer::kRoadCharacterIds))
                                         ? testpeer::kRoadCharacterIds[slot] : 0;  // the last slot is empty
      EXPECT_EQ(id, expected) << "step: character " << slot << " is in its slot";
    }
    // Handed over: the password is gone from the client and was never in the transcript.
    EXPECT_EQ(Login_PasswordText[0], '\0');
    for (const std::string& l : server_.Transcript())
      EXPECT_EQ(l.find(sampleaccount::kPassword), std::string::npos) << l;

    // Character select: the account has no second password, so its notice comes first.
    ASSERT_TRUE(FramesUntil([] { return CharSel_GetStep() == CharSel_NoticeWait || CharSel_GetStep() == CharSel_Input; }))
        << "step: character select opens (step " << CharSel_GetStep() << ")";
    if (CharSel_GetStep() == CharSel_NoticeWait) {
      ASSERT_TRUE(FramesUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); })) << "step: the notice is answered";
    }
    ASSERT_TRUE(FramesUntil([] { return CharSel_GetStep() == CharSel_Input; }))
        << "step: character select takes input (step " << CharSel_GetStep() << ")";
    EXPECT_EQ(CharSel_GetSelectedSlot(), 0) << "step: the first character is picked";

    // Enter the world: the game-server address, the game login and the uid check, then the
    // scene request for the character's stage.
    CharSel_Press(CharSelButton_Enter);
    // The account has a second password: its box opens and takes the password with OK.
    ASSERT_TRUE(FramesUntil([] {
      return CharSel_GetSecPassInputBox() != nullptr &&
             ElementView(CharSel_GetSecPassInputBox()).lifeState() == MenuWindow_Active;
    })) << "step: the second password is asked";
    std::strncpy(CharSel_GetSecPassBuffer(), sampleaccount::kSecondPassword, 20);
    Obj_SetActive(CharSel_GetSecPassInputBox(), 0);
    ElementView(CharSel_GetSecPassInputBox()).pressed() = 1;
    ASSERT_TRUE(FramesUntil([] { return CharSel_GetStep() == CharSel_InWorld; }))
        << "step: the world entry chain runs (step " << CharSel_GetStep() << ")\n" << Dump();
    const std::string first = "id=" + std::to_string(testpeer::kRoadCharacterIds[0]);
    EXPECT_TRUE(server_.Has({" 2042 ", first.c_str(), "secpass=ok"})) << "step: the game-server address is asked for\n" << Dump();
    EXPECT_TRUE(server_.Has({" 3001 ", "constant=ok"})) << "step: the game login\n" << Dump();
    EXPECT_TRUE(server_.Has({" 3002 ", first.c_str()})) << "step: the uid check\n" << Dump();
    EXPECT_EQ(World_GetSceneState().requestedScene, testpeer::kRoadStage) << "step: the character's stage is asked for";
    EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
    ASSERT_EQ(Net_IsConnected(), 1) << "step: the game connection stays up";
  }

  qvtest::TempDir game_;
  std::string iniPath_;
};

TEST_F(Road, LogInPickACharacterEnterTheWorldSeeAPasserByAndWalk) {
  ASSERT_NO_FATAL_FAILURE(LogInAndEnterTheWorld());
  ASSERT_NO_FATAL_FAILURE(FirstFrameInTheWorld());
  ASSERT_NO_FATAL_FAILURE(TheStatusBarAndChatShow());
  ASSERT_NO_FATAL_FAILURE(APasserByWalksAcross());
  ASSERT_NO_FATAL_FAILURE(AClickWalksThePlayerThere());
}

TEST_F(Road, TheServerDyingMidWalkLeadsBackToTheLoginScene) {
  ASSERT_NO_FATAL_FAILURE(LogInAndEnterTheWorld());
  ASSERT_NO_FATAL_FAILURE(FirstFrameInTheWorld());
  ASSERT_NO_FATAL_FAILURE(TheServerDiesMidWalk());
}

TEST_F(Road, AWrongPasswordGivesTheServersRefusalAndTheWayBack) {
  OpenAndType(sampleaccount::kAccount, "wrong123");
  ASSERT_TRUE(FramesUntil([&] { return State() == kLoginShowingMessage && Net_IsConnected() == 0; }))
      << "step: the refusal is shown (state " << State() << ")\n" << Dump();
  EXPECT_TRUE(server_.Has({" 2001 ", "password=wrong"})) << Dump();
  const testpeer::Scenario road = testpeer::SampleRoadScenario(sampleaccount::kAccount, sampleaccount::kPassword);
  EXPECT_STREQ(Dlg_GetMessageLine(0), road.refuseText.c_str()) << "step: the refusal text is the server's";
  ASSERT_TRUE(FramesUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); })) << "step: the refusal is answered";
  ASSERT_TRUE(FramesUntil([&] { return State() == kLoginWaitingForInput; })) << "step: back to the input";
}

}  // namespace
