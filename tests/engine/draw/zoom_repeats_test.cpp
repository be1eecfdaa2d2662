// A crowd of zoomed sprites: a few pictures at a few zooms, most of them whole on the screen,
// some cut by its edges or by their own clips, mirrored, flipped, shrunk and enlarged, in the
// modes sprites are drawn in. Their spans, cut in one pass where pictures and zooms repeat, are
// the spans each sprite gets when it is cut alone; the frame agrees with the reference painter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/draw/draw_fixture.h"

namespace {

constexpr int kZoomCrowdW = 320, kZoomCrowdH = 200;
constexpr size_t pitchOf(int w) { return size_t((w + 7) & ~7); }

// An own clip from up to `lead` pixels above and left of the sprite's hot spot, 10 to 10 + `size`
// pixels wide and high; none where it would lie off the screen, which would refuse the entry.
void AddOwnClip(DrawCommand* c, std::mt19937& rng, int lead, int size) {
  c->flags |= kDrawOwnClip;
  c->clipX1 = c->x - int(rng() % lead);
  c->clipY1 = c->y - int(rng() % lead);
  c->clipX2 = c->clipX1 + 10 + int(rng() % size);
  c->clipY2 = c->clipY1 + 10 + int(rng() % size);
  if (c->clipX2 <= 0 || c->clipY2 <= 0 || c->clipX1 >= kZoomCrowdW || c->clipY1 >= kZoomCrowdH) c->flags &= ~kDrawOwnClip;
}

struct ZoomCrowdSpan {
  int x, length;
  const uint8_t* src;
  int32_t step;
  uint32_t mode, colour, frac;
  bool operator==(const ZoomCrowdSpan&) const = default;
};

// The row's list, front first.
std::vector<ZoomCrowdSpan> ZoomCrowdRow(int y) {
  std::vector<ZoomCrowdSpan> v;
  for (const RowSpan* s = Gfx_GetRowSpans(y); s && s->length > 0; s = s->next)
    v.push_back(ZoomCrowdSpan{s->x, s->length, s->src, s->step, s->mode, s->colour, s->frac});
  return v;
}

std::vector<std::vector<ZoomCrowdSpan>> ZoomCrowdCut(const std::vector<DrawCommand>& cmds) {
  Gfx_ResetDrawList();
  for (DrawCommand c : cmds) EXPECT_NE(Gfx_AddDrawCommand(&c), nullptr);
  Gfx_RenderDrawListScreen();
  std::vector<std::vector<ZoomCrowdSpan>> rows;
  for (int y = 0; y < kZoomCrowdH; ++y) rows.push_back(ZoomCrowdRow(y));
  return rows;
}

class ZoomCrowds : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { drawtest::StartDrawList(GetParam(), kZoomCrowdW, kZoomCrowdH); }
  void TearDown() override { drawtest::StopDrawList(); }
};

// The crowd cut in one pass gives each row the lists of its sprites cut alone, front first.
void ExpectCutAsAlone(const std::vector<DrawCommand>& crowd, const std::string& where) {
  std::vector<std::vector<std::vector<ZoomCrowdSpan>>> alone;
  for (const DrawCommand& c : crowd) alone.push_back(ZoomCrowdCut({c}));
  const std::vector<std::vector<ZoomCrowdSpan>> together = ZoomCrowdCut(crowd);
  for (int y = 0; y < kZoomCrowdH; ++y) {
    std::vector<ZoomCrowdSpan> want;
    for (size_t k = crowd.size(); k-- > 0;) want.insert(want.end(), alone[k][size_t(y)].begin(), alone[k][size_t(y)].end());
    ASSERT_EQ(together[size_t(y)].size(), want.size()) << where << " row " << y;
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_TRUE(together[size_t(y)][i] == want[i]) << where << " row " << y << " span " << i;
  }
}

TEST_P(ZoomCrowds, RepeatedPicturesAndZoomsCutAsAloneAndPaintAsTheReference) {
  const bool is555 = GetParam() != 0;
  std::mt19937 rng(4141 + GetParam());
  std::vector<qvref::ShapeBuf> pictures;
  for (int i = 0; i < 3; ++i)
    pictures.push_back(qvref::RandomShape(rng, 12 + int(rng() % 40), 10 + int(rng() % 50), int(rng() % 12),
                                          int(rng() % 20), false, is555));
  static const int32_t kZooms[] = {0xD000, -0xD000, 0xB6DB, -0x12345, 0x1C000, -0x8000, 0x20000, -0x10000};
  static const uint32_t kModes[] = {0, 0x10000000, 0x20000000, 0x40000000, 0x50000000, 0x60000000, 0x4000000};
  const qvref::Fmt fmt{is555};
  for (int frame = 0; frame < 40; ++frame) {
    std::vector<DrawCommand> crowd;
    const int n = 10 + int(rng() % 30);
    for (int i = 0; i < n; ++i) {
      DrawCommand c = drawtest::Cmd(pictures[rng() % pictures.size()].img(), 0, 0, 1 + i,
                                    kDrawZoom | kModes[rng() % std::size(kModes)]);
      // Most sprites whole on the screen, some past its edges.
      const bool edge = rng() % 4 == 0;
      c.x = edge ? int(rng() % (kZoomCrowdW + 80)) - 40 : 60 + int(rng() % (kZoomCrowdW - 120));
      c.y = edge ? int(rng() % (kZoomCrowdH + 80)) - 40 : 60 + int(rng() % (kZoomCrowdH - 120));
      c.zoomX = kZooms[rng() % 4 + (frame % 2) * 4];
      c.zoomY = rng() % 5 == 0 ? -kZooms[rng() % 3] : kZooms[rng() % 3];
      c.colour = uint32_t(rng() % 17) << 16 | qvref::RandomPixel(rng, is555);
      if (rng() % 8 == 0) AddOwnClip(&c, rng, 30, 60);
      if (rng() % 10 == 0) c.flags |= kDrawWave;
      crowd.push_back(c);
    }
    if (frame % 3 == 2) Gfx_SetScreenEffect(0, 7, 0, 2, 5), Gfx_StepScreenEffect();
    else Gfx_SetScreenEffect(0, 0, 0, 0, 0);
    Gfx_SetClipRect(0, 0, kZoomCrowdW, kZoomCrowdH);
    ASSERT_NO_FATAL_FAILURE(ExpectCutAsAlone(crowd, "frame " + std::to_string(frame)));
    // The crowd painted.
    Gfx_ResetDrawList();
    for (DrawCommand c : crowd) Gfx_AddDrawCommand(&c);
    drawtest::Surface got(kZoomCrowdW, kZoomCrowdH), want(kZoomCrowdW, kZoomCrowdH);
    for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, is555);
    qvref::PaintDrawList(fmt, want.data(), want.pitch);
    got.Target();
    Gfx_RenderDrawListTo();
    for (int y = 0; y < kZoomCrowdH; ++y)
      for (int x = 0; x < kZoomCrowdW; ++x)
        ASSERT_EQ(got.at(x, y), want.at(x, y)) << "frame " << frame << " at " << x << "," << y;
    // Cut for the whole screen, then painted through a band of rows: the sprites' rows outside
    // the band keep what was there.
    if (frame % 4 == 1) {
      Gfx_ResetDrawList();
      for (DrawCommand c : crowd) Gfx_AddDrawCommand(&c);
      Gfx_RenderDrawListScreen();
      const int top = 20 + int(rng() % 60), bottom = kZoomCrowdH - 20 - int(rng() % 60);
      Gfx_SetClipRect(0, top, kZoomCrowdW, bottom);
      for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, is555);
      qvref::PaintDrawList(fmt, want.data(), want.pitch);
      got.Target();
      Gfx_RenderDrawListAlt();
      Gfx_SetClipRect(0, 0, kZoomCrowdW, kZoomCrowdH);
      for (int y = 0; y < kZoomCrowdH; ++y)
        for (int x = 0; x < kZoomCrowdW; ++x)
          ASSERT_EQ(got.at(x, y), want.at(x, y)) << "band: frame " << frame << " at " << x << "," << y;
    }
  }
}

// What else a frame of a zoomed crowd meets.
enum class ZoomCase {
  kPlain,
  kWalkedRows,      // own-skipping silhouettes on the crowd's rows: those rows are walked
  kRipples,         // ripples on the crowd's rows, walked too
  kTwoHalfFill,     // a fill word with two halves: every row is walked
  kRecordsFull,     // a few records left: the rest of the crowd is pushed span by span
  kAreaNearlyFull,  // the span area runs out in the middle of the crowd
  kLogFull,         // the log runs out in the middle of the crowd
};

struct ZoomFrame {
  std::vector<std::vector<drawtest::SeenSpan>> lists;
  std::vector<uint16_t> px, reference;
  size_t zoomRecords = 0;
  bool logKept = false;
};

// The crowd's frame, its sprites logged as records where they may be or, `eager`, with every
// span pushed as it is made; painted over random pixels, then its lists read.
ZoomFrame RenderZoomCrowd(const std::vector<DrawCommand>& crowd, ZoomCase kase, bool eager, uint32_t seed,
                          bool is555) {
  ZoomFrame f;
  size_t logCap = 0, areaBytes = 0;
  if (kase == ZoomCase::kLogFull || kase == ZoomCase::kAreaNearlyFull) {
    // Two entries fewer than the frame logs: the waves pushed last meet a log too short for
    // their spans. Two thirds of the span area it takes, and a piece of a span.
    Gfx_ResetDrawList();
    for (DrawCommand c : crowd) Gfx_AddDrawCommand(&c);
    Gfx_RenderDrawListScreen();
    logCap = g_draw.pushN - 2;
    areaBytes = size_t(g_draw.spanPos - g_draw.spanStart) / sizeof(RowSpan) * 2 / 3 * sizeof(RowSpan) + 17;
  }
  Gfx_ResetDrawList();
  Gfx_SetDrawListOption(kase == ZoomCase::kTwoHalfFill ? 0x5A5A1234u : 0u);
  if (eager) g_draw.pushLogValid = false;
  for (DrawCommand c : crowd) EXPECT_NE(Gfx_AddDrawCommand(&c), nullptr);
  const size_t cap = g_draw.pushCap;
  uint8_t* const hardEnd = g_draw.spanHardEnd;
  if (kase == ZoomCase::kRecordsFull) g_draw.zoomRecordN = kZoomRecords - 3;
  if (kase == ZoomCase::kAreaNearlyFull) g_draw.spanHardEnd = g_draw.spanPos + areaBytes;
  if (kase == ZoomCase::kLogFull) g_draw.pushCap = logCap;
  Gfx_RenderDrawListScreen();
  if (kase == ZoomCase::kAreaNearlyFull) {
    EXPECT_LT(size_t(g_draw.spanHardEnd - g_draw.spanPos), sizeof(RowSpan));
  }
  g_draw.pushCap = cap;
  g_draw.spanHardEnd = hardEnd;
  f.zoomRecords = g_draw.zoomRecordN;
  f.logKept = g_draw.pushLogValid;
  if (!eager && f.logKept) {
    // The rows' notes are those that noting every copy span in log order gives.
    const std::vector<RowPushes> notes = drawtest::NotesFromLog(kZoomCrowdW, kZoomCrowdH);
    for (int y = 0; y < kZoomCrowdH; ++y) {
      const RowPushes& got = g_draw.rowPushes[y];
      const RowPushes& want = notes[size_t(y)];
      EXPECT_TRUE(got.cover == want.cover && got.runFrom == want.runFrom && got.runL == want.runL &&
                  got.runR == want.runR)
          << "notes of row " << y;
    }
  }
  drawtest::Surface got(kZoomCrowdW, kZoomCrowdH), want(kZoomCrowdW, kZoomCrowdH);
  std::mt19937 px(seed);
  for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(px, is555);
  const std::vector<uint16_t> before = got.px;
  got.Target();
  Gfx_RenderDrawListAlt();
  f.px = got.px;
  qvref::PaintDrawList(qvref::Fmt{is555}, want.data(), want.pitch);
  f.reference = want.px;
  f.lists = drawtest::SeenLists(kZoomCrowdH);
  // The row pass may run again over the linked lists.
  got.px = before;
  got.Target();
  Gfx_RenderDrawListAlt();
  EXPECT_EQ(got.px, f.px);
  return f;
}

// Zoomed sprites whose picture and zoom were cut before in the pass are logged as one entry each.
// Read back, their lists are the lists that pushing every span makes, span for span and place for
// place, and the frame is the same, and the reference painter's where it can be held to it: on
// rows the row pass walks, under records, a span area and a log that run out.
TEST_P(ZoomCrowds, SpritesLoggedAsOneEntryReadAsTheirSpans) {
  const bool is555 = GetParam() != 0;
  std::mt19937 rng(777 + GetParam());
  std::vector<qvref::ShapeBuf> pictures;
  for (int i = 0; i < 3; ++i)
    pictures.push_back(qvref::RandomShape(rng, 10 + int(rng() % 30), 10 + int(rng() % 40), int(rng() % 10),
                                          int(rng() % 20), false, is555));
  // A picture with an empty row in it: its spans skip a row.
  {
    std::vector<qvref::RunSpec> runs;
    for (int y = 0; y < 12; ++y) {
      if (y == 5) continue;
      runs.push_back({-3, y - 4, std::vector<uint16_t>(size_t(6 + y % 4), uint16_t(0x1234 + y)), {}});
    }
    pictures.push_back(qvref::ShapeBuf(runs, 10, 12, 3, 4));
  }
  const qvref::ShapeBuf tall = drawtest::Solid(6, 160, 0x2345, 0, 80);
  const qvref::ShapeBuf wide = drawtest::Solid(kZoomCrowdW + 16, 7, 0x0F0F);
  static const int32_t kZooms[] = {0xD000, -0xD000, 0x1C000, -0x12345, 0x10000, -0x8000};
  static const uint32_t kModes[] = {0, 0, 0, 0x10000000, 0x20000000, 0x40000000, 0x4000000};
  const ZoomCase kCases[] = {ZoomCase::kPlain,       ZoomCase::kWalkedRows,     ZoomCase::kRipples,
                             ZoomCase::kTwoHalfFill, ZoomCase::kRecordsFull,    ZoomCase::kAreaNearlyFull,
                             ZoomCase::kLogFull};
  for (ZoomCase kase : kCases) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE("case " + std::to_string(int(kase)) + " seed " + std::to_string(seed));
      // A few pictures at a few zooms, so most sprites repeat a cut made before them.
      struct Look {
        const ShapeImage* picture;
        int32_t zoomX, zoomY;
      };
      std::vector<Look> looks;
      for (int k = 0; k < 4; ++k)
        looks.push_back(Look{pictures[rng() % pictures.size()].img(), kZooms[rng() % 3 + (seed % 2) * 3],
                             rng() % 4 == 0 ? -kZooms[rng() % 2] : kZooms[rng() % 3]});
      std::vector<DrawCommand> crowd;
      const int n = 20 + int(rng() % 30);
      for (int i = 0; i < n; ++i) {
        const Look& look = looks[rng() % looks.size()];
        DrawCommand c = drawtest::Cmd(look.picture, 0, 0, int(rng() % 3), kDrawZoom | kModes[rng() % std::size(kModes)]);
        const bool edge = rng() % 6 == 0;
        c.x = edge ? int(rng() % (kZoomCrowdW + 60)) - 30 : 50 + int(rng() % (kZoomCrowdW - 100));
        c.y = edge ? int(rng() % (kZoomCrowdH + 60)) - 30 : 50 + int(rng() % (kZoomCrowdH - 100));
        c.zoomX = look.zoomX;
        c.zoomY = look.zoomY;
        c.colour = (c.flags & 0x50000000) ? qvref::RandomPixel(rng, is555) : uint32_t(rng() % 17);
        if (rng() % 8 == 0) AddOwnClip(&c, rng, 20, 40);
        if (rng() % 12 == 0) c.flags |= kDrawWave;
        if (rng() % 5 == 0 && (kase == ZoomCase::kWalkedRows || kase == ZoomCase::kRipples)) {
          // Over every row of the sprite before it, pushed at once.
          const DrawCommand& under = crowd.empty() ? c : crowd.back();
          c = drawtest::Cmd(tall.img(), under.x - 10 + int(rng() % 20), under.y, under.plane);
          if (kase == ZoomCase::kRipples) {
            c.flags = 0x16000000;
            c.colour = (rng() << 24) | ((rng() & 0xFF) << 8) | (rng() % 12);
          } else {
            c.flags = kDrawSilhouette | kDrawLevel;
            c.shape2 = pictures[rng() % 3].img();
            c.effect[0] = int(rng() % 17);
            c.colour = 16;
          }
        } else if (rng() % 9 == 0) {
          // A copy over whole rows: the sprites on them note no cover.
          c = drawtest::Cmd(wide.img(), -int(rng() % 8), int(rng() % kZoomCrowdH) - 3, int(rng() % 3));
        }
        crowd.push_back(c);
      }
      // After the crowd, on a plane of their own: waves, whose spans are pushed one by one.
      for (int i = 0; kase == ZoomCase::kLogFull && i < 4; ++i) {
        DrawCommand c = drawtest::Cmd(tall.img(), 20 + 70 * i, 80, 3, kDrawWave);
        c.flags |= kDrawOwnClip;
        c.clipX1 = c.clipY1 = 0;
        c.clipX2 = kZoomCrowdW;
        c.clipY2 = kZoomCrowdH;
        crowd.push_back(c);
      }
      if (seed % 4 == 3) Gfx_SetScreenEffect(0, 7, 0, 2, 5), Gfx_StepScreenEffect();
      else Gfx_SetScreenEffect(0, 0, 0, 0, 0);
      const ZoomFrame lazy = RenderZoomCrowd(crowd, kase, false, seed, is555);
      const ZoomFrame pushed = RenderZoomCrowd(crowd, kase, true, seed, is555);
      if (HasFatalFailure()) return;
      ASSERT_GT(lazy.zoomRecords, kase == ZoomCase::kRecordsFull ? kZoomRecords - 3 : 0u);
      ASSERT_EQ(pushed.zoomRecords, kase == ZoomCase::kRecordsFull ? kZoomRecords - 3 : 0u);
      ASSERT_EQ(lazy.logKept, kase != ZoomCase::kLogFull);
      for (int y = 0; y < kZoomCrowdH; ++y) ASSERT_EQ(lazy.lists[size_t(y)], pushed.lists[size_t(y)]) << "row " << y;
      for (int y = 0; y < kZoomCrowdH; ++y)
        for (int x = 0; x < kZoomCrowdW; ++x)
          ASSERT_EQ(lazy.px[size_t(y) * pitchOf(kZoomCrowdW) + size_t(x)], pushed.px[size_t(y) * pitchOf(kZoomCrowdW) + size_t(x)])
              << "at " << x << "," << y;
      // The reference painter shifts a ripple's whole run, where the row pass shifts each piece
      // of it between blending spans in front; it paints the spans an area that ran out lost;
      // and it lays a fill word with two halves by its own rule, to which the renderer's tests
      // hold no frame. Those frames are held to the pushed ones alone.
      if (kase != ZoomCase::kRipples && kase != ZoomCase::kAreaNearlyFull && kase != ZoomCase::kTwoHalfFill) {
        for (int y = 0; y < kZoomCrowdH; ++y)
          for (int x = 0; x < kZoomCrowdW; ++x)
            ASSERT_EQ(lazy.px[size_t(y) * pitchOf(kZoomCrowdW) + size_t(x)],
                      lazy.reference[size_t(y) * pitchOf(kZoomCrowdW) + size_t(x)])
                << "at " << x << "," << y;
      }
    }
  }
  Gfx_SetScreenEffect(0, 0, 0, 0, 0);
}

// A span pushed by hand on any row of a zoomed sprite logged as one entry goes in front of the
// sprite's span there: the push links what waits first. Pictures with a run on every row and
// with an empty row, down and flipped.
TEST_P(ZoomCrowds, HandPushesGoInFrontOfWaitingZoomedRows) {
  std::vector<qvref::RunSpec> runs;
  for (int y = 0; y < 6; ++y)
    if (y != 2) runs.push_back({0, y, std::vector<uint16_t>(5, uint16_t(0x1357 + y)), {}});
  const qvref::ShapeBuf pictures[] = {drawtest::Solid(5, 6, 0x1357), qvref::ShapeBuf(runs, 5, 6, 0, 0)};
  for (const qvref::ShapeBuf& picture : pictures) {
    for (int32_t zoomY : {0x18000, -0x18000}) {
      for (int row = 20; row < 45; ++row) {
        Gfx_ResetDrawList();
        for (int i = 0; i < 2; ++i) {
          DrawCommand c = drawtest::Cmd(picture.img(), 10 + 30 * i, 10 + 20 * i, 0, kDrawZoom);
          c.zoomX = 0x18000;
          c.zoomY = zoomY;
          ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
        }
        Gfx_RenderDrawListScreen();
        ASSERT_EQ(g_draw.zoomRecordN, 2u);
        RowSpan* hand = Gfx_NewSpan();
        ASSERT_NE(hand, nullptr);
        *hand = RowSpan{0, 4, reinterpret_cast<const uint8_t*>(picture.img()), 0x10000, 0, nullptr, 0, 0, nullptr};
        Gfx_PushSpanA(hand, row);
        const RowSpan* head = Gfx_GetRowSpans(row);
        ASSERT_EQ(head, hand) << "row " << row;
        if (head->next != g_draw.rowSentinel) {
          EXPECT_EQ(head->next->x, 40) << "row " << row;
          EXPECT_EQ(head->next->next, g_draw.rowSentinel) << "row " << row;
        }
      }
    }
  }
}

// More looks (picture and zoom) in one pass than the pass keeps cuts for, each met a few times
// in a shuffled order: looks meet in the same places of the store and push each other out, and
// every sprite still gets the spans it gets cut alone; the frame is the reference painter's.
TEST_P(ZoomCrowds, MoreLooksThanThePassKeepsCutAsAlone) {
  const bool is555 = GetParam() != 0;
  std::mt19937 rng(9090 + GetParam());
  std::vector<qvref::ShapeBuf> pictures;
  for (int i = 0; i < 4; ++i)
    pictures.push_back(qvref::RandomShape(rng, 6 + int(rng() % 10), 6 + int(rng() % 10), int(rng() % 5),
                                          int(rng() % 5), false, is555));
  struct Look {
    size_t picture;
    int32_t zoomX, zoomY;
  };
  std::vector<Look> looks;
  // Looks that share a picture and a zoom across but not down, or the zooms but not the picture.
  for (int i = 0; i < 700; ++i) {
    const int32_t zx = 0x6000 + 0x580 * int32_t(rng() % 40), zy = 0x6000 + 0xB00 * int32_t(rng() % 20);
    looks.push_back(Look{size_t(rng() % pictures.size()), rng() % 2 ? zx : -zx, zy});
  }
  std::vector<DrawCommand> crowd;
  for (int round = 0; round < 3; ++round)
    for (const Look& l : looks) {
      if (rng() % 3 == 0) continue;
      DrawCommand c = drawtest::Cmd(pictures[l.picture].img(), 40 + int(rng() % (kZoomCrowdW - 80)),
                                    40 + int(rng() % (kZoomCrowdH - 80)), 0, kDrawZoom);
      c.zoomX = l.zoomX;
      c.zoomY = l.zoomY;
      c.colour = qvref::RandomPixel(rng, is555);
      crowd.push_back(c);
    }
  std::shuffle(crowd.begin(), crowd.end(), rng);
  Gfx_SetScreenEffect(0, 0, 0, 0, 0);
  Gfx_SetClipRect(0, 0, kZoomCrowdW, kZoomCrowdH);
  // Shown in slices that the span area holds, each its own pass.
  constexpr size_t kSlice = 600;
  for (size_t from = 0; from < crowd.size(); from += kSlice) {
    std::vector<DrawCommand> slice(crowd.begin() + std::ptrdiff_t(from),
                                   crowd.begin() + std::ptrdiff_t(std::min(crowd.size(), from + kSlice)));
    // Each on a plane of its own, in order, so that the crowd's lists are the alone lists in turn.
    for (size_t i = 0; i < slice.size(); ++i) slice[i].plane = 1 + int(i);
    ASSERT_NO_FATAL_FAILURE(ExpectCutAsAlone(slice, "slice " + std::to_string(from)));
    Gfx_ResetDrawList();
    for (DrawCommand c : slice) Gfx_AddDrawCommand(&c);
    drawtest::Surface got(kZoomCrowdW, kZoomCrowdH), want(kZoomCrowdW, kZoomCrowdH);
    for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, is555);
    qvref::PaintDrawList(qvref::Fmt{is555}, want.data(), want.pitch);
    got.Target();
    Gfx_RenderDrawListTo();
    for (int y = 0; y < kZoomCrowdH; ++y)
      for (int x = 0; x < kZoomCrowdW; ++x)
        ASSERT_EQ(got.at(x, y), want.at(x, y)) << "slice " << from << " at " << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ZoomCrowds, ::testing::Values(0, 1));

}  // namespace
