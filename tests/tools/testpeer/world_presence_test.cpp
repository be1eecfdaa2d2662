// The test peer's world presence directives: each becomes one pushed message with the
// payload the client's handlers read; malformed ones are refused with the line.

#include "tools/testpeer/world_presence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each line is parsed alone as a whole scenario, so an accepted one must yield exactly one rule.
TEST(TestpeerWorld, DirectiveCases) {
  struct Case {
    const char* line;
    bool ok;
    std::uint16_t after, code;
    std::size_t length;
  };
  // Lengths follow from the arguments: two colon-separated entries give 2 + 2 * 1634 = 3270 bytes,
  // and the walk stays at 23 with or without its last number.
  const Case cases[] = {
      {"world-in 3003 1:64:128 2:0:0:3:6", true, 3003, 4018, 2 + 2 * 1634},
      {"world-walk 3003 9 0 0 64 64 100", true, 3003, 4008, 23},
      {"world-walk 3003 9 0 0 64 64 100 2", true, 3003, 4008, 23},
      {"world-out 3113 9,10,11", true, 3113, 4019, 14},
      {"world-entry 3003 21 640 480 10.0.0.1 7000", true, 3003, 4006, 44},
      {"world-in 3003 1:64", false, 0, 0, 0},
      {"world-walk 3003 9 0 0", false, 0, 0, 0},
      {"world-out 3003 x", false, 0, 0, 0},
      {"world-jump 3003 1", false, 0, 0, 0},
  };
  for (const Case& k : cases) {
    testpeer::Scenario s;
    std::string error;
    EXPECT_EQ(testpeer::ParseScenario(std::string(k.line) + "\n", &s, &error), k.ok) << k.line << ": " << error;
    // The zeros in refused rows are fillers that are never compared.
    if (!k.ok) continue;
    // Stops the test here, since the checks below index rules[0].
    ASSERT_EQ(s.rules.size(), 1u) << k.line;
    EXPECT_EQ(s.rules[0].after, k.after);
    EXPECT_EQ(s.rules[0].code, k.code);
    EXPECT_EQ(s.rules[0].payload.size(), k.length) << k.line;
  }
}

TEST(TestpeerWorld, RecordAndRequestFields) {
  const testpeer::Bytes r = testpeer::MakeWorldCharacter(0x01020304, 64, -1, 3, 6);
  ASSERT_EQ(r.size(), 1634u);
  // The id is stored low byte first: 0x01020304 puts 4 at offset 8 and 1 at offset 11.
  EXPECT_EQ(r[8], 4);
  EXPECT_EQ(r[11], 1);
  // A byte of the -1 argument, whose bytes are all 0xFF.
  EXPECT_EQ(r[19], 0xFF);
  EXPECT_EQ(r[38], 3);
  EXPECT_EQ(r[39], 6);
  EXPECT_EQ(r[34] | r[35] | r[36] | r[37], 0);  // no effect bits
  EXPECT_EQ(testpeer::WorldRequestFields(3197, {0x00, 0xAB}), " bytes=00ab");
  // The other code gives an empty string even though it has a payload byte.
  EXPECT_EQ(testpeer::WorldRequestFields(2001, {0x00}), "");
}

}  // namespace
