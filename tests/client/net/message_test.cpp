/*
 * Checks the client's message layer by pairing it with the separate testpeer codec: messages built
 * on one side are decoded on the other, or damaged first and expected to be refused. The send path
 * goes through Build, which wraps Net_BuildMessage. The receive path goes through Received, which
 * removes the header scramble and then calls Net_CheckAndUnpack. Handler tables and the
 * compression mode live outside the tests, so the MessageTest fixture sets them before each of its
 * tests and resets them afterwards. Stored-message replay, text field copying and the peer's
 * script parser are tested here too.
 */
#include "client/net/message.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/net/dispatch.h"
#include "tools/testpeer/peer.h"

namespace {

using testpeer::Bytes;

Bytes ZeroBytes(size_t n) { return Bytes(n, 0); }
// A linear congruential generator with a fixed seed, so each run gets the same bytes and a failure
// can be repeated. The sequence has no runs for zlib to shorten, which makes it the opposite of
// ZeroBytes in the packing cases.
Bytes NoiseBytes(size_t n) {
  Bytes b(n);
  uint32_t x = 99;
  for (auto& v : b) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the low bits of such a generator repeat after very short
    // periods.
    v = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

// Builds with the client's code; answers the wire bytes.
Bytes Build(const Bytes& payload, int flags, uint16_t code = 321, uint32_t serial = 77) {
  // The buffer starts large and is then cut to the count that Net_BuildMessage answers. A refused
  // build answers 0 and gives an empty vector, so callers check the size before they read a
  // header.
  Bytes out(kNetMaxPayload + 1);
  int n = Net_BuildMessage(code, serial, payload.data(), static_cast<int>(payload.size()), flags, out.data(),
                           static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// Mode 1 is the starting point for these tests; PackingRule replaces it per case. TearDown goes
// back to 0 so that a later test without this fixture does not inherit mode 1.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Net_Init(5000, 2);
    Net_SetCompressionMode(1);
  }
  void TearDown() override {
    Net_FreeTables();
    Net_SetCompressionMode(0);
  }
};

TEST(Scramble, TwiceRestoresAndAnswersTheNextKeyIndex) {
  Bytes b = NoiseBytes(37), original = b;
  // The answer continues the key position from a start of 7: 37 bytes give 44 % 10 = 4. A length
  // of 0 is a special case further down: it answers 0, not 7, and leaves the byte alone.
  EXPECT_EQ(Net_Scramble(b.data(), 37), (7 + 37) % 10);
  EXPECT_NE(b, original);
  Bytes peer = original;
  testpeer::Scramble(peer.data(), peer.size());
  EXPECT_EQ(b, peer);
  // Scrambling is its own inverse, so the same call both hides and restores. That is why the tests
  // can unscramble a header with Net_Scramble.
  Net_Scramble(b.data(), 37);
  EXPECT_EQ(b, original);
  uint8_t nothing = 0x5A;
  EXPECT_EQ(Net_Scramble(&nothing, 0), 0);
  EXPECT_EQ(nothing, 0x5A);
}

// One row of the packing table: mode and flags are the inputs that permit packing, size and
// compressible choose the payload, and packed is the form expected on the wire.
struct PackCase {
  const char* name;
  int mode;
  size_t size;
  bool compressible;
  int flags;
  bool packed;
};

class PackingRule : public MessageTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PackingRule, PacksOnlyWhenAllowedAndSmaller) {
  const PackCase& k = GetParam();
  Net_SetCompressionMode(k.mode);
  Bytes payload = k.compressible ? ZeroBytes(k.size) : NoiseBytes(k.size);
  Bytes wire = Build(payload, k.flags);
  // 12 is the header size; a refused build, with its empty result, stops here and never reaches
  // the decoder.
  ASSERT_GE(wire.size(), 12u);
  std::string error;
  auto decoded = testpeer::DecodeMessage(wire, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->packed, k.packed);
  // The payload must come back the same whether or not it was packed, so a wrong choice of form
  // and damaged content fail separately.
  EXPECT_EQ(decoded->payload, payload);
  EXPECT_EQ(decoded->code, 321);
  EXPECT_EQ(decoded->serial, 77u);
}

// The sizes 20 and 21 sit on either side of the limit: 20 zeros stay plain even with flag 4, while
// 21 are packed. In mode 1 packing needs flag 4; in mode 0 it happens with flags 0 and is turned
// off by flag 2. Noise of 21 bytes stays plain although allowed, as packing would not make it
// smaller.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackingRule,
    ::testing::Values(PackCase{"TwentyBytesNeverPacked", 1, 20, true, 4, false},
                      PackCase{"TwentyBytesNeverPackedMode0", 0, 20, true, 0, false},
                      PackCase{"TwentyOneZerosPackedWithFlag4", 1, 21, true, 4, true},
                      PackCase{"TwentyOneNoiseNotPacked", 1, 21, false, 4, false},
                      PackCase{"TwentyOneZerosMode1Flags0", 1, 21, true, 0, false},
                      PackCase{"ThousandZerosMode1Flags0", 1, 1000, true, 0, false},
                      PackCase{"ThousandZerosMode1Flags4", 1, 1000, true, 4, true},
                      PackCase{"ThousandZerosMode0Flags0", 0, 1000, true, 0, true},
                      PackCase{"ThousandZerosMode0Flags2", 0, 1000, true, 2, false},
                      PackCase{"EmptyPayload", 1, 0, true, 4, false},
                      PackCase{"LargestPayloadScrambled", 1, 29988, false, 0, false},
                      PackCase{"LargestPayloadPacked", 1, 29988, true, 4, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, PayloadSizeLimit) {
  Bytes out(kNetMaxPayload + 1);
  // One byte more than the limit, so the call with 29989 still reads inside the vector. The limit
  // comes from the total: 29988 + 12 header bytes = 30000.
  Bytes payload = NoiseBytes(29989);
  EXPECT_EQ(Net_BuildMessage(1, 0, payload.data(), 29988, 0, out.data(), static_cast<int>(out.size())), 30000);
  EXPECT_EQ(Net_BuildMessage(1, 0, payload.data(), 29989, 0, out.data(), static_cast<int>(out.size())), 0);
  EXPECT_EQ(Net_SendMessage(0, 0, 1, payload.data(), 29989, 0), 0);
  EXPECT_EQ(Net_SendMessage(-1, 0, 1, payload.data(), 10, 0), 0);
  EXPECT_EQ(Net_SendMessage(0, 0, 1, payload.data(), -1, 0), 0);
}

// Unscrambles the header of a wire message and runs the receive check on it.
struct Received {
  Bytes wire;
  uint8_t out[kNetMaxPayload + 2];
  // Works on the wire bytes in place, so it can run once per encoded message: a second call would
  // scramble the header again and add two more bytes. The two added zeros give room behind the
  // body and are left out of the length passed on. A plain 300-byte payload makes 312 wire bytes,
  // grown to 314, and 314 - 14 = 300.
  const uint8_t* Check(int flagByte) {
    if (wire.size() < 12) return nullptr;
    wire.push_back(0);
    wire.push_back(0);
    Net_Scramble(wire.data(), 12);
    // Taken after the push_back calls, since those may move the vector's storage and leave an
    // earlier pointer dangling.
    auto* h = reinterpret_cast<MessageHeader*>(wire.data());
    return Net_CheckAndUnpack(h, wire.data() + 12, static_cast<int>(wire.size()) - 14, out, flagByte);
  }
};

TEST_F(MessageTest, ReceiveRestoresBothForms) {
  for (bool pack : {false, true}) {
    testpeer::Message m;
    m.code = 2003;
    m.serial = 5;
    m.payload = ZeroBytes(300);
    // One nonzero byte among the zeros shows whether the content is really restored at the right
    // offset.
    m.payload[7] = 9;
    testpeer::EncodeOptions o;
    o.pack = pack;
    auto r = std::make_unique<Received>();
    r->wire = testpeer::EncodeMessage(m, o);
    const uint8_t* p = r->Check(1);
    ASSERT_NE(p, nullptr) << pack;
    EXPECT_EQ(Bytes(p, p + 300), m.payload);
    auto* h = reinterpret_cast<const MessageHeader*>(r->wire.data());
    // An accepted message has its header rewritten: the checksum is cleared and the length is the
    // unpacked one, 300, in the packed form too.
    EXPECT_EQ(h->checksum, 0);
    EXPECT_EQ(h->length, 300);
    EXPECT_EQ(h->serial, 5u);
  }
}

struct RefuseCase {
  const char* name;
  size_t size;
  bool pack;
  int flagByte;
  testpeer::EncodeOptions options;
  int extraBodyBytes;  // appended after encoding (negative: removed)
};

class Refused : public MessageTest, public ::testing::WithParamInterface<RefuseCase> {};

TEST_P(Refused, GivesNullAndKeepsTheHeaderUnscrambled) {
  const RefuseCase& k = GetParam();
  testpeer::Message m;
  m.code = 40;
  m.payload = ZeroBytes(k.size);
  // The row's pack field is written over the copied options, so setting pack inside options has no
  // effect.
  testpeer::EncodeOptions o = k.options;
  o.pack = k.pack;
  auto r = std::make_unique<Received>();
  r->wire = testpeer::EncodeMessage(m, o);
  // The body changes after the header was encoded, so its length no longer agrees with the header:
  // 50 bytes become 51 here, or 49 in the branch below.
  if (k.extraBodyBytes > 0) r->wire.insert(r->wire.end(), static_cast<size_t>(k.extraBodyBytes), 0);
  if (k.extraBodyBytes < 0) r->wire.resize(r->wire.size() - static_cast<size_t>(-k.extraBodyBytes));
  // The expected header is prepared from a copy before Check changes the wire bytes. Only 12 bytes
  // are compared, because Check also lengthens the vector.
  Bytes plain = r->wire;
  Net_Scramble(plain.data(), 12);
  EXPECT_EQ(r->Check(k.flagByte), nullptr);
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 12, r->wire.begin()));
}

// An empty optional leaves that length field to the encoder; a value replaces it, so the header
// can contradict the body.
testpeer::EncodeOptions Opt(std::optional<uint16_t> length, std::optional<uint16_t> packedLength, bool badsum,
                            bool forcePack = false) {
  testpeer::EncodeOptions o;
  o.length = length;
  o.packedLength = packedLength;
  o.badChecksum = badsum;
  o.forcePack = forcePack;
  return o;
}

// The lengths 499 and 501 bracket the true 500, so an unpacked size that is off by one in either
// direction is refused. The first row is well formed and is refused only because its flag byte is
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(RefuseCase{"PackedForUnregisteredCode", 500, true, 0, {}, 0},
                      RefuseCase{"BadHeaderChecksum", 50, false, 1, Opt({}, {}, true), 0},
                      RefuseCase{"BodyOneByteShort", 50, false, 1, {}, -1},
                      RefuseCase{"BodyOneByteLong", 50, false, 1, {}, 1},
                      RefuseCase{"PackedBodyOneByteLong", 500, true, 1, {}, 1},
                      RefuseCase{"PackedSaysMoreThanItHolds", 500, true, 1, Opt(uint16_t{501}, {}, false), 0},
                      RefuseCase{"PackedSaysLessThanItHolds", 500, true, 1, Opt(uint16_t{499}, {}, false), 0},
                      RefuseCase{"PackedLengthZero", 0, true, 1, Opt({}, {}, false, true), 0},
                      RefuseCase{"PackedLengthPastLimit", 500, true, 1, Opt(uint16_t{30001}, {}, false), 0},
                      RefuseCase{"PackedLengthWordLies", 500, true, 1, Opt({}, uint16_t{3}, false), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, LastMessageRecordKeepsHeaderAndFirst64Bytes) {
  testpeer::Message m;
  m.code = 77;
  m.serial = 3;
  m.payload = NoiseBytes(100);
  auto r = std::make_unique<Received>();
  r->wire = testpeer::EncodeMessage(m);
  ASSERT_NE(r->Check(1), nullptr);
  const LastMessageRecord* last = Net_GetLastMessage();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->header.code, 77);
  EXPECT_EQ(Net_GetLastPayloadSize(), 100);
  EXPECT_EQ(Bytes(last->payload, last->payload + 64), Bytes(m.payload.begin(), m.payload.begin() + 64));

  // An empty payload passes and leaves the size alone.
  m.payload.clear();
  m.code = 78;
  // A fresh wire replaces the one Check has already altered. Afterwards the record holds the new
  // header, code 78, beside the old payload size of 100, so the two can belong to different
  // messages.
  r->wire = testpeer::EncodeMessage(m);
  EXPECT_NE(r->Check(1), nullptr);
  EXPECT_EQ(Net_GetLastMessage()->header.code, 78);
  EXPECT_EQ(Net_GetLastPayloadSize(), 100);
}

// The size is that of the whole field with its closing zero, so 5 keeps at most 4 bytes. The
// result is the length of the kept text.
struct TextCase {
  const char* text;
  int size;
  const char* kept;
  int result;
};

TEST(CopyTextField, KeepsDoubleByteCharactersWhole) {
  // In the second row, four bytes would fit, but the fourth is the lead byte 0xA4 and its trail
  // byte would not. The copy therefore stops at "abc" and answers 3. With one letter fewer, the
  // pair fits and the answer is 4.
  const TextCase cases[] = {
      {"abcdefg", 5, "abcd", 4},
      {"abc\xA4\x40g", 5, "abc", 3},  // bytes 4 and 5 form one character
      {"ab\xA4\x40g", 5, "ab\xA4\x40", 4},
      {"abcdefg", 1, "", 0},
      {"abc", 5, "abc", 3},
      {"abcd", 5, "abcd", 4},
      {"abcde", 5, "abcd", 4},
      // Every lead byte 0x81..0xFE takes its trail byte whole, the low ones (0x81..0xA0) too.
      {"abc\x81\x40g", 5, "abc", 3},
      {"abc\xA0\x40g", 5, "abc", 3},
      {"abc\xFE\x40g", 5, "abc", 3},
      {"ab\x81\x40g", 5, "ab\x81\x40", 4},
      {"abc\x80\x40g", 5, "abc\x80", 4},  // 0x80 leads nothing
  };
  for (const auto& k : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(Net_CopyTextField(out, k.text, k.size), k.result) << k.text << " " << k.size;
    EXPECT_STREQ(out, k.kept);
    EXPECT_EQ(out[k.size], 'x');  // nothing written past the field
  }
  char upper[8];
  EXPECT_EQ(Net_CopyTextFieldUpper(upper, "a\xA4z", 8), 3);
  EXPECT_STREQ(upper, "A\xA4z");  // a trail byte is not upper-cased
  EXPECT_EQ(Net_CopyTextFieldUpper(upper, "a\x95z", 8), 3);
  EXPECT_STREQ(upper, "A\x95z");
}

int g_replayCalls = 0;
Bytes g_replayPayload;
// Copies two bytes beyond the length so the test can see the zeros that follow a payload. The 5
// returned here does not reach the caller: Net_UnpackMessage answers 0.
int ReplayHandler(const uint8_t* payload, int length, int, const MessageHeader*) {
  ++g_replayCalls;
  g_replayPayload.assign(payload, payload + length + 2);
  return 5;
}

TEST_F(MessageTest, ReplayOfStoredMessages) {
  ASSERT_EQ(Net_RegisterHandler(60, ReplayHandler, 1), 1);
  ASSERT_EQ(Net_RegisterHandler(61, kNetReplySlot, 1), 1);
  for (bool pack : {false, true}) {
    testpeer::Message m;
    m.code = 60;
    m.payload = ZeroBytes(200);
    m.payload[0] = 1;
    testpeer::EncodeOptions o;
    o.pack = pack;
    Bytes wire = testpeer::EncodeMessage(m, o);
    Bytes buffer = wire;
    // The message length and the buffer capacity are passed separately. 12 + 200 + 2 = 214 bytes
    // hold the unpacked result even when the packed wire is much shorter.
    buffer.resize(12 + 200 + 2);
    g_replayCalls = 0;
    EXPECT_EQ(Net_UnpackMessage(0, buffer.data(), static_cast<int>(wire.size()), static_cast<int>(buffer.size()), 0), 0);
    EXPECT_EQ(g_replayCalls, 1);
    Bytes expected = m.payload;
    expected.push_back(0);
    expected.push_back(0);
    EXPECT_EQ(g_replayPayload, expected);
    // A buffer without room for the payload and its two zero bytes is refused untouched.
    Bytes tight = wire;
    EXPECT_EQ(Net_UnpackMessage(0, tight.data(), static_cast<int>(wire.size()), static_cast<int>(tight.size()), 0),
              -3);
    EXPECT_EQ(tight, wire);
  }
  testpeer::Message m;
  m.code = 61;
  m.payload = ZeroBytes(10);
  Bytes wire = testpeer::EncodeMessage(m);
  wire.resize(wire.size() + 2);
  EXPECT_EQ(Net_UnpackMessage(0, wire.data(), static_cast<int>(wire.size()) - 2, static_cast<int>(wire.size()), 0), 1);
  m.code = 62;
  wire = testpeer::EncodeMessage(m);
  wire.resize(wire.size() + 2);
  EXPECT_EQ(Net_UnpackMessage(0, wire.data(), static_cast<int>(wire.size()) - 2, static_cast<int>(wire.size()), 0), -1);
  testpeer::EncodeOptions bad;
  bad.badChecksum = true;
  wire = testpeer::EncodeMessage(m, bad);
  wire.resize(wire.size() + 2);
  // Code 62 has no handler, yet the answer is -2 and not -1: the checksum is judged before the
  // handler is looked up.
  EXPECT_EQ(Net_UnpackMessage(0, wire.data(), static_cast<int>(wire.size()) - 2, static_cast<int>(wire.size()), 0), -2);
  uint8_t shortMessage[8] = {};
  EXPECT_EQ(Net_UnpackMessage(0, shortMessage, 8, 8, 0), -3);
  EXPECT_EQ(Net_UnpackMessage(0, shortMessage, 0, 8, 0), 0);
}

}  // namespace

namespace {

// Both sides pack with zlib's default parameters, so a packed message comes out the same.
TEST_F(MessageTest, PackedMessageMatchesTheIndependentCodec) {
  testpeer::Message m;
  m.code = 2171;
  m.serial = 12;
  m.payload = ZeroBytes(3000);
  // Every seventh byte gets its index cut to 8 bits, so 259 becomes 3. The payload still packs
  // well but is not one single run.
  for (size_t i = 0; i < m.payload.size(); i += 7) m.payload[i] = static_cast<uint8_t>(i);
  testpeer::EncodeOptions o;
  o.pack = true;
  Bytes peer = testpeer::EncodeMessage(m, o);
  Bytes client = Build(m.payload, kSendMayPack, 2171, 12);
  EXPECT_EQ(client, peer);
  auto decoded = testpeer::DecodeMessage(client, nullptr);
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->packed);
}

TEST(ScriptOfThePeer, RefusesUnknownWordsAndReadsPayloads) {
  std::vector<testpeer::Command> script;
  std::string error;
  EXPECT_FALSE(testpeer::ParseScript("send 1 2 empty\nfly away\n", '\n', &script, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
  script.clear();
  EXPECT_TRUE(testpeer::ParseScript("expect 700 # comment\n\n echo 3 ; close", ';', &script, &error));
  Bytes b;
  EXPECT_TRUE(testpeer::MakePayload("hex:0aFF", {}, &b));
  EXPECT_EQ(b, (Bytes{0x0A, 0xFF}));
  EXPECT_TRUE(testpeer::MakePayload("same", {1, 2}, &b));
  EXPECT_EQ(b, (Bytes{1, 2}));
  // An odd count of hex digits is refused rather than padded.
  EXPECT_FALSE(testpeer::MakePayload("hex:0", {}, &b));
  EXPECT_FALSE(testpeer::MakePayload("zeros:70000", {}, &b));
}

}  // namespace
