// The presence and movement messages and the world requests over loopback against the test
// peer's game server: after the player's first frame (3003) the server brings two characters
// into view, walks one, takes the other out and sends two world-entry records; the world
// table follows, the first record is kept and the second ignored. Then the player's move and
// a soldier's move and cast go to the server, which records them byte for byte, and the
// server's answer takes the soldier out of view, which the client acknowledges with 3113.

#include <gtest/gtest.h>

#include "client/world/character_motion.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/net/dispatch.h"
#include "client/net/managed.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/world/hud_objects.h"
#include "tests/client/world/world_fixture.h"
#include "tests/client/world/own_soldiers.h"
#include "tests/support/login_server_thread.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/login_server.h"

namespace {

using namespace worldtest;
using qvtest::PollUntil;

using ServerThread = qvtest::LoginServerThread;

class PresenceLoopback : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Msg_SetRequestSendHook(nullptr);  // the requests go over the wire here
    Net_Startup();
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    ASSERT_EQ(Net_RegisterAllHandlers(), 1);
  }
  void TearDown() override {
    Net_Disconnect();
    Net_GetConnectManager().CloseAll();
    if (SceneObject* l = Net_GetLostBox()) Hud_DestroyObject(l);
    Net_ResetSessionBoxes();
    Net_FreeTables();
    WorldFixture::TearDown();
  }
};

template <typename T>
std::string Hex(const T& value) {
  std::string out;
  char h[3];
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  for (std::size_t i = 0; i < sizeof value; ++i) {
    std::snprintf(h, sizeof h, "%02x", p[i]);
    out += h;
  }
  return out;
}

bool HasLine(const std::vector<std::string>& t, const std::string& part) {
  for (const std::string& l : t)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

constexpr std::int32_t kWalker = kMonster;
constexpr std::int32_t kLeaver = kOtherPlayer;

const char kScenario[] =
    "world-in 3003 100000001:3200:2560 5000:3328:2560:3:2 7200005:1920:1280\n"
    "world-walk 3003 100000001 3200 2560 3456 2560 100 0\n"
    "world-out 3003 5000\n"
    "world-entry 3003 21 640 480 10.0.0.1 7000\n"
    "world-entry 3003 22 64 64 10.0.0.2 7001\n"
    "world-out 3196 100000001,7200005\n";

TEST_F(PresenceLoopback, CharactersFollowTheServerAndRequestsGoOutByteForByte) {
  ServerThread server(kScenario);
  ASSERT_NE(server.port(), 0);
  ASSERT_NE(Net_Connect("127.0.0.1", server.port()), 0);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] { return Net_IsConnected() == 1; }));

  // The player's first frame in the map.
  const std::int32_t ownId = kPlayerId;
  ASSERT_NE(Net_SendMessage(0, 0, 3003, &ownId, 4, 0), 0);
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [] {
    return World_FindCharacterObject(kWalker) != nullptr && World_FindCharacterObject(kLeaver) == nullptr &&
           App_TestStateFlags(client_state::kInWorld) != 0 && World_GetCharacterFields(World_FindCharacterObject(kWalker))->legTargetX != 3200;
  })) << "the world did not follow the server";
  // Both records entered; one left again; the player and the soldier stay.
  EXPECT_EQ(World_GetCharacterTableCount(), 3);
  // The walker's footprint moved with it.
  SceneObject* walker = World_FindCharacterObject(kWalker);
  EXPECT_NE(Cell(walker->x / 64, walker->y / 64) & path::kFootprints, 0u);

  // The player's move: a straight walk of one point.
  ASSERT_EQ(Msg_RequestMove(50 * 64 + 7, 40 * 64 + 9), 1);
  MsgWalk walk{};
  walk.id = kPlayerId;
  walk.count = 2;
  walk.startX = walk.startY = 40 * 64;
  walk.points[0] = {50 * 64, 40 * 64 + 32};
  // A soldier's move (width 1) and cast.
  SceneObject* soldier = World_FindCharacterObject(kSoldier);
  ASSERT_NE(soldier, nullptr);
  Msg_RequestUnitMove(soldier, 34 * 64, 20 * 64);
  MsgWalk unitWalk{};
  unitWalk.id = kSoldier;
  unitWalk.count = 2;
  unitWalk.startX = 1920;
  unitWalk.startY = 1280;
  unitWalk.points[0] = {34 * 64, 20 * 64 + 32};
  MagicRecord magic;
  magic.code = 33;
  magic.type = 1;
  Tbl_PutMagicRecord(magic);
  ASSERT_EQ(Msg_RequestUnitCast(soldier, 33, 2, kWalker, 100, 200), 1);
  worldtest::GiveOwnSoldier(0, kSoldier);

  // The server answers the cast by taking the walker out; by then every earlier push, the
  // second world-entry record among them, has been handled.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] {
    return World_FindCharacterObject(kWalker) == nullptr && World_FindCharacterObject(kSoldier) == nullptr;
  }));
  MsgChangeMap kept;
  std::memcpy(&kept, World_GetEntryRecord(), sizeof kept);
  EXPECT_EQ(kept.map, 21u);  // the record is kept once: the second one changed nothing
  EXPECT_STREQ(kept.address, "10.0.0.1");
  EXPECT_EQ(kept.port, 7000u);

  const std::vector<std::string> t = server.Transcript();
  EXPECT_TRUE(HasLine(t, "recv 1 3197 serial=0 len=56 bytes=" + Hex(walk))) << testing::PrintToString(t);
  EXPECT_TRUE(HasLine(t, "recv 1 3194 serial=0 len=56 bytes=" + Hex(unitWalk)));
  // The cast carries the tick count: compare all but its last four bytes.
  MsgNpcCast cast{kSoldier, 33, 2, 0, kWalker, 100, 200, 0};
  const std::string castHex = Hex(cast);
  EXPECT_TRUE(HasLine(t, "recv 1 3196 serial=0 len=28 bytes=" + castHex.substr(0, castHex.size() - 8)));
  // The own soldier that left is acknowledged.
  ASSERT_TRUE(PollUntil(Net_PollGameServer, [&] { return HasLine(server.Transcript(), " 3113 "); }));
  EXPECT_TRUE(HasLine(server.Transcript(), "recv 1 3113 serial=0 len=8 bytes=" + Hex(MsgObjectOutAck{kSoldier, 1})));
}

}  // namespace
