// The span pass writes only the first span of a glyph's rows and links the rest into the row
// lists when something reads them. Whatever reads them must find exactly the lists that pushing
// every span at once makes, and the pixels must not change.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kRowsW = 96, kRowsH = 80;

// A clip of the entry's own, somewhere around the buffer.
void RandomOwnClip(DrawCommand* c, std::mt19937& rng) {
  c->flags |= kDrawOwnClip;
  c->clipX1 = int(rng() % kRowsW) - 10;
  c->clipY1 = int(rng() % kRowsH) - 10;
  c->clipX2 = c->clipX1 + 10 + int(rng() % 80);
  c->clipY2 = c->clipY1 + 10 + int(rng() % 60);
}

// A shape with one or two runs on every row.
qvref::ShapeBuf Dense(std::mt19937& rng, int w, int h, bool is555) {
  std::vector<qvref::RunSpec> runs;
  const int hotX = int(rng() % 5), hotY = int(rng() % 5);
  for (int y = 0; y < h; ++y) {
    const int a = int(rng() % uint32_t(w / 2)), n = 1 + int(rng() % uint32_t(w / 2 - a + 1));
    const int parts = n > 3 && rng() % 2 ? 2 : 1;
    const int cut = parts == 2 ? 1 + int(rng() % uint32_t(n - 2)) : n;
    for (int p = 0; p < parts; ++p) {
      const int x0 = p ? a + cut + 1 : a, len = p ? n - cut - 1 : cut;
      if (len <= 0) continue;
      qvref::RunSpec r{x0 - hotX, y - hotY, {}, {}};
      for (int i = 0; i < len; ++i) r.px.push_back(qvref::RandomPixel(rng, is555));
      runs.push_back(std::move(r));
    }
  }
  return qvref::ShapeBuf(runs, w, h, hotX, hotY);
}

class RowLists : public ::testing::TestWithParam<int> {
 public:
  void SetUp() override {
    StartDrawList(GetParam(), kRowsW, kRowsH);
    rng.seed(808 + GetParam());
    for (int i = 0; i < 4; ++i)
      shapes.push_back(qvref::RandomShape(rng, 8 + int(rng() % 40), 4 + int(rng() % 30), int(rng() % 8),
                                          int(rng() % 8), false, GetParam() != 0));
    // Glyphs of the usual height, and taller than one log entry's run.
    sheets.push_back(qvref::RandomGlyphSheet(rng, 6, 12, 14));
    sheets.push_back(qvref::RandomGlyphSheet(rng, 3, 10, 64));
    sheets.push_back(qvref::RandomGlyphSheet(rng, 3, 9, 70));
    for (int i = 0; i < 2; ++i)
      alphaShapes.push_back(qvref::RandomShape(rng, 8 + int(rng() % 40), 4 + int(rng() % 30), int(rng() % 8),
                                               int(rng() % 8), true, GetParam() != 0));
    wide.push_back(Solid(kRowsW + 12, 9, 0x4321));
    for (int i = 0; i < 3; ++i) dense.push_back(Dense(rng, 6 + int(rng() % 30), 3 + int(rng() % 20), GetParam() != 0));
    dense.push_back(Solid(7, 5, 0x0BAD, 3, 2));
    wide.push_back(qvref::RandomShape(rng, kRowsW + 12, 20, 0, 0, false, GetParam() != 0));
  }
  void TearDown() override { StopDrawList(); }

  // Glyphs of every kind, sprites, blends and ripples over the same rows, on a few planes. With
  // `moreSprites`, also sprites with level bytes, zoomed ones at their own size, flipped and
  // scaled, silhouettes, waves and copies as wide as the screen.
  void QueueFrame(int n, bool moreSprites = false) {
    ripples = false;
    static const uint32_t kGlyph[] = {kDrawGlyphAA, 0x80000, 0xA00000, 0x20800000, 0x8800000};
    static const uint32_t kSprite[] = {0, 0x20000000, 0x10000000, 0x40000000, 0x4000000, 0x16000000, 0x1000};
    static const int32_t kZoom[] = {0x10000, 0x10000, -0x10000, 0x18000, -0xC000};
    for (int i = 0; i < n; ++i) {
      DrawCommand c;
      if (moreSprites && rng() % 2) {
        c.plane = int(rng() % 6);
        c.x = int(rng() % (kRowsW + 30)) - 15;
        c.y = int(rng() % (kRowsH + 30)) - 20;
        const int kind = int(rng() % 6);
        // Shapes with a run on every row are cut from what the pass learnt of them the first
        // time, when they lie inside their boxes.
        c.shape = rng() % 2 ? shapes[rng() % shapes.size()].img() : dense[rng() % dense.size()].img();
        if (kind == 0) {
          // Translucent levels of its own.
          c.flags = 0x8000 | (rng() % 2 ? uint32_t(kDrawLevel) : 0u);
          c.shape = alphaShapes[rng() % alphaShapes.size()].img();
          c.colour = rng() % 17;
        } else if (kind == 1) {
          c.flags = kDrawZoom | kSprite[rng() % 3];
          c.zoomX = kZoom[rng() % std::size(kZoom)];
          c.zoomY = kZoom[rng() % std::size(kZoom)];
          c.colour = rng() % 17;
        } else if (kind == 2) {
          // A copy over whole rows, or most of them.
          c.shape = wide[rng() % wide.size()].img();
          c.x = -int(rng() % 12);
        } else if (kind == 3) {
          c.flags = kDrawSilhouette | kDrawLevel;
          c.shape2 = shapes[rng() % shapes.size()].img();
          c.effect[0] = int(rng() % 17);
          c.colour = 16;
        } else if (kind == 4) {
          c.flags = kDrawWave;
          c.clipX1 = c.clipY1 = 0;
          c.clipX2 = kRowsW;
          c.clipY2 = kRowsH;
        } else {
          c.flags = kSprite[rng() % 5];
          c.colour = rng() % 17;
        }
        if (rng() % 3 == 0) RandomOwnClip(&c, rng);
        Gfx_AddDrawCommand(&c);
        continue;
      }
      c.plane = int(rng() % 6);
      if (rng() % 5 == 0) c.flags |= kDrawFirstInPlane;
      c.x = int(rng() % (kRowsW + 30)) - 15;
      c.y = int(rng() % (kRowsH + 30)) - 20;
      c.colour = ((rng() % 17) << 16) | qvref::RandomPixel(rng, false);
      if (rng() % 2) {
        const qvref::GlyphSheet& g = sheets[rng() % sheets.size()];
        c.flags |= kGlyph[rng() % std::size(kGlyph)];
        c.shape = g.asShape();
        c.aux = rng() % 3;
      } else {
        c.flags |= kSprite[rng() % std::size(kSprite)];
        c.shape = shapes[rng() % shapes.size()].img();
        if (c.flags & kDrawLevel) c.colour = rng() % 17;
        // A ripple: amplitude, phase and a phase step.
        if ((c.flags & 0x16000000) == 0x16000000) {
          c.colour = (rng() << 24) | ((rng() & 0xFF) << 8) | (rng() % 12);
          ripples = true;
        }
      }
      if (rng() % 4 == 0) RandomOwnClip(&c, rng);
      Gfx_AddDrawCommand(&c);
    }
  }

  // After the random entries: a glyph on rows 45 to 58, then a sprite on rows 0 to 19.
  void QueueTail() {
    DrawCommand g = Cmd(sheets[0].asShape(), 20, 45, 7, kDrawGlyphAA, 0xFFE0);
    Gfx_AddDrawCommand(&g);
    DrawCommand c = Cmd(tail.img(), 10, 0, 8);
    Gfx_AddDrawCommand(&c);
  }

  std::mt19937 rng;
  bool ripples = false;
  std::vector<qvref::ShapeBuf> shapes, alphaShapes, wide, dense;
  std::vector<qvref::GlyphSheet> sheets;
  bool moreSprites = false;
  qvref::ShapeBuf tail = Solid(30, 20, 0x1234);
  qvref::ShapeBuf full = Solid(kRowsW, kRowsH, 0x2468);
};

enum class Loss { kNone, kFullLog, kSpanOutside };

// The same frame twice: once as the span pass makes it, once with every span pushed as it is
// made (a frame without the log). Lists and pixels must agree, and the pixels must be the
// reference painter's. With a loss, the tail entries come last; `lossCap` is the log's size for
// a full log.
void CheckFrame(RowLists& t, int n, Loss loss, uint32_t seed, uint32_t fill, size_t lossCap = 0) {
  const qvref::Fmt fmt{t.GetParam() != 0};
  const size_t cap = g_draw.pushCap;
  std::vector<std::vector<SeenSpan>> lists[2];
  std::vector<uint16_t> pixels[2];
  const auto queue = [&] {
    t.rng.seed(seed);
    t.QueueFrame(n, t.moreSprites);
    if (loss != Loss::kNone) t.QueueTail();
  };
  if (loss != Loss::kFullLog) lossCap = cap;
  RowSpan outside{};
  int outsideRow = -1;
  for (int eager = 0; eager < 2; ++eager) {
    SCOPED_TRACE(eager ? "pushed at once" : "linked later");
    Gfx_ResetDrawList();
    Gfx_SetDrawListOption(fill);
    if (eager) g_draw.pushLogValid = false;
    queue();
    g_draw.pushCap = lossCap;
    Gfx_RenderDrawListScreen();
    g_draw.pushCap = cap;
    if (loss == Loss::kFullLog && n == 0 && !eager) {
      // The glyph took one entry, the sprite the 13 left.
      ASSERT_EQ(g_draw.pushN, 14u);
      ASSERT_EQ(PushLogRun(g_draw.pushLog[0]), 14u);
    }
    if (loss == Loss::kSpanOutside) {
      outside = RowSpan{3, 20, reinterpret_cast<const uint8_t*>(t.shapes[0].img()), 0x10000, 0, nullptr, 0, 0,
                        nullptr};
      // A span pushed from outside the span area, on a row with nothing waiting: the log cannot
      // take it, so the glyph rows that wait on other rows are linked then.
      if (!eager) {
        // Without random entries the glyph's rows are sure to wait.
        if (n == 0) {
          ASSERT_NE(g_draw.lazyFrom, SIZE_MAX);
        }
        for (outsideRow = 0; outsideRow < kRowsH - 1 && Gfx_RowWaits(g_draw.waitingRows, outsideRow); ++outsideRow) {
        }
      }
      Gfx_PushSpanA(&outside, outsideRow);
    }
    if (loss != Loss::kNone) {
      EXPECT_FALSE(g_draw.pushLogValid);
    }
    Surface got(kRowsW, kRowsH), want(kRowsW, kRowsH);
    std::mt19937 px(seed * 3);
    for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(px, t.GetParam() != 0);
    const std::vector<uint16_t> before = got.px;
    got.Target();
    Gfx_RenderDrawListAlt();
    // The reference painter shifts a ripple's whole run, where the row pass shifts each piece
    // of it between blending spans in front: frames with ripples are held to the lists'
    // pixels of both kinds only.
    if (loss != Loss::kSpanOutside && !t.ripples) {
      qvref::PaintDrawList(fmt, want.data(), want.pitch);
      for (int y = 0; y < kRowsH; ++y)
        for (int x = 0; x < kRowsW; ++x) ASSERT_EQ(got.at(x, y), want.at(x, y)) << "seed " << seed << " at " << x << "," << y;
    }
    pixels[eager] = got.px;
    lists[eager] = SeenLists(kRowsH);
    // The row pass may run again over the same lists.
    got.px = before;
    got.Target();
    Gfx_RenderDrawListAlt();
    ASSERT_EQ(got.px, pixels[eager]);
  }
  for (int y = 0; y < kRowsH; ++y) ASSERT_EQ(lists[0][y], lists[1][y]) << "row " << y << " seed " << seed;
  ASSERT_EQ(pixels[0], pixels[1]) << "seed " << seed;
}

TEST_P(RowLists, LinkedListsAreThePushedLists) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    CheckFrame(*this, 10 + int(seed % 30), Loss::kNone, seed, seed % 3 ? 0 : 0x87654321u);
    if (HasFatalFailure()) return;
  }
}

TEST_P(RowLists, ALogGivenUpMidFrameLinksWhatWaited) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    CheckFrame(*this, 30, Loss::kFullLog, seed, 0, 40);
    if (HasFatalFailure()) return;
  }
  // Room in the log for the glyph's one entry and 13 of the sprite's 20 spans: the log is given
  // up while the glyph's rows wait, on rows the sprite does not reach.
  CheckFrame(*this, 0, Loss::kFullLog, 1, 0, 14);
}

TEST_P(RowLists, ASpanFromOutsideLinksWhatWaited) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    CheckFrame(*this, seed == 1 ? 0 : 30, Loss::kSpanOutside, seed, 0);
    if (HasFatalFailure()) return;
  }
}

// Sprites logged as one entry are cut into the same spans, in the same order on every row, as
// pushing each span makes; rows they share with glyphs, copies and entries that push at once
// (which link what waits) keep their order, and so does a log that fills up mid-frame.
TEST_P(RowLists, SpriteEntriesCutLikeTheirSpans) {
  moreSprites = true;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    CheckFrame(*this, 10 + int(seed % 40), Loss::kNone, seed, seed % 3 ? 0 : 0x87654321u);
    if (HasFatalFailure()) return;
  }
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    CheckFrame(*this, 40, Loss::kFullLog, seed, 0, 30 + seed * 7);
    if (HasFatalFailure()) return;
    CheckFrame(*this, 40, Loss::kSpanOutside, seed, 0);
    if (HasFatalFailure()) return;
  }
}

// Copy sprites lying on rows that copies already cover from edge to edge pass over their notes
// there, which change nothing on such rows: the rows' notes must be those that noting every copy
// span in log order gives. Frames of copies over all rows, some rows or none, then copies and
// blends inside the screen, across its edges and under clips of their own; the pixels must stay
// the reference painter's.
TEST_P(RowLists, CopiesOnCoveredRowsLeaveTheNotesAsNotingEveryCopy) {
  const qvref::Fmt fmt{GetParam() != 0};
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Gfx_ResetDrawList();
    rng.seed(seed * 77);
    const int covers = int(seed % 4);
    for (int i = 0; i < covers; ++i) {
      DrawCommand c = Cmd(wide[0].img(), -int(rng() % 12), int(rng() % kRowsH) - 4, 0);
      if (i == 0 && seed % 2) c = Cmd(full.img(), 0, 0, 0);
      Gfx_AddDrawCommand(&c);
    }
    for (int i = 0; i < 40; ++i) {
      const qvref::ShapeBuf& sh = rng() % 2 ? dense[rng() % dense.size()] : shapes[rng() % shapes.size()];
      DrawCommand c = Cmd(sh.img(), int(rng() % (kRowsW + 40)) - 20, int(rng() % (kRowsH + 40)) - 20, 1 + int(rng() % 4),
                          rng() % 3 ? 0u : uint32_t(kDrawLevel), rng() % 17);
      if (rng() % 5 == 0) RandomOwnClip(&c, rng);
      Gfx_AddDrawCommand(&c);
    }
    Gfx_RenderDrawListScreen();
    ASSERT_TRUE(g_draw.pushLogValid);
    const std::vector<RowPushes> want = drawtest::NotesFromLog(kRowsW, kRowsH);
    for (int y = 0; y < kRowsH; ++y) {
      const RowPushes& got = g_draw.rowPushes[y];
      ASSERT_EQ(got.cover, want[size_t(y)].cover) << "seed " << seed << " row " << y;
      ASSERT_EQ(got.runFrom, want[size_t(y)].runFrom) << "seed " << seed << " row " << y;
      ASSERT_EQ(got.runL, want[size_t(y)].runL) << "seed " << seed << " row " << y;
      ASSERT_EQ(got.runR, want[size_t(y)].runR) << "seed " << seed << " row " << y;
    }
    Surface out(kRowsW, kRowsH), ref(kRowsW, kRowsH);
    std::mt19937 px(seed);
    for (size_t i = 0; i < out.px.size(); ++i) out.px[i] = ref.px[i] = qvref::RandomPixel(px, GetParam() != 0);
    out.Target();
    Gfx_RenderDrawListAlt();
    qvref::PaintDrawList(fmt, ref.data(), ref.pitch);
    for (int y = 0; y < kRowsH; ++y)
      for (int x = 0; x < kRowsW; ++x) ASSERT_EQ(out.at(x, y), ref.at(x, y)) << "seed " << seed << " at " << x << "," << y;
  }
}

// More sprites than a frame keeps records for: the rest are pushed span by span, in order.
TEST_P(RowLists, SpritesPastTheRecordsArePushed) {
  const qvref::ShapeBuf dot = Solid(3, 2, 0x0F0F);
  const auto queue = [&] {
    for (size_t i = 0; i < kSpriteRecords + 50; ++i) {
      DrawCommand c = Cmd((i % 3 ? dot : tail).img(), int(i * 7 % kRowsW) - 2, int(i * 13 % (kRowsH - 4)) - 1, int(i % 4),
                          i % 2 ? uint32_t(kDrawLevel) : 0u, 9);
      Gfx_AddDrawCommand(&c);
    }
  };
  std::vector<uint16_t> pixels[2];
  std::vector<std::vector<SeenSpan>> lists[2];
  for (int eager = 0; eager < 2; ++eager) {
    Gfx_ResetDrawList();
    if (eager) g_draw.pushLogValid = false;
    queue();
    Gfx_RenderDrawListScreen();
    if (!eager) {
      EXPECT_EQ(g_draw.recordN, kSpriteRecords);
    }
    Surface got(kRowsW, kRowsH, 0x5555);
    got.Target();
    Gfx_RenderDrawListAlt();
    pixels[eager] = got.px;
    lists[eager] = SeenLists(kRowsH);
  }
  EXPECT_EQ(pixels[0], pixels[1]);
  for (int y = 0; y < kRowsH; ++y) ASSERT_EQ(lists[0][y], lists[1][y]) << "row " << y;
}

// Spans pushed by hand onto rows whose glyph rows still wait go in front of them.
TEST_P(RowLists, HandPushesGoInFrontOfWaitingGlyphRows) {
  const qvref::GlyphSheet& g = sheets[0];
  DrawCommand c = Cmd(g.asShape(), 5, 10, 0, kDrawGlyphAA, 0xFFE0);
  ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
  Gfx_RenderDrawListScreen();
  ASSERT_NE(g_draw.lazyFrom, SIZE_MAX);
  RowSpan* s = Gfx_NewSpan();
  ASSERT_NE(s, nullptr);
  *s = RowSpan{0, 4, reinterpret_cast<const uint8_t*>(shapes[0].img()), 0x10000, 0, nullptr, 0, 0, nullptr};
  Gfx_PushSpanA(s, 15);
  const RowSpan* head = Gfx_GetRowSpans(15);
  ASSERT_EQ(head, s);
  ASSERT_NE(head->next, g_draw.rowSentinel);
  EXPECT_EQ(head->next->mode & 0xFFF, 7u);
  EXPECT_EQ(head->next->src, g.head.data + size_t(5) * size_t(g.head.rowBytes));
  EXPECT_EQ(head->next->next, g_draw.rowSentinel);
  EXPECT_EQ(Gfx_GetRowSpans(-1), nullptr);
  EXPECT_EQ(Gfx_GetRowSpans(kRowsH), nullptr);
}

// The same for the rows of sprites logged as one entry: the first and last rows of a sprite cut
// by walking its runs and of one cut from what the pass learnt of its shape.
TEST_P(RowLists, HandPushesGoInFrontOfWaitingSpriteRows) {
  const qvref::ShapeBuf box = Solid(5, 4, 0x1357);
  for (int i = 0; i < 2; ++i) {
    DrawCommand c = Cmd(box.img(), 10 + i, 10 + 10 * i, 0, i ? uint32_t(kDrawLevel) : 0u, 9);
    ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
  }
  Gfx_RenderDrawListScreen();
  ASSERT_NE(g_draw.lazyFrom, SIZE_MAX);
  // Each push links whatever waits: the last rows come first.
  const int rows[4] = {23, 13, 20, 10};
  RowSpan* hand[4];
  for (int i = 0; i < 4; ++i) {
    hand[i] = Gfx_NewSpan();
    ASSERT_NE(hand[i], nullptr);
    *hand[i] = RowSpan{0, 4, reinterpret_cast<const uint8_t*>(shapes[0].img()), 0x10000, 0, nullptr, 0, 0, nullptr};
    Gfx_PushSpanA(hand[i], rows[i]);
  }
  for (int i = 0; i < 4; ++i) {
    const RowSpan* head = Gfx_GetRowSpans(rows[i]);
    ASSERT_EQ(head, hand[i]) << "row " << rows[i];
    ASSERT_NE(head->next, g_draw.rowSentinel);
    EXPECT_EQ(head->next->x, rows[i] < 20 ? 10 : 11);
    EXPECT_EQ(head->next->next, g_draw.rowSentinel);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RowLists, ::testing::Values(0, 1));

}  // namespace
