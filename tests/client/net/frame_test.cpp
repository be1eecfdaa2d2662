/*
 * Checks the framing layer between a stream socket and the queues of a Connection: checksum, frame
 * headers, sequence numbers, send packing and receive cutting. The fixture puts one end of a local
 * socket pair into a connection record, and the test plays the peer on the other end with frames
 * from a separate codec. Received bytes go through Net_ReceiveFrames into the receive list and
 * come out with Pop; sent blocks go through Net_QueueSend and the flush and come out with
 * ReadPeerSide. The last test compares both codecs with fixed bytes.
 */
#include "client/net/frame.h"
#include "client/net/message.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "client/net/socket.h"
#include "tools/testpeer/peer_codec.h"

namespace {

using testpeer::Bytes;

// A connection over one end of a socket pair; the test writes the other end.
class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, so a read with nothing pending returns at once instead of hanging the test.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv_), 0);
    c_ = std::make_unique<Connection>();
    Net_InitConnection(c_.get());
    // The socket goes straight into the record, so no connect step is run.
    c_->socket = sv_[0];
    Net_TakeLastError();
  }
  void TearDown() override {
    Net_FreeChunkList(c_->receiveHead, c_->receiveTail);
    Net_FreeChunkList(c_->sendHead, c_->sendTail);
    close(sv_[0]);
    // May be -1 after the peer-close test; close then fails with no effect.
    close(sv_[1]);
  }
  // A short write would make later checks misleading, so the full count is required. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void Write(const Bytes& b) { ASSERT_EQ(write(sv_[1], b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  Bytes Pop() {
    Bytes out(kNetMaxPayload);
    int n = 0;
    // An empty result stands both for an empty list and for an empty payload, so tests that need
    // the difference look at receivedCount.
    if (!Net_PopReceived(c_.get(), out.data(), &n)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
  }
  Bytes ReadPeerSide() {
    Bytes out(70000);
    ssize_t n = read(sv_[1], out.data(), out.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
  int sv_[2] = {-1, -1};
  std::unique_ptr<Connection> c_;
};

TEST(Checksum, KnownValues) {
  // The bytes form a little-endian word padded with zero: 0x61, 0x62, 0x63 give 0x00636261.
  EXPECT_EQ(Net_Checksum16(0, "abc", 3), 0x00636261u);
  EXPECT_EQ(Net_Checksum16(0, "abc", 0), 0u);
  // One, two or three bytes: one term with multiplier 1.
  EXPECT_EQ(Net_Checksum16(0, "\x05", 1), 5u);
  EXPECT_EQ(Net_Checksum16(0, "\x05\x01", 2), 0x0105u);
  // Four bytes: windows at 0 (m = 1) and 1 (m = 4, last byte padded).
  const uint8_t four[] = {1, 2, 3, 4};
  // The multiplier grows by 3 for each window, and windows overlap, moving on by one byte. Here
  // that is 0x04030201 + 0x00100C08 = 0x04130E09.
  EXPECT_EQ(Net_Checksum16(0, four, 4), 0x04030201u + 4u * 0x00040302u);
}

TEST(Checksum, ContinuedSumUsesTheStoredMultiplier) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t first = Net_Checksum16(0, data, 8);  // 6 windows: multiplier left at 19
  // A non-zero first argument continues the sum. The multiplier is not passed but kept from the
  // call before, so another checksum in between would change the result.
  uint32_t continued = Net_Checksum16(first, "\x01", 1);
  EXPECT_EQ(continued, first + 19u * 1u);
}

TEST(Checksum, MatchesTheIndependentCodec) {
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  // Sizes 1 to 3 make a single window, 4 is the first with two, and the others run through many.
  for (size_t n : {1u, 2u, 3u, 4u, 5u, 63u, 64u, 1000u})
    EXPECT_EQ(Net_Checksum16(0, data.data(), static_cast<int>(n)), testpeer::Checksum(data.data(), n)) << n;
}

TEST_F(FrameFixture, PackedFramesMatchTheIndependentCodec) {
  Bytes a = {'a', 'b', 'c'}, b(100, 0x42);
  // The queue returns the length plus one, which leaves 0 free to mean refused.
  ASSERT_EQ(Net_QueueSend(c_.get(), a.data(), 3), 4);
  ASSERT_EQ(Net_QueueSend(c_.get(), b.data(), 100), 101);
  // Each block gains a 6-byte header, and both leave in one flush: 9 + 106 = 115 bytes.
  EXPECT_EQ(Net_FlushSendQueue(c_.get(), 0), 6 + 3 + 6 + 100);
  Bytes expected = testpeer::EncodeFrame(a, 1);
  Bytes second = testpeer::EncodeFrame(b, 2);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadPeerSide(), expected);
  EXPECT_EQ(c_->sendSequence, 3);
}

TEST_F(FrameFixture, CutsFramesAndChecksSequence) {
  Bytes stream = testpeer::EncodeFrame({1, 2, 3}, 1);
  Bytes f2 = testpeer::EncodeFrame({4, 5}, 2);
  stream.insert(stream.end(), f2.begin(), f2.end());
  Write(stream);
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), 2);
  EXPECT_EQ(c_->receivedCount, 2);
  EXPECT_EQ(Pop(), (Bytes{1, 2, 3}));
  EXPECT_EQ(Pop(), (Bytes{4, 5}));
  EXPECT_EQ(c_->receiveSequence, 3);
  EXPECT_EQ(c_->receiveFill, 0);
}

TEST_F(FrameFixture, HeaderSplitAcrossReadsWaitsForTheRest) {
  Bytes frame = testpeer::EncodeFrame({9, 8, 7, 6}, 1);
  // The frame has 10 bytes. Cuts at 1 and 5 fall inside the header, 6 right after it, and 7 and 9
  // inside the payload.
  for (size_t cut : {1u, 5u, 6u, 7u, 9u}) {
    SCOPED_TRACE(cut);
    // The same frame with sequence 1 is sent in every round, so the expected number has to go back
    // to 1 or the second round would fail.
    c_->receiveSequence = 1;
    Write(Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)));
    EXPECT_EQ(Net_ReceiveFrames(c_.get()), 0);
    EXPECT_EQ(c_->receiveFill, static_cast<int>(cut));
    Write(Bytes(frame.begin() + static_cast<long>(cut), frame.end()));
    EXPECT_EQ(Net_ReceiveFrames(c_.get()), 1);
    EXPECT_EQ(Pop(), (Bytes{9, 8, 7, 6}));
  }
}

TEST_F(FrameFixture, WouldBlockCutsNothing) {
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), 0);
  // Having nothing to read is not an error, unlike a closed peer, which gives -1.
  EXPECT_EQ(Net_TakeLastError(), 0);
}

TEST_F(FrameFixture, PeerCloseIsReported) {
  close(sv_[1]);
  // Keeps TearDown from closing a descriptor number that may belong to something else by then.
  sv_[1] = -1;
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), -1);
  EXPECT_EQ(Net_TakeLastError(), kNetErrPeerClosed);
}

struct BadFrameCase {
  const char* name;
  uint16_t lengthWord;  // 0 = the real length
  uint16_t sequence;
  bool badChecksum;
  // Shows how far the checks got. It is 2 after the good frame and stays there for a bad length or
  // sequence; a bad checksum leaves 3, because the number moves on before the sum is tested.
  uint16_t receiveSequenceAfter;
};

class BadFrames : public FrameFixture, public ::testing::WithParamInterface<BadFrameCase> {};

TEST_P(BadFrames, EndTheConnectionAfterTheGoodOnes) {
  const BadFrameCase& k = GetParam();
  Bytes stream = testpeer::EncodeFrame({1}, 1);
  testpeer::FrameOptions o;
  if (k.lengthWord) o.length = k.lengthWord;
  o.badChecksum = k.badChecksum;
  Bytes bad = testpeer::EncodeFrame(Bytes(40, 7), k.sequence, o);
  stream.insert(stream.end(), bad.begin(), bad.end());
  // Both frames go out in one write, so the good one has to be kept while the bad one behind it
  // ends the connection.
  Write(stream);
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), -2);
  EXPECT_EQ(Net_TakeLastError(), kNetErrBadFrame);
  EXPECT_EQ(c_->receivedCount, 1);  // the good frame before it stays
  EXPECT_EQ(Pop(), Bytes{1});
  EXPECT_EQ(c_->receiveSequence, k.receiveSequenceAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFrames,
    ::testing::Values(BadFrameCase{"Length65535", 0xFFFF, 2, false, 2},
                      BadFrameCase{"Length30001", 30001, 2, false, 2},
                      BadFrameCase{"DuplicateSequence", 0, 1, false, 2},
                      BadFrameCase{"BadChecksumAfterGoodSequence", 0, 2, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands apart from the cases above because a lengthWord of 0 means the real length there.
TEST_F(FrameFixture, LengthWordOfZeroIsBad) {
  testpeer::FrameOptions o;
  o.length = 0;
  Write(testpeer::EncodeFrame(Bytes(10, 1), 1, o));
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), -2);
  EXPECT_EQ(Net_TakeLastError(), kNetErrBadFrame);
}

TEST_F(FrameFixture, SequenceWrapsFrom65535ToZero) {
  c_->receiveSequence = 65535;
  Bytes stream = testpeer::EncodeFrame({1}, 65535);
  Bytes f2 = testpeer::EncodeFrame({2}, 0);
  stream.insert(stream.end(), f2.begin(), f2.end());
  Write(stream);
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), 2);
  // Frame numbers do include 0: 65535 is followed by 0, and the next one due is 1.
  EXPECT_EQ(c_->receiveSequence, 1);

  c_->sendSequence = 65535;
  Bytes a = {1}, b = {2};
  Net_QueueSend(c_.get(), a.data(), 1);
  Net_QueueSend(c_.get(), b.data(), 1);
  Net_FlushSendQueue(c_.get(), 0);
  Bytes expected = testpeer::EncodeFrame(a, 65535);
  Bytes second = testpeer::EncodeFrame(b, 0);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadPeerSide(), expected);
}

TEST_F(FrameFixture, FullSizeBlockGoesAloneAndTheNextWaits) {
  Bytes big(kNetMaxPayload, 0x11), small(5, 0x22);
  ASSERT_EQ(Net_QueueSend(c_.get(), big.data(), kNetMaxPayload), kNetMaxPayload + 1);
  ASSERT_EQ(Net_QueueSend(c_.get(), small.data(), 5), 6);
  EXPECT_EQ(Net_PackSendQueue(c_.get()), 1);
  // The largest payload and its header fill the send buffer exactly, so not even a 5-byte block
  // fits behind it.
  EXPECT_EQ(c_->sendFill, kNetBufferSize);
  ASSERT_NE(c_->sendHead, nullptr);
  EXPECT_EQ(c_->sendHead->length, 5u);
  // Once the buffer has gone out, the small block follows.
  c_->sendFill = 0;
  EXPECT_EQ(Net_PackSendQueue(c_.get()), 1);
  EXPECT_EQ(c_->sendHead, nullptr);
  // A 6-byte header and 5 bytes of payload.
  EXPECT_EQ(c_->sendFill, 11);
}

TEST_F(FrameFixture, QueueRefusesOversizeAndDropsOnClosedRecord) {
  Bytes big(kNetMaxPayload + 1, 0);
  EXPECT_EQ(Net_QueueSend(c_.get(), big.data(), kNetMaxPayload + 1), 0);
  EXPECT_EQ(c_->sendHead, nullptr);
  Connection closed;
  Net_InitConnection(&closed);
  // A record without a socket gives 1, neither the 0 of a refusal nor the 11 of a queued 10-byte
  // block, and keeps nothing.
  EXPECT_EQ(Net_QueueSend(&closed, big.data(), 10), 1);
  EXPECT_EQ(closed.sendHead, nullptr);
}

TEST_F(FrameFixture, RawConnectionHandsOnEachReadWhole) {
  Net_SetRawMode(c_.get());
  Write({1, 2, 3, 4, 5});
  EXPECT_EQ(Net_ReceiveFrames(c_.get()), 1);
  EXPECT_EQ(Pop(), (Bytes{1, 2, 3, 4, 5}));
  Bytes block = {9, 9};
  Net_QueueSend(c_.get(), block.data(), 2);
  // Raw mode adds no header: two bytes queued, two bytes sent.
  EXPECT_EQ(Net_FlushSendQueue(c_.get(), 0), 2);
  EXPECT_EQ(ReadPeerSide(), block);
}

}  // namespace

namespace {

testpeer::Bytes FromHex(const char* hex) {
  testpeer::Bytes b;
  // Takes two digits at a time, so an odd last digit is ignored. Testing p[0] first keeps p[1]
  // from being read past the terminator.
  for (const char* p = hex; p[0] && p[1]; p += 2) b.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
  return b;
}

// Wire bytes worked out by hand from the format and the scramble keys; the client's code and
// the test peer's independent codec must both produce them.
TEST(WireVectors, ClientAndPeerAgreeWithTheWorkedBytes) {
  const testpeer::Bytes frameAbc = FromHex("3f5a2b1f13a0616263");
  const testpeer::Bytes hello = FromHex("7730c7589905f1736b1dc95530fb699d1c");  // code 2003, serial 7
  const testpeer::Bytes helloFrame = FromHex("2d5a3a1f7d20");                      // its header as frame 2

  // The header holds only the low 16 bits of the checksum: 0x00636261 becomes 0x6261 before
  // masking.
  FrameHeader h = Net_MaskFrameHeader(3, 1, static_cast<uint16_t>(Net_Checksum16(0, "abc", 3)));
  testpeer::Bytes client(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + 6);
  client.insert(client.end(), {'a', 'b', 'c'});
  EXPECT_EQ(client, frameAbc);
  EXPECT_EQ(testpeer::EncodeFrame({'a', 'b', 'c'}, 1), frameAbc);

  uint8_t built[kNetMaxPayload + 1];
  const int n = Net_BuildMessage(2003, 7, "hello", 5, 0, built, sizeof built);
  // 17 bytes: the 12-byte header and the five letters.
  EXPECT_EQ(testpeer::Bytes(built, built + n), hello);
  testpeer::Message m;
  m.code = 2003;
  m.serial = 7;
  m.payload = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(testpeer::EncodeMessage(m), hello);

  testpeer::Bytes framed = testpeer::EncodeFrame(hello, 2);
  EXPECT_EQ(testpeer::Bytes(framed.begin(), framed.begin() + 6), helloFrame);
}

}  // namespace
