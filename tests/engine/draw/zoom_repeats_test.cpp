// A crowd of zoomed sprites: a few pictures at a few zooms, most of them whole on the screen,
// some cut by its edges or by their own clips, mirrored, flipped, shrunk and enlarged, in the
// modes sprites are drawn in. Their spans, cut in one pass where pictures and zooms repeat, are
// the spans each sprite gets when it is cut alone; the frame agrees with the reference painter.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/engine/draw/draw_fixture.h"

namespace {

constexpr int kZoomCrowdW = 320, kZoomCrowdH = 200;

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
      if (rng() % 8 == 0) {
        c.flags |= kDrawOwnClip;
        c.clipX1 = c.x - int(rng() % 30);
        c.clipY1 = c.y - int(rng() % 30);
        c.clipX2 = c.clipX1 + 10 + int(rng() % 60);
        c.clipY2 = c.clipY1 + 10 + int(rng() % 60);
        // A clip off the screen would refuse the entry.
        if (c.clipX2 <= 0 || c.clipY2 <= 0 || c.clipX1 >= kZoomCrowdW || c.clipY1 >= kZoomCrowdH) c.flags &= ~kDrawOwnClip;
      }
      if (rng() % 10 == 0) c.flags |= kDrawWave;
      crowd.push_back(c);
    }
    if (frame % 3 == 2) Gfx_SetScreenEffect(0, 7, 0, 2, 5), Gfx_StepScreenEffect();
    else Gfx_SetScreenEffect(0, 0, 0, 0, 0);
    Gfx_SetClipRect(0, 0, kZoomCrowdW, kZoomCrowdH);
    // Each sprite alone: its rows' lists, front first.
    std::vector<std::vector<std::vector<ZoomCrowdSpan>>> alone;
    for (const DrawCommand& c : crowd) alone.push_back(ZoomCrowdCut({c}));
    const std::vector<std::vector<ZoomCrowdSpan>> together = ZoomCrowdCut(crowd);
    for (int y = 0; y < kZoomCrowdH; ++y) {
      std::vector<ZoomCrowdSpan> want;
      for (size_t k = crowd.size(); k-- > 0;) want.insert(want.end(), alone[k][size_t(y)].begin(), alone[k][size_t(y)].end());
      ASSERT_EQ(together[size_t(y)].size(), want.size()) << "frame " << frame << " row " << y;
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(together[size_t(y)][i] == want[i]) << "frame " << frame << " row " << y << " span " << i;
    }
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
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ZoomCrowds, ::testing::Values(0, 1));

}  // namespace
