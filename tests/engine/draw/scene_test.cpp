// Whole frames: random draw lists rendered by the engine and by the reference painter.

#include <gtest/gtest.h>

#include <random>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kSceneW = 192, kSceneH = 120;

// The four parameter sets. is555 selects the pixel format handed to StartDrawList, and zoomed lets
// RandomCommand add the zoom flag, so one test body serves both formats with and without zoom.
struct SceneCase {
  int is555;
  bool zoomed;
};

// Commands carry bare pointers from img(), so the shapes, mask and glyph sheet are members: they
// are built once in SetUp and outlive every frame drawn from them.
class Scenes : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override {
    StartDrawList(GetParam().is555, kSceneW, kSceneH);
    // Each parameter set gets its own repeatable stream: the seeds are 2024, 2031, 2037 and 2044.
    // Adding or removing a single rng() draw anywhere changes every later shape and frame.
    rng.seed(2024 + GetParam().is555 * 7 + GetParam().zoomed * 13);
    for (int i = 0; i < 6; ++i) {
      shapes.push_back(qvref::RandomShape(rng, 10 + int(rng() % 50), 6 + int(rng() % 40), int(rng() % 10),
                                          int(rng() % 10), false, GetParam().is555));
      alphaShapes.push_back(qvref::RandomShape(rng, 10 + int(rng() % 40), 6 + int(rng() % 30), 3, 3, true,
                                               GetParam().is555));
      levelShapes.push_back(qvref::RandomShape(rng, 10 + int(rng() % 40), 6 + int(rng() % 30), 3, 3, false,
                                               GetParam().is555, true));
    }
    glyphs = qvref::RandomGlyphSheet(rng, 8, 12, 14);
    // Backgrounds wider than the screen: their copy spans hide everything behind them.
    for (int i = 0; i < 2; ++i) {
      std::vector<qvref::RunSpec> runs;
      for (int y = 0; y < 30; ++y) {
        qvref::RunSpec r{0, y, {}, {}};
        for (int x = 0; x < kSceneW + 16; ++x) r.px.push_back(qvref::RandomPixel(rng, GetParam().is555));
        runs.push_back(r);
      }
      wide.push_back(qvref::ShapeBuf(runs, kSceneW + 16, 30, 8, 0));
    }
    // The mask: one run per screen row, "heights" around the thresholds the entries get.
    std::vector<qvref::RunSpec> runs;
    for (int y = 0; y < kSceneH; ++y) {
      qvref::RunSpec r{int(rng() % 20), y, {}, {}};
      const int n = 40 + int(rng() % 140);
      // The heights run from -40 to 79 and are stored as 16-bit patterns, so a draw of 10 becomes
      // -30 and is kept as 0xFFE2.
      for (int i = 0; i < n; ++i) r.px.push_back(uint16_t(int16_t(int(rng() % 120) - 40)));
      runs.push_back(r);
    }
    mask = qvref::ShapeBuf(runs, kSceneW, kSceneH, 0, 20);
    Gfx_SetMaskShape(mask.img());
    shade.resize(size_t(kSceneW) * kSceneH);
    for (auto& b : shade) b = uint8_t(rng() % 17);
    // The engine keeps this pointer, so shade has to reach its full size first and must not be
    // resized while the list is in use.
    Gfx_SetShadeMap(shade.data());
    Gfx_SetScreenEffect(0, 9, 0, 2, 6);
    Gfx_StepScreenEffect();
  }
  void TearDown() override { StopDrawList(); }

  // Picks the flags first, because they decide which kind of shape and which extra fields the
  // command needs. The tests below read the local flags, which lack the kDrawFirstInPlane bit
  // added to c.flags.
  DrawCommand RandomCommand() {
    static const uint32_t kFlags[] = {
        0, 0x10000000, 0x20000000, 0x40000000, 0x4000000, 0x2000000, 0x6000000, 0x24000000, 0x22000000,
        0x26000000, 0x20000, 0x20020000, 0x50000000, 0x50008000, 0x60000000, 0x70000000, 0x70008000, 0x1000,
        0x8000, 0x20008000, 0x100000, 0x108000, 0x800000, 0x80000, 0xA00000, 0x400000, 0x10000,
        0x20010000, 0x40010000, 0x4010000, 0x2010000, 0x1000000, 0x20400000, 0x30000000, 0x30000,
    };
    const bool is555 = GetParam().is555;
    uint32_t flags = kFlags[rng() % std::size(kFlags)];
    // Commands that take the glyph sheet are never zoomed; of the others, about three in four are.
    if (GetParam().zoomed && !(flags & 0x880000) && rng() % 4 != 0) flags |= 0x8000000;
    DrawCommand c;
    c.flags = flags;
    c.plane = int(rng() % 12);
    if (rng() % 5 == 0) c.flags |= kDrawFirstInPlane;
    // x runs from -30 to 221 and y from -30 to 149, so shapes get cut by each screen edge and some
    // miss the screen.
    c.x = int(rng() % (kSceneW + 60)) - 30;
    c.y = int(rng() % (kSceneH + 60)) - 30;
    c.shape = shapes[rng() % shapes.size()].img();
    if (flags & 0x8000) c.shape = alphaShapes[rng() % alphaShapes.size()].img();
    // The later choice wins: 0x108000 has both bits, so it first gets an alpha shape and then this
    // level shape instead.
    if (flags & 0x100000) c.shape = levelShapes[rng() % levelShapes.size()].img();
    if (flags & 0x880000) {
      c.shape = glyphs.asShape();
      // The sheet holds 8 glyphs, so the index must stay below 8.
      c.aux = rng() % 8;
    }
    const uint32_t pixel = qvref::RandomPixel(rng, false);
    c.colour = rng() % 3 == 0 ? uint32_t(rng() % 40) : ((rng() % 17) << 16) | pixel;
    (void)is555;
    if (flags & kDrawOwnClip) {
      // Left edges run from -20 to 171 and widths from 0 to 149, so some clips are empty or lie
      // wholly off the screen.
      c.clipX1 = int(rng() % kSceneW) - 20;
      c.clipY1 = int(rng() % kSceneH) - 20;
      c.clipX2 = c.clipX1 + int(rng() % 150);
      c.clipY2 = c.clipY1 + int(rng() % 100);
    }
    if (flags & 0x10000) {
      c.shape2 = mask.img();
      // Both numbers fall inside the mask's range of -40 to 79, so mask pixels occur on either
      // side of them.
      c.effect[0] = int(rng() % 20);
      c.effect[1] = int(rng() % 20) - 10;
      c.effect[2] = 0;
    }
    // Zooms are 16.16 fixed point: 0x8000 halves, 0x10000 keeps the size, 0x30000 triples, and a
    // negative value mirrors.
    const int zooms[] = {0x8000, 0x10000, 0x18000, 0x20000, 0x30000, 0x5555, -0x10000, -0x20000, -0xC000};
    c.zoomX = zooms[rng() % std::size(zooms)];
    c.zoomY = zooms[rng() % std::size(zooms)];
    return c;
  }

  std::mt19937 rng;
  std::vector<qvref::ShapeBuf> shapes, alphaShapes, levelShapes, wide;
  qvref::ShapeBuf mask;
  qvref::GlyphSheet glyphs;
  std::vector<uint8_t> shade;
};

TEST_P(Scenes, RandomFramesAgreeWithTheReference) {
  const qvref::Fmt fmt{GetParam().is555 != 0};
  // The settings below cycle with periods 3, 4 and 5, so their combinations repeat after 60 frames
  // and 150 frames meet each at least twice.
  for (int frame = 0; frame < 150; ++frame) {
    Gfx_ResetDrawList();
    Gfx_SetDrawListOption(frame % 3 == 0 ? 0x87654321u : (frame % 3 == 1 ? 0 : 0x18C318C3u));
    Gfx_SetViewOrigin(frame % 4 == 0 ? -int(rng() % 7) : 0, 0);
    if (frame % 5 == 4) Gfx_SetClipRect(int(rng() % 40), int(rng() % 30), kSceneW - int(rng() % 40), kSceneH - int(rng() % 30));
    else Gfx_SetClipRect(0, 0, kSceneW, kSceneH);
    const int n = 5 + int(rng() % 40);
    for (int i = 0; i < n; ++i) {
      DrawCommand c = RandomCommand();
      // n is at least 5, so every frame has such a copy at i = 3.
      if (i % 8 == 3) {
        // A screen-wide copy somewhere in the stack, now and then zoomed or mirrored.
        c.flags &= kDrawZoom | kDrawFirstInPlane;
        c.shape = wide[rng() % wide.size()].img();
        // With the hot spot at 8, an unzoomed background starts between -8 and -1 and ends at 200
        // or beyond, which covers all 192 columns.
        c.x = int(rng() % 8);
        if (!(c.flags & kDrawZoom)) c.zoomX = c.zoomY = 0x10000;
      }
      Gfx_AddDrawCommand(&c);
    }
    Surface got(kSceneW, kSceneH), want(kSceneW, kSceneH);
    for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, GetParam().is555);
    // The reference painter is given no commands, only a target: it reads the same queue the
    // engine renders next. Both surfaces start from identical random pixels, so a pixel wrongly
    // left alone or wrongly painted shows up.
    qvref::PaintDrawList(fmt, want.data(), want.pitch);
    got.Target();
    Gfx_RenderDrawListTo();
    for (int y = 0; y < kSceneH; ++y)
      for (int x = 0; x < kSceneW; ++x)
        ASSERT_EQ(got.at(x, y), want.at(x, y)) << "frame " << frame << " at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Scenes,
                         ::testing::Values(SceneCase{0, false}, SceneCase{1, false}, SceneCase{0, true},
                                           SceneCase{1, true}),
                         [](const auto& info) {
                           return std::string(info.param.is555 ? "Rgb555" : "Rgb565") +
                                  (info.param.zoomed ? "Zoomed" : "Unscaled");
                         });

}  // namespace
