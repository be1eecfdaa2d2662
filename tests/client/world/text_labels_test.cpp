// Script text labels and the notice box draw their texts through the engine frame; the box
// stays for its frames and ends with its object.

#include "client/world/text_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tools/fontwriter/font_writer.h"

namespace {

// Builds a small font on disk, loads it for both text classes and lets labels and the notice box
// draw into a 640 by 480 draw list. The tests read the entries of a plane back instead of pixels,
// so each caller picks a plane of its own to tell the texts apart.
class ScreenTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    fontwriter::FontSpec dbl = fontwriter::EmptyFont(16, 16, false);
    fontwriter::FontSpec sgl = fontwriter::EmptyFont(16, 16, true);
    // Just these four letters have a picture, 16 * 16 = 256 pixels each, all filled. Test texts
    // have to keep to them to leave entries in the draw list.
    for (std::uint32_t c : {'a', 'b', 'c', 'd'}) fontwriter::AddGlyph(&sgl, c, std::vector<std::uint8_t>(256, 15));
    const std::string d = (dir_.path() / "D.FNT").string(), s = (dir_.path() / "S.FNT").string();
    ASSERT_TRUE(fontwriter::WriteFile(d, fontwriter::EncodeFont(dbl)));
    ASSERT_TRUE(fontwriter::WriteFile(s, fontwriter::EncodeFont(sgl)));
    ASSERT_EQ(Gfx_LoadFont(&font_, d.c_str(), s.c_str()), &font_);
    Gfx_SetFontCellWidth(&font_, 16);
    // Small and large text share one font, so both give the same number of entries per letter,
    // which the label test relies on.
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, &font_);
    ASSERT_EQ(Gfx_InitDrawList(0, 8 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(640, 480), 1);
    // With the view at the origin, entry positions can be compared directly with the coordinates
    // given to the labels.
    Gfx_SetViewOrigin(0, 0);
  }
  void TearDown() override {
    // The text classes hold a pointer to font_, so they let go of it before the font is freed.
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, nullptr);
    Gfx_FreeDrawList();
    Gfx_FreeFont(&font_);
    qvtest::StopHudPool();
  }
  static std::vector<std::pair<int, int>> Glyphs(std::int32_t plane) {
    std::vector<std::pair<int, int>> out;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e; e = e->next) out.push_back({e->x, e->y});
    return out;
  }
  static int MinX(const std::vector<std::pair<int, int>>& glyphs) {
    // Starts above any screen position, so an empty plane gives 1 << 30 and fails a position
    // check.
    int x = 1 << 30;
    for (const auto& g : glyphs) x = std::min(x, g.first);
    return x;
  }
  void Frame() {
    // Emptying the list first leaves the entries of this one frame, so a text that is no longer
    // drawn disappears from its plane.
    Gfx_ResetDrawList();
    qvtest::HudFrame();
  }
  qvtest::TempDir dir_;
  BitmapFont font_;
};

TEST_F(ScreenTexts, ScriptLabelsDrawTheirTextPlainOrCentred) {
  chattest::TextTable texts({{501, "abcd"}, {502, "ab"}});
  ASSERT_TRUE(texts.ok());
  // 135: a small label of text 501 at (100, 50) on plane 30; a large centred one of 502.
  const ObjectHandle plain = Native_CreateTextLabel(1, 100, 50, 30, 501, 0xFFFF, 0, 0, 0);
  const ObjectHandle centred = Native_CreateTextLabel(0, 100, 80, 31, 502, 0xFFFF, 0, 1, 200);
  ASSERT_NE(plain, 0u);
  ASSERT_NE(centred, 0u);
  Frame();  // first frame: motion starts
  Frame();
  const auto a = Glyphs(30);
  const auto b = Glyphs(31);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(a.size(), 2 * b.size()) << "as many entries a letter for four letters as for two";
  EXPECT_EQ(MinX(a), 100);
  EXPECT_EQ(MinX(b), 100 + (200 - Text_MeasureWidth("ab", 1, 0)) / 2) << "centred in the box width";
  // 134 with text id 0: nothing is drawn.
  Native_SetTextLabel(plain, 1, 0, 0, 0, 0xFFFF, 0, 0, 0);
  Frame();
  EXPECT_TRUE(Glyphs(30).empty());
}

TEST_F(ScreenTexts, TheNoticeBoxShowsItsTextForItsFramesAndIsReused) {
  chattest::TextTable texts({{7, "abc"}});
  ASSERT_TRUE(texts.ok());
  // 136 with a negative id: centred vertically; 3 frames.
  SceneObject* box = Native_ShowTextBox(-65536 | 7, 3);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->x, (640 - kNoticeBoxWidth) / 2);
  EXPECT_EQ(box->y, (480 - kNoticeBoxHeight) / 2);
  ASSERT_NE(World_GetNoticeBox(), nullptr);
  EXPECT_EQ(World_GetNoticeBox()->text, "abc");
  EXPECT_EQ(World_GetNoticeBox()->parameter, 3);
  Frame();
  Frame();
  const std::size_t drawn = Glyphs(kNoticeBoxPlane).size();
  EXPECT_GT(drawn, 0u);
  // A second text reuses the one box, at the top, and starts its frames again.
  EXPECT_EQ(Native_ShowTextBox(7, 3), box);
  EXPECT_EQ(box->y, 2);
  EXPECT_EQ(World_GetNoticeBox()->step, 0);
  EXPECT_EQ(World_ShowNoticeBox(0, 0, nullptr, nullptr, 1, 1, 0), box) << "no text: the box unchanged";
  EXPECT_EQ(box->y, 2);
  // Two frames had passed before the reuse. Three more are needed here because the second text set
  // the step back to 0.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(World_GetNoticeBox(), nullptr) << "gone after its frames";
  Frame();
  EXPECT_TRUE(Glyphs(kNoticeBoxPlane).empty());
  // With no text and no box standing there is nothing to return, whereas the same call above
  // returned the existing box.
  EXPECT_EQ(World_ShowNoticeBox(0, 0, nullptr, nullptr, 1, 1, 0), nullptr);
}

TEST_F(ScreenTexts, TheNoticeBoxEndsWithTheScene) {
  chattest::TextTable texts({{7, "abc"}});
  ASSERT_TRUE(texts.ok());
  ASSERT_NE(Native_ShowTextBox(7, 0), nullptr);
  // Resetting the pool removes the box's object without closing it, and the stored box must go
  // too. The next call then makes a new one in the restarted pool instead of using the old
  // pointer.
  Obj_ResetPool();
  EXPECT_EQ(World_GetNoticeBox(), nullptr);
  ASSERT_TRUE(qvtest::StartHudPool());
  SceneObject* fresh = Native_ShowTextBox(7, 0);
  ASSERT_NE(fresh, nullptr);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(Glyphs(kNoticeBoxPlane).empty()) << "a box with parameter 0 stays";
}

}  // namespace
