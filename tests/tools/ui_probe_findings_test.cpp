// What becomes of the visibility check's findings: every finding fails its scenario but those the
// check's own table allows (by window, rule and text) and those of windows still being mended
// (recorded in the golden); a finding names the text's id where the text table gives it; and at a
// scenario's end every state of every open window (the kit's tabs, say) is shown and judged.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/samplegame/sample_game.h"
#include "tools/ui_probe/finding_rules.h"
#include "tools/ui_probe/probe_states.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tests/tools/ui_probe_run.h"

namespace {

namespace fs = std::filesystem;
using uiprobe::AllowedFinding;
using uiprobe::FindingVerdict;
using uiprobe::JudgeFinding;
namespace vis = uiprobe::vis;
using namespace uiprobe_run;

TEST(UiProbeFindings, TheAllowedTableNamesWindowRuleAndText) {
  const AllowedFinding allowed[] = {
      {"menu 22 hForm_Auction", "text overlaps", "倉庫", "the tab caption lies on its neighbour by design"},
      {"menu 7 BagWindow", "text faint", "0/0", "the empty count is dimmed"},
  };
  const std::string_view mending[] = {"menu 5 ShopWindow", "window login"};
  struct Case {
    const char* line;
    FindingVerdict verdict;
  };
  const Case cases[] = {
      {"menu 22 hForm_Auction: text overlaps \"倉庫\" at 1,2-3,4 and \"拍賣\" at 5,6-7,8", FindingVerdict::Allowed},
      // Another text, another rule or another window of the same words: a fault.
      {"menu 22 hForm_Auction: text overlaps \"拍賣\" at 1,2-3,4 and \"倉庫\" at 5,6-7,8", FindingVerdict::Fails},
      {"menu 22 hForm_Auction: text faint \"倉庫\" at 1,2-3,4: contrast 2.1:1", FindingVerdict::Fails},
      {"menu 23 hForm_Auction: text overlaps \"倉庫\" at 1,2-3,4 and \"拍賣\" at 5,6-7,8", FindingVerdict::Fails},
      {"menu 22: text overlaps \"倉庫\" at 1,2-3,4 and \"拍賣\" at 5,6-7,8", FindingVerdict::Fails},
      // A text that only starts so is another text.
      {"menu 7 BagWindow: text faint \"0/0/0\" at 1,2-3,4: contrast 2.1:1", FindingVerdict::Fails},
      {"menu 7 BagWindow: text faint \"0/0\" id 12 at 1,2-3,4: contrast 2.1:1", FindingVerdict::Allowed},
      // The road keys a faint or hidden text by its words alone.
      {"menu 7 BagWindow: text faint or hidden \"0/0\" at *: contrast *", FindingVerdict::Allowed},
      {"menu 7 BagWindow: text hidden \"0/0\" at 1,2-3,4: contrast 1.2:1", FindingVerdict::Fails},
      // A window being mended: recorded, not failing; a window whose name only starts so fails.
      {"menu 5 ShopWindow: text cut \"買\" at 1,2-3,4: 80% of 100 stroke pixels", FindingVerdict::BeingMended},
      {"window login: stray text \"版本\" at 1,2-3,4", FindingVerdict::BeingMended},
      {"menu 55 ShopWindow: text cut \"買\" at 1,2-3,4: 80% of 100 stroke pixels", FindingVerdict::Fails},
      {"menu 5 ShopWindowX: text cut \"買\" at 1,2-3,4: 80% of 100 stroke pixels", FindingVerdict::Fails},
      {"tooltip: stray tooltip \"說明\" at 1,2-3,4 without its box", FindingVerdict::Fails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(JudgeFinding(c.line, allowed, mending), c.verdict);
  }
}

// Each row of the check's own tables says what it allows and why; the windows being mended are
// named as findings name them.
TEST(UiProbeFindings, TheTablesRowsAreWhole) {
  for (const AllowedFinding& a : uiprobe::AllowedFindings()) {
    if (a.window[0] == 0) continue;  // the empty table's placeholder
    EXPECT_NE(std::string(a.rule), "") << a.window;
    EXPECT_NE(std::string(a.text), "") << a.window;
    EXPECT_GT(std::string(a.reason).size(), 10u) << a.window;
  }
  for (const std::string_view w : uiprobe::WindowsBeingMended()) {
    EXPECT_TRUE(w.rfind("menu ", 0) == 0 || w.rfind("window ", 0) == 0 || w == "tooltip") << w;
    EXPECT_EQ(w.find(": "), std::string_view::npos) << w;
  }
}

// The states planned for the open windows: each tab of a kit's tab row but the one shown (back to
// it), each drop-down of a layout window (closed by a second click), the table's rows for a window
// whose tabs the kit does not mark (back to its first tab; a number box closed); nothing for the
// tooltip's layer, a parked window or a row whose control is not there.
TEST(UiProbeFindings, EachWindowsStatesArePlannedWithTheWayBack) {
  auto control = [](const char* name, vis::Control::Role role = vis::Control::kPlain, bool selected = false) {
    vis::Control c;
    c.name = name;
    c.rect = {10, 10, 40, 30};
    c.role = role;
    c.selected = selected;
    return c;
  };
  vis::Window kit;
  kit.name = "menu 30 FriendRoster";
  kit.controls = {control("button id 1", vis::Control::kTab), control("button id 2", vis::Control::kTab, true),
                  control("button id 3"), control("button id 5", vis::Control::kDropDown)};
  vis::Window army;
  army.name = "menu 7 ArmyMain";
  for (const char* n : {"button id 11", "button id 12", "button id 13", "button id 15", "button id 4"})
    army.controls.push_back(control(n));
  vis::Window bank;
  bank.name = "menu 17 GM_BankStore";
  bank.controls = {control("button id 3")};
  vis::Window parked = army;
  parked.parked = true;
  vis::Window tip;
  tip.name = "tooltip";
  tip.tipLayer = true;
  tip.controls = {control("button id 1", vis::Control::kTab)};

  std::string got;
  for (const uiprobe::WindowState& s : uiprobe::PlanWindowStates({kit, army, bank, parked, tip})) {
    got += s.window + ": " + s.label + " by " + s.control + ", back ";
    got += s.back == uiprobe::WindowState::kClickHome ? "by " + s.home
           : s.back == uiprobe::WindowState::kClickAgain ? std::string("by a second click")
                                                          : std::string("closing what opened");
    got += "\n";
  }
  EXPECT_EQ(got,
            "menu 30 FriendRoster: tab 1 by button id 1, back by button id 2\n"
            "menu 30 FriendRoster: list button id 5 by button id 5, back by a second click\n"
            "menu 7 ArmyMain: tab 2 by button id 12, back by button id 11\n"
            "menu 7 ArmyMain: tab 3 by button id 13, back by button id 11\n"
            // The army's fourth tab (button id 14) is not there: its fifth keeps its number.
            "menu 7 ArmyMain: tab 5 by button id 15, back by button id 11\n"
            "menu 17 GM_BankStore: box button id 3 by button id 3, back closing what opened\n");
}

std::string Described(const std::vector<uiprobe::WindowState>& states) {
  std::string got;
  for (const uiprobe::WindowState& s : states) {
    got += s.window + ": " + s.label + " by " + s.control + ", back ";
    got += s.back == uiprobe::WindowState::kClickHome ? "by " + s.home
           : s.back == uiprobe::WindowState::kClickAgain ? std::string("by a second click")
                                                          : std::string("closing what opened");
    got += "\n";
  }
  return got;
}

vis::Control Button(const std::string& name, vis::Rect rect = {10, 10, 40, 30}, bool clickable = true) {
  vis::Control c;
  c.name = name;
  c.rect = rect;
  c.clickable = clickable;
  return c;
}

// The card window opens each page as a window of its own class: the pages are one window (its
// menu id stays), and the way back from another page is the tab of the page shown, whichever it is.
TEST(UiProbeFindings, TheCardWindowsPagesAreOneWindowComingBackToThePageShown) {
  EXPECT_EQ(uiprobe::WindowKey("menu 109 GroupPage"), "menu 109");
  EXPECT_EQ(uiprobe::WindowKey("menu 109 SwapPage"), "menu 109");
  EXPECT_EQ(uiprobe::WindowKey("menu 7"), "menu 7");
  EXPECT_EQ(uiprobe::WindowKey("window hForm_Detail"), "window hForm_Detail");
  vis::Window group;
  group.name = "menu 109 GroupPage";
  for (const char* n : {"button id 31", "button id 32", "button id 33", "button id 34", "button id 16", "button id 19"})
    group.controls.push_back(Button(n));
  EXPECT_EQ(Described(uiprobe::PlanWindowStates({group})),
            "menu 109 GroupPage: tab 1 by button id 34, back by button id 32\n"
            "menu 109 GroupPage: tab 2 by button id 31, back by button id 32\n"
            "menu 109 GroupPage: tab 4 by button id 33, back by button id 32\n"
            "menu 109 GroupPage: list button id 16 by button id 16, back by a second click\n");
  // Found again by its menu id once a page has renamed it.
  vis::Window collection = group;
  collection.name = "menu 109 CollectionPage";
  const std::vector<vis::Window> open = {collection};
  ASSERT_NE(uiprobe::FindStateWindow(open, "menu 109"), nullptr);
  EXPECT_EQ(uiprobe::FindStateWindow(open, "menu 109")->name, "menu 109 CollectionPage");
}

// Once a tab is shown, the window as it stands then is planned for the states under it: its pages
// (back to the page it opens on), its lists and boxes, never its tabs again; under a page only its
// lists and boxes; nothing under a list. A row of sub-tabs whose count changes from tab to tab is
// found by where it lies, the first of them home.
TEST(UiProbeFindings, TheStatesUnderATabArePlannedOnTheTabShown) {
  vis::Window skill;
  skill.name = "menu 4 SkillWindow";
  skill.controls = {Button("button id 32"), Button("button id 33"), Button("button id 11", {10, 10, 40, 30}, false),
                    Button("button id 12"), Button("button id 13"), Button("button id 4")};
  uiprobe::WindowState tab{"menu 4 SkillWindow", "menu 4", "button id 31", "tab 2", uiprobe::StateKind::Tab,
                           uiprobe::WindowState::kClickHome, "button id 32"};
  EXPECT_EQ(Described(uiprobe::PlanStatesUnder(skill, tab)),
            "menu 4 SkillWindow: tab 2 > page button id 12 by button id 12, back by button id 11\n"
            "menu 4 SkillWindow: tab 2 > page button id 13 by button id 13, back by button id 11\n");
  uiprobe::WindowState page = tab;
  page.kind = uiprobe::StateKind::Page;
  EXPECT_EQ(Described(uiprobe::PlanStatesUnder(skill, page)), "");

  vis::Window auction;
  auction.name = "menu 22 hForm_Auction";
  auction.rect = {100, 50, 800, 600};
  // The category tabs at the top, three sub-tabs 75 below the window's top, a row of goods.
  auction.controls = {Button("button id 0 #1", {103, 96, 240, 119}), Button("button id 0 #2", {155, 125, 240, 150}),
                      Button("button id 0 #3", {247, 125, 332, 150}), Button("button id 0 #4", {339, 125, 424, 150}),
                      Button("button id 0 #5", {155, 160, 240, 190})};
  tab.window = auction.name;
  tab.key = "menu 22";
  tab.control = "button id 0 #14";
  tab.label = "tab 2";
  EXPECT_EQ(Described(uiprobe::PlanStatesUnder(auction, tab)),
            "menu 22 hForm_Auction: tab 2 > page 2 by button id 0 #3, back by button id 0 #2\n"
            "menu 22 hForm_Auction: tab 2 > page 3 by button id 0 #4, back by button id 0 #2\n");
  uiprobe::WindowState list = tab;
  list.kind = uiprobe::StateKind::List;
  EXPECT_EQ(Described(uiprobe::PlanStatesUnder(auction, list)), "");
}

// The way back goes to the tab the window shows, wherever the scenario left it: the synthesis
// picker left on its option tab (its fourth category parked off the screen) comes back to that
// tab; a column of form tabs, named by an order that moves with the page, comes back to the one
// whose picture is the pressed one.
TEST(UiProbeFindings, TheWayBackIsTheTabShown) {
  vis::Window picker;
  picker.name = "menu 45 SynthesisPicker";
  picker.controls = {Button("button id 11"), Button("button id 12"), Button("button id 21"),
                     Button("button id 24", {30695, 135, 30745, 159})};
  EXPECT_EQ(Described(uiprobe::PlanWindowStates({picker})),
            "menu 45 SynthesisPicker: tab 1 by button id 11, back by button id 12\n");
  picker.controls.back().rect = {897, 135, 947, 159};
  EXPECT_EQ(Described(uiprobe::PlanWindowStates({picker})),
            "menu 45 SynthesisPicker: tab 2 by button id 12, back by button id 11\n"
            "menu 45 SynthesisPicker: page button id 24 by button id 24, back by button id 21\n");

  vis::Window alchemy;
  alchemy.name = "menu 93 hForm_Alchemy";
  alchemy.rect = {45, 45, 500, 600};
  alchemy.controls = {Button("button id 0 #1", {178, 515, 240, 539})};
  for (int m = 0; m < 4; ++m) {
    vis::Control tab = Button("button id 0 #" + std::to_string(m + 2), {403, 120 + 25 * m, 465, 144 + 25 * m});
    tab.picture = m == 2 ? 8 : 7;  // the third mode shown
    alchemy.controls.push_back(tab);
  }
  const std::vector<uiprobe::WindowState> states = uiprobe::PlanWindowStates({alchemy});
  EXPECT_EQ(Described(states),
            "menu 93 hForm_Alchemy: tab 1 by button id 0 #2, back by button id 0 #4\n"
            "menu 93 hForm_Alchemy: tab 2 by button id 0 #3, back by button id 0 #4\n"
            "menu 93 hForm_Alchemy: tab 4 by button id 0 #5, back by button id 0 #4\n");
  ASSERT_FALSE(states.empty());
  // Found again by their order in the column when clicked.
  EXPECT_EQ(states[0].controlAt, 0);
  EXPECT_EQ(states[0].homeAt, 2);
}

// ---- through the probe ----

// The scenario run with --update into a golden of its own.
ProbeRun RunScenario(const std::string& text) {
  qvtest::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  EXPECT_EQ(qvtest::CopySampleGame(game.string(), samplegame::Options{}), "");
  const fs::path scn = tmp.Write("states.scn", text);
  const std::string command = Quote(Probe().string()) + " --game " + Quote(game.string()) + " --golden " +
                              Quote(tmp.path().string()) + " --update " + Quote(scn.string());
  ProbeRun r = RunProbeCommand(command, tmp.path() / "err.txt");
  r.golden = ReadFile(tmp.path() / "states.txt");
  return r;
}


// The probe's window of faults is in the table of windows being mended as menu 2; as menu 5 it is
// not: the same findings then fail the run, after its golden is written with them.
TEST(UiProbeFindings, AFindingFailsTheRunUnlessItsWindowIsBeingMended) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  struct Case {
    int menu;
    int exit;
  };
  for (const Case c : {Case{2, 0}, Case{5, 1}}) {
    SCOPED_TRACE(c.menu);
    const std::string menu = std::to_string(c.menu);
    const ProbeRun r = RunScenario("nologin\nregister " + menu + " faults\nopen " + menu + "\nframes 5\n");
    EXPECT_EQ(r.exit, c.exit) << r.err;
    const std::string finding = "menu " + menu + " ProbeDrawnWindow: text hidden \"黑字黑底\"";
    EXPECT_NE(r.golden.find(finding), std::string::npos) << r.golden;
    if (c.exit == 0) {
      EXPECT_EQ(r.err.find("visibility: "), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find("visibility: " + finding), std::string::npos) << r.err;
    }
  }
}

// A finding names its text's id: the text drawn as the table holds it (whose words another id
// shares) and the text copied first (whose words are its own).
TEST(UiProbeFindings, AFindingNamesItsTextsId) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  const ProbeRun r = RunScenario("nologin\nregister 2 faults\nopen 2\nframes 5\n");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.golden.find("menu 2 ProbeDrawnWindow: text hidden \"技能\" id 20025 at "), std::string::npos) << r.golden;
  EXPECT_NE(r.golden.find("menu 2 ProbeDrawnWindow: text hidden \"所需功勳\" id 20032 at "), std::string::npos)
      << r.golden;
  // The probe's own words are no text of the table.
  EXPECT_NE(r.golden.find("menu 2 ProbeDrawnWindow: text hidden \"黑字黑底\" at "), std::string::npos) << r.golden;
}

// At the end the kit's tab row is gone through: the tab not shown is clicked and judged, and the
// window comes back to the tab it showed.
TEST(UiProbeFindings, TheEndShowsEachTabOfTheKitsTabRows) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  // (The run passes or fails by the findings of the sample's tab row, which another change mends.)
  const ProbeRun r = RunScenario("nologin\nregister 2 v38list\nopen 2\nframes 10\n");
  ASSERT_LE(r.exit, 1) << r.err;
  const std::size_t at = r.golden.find("== window states: 1 shown\n");
  ASSERT_NE(at, std::string::npos) << r.golden;
  EXPECT_NE(r.golden.find("menu 2 ListWindow: tab 2\n", at), std::string::npos) << r.golden;
}

// After every way back the window must be as it was: the item mall left on its third tab (a
// player's click) is brought back by its first, the tab it opens on (the mall's rows cannot tell
// which tab is shown), and the run fails naming the state, since the states after it would be
// judged on another page.
TEST(UiProbeFindings, AWayBackThatDoesNotBringTheWindowBackFailsTheRun) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  const std::string open =
      "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\nopen 0\nframes 4\n"
      "keydown alt\nframes 1\nkey u\nframes 1\nkeyup alt\nframes 10\n";
  struct Case {
    const char* steps;
    int exit;
  };
  for (const Case c : {Case{"", 0}, Case{"click 324 75\nframes 6\n", 1}}) {
    SCOPED_TRACE(c.steps);
    const ProbeRun r = RunScenario(open + c.steps);
    EXPECT_EQ(r.exit, c.exit) << r.err;
    EXPECT_NE(r.golden.find("menu 1 MallWindow: tab 2"), std::string::npos) << r.golden;
    EXPECT_EQ(r.golden.find("menu 1 MallWindow: tab 2 (NOT BACK)") != std::string::npos, c.exit == 1) << r.golden;
    EXPECT_EQ(r.err.find("window states: menu 1 MallWindow is not back from tab 2 by button id 17") != std::string::npos,
              c.exit == 1)
        << r.err;
  }
}

}  // namespace
