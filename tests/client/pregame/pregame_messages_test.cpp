// The pre-game payloads: encoders zero every field and cut texts on character boundaries;
// decoders take replies only at the lengths they carry.

#include "client/pregame/pregame_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/format_keys.h"
#include "tests/support/test_helpers.h"

using namespace pregame;

namespace {

using qvtest::Le32;

// Copies the object's raw memory, padding included, so a comparison with an expected vector checks
// the size and the place of each byte as well as the field values.
template <typename T>
std::vector<std::uint8_t> BytesOf(const T& t) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&t);
  return {p, p + sizeof t};
}

}  // namespace

TEST(PregameEncode, TextFieldsAreZeroFilledAfterTheirText) {
  // The four bytes of 0x01020304 all differ, so the expected 4, 3, 2, 1 proves that the id goes
  // out low byte first.
  const MsgCharSlotCommand m = EncodeCharSlotCommand(0x01020304, "Hero", "pw");
  const auto b = BytesOf(m);
  EXPECT_EQ((std::vector<std::uint8_t>(b.begin(), b.begin() + 4)), (std::vector<std::uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(std::string(m.name), "Hero");
  // The name field spans bytes 4 to 18 and "Hero" fills 4 to 7, so the zero check runs from 8 to
  // 18.
  for (std::size_t i = 4 + 4; i < 4 + 15; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::string(m.secondPassword), "pw");
  // The second password starts at byte 19 and "pw" takes two bytes, which leaves 21 to 39 to be
  // zero.
  for (std::size_t i = 19 + 2; i < 40; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST(PregameEncode, NameCutWithoutSplittingADoubleByteCharacter) {
  // 13 ASCII bytes then a Big5 pair: the pair would need bytes 13 and 14, leaving no room for
  // the NUL, so it is dropped whole.
  const std::string name = std::string(13, 'a') + "\xA4\x40";
  const MsgCharSlotCommand m = EncodeCharSlotCommand(1, name.c_str(), "");
  EXPECT_EQ(std::string(m.name), std::string(13, 'a'));
  EXPECT_EQ(m.name[13], 0);
  // The string comparison stops at the first NUL, so byte 14 needs its own check: a trail byte
  // left behind there would not show in the text.
  EXPECT_EQ(m.name[14], 0);
}

TEST(PregameEncode, RequestLayouts) {
  const std::uint16_t attrs[6] = {1, 2, 3, 4, 5, 6};
  const MsgCharacterCreate create = EncodeCharacterCreate(2, attrs, "Name", "secret");
  const auto b = BytesOf(create);
  // An assertion rather than an expectation, because the lines below index up to byte 40 and must
  // not run on a shorter message.
  ASSERT_EQ(b.size(), 61u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[4], 1);
  // The attributes are 16-bit values starting at byte 4, so the sixth one sits at 4 + 5 * 2 = 14
  // and the name follows at 16.
  EXPECT_EQ(b[14], 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16])), "Name");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[40])), "secret");

  // The last two arguments are swapped on the wire: the call passes 7, 9, 8 and the message
  // carries 7, 8, 9. Distinct values are needed here, or a wrong order would pass.
  EXPECT_EQ(BytesOf(EncodeLoginTicket(7, /*A*/ 9, /*B*/ 8)), Le32({7, 8, 9}));
  EXPECT_EQ(BytesOf(EncodeCheckUid(5, 6)), Le32({5, 6}));
  EXPECT_EQ(BytesOf(EncodeGameLogin()), Le32({qv::keys::kGameLoginConstant}));
  EXPECT_EQ(BytesOf(EncodeCreateFlag()), (std::vector<std::uint8_t>{1}));
  // A null text is accepted and leaves its field zero: four bytes of number, then 21 zero bytes,
  // 25 in total.
  const MsgGameServerRequest g = EncodeGameServerRequest(3, nullptr);
  EXPECT_EQ(BytesOf(g), [] {
    auto v = Le32({3});
    v.resize(25, 0);
    return v;
  }());
}

TEST(PregameEncode, WipeSecretClearsTheBuffer) {
  char password[21] = "hunter2";
  WipeSecret(password, sizeof password);
  for (char c : password) EXPECT_EQ(c, 0);
}

TEST(PregameDecode, LoginResultLengths) {
  // The zero bytes at the front also serve as the result word, so this buffer is a successful
  // login, and success is taken at exactly 26 bytes.
  std::vector<std::uint8_t> ok(26, 0);
  ok[8] = 3;    // lines
  ok[10] = 1;   // second-password state
  ok[12] = 99;  // load of line 1
  ok[22] = 4;   // server mode
  LoginResult r;
  ASSERT_TRUE(DecodeLoginResult(ok.data(), 26, &r));
  EXPECT_EQ(r.lineCount, 3);
  EXPECT_EQ(r.secondPasswordState, 1);
  EXPECT_EQ(r.loads[0], 99);
  EXPECT_EQ(r.serverMode, 4u);
  EXPECT_FALSE(DecodeLoginResult(ok.data(), 25, &r));
  std::vector<std::uint8_t> longer(27, 0);
  EXPECT_FALSE(DecodeLoginResult(longer.data(), 27, &r));
  std::vector<std::uint8_t> wait = ok;
  // The wait result is held to the full layout like a success: 20 bytes are refused, although
  // result 3 below is accepted with its four bytes alone.
  wait[0] = 15;
  ASSERT_TRUE(DecodeLoginResult(wait.data(), 26, &r));
  EXPECT_EQ(r.result, kLoginWait);
  EXPECT_FALSE(DecodeLoginResult(wait.data(), 20, &r));
  // Other refusals need only their result word.
  auto refused = Le32({3});
  ASSERT_TRUE(DecodeLoginResult(refused.data(), 4, &r));
  EXPECT_EQ(r.result, 3u);
  EXPECT_FALSE(DecodeLoginResult(refused.data(), 3, &r));
  // The length is the valid 26, so the refusal can come only from the null pointer.
  EXPECT_FALSE(DecodeLoginResult(nullptr, 26, &r));
}

TEST(PregameDecode, LoginRefusalTextStopsAtItsNulOrThePayload) {
  struct Case {
    const char* name;
    // A std::string rather than a C string, because the "terminated" case carries a NUL and more
    // bytes behind it. Its explicit length of 7 keeps "zzz" in the payload.
    std::string tail;
    const char* expect;
  } cases[] = {
      {"terminated", std::string("abc\0zzz", 7), "abc"},
      {"unterminated", "abc", "abc"},
      {"empty", "", ""},
      {"cut pair at the end", "ab\xA4", "ab"},
  };
  for (const Case& c : cases) {
    auto p = Le32({8});
    // Inserting by iterators copies the embedded NUL too. No terminator is added, so the
    // "unterminated" text ends where the payload ends.
    p.insert(p.end(), c.tail.begin(), c.tail.end());
    LoginResult r;
    ASSERT_TRUE(DecodeLoginResult(p.data(), static_cast<int>(p.size()), &r)) << c.name;
    EXPECT_STREQ(r.text, c.expect) << c.name;
  }
  // A text longer than the field is cut inside it.
  auto p = Le32({8});
  p.insert(p.end(), 1000, 'x');
  LoginResult r;
  ASSERT_TRUE(DecodeLoginResult(p.data(), static_cast<int>(p.size()), &r));
  // The result is the longest text that still leaves room for the NUL. The 1000 characters must
  // stay more than the field holds for this to test the cut.
  EXPECT_EQ(std::strlen(r.text), sizeof r.text - 1);
}

TEST(PregameDecode, ReplyTextsAndLengths) {
  // Starts at 9 so that the text looked up below shows the decoder really stored the 0 from the
  // payload.
  std::uint32_t v = 9;
  auto four = Le32({0});
  ASSERT_TRUE(DecodeServerGroupResult(four.data(), 4, &v));
  EXPECT_EQ(ServerGroupRefusalText(v), 20607);
  EXPECT_EQ(ServerGroupRefusalText(2), 19);
  // Here 1 is the value without a refusal text, while 0 has one, unlike the creation results
  // below, where 0 means no text.
  EXPECT_EQ(ServerGroupRefusalText(1), 0);
  EXPECT_FALSE(DecodeServerGroupResult(four.data(), 3, &v));

  // 2011: the first byte of a non-zero result picks the text (261 has first byte 5).
  struct {
    std::uint32_t result;
    std::int32_t text;
  } creates[] = {{0, 0}, {1, 20071}, {2, 20134}, {261, 90}, {6, 91}, {7, 20072}, {0x100, 20072}};
  // 0x100 is the edge case: its first byte is 0 but the result as a whole is not, so it gets
  // 20072, the same text as the unlisted 7, and not the "no text" of a plain 0.
  for (auto c : creates) EXPECT_EQ(CreateRefusalText(c.result), c.text) << c.result;
  auto created = Le32({0, 4242});
  CreateResult cr;
  ASSERT_TRUE(DecodeCreateResult(created.data(), 8, &cr));
  EXPECT_EQ(cr.characterId, 4242u);
  EXPECT_FALSE(DecodeCreateResult(created.data(), 7, &cr));

  struct {
    std::uint16_t type;
    std::int32_t text;
  } slots[] = {{1, 0}, {2, 89}, {3, 24159}, {4, 90}, {5, 91}, {6, 21373}, {0, 76}, {9, 76}};
  // Type 1 has no refusal text; 0 and 9, on either side of the listed types, share the fallback
  // 76.
  for (auto c : slots) EXPECT_EQ(SlotCommandRefusalText(c.type), c.text) << c.type;
  std::vector<std::uint8_t> six = Le32({77});
  // The type is a 16-bit value behind the four-byte id, low byte first, which makes six bytes.
  six.push_back(1);
  six.push_back(0);
  SlotCommandResult sr;
  ASSERT_TRUE(DecodeSlotCommandResult(six.data(), 6, &sr));
  EXPECT_EQ(sr.characterId, 77u);
  EXPECT_EQ(sr.type, 1);
  EXPECT_FALSE(DecodeSlotCommandResult(six.data(), 5, &sr));
}

TEST(PregameDecode, CharacterListForms) {
  auto twelve = Le32({11, 0, 33});
  CharacterList list;
  ASSERT_TRUE(DecodeCharacterList(twelve.data(), 12, &list));
  EXPECT_EQ(list.ids[0], 11u);
  EXPECT_EQ(list.ids[2], 33u);
  EXPECT_FALSE(list.hasSlotInfo);
  auto seventeen = twelve;
  // The longer form adds one byte of usable slots and a signed 32-bit value: 12 + 1 + 4 = 17.
  // 0xFFFFFFFE reads back as -2.
  seventeen.push_back(2);
  auto value = Le32({0xFFFFFFFE});
  seventeen.insert(seventeen.end(), value.begin(), value.end());
  ASSERT_TRUE(DecodeCharacterList(seventeen.data(), 17, &list));
  EXPECT_TRUE(list.hasSlotInfo);
  EXPECT_EQ(list.usableSlots, 2);
  EXPECT_EQ(list.accountValue, -2);
  // A list between the two forms carries only the ids.
  ASSERT_TRUE(DecodeCharacterList(seventeen.data(), 16, &list));
  // The same list object held slot information a moment ago, so the decoder has to reset the flag
  // and not merely leave it unset.
  EXPECT_FALSE(list.hasSlotInfo);
  EXPECT_FALSE(DecodeCharacterList(twelve.data(), 11, &list));
}

TEST(PregameDecode, FaceNoticesNeedTheirTrailingField) {
  auto changed = Le32({5, 6});
  changed.push_back(0);
  changed.push_back(0);
  FaceChanged f;
  // The length is right here; the notice is refused because its trailing 16-bit field is zero.
  EXPECT_FALSE(DecodeFaceChanged(changed.data(), 10, &f));
  changed[8] = 1;
  ASSERT_TRUE(DecodeFaceChanged(changed.data(), 10, &f));
  EXPECT_EQ(f.stamp, 6u);
  EXPECT_FALSE(DecodeFaceChanged(changed.data(), 9, &f));
  std::uint32_t id = 0;
  auto cleared = Le32({5});
  cleared.push_back(0);
  cleared.push_back(0);
  EXPECT_FALSE(DecodeFaceCleared(cleared.data(), 6, &id));
  // Sets the high byte this time, so the field is 0x0100: a decoder that looked at the low byte
  // alone would refuse it.
  cleared[5] = 1;
  EXPECT_TRUE(DecodeFaceCleared(cleared.data(), 6, &id));
  EXPECT_EQ(id, 5u);
}

TEST(PregameDecode, WholeRecordsOnlyAtTheirLength) {
  // One byte more than the store record, so that the "one too long" case still has real memory
  // behind it. This relies on no other tested record being longer.
  std::vector<std::uint8_t> big(kStoreDataBytes + 1, 0);
  struct {
    int bytes;
  } records[] = {{kCharacterRecordBytes}, {kStateDataBytes}, {kSkillDataBytes},
                 {kBagDataBytes},         {kStoreDataBytes}, {kMissionDataBytes}};
  for (auto r : records) {
    EXPECT_NE(DecodeExactRecord(big.data(), r.bytes, r.bytes), nullptr) << r.bytes;
    EXPECT_EQ(DecodeExactRecord(big.data(), r.bytes - 1, r.bytes), nullptr) << r.bytes;
    EXPECT_EQ(DecodeExactRecord(big.data(), r.bytes + 1, r.bytes), nullptr) << r.bytes;
  }
  EXPECT_NE(DecodeExtraData(big.data(), kExtraDataBytes), nullptr);
  EXPECT_EQ(DecodeExtraData(big.data(), kExtraDataBytes - 1), nullptr);
}

TEST(PregameDecode, GameServerAddressHostStaysInItsField) {
  std::vector<std::uint8_t> p(36, 0);
  std::memset(p.data(), 'h', 24);  // no NUL inside the field
  p[24] = 0x39;
  p[25] = 0x30;  // port 12345
  p[28] = 7;
  p[32] = 2;
  GameServerAddress a;
  ASSERT_TRUE(DecodeGameServerAddress(p.data(), 36, &a));
  // The 24 characters fill the wire field completely, so the decoded host needs a 25th byte for
  // its own NUL, or this read would run into the next member.
  EXPECT_EQ(std::string(a.host), std::string(24, 'h'));
  EXPECT_EQ(a.port, 12345u);
  EXPECT_EQ(a.gameServerValue, 7u);
  EXPECT_EQ(a.serverType, 2u);
  EXPECT_FALSE(DecodeGameServerAddress(p.data(), 35, &a));

  // Each word holds its own position, so an expected value names the word it was read from: 2 is
  // the second word, 6 the last.
  auto uid = Le32({1, 2, 3, 4, 5, 6});
  CheckUidResult c;
  ASSERT_TRUE(DecodeCheckUidResult(uid.data(), 24, &c));
  EXPECT_EQ(c.state115651, 2u);
  EXPECT_EQ(c.state115659, 4u);
  EXPECT_EQ(c.serverTime, 6u);
  EXPECT_FALSE(DecodeCheckUidResult(uid.data(), 23, &c));
  // Starts at a value other than the first word, so the final 1 must have come from the accepted
  // decode.
  std::uint32_t login = 5;
  EXPECT_FALSE(DecodeGameLoginResult(uid.data(), 5, &login));
  ASSERT_TRUE(DecodeGameLoginResult(uid.data(), 4, &login));
  EXPECT_EQ(login, 1u);
}

TEST(PregameDecode, CreationReplies) {
  std::vector<std::uint8_t> choice(18, 0);
  choice[4] = 10;
  choice[16] = 5;
  CreateChoiceResult cc;
  ASSERT_TRUE(DecodeCreateChoiceResult(choice.data(), 18, &cc));
  EXPECT_EQ(cc.attributes[0], 10);
  EXPECT_EQ(cc.freePoints, 5);
  EXPECT_FALSE(DecodeCreateChoiceResult(choice.data(), 17, &cc));
  std::vector<std::uint8_t> attrs(15, 0);
  attrs[4] = 100;
  // The 16-bit value starts at the odd offset 13, so it has to be put together from bytes: 0x34
  // and then 0x12 give 0x1234.
  attrs[13] = 0x34;
  attrs[14] = 0x12;
  CreateAttributesResult ca;
  ASSERT_TRUE(DecodeCreateAttributesResult(attrs.data(), 15, &ca));
  EXPECT_EQ(ca.hp, 100);
  EXPECT_EQ(ca.record1672, 0x1234);
  EXPECT_FALSE(DecodeCreateAttributesResult(attrs.data(), 14, &ca));
  // One byte, then a 16-bit value at offset 1: 0x02, 0x01 reads as 0x0102.
  const std::uint8_t flag[3] = {9, 0x02, 0x01};
  CreateFlagResult cf;
  ASSERT_TRUE(DecodeCreateFlagResult(flag, 3, &cf));
  EXPECT_EQ(cf.record5, 9);
  EXPECT_EQ(cf.record25, 0x0102);
  EXPECT_FALSE(DecodeCreateFlagResult(flag, 2, &cf));
  const std::uint8_t sec[4] = {1, 0, 2, 0};
  SecPassResult sp;
  ASSERT_TRUE(DecodeSecPassResult(sec, 4, &sp));
  EXPECT_EQ(sp.result, 1);
  EXPECT_EQ(sp.state, 2);
}
