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

// The gate detail (menu 101, at 450,73 on the road) keeps its left column, x 20 to 130, for the
// eight gate buttons: the texts drawn there are their captions, nothing else.
TEST(EightGatesDetailOnTheRoad, OnlyTheGateCaptionsStandInTheGateColumn) {
  const std::string out = RunJudged("road_gates.scn");
  const std::set<std::string> captions = {"休門", "生門", "傷門", "杜門", "景門", "死門", "驚門", "開門"};
  const std::string head = "== texts drawn, planes 0 to 100000 in 450,73 to 990,573";
  std::size_t at = out.find(head);
  ASSERT_NE(at, std::string::npos) << out;
  const std::regex line(R"re(^plane \d+ at (\d+),(\d+) colour=\w+ "([^"]*)")re");
  int seen = 0;
  for (; at != std::string::npos; at = out.find(head, at + 1)) {
    std::istringstream in(out.substr(at + head.size() + 1));
    for (std::string l; std::getline(in, l) && l.rfind("plane ", 0) == 0;) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(l, m, line)) << l;
      const int x = std::stoi(m[1].str()) - 450;
      if (x < 20 || x >= 130) continue;
      ++seen;
      EXPECT_TRUE(captions.count(m[3].str()) != 0) << l;
    }
  }
  EXPECT_GE(seen, 8);
}

}  // namespace
