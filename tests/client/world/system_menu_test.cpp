// The system menu against the test game server over loopback: the status bar's system button
// opens it, the column offers the buttons of the player's state, the logout goes out with the
// own id and a fresh serial and leaves the board without input, the server's agreement changes
// the scene (or quits), a refusal notice gives input back, and a stage leave keeps the re-login
// ticket of its reply.

#include "client/world/system_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/assistant/assistant.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/session.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "client/world/game_clock.h"
#include "client/world/game_state_access.h"
#include "client/world/scene_runner.h"
#include "client/world/status_bar.h"
#include "client/world/world.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/window.h"
#include "engine/sound/sound.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"

namespace {

using namespace system_menu;
using qvtest::PollUntil;

// SetUp stores this as the player's own id, and the logout test expects the same value back as the
// four payload bytes of the request.
constexpr std::int32_t kMenuOwnId = 4242;

// Stand-in windows for the menus the system page opens.
std::array<SceneObject, 8> g_fake{};
// Runs on from test to test. The slot is taken modulo 8, so windows opened within eight calls of
// each other have different addresses, which lets a test tell a kept window from a reopened one.
std::size_t g_nextFake = 0;
std::vector<std::int32_t> g_closed;
void* OpenFake(void*) { return &g_fake[g_nextFake++ % g_fake.size()]; }
void CloseFake(void* w) { g_closed.push_back(static_cast<std::int32_t>(static_cast<SceneObject*>(w) - g_fake.data())); }
constexpr std::int32_t kLaunched[] = {19, 46, 54, 55, 85, 96};

// Writes the four bytes lowest first, each as two hex digits, which is the order of the value in a
// message payload: 0x80000258 becomes "58020080".
std::string Hex32(std::uint32_t v) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 4; ++i, v >>= 8) {
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
  }
  return out;
}

// The tests share process-wide state (flags, network, tables, menus), so SetUp resets it and
// TearDown undoes it. A test opens the board with OpenBoard, injects presses with Press and lets
// Frame carry them through network, input and objects. Presses need Connect first, since a board
// without a connection does not act on them.
class SystemMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointer positions map from the window to the screen: both at their start-up sizes.
    Gfx_ResetDisplayForTests();
    Plat_ResetWindowStateForTests();
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
    ClientStateFlags = 0;
    ASSERT_TRUE(qvtest::StartHudPool());
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    State_GetGameState()->own.head.id = kMenuOwnId;
    State_SetServerFlags(0);
    Win_Chat_Reset();
    World_ResetRunnerForTest();
    Login_ResetSessionData();
    g_closed.clear();
    Menu_Init();
    Win_System_Register();
    for (std::int32_t id : kLaunched) Menu_SetWindowFunctions(id, &OpenFake, &CloseFake);
    // The clock is shared by the tests and jumps ahead here instead of starting over, so a time
    // kept from an earlier test lies well in the past.
    tick_ += 100000;
    os::headless::SetTick(tick_);
  }
  void TearDown() override {
    Menu_Close(MenuId_SystemMenu);
    Frames(4);
    Menu_CloseAll();
    Frames(4);
    // Waiters of requests the server never answered go with the pool.
    qvtest::StopHudPool();
    Menu_Init();
    for (std::int32_t id : kLaunched) Menu_SetWindowFunctions(id, nullptr, nullptr);
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    State_FreeAllForTest();
    Login_ResetSessionData();
    ClientStateFlags = 0;
  }

  // Net_Connect just starts the attempt; polling completes it. The warning flag is set by hand
  // afterwards, which gives the logout test something to see cleared.
  void Connect(int port) {
    ASSERT_GT(Net_Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() != 0; }));
    ClientStateFlags |= client_state::kWarnOnConnectionLoss;
  }

  // One pass of 16 ms. The clock moves first, then messages are handled, then input is read, and
  // the objects run last, so a reply that arrives in this pass is already visible to the board and
  // its waiters in the same pass.
  void Frame() {
    tick_ += 16;
    os::headless::SetTick(tick_);
    Net_PollGameServer();
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Opens menu 10 and runs it to its active state.
  SceneObject* OpenBoard() {
    // Three frames bring the new window to its active state. A failed open is reported here and
    // also returned as null, so callers check the result before they press anything.
    SceneObject* board = Menu_Open(MenuId_SystemMenu, nullptr);
    EXPECT_NE(board, nullptr);
    Frames(3);
    if (board != nullptr) {
      EXPECT_EQ(ElementView(board).lifeState(), MenuWindow_Active);
    }
    return board;
  }

  // A click on one of the board's controls as the kit reports it.
  void Press(SceneObject* board, std::int32_t id) {
    // The rectangle exists just for controls of the page on show, so a press on a hidden button
    // fails here instead of being injected. The pressed id together with the cleared active flag
    // is what the board takes as a finished press, and the one frame after it handles the press.
    ASSERT_TRUE(Win_System_ControlRect(id, nullptr, nullptr, nullptr, nullptr)) << "control " << id << " not shown";
    ElementView(board).pressed() = id;
    Obj_SetActive(board, 0);
    Frame();
  }

  // The ids of the system page's column, top to bottom.
  static std::vector<std::int32_t> Column() {
    // The y position comes first in the pair, so the sort orders by row and the id matters only
    // for equal rows. Tabs, the close button and the event page's back button are not asked for.
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
    for (std::int32_t id : {kLeaveStage, kToLogin, kQuitGame, kHelp, kLaunch19, kLaunch46, kAnnouncement, kAssistant,
                            kLaunch96, kEventTimes}) {
      std::int32_t y = 0;
      if (Win_System_ControlRect(id, nullptr, &y, nullptr, nullptr)) shown.push_back({y, id});
    }
    std::sort(shown.begin(), shown.end());
    std::vector<std::int32_t> ids;
    for (const auto& [y, id] : shown) ids.push_back(id);
    return ids;
  }

  // Static, so the time goes on through all tests of the process; see the jump in SetUp.
  static inline std::uint32_t tick_ = 1;
};

TEST_F(SystemMenu, TheStatusBarsSystemButtonOpensAndClosesIt) {
  // 29 is the id the status bar reports for its system button. The same call opens the menu when
  // it is closed and closes it when it is open.
  Win_StatusBar_OnPressed(nullptr, 29);
  SceneObject* board = Menu_Get(MenuId_SystemMenu);
  ASSERT_NE(board, nullptr);
  EXPECT_NE(Menu_GetWindowBody(board), nullptr);
  Frames(3);
  EXPECT_EQ(Win_System_GetPage(), Page::System);
  Win_StatusBar_OnPressed(nullptr, 29);
  Frames(4);
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
  // No live object may remain, so whatever the board created has to go with it.
  EXPECT_EQ(qvtest::HudLiveCount(), 0);
}

TEST_F(SystemMenu, TheColumnOffersTheButtonsOfThePlayersState) {
  // Listed top to bottom, because the comparison below is by order. The leave button goes before
  // these, the assistant after them, and the last two buttons follow.
  const std::vector<std::int32_t> always = {kToLogin,  kQuitGame,     kHelp, kLaunch19,
                                            kLaunch46, kAnnouncement};
  // The columns are independent: the temporary stage decides the leave button and bit 2 of the
  // server flags decides the assistant. Flags 6 are 4 and 2 together, so with a temporary stage
  // both appear and the column has ten buttons.
  const struct {
    bool tempStage;
    std::uint32_t serverFlags;
    bool leave, assistant;
  // The assistant's button follows the server's game script (flag 2), as Alt+H does; the
  // chat-notice bit 4 alone does not show it.
  } cases[] = {{false, 0, false, false}, {true, 0, true, false}, {false, 4, false, false}, {true, 6, true, true},
               {false, 2, false, true}};
  // Each case starts outside a temporary stage and ends with the board closed, so the next one
  // opens a new board under its own state.
  for (const auto& c : cases) {
    State_ClearTempStage();
    if (c.tempStage) State_EnterTempStage(kMenuOwnId + 1);
    State_SetServerFlags(static_cast<std::int32_t>(c.serverFlags));
    SceneObject* board = OpenBoard();
    ASSERT_NE(board, nullptr);
    std::vector<std::int32_t> expected;
    if (c.leave) expected.push_back(kLeaveStage);
    expected.insert(expected.end(), always.begin(), always.end());
    if (c.assistant) expected.push_back(kAssistant);
    expected.push_back(kLaunch96);
    expected.push_back(kEventTimes);
    EXPECT_EQ(Column(), expected) << c.tempStage << " " << c.serverFlags;
    // One row every 45 pixels from the top of the column, with nothing left out between.
    std::int32_t top = 0, last = 0, bx = 0;
    ASSERT_TRUE(Win_System_ControlRect(expected.front(), &bx, &top, nullptr, nullptr));
    ASSERT_TRUE(Win_System_ControlRect(expected.back(), nullptr, &last, nullptr, nullptr));
    EXPECT_EQ(top, board->y + kButtonY);
    EXPECT_EQ(bx, board->x + kButtonX);
    // Eight buttons span 7 * 45 = 315 pixels from first to last, ten span 9 * 45 = 405. A gap left
    // for a hidden button would make the span larger.
    EXPECT_EQ(last - top, kButtonPitch * static_cast<std::int32_t>(expected.size() - 1));
    Menu_Close(MenuId_SystemMenu);
    Frames(4);
  }
  State_ClearTempStage();
}

// A control that belongs to another page must have no rectangle, which is how each switch is
// checked besides the page value. The same board object serves all pages and stays active until
// its close button is pressed.
TEST_F(SystemMenu, PagesSwitchAndTheEventPageGoesBack) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(Win_System_ControlRect(kEventBack, nullptr, nullptr, nullptr, nullptr));
  Press(board, kEventTimes);
  EXPECT_EQ(Win_System_GetPage(), Page::EventTimes);
  EXPECT_FALSE(Win_System_ControlRect(kToLogin, nullptr, nullptr, nullptr, nullptr));
  Press(board, kEventBack);
  EXPECT_EQ(Win_System_GetPage(), Page::System);
  Press(board, kOptionsTab);
  EXPECT_EQ(Win_System_GetPage(), Page::Options);
  EXPECT_FALSE(Win_System_ControlRect(kQuitGame, nullptr, nullptr, nullptr, nullptr));
  Press(board, kSystemTab);
  EXPECT_EQ(Win_System_GetPage(), Page::System);
  EXPECT_EQ(ElementView(board).lifeState(), MenuWindow_Active);
  Press(board, kClose);
  Frames(4);
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
}

TEST_F(SystemMenu, LaunchersOpenTheirWindowAndNeverCloseAnOpenOne) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  // Bit 2 puts the assistant's button in the column; without it Press would fail on kAssistant.
  State_SetServerFlags(2);
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  const struct {
    std::int32_t button, menu;
  } cases[] = {{kLaunch19, 19}, {kLaunch46, 46}, {kAnnouncement, 54}, {kAssistant, 55}, {kLaunch96, 96}};
  for (const auto& c : cases) {
    Press(board, c.button);
    EXPECT_NE(Menu_GetInstance(c.menu), nullptr) << c.menu;
    // Windows of one group give way to each other; a second press closes nothing.
    void* open = Menu_GetInstance(c.menu);
    // Counted after the first press, since opening a window may itself close an earlier one of its
    // group. From here on the number must stand still.
    const std::size_t closed = g_closed.size();
    Press(board, c.button);
    EXPECT_EQ(Menu_GetInstance(c.menu), open) << c.menu;
    EXPECT_EQ(g_closed.size(), closed) << c.menu;
  }
  // Help takes the board's place.
  Press(board, kHelp);
  Frames(4);
  EXPECT_NE(Menu_GetInstance(85), nullptr);
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
}

TEST_F(SystemMenu, LogoutGoesOutWithTheOwnIdAndWaitsWithoutInput) {
  // With this script the server leaves the request unanswered, so the waiting state can be looked
  // at for as long as the test needs.
  qvtest::LoginServerThread server("logout-result none\n");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kToLogin);
  // The client is busy and will not warn of the connection it is about to leave.
  EXPECT_EQ(ClientStateFlags & kPendingBits, kPendingBits);
  EXPECT_EQ(ClientStateFlags & client_state::kWarnOnConnectionLoss, 0u);
  // Polling the network is enough here, as the test waits for the server to receive the request
  // and not for the client to act on an answer.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return !server.Messages().empty(); }));
  const testpeer::Message m = server.Messages().back();
  EXPECT_EQ(m.code, kLogoutCode);
  ASSERT_EQ(m.payload.size(), 4u);
  std::int32_t id = 0;
  std::memcpy(&id, m.payload.data(), 4);
  EXPECT_EQ(id, kMenuOwnId);
  // The reply slot holds the same nonzero serial as the message, which ties the awaited reply to
  // this request.
  EXPECT_NE(m.serial, 0u);
  EXPECT_EQ(Net_ReplySerialOf(0, kLogoutReply), m.serial);
  EXPECT_EQ(server.ReceivedWithoutSerials().back(), "recv 1 3004 len=4 id=4242");
  Frames(3);
  // Two kinds of active differ here: the object takes no input, while the window's life state
  // stays active, so the board remains open during the wait.
  EXPECT_EQ(Win_System_GetPendingState(), kStateWaitRefusal);
  EXPECT_EQ(Obj_IsActive(board), 0);
  EXPECT_EQ(ElementView(board).lifeState(), MenuWindow_Active);
  EXPECT_EQ(ClientStateFlags & client_state::kChangeScene, 0u);
}

TEST_F(SystemMenu, AgreedLogoutGoesBackToTheLoginScene) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  // Scene and level start at 1 so that the zeros expected below prove a change and are not left
  // over from the reset.
  World_GetSceneState().currentScene = 1;
  World_SetRequestedScene(1, 1);
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kToLogin);
  // Whole frames are needed, not just network polling, because the objects that wait for the reply
  // have to run before the scene can change.
  ASSERT_TRUE(PollUntil([&] { Frame(); }, [] { return (ClientStateFlags & client_state::kChangeScene) != 0; }));
  EXPECT_EQ(World_GetSceneState().requestedScene, 0);
  EXPECT_EQ(World_GetSceneState().requestedLevel, 0);
  EXPECT_EQ(ClientStateFlags & client_state::kQuit, 0u);
  EXPECT_EQ(Net_IsConnected(), 1) << "the login screen drops the session itself";
  const std::vector<std::string> sent = server.Sent();
  ASSERT_FALSE(sent.empty());
  // The first twelve characters cover the direction and the reply code 4003; the rest of the log
  // line is left open.
  EXPECT_EQ(sent.back().substr(0, 12), "send 1 4003 ");
}

// The starter's automatic login serves the first entry only: the player's own logout, even the
// moment the world opens, leaves the client at the login window.
TEST_F(SystemMenu, ThePlayersLogoutEndsTheAutomaticLogin) {
  qvtest::LoginServerThread server("logout-result none\n");
  Connect(server.port());
  // The entry is shared by the whole process, so it is copied first and put back at the end.
  // Otherwise later tests would find an automatic login set up.
  QvConfigEntry& entry = *Assist_GetQvConfigEntry();
  const QvConfigEntry before = entry;
  entry = QvConfigEntry{};
  std::strcpy(entry.username, "player1");
  std::strcpy(entry.password, "sample");
  entry.autoLogin = 1;
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kToLogin);
  // The entry is used up as soon as the press is handled. The server gives no answer in this test,
  // so the mark cannot depend on one.
  EXPECT_EQ(entry.used, 1);
  entry = before;
}

// Result 0 is agreement. Unlike the way to the login scene, which keeps the session open, quitting
// ends the connection and sets the quit flag without a scene change.
TEST_F(SystemMenu, AgreedQuitClosesTheConnectionAndQuits) {
  qvtest::LoginServerThread server("logout-result 0\n");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kQuitGame);
  ASSERT_TRUE(PollUntil([&] { Frame(); }, [] { return (ClientStateFlags & client_state::kQuit) != 0; }));
  EXPECT_EQ(Net_IsConnected(), 0);
  EXPECT_EQ(ClientStateFlags & client_state::kChangeScene, 0u);
}

// The notice 4087 frees the board, not the result 5, since another result alone leaves the request
// pending. Its eight bytes are 0x80000000 | 600 = 0x80000258, sent as 58020080, followed by a zero
// word.
TEST_F(SystemMenu, RefusedLogoutGivesInputBack) {
  // The server keeps the player (another result) and says why with a flagged notice.
  qvtest::LoginServerThread server("logout-result 5\nafter 3004 send 4087 hex:" + Hex32(0x80000000u | 600) +
                                   "00000000\n");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kToLogin);
  ASSERT_TRUE(PollUntil([&] { Frame(); }, [] { return (ClientStateFlags & kPendingBits) == 0; }));
  // The flags are cleared when the notice is handled; the board needs passes of its own afterwards
  // to leave its waiting state and take input again.
  Frames(3);
  EXPECT_EQ(Win_System_GetPendingState(), 0);
  EXPECT_EQ(Obj_IsActive(board), 1);
  EXPECT_EQ(ClientStateFlags & (client_state::kChangeScene | client_state::kQuit), 0u);
  // The board answers again: the next request goes out.
  Press(board, kQuitGame);
  // The refused logout was the first message, so two messages mean that the quit request really
  // went out.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return server.Messages().size() >= 2; }));
  EXPECT_EQ(server.Messages().back().code, kLogoutCode);
}

// Press runs a single frame, so the request is out but the board has not yet run in its waiting
// state. Clearing the bits now checks that it does not wait for a change that has already
// happened.
TEST_F(SystemMenu, ARefusalBeforeTheNextPassStillGivesInputBack) {
  qvtest::LoginServerThread server("logout-result none\n");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kQuitGame);
  // The refusal notice is handled before the board runs again.
  App_ClearStateFlags(kPendingBits);
  Frames(3);
  EXPECT_EQ(Win_System_GetPendingState(), 0);
  EXPECT_EQ(Obj_IsActive(board), 1);
}

TEST_F(SystemMenu, AnotherResultLeavesTheRequestPending) {
  qvtest::LoginServerThread server("logout-result 3\n");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kToLogin);
  // This shows just that the server has sent its result. The ten frames after it give the client
  // time to receive it and, wrongly, act on it.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return server.Sent().size() >= 1; }));
  Frames(10);
  EXPECT_EQ(ClientStateFlags & kPendingBits, kPendingBits);
  EXPECT_EQ(ClientStateFlags & (client_state::kChangeScene | client_state::kQuit), 0u);
  EXPECT_EQ(Obj_IsActive(board), 0);
}

// The board's corner is the pointer less the grab offset of (250, 12). For (395, 107) that is
// (145, 95). For (1020, 760) it would be (770, 748), but y is held at 768 - 250 = 518. For (5, 5)
// it is (-245, -7), which is allowed.
TEST_F(SystemMenu, TheBoardIsDraggedAndStaysWithinReach) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  std::int32_t columnX = 0, columnY = 0;
  ASSERT_TRUE(Win_System_ControlRect(kToLogin, &columnX, &columnY, nullptr, nullptr));
  const struct {
    std::int32_t toX, toY, boardX, boardY;
  } cases[] = {
      {395, 107, 145, 95},    // the board and its page follow the pointer
      {1020, 760, 770, 518},  // down to the bottom: its top stays 250 pixels above the edge
      {5, 5, -245, -7},       // up and left as far as the pointer goes
  };
  for (const auto& c : cases) {
    // The left button goes down on the board's title row, 250 pixels right of its left edge
    // (the pointer object marks the window it lies over).
    const std::int32_t grabX = board->x + 250, grabY = board->y + 12;
    Plat_OnMouseMove(0, os::MakePointParam(grabX, grabY));
    Plat_OnMouseButton(os::MK_LBUTTON, os::MakePointParam(grabX, grabY));
    board->stateFlags |= kCtlLeftDown;
    // A frame with the button down and the pointer still at the grab point lets the drag start
    // there, before the pointer moves.
    Frame();
    Plat_OnMouseMove(os::MK_LBUTTON, os::MakePointParam(c.toX, c.toY));
    Frames(2);
    Plat_OnMouseButton(0, os::MakePointParam(c.toX, c.toY));
    Frames(2);
    EXPECT_EQ(board->x, c.boardX) << c.toX;
    EXPECT_EQ(board->y, c.boardY) << c.toY;
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(Win_System_ControlRect(kToLogin, &x, &y, nullptr, nullptr));
    // columnX was read while the board stood at its opening place kBoardX, so both sides are the
    // button's offset inside the board, which dragging must not alter.
    EXPECT_EQ(x - board->x, columnX - kBoardX);
    EXPECT_EQ(y - board->y, columnY - kBoardY);
  }
  EXPECT_EQ(ClientStateFlags & kUiBusyFlag, 0u);
}

// Each tick flips one bit: 36 is 0x2, 37 is 0x4, 38 is 0x1 and 39 is 0x8. From 0x1 the word goes
// to 0x5, 0x4, 0xC, 0xE and 0xA. Every press sends the whole word, low byte first, and not just
// the changed bit.
TEST_F(SystemMenu, PlayerOptionTicksToggleTheWordAndSendIt) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  State_GetGameState()->own.optionBits = 0x1;
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kOptionsTab);
  const struct {
    std::int32_t tick;
    std::uint16_t after;
  } cases[] = {{37, 0x5}, {38, 0x4}, {39, 0xC}, {36, 0xE}, {37, 0xA}};
  // The count before each press lets the wait end on a new message; without it the check could
  // read the one from the press before.
  std::size_t seen = server.Messages().size();
  for (const auto& c : cases) {
    Press(board, c.tick);
    EXPECT_EQ(World_GetPlayerOptionFlags(), c.after) << c.tick;
    ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return server.Messages().size() > seen; })) << c.tick;
    const testpeer::Message m = server.Messages().back();
    seen = server.Messages().size();
    EXPECT_EQ(m.code, kPlayerOptionCode);
    ASSERT_EQ(m.payload.size(), 2u);
    EXPECT_EQ(m.payload[0] | (m.payload[1] << 8), c.after) << c.tick;
  }
}

// Ticks 40 and 42 flip bits 1 and 4 of one setting: 0, 1, 5, and back to 4 when 40 is pressed
// again. Tick 43 is kept outside that word, behind the quick toggle.
TEST_F(SystemMenu, SettingTicksFollowTheSavedSettings) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  SavedSettings* cfg = Cfg_GetLiveSettings();
  ASSERT_NE(cfg, nullptr);
  // The live settings outlast the test, so they are copied here and written back at the end.
  const SavedSettings before = *cfg;
  cfg->displayOption = 0;
  App_SetQuickToggle(0);
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kOptionsTab);
  Press(board, 40);
  Press(board, 42);
  EXPECT_EQ(cfg->displayOption, 5);
  Press(board, 40);
  EXPECT_EQ(cfg->displayOption, 4);
  Press(board, 43);
  EXPECT_NE(App_GetQuickToggle(), 0);
  Press(board, 43);
  EXPECT_EQ(App_GetQuickToggle(), 0);
  *cfg = before;
}

// The press is injected as Press does it, but with no connection the board neither sends a request
// nor takes input back, even after three frames.
TEST_F(SystemMenu, WithoutTheConnectionTheBoardTakesNoInput) {
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  ElementView(board).pressed() = kQuitGame;
  Obj_SetActive(board, 0);
  Frames(3);
  EXPECT_EQ(Obj_IsActive(board), 0);
  EXPECT_EQ(ClientStateFlags & kPendingBits, 0u);
  EXPECT_EQ(Win_System_GetPendingState(), 0);
}

TEST_F(SystemMenu, StageLeaveKeepsTheTicketAndGoesToTheLoginScene) {
  // No server is connected: the serial and its reply slot are set up all the same, and the test
  // stores the replies itself.
  const std::uint32_t serial = Win_System_SendStageLeave();
  EXPECT_NE(serial, 0u);
  EXPECT_EQ(Net_ReplySerialOf(0, kStageLeaveReply), serial);
  ASSERT_NE(Win_System_CreateWaiter(Waiter::StageLeave), nullptr);
  // A short reply is not the one it waits for.
  std::uint8_t reply[kStageLeaveReplyBytes] = {};
  Net_StoreReply(0, kStageLeaveReply, reply, 8);
  // The eight bytes end before the second ticket at offset 8. The waiter must ignore them and
  // stay, because the full reply further down is meant for the same waiter.
  Frames(2);
  EXPECT_FALSE(Login_HasReloginTicket());
  const std::uint32_t b = 0x1111, a = 0x2222;
  std::memcpy(reply + 4, &b, 4);
  std::memcpy(reply + 8, &a, 4);
  Net_StoreReply(0, kStageLeaveReply, reply, sizeof reply);
  Frames(2);
  ASSERT_TRUE(Login_HasReloginTicket());
  // The reply carries ticket B at offset 4 and the re-login ticket at offset 8, so different
  // values are used to show that the two are not swapped.
  EXPECT_EQ(ReloginTicket, a);
  EXPECT_EQ(Login_GetTicketB(), b);
  EXPECT_EQ(World_GetSceneState().requestedScene, 0);
  EXPECT_NE(ClientStateFlags & client_state::kChangeScene, 0u);
}

TEST_F(SystemMenu, EndTimeSuffixIsTheLocalMonthDayHourAndMinute) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;  // March
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  // Lets mktime work out daylight saving itself. The time is built and printed in the same local
  // zone, so the expected text does not depend on where the test runs.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  char out[64];
  // Texts the tables do not hold read as empty.
  Win_System_FormatEndTime(out, sizeof out, 999999991, 999999992, when);
  EXPECT_STREQ(out, ":03/07 09:05");
  char small[6];
  Win_System_FormatEndTime(small, sizeof small, 999999991, 999999992, when);
  // Six bytes hold five characters and the terminator, so the text is cut there and still ends
  // properly.
  EXPECT_STREQ(small, ":03/0");
}

TEST_F(SystemMenu, VolumeBarsApplyOncePerChangeOnTheNextPass) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  const std::int32_t music = Snd_GetMusicVolume(), effect = Snd_GetEffectVolume();
  Snd_SetMusicVolume(100);
  Snd_SetEffectVolume(50);
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kOptionsTab);
  // The bars start at the volumes / 5.
  EXPECT_EQ(Win_System_GetVolumePosition(0), 20);
  EXPECT_EQ(Win_System_GetVolumePosition(1), 10);
  // The bar still stands at 20, which means 100. If it were applied on every pass, the 7 would be
  // overwritten.
  Snd_SetMusicVolume(7);  // a change made elsewhere is not overwritten while the bar stands still
  Frames(2);
  EXPECT_EQ(Snd_GetMusicVolume(), 7);
  Snd_SetMusicVolume(music);
  Snd_SetEffectVolume(effect);
}

// Ticks 60, 61 and 62 set the magic display to 1, 2 and 0, and 81 sets the drawing to 2: they
// choose a value instead of flipping it. Tick 44 does flip, so two presses return to 0. Each row
// also checks that the other two settings stay as they were.
TEST_F(SystemMenu, ThreeWayAndOverheadTicksWriteTheSavedSettings) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  SavedSettings* cfg = Cfg_GetLiveSettings();
  ASSERT_NE(cfg, nullptr);
  const SavedSettings before = *cfg;
  cfg->magicEffectDisplay = 0;
  cfg->characterDrawing = 0;
  cfg->overheadBars = 0;
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kOptionsTab);
  const struct {
    std::int32_t tick;
    std::uint8_t magic, drawing, overhead;
  } cases[] = {{60, 1, 0, 0}, {61, 2, 0, 0}, {60, 1, 0, 0}, {82, 1, 0, 0}, {81, 1, 2, 0}, {62, 0, 2, 0},
               {44, 0, 2, 1}, {44, 0, 2, 0}};
  for (const auto& c : cases) {
    Press(board, c.tick);
    EXPECT_EQ(cfg->magicEffectDisplay, c.magic) << c.tick;
    EXPECT_EQ(cfg->characterDrawing, c.drawing) << c.tick;
    EXPECT_EQ(cfg->overheadBars, c.overhead) << c.tick;
  }
  *cfg = before;
}

TEST_F(SystemMenu, TheResolutionListOpensUnderItsFieldAndAChosenRowChangesNothingWhenCurrent) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  SceneObject* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  Press(board, kOptionsTab);
  // Rows are out of sight until the field is clicked.
  EXPECT_FALSE(Win_System_ControlRect(kResolutionRow, nullptr, nullptr, nullptr, nullptr));
  // The click on the field gives the rows their rectangles; choosing a row takes them away again.
  Press(board, kResolution);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(Win_System_ControlRect(kResolutionRow, &x, &y, nullptr, nullptr));
  EXPECT_EQ(x - board->x, 155);
  EXPECT_EQ(y - board->y, 330);
  const std::int32_t before = Cfg_GetResolutionIndex();
  Press(board, kResolutionRow);  // the first row is mode 0, the current one here
  EXPECT_EQ(Cfg_GetResolutionIndex(), before);
  EXPECT_FALSE(Win_System_ControlRect(kResolutionRow, nullptr, nullptr, nullptr, nullptr));
}

// A single-bit mask flips: 0x5 with 0x1 gives 0x4. Mask 127 fills or clears instead, chosen by bit
// 0x10 of the option flags: 3 becomes 127 and not the 124 a flip would give, and with the bit set
// both 127 and 5 become 0.
TEST_F(SystemMenu, ToggleBitsFlipOrFillAndGoOutAs3309) {
  qvtest::LoginServerThread server("");
  Connect(server.port());
  const struct {
    std::uint16_t optionFlags;
    std::int32_t start, mask, after;
  } cases[] = {{0, 0, 0x4, 0x4}, {0, 0x5, 0x1, 0x4}, {0, 3, 127, 127}, {0x10, 127, 127, 0}, {0x10, 5, 127, 0}};
  std::size_t seen = server.Messages().size();
  for (const auto& c : cases) {
    State_GetGameState()->own.optionBits = c.optionFlags;
    World_SetPlayerToggleBits(c.start);
    Hud_TogglePlayerToggleBits(c.mask);
    EXPECT_EQ(World_GetPlayerToggleBits(), c.after) << c.mask;
    ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return server.Messages().size() > seen; }));
    seen = server.Messages().size();
    const testpeer::Message m = server.Messages().back();
    EXPECT_EQ(m.code, 3309);
    ASSERT_EQ(m.payload.size(), 2u);
    EXPECT_EQ(m.payload[0] | (m.payload[1] << 8), c.after);
  }
}

TEST_F(SystemMenu, EventRowsListRunningEffectsAndTheStageLimit) {
  Win_Util_ResetCountdowns();
  // A fixed time handed to each call, so the rows are judged without the real clock.
  const std::int64_t now = 1'800'000'000;
  char out[256];
  EXPECT_FALSE(Win_System_EventRowText(2, now, out, sizeof out));  // no end time
  Win_Util_SetEffectEndTime(2, now - 1);
  EXPECT_FALSE(Win_System_EventRowText(2, now, out, sizeof out));  // over
  Win_Util_SetEffectEndTime(2, now + 60);
  EXPECT_TRUE(Win_System_EventRowText(2, now, out, sizeof out));
  // The first row is listed whenever its time is set, unless server option flag 1 is on.
  Win_Util_SetEffectEndTime(0, now - 100);
  EXPECT_TRUE(Win_System_EventRowText(0, now, out, sizeof out));
  State_SetServerFlags(1);
  EXPECT_FALSE(Win_System_EventRowText(0, now, out, sizeof out));
  State_SetServerFlags(0);
  // The stage-limit row: its remaining duration in units (the unit texts read as empty here).
  EXPECT_FALSE(Win_System_EventRowText(9, now, out, sizeof out));
  // 90061 seconds are 86400 + 3600 + 60 + 1, so one day, one hour, one minute and one second. With
  // empty unit texts the four ones stand side by side as "1111".
  Win_Util_SetCountdown(1, 90061);
  ASSERT_TRUE(Win_System_EventRowText(9, now, out, sizeof out));
  EXPECT_NE(std::string(out).find("1111"), std::string::npos) << out;
  EXPECT_FALSE(Win_System_EventRowText(13, now, out, sizeof out));
  Win_Util_ResetCountdowns();
}

}  // namespace
