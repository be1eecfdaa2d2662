// The UI probe: every scenario under tests/tools/ui_probe/ runs against the client and matches
// its golden transcript in tests/tools/ui_probe/golden/ (each scenario is also a ctest of its
// own); and the probe's usage, its diff on a mismatch, --update and a failing scenario.
//
// A new scenario is a .scn file there; `ui_probe --golden tests/tools/ui_probe/golden --update
// tests/tools/ui_probe/NAME.scn` writes its golden transcript, and the next build adds its ctest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/samplegame/sample_game.h"
#include "tools/ui_probe/golden.h"
#include "tools/ui_probe/scenario.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tests/tools/ui_probe_run.h"

namespace {

namespace fs = std::filesystem;
using namespace uiprobe_run;

fs::path Scenarios() { return qvtest::SourceDir() / "tests" / "tools" / "ui_probe"; }

// Writing the sample game is most of a probe run without --game (ten seconds of one under the
// sanitizers), so the runs here boot fresh copies of one sample game written by the same maker
// once for all of this program's processes; a run with `ownGame` lets the probe write its own.
const fs::path& SampleGame() {
  static const qvtest::TempDir dir;
  static const fs::path game = [] {
    const fs::path g = dir.path() / "game";
    EXPECT_EQ(qvtest::CopySampleGame(g.string(), samplegame::Options{}), "");
    return g;
  }();
  return game;
}

// Runs the probe program with the words given (each quoted for the shell).
ProbeRun RunProbe(const std::vector<std::string>& words, bool ownGame = false) {
  qvtest::TempDir tmp;
  std::string command = Quote(Probe().string());
  if (!ownGame) {
    const fs::path game = tmp.path() / "game";
    fs::copy(SampleGame(), game, fs::copy_options::recursive);
    command += " --game " + Quote(game.string());
  }
  for (const std::string& w : words) command += " " + Quote(w);
  return RunProbeCommand(command, tmp.path() / "err.txt");
}


std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(Scenarios(), ec))
    if (e.path().extension() == ".scn") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class UiProbeScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(UiProbeScenario, MatchesGolden) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  const fs::path shots = qvtest::ArtefactDir() / "ui_probe";
  fs::create_directories(shots);
  const ProbeRun r = RunProbe({"--golden", (Scenarios() / "golden").string(), "--shots", shots.string(),
                               "--window-shots", (shots / "windows").string(),
                               (Scenarios() / (GetParam() + ".scn")).string()});
  EXPECT_EQ(r.exit, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, UiProbeScenario, ::testing::ValuesIn(ScenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ---- the scenario reader and the diff, in process ----

TEST(UiProbeScenarioText, WordsQuotesCommentsAndLineNumbers) {
  std::vector<uiprobe::Command> commands;
  std::string error;
  ASSERT_TRUE(uiprobe::ParseScenario("# intro\r\n\nopen 2\r\ntype \"a b # c\" x  # tail\n  frames   3\n", &commands,
                                     &error))
      << error;
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].name, "open");
  EXPECT_EQ(commands[0].args, std::vector<std::string>{"2"});
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[1].args, (std::vector<std::string>{"a b # c", "x"}));
  EXPECT_EQ(commands[2].line, 5);
  EXPECT_FALSE(uiprobe::ParseScenario("frames 1\ntype \"open\n", &commands, &error));
  EXPECT_EQ(error, "line 2: a quoted word has no closing quote");
}

TEST(UiProbeScenarioText, HexPayloads) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"", true, {}},
      {"0a0B ff", true, {0x0a, 0x0b, 0xff}},
      {" 01 00\n00 00 ", true, {1, 0, 0, 0}},
      {"0", false, {}},      // half a byte
      {"0 1", false, {}},    // a pair split by a blank
      {"zz", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes;
    EXPECT_EQ(uiprobe::ParseHex(c.text, &bytes), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(UiProbeScenarioText, DiffShowsChangedLinesWithContext) {
  EXPECT_EQ(uiprobe::DiffLines("a\nb\n", "a\nb\n"), "");
  const std::string diff = uiprobe::DiffLines("1\n2\n3\n4\n5\n6\n7\n", "1\n2\n3\n4\nfive\n6\n7\n");
  EXPECT_EQ(diff, "...\n  3\n  4\n- 5\n+ five\n  6\n  7\n");
  EXPECT_EQ(uiprobe::DiffLines("x\n", "x\ny\n"), "  x\n+ y\n");
  EXPECT_NE(uiprobe::DiffLines("x\n", "x\r\n"), "");
}

// ---- the program ----

TEST(UiProbe, HelpPrintsTheCommands) {
  const ProbeRun r = RunProbe({"--help"});
  EXPECT_EQ(r.exit, 0);
  for (const char* word :
       {"usage: ui_probe", "--golden", "register ID NAME", "feed CODE", "dump objects", "screenshot", "check visible"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_EQ(RunProbe({}).exit, 2);
  EXPECT_EQ(RunProbe({"--backend", "vga", "x.scn"}).exit, 2);
}

// A golden file that differs fails with a diff naming both lines; --update makes it match.
TEST(UiProbe, MismatchShowsADiffAndUpdateRewrites) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  qvtest::TempDir tmp;
  const fs::path scn = tmp.Write("short.scn", "frames 1\ndump state own.level\n");
  const fs::path golden = tmp.Write("golden/short.txt", "== state (frame 2)\nscene 7 level 0\n");
  ProbeRun r = RunProbe({"--golden", golden.parent_path().string(), scn.string()});
  EXPECT_EQ(r.exit, 1) << r.err;
  EXPECT_NE(r.err.find("- scene 7 level 0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("+ scene 0 level 0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("+ own.level 0"), std::string::npos) << r.err;

  r = RunProbe({"--golden", golden.parent_path().string(), "--update", scn.string()});
  EXPECT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(ReadFile(golden).find("scene 0 level 0"), std::string::npos);
  r = RunProbe({"--golden", golden.parent_path().string(), scn.string()});
  EXPECT_EQ(r.exit, 0) << r.err;

  fs::remove(golden);
  r = RunProbe({"--golden", golden.parent_path().string(), scn.string()});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("--update"), std::string::npos) << r.err;
}

// A scene change through the scene runner: the probe's steps go on in the new scene, and a
// window open when the scene is left is gone with the old scene's objects.
TEST(UiProbe, SceneChangeKeepsTheScenarioRunning) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  qvtest::TempDir tmp;
  // The probe writes its own sample game here, as it does for a scenario run by hand.
  const ProbeRun r = RunProbe({tmp.Write("scene.scn",
                                         "register 2 test\nopen 2\nframes 30\nscene 1\ndump state\ndump events\n")
                                   .string()},
                              /*ownGame=*/true);
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("scene 1 level 0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("menu 2 window gone"), std::string::npos) << r.out;
}

// `check visible` with menu ids says of each whether it is open, before the findings.
TEST(UiProbe, CheckVisibleSaysWhichMenusAreOpen) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  qvtest::TempDir tmp;
  const ProbeRun r =
      RunProbe({tmp.Write("open.scn", "register 2 clean\nopen 2\nframes 3\ncheck visible 2 5\n").string()});
  ASSERT_EQ(r.exit, 0) << r.err;
  const std::size_t at = r.out.find("== visible, ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("findings (frame 4)\nmenu 2 open\nmenu 5 closed\n", at), std::string::npos) << r.out;
}

// `check clean` fails the run, after it has run to its end and written its golden, when a window
// it names is closed or has a finding of the placement rules on the frame (its texts' findings
// stay in the transcript); the findings of windows it does not name, and a clean window, leave
// the run passing.
TEST(UiProbe, CheckCleanFailsTheRunOnTheFindingsOfTheWindowsItNames) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  struct Case {
    const char* name;
    const char* check;
    int exit;
    std::vector<const char*> said;  // in ui_probe's error output
  };
  const std::vector<Case> cases = {
      {"the clean window", "check clean 3", 0, {}},
      {"another window's findings", "check visible 2\ncheck clean 3", 0, {}},
      {"the faulty window", "check clean 3 2", 1,
       {"line 6: menu 2 ProbeDrawnWindow: outside entry", "line 6: menu 2 ProbeDrawnWindow: offscreen"}},
      {"by its class", "check clean ProbeDrawnWindow", 1, {"line 6: menu 2 ProbeDrawnWindow: overlap button id 1"}},
      {"a closed window", "check clean 3 7", 1, {"line 6: menu 7 is not open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir tmp;
    const fs::path scn = tmp.Write("clean.scn", std::string("register 2 faults\nregister 3 clean\nopen 2\nopen 3\nframes 5\n") +
                                                    c.check + "\ndump state own.level\n");
    const ProbeRun r = RunProbe({"--golden", tmp.path().string(), "--update", scn.string()});
    EXPECT_EQ(r.exit, c.exit) << r.err;
    // The run went on to its end: the dump after the check is in the golden written.
    EXPECT_NE(ReadFile(tmp.path() / "clean.txt").find("own.level 0"), std::string::npos) << r.err;
    for (const char* want : c.said) EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
    EXPECT_EQ(r.err.find(": text "), std::string::npos) << r.err;
    EXPECT_NE(ReadFile(tmp.path() / "clean.txt").find("menu 2 ProbeDrawnWindow: text hidden \"黑字黑底\""), std::string::npos);
    if (c.exit == 0) {
      EXPECT_EQ(r.err.find("check clean names"), std::string::npos) << r.err;
    }
  }
}

TEST(UiProbe, ScenarioErrorsNameTheirLine) {
  if (!HaveFont()) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"unknown command", "frames 1\nfly 3\n", "line 2: unknown command fly"},
      {"unknown key", "key hyper\n", "line 1: unknown key hyper"},
      {"bad hex", "feed 2005 0g\n", "line 1: bad hex payload 0g"},
      {"missing hex file", "feed 2005 @nowhere.hex\n", "nowhere.hex"},
      {"payload too long", "feed 2005 @big.hex\n", "line 1: a payload holds at most 29988 bytes"},
      {"unknown state field", "dump state own.wings\n", "line 1: no state field own.wings"},
      {"unknown window", "register 2 castle\n", "line 1: no probe window castle"},
      {"open quote", "type \"abc\n", "line 1: a quoted word has no closing quote"},
      {"nothing sent", "frames 1\nwaitsent 123 3\n", "line 2: gave up waiting for message 123 from the client"},
      {"reply without a client", "reply 4999 -\n", "line 1: no client is connected to the fake server"},
      {"menu id out of range", "check visible 3 9999\n", "line 1: bad arguments to check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir tmp;
    tmp.Write("big.hex", std::string(2 * 30000, 'a'));
    const ProbeRun r = RunProbe({tmp.Write("bad.scn", c.text).string()});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
