// The HUD's small helpers: the one-line tip box over a rectangle (by text, by number, while
// hovered, formatted), the sign drawn over soldier cards and their kin, and the drag match.

#include "client/world/hud_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/menu/kit/menu_draw.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/support/pattern_shapes.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

// Boxes() and the empty checks look for tips on this plane alone, so it has to match the plane on
// which the tip helpers queue their boxes.
constexpr std::int32_t kTipPlaneHere = 399;

// Each case gets its own text archive, draw list, item table and shape bank. The input and drag
// states are program-wide, so they are reset both before and after a case, or a held drag or a
// mouse position would leak into the next one.
class HudTipHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string pak = (dir_.path() / "texts.pak").string();
    // Text 30001 is a plain string, 30002 is empty and 30003 holds one %d conversion for the
    // formatted tips.
    ASSERT_TRUE(paktool::BuildArchive(pak, {{"DATA\\HUDTIPS.TXT", "[name]\r\nitem = 1,T1\r\nitem = 30001,AB\r\n"
                                                                   "item = 30002,\r\nitem = 30003,N%d\r\n"}},
                                      {})
                    .empty());
    ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
    // HUDTIPS.TXT exists only inside the archive just built, so the mount above has to come before
    // this load.
    Text_LoadResourceTables("@:DATA\\HUDTIPS.TXT");
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    g_InputState = InputState{};
    Hud_ResetDrag();
    Tbl_ClearItemTable();
    SignShapes();
  }
  void TearDown() override {
    Shape_FreeBank();
    Tbl_ClearItemTable();
    Hud_ResetDrag();
    g_InputState = InputState{};
    Gfx_FreeDrawList();
    Pak_CloseAllArchives();
    Text_ResetTables();
  }
  // The sign's two pictures and the selection frames in a shape bank of their own.
  void SignShapes() {
    ASSERT_TRUE(qvtest::OpenPatternShapeBank(
        dir_, {"Shape\\Menu\\Sys\\SoldierSign_1.SHP", "Shape\\Menu\\Sys\\SoldierSign_2.SHP",
               "Shape\\Menu\\listSelFrm1_1.SHP", "Shape\\Menu\\listSelFrm1_2.SHP", "Shape\\Menu\\listSelFrm2_1.SHP",
               "Shape\\Menu\\listSelFrm2_2.SHP"}));
  }
  static std::vector<const DrawListEntry*> Plane(std::int32_t plane) { return qvtest::PlaneEntries(plane); }
  // The tip boxes queued on the tip plane: the screen-white fills under their texts.
  static std::vector<const DrawListEntry*> Boxes() {
    std::vector<const DrawListEntry*> out;
    // A tip queues its text on the same plane as its box. Counting only entries with the
    // screen-white shape gives one entry per tip, however many glyphs the text has.
    for (const DrawListEntry* e : Plane(kTipPlaneHere))
      if (e->shape == Shape_GetScreenWhite()) out.push_back(e);
    return out;
  }
  qvtest::TempDir dir_;
};

TEST_F(HudTipHelpers, TheOneLineTipIsABox16PixelsAboveTheRectangle) {
  Hud_ShowTextAbove(100, 200, 40, "AB");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // For y 200 the text starts at 184 and the box's top clip edge lies at 182.
  EXPECT_EQ(boxes[0]->clipY1, 200 - 16 - 2) << "the box reaches 2 pixels over the text";
  // The draw list keeps its entries until it is reset, so without this the first box would still
  // be found by the empty check below.
  Gfx_ResetDrawList();
  Hud_ShowTextAbove(100, 200, 40, "");
  Hud_ShowTextAbove(100, 200, 40, nullptr);
  EXPECT_TRUE(Plane(kTipPlaneHere).empty()) << "nothing for an empty text";
  Hud_ShowTextIdAbove(100, 300, 40, 30001);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]->clipY1, 300 - 16 - 2);
}

TEST_F(HudTipHelpers, HoveredTipsShowOnlyWithTheMouseInside) {
  struct Case {
    std::int32_t mx, my;
    std::size_t boxes;
  };
  // The rectangle runs from 100 to 100 + 40 and from 200 to 200 + 30 with both ends included: x
  // 140 and y 230 still show the tip, while 141 and 231 do not.
  for (const Case c : {Case{99, 210, 0}, Case{100, 200, 1}, Case{140, 230, 1}, Case{141, 230, 0}, Case{120, 231, 0}}) {
    Gfx_ResetDrawList();
    g_InputState.mouseX = c.mx;
    g_InputState.mouseY = c.my;
    Hud_ShowTextIfHovered(100, 200, 40, 30, "AB");
    Hud_ShowTextIdIfHovered(100, 200, 40, 30, 30001);
    // The text form and the number form each queue one box, hence twice the expected count.
    EXPECT_EQ(Boxes().size(), 2 * c.boxes) << c.mx << "," << c.my;
  }
}

TEST_F(HudTipHelpers, FormattedTipsTakeTheirValuesAndNeverReadMore) {
  // Text 30003 is "N%d", so the value 7 gives the single line "N7".
  Hud_ShowTextIdBlock(100, 200, 40, 30003, {7});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0]->clipY1, 200 - 16 - 2) << "one line: raised 16 pixels";
  const std::uint32_t firstStyle = Boxes()[0]->colour;
  Gfx_ResetDrawList();
  Hud_ShowTextIdLines2(100, 200, 40, 30003, {});  // a conversion without a value stays text
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0]->colour, firstStyle) << "the second box style";
  Gfx_ResetDrawList();
  // The format itself is not empty, only its result is, so the emptiness has to be judged after
  // the values are put in.
  Hud_ShowTextLines2(100, 200, 40, "%s", {""});
  EXPECT_TRUE(Plane(kTipPlaneHere).empty()) << "an empty result shows nothing";
}

TEST_F(HudTipHelpers, ClassItemsCarryTheSign) {
  // The expected frames are first and first + 1, which relies on the bank holding SoldierSign_2
  // directly after SoldierSign_1, as SignShapes() lists them.
  const ShapeId first = Shape_FindByName("Shape\\Menu\\Sys\\SoldierSign_1.SHP");
  ASSERT_GE(first, 0);
  // Codes 11 and 12 get their class from a bit in type, code 13 from a bit in type2. Code 14 has a
  // type bit that stands for no class and must stay without a sign.
  for (auto [code, type, type2] : {std::tuple{11, 0x80000u, 0u}, {12, 0x2000u, 0u}, {13, 0u, 0x400000u}, {14, 0x1u, 0u}}) {
    ItemRecord r;
    r.code = static_cast<decltype(r.code)>(code);
    r.type = type;
    r.type2 = type2;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
  struct Case {
    const char* name;
    std::uint16_t code, flags;
    std::int32_t busy;
    std::int32_t frame;  // -1: nothing drawn
  };
  const Case cases[] = {
      {"class 1, state 0x80: first frame", 11, 0x80, 0, 0},
      {"class 1: second frame", 11, 0, 0, 1},
      {"class 2", 12, 0x80, 0, 0},
      {"class 4", 13, 0, 0, 1},
      {"an item of no class", 14, 0x80, 0, -1},
      {"in use", 11, 0x80, 1, -1},
      {"empty slot", 0, 0x80, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gfx_ResetDrawList();
    CarriedItem item{};
    // The record is raw bytes with fields at fixed offsets, so each value is copied with its own
    // width: two bytes for code and flags, four for busy. The rest stays zero from the
    // initialiser.
    std::memcpy(item.raw + carried::kCode, &c.code, 2);
    std::memcpy(item.raw + carried::kFlags, &c.flags, 2);
    std::memcpy(item.raw + carried::kBusy, &c.busy, 4);
    Hud_DrawItemIcon(&item, 50, 60, 396);
    const auto drawn = Plane(396);
    if (c.frame < 0) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->shape, Shape_Get(first + c.frame));
  }
  Gfx_ResetDrawList();
  Hud_DrawItemIcon(nullptr, 50, 60, 396);
  EXPECT_TRUE(Plane(396).empty());
}

TEST_F(HudTipHelpers, TheSelectionFrameStandsAroundTheObject) {
  SceneObject row{};
  row.x = 200;
  row.y = 120;
  row.plane = 397;
  for (std::int32_t style : {0, 1}) {
    Gfx_ResetDrawList();
    Hud_DrawSelectionFrameOf(&row, style);
    const auto drawn = Plane(397);
    ASSERT_EQ(drawn.size(), 1u) << style;
    // The frame starts 4 pixels left of and 2 above the object: 200 - 4 = 196 and 120 - 2 = 118.
    EXPECT_EQ(drawn[0]->x, 196);
    EXPECT_EQ(drawn[0]->y, 118);
    const char* base = style == 0 ? "Shape\\Menu\\listSelFrm1_1.SHP" : "Shape\\Menu\\listSelFrm2_1.SHP";
    // The frame has two pictures and the current phase picks one, so the expected shape is worked
    // out from the phase instead of being fixed to the first picture.
    EXPECT_EQ(drawn[0]->shape, Shape_Get(Shape_FindByName(base) + Menu_GetSelectionPhase())) << style;
  }
  Gfx_ResetDrawList();
  Hud_DrawSelectionFrameOf(nullptr, 0);
  EXPECT_TRUE(Plane(397).empty());
}

TEST_F(HudTipHelpers, DragMatchComparesKindSourceSlotAndId) {
  EXPECT_FALSE(Hud_IsDragMatch(1, 1, 3, 1010)) << "nothing held";
  // The last argument, 5, is not part of the match. Each refusal below changes exactly one of the
  // other four, so a comparison that was dropped would show up in its own line.
  Hud_BeginDrag(1, 1, 3, 1010, 5);
  EXPECT_TRUE(Hud_IsDragMatch(1, 1, 3, 1010));
  EXPECT_FALSE(Hud_IsDragMatch(16, 1, 3, 1010));
  EXPECT_FALSE(Hud_IsDragMatch(1, 6, 3, 1010));
  EXPECT_FALSE(Hud_IsDragMatch(1, 1, 4, 1010));
  EXPECT_FALSE(Hud_IsDragMatch(1, 1, 3, 1011));
  Hud_ClearDrag();
  EXPECT_FALSE(Hud_IsDragMatch(1, 1, 3, 1010));
}

}  // namespace
