#include <gtest/gtest.h>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override { StartDrawList(0, 64, 8); }
  void TearDown() override { StopDrawList(); }
  Surface Render(uint16_t init = 0) {
    Surface s(64, 8, init);
    s.Target();
    Gfx_RenderDrawListTo();
    return s;
  }
  void Add(const DrawCommand& c) { ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr); }
};

TEST_F(Renderer, HigherPlanesCoverLowerOnes) {
  auto a = Solid(20, 1, 0x1111), b = Solid(6, 1, 0x2222);
  Add(Cmd(b.img(), 10, 2, 9));
  Add(Cmd(a.img(), 2, 2, 5));
  Surface s = Render();
  for (int x = 0; x < 64; ++x) {
    const uint16_t want = (x >= 10 && x < 16) ? 0x2222 : (x >= 2 && x < 22) ? 0x1111 : 0;
    EXPECT_EQ(s.at(x, 2), want) << x;
  }
}

TEST_F(Renderer, FirstInPlaneLiesBehind) {
  auto a = Solid(10, 1, 0x1111), b = Solid(10, 1, 0x2222);
  Add(Cmd(a.img(), 0, 0, 3));
  Add(Cmd(b.img(), 0, 0, 3, kDrawFirstInPlane));
  EXPECT_EQ(Render().at(5, 0), 0x1111);
}

TEST_F(Renderer, BackgroundFill) {
  Gfx_SetDrawListOption(0x00420042);
  Surface s = Render(0x7777);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(s.at(x, 3), 0x0042);
  Gfx_SetDrawListOption(0x87654321u);
  Surface t = Render(0x7777);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(t.at(x, 3), 0x7777);
}

TEST_F(Renderer, FillWordHalvesFollowAlignment) {
  auto a = Solid(3, 1, 0x1111), b = Solid(6, 1, 0x1111);
  Add(Cmd(a.img(), 0, 0, 1));
  Add(Cmd(b.img(), 58, 0, 1));
  Gfx_SetDrawListOption(0xBBBBAAAAu);
  Surface s = Render();
  // x = 3 is not 4-byte aligned: low half, then pairs low/high, the tail low.
  const uint16_t want[] = {0xAAAA, 0xAAAA, 0xBBBB, 0xAAAA, 0xBBBB};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.at(3 + i, 0), want[i]) << i;
  // [3, 58): 3 alone, 13 groups of four, then 56 and 57 take the low half.
  EXPECT_EQ(s.at(55, 0), 0xBBBB);
  EXPECT_EQ(s.at(56, 0), 0xAAAA);
  EXPECT_EQ(s.at(57, 0), 0xAAAA);
}

TEST_F(Renderer, BlendOverOpaqueNeverReadsTheTarget) {
  auto a = Solid(10, 1, 0x1082), b = Solid(10, 1, 0x2104), t = Solid(20, 1, 0x8410);
  Add(Cmd(a.img(), 0, 0, 1));
  Add(Cmd(b.img(), 10, 0, 1));
  Add(Cmd(t.img(), 0, 0, 2, kDrawLevel, 8));
  Surface x = Render(0xFFFF), y = Render(0x0000);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(x.at(i, 0), y.at(i, 0));
    const uint16_t behind = i < 10 ? 0x1082 : 0x2104;
    EXPECT_EQ(x.at(i, 0), uint16_t(Gfx_LevelTable(8)[0x8410] + Gfx_LevelTable(8)[behind]));
  }
}

TEST_F(Renderer, UncoveredPixelsBehindABlendKeepTheTarget) {
  auto t = Solid(4, 1, 0x8410);
  Gfx_SetDrawListOption(0x87654321u);
  Add(Cmd(t.img(), 0, 0, 2, kDrawLevel, 8));
  Surface s = Render(0x1082);
  EXPECT_EQ(s.at(0, 0), uint16_t(Gfx_LevelTable(8)[0x8410] + Gfx_LevelTable(8)[0x1082]));
}

TEST_F(Renderer, PartlyCoveredSpansAdvanceTheirSource) {
  std::vector<qvref::RunSpec> runs = {{0, 0, {}, {}}};
  for (int i = 0; i < 20; ++i) runs[0].px.push_back(uint16_t(100 + i));
  qvref::ShapeBuf counting(runs, 20, 1, 0, 0);
  auto front = Solid(5, 1, 0x1);
  Add(Cmd(counting.img(), 0, 0, 1));
  DrawCommand z = Cmd(counting.img(), 0, 1, 1, kDrawZoom);
  z.zoomX = 0x20000;
  Add(z);
  Add(Cmd(front.img(), 0, 0, 2));
  Add(Cmd(front.img(), 0, 1, 2));
  Surface s = Render();
  EXPECT_EQ(s.at(5, 0), 105);
  EXPECT_EQ(s.at(5, 1), 102);  // 5 covered pixels x step 0.5
  EXPECT_EQ(s.at(6, 1), 103);
}

TEST_F(Renderer, SpanAreaStopRule) {
  StopDrawList();
  // A list small enough that the reserve boundary lies below the command area.
  StartDrawList(0, 64, 8, 1900000);
  auto a = Solid(4, 1, 0x1111), b = Solid(4, 1, 0x2222);
  Add(Cmd(a.img(), 0, 0, 1));
  Add(Cmd(b.img(), 10, 0, 2));
  // Leave exactly the reserve between the span write position and the nominal end.
  g_draw.spanPos = g_draw.buffer + g_draw.listBytes - kDrawReserveBytes - sizeof(RowSpan);
  const uint8_t* start = g_draw.spanPos;
  Gfx_RenderDrawListScreen();

  EXPECT_EQ(g_draw.spanPos, start + sizeof(RowSpan));  // the first entry only
  Surface s(64, 8);
  s.Target();
  Gfx_RenderDrawListAlt();
  EXPECT_EQ(s.at(0, 0), 0x1111);
  EXPECT_EQ(s.at(10, 0), 0);
}

TEST_F(Renderer, ShadePassCountsDown) {
  std::vector<uint8_t> map(64 * 8, 0);
  Gfx_SetShadeMap(map.data());
  Gfx_SetShadeMapSpan(0, 0, 64, 8);
  std::vector<int> ran;
  for (int call = 0; call < 12; ++call) {
    Gfx_FillShadeMap(0);
    g_draw.shadeSkip = call == 0 ? 0 : g_draw.shadeSkip;
    map[0] = 99;
    Gfx_UpdateShadeMap(3);
    if (map[0] != 99) ran.push_back(call);
  }
  // Gfx_FillShadeMap resets the countdown; without it the pass runs every fourth call.
  ran.clear();
  Gfx_FillShadeMap(0);
  for (int call = 0; call < 12; ++call) {
    map[0] = 99;
    Gfx_NoteShadeMapWritten();
    Gfx_UpdateShadeMap(3);
    if (map[0] != 99) ran.push_back(call);
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 4, 8}));
}

TEST_F(Renderer, ShadePassAddsSpansWithTheClamp) {
  std::vector<uint8_t> map(64 * 8, 0);
  Gfx_SetShadeMap(map.data());
  Gfx_SetShadeMapSpan(0, 0, 64, 8);
  Gfx_FillShadeMap(4);
  uint16_t light[8] = {3, 20, 12, 0x0105, 250, 7, 7, 7};
  RowSpan* s = Gfx_NewSpan();
  *s = RowSpan{};
  s->x = 10; s->length = 5; s->src = reinterpret_cast<uint8_t*>(light); s->step = 0x10000;
  Gfx_PushSpanB(s, 2);
  RowSpan* t = Gfx_NewSpan();
  *t = RowSpan{};
  t->x = 30; t->length = 4; t->src = reinterpret_cast<uint8_t*>(light); t->step = 0x8000;
  Gfx_PushSpanB(t, 2);
  Gfx_UpdateShadeMap(-1);
  const uint8_t* row = map.data() + 2 * 64;
  EXPECT_EQ(row[9], 4);
  EXPECT_EQ(row[10], 7);
  EXPECT_EQ(row[11], 16);  // 24 clamps to 16
  EXPECT_EQ(row[12], 16);
  EXPECT_EQ(row[13], 9);   // low byte 5
  EXPECT_EQ(row[14], 0);   // 254 is past the clamp's range
  EXPECT_EQ(row[30], 7);
  EXPECT_EQ(row[31], 7);   // half steps read the first value twice
  EXPECT_EQ(row[32], 16);
  EXPECT_EQ(map[0], 4);
  EXPECT_EQ(g_draw.spanPos, g_draw.spanStart);
  // The shade spans are gone: a second pass only lays the base level.
  Gfx_UpdateShadeMap(-1);
  EXPECT_EQ(row[10], 4);
}

TEST_F(Renderer, ShadeMapLightsMode19) {
  std::vector<uint8_t> map(64 * 8, 8);
  Gfx_SetShadeMap(map.data());
  auto a = Solid(4, 1, 0xFFFF);
  Add(Cmd(a.img(), 0, 0, 1, 0x108000));
  EXPECT_EQ(Render().at(0, 0), Gfx_LevelTable(8)[0xFFFF]);
}

TEST_F(Renderer, EmptyClipDrawsNothing) {
  auto a = Solid(4, 1, 0x1111);
  Add(Cmd(a.img(), 0, 0, 1));
  Gfx_SetClipRect(10, 10, 5, 5);
  Surface s = Render(0x3333);
  EXPECT_EQ(s.at(0, 0), 0x3333);
}

}  // namespace

namespace {

// A stack of 700 blends on one pixel. Painted back to front, every blend sees what lies
// behind it. A ripple in front makes the row walked front to back, which recurses once per
// blend: there the 512 frontmost blends are drawn, the deepest of them over the background
// fill, and the spans behind them are never reached.
TEST_F(Renderer, DeepStacksOfBlends) {
  constexpr int kSpans = 700;
  std::vector<uint16_t> px(kSpans);
  for (int i = 0; i < kSpans; ++i) px[size_t(i)] = uint16_t(0x0841 * (i % 31) + 0x1000 * (i % 7));
  Gfx_SetDrawListOption(0x39E739E7u);
  const uint16_t* t = Gfx_LevelTable(8);
  for (const bool ripple : {false, true}) {
    Gfx_ResetDrawList();
    // Pushed back to front: span k of the list (frontmost first) is px[k].
    for (int i = kSpans - 1; i >= 0; --i) {
      RowSpan* s = Gfx_NewSpan();
      ASSERT_NE(s, nullptr);
      *s = RowSpan{5, 1, reinterpret_cast<const uint8_t*>(&px[size_t(i)]), 0x10000, 0x04, nullptr, 8, 0, nullptr};
      Gfx_PushSpanA(s, 2);
    }
    if (ripple) {
      RowSpan* s = Gfx_NewSpan();
      *s = RowSpan{0, 64, nullptr, 0x10000, 0x15, nullptr, 0, 0, nullptr};  // amplitude 0: no shift
      Gfx_PushSpanA(s, 2);
    }
    Surface out(64, 8, 0x1234);
    out.Target();
    Gfx_RenderDrawListAlt();
    uint16_t want = 0x39E7;
    for (int k = (ripple ? 511 : kSpans - 1); k >= 0; --k) want = uint16_t(t[px[size_t(k)]] + t[want]);
    EXPECT_EQ(out.at(5, 2), want) << (ripple ? "walked" : "painted");
    EXPECT_EQ(out.at(4, 2), 0x39E7);
  }
}

}  // namespace

namespace {

// Sprites zoomed at exactly their own size, and mirrored at it, paint the pixels the reference
// painter gives in every mode that has a fast unscaled twin: odd widths, cut by the screen's
// left and right edges, partly covered by a span in front, over a background and over nothing.
TEST(UnitZoom, SpritesAtTheirOwnSizeMatchTheReference) {
  constexpr int kW = 96, kH = 6;
  const uint32_t kModes[] = {0, 0x10000000, 0x20000000, 0x4000000, 0x2000000, 0x1000, 0x40000000};
  std::mt19937 rng(77);
  for (int is555 = 0; is555 < 2; ++is555) {
    StartDrawList(is555, kW, kH);
    const qvref::Fmt fmt{is555 != 0};
    std::vector<qvref::RunSpec> runs, wide;
    for (int y = 0; y < kH; ++y) {
      qvref::RunSpec r{y % 3, y, {}, {}}, w{0, y, {}, {}};
      for (int x = 0; x < 33 - 2 * y; ++x) r.px.push_back(qvref::RandomPixel(rng, is555 != 0));
      for (int x = 0; x < kW; ++x) w.px.push_back(qvref::RandomPixel(rng, is555 != 0));
      runs.push_back(r);
      wide.push_back(w);
    }
    qvref::ShapeBuf sprite(runs, 36, kH, 4, 0), background(wide, kW, kH, 0, 0);
    auto front = Solid(7, kH, 0x1234);
    for (uint32_t mode : kModes) {
      for (int zoomX : {0x10000, -0x10000}) {
        for (int x : {-9, 3, 40, 80}) {
          for (bool withBackground : {true, false}) {
            SCOPED_TRACE(testing::Message() << "555 " << is555 << " mode " << std::hex << mode << " zoom " << zoomX
                                            << std::dec << " x " << x << " background " << withBackground);
            Gfx_ResetDrawList();
            Gfx_SetDrawListOption(0x87654321u);
            if (withBackground) {
              DrawCommand b = Cmd(background.img(), 0, 0, 0);
              ASSERT_NE(Gfx_AddDrawCommand(&b), nullptr);
            }
            DrawCommand c = Cmd(sprite.img(), x, 0, 1, mode | kDrawZoom, (9u << 16) | 0x7BEF);
            if (mode == 0x20000000) c.colour = 11;
            c.zoomX = zoomX;
            c.zoomY = 0x10000;
            ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
            DrawCommand f = Cmd(front.img(), x + 2, 0, 2);
            ASSERT_NE(Gfx_AddDrawCommand(&f), nullptr);
            Surface got(kW, kH), want(kW, kH);
            for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, is555 != 0);
            qvref::PaintDrawList(fmt, want.data(), want.pitch);
            got.Target();
            Gfx_RenderDrawListTo();
            for (int y = 0; y < kH; ++y)
              for (int px = 0; px < kW; ++px) ASSERT_EQ(got.at(px, y), want.at(px, y)) << px << "," << y;
          }
        }
      }
    }
    StopDrawList();
  }
}

// A row can be covered by several copies side by side (the ground's pieces where its texture
// wraps): what lies behind them, the fill included, never shows, and whatever is pushed between
// the pieces is painted in its order. Rows whose pieces leave a gap, overlap, or come in any
// order must still show what the reference painter shows.
TEST(CopyPieces, RowsCoveredByPiecesMatchTheReference) {
  constexpr int kW = 64, kH = 2;
  struct Piece {
    int x, w, plane;
    uint32_t flags = 0;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      {"two halves over a sprite", {{10, 20, 1}, {0, 30, 2}, {30, 34, 2}}},
      {"a gap of one pixel", {{20, 20, 1}, {0, 30, 2}, {31, 33, 2}}},
      {"right to left with a blend between", {{34, 30, 2}, {20, 20, 3, kDrawLevel}, {0, 34, 4}}},
      {"overlapping pieces and a blend in front", {{0, 40, 1}, {30, 34, 1}, {5, 50, 2, kDrawLevel}}},
      {"a lone piece, then two that meet", {{40, 24, 1}, {0, 10, 1}, {10, 30, 1}}},
      {"pieces past both edges", {{-8, 40, 1}, {32, 40, 1}, {8, 8, 2, kDrawLevel}}},
      {"a blend behind pieces that only touch", {{0, 64, 1, kDrawLevel}, {0, 32, 2}, {32, 32, 2}}},
  };
  std::mt19937 rng(41);
  for (int is555 = 0; is555 < 2; ++is555) {
    StartDrawList(is555, kW, kH);
    const qvref::Fmt fmt{is555 != 0};
    for (const Case& c : cases) {
      for (uint32_t fill : {0u, 0x00420042u, 0x87654321u}) {
        SCOPED_TRACE(testing::Message() << c.name << " 555 " << is555 << " fill " << std::hex << fill);
        Gfx_ResetDrawList();
        Gfx_SetDrawListOption(fill);
        std::vector<qvref::ShapeBuf> shapes;
        shapes.reserve(c.pieces.size());
        for (const Piece& p : c.pieces) {
          std::vector<qvref::RunSpec> runs;
          for (int y = 0; y < kH; ++y) {
            qvref::RunSpec r{0, y, {}, {}};
            for (int x = 0; x < p.w; ++x) r.px.push_back(qvref::RandomPixel(rng, is555 != 0));
            runs.push_back(r);
          }
          shapes.emplace_back(runs, p.w, kH, 0, 0);
          DrawCommand d = Cmd(shapes.back().img(), p.x, 0, p.plane, p.flags, p.flags ? 6 : 0);
          ASSERT_NE(Gfx_AddDrawCommand(&d), nullptr);
        }
        Surface got(kW, kH), want(kW, kH);
        for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, is555 != 0);
        qvref::PaintDrawList(fmt, want.data(), want.pitch);
        got.Target();
        Gfx_RenderDrawListTo();
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y;
      }
    }
    StopDrawList();
  }
}

}  // namespace

namespace {

// Entries queued after the screen pass (a screenshot's caption over a shown frame) reach a second
// render of the list once they are spanned late, on top of what was there; unspanned they do not.
TEST_F(Renderer, LateEntriesReachASecondRenderOnTop) {
  auto ground = Solid(40, 2, 0x1111), caption = Solid(6, 1, 0x2222);
  Add(Cmd(ground.img(), 0, 3, 5));
  Surface shown = Render();
  EXPECT_EQ(shown.at(12, 3), 0x1111);
  Add(Cmd(caption.img(), 10, 3, 5));
  Surface again(64, 8, 0);
  again.Target();
  Gfx_RenderDrawListAlt();
  EXPECT_EQ(again.at(12, 3), 0x1111) << "an entry the pass never saw is not drawn";
  const DrawListEntry* before = Gfx_GetPlaneHead(5);
  ASSERT_NE(before, nullptr);
  Gfx_SpanLateEntries(5, before);
  Surface shot(64, 8, 0);
  shot.Target();
  Gfx_RenderDrawListAlt();
  for (int x = 0; x < 40; ++x) EXPECT_EQ(shot.at(x, 3), (x >= 10 && x < 16) ? 0x2222 : 0x1111) << x;
  EXPECT_EQ(shot.at(12, 4), 0x1111) << "the rows the late entry misses stay";
}

}  // namespace
