// testpeer checks the header of every request against its code's record: the length, and a
// fresh serial or 0 as the code's senders give it. A wrong header is an error line of the
// transcript.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/login_server_thread.h"
#include "tests/support/raw_client.h"
#include "tools/testpeer/request_headers.h"
#include "tools/testpeer/sample_road.h"

namespace {

using testpeer::Bytes;
using testpeer::CheckRequestHeader;

struct HeaderCase {
  std::uint16_t code;
  std::uint32_t serial;
  std::size_t length;
  std::uint32_t shop;  // the first word (3191's shop)
  const char* wrong;   // empty: the header is right
};

TEST(TestpeerRequestHeaders, EachCodeHasItsLengthAndItsKindOfSerial) {
  const HeaderCase cases[] = {
      {3191, 5, 164, 3, ""},
      {3191, 0, 164, 3, "3191 serial 0, a fresh serial expected"},
      {3191, 0, 164, 51, ""},         // the assistant's supply purchase
      {3191, 0, 164, 100000001, ""},  // the assistant's purchase from the NPC it talks with
      {3191, 4, 163, 3, "3191 length 163, 164 expected"},
      {3192, 0, 2408, 3, "3192 serial 0, a fresh serial expected"},
      {4211, 0, 5768, 0, "4211 serial 0, a fresh serial expected"},
      {3112, 0, 8, 0, "3112 serial 0, a fresh serial expected"},
      {3193, 0, 132, 0, "3193 serial 0, a fresh serial expected"},
      {3087, 0, 2, 0, "3087 serial 0, a fresh serial expected"},
      {3088, 9, 2, 0, ""},
      {3209, 0, 4, 0, "3209 serial 0, a fresh serial expected"},
      {2040, 0, 4, 0, ""},
      {2040, 3, 4, 0, "2040 serial 3, serial 0 expected"},
      {3047, 0, 2, 0, ""},
      {3047, 0, 14, 0, ""},
      {3047, 0, 6, 0, "3047 length 6, 2 or 14 expected"},
      {3108, 0, 20, 0, ""},
      {3108, 8, 20, 0, ""},
      {3197, 0, 56, 0, ""},  // the player's move
      {3197, 0, 14, 0, ""},  // a script's walk
      {3197, 0, 20, 0, "3197 length 20, 56 or 14 expected"},
      {4999, 0, 3, 0, ""},  // a code without a record is not checked
  };
  for (const HeaderCase& c : cases) {
    Bytes payload(c.length, 0);
    for (int i = 0; i < 4 && i < static_cast<int>(c.length); ++i) payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.shop >> (8 * i));
    EXPECT_EQ(CheckRequestHeader(c.code, c.serial, payload), c.wrong) << c.code << " serial " << c.serial;
  }
}

TEST(TestpeerRequestHeaders, AWrongHeaderIsAnErrorOfTheTranscript) {
  qvtest::LoginServerThread server(testpeer::SampleRoadScenarioText("player1", "sample"));
  {
    qvtest::RawClient client(server.port());
    ASSERT_TRUE(client.Send(3193, Bytes(132, 0), 0));
    ASSERT_TRUE(client.Send(3193, Bytes(132, 0), 12));
    ASSERT_TRUE(client.Send(2028, Bytes(4, 0), 5));
    ASSERT_TRUE(client.Next().has_value());  // the record's answer: everything before it was read
  }
  int errors = 0;
  for (const std::string& line : server.Transcript())
    if (line.rfind("error ", 0) == 0) {
      ++errors;
      EXPECT_NE(line.find(" header 3193 serial 0, a fresh serial expected"), std::string::npos) << line;
    }
  EXPECT_EQ(errors, 1);
}

}  // namespace
