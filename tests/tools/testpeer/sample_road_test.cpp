// testpeer's default scenario, the sample road: the text is one the scenario reader takes
// whole, the move answers follow the request's waypoints, and over loopback the server pushes
// the passer-by after the player's first frame and answers a move with the player's walk.

#include "tools/common/sample_account.h"
#include "tools/testpeer/sample_road.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <iterator>
#include <string>

#include "client/world/property_messages.h"
#include "engine/platform/os/text.h"

#include <optional>
#include <string>

#include "tests/support/login_server_thread.h"
#include "tests/support/raw_client.h"

namespace {

using testpeer::Bytes;

void PutRoad32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetRoad32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A move request of `id` from (sx, sy) through `points` waypoints at (100 * i, 200 * i).
Bytes MoveRequest(std::uint32_t id, int points, std::int32_t sx, std::int32_t sy) {
  Bytes r(56, 0);
  PutRoad32(r, 0, id);
  r[4] = static_cast<std::uint8_t>(points + 1);
  PutRoad32(r, 8, static_cast<std::uint32_t>(sx));
  PutRoad32(r, 12, static_cast<std::uint32_t>(sy));
  for (int i = 0; i < points && i < 5; ++i) {
    PutRoad32(r, 16 + 8 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(100 * (i + 1)));
    PutRoad32(r, 20 + 8 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(200 * (i + 1)));
  }
  return r;
}

TEST(SampleRoad, TheScenarioTextIsReadWhole) {
  testpeer::Scenario s;
  std::string error;
  ASSERT_TRUE(testpeer::ParseScenario(testpeer::SampleRoadScenarioText("player1", "sample"), &s, &error)) << error;
  EXPECT_EQ(s.account, "player1");
  EXPECT_EQ(s.lines, 2);  // the line choice shows
  // Two characters and an empty slot; the account has the second password.
  EXPECT_EQ(s.secondPasswordState, 1);
  EXPECT_EQ(s.secondPassword, sampleaccount::kSecondPassword);
  ASSERT_EQ(s.characters.size(), std::size(testpeer::kRoadCharacterIds));
  ASSERT_LT(s.characters.size(), 3u);
  for (std::size_t i = 0; i < s.characters.size(); ++i) {
    EXPECT_EQ(s.characters[i].id, testpeer::kRoadCharacterIds[i]);
    EXPECT_EQ(s.characters[i].stage, testpeer::kRoadStage);
    EXPECT_EQ(s.characters[i].x, testpeer::kRoadStartX);
  }
  EXPECT_TRUE(s.answerMoves);
  // The welcome notice, the passer-by (in view, then walking), the map's allies, the server's
  // script, the learned recipes and the chief's question to the second character (Gamma), after the
  // player's first frame.
  ASSERT_EQ(s.rules.size(), 8u);
  for (const testpeer::ScenarioRule& r : s.rules) EXPECT_EQ(r.after, 3003);
  EXPECT_EQ(s.rules[0].code, 4087);
  ASSERT_EQ(s.rules[0].payload.size(), 8u);
  EXPECT_EQ(GetRoad32(s.rules[0].payload, 0), testpeer::kRoadWelcomeText);
  EXPECT_EQ(s.rules[1].code, 4018);
  EXPECT_EQ(s.rules[2].code, 4008);
  EXPECT_EQ(GetRoad32(s.rules[2].payload, 0), testpeer::kRoadWalkerId);
  EXPECT_EQ(static_cast<std::int32_t>(GetRoad32(s.rules[2].payload, 12)), testpeer::kRoadWalkerToX);
  // The passer-by's line on channel 1, under its name, ending in a zero byte.
  EXPECT_EQ(s.rules[3].code, 4044);
  const std::string said = os::Big5(testpeer::kRoadWalkerLine);
  ASSERT_EQ(s.rules[3].payload.size(), 29 + said.size() + 1);
  EXPECT_EQ(GetRoad32(s.rules[3].payload, 0), testpeer::kRoadWalkerId);
  EXPECT_EQ(GetRoad32(s.rules[3].payload, 8), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&s.rules[3].payload[12])), os::Big5(testpeer::kRoadWalkerName));
  // The ally panel's block: its whole 100 bytes, two entries with the chief's face.
  EXPECT_EQ(s.rules[4].code, 4196);
  ASSERT_EQ(s.rules[4].payload.size(), 100u);
  EXPECT_EQ(GetRoad32(s.rules[4].payload, 0), 2u);
  EXPECT_EQ(GetRoad32(s.rules[4].payload, 4) & 0xFFFF, testpeer::kRoadNpcBody);
  EXPECT_EQ(std::string(s.rules[3].payload.begin() + 29, s.rules[3].payload.end() - 1), said);
  // The learned recipes: the whole 80-byte bit set.
  EXPECT_EQ(s.rules[6].code, 4123);
  ASSERT_EQ(s.rules[6].payload.size(), 80u);
  EXPECT_EQ(s.rules[6].payload[0], testpeer::kRoadLearnedRecipes);
}

TEST(SampleRoad, ChatLinesComeBackOnTheirChannel) {
  struct Case {
    const char* name;
    std::uint32_t sender, channel;
    std::string text;
    std::size_t size;  // of the request; 230 is the real one
    bool answered;
    const char* who;
  };
  const Case cases[] = {
      {"a party line of Alpha", 1001, 2, "hello", 230, true, "Alpha"},
      {"a whisper of a stranger", 77, 0x10000, "psst", 230, true, ""},
      {"a request cut short", 1001, 1, "x", 229, false, ""},
  };
  for (const Case& k : cases) {
    Bytes r(k.size, 0);
    PutRoad32(r, 0, k.sender);
    PutRoad32(r, 4, k.sender);
    PutRoad32(r, 8, k.channel);
    if (k.size > 28) {
      r[27] = static_cast<std::uint8_t>(k.text.size());
      std::memcpy(&r[29], k.text.data(), k.text.size());
    }
    std::uint16_t code = 0;
    Bytes answer;
    ASSERT_EQ(testpeer::SampleRoadAnswer(3043, r, &code, &answer), k.answered) << k.name;
    if (!k.answered) continue;
    EXPECT_EQ(code, 4044) << k.name;
    ASSERT_EQ(answer.size(), 29 + k.text.size() + 1) << k.name;
    EXPECT_EQ(GetRoad32(answer, 0), k.sender) << k.name;
    EXPECT_EQ(GetRoad32(answer, 8), k.channel) << k.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[12])), k.who) << k.name;
    EXPECT_EQ(std::string(answer.begin() + 29, answer.end() - 1), k.text) << k.name;
  }
}

TEST(SampleRoad, MoveAnswerCases) {
  struct Case {
    const char* name;
    std::uint16_t code;
    Bytes request;
    bool answered;
    std::int32_t endX, endY;
  };
  Bytes shortRequest = MoveRequest(7, 1, 0, 0);
  shortRequest.pop_back();
  const Case cases[] = {
      {"one waypoint", 3197, MoveRequest(7, 1, 64, 96), true, 100, 200},
      {"five waypoints end at the last", 3197, MoveRequest(7, 5, 64, 96), true, 500, 1000},
      {"no waypoint", 3197, MoveRequest(7, 0, 64, 96), false, 0, 0},
      {"more waypoints than the request holds", 3197, [] {
         Bytes r = MoveRequest(7, 5, 0, 0);
         r[4] = 7;
         return r;
       }(), false, 0, 0},
      {"a request cut short", 3197, shortRequest, false, 0, 0},
      {"another request", 3194, MoveRequest(7, 1, 64, 96), false, 0, 0},
  };
  for (const Case& k : cases) {
    std::uint16_t code = 0;
    Bytes answer;
    ASSERT_EQ(testpeer::SampleRoadAnswer(k.code, k.request, &code, &answer), k.answered) << k.name;
    if (!k.answered) continue;
    EXPECT_EQ(code, 4008) << k.name;
    ASSERT_EQ(answer.size(), 23u) << k.name;
    EXPECT_EQ(GetRoad32(answer, 0), 7u) << k.name;
    EXPECT_EQ(GetRoad32(answer, 4), 64u) << k.name;
    EXPECT_EQ(GetRoad32(answer, 8), 96u) << k.name;
    EXPECT_EQ(static_cast<std::int32_t>(GetRoad32(answer, 12)), k.endX) << k.name;
    EXPECT_EQ(static_cast<std::int32_t>(GetRoad32(answer, 16)), k.endY) << k.name;
    EXPECT_EQ(answer[20] | (answer[21] << 8), testpeer::kRoadWalkSpeed) << k.name;
  }
}

using qvtest::RawClient;

TEST(SampleRoad, TheServerPushesThePasserByAndAnswersMoves) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenario("player1", "sample"));
  const int port = server.port();
  ASSERT_NE(port, 0);

  {
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    Bytes first(4, 0);
    PutRoad32(first, 0, testpeer::kRoadCharacterIds[0]);
    ASSERT_TRUE(client.Send(3003, first));
    auto welcome = client.Next();
    ASSERT_TRUE(welcome.has_value());
    EXPECT_EQ(welcome->code, 4087);
    auto in = client.Next();
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->code, 4018);
    EXPECT_EQ(GetRoad32(in->payload, 2 + 8), testpeer::kRoadWalkerId);
    auto walk = client.Next();
    ASSERT_TRUE(walk.has_value());
    EXPECT_EQ(walk->code, 4008);
    EXPECT_EQ(GetRoad32(walk->payload, 0), testpeer::kRoadWalkerId);
    auto said = client.Next();  // the passer-by's greeting
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->code, 4044);
    EXPECT_EQ(GetRoad32(said->payload, 0), testpeer::kRoadWalkerId);
    auto allies = client.Next();  // the map's allies for the ally panel
    ASSERT_TRUE(allies.has_value());
    EXPECT_EQ(allies->code, 4196);
    // The server's script: its deflated image behind the packed and unpacked sizes.
    auto script = client.Next();
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->code, 2171);
    ASSERT_GT(script->payload.size(), 8u);
    EXPECT_EQ(script->payload[0] | script->payload[1] << 8, static_cast<int>(script->payload.size() - 8));
    Bytes image(GetRoad32(script->payload, 4));
    uLongf imageSize = image.size();
    EXPECT_EQ(uncompress(image.data(), &imageSize, script->payload.data() + 8, script->payload.size() - 8), Z_OK);
    EXPECT_EQ(imageSize, image.size());
    // The recipes the character has learned.
    auto recipes = client.Next();
    ASSERT_TRUE(recipes.has_value());
    EXPECT_EQ(recipes->code, 4123);
    ASSERT_EQ(recipes->payload.size(), 80u);
    // The chief asks the second character (Gamma, only) into his party.
    auto invite = client.Next();
    ASSERT_TRUE(invite.has_value());
    EXPECT_EQ(invite->code, 4060);
    EXPECT_EQ(GetRoad32(invite->payload, 0), testpeer::kRoadCharacterIds[1]);
    EXPECT_EQ(GetRoad32(invite->payload, 4), testpeer::kRoadNpcId);
    // The first character leads the sample army: its record, member list and four posts.
    for (const std::uint16_t code : {4118, 4108, 4119}) {
      auto army = client.Next();
      ASSERT_TRUE(army.has_value());
      EXPECT_EQ(army->code, code);
    }
    // Then its four soldiers and their formation.
    auto soldiers = client.Next();
    ASSERT_TRUE(soldiers.has_value());
    EXPECT_EQ(soldiers->code, 4094);
    EXPECT_EQ(soldiers->payload.size(), 20850u);
    auto formation = client.Next();
    ASSERT_TRUE(formation.has_value());
    EXPECT_EQ(formation->code, 4092);

    ASSERT_TRUE(client.Send(3197, MoveRequest(testpeer::kRoadCharacterIds[0], 2, testpeer::kRoadStartX,
                                              testpeer::kRoadStartY)));
    auto answer = client.Next();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->code, 4008);
    EXPECT_EQ(GetRoad32(answer->payload, 0), testpeer::kRoadCharacterIds[0]);
    EXPECT_EQ(static_cast<std::int32_t>(GetRoad32(answer->payload, 4)), testpeer::kRoadStartX);
    EXPECT_EQ(GetRoad32(answer->payload, 12), 200u);
    EXPECT_EQ(GetRoad32(answer->payload, 16), 400u);
  }
  bool recorded = false;
  for (const std::string& l : server.Transcript()) recorded = recorded || l.find("recv 1 3197 ") == 0;
  EXPECT_TRUE(recorded);
}

}  // namespace

namespace {

// The rewards read back with the client's own decoders: the property list joins the potions and
// the money, then sets the player's experience and money; the invitation names the chief.
TEST(SampleRoad, TheFightsRewardsAndTheInvitationDecode) {
  const testpeer::RoadStanding before{.money = 1000, .experience = 300, .skillPoints = 20, .shoutPoints = 7};
  const auto pushes = testpeer::SampleRoadRewards(testpeer::kRoadCharacterIds[0], before);
  ASSERT_EQ(pushes.size(), 3u);
  EXPECT_EQ(pushes[0].code, 4022);
  std::vector<PropertyEntry> entries;
  ASSERT_TRUE(Msg_DecodePropertyList(pushes[0].payload.data(), static_cast<int>(pushes[0].payload.size()), &entries));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, 9);
  EXPECT_EQ(entries[0].a, testpeer::kRoadPotion);
  EXPECT_EQ(entries[1].type, 8);
  EXPECT_EQ(entries[1].a, testpeer::kRoadRewardMoney);
  EXPECT_EQ(entries[2].type, 5);
  EXPECT_EQ(entries[2].a, testpeer::kRoadCharacterIds[0]);
  EXPECT_EQ(entries[2].b, 300 + testpeer::kRoadRewardExp) << "the new total, not the gain";
  EXPECT_EQ(entries[3].type, 6);
  EXPECT_EQ(entries[3].b, 1050u);  // the new total, not the gain
  EXPECT_EQ(pushes[1].code, 4126);
  MsgValuesNotice gains;
  ASSERT_TRUE(Msg_DecodeValuesNotice(pushes[1].payload.data(), static_cast<int>(pushes[1].payload.size()), &gains));
  EXPECT_EQ(gains.gain1, testpeer::kRoadRewardExp);
  EXPECT_EQ(gains.experience, 300 + testpeer::kRoadRewardExp);
  EXPECT_EQ(gains.skillPoints, 20) << "the client stores what the notice carries";
  EXPECT_EQ(gains.shoutPoints, 7);
  EXPECT_EQ(pushes[2].code, 4060);
  ASSERT_EQ(pushes[2].payload.size(), 33u);
  EXPECT_EQ(GetRoad32(pushes[2].payload, 4), testpeer::kRoadNpcId);
}

TEST(SampleRoad, AYesToTheChiefFormsHisParty) {
  Bytes yes(9, 0);
  PutRoad32(yes, 0, testpeer::kRoadCharacterIds[0]);
  PutRoad32(yes, 4, testpeer::kRoadNpcId);
  std::uint16_t code = 0;
  Bytes answer;
  ASSERT_TRUE(testpeer::SampleRoadAnswer(testpeer::kRoadPartyAnswer, yes, &code, &answer));
  EXPECT_EQ(code, 4059);
  ASSERT_EQ(answer.size(), 16u + 2 * 28);
  EXPECT_EQ(GetRoad32(answer, 4), testpeer::kRoadNpcId) << "the chief leads";
  EXPECT_EQ(GetRoad32(answer, 16), testpeer::kRoadNpcId);
  EXPECT_EQ(GetRoad32(answer, 44), testpeer::kRoadCharacterIds[0]);
  PutRoad32(yes, 4, 12345);
  EXPECT_FALSE(testpeer::SampleRoadAnswer(testpeer::kRoadPartyAnswer, yes, &code, &answer)) << "another inviter";
}

}  // namespace
