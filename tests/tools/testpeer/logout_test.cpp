// testpeer's answer to the player's logout: the directive's forms, the 4003 reply with the
// request's serial and result, its transcript fields, and the sample road answering it over
// loopback.

#include "tools/testpeer/logout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/login_server_thread.h"
#include "tests/support/raw_client.h"
#include "tests/support/test_helpers.h"
#include "tools/testpeer/sample_road.h"

namespace {

using testpeer::Bytes;

// Low byte first, as the payloads carry it: 1001 becomes E9 03 00 00.
Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

TEST(TestpeerLogout, TheDirectiveSetsTheAnswer) {
  // An empty scenario still answers, with result 0. A result of -1 is kept as the unsigned word
  // 0xFFFFFFFF, and "none" turns the answer off. For rows that must fail, the last two columns are
  // never compared.
  const struct {
    const char* text;
    bool ok, answer;
    std::uint32_t result;
  } cases[] = {
      {"", true, true, 0},
      {"logout-result 0\n", true, true, 0},
      {"logout-result 7\n", true, true, 7},
      {"logout-result -1\n", true, true, 0xFFFFFFFFu},
      {"logout-result none\n", true, false, 0},
      {"logout-result\n", false, true, 0},
      {"logout-result x7\n", false, true, 0},
      {"logout-result 1 2\n", false, true, 0},
  };
  for (const auto& c : cases) {
    testpeer::Scenario s;
    std::string error;
    EXPECT_EQ(testpeer::ParseScenario(c.text, &s, &error), c.ok) << c.text;
    if (!c.ok) {
      // The error has to name the directive, so that a scenario's writer can find the line.
      EXPECT_NE(error.find("logout-result"), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(s.logout.answer, c.answer) << c.text;
    EXPECT_EQ(s.logout.result, c.result) << c.text;
  }
}

TEST(TestpeerLogout, AnswersWithTheResultAndNamesTheId) {
  std::uint16_t code = 0;
  Bytes reply;
  std::string fields;
  testpeer::AnswerLogout({true, 5}, Le32(1001), &code, &reply, &fields);
  EXPECT_EQ(code, testpeer::kLogoutResult);
  EXPECT_EQ(reply, Le32(5));
  EXPECT_EQ(fields, " id=1001");

  // The first call's values are cleared, so a code of 0 and an empty reply show that this call
  // wrote neither.
  code = 0;
  reply.clear();
  testpeer::AnswerLogout({false, 0}, Le32(1001), &code, &reply, &fields);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(reply.empty());

  // Two bytes are too few for an id. What is there is still read low byte first, 1 + 2 * 256 =
  // 513, the field is marked malformed, and the reply goes out all the same.
  testpeer::AnswerLogout({true, 0}, Bytes{1, 2}, &code, &reply, &fields);
  EXPECT_EQ(fields, " id=513 malformed");
  EXPECT_EQ(reply, Le32(0));
}

using qvtest::RawClient;

TEST(TestpeerLogout, TheSampleRoadAnswersTheLogoutOverLoopback) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenario("player1", "sample"));
  const int port = server.port();
  ASSERT_NE(port, 0);
  {
    RawClient client(port);
    ASSERT_TRUE(client.connected());
    // The serial 77 is chosen by the client and must come back unchanged in the answer.
    ASSERT_TRUE(client.Send(testpeer::kLogoutRequest, Le32(testpeer::kRoadCharacterIds[0]), 77));
    const auto answer = client.Next();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->code, testpeer::kLogoutResult);
    EXPECT_EQ(answer->serial, 77u);
    EXPECT_EQ(answer->payload, Le32(0));
  }
  // The server writes its send line once the answer is out, which the client may read first.
  const auto logged = [&server](const std::string& line) {
    // The transcript is fetched anew on each call, so polling sees lines added since the last
    // look.
    for (const std::string& l : server.Transcript())
      if (l == line) return true;
    return false;
  };
  // The receive line is checked once, without polling, because the answer already shows that the
  // request was read.
  EXPECT_TRUE(logged("recv 1 3004 serial=77 len=4 id=1001"));
  EXPECT_TRUE(qvtest::PollUntil([] {}, [&] { return logged("send 1 4003 serial=77 len=4"); }));
}

}  // namespace
