// The sample game's world figures as the client's boot finds them: the archives mounted, the
// shape bank on the game's name table, the shape-table scripts and the shape definitions loaded;
// and the digit pictures numbers are drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/menu_draw.h"
#include "client/shell/boot.h"
#include "engine/draw/draw.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/support/sample_game_dir.h"
#include "tools/samplegame/sample_figures.h"
#include "tools/samplegame/sample_game.h"

// The shell's data-path resolver (its header also declares the boot's own table loaders).
const char* Win_Util_ResolveDataPath(const char* relative);

namespace {

namespace fs = std::filesystem;

class SampleFigures : public qvtest::SampleGameInProcess {
 protected:
  void SetUp() override {
    SampleGameInProcess::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Boot_MountArchives(-1), 1);
    const std::string names = Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL");
    ASSERT_NE(Shape_InitBank("@:\\", names.c_str(), 8 << 20, 0), 0);
    const std::string table = Win_Util_ResolveDataPath("DATA\\SHAPETABLE.TXT");
    ASSERT_EQ(Shape_LoadShapeTable(table.c_str()), 1);
    const std::string defs = Win_Util_ResolveDataPath("DATA\\ShapeAutoSet.txt");
    ASSERT_EQ(Shape_LoadShapeDefs(defs.c_str()), 1);
  }
  void TearDown() override {
    Shape_FreeShapeTables();
    Shape_FreeBank();
    SampleGameInProcess::TearDown();
  }
};

// The card window's items (the six soul stones, the soul-changing stone, the incarnation jade)
// each show their icon, found by the item's code.
TEST_F(SampleFigures, EverySoulStoneAndTheJadeHaveTheirItemIcons) {
  for (int code : {15600, 15601, 15602, 15603, 15604, 15605, 15606, 15492}) {
    const std::string name = "SHAPE\\ITEM\\" + std::to_string(code) + ".SHP";
    EXPECT_GE(Shape_LookupName(name.c_str()), 0) << name;
  }
}

TEST_F(SampleFigures, EveryActionRowFindsFramesForBothSexesAndTheBodyCode) {
  // Rows 589 + r are players' (formatted with the sex letter), 609 + r the body code's; the
  // walks (groups 3 and 8) have one cycle, standing one cycle per weapon kind.
  for (int r = 0; r < 10; ++r) {
    const int frames = r == 3 || r == 8 ? 4 : 16;
    for (const char* sex : {"M", "F"}) {
      int32_t n = 0;
      EXPECT_GT(Shape_FindPattern(Shape_GetDefPattern(589 + r), {0, sex}, &n), 0) << r << sex;
      EXPECT_EQ(n, frames) << r << sex;
    }
    int32_t n = 0;
    EXPECT_GT(Shape_FindPattern(Shape_GetDefPattern(609 + r), {samplegame::kFigureBodyCode, "M"}, &n), 0) << r;
    EXPECT_EQ(n, frames) << r;
    EXPECT_EQ(Shape_GetScriptEntry(589 + r, nullptr, nullptr, nullptr), 1) << r;
    EXPECT_EQ(Shape_GetScriptEntry(609 + r, nullptr, nullptr, nullptr), 1) << r;
  }
}

TEST_F(SampleFigures, FiguresStandOnTheirHotSpot) {
  struct Case {
    int row;
    PatternArg arg;
    int32_t width, height, hotX, hotY;
  };
  const Case cases[] = {
      {589, "M", 40, 88, 20, 86},
      {589, "F", 40, 88, 20, 86},
      {609, samplegame::kFigureBodyCode, 48, 60, 24, 58},
  };
  for (const Case& c : cases) {
    const int32_t first = Shape_FindPattern(Shape_GetDefPattern(c.row), {c.arg}, nullptr);
    int32_t hx = 0, hy = 0, w = 0, h = 0;
    ASSERT_NE(Shape_GetInfo(first, &hx, &hy, &w, &h), 0) << c.row;
    EXPECT_EQ(w, c.width) << c.row;
    EXPECT_EQ(h, c.height) << c.row;
    EXPECT_EQ(hx, c.hotX) << c.row;
    EXPECT_EQ(hy, c.hotY) << c.row;
  }
}

// The bar over the player's head is placed 98 pixels wide, centred on the figure: the frame and
// its fill (the next shape) are that wide, or the bar sits to one side.
TEST_F(SampleFigures, TheOverheadBarPicturesAreNinetyEightPixelsWide) {
  const int32_t frame = Shape_LookupName("Shape\\Menu\\Team_hp01.SHP");
  ASSERT_GE(frame, 0);
  for (int32_t id : {frame, frame + 1}) {
    int32_t hx = 0, hy = 0, w = 0, h = 0;
    ASSERT_NE(Shape_GetInfo(id, &hx, &hy, &w, &h), 0) << id;
    EXPECT_EQ(w, 98) << Shape_GetName(id);
  }
}

constexpr int kPlane = 300;

// Numbers drawn with the sample game's digit pictures show the number they are given: the bag,
// bank and hot-key cells count with "Shape\Menu\s0.SHP" .. "s9.SHP", and the sample also holds
// the sign "s10.SHP", which the sorted shape-name table puts between s1 and s2.
class SampleDigits : public SampleFigures {
 protected:
  void SetUp() override {
    SampleFigures::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    Gfx_SetDrawListScreenSize(1024, 768);
  }
  void TearDown() override {
    Gfx_FreeDrawList();
    SampleFigures::TearDown();
  }
  // The digit pictures queued on the plane, by name, left to right as drawn.
  static std::vector<std::string> Drawn() {
    std::vector<std::pair<int, std::string>> at;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(kPlane); e != nullptr; e = e->next) {
      std::string name = "(not a digit)";
      for (int d = 0; d <= 10; ++d) {
        const ShapeId id = Shape_LookupName(("Shape\\Menu\\s" + std::to_string(d) + ".SHP").c_str());
        if (id >= 0 && Shape_GetData(id) == e->shape) name = Shape_GetName(id);
      }
      at.emplace_back(e->x, name);
    }
    std::sort(at.begin(), at.end());
    std::vector<std::string> out;
    for (const auto& [x, name] : at) out.push_back(name);
    return out;
  }
};

TEST_F(SampleDigits, AStackOfFiftyThreeDrawsFiveAndThree) {
  const ShapeId first = Shape_LookupName("Shape\\Menu\\s0.SHP");
  ASSERT_GE(first, 0);
  ASSERT_NE(Shape_LookupName("Shape\\Menu\\s10.SHP"), -1);
  EXPECT_EQ(Menu_DrawDigits(first, 100, 50, kPlane, 53), 93);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"SHAPE\\MENU\\S5.SHP", "SHAPE\\MENU\\S3.SHP"}));
}

TEST_F(SampleDigits, EveryDigitDrawsItsOwnPicture) {
  const ShapeId first = Shape_LookupName("Shape\\Menu\\s0.SHP");
  ASSERT_GE(first, 0);
  Menu_DrawDigits(first, 200, 50, kPlane, 1234567890);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"SHAPE\\MENU\\S1.SHP", "SHAPE\\MENU\\S2.SHP", "SHAPE\\MENU\\S3.SHP",
                                               "SHAPE\\MENU\\S4.SHP", "SHAPE\\MENU\\S5.SHP", "SHAPE\\MENU\\S6.SHP",
                                               "SHAPE\\MENU\\S7.SHP", "SHAPE\\MENU\\S8.SHP", "SHAPE\\MENU\\S9.SHP",
                                               "SHAPE\\MENU\\S0.SHP"}));
}

}  // namespace
