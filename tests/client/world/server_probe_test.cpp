// The server list's status probe against loopback sockets of its own: a port nobody listens
// on, and a listener that accepts, reads the status query and answers nothing until it closes.

#include "client/world/server_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "client/net/managed.h"
#include "client/world/hud_objects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "tools/testpeer/peer_codec.h"

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choosing.
struct Listener {
  int fd = -1;
  int port = 0;
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) close(fd);
  }
};

class ServerProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    Obj_NewDefinition(0, 0);
    ASSERT_EQ(Hud_InstallCallbackDefinitions(), 1);
    Obj_CommitBaseDefinitions();
    Net_GetConnectManager().CloseAll();
  }
  void TearDown() override {
    Net_GetConnectManager().CloseAll();
    Obj_FreePool();
  }
  // Starts a probe and answers its handle.
  ObjectHandle Start(std::int32_t serverId, std::int32_t index, int port) {
    if (!World_StartServerProbe(serverId, index, "127.0.0.1", port)) return 0;
    return Hud_GetHandle(FindProbe());
  }
  static SceneObject* FindProbe() {
    for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
      SceneObject* o = Obj_GetSlot(i);
      if (o != nullptr && (o->stateFlags & kObjLive) && o->callback == &World_ServerProbeProcess) return o;
    }
    return nullptr;
  }
  // One frame of the probe; false once it is gone.
  static bool Frame(ObjectHandle probe) {
    SceneObject* o = Hud_FromHandle(probe);
    if (o == nullptr) return false;
    World_ServerProbeProcess(o, 0);
    return Hud_FromHandle(probe) != nullptr;
  }
};

TEST_F(ServerProbe, NothingStartsWithoutIdPortOrHost) {
  EXPECT_EQ(World_StartServerProbe(0, 1, "127.0.0.1", 8000), 0);
  EXPECT_EQ(World_StartServerProbe(1, 1, "127.0.0.1", 0), 0);
  EXPECT_EQ(World_StartServerProbe(1, 1, "", 8000), 0);
  EXPECT_EQ(World_StartServerProbe(1, 1, nullptr, 8000), 0);
  EXPECT_EQ(FindProbe(), nullptr);
}

TEST_F(ServerProbe, AHostThatNeverAcceptsIsGivenUpAfterSixHundredFrames) {
  int port = 0;
  {
    Listener gone;  // a port that was free a moment ago and has no listener now
    port = gone.port;
  }
  ASSERT_NE(port, 0);
  const ObjectHandle probe = Start(7, 0, port);
  ASSERT_NE(probe, 0u);
  ASSERT_TRUE(Frame(probe));  // the first frame opens the connection
  int frames = 0;
  while (Frame(probe) && frames < 1000) ++frames;
  EXPECT_EQ(frames, kServerProbeGiveUpFrames - 1);
  EXPECT_EQ(Net_GetConnectManager().Count(), 0u);
}

TEST_F(ServerProbe, AServerThatNeverAnswersKeepsItsProbeUntilItCloses) {
  Listener server;
  ASSERT_NE(server.port, 0);
  const ObjectHandle probe = Start(0x12345, 3, server.port);
  ASSERT_NE(probe, 0u);
  // The probe connects and sends its query; the server reads one frame.
  ASSERT_TRUE(Frame(probe));
  pollfd p{server.fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  const int peer = accept(server.fd, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  testpeer::FrameReader reader;
  std::optional<testpeer::Bytes> frame;
  std::string error;
  for (int i = 0; i < 100000 && !frame; ++i) {
    ASSERT_TRUE(Frame(probe));
    pollfd r{peer, POLLIN, 0};
    if (poll(&r, 1, 1) == 1) {
      std::uint8_t buf[256];
      const ssize_t n = read(peer, buf, sizeof buf);
      ASSERT_GT(n, 0);
      reader.Append(buf, static_cast<size_t>(n));
      frame = reader.Next(&error);
    }
  }
  ASSERT_TRUE(frame.has_value()) << error;
  const std::optional<testpeer::Message> m = testpeer::DecodeMessage(*frame, &error);
  ASSERT_TRUE(m.has_value()) << error;
  EXPECT_EQ(m->code, 7);
  ASSERT_EQ(m->payload.size(), sizeof(MsgServerStatusQuery));
  MsgServerStatusQuery q;
  std::memcpy(&q, m->payload.data(), sizeof q);
  EXPECT_EQ(static_cast<int>(q.serverId), 0x2345);  // the low 16 bits only
  EXPECT_EQ(static_cast<int>(q.index), 3);
  // No answer: the probe keeps waiting well past the give-up count of a connect.
  for (int i = 0; i < 2 * kServerProbeGiveUpFrames; ++i) ASSERT_TRUE(Frame(probe)) << "frame " << i;
  EXPECT_EQ(Net_GetConnectManager().Count(), 1u);
  // The server closes: the probe closes its end and removes itself.
  close(peer);
  int frames = 0;
  while (Frame(probe) && frames < 1000000) ++frames;
  EXPECT_EQ(Hud_FromHandle(probe), nullptr);
  EXPECT_EQ(Net_GetConnectManager().Count(), 0u);
}

}  // namespace
