// The sample road's fight: attacks and casts aimed at the passer-by are answered with the
// attack, the cast and its magic, hurts and, at the third blow, the death; the passer-by
// returns once its time has come. Requests before the player is known, at other targets or at
// a fallen passer-by are not answered.

#include "tools/testpeer/road_fight.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/testpeer/login_server.h"
#include "tools/testpeer/sample_road.h"

namespace {

using testpeer::Bytes;
using testpeer::FightPush;
using testpeer::RoadFight;
using Ms = std::chrono::milliseconds;

// The first test is one running fight on a single RoadFight: the player made known, the health
// lost and the pending return all carry over from step to step, so its blocks cannot be reordered.
// Requests go in as raw bytes, answers are read back at fixed offsets, and the time is an
// argument, so the return is checked without waiting. The second test only reads the sample
// scenario's fight settings.
constexpr std::uint32_t kPlayer = 1001, kFoe = 100000001;

// Writes low byte first into a buffer that must already hold at + 4 bytes; nothing here grows it.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The top byte is widened to unsigned before its shift, since as a plain int a value of 128 or
// more would reach the sign bit.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
Bytes Ready() {
  Bytes b(4, 0);
  Put32(b, 0, kPlayer);
  return b;
}
// Only the target, at offset 4, is filled in. The attacker's id expected in the answer therefore
// has to come from the earlier 3003 request.
Bytes Attack(std::uint32_t target) {
  Bytes b(14, 0);
  Put32(b, 4, target);
  return b;
}
Bytes Cast(std::uint32_t target) {
  Bytes b(28, 0);
  Put32(b, 0, kPlayer);
  Put32(b, 4, 1);  // magic 1
  b[8] = 3;        // level 3
  Put32(b, 12, target);
  return b;
}
std::vector<std::uint16_t> Codes(const std::vector<FightPush>& pushes) {
  std::vector<std::uint16_t> out;
  for (const FightPush& p : pushes) out.push_back(p.code);
  return out;
}

TEST(RoadFight, BlowsHurtThenKillAndThePasserByReturns) {
  RoadFight f(kFoe, 1000, 700);
  const auto t0 = RoadFight::Clock::time_point{};
  EXPECT_FALSE(f.Timed());
  EXPECT_TRUE(f.OnRequest(3198, Attack(kFoe), t0).empty()) << "the player is not known yet";
  EXPECT_TRUE(f.OnRequest(3003, Ready(), t0).empty());
  EXPECT_TRUE(f.OnRequest(3198, Attack(12345), t0).empty()) << "another target";
  EXPECT_TRUE(f.OnRequest(3198, Bytes(13, 0), t0).empty()) << "a short request";

  auto p = f.OnRequest(3198, Attack(kFoe), t0);
  ASSERT_EQ(Codes(p), (std::vector<std::uint16_t>{4010, 4014}));
  EXPECT_EQ(Get32(p[0].payload, 0), kPlayer);
  EXPECT_EQ(Get32(p[0].payload, 4), kFoe);
  ASSERT_EQ(p[1].payload.size(), 23u);
  EXPECT_EQ(Get32(p[1].payload, 0), kFoe);
  EXPECT_EQ(Get32(p[1].payload, 4), kPlayer);
  EXPECT_EQ(Get32(p[1].payload, 8), static_cast<std::uint32_t>(testpeer::kFightAttackDamage));
  // This last byte falls with the blows: 65 here, 15 after the cast. The third blow leaves
  // Health() at 0 and sends 4015 in place of 4014.
  EXPECT_EQ(p[1].payload[22], 65);

  p = f.OnRequest(3199, Cast(kFoe), t0);
  ASSERT_EQ(Codes(p), (std::vector<std::uint16_t>{4011, 4012, 4014}));
  EXPECT_EQ(p[0].payload.size(), 24u);
  // 24 bytes of head and 13 for the one hit, which byte 22 counts.
  EXPECT_EQ(p[1].payload.size(), 24u + 13u);
  EXPECT_EQ(p[1].payload[22], 1) << "one hit";
  EXPECT_EQ(p[2].payload[22], 15);

  p = f.OnRequest(3198, Attack(kFoe), t0);
  ASSERT_EQ(Codes(p).front(), 4010);
  EXPECT_EQ(p[1].code, 4015);
  EXPECT_EQ(p[1].payload.size(), 21u);
  EXPECT_EQ(f.Health(), 0);
  EXPECT_TRUE(f.OnRequest(3198, Attack(kFoe), t0).empty()) << "a fallen passer-by is not fought";
  EXPECT_TRUE(f.Timed()) << "its return is to come";

  // The death came at t0, so the wait counts from there: one millisecond early gives nothing, the
  // exact time gives the return.
  EXPECT_TRUE(f.Due(t0 + Ms(testpeer::kFightReturnMs - 1)).empty());
  p = f.Due(t0 + Ms(testpeer::kFightReturnMs));
  ASSERT_EQ(Codes(p), (std::vector<std::uint16_t>{4018}));
  // Two bytes stand before the record, hence the "2 +" in the offsets below.
  ASSERT_EQ(p[0].payload.size(), 2u + 1634u) << "one whole record";
  EXPECT_EQ(Get32(p[0].payload, 2 + 8), kFoe);
  EXPECT_EQ(Get32(p[0].payload, 2 + 15), 1000u);
  EXPECT_EQ(p[0].payload[2 + 6], 100) << "whole again";
  EXPECT_EQ(f.Health(), testpeer::kFightHealth);
  EXPECT_FALSE(f.Timed());
  EXPECT_TRUE(f.Due(t0 + Ms(60000)).empty());
}

TEST(RoadFight, TheSampleRoadFightsItsPasserBy) {
  testpeer::Scenario s;
  std::string error;
  ASSERT_TRUE(testpeer::ParseScenario(testpeer::SampleRoadScenarioText("player1", "sample"), &s, &error)) << error;
  EXPECT_TRUE(s.roadFight);
  EXPECT_EQ(s.fightFoe, testpeer::kRoadWalkerId);
  // The fight's x is where the passer-by's walk ends, not where it starts.
  EXPECT_EQ(s.fightX, testpeer::kRoadWalkerToX);
  EXPECT_EQ(s.fightY, testpeer::kRoadWalkerY);
}

}  // namespace
