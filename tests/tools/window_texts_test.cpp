// Texts a player reads side by side must not cover each other. The assistant window on the sample
// game, opened on the road as a player opens it (Alt+H): on each of its five pages no two texts
// the last frame drew inside the window cover each other, and each lies within the window's
// border (the page code's own controls and the layout file's controls share every page). The
// stall windows of the road: no label covers the value drawn beside it, and no picture they draw
// is missing from the sample game. The ability details window: its picture and labels are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

constexpr int kLeft = 540, kTop = 45, kWidth = 480, kHeight = 540;  // the window and its board

struct DrawnText {
  int x, y, w;
  std::string text;
};

// Glyph cells of the window font: 12 pixels a Big5 character, 6 an ASCII one.
int TextWidth(const std::string& utf8) {
  int w = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80) w += 6;
    else if (c >= 0xC0) w += 12;
  }
  return w;
}

// The page dumps: one list of texts for each "== texts drawn" block.
std::vector<std::vector<DrawnText>> PageTexts(const std::string& out) {
  std::vector<std::vector<DrawnText>> pages;
  const std::regex line(R"re(^plane \d+ at (-?\d+),(-?\d+) colour=\w+ "(.*)"$)re");
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("== texts drawn", 0) == 0) pages.emplace_back();
    std::smatch m;
    if (!pages.empty() && std::regex_match(l, m, line))
      pages.back().push_back({std::stoi(m[1]), std::stoi(m[2]), TextWidth(m[3]), m[3]});
  }
  return pages;
}

// Runs the scenario in `dir` with the probe; its output.
std::string RunProbe(const qvtest::TempDir& dir, const std::string& scenario) {
  std::filesystem::copy_file(qvtest::SourceDir() / "tests/tools/ui_probe/road_enter.inc", dir.path() / "road_enter.inc",
                             std::filesystem::copy_options::overwrite_existing);
  int status = 0;
  const std::string out = qvtest::RunCommand(
      "cd '" + dir.str() + "' && '" + (qvtest::BuildDir() / "tools/ui_probe/ui_probe").string() + "' " + scenario, &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Every pair of texts of one dump that cover each other.
void ExpectNoneCover(const std::vector<DrawnText>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      const DrawnText& a = texts[i];
      const DrawnText& b = texts[j];
      // One pixel of a neighbour's cell may touch: glyphs leave their cell's edge blank.
      const bool cover = a.x + a.w - 1 > b.x && b.x + b.w - 1 > a.x && a.y + 11 > b.y && b.y + 11 > a.y;
      EXPECT_FALSE(cover) << a.text << " at " << a.x << "," << a.y << " covers " << b.text << " at " << b.x << ","
                          << b.y;
    }
}

// A page as the probe dumps it: its texts, each as wide as its glyphs reach (16 pixels a Big5
// character in the labels' font, 12 in the small one: the pitch of its glyphs in the draw list),
// and the pictures of the check boxes and the selectors' arrows (both of one size).
struct PageDraw {
  std::vector<DrawnText> texts;
  struct Box {
    int x, y, w, h;
  };
  std::vector<Box> checks;
};

std::vector<PageDraw> MeasuredPages(const std::string& out, int checkSide) {
  std::vector<PageDraw> pages;
  const std::regex text(R"re(^plane \d+ at (-?\d+),(-?\d+) colour=\w+ "(.*)"$)re");
  const std::regex entry(R"re(^plane \d+ at (-?\d+),(-?\d+) flags=\w+ colour=\w+ aux=\d+ clip=(\S+) shape (\d+)x(\d+)$)re");
  std::istringstream in(out);
  bool inDraw = false;
  // The text whose glyphs the draw list is going through: its glyphs share its clip and row.
  DrawnText* run = nullptr;
  std::string runClip;
  int runFirst = 0, runLast = 0, runCount = 0;
  auto endRun = [&] {
    if (run != nullptr && runCount > 1) run->w = runLast - runFirst + (runLast - runFirst) / (runCount - 1);
    run = nullptr;
  };
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("== ", 0) == 0) {
      endRun();
      inDraw = l.rfind("== draw", 0) == 0;
      if (l.rfind("== texts drawn", 0) == 0) pages.emplace_back();
      continue;
    }
    if (pages.empty()) continue;
    PageDraw& page = pages.back();
    std::smatch m;
    if (!inDraw && std::regex_match(l, m, text)) {
      page.texts.push_back({std::stoi(m[1]), std::stoi(m[2]), TextWidth(m[3]), m[3]});
      continue;
    }
    if (!inDraw || !std::regex_match(l, m, entry)) continue;
    const int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[4]), h = std::stoi(m[5]);
    if (w != 0) {
      endRun();
      if (w == checkSide && h == checkSide) page.checks.push_back({x, y, w, h});
      continue;
    }
    // A glyph where another text starts begins that text's run, though it shares the row and clip.
    DrawnText* starts = nullptr;
    for (DrawnText& t : page.texts)
      if (t.x == x && t.y == y && &t != run) starts = &t;
    if (starts == nullptr && run != nullptr && m[3] == runClip && y == run->y) {
      runLast = x;
      ++runCount;
      continue;
    }
    endRun();
    for (DrawnText& t : page.texts)
      if (&t == starts) {
        run = &t;
        runClip = m[3];
        runFirst = runLast = x;
        runCount = 1;
        break;
      }
  }
  return pages;
}

TEST(AssistantPageTexts, NoTwoTextsOfAPageCoverEachOtherOrACheckBoxAndAllStayInside) {
  qvtest::TempDir dir;
  const std::string box = " " + std::to_string(kLeft) + " " + std::to_string(kTop + 60) + " " +
                          std::to_string(kLeft + kWidth) + " " + std::to_string(kTop + kHeight);
  const std::string dumps = "dump text 0 100000" + box + "\ndump draw 396 396\n";
  std::string scn = "include road_enter.inc\nwaitroad send 2171\nframes 2\nkeydown alt\nkey h\nkeyup alt\nframes 8\n";
  scn += dumps;
  for (int tabX : {700, 775, 856, 940}) scn += "click " + std::to_string(tabX) + " 104\nframes 4\n" + dumps;
  dir.Write("pages.scn", scn);
  // The check boxes' picture (checkBG3) and the selectors' arrow are 16 pixels square in the sample game.
  const auto pages = MeasuredPages(RunProbe(dir, "pages.scn"), 16);
  ASSERT_EQ(pages.size(), 5u);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const auto& texts = pages[p].texts;
    EXPECT_GT(texts.size(), 8u);
    EXPECT_GT(pages[p].checks.size(), 2u);
    for (const DrawnText& a : texts) {
      // The board's frame leaves 4 pixels; the glyphs are 16 high.
      EXPECT_TRUE(a.x >= kLeft + 4 && a.x + a.w <= kLeft + kWidth - 4 && a.y + 16 <= kTop + kHeight - 4)
          << a.text << " at " << a.x << "," << a.y;
      for (const PageDraw::Box& c : pages[p].checks) {
        if (c.x < kLeft || c.y < kTop + 60) continue;
        const bool cover = a.x + a.w - 1 > c.x && c.x + c.w - 1 > a.x && a.y + 13 > c.y && c.y + c.h - 3 > a.y;
        EXPECT_FALSE(cover) << a.text << " at " << a.x << "," << a.y << " (" << a.w << " wide) runs over the check box at "
                            << c.x << "," << c.y;
      }
    }
    ExpectNoneCover(texts);
  }
}

// Every text of the window and of each page reads where it stands: on each page, with the pointer
// resting in turn on each of its controls (the probe's closing sweep), no text of menu 55 or of
// the page is faint, hidden, cut, covered, crossing a control or touching another text. The
// pages print their labels black and the kit writes a caption under the pointer red.
TEST(AssistantPageTexts, EveryTextReadsOnEachPageAndUnderThePointer) {
  for (int tab : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("page " + std::to_string(tab));
    qvtest::TempDir dir;
    static constexpr int kTabX[] = {610, 700, 775, 856, 940};
    std::string scn = "nologin\nconnect\nscene 1 1\nown 1000 512 448 1001\nframes 2\nopen 55\nframes 3\n";
    scn += "click " + std::to_string(kTabX[tab - 1]) + " 104\nframes 4\nlayout dump\ncheck visible\n";
    dir.Write("page.scn", scn);
    const std::string out = RunProbe(dir, "page.scn");
    ASSERT_NE(out.find("== visibility:"), std::string::npos) << out;
    // The page the tab shows is the one judged.
    EXPECT_NE(out.find("window CLASSID_GAMEASSISTANTPAGE" + std::to_string(tab) + " at "), std::string::npos) << out;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
      const bool ours = l.rfind("window CLASSID_GAMEASSISTANTPAGE", 0) == 0 || l.rfind("menu 55:", 0) == 0;
      if (ours) {
        EXPECT_EQ(l.find(": text "), std::string::npos) << l;
      }
    }
  }
}

// On each page no two controls that take clicks lie over each other: a label takes none and holds
// no hit box, so the selector or grid placed just below it gets every click on it.
TEST(AssistantPageControls, NoTwoClickableControlsOfAPageOverlap) {
  qvtest::TempDir dir;
  std::string scn = "include road_enter.inc\nwaitroad send 2171\nframes 2\nkeydown alt\nkey h\nkeyup alt\nframes 8\n";
  scn += "check visible\n";
  for (int tabX : {700, 775, 856, 940}) scn += "click " + std::to_string(tabX) + " 104\nframes 4\ncheck visible\n";
  dir.Write("pages.scn", scn);
  const std::string out = RunProbe(dir, "pages.scn");
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.find("CLASSID_GAMEASSISTANTPAGE") == std::string::npos) continue;
    EXPECT_EQ(l.find(": overlap "), std::string::npos) << l;
  }
}

// The stalls on the road: the set-up, running and visited stall windows' rows (a name, the price
// label with the price 8 pixels right of it, the count labels with their counts 40 right).
TEST(StallWindows, LabelsStayApartFromTheirValuesAndNoPictureIsMissing) {
  qvtest::TempDir dir;
  std::ifstream in(qvtest::SourceDir() / "tests/tools/ui_probe/road_stall.scn");
  std::stringstream scn;
  scn << in.rdbuf();
  dir.Write("stall.scn", scn.str() + "dump missing\n");
  const std::string out = RunProbe(dir, "stall.scn");
  // The running stall's board and row frames are there too: nothing the windows drew is missing.
  EXPECT_NE(out.find("== missing resources, 0\n"), std::string::npos) << out.substr(out.find("== missing"));
  const auto dumps = PageTexts(out);
  ASSERT_EQ(dumps.size(), 2u);
  for (std::size_t d = 0; d < dumps.size(); ++d) {
    SCOPED_TRACE("dump " + std::to_string(d + 1));
    EXPECT_GT(dumps[d].size(), 8u);
    ExpectNoneCover(dumps[d]);
  }
}

// The stall windows read as a player sees them: the running stall shows the goods the player
// published (the road answers the publish with the stall's record) and, like the visited stall
// with a row chosen, draws no text that is cut, covered or hidden (what reads only faintly is in
// the road's golden); the visited stall's rows keep clear of the amount edit and its buttons
// under the list.
TEST(StallWindows, TheRunningStallShowsTheGoodsAndBothWindowsTextsShow) {
  qvtest::TempDir dir;
  std::ifstream in(qvtest::SourceDir() / "tests/tools/ui_probe/road_stall.scn");
  std::string scn;
  for (std::string l; std::getline(in, l);) {
    scn += l + "\n";
    // Menu 42 is open over the published stall; later, menu 43 with the arrows' row chosen.
    if (l == "dump roadbytes 3117") scn += "dump text 396 396 0 45 520 565\ncheck visible\n";
    if (l == "click 377 503") scn += "frames 3\ncheck visible\n";
  }
  dir.Write("stall.scn", scn);
  const std::string out = RunProbe(dir, "stall.scn");
  const auto dumps = PageTexts(out);
  ASSERT_EQ(dumps.size(), 3u);
  bool goods = false;
  for (const DrawnText& t : dumps[0]) goods = goods || t.text == "回復藥水";
  EXPECT_TRUE(goods) << "the running stall shows no goods";
  std::vector<std::string> checks;
  for (std::size_t at = out.find("== visible"); at != std::string::npos; at = out.find("== visible", at + 1))
    checks.push_back(out.substr(at, out.find("\n== ", at + 1) - at));
  ASSERT_EQ(checks.size(), 2u);
  for (const char* fault : {"menu 42 StallViewWindow: text cut", "menu 42 StallViewWindow: text covered",
                            "menu 42 StallViewWindow: text hidden"})
    EXPECT_EQ(checks[0].find(fault), std::string::npos) << checks[0];
  for (const char* fault : {"menu 43 StallVisitWindow: overlap cell", "menu 43 StallVisitWindow: text hidden",
                            "menu 43 StallVisitWindow: text cut", "menu 43 StallVisitWindow: text covered"})
    EXPECT_EQ(checks[1].find(fault), std::string::npos) << checks[1];
}

// The ability details beside the status window: its picture and every label are in the sample
// game (none drawn as the missing-text word), and no label covers its value.
TEST(AbilityDetails, ItsPictureAndLabelsAreThereAndApart) {
  qvtest::TempDir dir;
  dir.Write("ability.scn", "include road_enter.inc\nframes 4\nopen 108\nframes 30\ndump text 396 396 568 45 1024 565\n"
                           "dump missing\n");
  const std::string out = RunProbe(dir, "ability.scn");
  EXPECT_NE(out.find("== missing resources, 0\n"), std::string::npos) << out.substr(out.find("== missing"));
  const auto dumps = PageTexts(out);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_GT(dumps[0].size(), 60u);
  ExpectNoneCover(dumps[0]);
}

}  // namespace
