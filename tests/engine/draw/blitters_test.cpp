/*
 * Paints rows of spans with the draw list's row pass and compares the pixels with a separate
 * reference painter, in both pixel formats, then checks single pixels against worked values.
 * Random spans are queued per row, the row lists are copied, and the pass and the reference each
 * paint onto the same random background. The copy has to come first, because the pass trims the
 * spans it draws. The tests share the global g_draw, so a test that changes one of its settings
 * puts it back, and a target surface must be chosen before each render.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/draw/blitters.h"
#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kBlitW = 160, kBlitH = 12;

// Source data for random spans. The spans keep pointers into these vectors, so the pools must
// outlive the render and must not be resized once spans are queued.
struct Pools {
  std::vector<uint16_t> px;
  std::vector<uint8_t> bytes;
};

// Copies a row list into test memory so the reference sees it as it was before the row
// pass trimmed it.
std::vector<RowSpan> Snapshot(const RowSpan* head) {
  std::vector<RowSpan> v;
  for (const RowSpan* s = head; s; s = s->next) v.push_back(*s);
  // The links are set in a second pass because push_back can move the elements while the vector
  // grows. Returning or moving the vector keeps its buffer, so the links stay valid; copying it
  // would leave them pointing into the old one.
  for (size_t i = 0; i < v.size(); ++i) v[i].next = i + 1 < v.size() ? &v[i + 1] : nullptr;
  return v;
}

// A span mode and whether its source is stepped through at a random scale.
struct ModeCase {
  uint32_t mode;
  bool scaled;
};

// Mode 0x06 is listed both plain and scaled. The ripple mode 0x15 is absent because it has its own
// test.
const ModeCase kModes[] = {
    {0x00, false}, {0x01, true},  {0x02, false}, {0x03, true},  {0x04, false}, {0x05, true},
    {0x06, false}, {0x06, true},  {0x07, false}, {0x08, false}, {0x09, true},  {0x0A, false},
    {0x0B, true},  {0x0C, false}, {0x0D, true},  {0x0E, false}, {0x0F, false}, {0x0F | 0x8000000, true},
    {0x10, false}, {0x11, false}, {0x12, true},  {0x13, false}, {0x14, true},  {0x16, false},
    {0x18, false}, {0x19, true},  {0x1B, false}, {0x1C, true},
};

// The parameter picks the pixel format, 0 for 5-6-5 and 1 for 5-5-5, for the draw list and the
// reference alike.
class Blitters : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    StartDrawList(GetParam(), kBlitW, kBlitH);
    // One byte per pixel, all 0 until a test fills it. It takes effect only in tests that hand it
    // to Gfx_SetShadeMap.
    shade.resize(size_t(kBlitW) * kBlitH);
  }
  void TearDown() override { StopDrawList(); }
  qvref::Fmt fmt() const { return qvref::Fmt{GetParam() != 0}; }

  // Queues one span on a row, in front of those already there. The step of 0x10000 is one source
  // pixel per screen pixel in 16.16 fixed point; callers change the returned span afterwards when
  // they need another step.
  RowSpan* Push(int row, int x, int len, uint32_t mode, uint32_t colour, const uint8_t* src) {
    RowSpan* s = Gfx_NewSpan();
    *s = RowSpan{};
    s->x = x;
    s->length = len;
    s->mode = mode;
    s->colour = colour;
    s->src = src;
    s->step = 0x10000;
    Gfx_PushSpanA(s, row);
    return s;
  }

  RowSpan* RandomSpan(std::mt19937& rng, int row, const ModeCase& mc, const Pools& pools) {
    const int len = 1 + int(rng() % 60);
    // x runs from -20 to 159 and the length from 1 to 60, so spans hang over either edge and some
    // lie wholly off the left side.
    const int x = int(rng() % (kBlitW + 20)) - 20;
    uint32_t mode = mc.mode;
    if (rng() % 2) mode |= 0x20000000;
    if (rng() % 2) mode |= 0x8000;
    if ((mc.mode & 0xFFF) == 0x07 && rng() % 3 == 0) mode |= 0x80000;
    const uint32_t pixel = qvref::RandomPixel(rng, GetParam());
    // The upper half is a level from 0 to 16; the lower half is a pixel or another such level,
    // since modes read the colour differently.
    const uint32_t colour = rng() % 2 ? ((rng() % 17) << 16) | pixel : ((rng() % 17) << 16) | (rng() % 17);
    // The source starts near the middle of the 4096 pixels. The largest step is just under 3.125,
    // so 60 pixels travel fewer than 188 either way, and a negative step stays inside the pool
    // too.
    const uint8_t* src = reinterpret_cast<const uint8_t*>(pools.px.data() + 2048 + rng() % 256);
    if ((mc.mode & 0xFFF) == 0x07) src = pools.bytes.data() + rng() % 256;
    RowSpan* s = Push(row, x, len, mode, colour, src);
    // Mode 0x07 reads bytes, not pixels, and its step is a small number from 0 to 5 instead of a
    // 16.16 stride.
    if ((mc.mode & 0xFFF) == 0x07) s->step = int(rng() % 6);
    // Alpha comes from the second half of the byte pool, which holds levels from 0 to 16.
    if ((mc.mode & 0xFFF) == 0x16) s->alpha = pools.bytes.data() + 1024 + rng() % 256;
    if (mc.scaled) {
      int32_t step = 0x2000 + int32_t(rng() % 0x30000);
      // A negative step walks the source backwards. The start fraction sits in the upper 16 bits
      // of frac.
      if (rng() % 3 == 0) step = -step;
      s->step = step;
      s->frac = (rng() & 0xFFFF) << 16;
    }
    return s;
  }

  Pools MakePools(std::mt19937& rng) {
    Pools p;
    p.px.resize(4096);
    for (auto& v : p.px) v = qvref::RandomPixel(rng, GetParam());
    p.bytes.resize(2048);
    // The first 1024 bytes serve as mode 0x07 source data with many zeros among them; the rest are
    // levels from 0 to 16.
    for (size_t i = 0; i < p.bytes.size(); ++i)
      p.bytes[i] = i < 1024 ? (rng() % 3 == 0 ? 0 : uint8_t(rng())) : uint8_t(rng() % 17);
    return p;
  }

  // Renders the queued spans and compares every row with the reference painter.
  void RenderAndCompare(uint32_t fill, const char* what) {
    Gfx_SetDrawListOption(fill);
    std::vector<std::vector<RowSpan>> snaps;
    for (int y = 0; y < kBlitH; ++y) snaps.push_back(Snapshot(Gfx_GetRowSpans(y)));
    // A generator of its own gives the same background on every call and leaves the random
    // sequence of the calling test alone.
    std::mt19937 rng(99);
    Surface got(kBlitW, kBlitH), want(kBlitW, kBlitH);
    // Both surfaces start equal, so pixels that no span covers, or that a span blends with, can be
    // compared as well.
    for (size_t i = 0; i < got.px.size(); ++i) got.px[i] = want.px[i] = qvref::RandomPixel(rng, GetParam());
    got.Target();
    Gfx_RenderDrawListAlt();
    for (int y = 0; y < kBlitH; ++y) {
      // The reference gets the row's part of the shade map, or null when no map is set, along with
      // the origin that the ripple mode uses.
      qvref::PaintSpans(fmt(), want.data() + size_t(y) * want.pitch, snaps[y].data(), 0, kBlitW, fill,
                        g_draw.shadeMap ? g_draw.shadeMap + size_t(y) * kBlitW : nullptr, g_draw.originX);
      for (int x = 0; x < kBlitW; ++x) {
        // The plain test comes first so that the span list is written out only for a mismatch. The
        // assertion ends this helper alone, which is why callers look at HasFatalFailure.
        if (got.at(x, y) != want.at(x, y)) {
          std::string dump;
          for (const RowSpan& s : snaps[y])
            dump += "\n  x " + std::to_string(s.x) + " len " + std::to_string(s.length) + " mode " +
                    std::to_string(s.mode & 0xFFF) + " full " + std::to_string(s.mode) + " col " +
                    std::to_string(s.colour) + " step " + std::to_string(s.step);
          ASSERT_EQ(got.at(x, y), want.at(x, y)) << what << " row " << y << " x " << x << dump;
        }
      }
    }
  }

  std::vector<uint8_t> shade;
};

// Every mode, alone and over/under other modes, in both formats, against the reference.
TEST_P(Blitters, EveryModeAgreesWithTheReference) {
  std::mt19937 rng(1234 + GetParam());
  Pools pools = MakePools(rng);
  for (auto& b : shade) b = uint8_t(rng() % 17);
  Gfx_SetShadeMap(shade.data());
  for (const ModeCase& mc : kModes) {
    for (int round = 0; round < 20; ++round) {
      Gfx_ResetDrawList();
      for (int y = 0; y < kBlitH; ++y) {
        // A row gets one to six spans. Each is the mode under test or, half the time, a random
        // one, so the mode appears in front of, behind and beside others.
        const int n = 1 + int(rng() % 6);
        for (int i = 0; i < n; ++i) {
          const ModeCase& other = kModes[rng() % std::size(kModes)];
          RandomSpan(rng, y, rng() % 2 ? mc : other, pools);
        }
      }
      const uint32_t fills[] = {0, 0x12341234u, 0x87654321u};
      std::string what = "mode " + std::to_string(mc.mode & 0xFFF) + (mc.scaled ? " scaled" : "");
      RenderAndCompare(fills[round % 3], what.c_str());
      if (HasFatalFailure()) return;
    }
  }
}

// Running the row pass twice over the same spans gives the same pixels.
TEST_P(Blitters, RowPassIsRepeatable) {
  std::mt19937 rng(77);
  Pools pools = MakePools(rng);
  Gfx_SetShadeMap(shade.data());
  for (int y = 0; y < kBlitH; ++y)
    for (int i = 0; i < 8; ++i) RandomSpan(rng, y, kModes[rng() % std::size(kModes)], pools);
  Surface a(kBlitW, kBlitH), b(kBlitW, kBlitH);
  a.Target();
  Gfx_RenderDrawListAlt();

  // Nothing is reset in between, so the second pass works on the spans as the first one left them,
  // already trimmed.
  b.Target();
  Gfx_RenderDrawListAlt();
  for (size_t i = 0; i < a.px.size(); ++i) ASSERT_EQ(a.px[i], b.px[i]) << "pixel " << i;
}

// The row pass reaches a row's spans through the log of pushes; lists changed some other way
// (a span outside the span area, a head relinked by hand) are still drawn as the lists say.
TEST_P(Blitters, ListsChangedOutsideThePushesStillHold) {
  std::mt19937 rng(31);
  Pools pools = MakePools(rng);
  Gfx_SetShadeMap(shade.data());
  for (int round = 0; round < 6; ++round) {
    Gfx_ResetDrawList();
    for (int y = 0; y < kBlitH; ++y)
      for (int i = 0; i < 5; ++i) RandomSpan(rng, y, kModes[rng() % std::size(kModes)], pools);
    // Row 3 loses its frontmost span, row 5 starts at its third.
    g_draw.rowHeadA[3] = g_draw.rowHeadA[3]->next;
    // Two links are followed here, which needs at least three spans on the row; five were queued.
    g_draw.rowHeadA[5] = g_draw.rowHeadA[5]->next->next;
    // Declared outside the if because the row list keeps its address, so it must live until the
    // render below is over.
    RowSpan outside{};
    if (round % 2) {
      outside = RowSpan{7, 30, reinterpret_cast<const uint8_t*>(pools.px.data() + 100), 0x10000, 0,
                        nullptr, 0, 0, nullptr};
      // This span is on the stack and not in the span area, so the push marks the log invalid and
      // the pass has to follow the lists.
      Gfx_PushSpanA(&outside, 8);
      EXPECT_FALSE(g_draw.pushLogValid);
    }
    RenderAndCompare(round % 3 ? 0 : 0x87654321u, "relinked");
    if (HasFatalFailure()) return;
  }
}

// A log too small for the frame's pushes is given up for the frame; the lists hold.
TEST_P(Blitters, AFullPushLogFallsBackToTheLists) {
  std::mt19937 rng(41);
  Pools pools = MakePools(rng);
  // The capacity is global and is put back at the end. A failed comparison returns only from the
  // helper, so that line still runs.
  const size_t cap = g_draw.pushCap;
  g_draw.pushCap = 7;
  Gfx_ResetDrawList();
  // Twelve rows of four spans are 48 pushes against a log of 7.
  for (int y = 0; y < kBlitH; ++y)
    for (int i = 0; i < 4; ++i) RandomSpan(rng, y, kModes[rng() % std::size(kModes)], pools);
  EXPECT_FALSE(g_draw.pushLogValid);
  RenderAndCompare(0, "full log");
  g_draw.pushCap = cap;
}

// A ripple in front of anything shifts what lies behind it inside its own interval.
TEST_P(Blitters, RippleAgreesWithTheReference) {
  std::mt19937 rng(55);
  Pools pools = MakePools(rng);
  for (int round = 0; round < 30; ++round) {
    Gfx_ResetDrawList();
    g_draw.originX = int(rng() % 50);
    for (int y = 0; y < kBlitH; ++y) {
      for (int i = 0; i < 4; ++i) RandomSpan(rng, y, kModes[rng() % std::size(kModes)], pools);
      const uint32_t colour = (rng() << 24) | ((rng() & 0xFF) << 8) | (rng() % 40);
      // The ripple is pushed last and so lies in front. It has no source of its own: it moves
      // pixels of whatever the row already shows.
      Push(y, int(rng() % 100), 1 + int(rng() % 60), 0x15, colour, nullptr);
    }
    RenderAndCompare(0, "ripple");
    if (HasFatalFailure()) return;
  }
  g_draw.originX = 0;
}

INSTANTIATE_TEST_SUITE_P(Formats, Blitters, ::testing::Values(0, 1));

// ---- worked values ----

class Worked : public ::testing::Test {
 protected:
  // One row of 16 pixels in 5-6-5 is enough, as the results are single pixels.
  void SetUp() override { StartDrawList(0, 16, 1); }
  void TearDown() override { StopDrawList(); }
  // One span of `mode` over a background of `b`; answers the first pixel.
  uint16_t One(uint32_t mode, uint32_t colour, uint16_t s, uint16_t b, const uint8_t* alpha = nullptr,
               const uint8_t* glyph = nullptr) {
    // Starts from an empty list, since several calls in one test would otherwise pile up on the
    // same row.
    Gfx_ResetDrawList();
    src[0] = src[1] = s;
    RowSpan* bg = Gfx_NewSpan();
    *bg = RowSpan{};
    bg->x = 0; bg->length = 16; bg->mode = 0; bg->src = reinterpret_cast<uint8_t*>(back);
    for (auto& v : back) v = b;
    Gfx_PushSpanA(bg, 0);
    RowSpan* sp = Gfx_NewSpan();
    *sp = RowSpan{};
    sp->x = 0; sp->length = 2; sp->mode = mode; sp->colour = colour;
    // A glyph is read as bytes with step 0; other sources advance one pixel at a time.
    sp->step = glyph ? 0 : 0x10000;
    sp->src = glyph ? glyph : reinterpret_cast<uint8_t*>(src);
    sp->alpha = alpha;
    Gfx_PushSpanA(sp, 0);
    Surface out(16, 1);
    out.Target();
    Gfx_RenderDrawListAlt();
    return out.at(0, 0);
  }
  // Members rather than locals because the queued spans point at them.
  uint16_t src[2];
  uint16_t back[16];
};

// The colour is the weight of the source in sixteenths: 16 shows the source alone and 0 the
// background alone.
TEST_F(Worked, Translucency) {
  EXPECT_EQ(One(0x04, 16, 0x1234, 0xABCD), 0x1234);
  EXPECT_EQ(One(0x04, 0, 0x1234, 0xABCD), 0xABCD);
}

// Blue is 31 + 1 = 32: the channel is held at 31 and the carry lands in the lowest green bit,
// giving 0x1F + 0x20 = 0x3F.
TEST_F(Worked, AddCarriesIntoGreen) { EXPECT_EQ(One(0x08, 0, 0x001F, 0x0001), 0x003F); }

// The source is taken from the background: 0x8410 minus full white falls below zero in each
// channel, and each stops at 0.
TEST_F(Worked, SubtractBelowZeroIsBlack) { EXPECT_EQ(One(0x0A, 0, 0xFFFF, 0x8410), 0); }

TEST_F(Worked, Glyph) {
  const uint8_t aa[] = {0xF0};
  const uint16_t C = 0xF81F, b = 0x07E0;
  // The first pixel takes the high half of the byte: 15 of 0xF0 gives the colour level 15 and the
  // background level 1, together 16.
  EXPECT_EQ(One(0x07, C, 0, b, nullptr, aa),
            uint16_t(Gfx_LevelTable(15)[C] + Gfx_LevelTable(1)[b]));
  const uint8_t hard[] = {0x30};
  // With 0x80000 set there is no blending: a coverage of 3 already shows the full colour.
  EXPECT_EQ(One(0x07 | 0x80000, C, 0, b, nullptr, hard), C);
  const uint8_t none[] = {0x00};
  EXPECT_EQ(One(0x07, C, 0, b, nullptr, none), b);
}

TEST_F(Worked, Alpha) {
  const uint8_t eight[] = {8, 8};
  const uint16_t s = 0xF800, b = 0x001F;
  const uint16_t mix8 = uint16_t(Gfx_LevelTable(8)[s] + Gfx_LevelTable(8)[b]);
  // With 0x20000000 set the colour also counts: at 16 an alpha of 8 stays an even mix, while at 4
  // only the background shows. Without the flag a colour of 0 changes nothing.
  EXPECT_EQ(One(0x16 | 0x20000000, 16, s, b, eight), mix8);
  EXPECT_EQ(One(0x16 | 0x20000000, 4, s, b, eight), b);
  EXPECT_EQ(One(0x16, 0, s, b, eight), mix8);
  const uint8_t opaque[] = {16, 16};
  EXPECT_EQ(One(0x16, 0, s, b, opaque), s);
}

// The source pixel is itself a level for the background: 0x0010 is 16 and keeps it, 0 turns it
// black.
TEST_F(Worked, ShadeSprite) {
  EXPECT_EQ(One(0x18, 0, 0x0010, 0xBEEF), 0xBEEF);
  EXPECT_EQ(One(0x18, 0, 0x0000, 0xBEEF), 0);
}

// The source value 0 must not appear: the span shows the 0x5555 behind it.
TEST_F(Worked, RippleWithoutAmplitudeKeepsWhatLiesBehind) {
  EXPECT_EQ(One(0x15, 0xFF00FF00u, 0, 0x5555), 0x5555);
}

// A scaled span cut on its left by c pixels reads source pixel floor(c x step / 65536).
TEST_F(Worked, ScaledSpanCutOnTheLeft) {
  Gfx_ResetDrawList();
  uint16_t px[64];
  for (int i = 0; i < 64; ++i) px[i] = uint16_t(i + 1);
  RowSpan* back2 = Gfx_NewSpan();
  *back2 = RowSpan{};
  back2->x = 0; back2->length = 16; back2->mode = 0; back2->src = reinterpret_cast<uint8_t*>(px);
  Gfx_PushSpanA(back2, 0);
  RowSpan* s = Gfx_NewSpan();
  *s = RowSpan{};
  // The step is 1.5 and five pixels are cut, so the first visible one reads source 7.5, cut to 7,
  // and the next reads source 9.
  s->x = -5; s->length = 20; s->mode = 0x0F | 0x8000000; s->colour = 16; s->step = 0x18000;
  s->src = reinterpret_cast<uint8_t*>(px);
  Gfx_PushSpanA(s, 0);
  Surface out(16, 1);
  out.Target();
  Gfx_RenderDrawListAlt();
  EXPECT_EQ(out.at(0, 0), px[(5 * 0x18000) >> 16]);
  EXPECT_EQ(out.at(1, 0), px[(6 * 0x18000) >> 16]);
}

}  // namespace
