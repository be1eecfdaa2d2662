/*
 * Checks the step from a received message to its handler: validity tests, unpacking, hooks, reply
 * slots, serials and the log of wrong lengths. The tests build wire bytes with the test peer's
 * codec and feed them to Net_DispatchMessage without a socket. Record copies what a handler is
 * given into g_calls, and the test then compares that copy and the returned number. The client's
 * tables, hooks and counters are global, so the fixtures set them up before a test and put them
 * back after it.
 */
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/os/time.h"
#include "tools/testpeer/peer_codec.h"

namespace {

using testpeer::Bytes;

struct Call {
  Bytes payload;  // with the two bytes after it
  int length = -1;
  int id = -1;
  MessageHeader header{};
  bool hadHeader = false;
  // The pointer as it was passed, kept for the null test and for reading the status text. It owns
  // nothing, so follow it only while the sender's buffer still exists.
  const uint8_t* data = nullptr;
};
std::vector<Call> g_calls;

int Record(const uint8_t* payload, int length, int id, const MessageHeader* header) {
  Call c;
  c.data = payload;
  // The two bytes after the payload are copied only when there is a header, because a status event
  // comes without one and has no such tail. A 500-byte message therefore stores 502 bytes.
  if (payload && length >= 0) c.payload.assign(payload, payload + length + (header ? 2 : 0));
  c.length = length;
  c.id = id;
  c.hadHeader = header != nullptr;
  if (header) c.header = *header;
  g_calls.push_back(std::move(c));
  // Differs from 0 and -1, which the tests expect for dropped messages, so a result of 42 shows
  // that this handler ran.
  return 42;
}

int First(const uint8_t*, int, int, const MessageHeader*) { return 1; }
int Second(const uint8_t*, int, int, const MessageHeader*) { return 2; }

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    // Makes codes 0 to 4999 and connections 0 and 1 valid. The range tests below depend on these
    // two numbers.
    Net_Init(5000, 2);
    Net_AllocReplySlots();
  }
  void TearDown() override {
    // The hooks go back to null so that one installed by a test cannot see the messages of the
    // next.
    Net_SetInvalidHook(nullptr);
    Net_SetFallbackHook(nullptr);
    Net_SetPreFilterHook(nullptr);
    Net_FreeTables();
  }
  // Dispatches a message as the poll hands it out: its bytes followed by two zero bytes.
  int Dispatch(const Bytes& wire, int id = 0) {
    // Dispatching a copy leaves the caller's bytes as they were, which the invalid hook test needs
    // for its comparison. As a member, the copy outlives this call, until the next Dispatch
    // replaces it.
    buffer_ = wire;
    buffer_.push_back(0);
    buffer_.push_back(0);
    // The length leaves out the two added zeros: a 17-byte message lies in a 19-byte buffer and is
    // passed as 17.
    return Net_DispatchMessage(buffer_.data(), static_cast<int>(wire.size()), id);
  }
  static Bytes Encode(uint16_t code, uint32_t serial, const Bytes& payload, bool pack = false) {
    testpeer::Message m;
    m.code = code;
    m.serial = serial;
    m.payload = payload;
    testpeer::EncodeOptions o;
    o.pack = pack;
    return testpeer::EncodeMessage(m, o);
  }
  Bytes buffer_;
};

TEST_F(DispatchTest, RegistrationKeepsTheFirstHandler) {
  EXPECT_EQ(Net_RegisterHandler(100, First, 1), 1);
  // A second registration returns 0 and changes nothing, so the lookup below must still find
  // First.
  EXPECT_EQ(Net_RegisterHandler(100, Second, 1), 0);
  EXPECT_EQ(Net_HandlerOf(100), &First);
  EXPECT_EQ(Net_RegisterHandler(-1, First, 1), 0);
  EXPECT_EQ(Net_RegisterHandler(5000, First, 1), 0);
  EXPECT_EQ(Net_HandlerOf(5000), nullptr);
  // The flag byte is the third argument of the registration. A free code inside the range gives 0,
  // and a code outside it gives -1.
  EXPECT_EQ(Net_FlagByteOf(100), 1);
  EXPECT_EQ(Net_FlagByteOf(101), 0);
  EXPECT_EQ(Net_FlagByteOf(5000), -1);
}

TEST_F(DispatchTest, HandlerGetsPayloadWithTwoZeroBytesInBothForms) {
  ASSERT_EQ(Net_RegisterHandler(300, Record, 1), 1);
  Bytes payload(500, 'q');
  payload[0] = 1;
  EXPECT_EQ(Dispatch(Encode(300, 9, payload, false), 1), 42);
  EXPECT_EQ(Dispatch(Encode(300, 9, payload, true), 1), 42);
  ASSERT_EQ(g_calls.size(), 2u);
  Bytes expected = payload;
  expected.push_back(0);
  expected.push_back(0);
  for (const Call& c : g_calls) {
    EXPECT_EQ(c.payload, expected);
    EXPECT_EQ(c.length, 500);
    EXPECT_EQ(c.id, 1);
    EXPECT_EQ(c.header.code, 300);
    EXPECT_EQ(c.header.serial, 9u);
    // The handler's header has 0 in the checksum field, not the sum that travelled with the
    // message.
    EXPECT_EQ(c.header.checksum, 0);
  }
  // The loop asks the same of both calls, so only this line shows that the second message really
  // arrived packed.
  EXPECT_EQ(g_calls[1].header.packedLength != 0, true);
}

TEST_F(DispatchTest, CodeOutOfRangeIsDroppedBeforeAnyCheck) {
  testpeer::EncodeOptions bad;
  bad.badChecksum = true;
  testpeer::Message m;
  // The first code past the table. The message also has a wrong checksum, so two faults meet here
  // and the result for the code must win.
  m.code = 5000;
  m.payload = Bytes(10, 1);
  EXPECT_EQ(Dispatch(testpeer::EncodeMessage(m, bad)), -1);
  EXPECT_TRUE(g_calls.empty());
}

Bytes g_invalidSeen;
int g_invalidBodyLength = -1;
int InvalidHook(const uint8_t* message, int bodyLength, int) {
  // The hook gets the whole message from its 12-byte header on, while bodyLength counts only what
  // follows. With a 30-byte payload this copies 42 bytes.
  g_invalidSeen.assign(message, message + 12 + bodyLength);
  g_invalidBodyLength = bodyLength;
  return 7;
}

TEST_F(DispatchTest, InvalidHookSeesTheReceivedBytes) {
  Net_SetInvalidHook(InvalidHook);
  testpeer::EncodeOptions bad;
  bad.badChecksum = true;
  testpeer::Message m;
  m.code = 12;
  m.payload = Bytes(30, 3);
  Bytes wire = testpeer::EncodeMessage(m, bad);
  EXPECT_EQ(Dispatch(wire), 7);
  // Equality with the wire bytes means that the hook is shown the message as it arrived, not a
  // decoded form of it.
  EXPECT_EQ(g_invalidSeen, wire);
  EXPECT_EQ(g_invalidBodyLength, 30);
}

TEST_F(DispatchTest, MessagesShorterThanTheirHeaderAreDropped) {
  // Every byte sent below is 1, so a code field read as it stands would be 0x0101. Registering
  // that code makes a wrongly accepted message show up in g_calls.
  ASSERT_EQ(Net_RegisterHandler(0x0101, Record, 1), 1);
  Net_SetInvalidHook(InvalidHook);
  g_invalidBodyLength = -1;
  // Starts at 1 because length 0 means a status event, and stops before 12, the size of a full
  // header.
  for (int n = 1; n < 12; ++n) {
    // Exactly n bytes in their own allocation, so a read past them is caught.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(n)]);
    std::memset(bytes.get(), 1, static_cast<size_t>(n));
    EXPECT_EQ(Net_DispatchMessage(bytes.get(), n, 0), 0) << n;
  }
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_invalidBodyLength, -1);
}

TEST_F(DispatchTest, UnregisteredCodeGoesToFallbackAndPackedIsRefused) {
  EXPECT_EQ(Dispatch(Encode(900, 0, Bytes(5, 1))), 0);
  Net_SetFallbackHook(Record);
  EXPECT_EQ(Dispatch(Encode(900, 0, Bytes(5, 1))), 42);
  EXPECT_EQ(g_calls.size(), 1u);
  // A packed payload needs a registration with flag byte 1.
  EXPECT_EQ(Dispatch(Encode(900, 0, Bytes(500, 0), true)), 0);
  // Still one call: the fallback hook, though installed, is not offered a packed message.
  EXPECT_EQ(g_calls.size(), 1u);
}

// As a pre-filter, a result of 0 ends the dispatch before the registered handler is reached.
int DropAll(const uint8_t*, int, int, const MessageHeader*) { return 0; }

TEST_F(DispatchTest, PreFilterDropsRegisteredCodes) {
  ASSERT_EQ(Net_RegisterHandler(5, Record, 1), 1);
  Net_SetPreFilterHook(DropAll);
  EXPECT_EQ(Dispatch(Encode(5, 0, Bytes(4, 1))), 0);
  EXPECT_TRUE(g_calls.empty());
}

// A length of 0 marks a status event, which goes to the handler of code 0 without a header. Null
// data stands for a connect, and a text for a disconnect.
TEST_F(DispatchTest, StatusEvents) {
  uint8_t text[] = "Disconnect !";
  EXPECT_EQ(Net_DispatchMessage(text, 0, 0), 0);  // no handler for code 0: ignored
  ASSERT_EQ(Net_RegisterHandler(0, Record, 1), 1);
  EXPECT_EQ(Net_DispatchMessage(nullptr, 0, 1), 42);
  EXPECT_EQ(Net_DispatchMessage(text, 0, 0), 42);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].data, nullptr);
  EXPECT_EQ(g_calls[0].id, 1);
  EXPECT_FALSE(g_calls[0].hadHeader);
  EXPECT_TRUE(Net_IsDisconnectText(g_calls[1].data));
}

TEST_F(DispatchTest, ReplySlotMatchedBySerial) {
  ASSERT_EQ(Net_RegisterHandler(2003, kNetReplySlot, 1), 1);
  Net_ExpectReply(0, 2003, 7, 1);
  const uint8_t* data = nullptr;
  int length = -1;
  Dispatch(Encode(2003, 8, {1, 2, 3}));
  // The poll answers 0 while the reply is awaited, 1 when it is there, and -1 when the slot is
  // unarmed, timed out or out of range.
  EXPECT_EQ(Net_PollReply(0, 2003, &data, &length, 30), 0);
  Dispatch(Encode(2003, 7, {4, 5, 6}));
  ASSERT_EQ(Net_PollReply(0, 2003, &data, &length, 30), 1);
  EXPECT_EQ(Bytes(data, data + length), (Bytes{4, 5, 6}));
  // Still armed with serial 7: serial 8 stays out.
  Dispatch(Encode(2003, 8, {9}));
  EXPECT_EQ(Net_PollReply(0, 2003, &data, &length, 30), 0);
  // The serial test belongs to connection 0 only.
  Net_ExpectReply(1, 2003, 7, 1);
  Dispatch(Encode(2003, 8, {9}), 1);
  EXPECT_EQ(Net_PollReply(1, 2003, &data, &length, 30), 1);
  // Disarming keeps the expected serial, which still filters.
  ASSERT_EQ(Net_RegisterHandler(2004, Record, 1), 1);
  // Code 2004 has an ordinary handler instead of a reply slot, yet the expected serial filters its
  // messages as well: 12 is held back below and 11 gets through.
  Net_ExpectReply(0, 2004, 11, 1);
  Net_DisarmAllReplies(0);
  EXPECT_EQ(Net_ReplySerialOf(0, 2004), 11u);
  Dispatch(Encode(2004, 12, {1}));
  EXPECT_TRUE(g_calls.empty());
  Dispatch(Encode(2004, 11, {1}));
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(Net_PollReply(0, 2003, &data, &length, 30), -1);  // disarmed
}

TEST_F(DispatchTest, ReplyOfZeroBytesAndUnarmedSlots) {
  ASSERT_EQ(Net_RegisterHandler(2009, kNetReplySlot, 1), 1);
  Dispatch(Encode(2009, 0, {}));  // not armed: dropped
  // Starts as a non-null pointer so that the null check further down proves that the poll wrote to
  // it.
  const uint8_t* data = reinterpret_cast<const uint8_t*>("x");
  int length = -1;
  EXPECT_EQ(Net_PollReply(0, 2009, &data, &length, 30), -1);
  Net_ExpectReply(0, 2009, 0, 1);
  Dispatch(Encode(2009, 0, {}));
  ASSERT_EQ(Net_PollReply(0, 2009, &data, &length, 30), 1);
  EXPECT_EQ(length, 0);
  // An empty reply counts as arrived but has a null pointer. Callers must go by the result of the
  // poll, not by the pointer.
  EXPECT_EQ(data, nullptr);
  // Out-of-range slots.
  EXPECT_EQ(Net_PollReply(2, 2009, &data, &length, 30), -1);
  EXPECT_EQ(Net_PollReply(0, 5000, &data, &length, 30), -1);
  Net_ExpectReply(5, 2009, 1, 1);  // nothing happens
  Net_StoreReply(0, -1, data, 0);
}

TEST_F(DispatchTest, ReplyTimeOutRunsOnTheTickClock) {
  ASSERT_EQ(Net_RegisterHandler(2010, kNetReplySlot, 1), 1);
  // The clock moves only by hand here. The first wait runs from 500000, is still open at 529999
  // and ends at 530000; the next poll opens another, which ends at 560000.
  os::headless::SetTick(500000);
  Net_ExpectReply(0, 2010, 3, 1);
  const uint8_t* data;
  int length;
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), 0);  // the wait starts
  os::headless::Advance(29999);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), 0);
  os::headless::Advance(1);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), -1);  // 30 whole seconds
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), 0);   // a new period
  os::headless::Advance(29999);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), 0);
  os::headless::Advance(1);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 30), -1);
  // Across the wrap of the tick counter.
  os::headless::SetTick(0xFFFFFFFFu - 1000);
  Net_ExpectReply(0, 2010, 3, 1);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 10), 0);
  os::headless::Advance(9999);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 10), 0);
  os::headless::Advance(1);
  EXPECT_EQ(Net_PollReply(0, 2010, &data, &length, 10), -1);
}

TEST_F(DispatchTest, SerialsWrapToOne) {
  Net_SetSerialCounter(0xFFFFFFFEu);
  EXPECT_EQ(Net_NextSerial(), 0xFFFFFFFFu);
  // The counter passes from its highest value to 1, so 0 is not handed out as a serial.
  EXPECT_EQ(Net_NextSerial(), 1u);
  EXPECT_EQ(Net_NextSerial(), 2u);
}

TEST_F(DispatchTest, ReplyWordsOnlyWhileArmed) {
  Net_SetReplyWord(0, 50, 1, 99);
  // A word written to an unarmed slot is lost, and reading it gives 0. Arming needs no registered
  // handler: code 50 has none.
  EXPECT_EQ(Net_GetReplyWord(0, 50, 1), 0u);
  Net_ExpectReply(0, 50, 0, 1);
  Net_SetReplyWord(0, 50, 2, 99);
  EXPECT_EQ(Net_GetReplyWord(0, 50, 2), 99u);
}

}  // namespace

namespace {

std::vector<std::string> g_logLines;
// Copies the text, so the line need only stay valid during the call.
void KeepLine(const char* line) { g_logLines.emplace_back(line); }

// A handler whose decoder wants nine bytes and more, as the attack message's does.
int NineOrMore(const uint8_t* payload, int length, int, const MessageHeader*) {
  return Net_LengthFits(payload, length, 9, false) ? 1 : 0;
}
int ExactlyEight(const uint8_t* payload, int length, int, const MessageHeader*) {
  return Net_LengthFits(payload, length, 8, true) ? 1 : 0;
}

// The handlers below give Net_LengthFits no message code, so the code in a log line comes from the
// dispatcher's own record of what it is handling.
class WrongLengthLog : public DispatchTest {
 protected:
  void SetUp() override {
    // Must come first, as it creates the tables that the registrations below write to.
    DispatchTest::SetUp();
    g_logLines.clear();
    // The number of lines already written outlives a test. Without this reset, an earlier test
    // would use up part of the flood test's allowance.
    Net_ResetWrongLengthLog();
    Net_SetWrongLengthSink(&KeepLine);
    Net_RegisterHandler(4010, NineOrMore, 0);
    Net_RegisterHandler(4098, ExactlyEight, 0);
  }
  void TearDown() override {
    Net_SetWrongLengthSink(nullptr);
    Net_ResetWrongLengthLog();
    DispatchTest::TearDown();
  }
};

TEST_F(WrongLengthLog, EachDroppedMessageWritesOneLineWithCodeLengthAndExpectedLength) {
  Dispatch(Encode(4010, 0, Bytes(7, 1)));
  Dispatch(Encode(4010, 0, Bytes(9, 1)));   // fits: no line
  Dispatch(Encode(4010, 0, Bytes(30, 1)));  // more is fine too
  Dispatch(Encode(4098, 0, Bytes(9, 1)));
  EXPECT_EQ(g_logLines, (std::vector<std::string>{"message 4010 dropped: 7 bytes, at least 9 expected",
                                                  "message 4098 dropped: 9 bytes, 8 expected"}));
  // Outside the dispatcher (a direct call) nothing is written.
  EXPECT_EQ(Net_HandlingCode(), -1);
  EXPECT_FALSE(Net_LengthFits(Bytes(3).data(), 3, 9, false));
  EXPECT_EQ(g_logLines.size(), 2u);
}

TEST_F(WrongLengthLog, AFloodOfBadMessagesWritesABoundedNumberOfLines) {
  // Lengths run from 1 to 8 and start again, all below the nine that are wanted, so every message
  // is a bad one and the first has 1 byte.
  for (int i = 0; i < 3 * kWrongLengthLines; ++i) Dispatch(Encode(4010, 0, Bytes(1 + i % 8, 1)));
  // The allowance of ordinary lines plus one closing line, although three times the allowance was
  // sent.
  ASSERT_EQ(g_logLines.size(), static_cast<std::size_t>(kWrongLengthLines) + 1);
  EXPECT_EQ(g_logLines.back(), "further messages of a wrong length are dropped without a line");
  EXPECT_EQ(g_logLines.front(), "message 4010 dropped: 1 bytes, at least 9 expected");
}

}  // namespace
