// An assembled script sends the login, attack, cast, ping and walk requests through the
// message layer; the test peer checks every payload byte for byte.

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/script/native_services.h"
#include "tests/support/hud_pool.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "tests/client/net/peer_process.h"
#include "tests/client/script/native_fixture.h"
#include "tools/scriptasm/script_asm.h"

namespace {

using namespace nativetest;

// The condition is tested before the first poll, so one that already holds returns true without
// touching the network. Otherwise each round pumps the client's connection and sleeps briefly. The
// steady clock keeps the limit independent of changes to the system time.
bool PollUntil(const std::function<bool()>& done, int limitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Net_PollGameServer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Pairs each word with the width at the same position and writes its low bytes first: 0x1234 with
// width 2 gives "3412". The widths list must be at least as long as the words, since it is
// advanced without an end check, and a width may not exceed 4.
std::string Hex(std::initializer_list<std::uint32_t> words, std::initializer_list<int> widths) {
  std::string out;
  auto w = widths.begin();
  for (std::uint32_t v : words) {
    for (int i = 0; i < *w; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02x", (v >> (8 * i)) & 0xFF);
      out += b;
    }
    ++w;
  }
  return out;
}
// Gives exactly size bytes as hex. The inner loop advances the same index, so everything after the
// first NUL comes out as zeros: "A" with size 3 becomes "410000".
std::string HexText(const char* text, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char b[3];
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
    if (c == 0) {
      for (++i; i < size; ++i) out += "00";
    }
  }
  return out;
}

// The 0x7FFF upper halves are there to be dropped: 0x7FFF1234 must reach the attack payload as the
// two bytes of 0x1234. The two ping values are joined into 0x12345678, which the peer sees as
// 78563412.
constexpr const char* kScript = R"(
.func scSendLogin 6 0
pushl -7
pushl -6
pushl -5
pushl -4
pushl -3
pushl -2
native 353 6 0
ret 0
.func scCombat 0 0
push 0x00ABCDEF
push 0x7FFF1234
native 350 2 0
push 101
push 102
push 103
push 104
push 0x7FFF0105
push 106
native 351 6 0
push 0x12340000
push 0x5678
native 352 2 0
push 0x7FFF0201
push 0x03040506
push 0x7FFF0708
push 0x090A0B0C
native 390 4 0
ret 0
)";

class NativesMessage : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    // Read before the next line changes it, so TearDown can put the earlier mode back.
    mode_ = Net_GetCompressionMode();
    Net_SetCompressionMode(1);  // the client's mode: packed only when the sender asks
  }
  void TearDown() override {
    Net_Disconnect();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    Net_SetCompressionMode(mode_);
    // These arrays are globals and would carry the account and password into later tests.
    std::memset(Login_AccountText, 0, sizeof Login_AccountText);
    std::memset(Login_PasswordText, 0, sizeof Login_PasswordText);
    NativeTest::TearDown();
  }
  int mode_ = 0;
};

TEST_F(NativesMessage, ScriptRequestsReachThePeerByteForByte) {
  std::snprintf(Login_AccountText, sizeof Login_AccountText, "%s", "player1");
  std::snprintf(Login_PasswordText, sizeof Login_PasswordText, "%s", "secret");
  World_SetPlayerForTest(0, 4242);
  // The attack and cast payloads end with the tick count, so the clock is pinned before the
  // expected bytes are built.
  os::headless::SetTick(0x01020304);
  const std::uint32_t ticks = Plat_GetTicks();

  char account[24] = "player1", password[24] = "secret", version[12] = "1.0.12.7";
  const std::string login =
      HexText(account, 24) + HexText(password, 24) + HexText(version, 12) + Hex({0x55667788u}, {4});
  const std::string attack = Hex({0u, 0x00ABCDEFu, 0x1234u, ticks}, {4, 4, 2, 4});
  // The order differs from the script's pushes: the player's 4242 leads, then the fourth to sixth
  // values, then the first three.
  const std::string cast = Hex({4242u, 104u, 0x0105u, 106u, 101u, 102u, 103u, ticks}, {4, 4, 2, 2, 4, 4, 4, 4});
  const std::string walk = Hex({0x03040506u, 0x0201u, 0xFFFFu, 0x090A0B0Cu, 0x0708u}, {4, 2, 2, 4, 2});
  // The number after each message id is the payload size; for the login, 24 + 24 + 12 + 4 = 64.
  // Serial 77 is the last argument given to scSendLogin.
  nettest::PeerProcess peer("accept\n"
                            "expect 2001 64 scrambled serial=77 payload=hex:" + login + "\n"
                            "expect 3198 14 scrambled serial=0 payload=hex:" + attack + "\n"
                            "expect 3199 28 scrambled serial=0 payload=hex:" + cast + "\n"
                            "expect 3007 4 scrambled serial=0 payload=hex:78563412\n"
                            "expect 3197 14 scrambled serial=0 payload=hex:" + walk + "\n"
                            "close\n");
  ASSERT_GT(peer.port(), 0);
  ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  ASSERT_NE(Net_Connect("127.0.0.1", peer.port()), 0);
  ASSERT_TRUE(PollUntil([] { return Net_IsConnected() == 1; }));

  std::string error;
  const std::vector<std::uint8_t> image = scriptasm::Assemble(kScript, &error);
  ASSERT_FALSE(image.empty()) << error;
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<std::int32_t>(image.size())), 0);
  ASSERT_NE(Script_CallFunction(0, "scSendLogin", {1, 0, 12, 7, 0x55667788, 77}), 0);
  ASSERT_NE(Script_CallFunction(0, "scCombat"), 0);
  Script_StepAllRuns();

  // The peer's list ends with close, so the lost connection marks the end of the exchange. It does
  // not prove a match, which is why Finish is checked as well.
  ASSERT_TRUE(PollUntil([] { return Net_IsConnected() == 0; }));
  EXPECT_EQ(peer.Finish(), 0) << "the peer saw a payload other than the one laid out";
}

TEST_F(NativesMessage, RequestsWithoutAConnectionAreRefused) {
  // Nothing has connected in this test; zero and negative results both count as a refusal.
  EXPECT_LE(Native_SendPing(0x12340000, 0x5678), 0);
}

}  // namespace
