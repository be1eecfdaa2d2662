// What the player sees, in pixels: one window of each family is opened headless by ui_probe and
// its part of the final frame is compared with a golden picture in tests/tools/ui_probe/pixels/
// (QV_UPDATE_GOLDEN=1 rewrites the pictures; check each new one by eye before keeping it). A
// text transcript reads back what was queued; these catch what is queued but not seen: a label
// under a sprite, black text on a black box, a background hanging out of its place, a caption
// cut by a frame. Beside the goldens, a few checks name one fault each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"
#include "tools/samplegame/sample_game.h"
#include "tools/windemo/screen_png.h"

// A named namespace: the folder's test files are compiled as one unit.
namespace uiprobepixels {

namespace fs = std::filesystem;

struct Shot {
  std::vector<std::uint8_t> rgb;
  std::int32_t w = 0, h = 0;
  const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
  }
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

const fs::path& SampleGame() {
  static const qvtest::TempDir dir;
  static const fs::path game = [] {
    const fs::path g = dir.path() / "game";
    EXPECT_EQ(qvtest::CopySampleGame(g.string(), samplegame::Options{}), "");
    return g;
  }();
  return game;
}

// Runs the scenario lines headless on a fresh copy of the sample game and reads the final frame.
bool RunShot(const std::string& commands, Shot* shot) {
  qvtest::TempDir tmp;
  const fs::path game = tmp.path() / "game";
  fs::copy(SampleGame(), game, fs::copy_options::recursive);
  const fs::path scenario = tmp.Write("shot.scn", commands + "screenshot shot.png\n");
  const std::string probe = (qvtest::BuildDir() / "tools" / "ui_probe" / "ui_probe").string();
  int status = 0;
  const std::string out = qvtest::RunCommand(Quote(probe) + " --game " + Quote(game.string()) + " --shots " +
                                                 Quote(tmp.str()) + " " + Quote(scenario.string()) + " 2>&1",
                                             &status);
  if (status != 0) {
    ADD_FAILURE() << "ui_probe failed:\n" << out;
    return false;
  }
  if (!screenpng::ReadRgb((tmp.path() / "shot.png").string(), &shot->rgb, &shot->w, &shot->h)) {
    ADD_FAILURE() << "no screenshot:\n" << out;
    return false;
  }
  return true;
}

struct Rect {
  std::int32_t x1, y1, x2, y2;  // x2, y2 excluded
};

Shot Crop(const Shot& s, Rect r) {
  Shot c;
  c.w = r.x2 - r.x1;
  c.h = r.y2 - r.y1;
  c.rgb.resize(static_cast<std::size_t>(c.w) * c.h * 3);
  for (std::int32_t y = 0; y < c.h; ++y)
    std::copy(s.At(r.x1, r.y1 + y), s.At(r.x1, r.y1 + y) + static_cast<std::size_t>(c.w) * 3,
              c.rgb.data() + static_cast<std::size_t>(y) * c.w * 3);
  return c;
}

// A pixel differs when one of its channels is more than kChannelTolerance away (the 16-bit
// screen's rounding and a blend's last bit stay under it); a picture matches while at most
// kPixelTolerance pixels differ. A hidden two-character label is well over a hundred pixels.
constexpr int kChannelTolerance = 40;
constexpr int kPixelTolerance = 24;

void ExpectMatchesGolden(const Shot& got, const std::string& name) {
  const fs::path golden = qvtest::SourceDir() / "tests" / "tools" / "ui_probe" / "pixels" / (name + ".png");
  const char* update = std::getenv("QV_UPDATE_GOLDEN");
  if (update != nullptr && update[0] == '1') {
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(screenpng::WriteRgb(golden.string(), got.rgb.data(), got.w, got.h));
    return;
  }
  Shot want;
  ASSERT_TRUE(screenpng::ReadRgb(golden.string(), &want.rgb, &want.w, &want.h)) << "no golden " << golden;
  ASSERT_EQ(got.w, want.w);
  ASSERT_EQ(got.h, want.h);
  std::int32_t differing = 0, firstX = -1, firstY = -1;
  std::vector<std::uint8_t> marked = got.rgb;
  for (std::int32_t y = 0; y < got.h; ++y)
    for (std::int32_t x = 0; x < got.w; ++x) {
      const std::uint8_t *a = got.At(x, y), *b = want.At(x, y);
      if (std::abs(a[0] - b[0]) > kChannelTolerance || std::abs(a[1] - b[1]) > kChannelTolerance ||
          std::abs(a[2] - b[2]) > kChannelTolerance) {
        if (differing++ == 0) firstX = x, firstY = y;
        std::uint8_t* m = marked.data() + (static_cast<std::size_t>(y) * got.w + x) * 3;
        m[0] = 255, m[1] = 0, m[2] = 255;
      }
    }
  if (differing > kPixelTolerance) {
    const fs::path kept = qvtest::ArtefactDir() / (name + "_got.png");
    screenpng::WriteRgb(kept.string(), got.rgb.data(), got.w, got.h);
    screenpng::WriteRgb((qvtest::ArtefactDir() / (name + "_diff.png")).string(), marked.data(), got.w, got.h);
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << golden << ", the first at (" << firstX
                  << ", " << firstY << "); the frame is kept as " << kept
                  << " (differing pixels in magenta in _diff.png); QV_UPDATE_GOLDEN=1 rewrites the golden";
  }
}

bool HaveFont() { return fs::exists(samplegame::kDefaultFont); }

struct Family {
  const char* name;
  const char* commands;
  Rect window;  // the part of the frame the golden keeps
};

constexpr const char* kWorld = "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\n";

// One window of each family, in the state that shows the most of what it draws.
const std::vector<Family>& Families() {
  static const std::vector<Family> families = [] {
    const std::string world = kWorld;
    static std::vector<std::string> keep;
    auto add = [](std::vector<Family>& v, const char* name, const std::string& commands, Rect r) {
      keep.push_back(commands);
      v.push_back({name, keep.back().c_str(), r});
    };
    std::vector<Family> v;
    keep.reserve(32);
    // The menu kit's store window (V38 family), its grids, money boxes and scroll tracks.
    add(v, "bank_store", world + "bag 3 1010 5\nfeed 4088 0100000001000000\nframes 5\n", {44, 44, 466, 566});
    // A trade window of the window driver: the bank, its track cut to its place.
    add(v, "bank", world + "open 72\nframes 30\n", {44, 44, 466, 566});
    // Character windows: skills (track and merit box), missions and the army (tabs over their
    // highlight).
    add(v, "skill", "nologin\nconnect\nscene 1 1\nown 1001 512 448\nskilllevel 603 2\nskilllevel 605 1\nmerit 500\n"
                    "frames 2\nopen 4\nframes 60\n",
        {44, 44, 456, 556});
    add(v, "missions", world + "open 9\nframes 30\n", {44, 44, 466, 566});
    add(v, "army", world + "open 7\nframes 30\n", {44, 44, 466, 566});
    // The form toolkit: the auction house (framed value boxes, the duration tick on its box).
    add(v, "auction", "nologin\nconnect\nopen 22\nframes 30\n", {0, 20, 1024, 606});
    // Character select's second-password change box: its hint wrapped, not cut.
    add(v, "secpass", "nologin\nconnect\ncharselect\nframes 60\ncharselpress 16\nwaitstate secpass.step 2\nframes 5\n",
        {328, 244, 698, 524});
    // The soul card window's two pages: framed slots and material grid, tab captions on their
    // plates, help lists in light text beside their scroll bars.
    add(v, "soul_cards", world + "open 95\nframes 30\n", {44, 44, 466, 566});
    add(v, "soul_merge", world + "open 95\nframes 30\nclick 307 102\nframes 5\nmove 600 700\nframes 2\n", {44, 44, 466, 566});
    // Player trade: dark captions on the pale faces of its buttons, the partner's money light on
    // its dark box.
    add(v, "trade", world + "open 11\nframes 30\nmove 600 700\nframes 2\n", {44, 44, 366, 566});
    // The faith window: its dark labels on a pale window, the light numbers on the dark boxes.
    add(v, "faith", world + "open 111\nframes 30\nmove 600 700\nframes 2\n", {148, 48, 892, 562});
    // The generals collection: its dark title, count and filter labels on the pale top band.
    add(v, "generals", world + "open 98\nframes 30\nmove 600 700\nframes 2\n", {44, 44, 846, 590});
    // The soul upgrade: its tab captions on the tab strip's pale plates, light values on dark boxes.
    add(v, "soul_upgrade", world + "open 110\nframes 30\nmove 600 700\nframes 2\n", {0, 44, 1024, 590});
    // The world's small tips: the automatic-HP button's, over its pale box.
    add(v, "hud_tip", world + "move 1000 580\nframes 5\n", {880, 520, 1024, 560});
    // The plates over other characters (the scenario name_plates): an army officer's large box
    // (its frame tinted by side, portrait, officer title, name, army name), a player's label
    // under its title line (the quick toggle on), and a talk NPC's plate with the mark above it
    // (the pointer resting on him).
    const std::string plates =
        world + "feed 4018 @" +
        (qvtest::SourceDir() / "tests" / "tools" / "ui_probe" / "name_plates_in.hex").string() +
        "\nframes 2\nkey 0xa5\nmove 665 385\nframes 10\n";
    add(v, "plate_officer", plates, {664, 176, 850, 256});
    add(v, "plate_player", plates, {300, 200, 390, 258});
    add(v, "plate_talk_mark", plates, {628, 218, 700, 290});
    // The own character's light at night (the scenario night_light): half an hour past midnight
    // of the game clock's cycle, the ground is dark but for the glow at the player's feet.
    add(v, "night_light",
        "nologin\nconnect\ntimezone XXX-0:30\nscene 1 1\nown 1 512 448 1001\nframes 32\n",
        {440, 280, 600, 360});
    return v;
  }();
  return families;
}

class PixelGolden : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PixelGolden, WindowLooksAsItsGolden) {
  if (!HaveFont()) GTEST_SKIP() << "no TrueType font for the sample game's texts";
  const Family& f = Families()[GetParam()];
  SCOPED_TRACE(f.name);
  Shot shot;
  ASSERT_TRUE(RunShot(f.commands, &shot));
  ASSERT_EQ(shot.w, 1024);
  ASSERT_EQ(shot.h, 768);
  ExpectMatchesGolden(Crop(shot, f.window), f.name);
}

INSTANTIATE_TEST_SUITE_P(Families, PixelGolden, ::testing::Range<std::size_t>(0, Families().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                           return std::string(Families()[i.param].name);
                         });

// Lit pixels (every channel above 200) in a rectangle of the frame.
std::int32_t Lit(const Shot& s, Rect r) {
  std::int32_t n = 0;
  for (std::int32_t y = r.y1; y < r.y2; ++y)
    for (std::int32_t x = r.x1; x < r.x2; ++x) {
      const std::uint8_t* p = s.At(x, y);
      n += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  return n;
}

// "/fps" shows its counters in the top-left corner (56 pixels down): with them on, the corner
// holds a white line of text, which it does not hold without them.
TEST(PixelChecks, FpsCountersShowInTheCorner) {
  if (!HaveFont()) GTEST_SKIP() << "no TrueType font for the sample game's texts";
  Shot off, on;
  ASSERT_TRUE(RunShot(std::string(kWorld) + "frames 70\n", &off));
  ASSERT_TRUE(RunShot(std::string(kWorld) + "type \"/fps\"\nkey enter\nframes 70\n", &on));
  const Rect corner{0, 56, 220, 78};
  EXPECT_LT(Lit(off, corner), 10);
  EXPECT_GT(Lit(on, corner), 60);
}

// The tip over the automatic-HP button is pale yellow with its text in black: dark glyph
// pixels show inside it (white text there left almost none).
TEST(PixelChecks, SmallTipTextIsDarkOnItsPaleBox) {
  if (!HaveFont()) GTEST_SKIP() << "no TrueType font for the sample game's texts";
  Shot shot;
  ASSERT_TRUE(RunShot(std::string(kWorld) + "move 1000 580\nframes 5\n", &shot));
  std::int32_t pale = 0, dark = 0;
  for (std::int32_t y = 530; y < 550; ++y)
    for (std::int32_t x = 930; x < 1020; ++x) {
      const std::uint8_t* p = shot.At(x, y);
      pale += p[0] > 200 && p[1] > 200 && p[2] > 150;
      dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
    }
  EXPECT_GT(pale, 400);  // the box is there
  EXPECT_GT(dark, 60);   // and its text reads on it
}

// The synthesis picker's category buttons carry their words (the game prints no caption on
// them): on each tab, each button shows dark strokes on its pale face, and no two buttons show
// the same strokes, so a player tells 全部, 武器, 防具 and 其他 apart (blank faces before).
TEST(PixelChecks, SynthesisCategoryButtonsShowTheirWords) {
  if (!HaveFont()) GTEST_SKIP() << "no TrueType font for the sample game's texts";
  const std::string shop =
      std::string(kWorld) +
      "money 1000\nfeed 4123 " + std::string(160, '0').replace(0, 2, "03") +
      "\nfeed 4125 0800000005000000\nwaittext \"合成物品\"\nclick 235 331\nwaittext \"調製補藥\"\nframes 3\n";
  struct Tab {
    const char* name;
    std::string commands;
    int buttons;
  };
  const Tab tabs[] = {{"製作", shop + "move 600 700\nframes 6\n", 4},
                      {"加工", shop + "click 896 103\nframes 6\nmove 600 700\nframes 6\n", 3}};
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.name);
    Shot shot;
    ASSERT_TRUE(RunShot(tab.commands, &shot));
    std::vector<std::vector<bool>> inks;
    for (int b = 0; b < tab.buttons; ++b) {
      const Rect r{732 + 55 * b, 135, 782 + 55 * b, 159};
      std::vector<bool> ink;
      std::int32_t face = 0, dark = 0;
      for (std::int32_t y = r.y1; y < r.y2; ++y)
        for (std::int32_t x = r.x1; x < r.x2; ++x) {
          const std::uint8_t* p = shot.At(x, y);
          const bool isInk = p[0] < 70 && p[1] < 70 && p[2] < 70;
          face += p[0] > 170 && p[1] > 170 && p[2] > 150;
          dark += isInk;
          ink.push_back(isInk);
        }
      EXPECT_GT(face, 400) << "button " << b << ": its pale face";
      EXPECT_GT(dark, 30) << "button " << b << ": its words";
      inks.push_back(ink);
    }
    for (std::size_t a = 0; a < inks.size(); ++a)
      for (std::size_t b = a + 1; b < inks.size(); ++b) {
        std::int32_t differ = 0;
        for (std::size_t i = 0; i < inks[a].size(); ++i) differ += inks[a][i] != inks[b][i];
        EXPECT_GT(differ, 20) << "buttons " << a << " and " << b << " show the same";
      }
  }
}

}  // namespace uiprobepixels
