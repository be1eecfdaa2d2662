// The probe's sample road: once Settle returns, the server has taken the connection and
// logged every message sent to it before the call, so a probe's wait runs its next frame
// without letting wall time pass; and a road with nothing timed to come says so.

#include "tools/ui_probe/road_peer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace {

// A client socket connected to the road on 127.0.0.1; -1 when it cannot connect.
int ConnectToRoad(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<std::uint16_t>(port));
  if (s >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return s;
  if (s >= 0) ::close(s);
  return -1;
}

TEST(RoadPeerSettle, TheServerHasHandledWhatWasSentBeforeTheCall) {
  uiprobe::RoadPeer road;
  ASSERT_NE(road.port(), 0);
  ASSERT_TRUE(road.Serving());
  const int s = ConnectToRoad(road.port());
  ASSERT_GE(s, 0);
  EXPECT_FALSE(road.Settle()) << "nothing timed is to come on a fresh connection";
  EXPECT_TRUE(road.Saw({" accept "}));

  for (std::uint16_t sequence = 1; sequence <= 3; ++sequence) {
    testpeer::Message m;
    m.code = 7;
    m.serial = sequence;
    const testpeer::Bytes frame = testpeer::EncodeFrame(testpeer::EncodeMessage(m), sequence);
    ASSERT_EQ(::send(s, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    road.Settle();
    EXPECT_EQ(road.Count({" recv ", " 7 "}), sequence) << "message " << sequence;
  }
  ::close(s);

  road.Stop();
  EXPECT_FALSE(road.Serving());
  EXPECT_FALSE(road.Settle()) << "a stopped road answers at once";
}

}  // namespace
