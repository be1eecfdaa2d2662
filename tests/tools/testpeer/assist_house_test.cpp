// The assistant's side of the sample road: the entry brings the skill tables with the sample
// skill learned, the first cast poisons, the first attack wounds, the cure and the potion undo
// them, the visitor's invitation forms the party and joining the chief's party brings his
// "gsdz" on the team channel. Each happens once where the road says so; requests of other
// shapes, other invitees and another asker are not answered.

#include "tools/testpeer/assist_house.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/testpeer/sample_road.h"

namespace {

using testpeer::AssistHouse;
using testpeer::AssistPush;
using testpeer::Bytes;

// The house is built for this id, and requests carry it as the asker; a request with 7 in its
// place gets no answer.
constexpr std::uint32_t kAhtPlayer = 1001;

// Reads a little-endian number of one to four bytes: E9 03 00 00 gives 1001. The index is
// unchecked, so the tests assert the number of pushes first, and the caller must keep the offset
// inside the payload.
std::uint32_t AhtGet(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}
// The low byte goes first, and a width of 2 drops whatever lies above 16 bits.
void AhtPut(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// An item use is 26 bytes with the item in the first two; the table's 25-byte row is one byte
// short of this.
Bytes AhtUse(std::uint32_t item) {
  Bytes b(26, 0);
  AhtPut(b, 0, item, 2);
  return b;
}
// The two ids fill bytes 0 to 7, and the ninth byte stays 0. Both the invitation and the party
// answer use this shape.
Bytes AhtPair(std::uint32_t a, std::uint32_t b) {
  Bytes out(9, 0);
  AhtPut(out, 0, a, 4);
  AhtPut(out, 4, b, 4);
  return out;
}

TEST(AssistHouse, EachRequestGetsItsAnswerOnce) {
  struct Case {
    const char* name;
    std::uint16_t code;
    Bytes request;
    std::vector<std::uint16_t> answers;
  };
  // All rows go to one house, so their order is part of the test: the second cast and the second
  // attack repeat the row above them byte for byte, and stay unanswered only because the first was
  // already spent.
  const std::vector<Case> cases = {
      {"entry: skill tables", 3003, Bytes(4, 0), {4026}},
      {"first cast: poison", 3199, Bytes(28, 0), {4084}},
      {"second cast: nothing", 3199, Bytes(28, 0), {}},
      {"first attack: wound", 3198, Bytes(14, 0), {4128}},
      {"second attack: nothing", 3198, Bytes(14, 0), {}},
      {"cure", 3190, AhtUse(testpeer::kAssistHouseCure), {4084}},
      {"potion", 3190, AhtUse(testpeer::kAssistHousePotion), {4128}},
      {"another item", 3190, AhtUse(1010), {}},
      {"short item use", 3190, Bytes(25, 0), {}},
      {"invitation of the visitor", 3057, AhtPair(kAhtPlayer, testpeer::kAssistHouseVisitor), {4059}},
      {"invitation of someone else", 3057, AhtPair(kAhtPlayer, 7), {}},
      {"invitation from another player", 3057, AhtPair(7, testpeer::kAssistHouseVisitor), {}},
      {"joining the chief's party", 3055, AhtPair(kAhtPlayer, testpeer::kRoadNpcId), {4044}},
      {"answering another asker", 3055, AhtPair(kAhtPlayer, 7), {}},
  };
  AssistHouse house(kAhtPlayer, "Alpha");
  for (const Case& c : cases) {
    std::vector<std::uint16_t> codes;
    // Only the codes are compared here, so poison and cure look alike as 4084; the next test tells
    // them apart by payload.
    for (const AssistPush& p : house.OnRequest(c.code, c.request)) codes.push_back(p.code);
    EXPECT_EQ(codes, c.answers) << c.name;
  }
}

TEST(AssistHouse, PayloadsCarryWhatTheClientReads) {
  AssistHouse house(kAhtPlayer, "Alpha");
  const std::vector<AssistPush> tables = house.OnRequest(3003, Bytes(4, 0));
  ASSERT_EQ(tables.size(), 1u);
  // The level is expected at the skill's index in two tables, the second starting at byte 2003.
  // The unary plus widens the byte to int, so a failure prints a number and not a character.
  EXPECT_EQ(+tables[0].payload[testpeer::kAssistHouseSkill], testpeer::kAssistHouseSkillLevel);
  EXPECT_EQ(+tables[0].payload[2003 + testpeer::kAssistHouseSkill], testpeer::kAssistHouseSkillLevel);

  const std::vector<AssistPush> poison = house.OnRequest(3199, Bytes(28, 0));
  ASSERT_EQ(poison.size(), 1u);
  EXPECT_EQ(AhtGet(poison[0].payload, 0, 4), kAhtPlayer);
  EXPECT_EQ(AhtGet(poison[0].payload, 4, 4), testpeer::kAssistHousePoison);
  const std::vector<AssistPush> cured = house.OnRequest(3190, AhtUse(testpeer::kAssistHouseCure));
  ASSERT_EQ(cured.size(), 1u);
  // The cure reuses the poison's message: the word at 4 held the poison before and is now 0.
  EXPECT_EQ(AhtGet(cured[0].payload, 4, 4), 0u);

  const std::vector<AssistPush> wound = house.OnRequest(3198, Bytes(14, 0));
  ASSERT_EQ(wound.size(), 1u);
  EXPECT_EQ(AhtGet(wound[0].payload, 0, 4), testpeer::kAssistHouseLowHp);

  const std::vector<AssistPush> party = house.OnRequest(3057, AhtPair(kAhtPlayer, testpeer::kAssistHouseVisitor));
  ASSERT_EQ(party.size(), 1u);
  // A 16-byte head is followed by 28 bytes for each member, so two members make 72 bytes. The
  // second record, the visitor's, therefore starts at 44, and the count sits at 14 in the head.
  ASSERT_EQ(party[0].payload.size(), 16u + 2 * 28);
  EXPECT_EQ(AhtGet(party[0].payload, 4, 4), kAhtPlayer);  // the player leads
  EXPECT_EQ(AhtGet(party[0].payload, 14, 2), 2u);
  EXPECT_EQ(AhtGet(party[0].payload, 16 + 28, 4), testpeer::kAssistHouseVisitor);

  const std::vector<AssistPush> word = house.OnRequest(3055, AhtPair(kAhtPlayer, testpeer::kRoadNpcId));
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(AhtGet(word[0].payload, 0, 4), testpeer::kRoadNpcId);
  EXPECT_EQ(AhtGet(word[0].payload, 8, 4), 2u);  // the team channel
  const Bytes& p = word[0].payload;
  // The text runs from byte 29 up to the last byte, which is left out of the comparison.
  EXPECT_EQ(std::string(p.begin() + 29, p.end() - 1), "gsdz");
}

TEST(AssistHouse, WithoutAPlayerNothingIsAnswered) {
  // A house built without a player stays silent even for the two requests that the other tests see
  // answered.
  AssistHouse house;
  EXPECT_TRUE(house.OnRequest(3199, Bytes(28, 0)).empty());
  EXPECT_TRUE(house.OnRequest(3003, Bytes(4, 0)).empty());
}

TEST(AssistHouse, TheRoadTextParsesWithTheHouseAndTheVisitor) {
  testpeer::Scenario s;
  std::string error;
  // Both texts are joined and parsed as one scenario, so the assistant's lines must also be valid
  // after the road's own.
  ASSERT_TRUE(testpeer::ParseScenario(testpeer::SampleRoadScenarioText("player1", "sample") +
                                          testpeer::SampleRoadAssistText(kAhtPlayer),
                                      &s, &error))
      << error;
  EXPECT_EQ(s.assistHouse, kAhtPlayer);
}

}  // namespace
