#pragma once
// The set-up the pre-game loopback tests share: the client's network with every handler and the
// hud pool (ClientLoopback), the login windows' start with the sample game's login script and
// a server.ini pointing at the test server (LoginLoopback), and the state the login leaves
// for the character windows, the records fetched into the slots (CharacterLoopback). A suite
// derives from one of them and adds only what it does differently, overriding SetUp, TearDown
// or Reset and calling the base first.
//
//   class CharSelectLoopback : public pregametest::CharacterLoopback<CharSelectLoopback> {
//    protected:
//     void SetUp() override {
//       CharacterLoopback::SetUp();
//       std::strcpy(CharSel_GetSecPassPreset(), "pin4321");
//     }
//    public:  // RunUntil runs the suite's own Frame
//     // Every frame also confirms the C-style second-password box.
//     static void Frame() { CharacterLoopback::Frame(); ConfirmSecPassInputBox(); }
//   };
//
// Only inline test code: no function of the project is replaced here, so the header can be
// used by every program of the folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/pregame/char_select.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/secpass_boxes.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/hud_objects.h"
#include "client/world/scene_runner.h"
#include "client/world/session_messages.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/frame_loop.h"
#include "engine/platform/input.h"
#include "tests/support/hud_pool.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/serverlist/serverlist_tool.h"

namespace pregametest {

using ServerThread = qvtest::LoginServerThread;

// The sample game's login script: (ver1, ver2, ver3, ver4, serial) -> native 353, the login
// request, with a value of 0.
inline constexpr const char* kLoginScript =
    ".func scSendLogin 5 0\n    pushl -6\n    pushl -5\n    pushl -4\n    pushl -3\n    push 0\n"
    "    pushl -2\n    native 353 6 0\n    ret 0\n";

// The script host with the login script loaded, and nothing remembered of an earlier login
// (server, account, session, confirmation): where a fresh client's login window starts.
inline void StartLoginScript() {
  Script_ResetFileCallbacks();
  Script_InitHost();
  std::string error;
  const std::vector<std::uint8_t> image = scriptasm::Assemble(kLoginScript, &error);
  ASSERT_FALSE(image.empty()) << error;
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<std::int32_t>(image.size())), 0);
}
inline void ForgetEarlierLogin() {
  Cfg_SetLastServer(-1);
  Cfg_SetLastAccount("");
  Login_ResetSessionData();
  Msg_SetLoginConfirmed(0);
}
inline void StopScript() {
  Script_ShutdownVM();
  Script_ClearNatives();
  Script_ResetFileCallbacks();
}

// The "serial=N" field of a transcript line.
inline std::string SerialOf(const std::string& line) {
  const auto at = line.find("serial=");
  return line.substr(at, line.find(' ', at) - at);
}

// The hud pool of `poolObjects` and the network with every message handler; TearDown ends the
// connections, the tables and the pool.
class ClientLoopback : public ::testing::Test {
 protected:
  explicit ClientLoopback(std::int32_t poolObjects = 512) : poolObjects_(poolObjects) {}

  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool(poolObjects_));
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
    ClientStateFlags = 0;
  }
  void TearDown() override {
    CloseConnections();
    Net_FreeTables();
    qvtest::StopHudPool();
  }

  // Every connection closed, with the boxes a lost connection shows.
  static void CloseConnections() {
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
  }
  // The login connection to the test server on `port`, waited for.
  static void Connect(int port) {
    ASSERT_NE(Net_Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(qvtest::PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));
  }
  // Arms the reply slot, sends, and polls frame by frame until the reply (or the deadline): the
  // reply's payload, empty when none came.
  static std::vector<std::uint8_t> Request(int code, std::uint32_t serial, const void* payload, int length,
                                           int replyCode) {
    Net_ExpectReply(0, replyCode, serial, 1);
    EXPECT_NE(Net_SendMessage(0, serial, code, payload, length, 0), 0) << code;
    const std::uint8_t* data = nullptr;
    int got = 0;
    int polled = 0;
    EXPECT_TRUE(qvtest::PollUntil(Net_PollGameServer, [&] {
      polled = Net_PollReply(0, replyCode, &data, &got, 30);
      return polled == 1;
    })) << "no reply " << replyCode;
    if (polled != 1) return {};
    return std::vector<std::uint8_t>(data, data + got);
  }

 private:
  std::int32_t poolObjects_;
};

// The login windows' start: fresh input, the login script, an empty menu and nothing remembered;
// WriteServerIni points the window at the test server.
class LoginLoopback : public ClientLoopback {
 protected:
  LoginLoopback() : ClientLoopback(2048) {}

  void SetUp() override {
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
    ClientLoopback::SetUp();
    if (HasFatalFailure()) return;
    StartLoginScript();
    if (HasFatalFailure()) return;
    Menu_Init();
    ForgetEarlierLogin();
  }
  void TearDown() override {
    Login_ForgetWindowsForTests();
    Login_SetServerIniPath("");
    Login_FreeServerList();
    Login_ResetSessionData();
    Menu_Close(75);
    CloseConnections();
    Net_FreeTables();
    StopScript();
    qvtest::StopHudPool();
    Gfx_StopFade();
    ClientStateFlags = 0;
  }

  // server.ini with `n` entries, all pointing at `port` on 127.0.0.1.
  void WriteServerIni(int n, int port) {
    std::vector<serverlist::Entry> entries;
    for (int i = 0; i < n; ++i) {
      serverlist::Entry e;
      e.name = "Server" + std::to_string(i + 1);
      e.ip = "127.0.0.1";
      e.port = port;
      e.id = 100 + i;
      e.serverId = 0;  // no status probe: the transcript holds only the login connection
      e.psIp = "";
      e.psPort = 0;
      e.tip = 0;
      entries.push_back(e);
    }
    iniPath_ = dir_.Write("server.ini", serverlist::FileBytes(entries)).string();
    Login_SetServerIniPath(iniPath_.c_str());
  }

  // One client frame: the network, the input, the objects, the scripts, the fade.
  void Frame() {
    Net_PollGameServer();
    Plat_UpdateKeyStates();
    App_UpdateInput();
    Obj_RunFrame(0, nullptr);
    Script_StepAllRuns();
    Gfx_UpdateFade();
  }
  template <typename Pred>
  bool FramesUntil(Pred pred, int limitMs = 10000) {
    return qvtest::PollUntil([this] { Frame(); }, pred, limitMs);
  }

  std::int32_t State() { return Login_GetWindowState(Login_GetWindow()); }
  // Opens the C-style login window and waits until it takes input.
  void Open() {
    ASSERT_NE(Login_ShowLoginWindow(), nullptr);
    ASSERT_TRUE(FramesUntil([this] { return State() == kLoginWaitingForInput; }));
    // The screen fade is idle from the start here; one more frame ends the first-frame wait.
    Frame();
  }
  // What the automatic login does: fill the boxes, take the window's input, press button 1.
  void PressLogin(const char* account, const char* password) {
    SceneObject* w = Login_GetWindow();
    Login_SetAccountAndPassword(w, account, password);
    Obj_SetActive(w, 0);
    Login_ButtonCallback2(w, 5, 1);
  }
  // The player picks line row `row` of the line pop-up once it takes input, then the automatic
  // login's press of button 1.
  void ChooseLine(SceneObject* popup, int row) {
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return ElementView(popup).lifeState() == 2; }));
    Login_LinePopupRowCallback(popup, 5, static_cast<std::int32_t>(0xFE000000u) | row);
    Obj_SetActive(popup, 0);
    Login_ButtonCallback(popup, 5, 1);
  }

  qvtest::TempDir dir_;
  std::string iniPath_;
};

// The character windows' start: the game state, the menu, the scene runner and character select
// back to the start (no slots, none selected, second password asked with no preset), then
// LogIn for the state the login leaves. `Suite` names the suite whose static Frame RunUntil
// runs (its own, or this one's).
template <class Suite>
class CharacterLoopback : public ClientLoopback {
 protected:
  void SetUp() override {
    ClientLoopback::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    ClientLoopback::TearDown();
  }

  // Everything back to the start, also between two roads of one test.
  virtual void Reset() {
    CharSel_ResetForTest();
    Menu_CloseAll();
    Menu_Init();
    Gfx_StopFade();
    CloseConnections();
    ClientStateFlags = 0;
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    State_SetServerFlags(0);
    State_SetServerMode(0);
    World_ResetRunnerForTest();
    for (int i = 0; i < kCharSelectSlots; ++i) CharSel_ClearSlot(i);
    CharSel_SetSelectedSlot(-1);
    CharSel_SetSecPassState(1);
    std::memset(CharSel_GetSecPassBuffer(), 0, 21);
    std::memset(CharSel_GetSecPassPreset(), 0, 21);
    loginRequests_ = 0;
  }

  // The login's state: a live login session, the records of `ids` (0: empty) fetched into the
  // slots, `select` selected.
  void LogIn(const ServerThread& server, int select, const std::vector<std::uint32_t>& ids = {1001, 1002, 1003}) {
    Connect(server.port());
    if (::testing::Test::HasFatalFailure()) return;
    loginRequests_ = 0;
    for (int n = 0; n < static_cast<int>(ids.size()); ++n) {
      if (ids[n] == 0) continue;
      const auto req = pregame::EncodeCharacterIdRequest(ids[n]);
      const std::vector<std::uint8_t> record = Request(2028, Net_NextSerial(), &req, sizeof req, 2033);
      ASSERT_EQ(record.size(), static_cast<std::size_t>(kCharRecordBytes));
      CharSelectSlot& slot = *CharSel_GetSlot(n);
      slot.characterId = ids[n];
      std::memcpy(slot.record, record.data(), kCharRecordBytes);
      ++loginRequests_;
    }
    reinterpret_cast<std::uint8_t*>(State_GetGameState())[115729] = 3;  // usable slots
    CharSel_SetSelectedSlot(select);
  }

  // One frame of the windows: the network, the objects, the fade.
  static void Frame() {
    Net_PollGameServer();
    qvtest::HudFrame();
    Gfx_UpdateFade();
  }
  static bool RunUntil(const std::function<bool()>& done) { return qvtest::PollUntil(&Suite::Frame, done, 20000); }
  // The player presses the box's OK button once it takes input.
  static void PressOk() { ASSERT_TRUE(RunUntil([] { return Dlg_PressMessageButton(75, kMsgBoxOk); })); }
  // The player confirms the C-style second-password box (it starts with the preset) once it
  // takes input.
  static void ConfirmSecPassInputBox() {
    if (SceneObject* box = CharSel_GetSecPassInputBox()) {
      if (ElementView(box).lifeState() == MenuWindow_Active && Obj_IsActive(box)) {
        ElementView(box).pressed() = 1;
        Obj_SetActive(box, 0);
      }
    }
  }

  // The requests after the login's own record requests.
  std::vector<std::string> After(const ServerThread& server) const {
    std::vector<std::string> r = server.ReceivedWithoutSerials();
    r.erase(r.begin(), r.begin() + std::min<std::size_t>(loginRequests_, r.size()));
    return r;
  }

  std::size_t loginRequests_ = 0;
};

}  // namespace pregametest
