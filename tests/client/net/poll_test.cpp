// The poll of one connection over a socket pair: hand-out, losses and the server-side
// connection options.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "client/net/frame.h"
#include "client/net/socket.h"
#include "tools/testpeer/peer_codec.h"

namespace {

using testpeer::Bytes;

// The poll callback has no parameter for test data, so events collect in this global log, which
// SetUp empties.
std::vector<std::string> g_events;

// Length and pointer together tell three events apart: a positive length is a message, length 0
// with a null pointer is a finished connect, and length 0 with text is a loss. A message "f0" on
// id 3 is logged as "msg:f0@3".
void Callback(uint8_t* data, int length, int id) {
  if (length > 0) {
    g_events.push_back("msg:" + std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length)) + "@" +
                       std::to_string(id));
    // The receiver may read a message as text, because two zero bytes follow its counted length.
    EXPECT_EQ(data[length], 0);
    EXPECT_EQ(data[length + 1], 0);
  } else if (data == nullptr) {
    g_events.push_back("connected");
  } else {
    EXPECT_TRUE(Net_IsDisconnectText(data));
    g_events.push_back("lost");
  }
}

bool g_stopOnMessage = false;
// Records first and asks for the stop second, so the message that caused the stop is still in the
// log.
void StoppingCallback(uint8_t* data, int length, int id) {
  Callback(data, length, id);
  if (length > 0 && g_stopOnMessage) Net_RequestStop();
}

class PollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both ends are non-blocking, so a poll or read with nothing waiting returns at once and
    // cannot hang the test.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv_), 0);
    c_ = std::make_unique<Connection>();
    Net_InitConnection(c_.get());
    c_->socket = sv_[0];
    g_events.clear();
    g_stopOnMessage = false;
    // Both values outlive a connection; taking them here discards what an earlier test may have
    // left.
    Net_TakeLastError();
    Net_TakeCloseReason();
  }
  void TearDown() override {
    Net_CloseConnection(c_.get());
    // A test that closes the peer end itself sets it to -1. Otherwise this would close a
    // descriptor number that may already belong to something else.
    if (sv_[1] >= 0) close(sv_[1]);
    // The limits are not part of the connection, so they must be put back for the next test.
    Net_SetDeliveryLimits(1, 100);
  }
  // Sequence numbers start at 1 and rise by one per frame. The frames go out in a single write, so
  // one poll can find them all waiting.
  void SendFrames(int count, uint16_t firstSequence = 1) {
    Bytes stream;
    for (int i = 0; i < count; ++i) {
      const std::string text = "f" + std::to_string(i);
      Bytes f = testpeer::EncodeFrame(Bytes(text.begin(), text.end()), static_cast<uint16_t>(firstSequence + i));
      stream.insert(stream.end(), f.begin(), f.end());
    }
    ASSERT_EQ(write(sv_[1], stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
  }
  int sv_[2] = {-1, -1};
  std::unique_ptr<Connection> c_;
};

TEST_F(PollTest, IdlePollAnswersOneAndCallsNothing) {
  EXPECT_EQ(Net_PollConnection(c_.get(), 3, Callback), 1);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(Net_PollConnection(nullptr, 3, Callback), 0);
}

TEST_F(PollTest, HandsOutEveryFrameOfARead) {
  SendFrames(3);
  EXPECT_EQ(Net_PollConnection(c_.get(), 3, Callback), 1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"msg:f0@3", "msg:f1@3", "msg:f2@3"}));
  EXPECT_EQ(c_->receivedCount, 0);
}

TEST_F(PollTest, PeerCloseGivesOneLoss) {
  close(sv_[1]);
  sv_[1] = -1;
  EXPECT_EQ(Net_PollConnection(c_.get(), 0, Callback), 0);
  EXPECT_EQ(g_events, (std::vector<std::string>{"lost"}));
  EXPECT_EQ(Net_TakeLastError(), kNetErrPeerClosed);
  // The loss does not clear the socket field; closing it is left to whoever owns the connection.
  EXPECT_EQ(Net_GetPolledSocket(), c_->socket);
}

TEST_F(PollTest, DeferredDeliveryHandsOutAFixedNumberPerPoll) {
  Net_SetConnectionOptions(c_.get(), kConnDeferredDelivery);
  // With two per poll, five frames leave as 2, 2 and 1. The first poll only reads and queues, so
  // four polls are needed in all.
  Net_SetDeliveryLimits(2, 100);
  SendFrames(5);
  EXPECT_EQ(Net_PollConnection(c_.get(), 1, Callback), 1);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(c_->receivedCount, 5);
  EXPECT_EQ(Net_PollConnection(c_.get(), 1, Callback), 1);
  EXPECT_EQ(g_events.size(), 2u);
  Net_PollConnection(c_.get(), 1, Callback);
  Net_PollConnection(c_.get(), 1, Callback);
  EXPECT_EQ(g_events, (std::vector<std::string>{"msg:f0@1", "msg:f1@1", "msg:f2@1", "msg:f3@1", "msg:f4@1"}));
}

TEST_F(PollTest, OverloadOptionsCloseWithTheirReason) {
  struct Case {
    const char* name;
    uint16_t options;
    int frames;
    bool badFrame;
    int reason;
  } cases[] = {
      {"flood", kConnCloseOnOverload, 100, false, kCloseFlood},
      {"receive error", kConnCloseOnOverload, 1, true, kCloseReceiveError},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each row needs an untouched connection and socket pair. The fixture has already run SetUp
    // once, so the first pass releases that pair before making another.
    TearDown();
    SetUp();
    Net_SetConnectionOptions(c_.get(), k.options);
    SendFrames(k.frames);
    if (k.badFrame) {
      testpeer::FrameOptions o;
      o.badChecksum = true;
      // The bad frame carries the next sequence number, 2 after one good frame, so its checksum is
      // the only thing wrong with it.
      Bytes f = testpeer::EncodeFrame({1, 2}, static_cast<uint16_t>(k.frames + 1), o);
      ASSERT_EQ(write(sv_[1], f.data(), f.size()), static_cast<ssize_t>(f.size()));
    }
    EXPECT_EQ(Net_PollConnection(c_.get(), 0, Callback), -1);
    EXPECT_EQ(Net_TakeCloseReason(), k.reason);
    // Only the last event is checked, since messages may be handed out before the connection is
    // given up.
    EXPECT_EQ(g_events.back(), "lost");
    EXPECT_EQ(c_->receiveHead, nullptr);
    EXPECT_EQ(c_->receivedCount, 0);
    EXPECT_GE(c_->socket, 0);  // the owner closes it
  }
}

TEST_F(PollTest, TooManyQueuedFramesClose) {
  Net_SetConnectionOptions(c_.get(), kConnCloseOnOverload | kConnDeferredDelivery);
  // The queue limit is 3. The first poll takes in all five frames and still answers 1; the next
  // one finds 5 queued and closes.
  Net_SetDeliveryLimits(1, 3);
  SendFrames(5);
  EXPECT_EQ(Net_PollConnection(c_.get(), 0, Callback), 1);  // read, kept
  EXPECT_EQ(Net_PollConnection(c_.get(), 0, Callback), -1);
  EXPECT_EQ(Net_TakeCloseReason(), kCloseTooManyQueued);
}

TEST_F(PollTest, StopRequestedByTheCallback) {
  g_stopOnMessage = true;
  SendFrames(3);
  EXPECT_EQ(Net_PollConnection(c_.get(), 0, StoppingCallback), -1);
  EXPECT_EQ(Net_TakeCloseReason(), kCloseStopRequested);
  // The stop takes effect between frames: f1 and f2 had arrived but are not handed out.
  EXPECT_EQ(g_events, (std::vector<std::string>{"msg:f0@0", "lost"}));
}

TEST_F(PollTest, BlockedSendPastItsDeadlineFails) {
  Net_SetConnectionOptions(c_.get(), kConnSendDeadline);
  int small = 4096;
  // A small send buffer makes the socket refuse data after few rounds.
  setsockopt(sv_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  // Fill the pipe until the socket refuses more.
  int result = 1;
  for (int i = 0; i < 1000 && result > 0; ++i) {
    // Marks the buffer full again without filling it; only the amount matters here, not the
    // content.
    c_->sendFill = kNetBufferSize;
    result = Net_SendBuffered(c_.get(), 100);
  }
  ASSERT_EQ(result, 0);
  // The blocked call at time 100 sets the deadline to 110. That moment still counts as in time, so
  // the call at 110 answers 0 and only 111 fails.
  EXPECT_EQ(c_->sendDeadline, 110);
  EXPECT_EQ(Net_SendBuffered(c_.get(), 110), 0);
  EXPECT_EQ(Net_SendBuffered(c_.get(), 111), -1);
  EXPECT_EQ(Net_TakeLastError(), kNetErrSendDeadline);
  EXPECT_EQ(Net_TakeCloseReason(), kCloseSendDeadline);
}

TEST_F(PollTest, BytesTheSocketDidNotTakeGoOutNextInOrder) {
  int small = 4096;
  setsockopt(sv_[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  setsockopt(sv_[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  Bytes sent(kNetBufferSize);
  // Multiplying by 7 alone would repeat every 256 bytes and hide a lost block of that size. The
  // second term shifts the pattern: index 0 gives 0, index 256 gives 1.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::memcpy(c_->sendBuffer, sent.data(), sent.size());
  c_->sendFill = kNetBufferSize;
  Bytes received;
  int partial = 0;
  // The peer reads whatever arrived between sends, as a slow reader would.
  for (int round = 0; round < 100000 && received.size() < sent.size(); ++round) {
    // Read before the call, which lowers sendFill by what the socket took. A positive count below
    // this value is a partial send, the situation the test depends on.
    const int fill = c_->sendFill;
    const int taken = Net_SendBuffered(c_.get(), 0);
    ASSERT_GE(taken, 0);
    if (taken > 0 && taken < fill) ++partial;
    uint8_t buf[65536];
    const ssize_t n = read(sv_[1], buf, sizeof buf);
    if (n > 0) received.insert(received.end(), buf, buf + n);
  }
  EXPECT_GT(partial, 0) << "the socket took everything at once: nothing was tried";
  EXPECT_EQ(c_->sendFill, 0);
  ASSERT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "bytes out of order or lost";
}

TEST_F(PollTest, SmallLibraryCalls) {
  EXPECT_EQ(Net_GetSocket(nullptr), -1);
  Connection idle;
  Net_InitConnection(&idle);
  EXPECT_EQ(Net_CloseConnection(&idle), 1);
  EXPECT_EQ(Net_CloseDefaultConnection(), 0);
  EXPECT_EQ(Net_CloseExtraConnection(nullptr), 0);
  Net_SetFrameSequences(nullptr, 9);  // no default connection: nothing happens
  Net_SetFrameSequences(c_.get(), 9);
  EXPECT_EQ(c_->sendSequence, 9);
  EXPECT_EQ(c_->receiveSequence, 9);
  // The rows for 172 test both edges of the private range: 16 and 31 are inside, 15 and 32
  // outside.
  const int privateCases[][3] = {{10, 0, 1}, {172, 16, 1}, {172, 31, 1}, {172, 32, 0}, {172, 15, 0},
                                 {192, 168, 1}, {192, 169, 0}, {8, 8, 0}};
  for (const auto& k : privateCases) EXPECT_EQ(Net_IsPrivateAddress(k[0], k[1]), k[2]) << k[0] << "." << k[1];
  EXPECT_EQ(Net_LookupHost(nullptr), nullptr);
  // Port 0 lets the system pick a free one. Failure is answered with 0 here, not -1, so a usable
  // socket is above 0.
  int s = Net_OpenListenSocket(0, "127.0.0.1");
  EXPECT_GT(s, 0);
  if (s > 0) close(s);
  EXPECT_EQ(Net_OpenListenSocket(0, "not an address"), 0);
  // The errno values are turned into their Winsock numbers: connection refused, would block and
  // connection reset.
  EXPECT_EQ(wsa::FromErrno(ECONNREFUSED), 10061);
  EXPECT_EQ(wsa::FromErrno(EAGAIN), 10035);
  EXPECT_EQ(wsa::FromErrno(ECONNRESET), 10054);
}

}  // namespace
