/*
 * Checks what becomes of a draw command when it is queued, then a few helpers that need no draw
 * list. A test fills a command, hands it to Gfx_AddDrawCommand and reads the entry that comes
 * back, or null on refusal; order within a plane is read by walking from the plane's head along
 * the next links. The entry holds finished values, with position, clip and colour already
 * converted, so origin, pixel format and brightness must be set before the command is added. The
 * list is global state, which is why the fixture opens and frees one around each test. The Big5
 * and rectangle tests work on plain values and local buffers.
 */
#include <gtest/gtest.h>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

// Opens a 640 x 480 list in 565 format for each test. The small solid shape is there because a
// command without a shape is refused.
class DrawList : public ::testing::Test {
 protected:
  void SetUp() override { StartDrawList(0, 640, 480); }
  void TearDown() override { StopDrawList(); }
  qvref::ShapeBuf shape = Solid(4, 4, 0x1234);
};

TEST_F(DrawList, PlanesOutsideTheRangeAreRefused) {
  DrawCommand c = Cmd(shape.img(), 0, 0, 7);
  ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
  for (int plane : {4096, -1, 100000}) {
    c.plane = plane;
    EXPECT_EQ(Gfx_AddDrawCommand(&c), nullptr);
    // A refused command must leave the highest plane alone, so it stays at the 7 queued above.
    EXPECT_EQ(Gfx_GetHighestPlane(), 7u);
  }
}

// A screen-size change clears the whole buffer: an entry queued after it finds zero effect
// words where an earlier frame's stencil entry had left its own.
TEST_F(DrawList, ScreenSizeChangeClearsWhatFramesLeft) {
  DrawCommand stencil = Cmd(shape.img(), 0, 0, 1, 0x200000);
  for (int i = 0; i < 5; ++i) stencil.effect[i] = 1000 + i;
  stencil.shape2 = shape.img();
  DrawListEntry* first = Gfx_AddDrawCommand(&stencil);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->effect[4], 1004);
  Gfx_ResetDrawList();
  DrawCommand plain = Cmd(shape.img(), 0, 0, 1);
  DrawListEntry* reused = Gfx_AddDrawCommand(&plain);
  // The reset rewinds the command area without clearing it, so the next entry lands on the same
  // address. The checks on leftover words rest on that.
  ASSERT_EQ(reused, first);
  EXPECT_EQ(reused->effect[4], 1004);  // left as it was
  ASSERT_EQ(Gfx_SetDrawListScreenSize(800, 600), 1);
  DrawListEntry* fresh = Gfx_AddDrawCommand(&plain);
  ASSERT_EQ(fresh, first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fresh->effect[i], 0) << i;
  EXPECT_EQ(fresh->shape2, nullptr);
}

TEST_F(DrawList, PlaneOrderAndFirstInPlane) {
  DrawCommand a = Cmd(shape.img(), 1, 0, 3), b = Cmd(shape.img(), 2, 0, 3);
  DrawCommand c = Cmd(shape.img(), 3, 0, 3, kDrawFirstInPlane);
  Gfx_AddDrawCommand(&a);
  Gfx_AddDrawCommand(&b);
  Gfx_AddDrawCommand(&c);
  std::vector<int> xs;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(3); e; e = e->next) xs.push_back(e->x);
  EXPECT_EQ(xs, (std::vector<int>{3, 1, 2}));
}

// The entry put first must also become the tail here, or the next ordinary command would not be
// linked behind it.
TEST_F(DrawList, FirstInPlaneOnAnEmptyPlaneIsAlsoItsTail) {
  DrawCommand c = Cmd(shape.img(), 3, 0, 9, kDrawFirstInPlane), d = Cmd(shape.img(), 4, 0, 9);
  Gfx_AddDrawCommand(&c);
  Gfx_AddDrawCommand(&d);
  std::vector<int> xs;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(9); e; e = e->next) xs.push_back(e->x);
  EXPECT_EQ(xs, (std::vector<int>{3, 4}));
}

// The clip moves with the origin before it is cut to the screen: x -50..100 becomes -40..110 and
// then 0..110, y 0..1000 becomes 20..1020 and then 20..480.
TEST_F(DrawList, OwnClipIsMovedAndIntersected) {
  Gfx_SetViewOrigin(-10, -20);  // origin (10, 20)
  DrawCommand c = Cmd(shape.img(), 5, 6, 1, kDrawOwnClip);
  c.clipX1 = -50; c.clipY1 = 0; c.clipX2 = 100; c.clipY2 = 1000;
  const DrawListEntry* e = Gfx_AddDrawCommand(&c);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->x, 15);
  EXPECT_EQ(e->y, 26);
  EXPECT_EQ(e->clipX1, 0);
  EXPECT_EQ(e->clipY1, 20);
  EXPECT_EQ(e->clipX2, 110);
  EXPECT_EQ(e->clipY2, 480);
  // A rectangle wholly outside the clip is not queued.
  c.clipX1 = 700; c.clipX2 = 800;
  // Moved by the origin, x 700..800 becomes 710..810, past the right edge at 640.
  EXPECT_EQ(Gfx_AddDrawCommand(&c), nullptr);
}

TEST_F(DrawList, ColourRules) {
  struct Case {
    int is555;
    uint32_t flags, colour, expect;
  } cases[] = {
      {1, kDrawShadow, 0xF800, 0x7C00},
      {1, kDrawHalfTint, 0x07E0, 0x03E0},
      {1, kDrawGlyphAA, 0xABCD07FF, 0xABCD03FF},
      // Green's lowest 565 bit (bit 5) stays set in the 555 word, though the shift drops it.
      {1, kDrawShadow, 0x0020, 0x0020},
      {1, kDrawHalfTint, 0xF83F, 0x7C3F},
      {1, 0, 0xF800, 0xF800},           // no colour mode: unchanged
      {0, kDrawShadow, 0xF800, 0xF800},  // 565 keeps it
      {0, kDrawLevel, 40, 16},
      {0, kDrawLevel | kDrawShadow, 40, 40},
      {0, kDrawBrightness, 0x00280123, 0x00100123},
      {0, kDrawBrightness, 0x000C0123, 0x000C0123},
  };
  for (const Case& k : cases) {
    // Conversion happens as the command is queued, so the format has to be chosen first.
    Gfx_SetPixelFormatTables(k.is555);
    Gfx_ResetDrawList();
    DrawCommand c = Cmd(shape.img(), 0, 0, 1, k.flags, k.colour);
    const DrawListEntry* e = Gfx_AddDrawCommand(&c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->colour, k.expect) << std::hex << k.flags << " " << k.colour;
  }
}

// In 555 the colour is converted first and then looked up: 0x8410 becomes 0x4210, which is the
// index into the table. StopDrawList puts the brightness back to 180.
TEST_F(DrawList, ColourConversionUsesTheBrightnessTable) {
  Gfx_SetPixelFormatTables(1);
  Gfx_SetBrightness(300);
  DrawCommand c = Cmd(shape.img(), 0, 0, 1, kDrawShadow, 0x8410);
  const DrawListEntry* e = Gfx_AddDrawCommand(&c);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->colour, Gfx_GetColorTable()[0x4210]);
}

TEST_F(DrawList, MissingShapeIsRefused) {
  DrawCommand c = Cmd(nullptr, 0, 0, 1);
  EXPECT_EQ(Gfx_AddDrawCommand(&c), nullptr);
}

// The first and last of the five effect words stand for them all. That a plain command leaves
// these words alone shows in ScreenSizeChangeClearsWhatFramesLeft, where the reused entry still
// holds 1004.
TEST_F(DrawList, SecondShapeWordsAreCopiedOnlyForStencilAndSilhouette) {
  DrawCommand c = Cmd(shape.img(), 0, 0, 1, kDrawStencil);
  c.effect[0] = 11; c.effect[4] = 55; c.shape2 = shape.img();
  const DrawListEntry* e = Gfx_AddDrawCommand(&c);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->effect[0], 11);
  EXPECT_EQ(e->effect[4], 55);
  EXPECT_EQ(e->shape2, shape.img());
}

TEST_F(DrawList, FullCommandAreaRefusesWithoutOverrun) {
  StopDrawList();
  StartDrawList(0, 64, 64, 1 << 20);
  DrawCommand c = Cmd(shape.img(), 0, 0, 1);
  size_t queued = 0;
  // Starts at 1 so that the check for zero or less proves the refusal wrote it.
  intptr_t result = 1;
  for (int i = 0; i < 100000; ++i) {
    if (!Gfx_AddDrawCommand(&c, &result)) break;
    ++queued;
  }
  EXPECT_LE(result, 0);
  // Commands get a quarter of the buffer, 262144 bytes here, and the last whole slot is never
  // handed out.
  EXPECT_EQ(queued, (size_t(1 << 20) / 4) / sizeof(DrawListEntry) - 1);
  Gfx_ResetDrawList();
  EXPECT_NE(Gfx_AddDrawCommand(&c), nullptr);
}

TEST_F(DrawList, ClipRectIsBoundedByTheScreen) {
  Gfx_SetClipRect(-5, -6, 700, 500);
  int r[4];
  Gfx_GetClipRect(r);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  EXPECT_EQ(r[2], 640);
  EXPECT_EQ(r[3], 480);
}

TEST_F(DrawList, ResizeKeepsTheBufferAndResetsGeometry) {
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  EXPECT_EQ(Gfx_GetScreenWidth(), 1024);
  EXPECT_EQ(Gfx_GetScreenHeight(), 768);
  int r[4];
  Gfx_GetClipRect(r);
  EXPECT_EQ(r[2], 1024);
  // Refused sizes must leave the accepted 1024 x 768 geometry in force.
  EXPECT_EQ(Gfx_SetDrawListScreenSize(0, 10), 0);
  EXPECT_EQ(Gfx_SetDrawListScreenSize(100000, 10), 0);
  EXPECT_EQ(Gfx_GetScreenWidth(), 1024);
}

TEST_F(DrawList, ScreenShapesCoverTheScreen) {
  const ShapeImage* black = Gfx_GetBlackScreenShape();
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->width, 640);
  EXPECT_EQ(black->height, 480);
  EXPECT_EQ(black->runCount, kScreenShapeRows);
  const ShapeRun* r = ShapeImage_FirstRun(black);
  EXPECT_EQ(r->count, 640);
  EXPECT_EQ(ShapeRun_Pixels(r)[639], 0);
  EXPECT_EQ(ShapeRun_Next(r)->y, 1);
}

// The lead byte sits in the low half of the argument. Each lead byte spans 157 ordinals: 63 for
// trail bytes 40 to 7E, then 94 from A1 on, with the gap between them closed up.
TEST(Big5, Ordinal) {
  const int first = Text_Big5Ordinal(0x40A1);  // A1 40
  EXPECT_EQ(first, 161 * 157 + 0x40 - 20253 - 64);
  EXPECT_EQ(Text_Big5Ordinal(0x7EA1), first + 62);   // last low trail byte
  EXPECT_EQ(Text_Big5Ordinal(0xA1A1), first + 63);   // first high trail byte follows it
  EXPECT_EQ(Text_Big5Ordinal(0x40A2), first + 157);  // next lead byte
}

}  // namespace

#include "engine/draw/rect_helpers.h"

namespace {

TEST(RectHelpers, CopyFillConvertStretch) {
  std::vector<uint16_t> a(8 * 4), b(8 * 4, 0);
  for (size_t i = 0; i < a.size(); ++i) a[i] = uint16_t(i);
  // Pitches count pixels, not bytes: row 1 of the copy starts at b[9] and takes a[8].
  Gfx_CopyRect16(b.data() + 1, 8, a.data(), 8, 3, 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[3], 2);
  EXPECT_EQ(b[8 + 1], 8);
  EXPECT_EQ(b[4], 0);
  Gfx_FillRect16(b.data(), 8, 2, 2, 0xABCD);
  EXPECT_EQ(b[9], 0xABCD);
  uint16_t px[2] = {0xF800 | 0x07E0, 0x001F}, out[2];
  Gfx_CopyRectConvert(out, 2, px, 2, 2, 1, 1);
  EXPECT_EQ(out[0], 0x7FE0);
  EXPECT_EQ(out[1], 0x001F);
  // Mode 2 goes from 555 back to 565, here in place. Green's lowest bit does not survive the round
  // trip: 0xFFE0 became 0x7FE0 and returns as 0xFFC0.
  Gfx_CopyRectConvert(out, 2, out, 2, 2, 1, 2);
  EXPECT_EQ(out[0], 0xFFC0);
  std::vector<uint16_t> big(4 * 4);
  const uint16_t src[4] = {1, 2, 3, 4};
  Gfx_MagnifyRect16(big.data(), 4, src, 2, 2, 2, 2);
  EXPECT_EQ(big, (std::vector<uint16_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
  const uint8_t rgb[3] = {63, 63, 63};
  uint16_t p[2];
  Gfx_Rgb6ToPixels(p, rgb, 1, 0);
  EXPECT_EQ(p[0], 0xFFFF);
  Gfx_Rgb6ToPixels2x(p, rgb, 1, 1);
  EXPECT_EQ(p[0], 0x7FFF);
  EXPECT_EQ(p[1], 0x7FFF);
  const uint8_t bytes[2] = {1, 2};
  uint16_t two[4];
  Gfx_BytesToPixels2Rows(two, 2, bytes, 2);
  // Each byte fills both halves of its pixel, 2 giving 0x0202 or 514, and the row is written
  // twice.
  EXPECT_EQ(two[1], 514);
  EXPECT_EQ(two[3], 514);
}

}  // namespace
