// The incarnation cards, the eight gates and the battle skills as a player meets them on the
// road, judged by the visibility check: every text they write reads against what lies under it
// and nothing they draw leaves them. What the check still reports of them comes from elsewhere:
// captions on the shared button pictures, controls that overlap where their windows place them,
// a page as wide as the screen dragged off its edge, and the gate ring's set tip, which hangs
// right of the ring.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

// The findings of the windows of `menus` in the run's closing summary.
std::vector<std::string> Findings(const std::string& out, const std::regex& menus) {
  std::vector<std::string> found;
  const std::size_t at = out.find("== visibility: ");
  if (at == std::string::npos) return found;
  std::istringstream in(out.substr(at));
  for (std::string l; std::getline(in, l);)
    if (std::regex_search(l, menus)) found.push_back(l);
  return found;
}

std::string RunJudged(const std::string& scenario) {
  qvtest::TempDir dir;
  for (const char* name : {"road_enter.inc", scenario.c_str()})
    std::filesystem::copy_file(qvtest::SourceDir() / "tests/tools/ui_probe" / name, dir.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  int status = 0;
  const std::string out = qvtest::RunCommand("cd '" + dir.str() + "' && QV_PROBE_JUDGE_ROAD=1 '" +
                                                 (qvtest::BuildDir() / "tools/ui_probe/ui_probe").string() + "' " +
                                                 scenario,
                                             &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Captions drawn by the framework on the sample game's shared button pictures (Btn02_1, Btn04_1).
const std::set<std::string> kSharedButtonCaptions = {"變身", "卡片煉化", "換魂", "套用", "提升", "確定"};

struct JudgedCase {
  const char* scenario;
  const char* menus;  // the windows judged
};

class EnhanceWindowsOnTheRoad : public ::testing::TestWithParam<JudgedCase> {};

TEST_P(EnhanceWindowsOnTheRoad, TheirTextsReadAndTheirDrawingsStayInside) {
  const JudgedCase& c = GetParam();
  const std::string out = RunJudged(c.scenario);
  ASSERT_NE(out.find("== visibility: "), std::string::npos) << out;
  const std::regex text(R"re(: text (contrast \d+|covered|clipped) "([^"]*)")re");
  for (const std::string& f : Findings(out, std::regex(c.menus))) {
    std::smatch m;
    if (std::regex_search(f, m, text)) {
      EXPECT_TRUE(kSharedButtonCaptions.count(m[2].str()) != 0) << f;
      continue;
    }
    EXPECT_EQ(f.find(": outside "), std::string::npos) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, EnhanceWindowsOnTheRoad,
                         ::testing::Values(JudgedCase{"road_cards.scn", "^menu 109 "},
                                           JudgedCase{"road_cards_pages.scn", "^menu 109 "},
                                           JudgedCase{"road_gates.scn", "^menu 10[01] "},
                                           JudgedCase{"road_battle_skills.scn", "^menu 10[4-6] "}),
                         [](const ::testing::TestParamInfo<JudgedCase>& info) {
                           std::string name = info.param.scenario;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

}  // namespace
