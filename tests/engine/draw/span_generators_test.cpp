/*
 * Cuts single draw commands into row spans and checks the spans themselves: place, length, source
 * pointer, step and mode. The fixture starts a 200 by 100 draw list; a test sets any clip, mask or
 * wave, queues one command, and reads the rows back as copies. The expected values come from small
 * shapes with known pixels, or from a plain cut of the same shape. All of it works on the engine's
 * one global list, so settings must be in place before the command is queued. The last test
 * restarts the list at a larger size and overfills it.
 */
#include <gtest/gtest.h>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

// Copies the nodes, so a row's spans can still be compared after the next Queue has reset the
// list. A null pointer or a node without positive length ends the walk. The src and alpha pointers
// are not deep copies: the shape must still be alive when they are read.
std::vector<RowSpan> RowSpans(int y) {
  std::vector<RowSpan> v;
  for (const RowSpan* s = Gfx_GetRowSpans(y); s && s->length > 0; s = s->next) v.push_back(*s);
  return v;
}

class Generators : public ::testing::Test {
 protected:
  void SetUp() override { StartDrawList(0, 200, 100); }
  void TearDown() override { StopDrawList(); }
  // Takes the command by value, so a test can change one field and queue it again. The reset comes
  // first so that the rows hold this command's spans alone. A failed ASSERT here leaves only
  // Queue; the calling test carries on.
  void Queue(DrawCommand c) {
    Gfx_ResetDrawList();
    ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
    Gfx_RenderDrawListScreen();
  }
};

// A shape of `rows` rows with one run of `width` pixels each, values 1, 2, 3 ...
qvref::ShapeBuf Counting(int width, int rows, bool alpha = false) {
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < rows; ++y) {
    qvref::RunSpec r{0, y, {}, {}};
    for (int i = 0; i < width; ++i) {
      // Pixel i holds i + 1 and alpha i, so the first value of a span tells how far its source was
      // advanced.
      r.px.push_back(uint16_t(i + 1));
      if (alpha) r.alpha.push_back(uint8_t(i));
    }
    runs.push_back(r);
  }
  return qvref::ShapeBuf(runs, width, rows, 0, 0);
}

TEST_F(Generators, OnlyRowsInsideTheClipGetSpans) {
  auto shape = Counting(10, 20);
  Gfx_SetClipRect(0, 30, 200, 40);
  Queue(Cmd(shape.img(), 50, 25, 1));
  // The shape covers rows 25 to 44 and the clip rows 30 to 39: the clip's lower edge is exclusive.
  for (int y = 0; y < 100; ++y) EXPECT_EQ(RowSpans(y).size(), (y >= 30 && y < 40) ? 1u : 0u) << y;
}

TEST_F(Generators, LeftCutAdvancesSourceAndAlpha) {
  auto shape = Counting(10, 1, true);
  Gfx_SetClipRect(20, 0, 200, 100);
  // The run covers x 17 to 26 and the clip starts at 20, so 3 pixels go and 7 stay. Alpha has to
  // advance by the same 3, or each pixel would blend with a neighbour's value.
  Queue(Cmd(shape.img(), 17, 5, 1, 0x8000));
  auto spans = RowSpans(5);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].x, 20);
  EXPECT_EQ(spans[0].length, 7);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(spans[0].src)[0], 4);  // 3 pixels skipped
  EXPECT_EQ(spans[0].alpha[0], 3);
  EXPECT_EQ(spans[0].mode & 0xFFFF, 0x16u);
}

TEST_F(Generators, ZoomedRunWidthAndMirror) {
  auto shape = Counting(10, 1);
  DrawCommand c = Cmd(shape.img(), 50, 5, 1, kDrawZoom);
  c.zoomX = 0x20000;
  Queue(c);
  auto spans = RowSpans(5);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].length, 20);
  // The step is the inverse of the zoom: at double size each screen pixel moves half a source
  // pixel.
  EXPECT_EQ(spans[0].step, 0x8000);
  c.zoomX = -0x10000;
  Queue(c);
  spans = RowSpans(5);
  ASSERT_FALSE(spans.empty());
  // Mirrored at its own size, the run of 10 gives 9 pixels, read backwards from the last one:
  // values 10 down to 2.
  EXPECT_EQ(spans[0].length, 9);
  EXPECT_EQ(spans[0].step, -0x10000);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(spans[0].src)[0], 10);  // the run's last pixel
}

TEST_F(Generators, ZoomedRowsRepeat) {
  auto shape = Counting(4, 3);
  DrawCommand c = Cmd(shape.img(), 50, 10, 1, kDrawZoom);
  c.zoomY = 0x20000;
  Queue(c);
  for (int y = 10; y < 16; ++y) EXPECT_EQ(RowSpans(y).size(), 1u) << y;
  EXPECT_EQ(RowSpans(16).size(), 0u);
  c.zoomY = 0x30000;
  Queue(c);
  // inv y = 0x5555: the first source row covers four screen rows, the next three.
  std::vector<const uint8_t*> src;
  for (int y = 10; y < 19; ++y) {
    auto s = RowSpans(y);
    ASSERT_EQ(s.size(), 1u) << y;
    src.push_back(s[0].src);
  }
  // Screen row k reads source row (k * 0x5555) >> 16. Row 3 gives 0xFFFF, still source row 0; row
  // 4 gives 0x15554, row 1; row 6 gives 0x1FFFE, still row 1; row 7 gives 0x25553, row 2.
  EXPECT_EQ(src[0], src[3]);
  EXPECT_NE(src[3], src[4]);
  EXPECT_EQ(src[4], src[6]);
  EXPECT_NE(src[6], src[7]);
}

// A shape zoomed at its own size (the world draws its characters so) is cut exactly as the
// shape drawn plainly: the same rows, places, lengths and sources, a step of one pixel and no
// fraction; only the mode differs (the zoom flag and the scaled copy). Two runs on some rows, gaps, a hot spot,
// and clips on every side.
TEST_F(Generators, ZoomAtOwnSizeCutsAsThePlainShape) {
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < 12; ++y) {
    runs.push_back({y % 3, y, std::vector<uint16_t>(size_t(5 + y), uint16_t(100 + y)), {}});
    if (y % 2 == 0) runs.push_back({9 + y, y, std::vector<uint16_t>(4, uint16_t(200 + y)), {}});
  }
  qvref::ShapeBuf shape(runs, 24, 12, 6, 4);
  struct Case {
    const char* name;
    int x, y;
    int clip[4];
  };
  // The hot spot is (6, 4), so the second case puts the shape's corner at (2, 1) against a clip
  // starting at (4, 3), and the third at (184, 91), from where it runs past 196 and 98.
  const Case cases[] = {{"inside", 60, 40, {0, 0, 200, 100}},
                        {"cut left and top", 8, 5, {4, 3, 200, 100}},
                        {"cut right and bottom", 190, 95, {0, 0, 196, 98}}};
  for (const Case& k : cases) {
    Gfx_SetClipRect(k.clip[0], k.clip[1], k.clip[2], k.clip[3]);
    DrawCommand c = Cmd(shape.img(), k.x, k.y, 1);
    Queue(c);
    std::vector<std::vector<RowSpan>> plain;
    for (int y = 0; y < 100; ++y) plain.push_back(RowSpans(y));
    // Only the flag changes; the zooms stay as Cmd set them, which the step of 0x10000 below
    // confirms is own size.
    c.flags |= kDrawZoom;
    Queue(c);
    int spans = 0;
    for (int y = 0; y < 100; ++y) {
      const std::vector<RowSpan> zoomed = RowSpans(y);
      ASSERT_EQ(zoomed.size(), plain[size_t(y)].size()) << k.name << " row " << y;
      for (size_t i = 0; i < zoomed.size(); ++i, ++spans) {
        const RowSpan &z = zoomed[i], &p = plain[size_t(y)][i];
        EXPECT_EQ(z.x, p.x) << k.name << " row " << y;
        EXPECT_EQ(z.length, p.length) << k.name << " row " << y;
        EXPECT_EQ(z.src, p.src) << k.name << " row " << y;
        EXPECT_EQ(z.step, 0x10000) << k.name << " row " << y;
        EXPECT_EQ(z.frac, 0u) << k.name << " row " << y;
        EXPECT_EQ(z.mode, (p.mode & ~0xFFFu) | kDrawZoom | 0x01) << k.name << " row " << y;  // scaled copy
      }
    }
    // Without this, a case that produced no spans at all would pass.
    EXPECT_GT(spans, 0) << k.name;
  }
}

TEST_F(Generators, GlyphCutOnTheLeft) {
  std::mt19937 rng(1);
  auto sheet = qvref::RandomGlyphSheet(rng, 4, 12, 10);
  Gfx_SetClipRect(30, 0, 200, 100);
  DrawCommand c = Cmd(sheet.asShape(), 25, 40, 1, kDrawGlyphAA);
  c.aux = 2;
  Queue(c);
  for (int y = 40; y < 50; ++y) {
    auto s = RowSpans(y);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].x, 30);
    EXPECT_EQ(s[0].length, 7);
    EXPECT_EQ(s[0].step, 5);
    // Twelve pixels take 6 bytes, so a byte holds two and src cannot point at an odd column. It
    // stays at the row's start, 120 bytes in for glyph 2, and step carries the 5 skipped columns;
    // 7 remain.
    EXPECT_EQ(s[0].src, sheet.data.data() + 2 * 10 * 6 + (y - 40) * 6);
  }
}

TEST_F(Generators, SilhouetteWithAMaskAboveTheThresholdIsPlain) {
  std::mt19937 rng(3);
  auto shape = qvref::RandomShape(rng, 30, 20, 0, 0, false, false);
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < 100; ++y) runs.push_back({0, y, std::vector<uint16_t>(200, 30000), {}});
  qvref::ShapeBuf mask(runs, 200, 100, 0, 0);
  Gfx_SetMaskShape(mask.img());
  DrawCommand c = Cmd(shape.img(), 40, 30, 1, kDrawSilhouette);
  c.shape2 = mask.img();
  Queue(c);
  std::vector<std::vector<RowSpan>> sil;
  for (int y = 0; y < 100; ++y) sil.push_back(RowSpans(y));
  // The same shape drawn plainly. Place, length and source must match; the mode is not compared.
  c.flags = 0;
  Queue(c);
  for (int y = 0; y < 100; ++y) {
    auto plain = RowSpans(y);
    ASSERT_EQ(plain.size(), sil[y].size());
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(plain[i].x, sil[y][i].x);
      EXPECT_EQ(plain[i].length, sil[y][i].length);
      EXPECT_EQ(plain[i].src, sil[y][i].src);
    }
  }
}

TEST_F(Generators, StencilCutsToTheScaledMask) {
  auto shape = Counting(40, 30);
  auto mask = Solid(5, 5, 1);
  DrawCommand c = Cmd(shape.img(), 10, 10, 1, kDrawStencil);
  c.shape2 = mask.img();
  c.effect[1] = 20;
  c.effect[2] = 15;
  c.effect[3] = 0x20000;
  c.effect[4] = 0x20000;
  // The 5 by 5 mask doubled is 10 by 10 with its corner at (20, 15), so it leaves rows 15 to 24
  // and x 20 to 29. The shape starts at x 10, so 10 pixels are skipped and the first value is 11.
  Queue(c);
  for (int y = 0; y < 100; ++y) {
    auto s = RowSpans(y);
    if (y >= 15 && y < 25) {
      ASSERT_EQ(s.size(), 1u) << y;
      EXPECT_EQ(s[0].x, 20);
      EXPECT_EQ(s[0].length, 10);
      EXPECT_EQ(reinterpret_cast<const uint16_t*>(s[0].src)[0], 11);
    } else {
      EXPECT_TRUE(s.empty()) << y;
    }
  }
  // A zero zoom in either direction must leave no span on any row.
  for (int which : {3, 4}) {
    DrawCommand z = c;
    z.effect[which] = 0;
    Queue(z);
    for (int y = 0; y < 100; ++y) EXPECT_TRUE(RowSpans(y).empty());
  }
}

TEST_F(Generators, WaveMovesRowsInsideTheClip) {
  auto shape = Counting(10, 4);
  Gfx_SetScreenEffect(0, 64, 0, 1, 30);
  Gfx_StepScreenEffect();
  const int32_t* off = Gfx_GetScreenEffectOffsets();
  Queue(Cmd(shape.img(), 100, 20, 1, kDrawWave));
  for (int y = 20; y < 24; ++y) {
    auto s = RowSpans(y);
    ASSERT_EQ(s.size(), 1u);
    // Offsets are indexed by screen row, not by the shape's own row.
    EXPECT_EQ(s[0].x, 100 + off[y]);
  }
  // Shows that the rows really move apart, which a constant shift would not.
  EXPECT_NE(off[20], off[21]);
}

TEST_F(Generators, TallZoomedShapesNeverPassTheBufferEnd) {
  StopDrawList();
  StartDrawList(0, 1024, 768, 2 << 20);
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 60; ++x) runs.push_back({x * 2, y, {1}, {}});
  qvref::ShapeBuf busy(runs, 120, 64, 0, 0);
  // One command alone could give 60 runs on each of 768 rows, 46080 spans; 200 of them ask for
  // over nine million, far beyond what the list was started with.
  for (int i = 0; i < 200; ++i) {
    DrawCommand c = Cmd(busy.img(), 0, 0, 1, kDrawZoom);
    c.zoomX = 0x80000;
    c.zoomY = 0x100000;
    Gfx_AddDrawCommand(&c);
  }
  Gfx_RenderDrawListScreen();
  EXPECT_LE(g_draw.spanPos, g_draw.spanHardEnd);
  // So little room left shows that the area was truly used up, and that the check before it was
  // put to the test.
  EXPECT_LE(Gfx_DrawListFreeBytes(), intptr_t(kDrawReserveBytes));
  Surface out(1024, 768);
  out.Target();
  // Lists cut short must still be walkable; no pixels are compared.
  Gfx_RenderDrawListAlt();
}

}  // namespace
