// The status bar against a loopback game server: the server's system notice 4087 lands in the
// chat rows, the player types "#hello" and Enter, and the server sees the chat line 3043 on
// channel bit 0x2 with exactly the laid-out payload. The sent payload and the ring's rows are
// written to the test's artefacts (status_bar_chat.txt) as the run's dump.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/world/chat_frame.h"
#include "client/world/status_bar.h"
#include "engine/draw/draw.h"
#include "engine/platform/input.h"
#include "engine/platform/os/text.h"
#include "tests/client/net/peer_process.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

// Runs one chat exchange end to end against a peer process that follows a short script. The
// fixture brings up input, the HUD pool, the draw list and the network, and its Frame polls the
// socket first, so that a message which has arrived can show in the same frame. The expected
// payload goes into the peer's script as hex text, so the peer does the comparing and its exit
// result tells the test whether the bytes matched.
std::string Hex(const void* data, std::size_t size) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<const std::uint8_t*>(data)[i];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The 3043 payload the server must see for "#hello" from character 10.
std::string ExpectedChatLine() {
  std::uint8_t p[230] = {};
  const std::uint32_t words[3] = {10, 10, 0x2};
  std::memcpy(p, words, sizeof words);
  p[27] = 5;
  std::memcpy(p + 29, "hello", 5);
  return Hex(p, sizeof p);
}

class StatusBarChat : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_ResetInputForTests();
    App_ResetInput();
    g_InputState = InputState{};
    ClientStateFlags = 0;
    ASSERT_TRUE(qvtest::StartHudPool());
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Tbl_LoadPlayersTable(nullptr);
    GameState* gs = State_GetGameState();
    std::memset(gs, 0, sizeof *gs);
    // This id comes back as the 10 in the expected payload, so the two must change together.
    gs->own.head.id = 10;
    std::strcpy(gs->own.head.name, "Me");
    Win_Chat_Reset();
    Menu_Init();
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
  }
  void TearDown() override {
    Menu_Close(MenuId_StatusBar);
    // The closed bar gets a few frames to wind down while the pool still exists.
    for (int i = 0; i < 4; ++i) Frame();
    Net_Disconnect();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    qvtest::StopHudPool();
    Plat_ResetInputForTests();
    App_ResetInput();
  }
  static void Frame() {
    Net_PollGameServer();
    Plat_UpdateKeyStates();
    App_UpdateInput();
    qvtest::HudFrame();
  }
};

TEST_F(StatusBarChat, TypedLineReachesTheServerAndNoticesFillTheRows) {
  chattest::TextTable texts({{39, os::Big5("一般")}, {600, os::Big5("系統公告：歡迎來到聊天頻道")}});
  ASSERT_TRUE(texts.ok());
  const std::string expected = ExpectedChatLine();
  // The notice's first bytes, 58 02, are 0x0258 with the low byte first, or 600: the id of the
  // second text above.
  nettest::PeerProcess peer("accept\n"
                            "send 4087 0 hex:5802000000000000\n"
                            "expect 3043 230 serial=0 payload=hex:" + expected + "\n"
                            "close\n");
  ASSERT_GT(peer.port(), 0);
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ASSERT_NE(Net_Connect("127.0.0.1", peer.port()), 0);
  // Only the socket is polled here, as the bar is not open yet.
  ASSERT_TRUE(qvtest::PollUntil(&Net_PollGameServer, [] { return Net_IsConnected() == 1; }));

  SceneObject* bar = Menu_Open(MenuId_StatusBar, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(qvtest::PollUntil(&Frame, [] { return Win_Chat_GetRing().count > 0; }));
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(ElementView(bar).lifeState(), MenuWindow_Active);

  // Each character gets a frame of its own, so the bar handles it before the next one arrives.
  for (const char* p = "#hello\r"; *p; ++p) {
    // Enter arrives as the window system sends it: the character with its key's scan code.
    Plat_OnKeyChar(*p == '\r' ? 0x1C << 16 : 0, static_cast<std::uint8_t>(*p));
    Frame();
  }
  // The peer closes only after its expect step, so the lost connection marks the end of the
  // script.
  ASSERT_TRUE(qvtest::PollUntil(&Frame, [] { return Net_IsConnected() == 0; }));
  EXPECT_EQ(peer.Finish(), 0) << "the server saw a chat line other than the one laid out";

  const auto rows = chattest::Messages();
  // One row means that the notice arrived once and that sending added no row of its own.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, os::Big5("系統公告：歡迎來到聊天頻道"));
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');

  std::ofstream dump(qvtest::ArtefactDir() / "status_bar_chat.txt");
  dump << "sent 3043 230 " << expected << "\n";
  const ChatLineRing& r = Win_Chat_GetRing();
  for (std::int32_t k = 0; k < r.count; ++k) {
    // Rows are read from the oldest on, and the remainder wraps the index at the end of the array.
    const ChatLine& line = r.lines[static_cast<std::size_t>((r.oldest + k) % kChatRows)];
    dump << "row " << k << " colour " << line.colour << " line " << line.lineIndex << "/" << line.lastLineIndex
         << " sender " << line.senderId << " '" << os::Big5ToUtf8(line.text) << "'\n";
  }
}

}  // namespace
