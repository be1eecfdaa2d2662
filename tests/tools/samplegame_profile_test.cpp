// The sample game's assistant profiles of Gamma: the one the game ships names no skill in a skill
// set in use (the road teaches Gamma none, and a skill the character lacks is reported on every
// attempt, once a second); the hunting and camping forms fight with the sample skill.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "client/assistant/settings.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace {

namespace fs = std::filesystem;

bool ReadProfile(const fs::path& path, AssistSettings* out) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != sizeof(AssistSettings)) return false;
  std::memcpy(out, bytes.data(), sizeof *out);
  return true;
}

// The magic codes the profile fights with: the slots of the skill sets it has switched on.
std::string FightingSkills(const AssistSettings& s) {
  std::string out;
  if (s.runFlags & 0x2u)
    for (const AssistSlot& slot : s.skillSet1)
      if (slot.kind == 2 && slot.id != 0) out += "set1:" + std::to_string(slot.id) + " ";
  if (s.runFlags & 0x4u)
    for (const AssistSlot& slot : s.skillSet2)
      if (slot.kind == 2 && slot.id != 0) out += "set2:" + std::to_string(slot.id) + " ";
  return out;
}

TEST(SampleGameProfile, TheShippedProfileNamesNoSkillTheRoadNeverTaught) {
  qvtest::TempDir dir;
  ASSERT_TRUE(samplegame::WriteAssistantProfile(dir.str()));
  AssistSettings s{};
  ASSERT_TRUE(ReadProfile(dir.path() / "Profile" / "0001_Gamma.set", &s));
  EXPECT_EQ(FightingSkills(s), "");
  EXPECT_NE(s.runFlags & 0x80000000u, 0u) << "it still answers every party query";
  EXPECT_EQ(+s.queryAnswerKind, 2);
}

TEST(SampleGameProfile, TheHuntingAndCampingFormsFightWithTheSampleSkill) {
  qvtest::TempDir dir;
  ASSERT_TRUE(samplegame::WriteHuntingProfile(dir.str(), "Hunter"));
  ASSERT_TRUE(samplegame::WriteCampingProfile(dir.str(), "Camper"));
  AssistSettings hunt{}, camp{};
  ASSERT_TRUE(ReadProfile(dir.path() / "Profile" / "0001_Hunter.set", &hunt));
  ASSERT_TRUE(ReadProfile(dir.path() / "Profile" / "0001_Camper.set", &camp));
  EXPECT_EQ(FightingSkills(hunt), "set1:1 ");
  EXPECT_EQ(FightingSkills(camp), "set1:1 ");
  EXPECT_NE(camp.optionWord & 0x8u, 0u);
}

}  // namespace
