// The tooltip cache, its placement cases and its drawing.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "client/itemtext/skill_text.h"
#include "client/itemtext/tip_cache.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/shape_bank.h"
#include "tools/shapewriter/shape_writer.h"
#include "tests/client/itemtext/itemtext_fixture.h"

namespace {

using itemtest::DescriptionTest;
using TipCache = DescriptionTest;

TEST_F(TipCache, KeysDecideARebuild) {
  // All the keys are 0 here, just as in a cleared cache, so the kind alone has to prevent the
  // match.
  EXPECT_EQ(ItemText_IsSameTip(kTipSkill, 0, 0, 0), 0) << "a cleared cache matches no kind";
  // The last two keys carry the anchor, which is why moving it by a pixel counts as another tip.
  ItemText_StoreTipKey(kTipSkill, 0x10003, 100, 200);
  EXPECT_EQ(ItemText_IsSameTip(kTipSkill, 0x10003, 100, 200), 1);
  EXPECT_EQ(ItemText_IsSameTip(kTipSkill, 0x10003, 101, 200), 0) << "the anchor moved by one pixel";
  EXPECT_EQ(ItemText_IsSameTip(kTipItemCode, 0x10003, 100, 200), 0);

  ItemText_StoreTipKey6(kTipCarriedItem, 1, 2, 3, 4, 5);
  EXPECT_EQ(ItemText_IsSameTip(kTipCarriedItem, 1, 2, 3), 1) << "three keys ignore key4 and key5";
  EXPECT_EQ(ItemText_IsSameTip6(kTipCarriedItem, 1, 2, 3, 4, 6), 0);
  EXPECT_EQ(ItemText_IsSameTip6(kTipCarriedItem, 1, 2, 3, 4, 5), 1);
  // The short store has to zero key4 and key5. Otherwise the 4 and 5 stored above would survive,
  // and a six-key lookup could match a tip that was never built with them.
  ItemText_StoreTipKey(kTipCarriedItem, 1, 2, 3);
  EXPECT_EQ(ItemText_GetTipCache().key4, 0u);
  EXPECT_EQ(ItemText_GetTipCache().key5, 0u);

  // Clearing by kind lets one owner drop its own tip without forcing a rebuild of somebody else's.
  ItemText_ClearTipCacheOfKind(kTipSoldier);
  EXPECT_EQ(ItemText_IsSameTip(kTipCarriedItem, 1, 2, 3), 1) << "another kind stays";
  ItemText_ClearTipCacheOfKind(kTipCarriedItem);
  EXPECT_EQ(ItemText_GetTipCache().kind, 0);
  EXPECT_EQ(ItemText_GetTipCache().key1, 0u);
}

// One placement: the texts and the anchor going in, the frame expected out. textWidth is the
// widest line without borders, and bodyHeight leaves out the title band, the footer and the outer
// border.
struct PlaceCase {
  const char* name;
  const char* title;
  std::string body;
  const char* footer;
  std::int32_t anchorX, anchorY, anchorHeight;
  std::int32_t x, y, width, height, bodyHeight, textWidth;
};

// Joins n lines with n - 1 breaks: Lines(3) is "A#A#A". The result has one line even for n = 0.
std::string Lines(int n) {
  std::string s = "A";
  for (int i = 1; i < n; ++i) s += "#A";
  return s;
}

// Class 1 cells are 8 pixels wide and its lines 16 high; the title's cells are 10 wide.
TEST_F(TipCache, PlacementCases) {
  // "ABCD" is 4 x 8 = 32 wide and 36 with borders; one line is 16 + 4 = 20 high and 26 in all.
  // Centred and above the anchor, that is x = 500 - 18, y = 300 - 26. A negative y moves the box
  // below: 20 + 34 = 54. The edges keep 2 pixels free on a 1024 by 768 screen, so x = 1024 - 36 -
  // 2 = 986 and y = 768 - 26 - 2 = 740.
  const PlaceCase cases[] = {
      {"above the anchor, centred", "", "ABCD", nullptr, 500, 300, 34, 482, 274, 36, 26, 20, 32},
      {"a title adds its band", "TITLE", "ABCD", nullptr, 500, 300, 34, 473, 253, 54, 47, 20, 50},
      {"a footer adds its lines and gap", "", "ABCD", "FOOT#LINE", 500, 300, 34, 482, 238, 36, 62, 20, 32},
      {"an empty footer counts nothing", "", "ABCD", "", 500, 300, 34, 482, 274, 36, 26, 20, 32},
      {"near the top it goes below", "", "ABCD", nullptr, 500, 20, 34, 482, 54, 36, 26, 20, 32},
      {"left edge", "", "ABCD", nullptr, 10, 300, 34, 2, 274, 36, 26, 20, 32},
      {"right edge", "", "ABCD", nullptr, 1020, 300, 34, 986, 274, 36, 26, 20, 32},
      {"bottom edge", "", "ABCD", nullptr, 500, 900, 34, 482, 740, 36, 26, 20, 32},
      {"wider than the screen", "", std::string(130, 'W'), nullptr, 512, 300, 34, -22, 274, 1044, 26, 20, 1040},
      {"taller than the screen", "", Lines(60), nullptr, 512, 400, 34, 506, -204, 12, 970, 964, 8},
      {"empty body and title", "", "", nullptr, 100, 100, 10, 98, 90, 4, 10, 4, 0},
  };
  for (const PlaceCase& c : cases) {
    TipFrame& f = ItemText_GetTipFrame();
    // Title and footer must be in the frame before ItemText_PlaceTip, which reads them for the
    // size: the 50 pixels of "TITLE" outdo the 32 of the body.
    std::strcpy(f.title, c.title);
    f.footer = c.footer;
    // For a box larger than the screen the right and bottom limits win, even if the start goes
    // negative: 1024 - 1044 - 2 = -22 and 768 - 970 - 2 = -204.
    const std::int32_t x = ItemText_PlaceTip(c.body.c_str(), c.anchorX, c.anchorY, c.anchorHeight);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(f.x, c.x) << c.name;
    EXPECT_EQ(f.y, c.y) << c.name;
    EXPECT_EQ(f.width, c.width) << c.name;
    EXPECT_EQ(f.height, c.height) << c.name;
    EXPECT_EQ(f.bodyHeight, c.bodyHeight) << c.name;
    EXPECT_EQ(f.textWidth, c.textWidth) << c.name;
  }
}

TEST_F(TipCache, FlipMovesOnlyABoxNearTheRightSide) {
  TipFrame& f = ItemText_GetTipFrame();
  ItemText_PlaceTip(std::string(40, 'A').c_str(), 700, 300, 10);  // 324 wide at x 538
  ASSERT_EQ(f.x, 538);
  // The right end is at 862, which leaves no room for a second box of the same width. The flip
  // therefore subtracts the gap of 30 from the centred position.
  ItemText_FlipTipLeft(700, 30);
  EXPECT_EQ(f.x, 700 - 162 - 30) << "538 + 324 reaches past 1024 - 324 - 2";
  ItemText_PlaceTip(std::string(40, 'A').c_str(), 300, 300, 10);
  // Here the right end is 138 + 324 = 462, well under the limit of 698.
  ItemText_FlipTipLeft(300, 30);
  EXPECT_EQ(f.x, 138) << "room on the right: no change";
}

// The frame entries of plane 399, first queued first.
std::vector<const DrawListEntry*> Plane399() {
  std::vector<const DrawListEntry*> out;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(kTipPlane); e != nullptr; e = e->next) out.push_back(e);
  return out;
}

TEST_F(TipCache, DrawQueuesTheFrameClippedToTheBoxOnPlane399) {
  std::filesystem::create_directories(dir_.path() / "DATA");
  ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(),
                                     shapewriter::EncodeNameTable({"Shape\\Unused.SHP"})));
  ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
  // Frees the bank on every way out, including an ASSERT that returns early. It is declared after
  // the check on Shape_InitBank, so a bank that failed to open is not freed here.
  struct BankEnd {
    ~BankEnd() { Shape_FreeBank(); }
  } bankEnd;
  TipFrame& f = ItemText_GetTipFrame();
  std::strcpy(f.title, "TITLE");
  ItemText_PlaceTip("ABCD", 500, 300, 34);
  // Empties the plane, so the entries checked below all come from the one ItemText_DrawTip call.
  Gfx_ResetDrawList();
  ItemText_DrawTip("ABCD", 0);
  const auto entries = Plane399();
  ASSERT_FALSE(entries.empty());
  bool frame = false;
  // No entry may reach outside the box, and at least one must be the black shape with clip edges
  // equal to the box. The loop gathers that second fact in frame and checks it once at the end.
  for (const DrawListEntry* e : entries) {
    EXPECT_GE(e->clipX1, f.x);
    EXPECT_GE(e->clipY1, f.y);
    EXPECT_LE(e->clipX2, f.x + f.width);
    EXPECT_LE(e->clipY2, f.y + f.height);
    frame = frame || (e->shape == Shape_GetScreenBlack() && e->clipX1 == f.x && e->clipY1 == f.y &&
                      e->clipX2 == f.x + f.width && e->clipY2 == f.y + f.height);
  }
  EXPECT_TRUE(frame) << "the black screen shape covers exactly the box";
  Gfx_ResetDrawList();
  ItemText_DrawTip("", 1);
  ASSERT_FALSE(Plane399().empty());
  EXPECT_EQ(Plane399().front()->shape, Shape_GetScreenWhite());
  for (const DrawListEntry* e : Plane399()) EXPECT_NE(e->shape, Shape_GetScreenBlack()) << "style 1 is light";
}

// An entry builds its text once and draws it on every call; moving the anchor rebuilds it.
TEST_F(TipCache, AnEntryBuildsOnceAndDrawsEveryCall) {
  MagicRecord m;
  m.code = 7;
  m.name = 20100;
  m.type = 0;
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  ItemText_ShowSkillTip(400, 300, 34, 7, 1);
  char* text = ItemText_GetTipText();
  // An empty text would also differ from "kept", so without this check the later comparisons could
  // pass with nothing built.
  ASSERT_STRNE(text, "");
  std::strcpy(text, "kept");  // what a rebuild would overwrite
  ItemText_ShowSkillTip(400, 300, 34, 7, 1);
  EXPECT_STREQ(text, "kept") << "the same key and anchor draw the kept text";
  ItemText_ShowSkillTip(401, 300, 34, 7, 1);
  EXPECT_STRNE(text, "kept") << "one pixel more rebuilds";
  std::strcpy(text, "kept");
  // Same anchor, skill and level as the call before, so nothing but the sort of tip can cause this
  // rebuild.
  ItemText_ShowSkillLearnTip(401, 300, 34, 7, 1);
  EXPECT_STRNE(text, "kept") << "the learn tip never shares the plain tip's text";
  std::strcpy(text, "kept");
  // The next call repeats the last one exactly and would keep the text if the cache had not been
  // cleared.
  ItemText_ClearTipCache();
  ItemText_ShowSkillLearnTip(401, 300, 34, 7, 1);
  EXPECT_STRNE(text, "kept") << "a clear rebuilds";
}

}  // namespace
