/*
 * Runs the server over real loopback sockets in the test's own thread, so nothing is accepted,
 * read or reported unless a test polls. Each poll passes its events to Record, which stores them
 * in a global list, and the tests wait by polling until Count or a similar condition holds. The
 * server is shared state: ServerTest stops any earlier one, starts its own on a free port and
 * stops it again. The server's start, stop and context swaps, the pacer and the file slots are
 * tested without that fixture.
 */
#include "client/net/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/net/message.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

struct Event {
  int id;
  int length;
  bool lost;
};
std::vector<Event> g_serverEvents;

// A new peer arrives with length 0 and a null pointer, a loss with length 0 and the disconnect
// text. The null test comes before Net_IsDisconnectText, so that call is not made for arrivals.
void Record(uint8_t* data, int length, int id) {
  g_serverEvents.push_back({id, length, length == 0 && data && Net_IsDisconnectText(data)});
}

// Messages are skipped by the length test, so Count(false) is the number of arrivals and
// Count(true) the number of losses. A negative id counts all peers.
int Count(bool lost, int id = -1) {
  int n = 0;
  for (const Event& e : g_serverEvents)
    if (e.lost == lost && e.length == 0 && (id < 0 || e.id == id)) ++n;
  return n;
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Net_StopServer();
    g_serverEvents.clear();
    // Two peers at most, on port 0. The system picks the port, which getsockname then reads back
    // for the clients.
    ASSERT_NE(Net_StartServer(2, 0, "127.0.0.1"), nullptr);
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ASSERT_EQ(getsockname(Net_GetServer()->listenSocket, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    port_ = ntohs(sa.sin_port);
  }
  void TearDown() override {
    for (int s : clients_) ::close(s);
    Net_StopServer();
  }
  int Connect() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port_));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This blocking connect can finish before the server is polled, because the kernel completes
    // it in the listen queue. Success here does not mean that the server has accepted the peer.
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    clients_.push_back(s);
    return s;
  }
  // Polls until the condition holds (the loopback delivers at its own pace).
  bool PollUntil(const std::function<bool()>& done) {
    // At most 5000 rounds with a pause of 1 ms, so a condition that never comes true fails after
    // some seconds instead of hanging.
    for (int i = 0; i < 5000; ++i) {
      EXPECT_EQ(Net_PollServer(Record), 1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // True once the client socket sees the server's end of the connection (the server polled
  // meanwhile).
  bool ClosedByServer(int s) {
    return PollUntil([s] {
      char b[64];
      ssize_t n = ::recv(s, b, sizeof b, MSG_DONTWAIT);
      // 0 is an orderly close, and an error other than "nothing to read yet" is a reset. Both
      // count, as either can follow when the server drops a peer.
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    });
  }
  int port_ = 0;
  std::vector<int> clients_;
};

TEST_F(ServerTest, TakesPeersUpToItsLimitAndRefusesTheRest) {
  Connect();
  Connect();
  ASSERT_TRUE(PollUntil([] { return Count(false) == 2; }));
  // The connect itself succeeds even with the server full; the refusal shows up as a close once
  // the server is polled.
  const int third = Connect();
  EXPECT_TRUE(ClosedByServer(third));
  EXPECT_TRUE(PollUntil([] { return Net_GetPeerCount() == 2; }));
  EXPECT_EQ(Count(false), 2);  // the refused one was never announced
  for (const Event& e : g_serverEvents) EXPECT_GT(e.id, 0);
  EXPECT_STREQ(Net_GetPeerAddressText(g_serverEvents[0].id), "127.0.0.1");
  EXPECT_STREQ(Net_GetPeerAddressText(999), "000.000.000.000");
  EXPECT_EQ(Net_GetPeerSocket(999), 0);
}

TEST_F(ServerTest, GarbageOrAVanishedPeerLosesOnlyItsOwnConnection) {
  const int a = Connect();
  const int b = Connect();
  ASSERT_TRUE(PollUntil([] { return Count(false) == 2; }));
  // Arrivals are recorded in the order of acceptance, so the first event belongs to a and the
  // second to b.
  const int idA = g_serverEvents[0].id, idB = g_serverEvents[1].id;
  // A frame header whose length is 0 is refused: that peer is dropped.
  const unsigned char garbage[16] = {0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(::send(a, garbage, sizeof garbage, 0), static_cast<ssize_t>(sizeof garbage));
  ASSERT_TRUE(PollUntil([] { return Count(true) == 1; }));
  EXPECT_EQ(Count(true, idA), 1);
  EXPECT_TRUE(ClosedByServer(a));
  EXPECT_EQ(Net_GetPeerCount(), 1);
  EXPECT_NE(Net_GetPeerSocket(idB), 0);

  // A peer that goes away is reported once and removed.
  ::close(b);
  // The socket of b was connected last and is closed already. Left in the list, its number would
  // be closed a second time by TearDown, perhaps after the third client had received it.
  clients_.pop_back();
  ASSERT_TRUE(PollUntil([] { return Count(true) == 2; }));
  EXPECT_EQ(Count(true, idB), 1);
  EXPECT_EQ(Net_GetPeerCount(), 0);
  // Room again for a new peer, which gets a new id.
  Connect();
  ASSERT_TRUE(PollUntil([] { return Count(false) == 3; }));
  EXPECT_NE(g_serverEvents.back().id, idA);
}

TEST_F(ServerTest, MessagesTravelBothWays) {
  // The connect may still be pending on return, so the client needs its own polls before it can
  // send.
  Connection* client = Net_OpenExtraConnection("127.0.0.1", port_);
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(PollUntil([] { return Count(false) == 1; }));
  const int id = g_serverEvents[0].id;
  const char text[] = "hello peer";
  // Poll the client until its connect completes, then send.
  for (int i = 0; i < 5000 && Net_PollConnection(client, 9, nullptr) == 1 && client->networkEvent &&
                  client->networkEvent->connectPending;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(Net_SendOnConnection(client, 0, 77, text, sizeof text, 1), 0);
  ASSERT_TRUE(PollUntil([] {
    for (const Event& e : g_serverEvents)
      if (e.length > 0) return true;
    return false;
  }));
  // And back: a broadcast reaches the client.
  EXPECT_EQ(Net_BroadcastMessage(78, text, sizeof text, 1), 0);
  EXPECT_EQ(Net_SendNapiText(id, 5, 1, "note"), 1);
  bool got = false;
  for (int i = 0; i < 5000 && !got; ++i) {
    // A lambda without captures is needed for a plain function pointer, so it reports through the
    // global list. The id -9 cannot collide with a peer, as those are positive.
    Net_PollConnection(client, 9, [](uint8_t*, int length, int) {
      if (length > 0) g_serverEvents.push_back({-9, length, false});
    });
    for (const Event& e : g_serverEvents) got = got || e.id == -9;
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(got);
  // Closing by request reports the loss at the next poll.
  EXPECT_EQ(Net_ClosePeer(id), 1);
  // An id that belongs to no peer answers 0 and changes nothing for the others.
  EXPECT_EQ(Net_ClosePeer(id + 100), 0);
  ASSERT_TRUE(PollUntil([] { return Count(true) == 1; }));
  Net_CloseExtraConnection(client);
}

TEST(ServerLifecycle, StopWithoutServerAndSecondStart) {
  Net_StopServer();
  EXPECT_EQ(Net_StopServer(), 1);
  EXPECT_EQ(Net_PollServer(nullptr), 1);
  EXPECT_EQ(Net_StartServer(0, 0, "127.0.0.1"), nullptr);
  ASSERT_NE(Net_StartServer(6000, 0, "127.0.0.1"), nullptr);
  // A limit of 6000 is cut to 5000, while a limit of 0 is refused outright.
  EXPECT_EQ(Net_GetServer()->peerLimit, 5000);
  EXPECT_EQ(Net_StartServer(1, 0, "127.0.0.1"), nullptr);  // one at a time
  // Another server kept in its own context.
  auto other = Net_StartServerIn(3, 0, "127.0.0.1");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->server->peerLimit, 3);
  EXPECT_EQ(Net_GetServer()->peerLimit, 5000);
  // Swapping with 0 makes the second server current, so the stop below ends the one with limit 3.
  // Swapping with 1 brings back the first, which then needs its own stop.
  Net_SwapServerContext(other.get(), 0);
  EXPECT_EQ(Net_GetServer()->peerLimit, 3);
  Net_StopServer();
  Net_SwapServerContext(other.get(), 1);
  EXPECT_EQ(Net_StopServer(), 1);
  // Net_StopServer answers 1 even when no server runs, so this line is what shows that the server
  // is gone.
  EXPECT_FALSE(Net_IsServerRunning());
}

TEST(ServerLifecycle, PeerIdsAreNeverZeroOrNegative) {
  CnapiServer s;
  // At the largest int the next id goes back to 1 instead of overflowing to a negative number,
  // which FindPeer does not match.
  s.nextPeerId = 0x7FFFFFFF;
  EXPECT_EQ(s.NextPeerId(), 0x7FFFFFFF);
  EXPECT_EQ(s.NextPeerId(), 1);
  EXPECT_EQ(s.FindPeer(0), nullptr);
  EXPECT_EQ(s.FindPeer(-4), nullptr);
}

TEST(Pacer, Steps) {
  NetPacer p;
  Net_PacerInitAt(&p, 1000);
  // The time is passed in, so the results do not depend on a clock. With 5 of 16 ms gone, 11
  // remain.
  EXPECT_EQ(Net_PacerStepAt(&p, 3, 1005), 11);
  EXPECT_EQ(Net_PacerStepAt(&p, 3, 1016), 1);
  EXPECT_EQ(Net_PacerStepAt(&p, 3, 1016), 16);
  // Far behind: steps due at once up to the limit, then the lag is dropped.
  EXPECT_EQ(Net_PacerStepAt(&p, 2, 1116), 0);
  EXPECT_EQ(Net_PacerStepAt(&p, 2, 1116), 0);
  // The limit is 2: two steps were due at once, and the third call gives up the remaining lag
  // instead of catching up further.
  EXPECT_EQ(Net_PacerStepAt(&p, 2, 1116), 1);
  EXPECT_EQ(p.lag, 0);
  EXPECT_LT(p.carry, 16);
}

TEST(FileSlots, CachedAndHandleReadsAndOrderedWrites) {
  qvtest::TempDir tmp;
  const std::string small = tmp.Write("small.bin", "0123456789").string();
  const std::string big = tmp.Write("big.bin", std::string(5000, 'b') + "END").string();
  // Files up to 100 bytes are cached whole and need no open handle. The 5003-byte file takes the
  // single handle, so opening it again in slot 2 fails until slot 1 is closed.
  Net_FileSlotsInit(3, 100, 0, 1);
  EXPECT_EQ(Net_FileSlotOpenRead(0, small.c_str()), 1);  // cached whole
  EXPECT_EQ(Net_FileSlotOpenRead(1, big.c_str()), 1);    // too big: kept open
  EXPECT_EQ(Net_FileSlotOpenRead(2, big.c_str()), 0);    // no handle left
  char out[8] = {};
  EXPECT_EQ(Net_FileSlotRead(0, out, 2, 3), 3);
  EXPECT_EQ(std::string(out, 3), "234");
  // Offset 8 plus 5 passes the 10 bytes of the file. The answer is 0, not the 2 bytes that are
  // left.
  EXPECT_EQ(Net_FileSlotRead(0, out, 8, 5), 0);  // past the end
  EXPECT_EQ(Net_FileSlotRead(1, out, 5000, 3), 3);
  EXPECT_EQ(std::string(out, 3), "END");
  EXPECT_EQ(Net_FileSlotSize(1), 5003);
  Net_FileSlotClose(1);
  const std::string made = (tmp.path() / "made.bin").string();
  EXPECT_EQ(Net_FileSlotCreate(2, made.c_str(), 6), 1);
  // The answer is the number of bytes still missing from the declared size: 6 - 3 = 3, then 0
  // after "def". Offsets must follow on from the current position, and a refused write does not
  // move it, so the position ends at 6.
  EXPECT_EQ(Net_FileSlotWrite(2, "abc", 0, 3), 3);
  EXPECT_EQ(Net_FileSlotWrite(2, "xyz", 0, 3), -1);  // not at the position
  EXPECT_EQ(Net_FileSlotWrite(2, "def", 3, 3), 0);
  EXPECT_EQ(Net_FileSlotWrite(2, "g", 6, 1), -1);    // past the size
  EXPECT_EQ(Net_FileSlotPosition(2), 6);
  EXPECT_EQ(Net_FileSlotRead(7, out, 0, 1), 0);
  Net_FileSlotsFree();
}

}  // namespace
