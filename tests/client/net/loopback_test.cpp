// The client's network code against the test peer program over 127.0.0.1.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "client/net/dispatch.h"
#include "client/net/frame.h"
#include "client/net/message.h"
#include "client/net/socket.h"
#include "tests/client/net/peer_process.h"
#include "tools/testpeer/peer.h"

namespace {

using testpeer::Bytes;

// The peer scripts spell this number out as 700, so a change here must be made there too.
constexpr int kCode = 700;

struct Got {
  int code;
  uint32_t serial;
  Bytes payload;
  // Tells how the message travelled; the payload beside it is already unpacked.
  bool packed;
};
std::vector<Got> g_got;
int g_connects = 0;
int g_losses = 0;
// Makes OnMessage close the connection from inside the poll that called it.
bool g_closeOnMessage = false;

int OnStatus(const uint8_t* data, int, int, const MessageHeader*) {
  // Null data reports a connect. Anything else must be the disconnect text and counts as a loss.
  if (data == nullptr) {
    ++g_connects;
  } else {
    EXPECT_TRUE(Net_IsDisconnectText(data));
    ++g_losses;
  }
  return 0;
}

int OnMessage(const uint8_t* payload, int length, int, const MessageHeader* h) {
  g_got.push_back({h->code, h->serial, Bytes(payload, payload + length), h->packedLength != 0});
  // Handlers may read two zero bytes past the payload, also for messages that came over a real
  // socket.
  EXPECT_EQ(payload[length], 0);
  EXPECT_EQ(payload[length + 1], 0);
  // Comes after the payload has been copied and checked, so nothing is read from it once the
  // connection is closed.
  if (g_closeOnMessage) Net_CloseDefaultConnection();
  return 0;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }
// A fixed seed gives the same bytes on every run. The top byte of x is used because the low bits
// of such a generator repeat after short periods.
Bytes Noise(size_t n) {
  Bytes b(n);
  uint32_t x = 12345;
  for (auto& v : b) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(x >> 24);
  }
  return b;
}
// The peer's "bytes:N" payload.
Bytes PeerBytes(size_t n) {
  Bytes b;
  testpeer::MakePayload("bytes:" + std::to_string(n), {}, &b);
  return b;
}

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    Net_Startup();
    // The tables must exist before the handlers below are registered.
    Net_Init(5000, 2);
    Net_AllocReplySlots();
    Net_SetCompressionMode(1);
    ASSERT_EQ(Net_RegisterHandler(0, OnStatus, 1), 1);
    ASSERT_EQ(Net_RegisterHandler(kCode, OnMessage, 1), 1);
    ASSERT_EQ(Net_RegisterHandler(2003, kNetReplySlot, 1), 1);
    g_got.clear();
    g_connects = g_losses = 0;
    g_closeOnMessage = false;
    Net_TakeLastError();
  }
  void TearDown() override {
    // Many tests have closed the connection by now; this covers those that left early at a failed
    // ASSERT.
    Net_CloseDefaultConnection();
    Net_FreeTables();
  }
  // Polls until `done` or the peer's time is clearly over (real time; nothing is asserted on it).
  bool PollUntil(const std::function<bool()>& done, int limitMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // The condition is tested before the first poll, so messages that came in during Connect count
    // too. Most conditions also stop at a loss, which saves waiting out the limit when a test
    // fails.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Looked up afresh on each pass, because a loss or a handler may have removed the connection
      // during the last poll.
      if (Net_GetDefaultConnection()) Net_PollDefaultDispatch(nullptr);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  bool Connect(const nettest::PeerProcess& peer) {
    if (peer.port() == 0) return false;
    if (!Net_OpenDefaultConnection("127.0.0.1", peer.port())) return false;
    // Opening only starts the connect; its outcome arrives as a status event during a poll. A loss
    // ends the wait as well, and the second test turns it into false.
    return PollUntil([] { return g_connects == 1 || g_losses > 0; }) && g_connects == 1;
  }
  int Send(const Bytes& payload, int flags, uint32_t serial = 0) {
    return Net_SendMessage(0, serial, kCode, payload.data(), static_cast<int>(payload.size()), flags);
  }
};

TEST_F(Loopback, MessagesBothWaysScrambledAndPackedAtTheLimits) {
  nettest::PeerProcess peer(
      "expect 700 20 scrambled\n send 700 last same\n"
      "expect 700 21 packed\n send 700 last same packed\n"
      "expect 700 29988 scrambled\n send 700 last same\n"
      "expect 700 29988 packed\n send 700 last same packed\n"
      "expect 700 1000 scrambled\n send 700 last same\n"
      "expect 700 0\n send 700 last empty\n"
      "send 700 5 bytes:29988\n"
      "wait-close\n");
  ASSERT_TRUE(Connect(peer));
  const Bytes noise = Noise(29988);
  // The flag only permits packing. 20 bytes still travel plain and 21 are packed, which the
  // script's first two expect lines check on the peer's side.
  EXPECT_EQ(Send(Zeros(20), kSendMayPack, 1), 1);
  EXPECT_EQ(Send(Zeros(21), kSendMayPack, 2), 1);
  EXPECT_EQ(Send(noise, 0, 3), 1);
  // The largest payload: 29988 bytes and the 12-byte message header make 30000, and the frame
  // tests reject a length of 30001.
  EXPECT_EQ(Send(Zeros(29988), kSendMayPack | kSendNow, 4), 1);
  EXPECT_EQ(Send(Zeros(1000), 0, 5), 1);
  EXPECT_EQ(Send({}, 0, 6), 1);
  EXPECT_EQ(Send(Zeros(29989), kSendMayPack, 7), 0);  // one over: refused, nothing sent
  // Six answers to the six accepted messages, then one message the peer sends on its own.
  ASSERT_TRUE(PollUntil([] { return g_got.size() >= 7 || g_losses > 0; }));
  ASSERT_EQ(g_got.size(), 7u);
  // One row per message in order of arrival. Answers carry the serial of the message they answer,
  // and the last row has the 5 written in the script.
  const struct {
    size_t size;
    bool packed;
    uint32_t serial;
  } want[] = {{20, false, 1}, {21, true, 2}, {29988, false, 3}, {29988, true, 4}, {1000, false, 5}, {0, false, 6},
              {29988, false, 5}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(g_got[i].payload.size(), want[i].size) << i;
    EXPECT_EQ(g_got[i].packed, want[i].packed) << i;
    EXPECT_EQ(g_got[i].serial, want[i].serial) << i;
  }
  EXPECT_EQ(g_got[2].payload, noise);
  EXPECT_EQ(g_got[3].payload, Zeros(29988));
  EXPECT_EQ(g_got[6].payload, PeerBytes(29988));
  // The script ends with wait-close, so the client closes first and then collects the peer's
  // result.
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
  // Closing from this side, outside a poll, does not count as a loss.
  EXPECT_EQ(g_losses, 0);
}

TEST_F(Loopback, OneOverTheLimitFromThePeerEndsTheConnection) {
  // With the 12-byte header this makes a frame length of 30001. The sleep keeps the peer's end
  // open, so that the bad frame and not a close is what ends the connection.
  nettest::PeerProcess peer("send 700 1 bytes:29989\n sleep 200\n");
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return g_losses > 0; }));
  EXPECT_EQ(Net_TakeLastError(), kNetErrBadFrame);
  EXPECT_EQ(g_losses, 1);
  EXPECT_TRUE(g_got.empty());
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, ReplySlotTakesOnlyItsSerial) {
  nettest::PeerProcess peer(
      "expect 2003 4\n send 2003 999 text:wrong\n reply 2003 text:right\n wait-close\n");
  ASSERT_TRUE(Connect(peer));
  const uint32_t serial = Net_NextSerial();
  // The slot is armed before the request goes out, since a reply to an unarmed slot is dropped.
  Net_ExpectReply(0, 2003, serial, 1);
  ASSERT_EQ(Net_SendMessage(0, serial, 2003, "ping", 4, 0), 1);
  const uint8_t* data = nullptr;
  int length = 0;
  // The answer with serial 999 arrives first and must not fill the slot, so the poll keeps giving
  // 0 until the right one is in.
  ASSERT_TRUE(PollUntil([&] { return Net_PollReply(0, 2003, &data, &length, 30) == 1 || g_losses > 0; }));
  EXPECT_EQ(Bytes(data, data + length), (Bytes{'r', 'i', 'g', 'h', 't'}));
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, SequenceWrapsBothWays) {
  nettest::PeerProcess peer(
      "seq 65534\n echo 4\n wait-close\n");
  ASSERT_TRUE(Connect(peer));
  // Both sides must start from the same number or the first frame would be refused, so this
  // matches the script's seq 65534.
  Net_SetFrameSequences(nullptr, 65534);
  for (uint32_t i = 1; i <= 4; ++i) ASSERT_EQ(Send(Bytes(8, static_cast<uint8_t>(i)), 0, i), 1);
  ASSERT_TRUE(PollUntil([] { return g_got.size() >= 4 || g_losses > 0; }));
  ASSERT_EQ(g_got.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(g_got[i].serial, i + 1);
  // The four frames are numbered 65534, 65535, 0 and 1, which leaves 2 as the next in either
  // direction.
  EXPECT_EQ(Net_GetDefaultConnection()->receiveSequence, 2);
  EXPECT_EQ(Net_GetDefaultConnection()->sendSequence, 2);
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

struct BadStream {
  const char* name;
  const char* script;
  // How many messages must reach the handler before the bad frame ends the connection.
  size_t goodBefore;
};

class LoopbackBadFrames : public Loopback, public ::testing::WithParamInterface<BadStream> {};

TEST_P(LoopbackBadFrames, EndTheConnectionWithOneLoss) {
  nettest::PeerProcess peer(GetParam().script);
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return g_losses > 0; }));
  EXPECT_EQ(Net_TakeLastError(), kNetErrBadFrame);
  EXPECT_EQ(g_losses, 1);
  EXPECT_EQ(g_got.size(), GetParam().goodBefore);
  EXPECT_EQ(peer.Finish(), 0);
}

// In the first two scripts a pause separates the good message from the bad frame, giving the
// client time to hand out the good one, hence 1 in the last column.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopbackBadFrames,
    ::testing::Values(
        BadStream{"DuplicateSequence", "send 700 1 text:a\n sleep 100\n seq 1\n send 700 2 text:b\n sleep 200\n", 1},
        BadStream{"BadChecksum", "send 700 1 text:a\n sleep 100\n frame bytes:40 badsum\n sleep 200\n", 1},
        BadStream{"LengthZero", "frame bytes:40 len=0\n sleep 200\n", 0},
        BadStream{"Length30001", "frame bytes:40 len=30001\n sleep 200\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame header takes 6 bytes and the message header 12, so the payload starts at byte 18. The
// splits at 3, 6, 7 and 17 all come before it.
TEST_F(Loopback, SplitHeadersAcrossReads) {
  nettest::PeerProcess peer(
      "split 700 1 text:hello 3\n split 700 2 text:hello 6\n split 700 3 text:hello 7\n"
      "split 700 4 text:hello 17\n wait-close\n");
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return g_got.size() >= 4 || g_losses > 0; }));
  ASSERT_EQ(g_got.size(), 4u);
  for (const Got& g : g_got) EXPECT_EQ(g.payload, (Bytes{'h', 'e', 'l', 'l', 'o'}));
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

// These frames are sound and only the messages inside them are wrong, so each is dropped alone,
// whereas a bad frame ends the connection.
TEST_F(Loopback, MalformedMessagesAreDroppedAndTheConnectionStays) {
  nettest::PeerProcess peer(
      "bad 700 1 zeros:10 cut=5\n"             // shorter than its header
      "bad 700 2 zeros:10 cut=11\n"
      "bad 700 3 zeros:500 forcepack len=600\n" // packed payload says more than it holds
      "bad 700 4 zeros:500 forcepack len=100\n" // ... and less
      "bad 700 5 zeros:500 forcepack len=0\n"
      "bad 700 6 zeros:500 forcepack plen=7\n"
      "bad 700 7 zeros:10 len=9\n"
      "bad 700 8 zeros:10 badsum\n"
      "bad 4999 9 zeros:500 forcepack\n"        // packed for an unregistered code
      "bad 5000 10 zeros:10\n"
      "send 700 11 text:ok\n"
      "wait-close\n");
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return !g_got.empty() || g_losses > 0; }));
  ASSERT_EQ(g_got.size(), 1u);
  // Messages are handed out in order, so serial 11 as the first to arrive shows that the ten
  // before it were dropped.
  EXPECT_EQ(g_got[0].serial, 11u);
  EXPECT_EQ(g_losses, 0);
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, RefusedConnectReportsTheLoss) {
  // A port that was just free: nothing listens there.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in sa is still 0, which makes the system pick a free one; getsockname then reads it
  // back.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  socklen_t len = sizeof sa;
  getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
  ::close(s);
  // Opening succeeds even though nothing listens, because the refusal becomes known only during a
  // later poll.
  ASSERT_NE(Net_OpenDefaultConnection("127.0.0.1", ntohs(sa.sin_port)), nullptr);
  ASSERT_TRUE(PollUntil([] { return g_losses > 0 || g_connects > 0; }));
  EXPECT_EQ(g_connects, 0);
  EXPECT_EQ(g_losses, 1);
  EXPECT_EQ(Net_TakeLastError(), wsa::kConnectionRefused);
}

TEST_F(Loopback, OpeningTwiceAndBadHosts) {
  nettest::PeerProcess peer("wait-close\n");
  Connection* first = Net_OpenDefaultConnection("127.0.0.1", peer.port());
  ASSERT_NE(first, nullptr);
  // A second open returns null and leaves the first connection in place.
  EXPECT_EQ(Net_OpenDefaultConnection("127.0.0.1", peer.port()), nullptr);
  EXPECT_EQ(Net_GetDefaultConnection(), first);
  EXPECT_EQ(Net_OpenSocket(first, "127.0.0.1", peer.port()), 0);
  EXPECT_EQ(Net_TakeLastError(), kNetErrHasSocket);
  // Names ending in .invalid are reserved and never resolve. The failure must leave the default
  // connection alone, as checked below.
  Connection* extra = Net_OpenExtraConnection("no.such.host.invalid", 1);
  EXPECT_EQ(extra, nullptr);
  EXPECT_EQ(Net_TakeLastError(), kNetErrResolve);
  EXPECT_EQ(Net_GetDefaultConnection(), first);
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, HandlerClosingTheConnectionMidPollGivesOneLoss) {
  nettest::PeerProcess peer("flood 5 700 10\n wait-close\n");
  g_closeOnMessage = true;  // the frames may come in the same poll as the connect
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return g_losses > 0; }));
  EXPECT_EQ(g_got.size(), 1u);  // the rest of that read is not handed out
  // A close made inside a handler is reported as one loss by the running poll, unlike a close made
  // between polls.
  EXPECT_EQ(g_losses, 1);
  EXPECT_EQ(Net_GetDefaultConnection(), nullptr);
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, PeerCloseAndIdlePoll) {
  nettest::PeerProcess peer("send 700 1 text:x\n sleep 500\n close\n");
  ASSERT_TRUE(Connect(peer));
  ASSERT_TRUE(PollUntil([] { return !g_got.empty(); }));
  // Nothing pending: 1 and no calls.
  const size_t before = g_got.size();
  // The peer sleeps between its message and its close, so this poll falls in a quiet stretch.
  EXPECT_EQ(Net_PollDefaultDispatch(nullptr), 1);
  EXPECT_EQ(g_got.size(), before);
  ASSERT_TRUE(PollUntil([] { return g_losses > 0; }));
  EXPECT_EQ(g_losses, 1);
  EXPECT_EQ(Net_TakeLastError(), kNetErrPeerClosed);
  EXPECT_EQ(peer.Finish(), 0);
}

TEST_F(Loopback, FloodIsFullyDispatched) {
  nettest::PeerProcess peer("flood 10000 700 64\n wait-close\n");
  ASSERT_TRUE(Connect(peer));
  int polls = 0;
  ASSERT_TRUE(PollUntil([&] {
    ++polls;
    return g_got.size() >= 10000 || g_losses > 0;
  }));
  ASSERT_EQ(g_got.size(), 10000u);
  // The serials count up from 1, so 10000 messages with 10000 as the last serial fit a flood
  // without gaps.
  EXPECT_EQ(g_got.back().serial, 10000u);
  EXPECT_EQ(g_got[0].payload, PeerBytes(64));
  Net_CloseDefaultConnection();
  EXPECT_EQ(peer.Finish(), 0);
}

}  // namespace
