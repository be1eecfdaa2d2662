// The ground's row spans (linked from the rows' log entries) against a plain cutting of each row
// at the texture's wrap, with a true modulo at every piece: random views (cameras left of zero
// and far right, textures narrow and wide, ground areas cut on both sides) give the same spans,
// piece for piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/ground_projection.h"
#include "tests/engine/draw/draw_fixture.h"

namespace {

struct Piece {
  int64_t x, length, texel;  // texel: the source's first pixel, counted from the texture's start
  bool operator==(const Piece&) const = default;
};

int64_t Mod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

// One row's pieces, left to right.
std::vector<Piece> Cut(const ViewRecord& v, const DepthRow& r, int row, int64_t left, int64_t right) {
  std::vector<Piece> out;
  const int64_t texW = v.textureWidth, texH = v.textureHeight;
  const int64_t k = int64_t(v.referenceRow) - row;
  int64_t texRow = Mod(int64_t(v.cameraDepth) - int64_t(v.eye) * k / (int64_t(v.cameraHeight) - k), texH);
  if (texRow == texH - 1) --texRow;
  const int64_t base = texRow * texW;
  const int64_t inverse = r.inverse, scale = r.scale;
  int64_t t = Mod((inverse * (left - v.centreColumn) + (int64_t(v.cameraX) << 16)) >> 16, texW);
  int64_t w = right - left, u = (w * inverse) >> 16, f = 0, x = left;
  while (t + u > texW && w > 0) {
    const int64_t run = scale * (texW - t) + f;
    const int64_t L = (run >> 16) > w ? w : run >> 16;
    const int64_t next = scale < 65536 ? Mod(t + ((inverse * L) >> 16), texW) : 0;
    if (L > 0) out.push_back({x, L, base + t});
    w -= L;
    u -= texW - t;
    x += L;
    f = run & 0xFFFF;
    t = next;
  }
  if (w > 0) out.push_back({x, w, base + t});
  return out;
}

TEST(GroundSpansExact, RandomViewsCutAsAPlainModuloWould) {
  drawtest::StartDrawList(0, 1024, 768, 32 << 20);
  std::mt19937 rng(4141);
  int withRecords = 0;
  for (int trial = 0; trial < 75; ++trial) {
    // Textures of one, two and three pixels' width last: a piece at every pixel or two.
    const int32_t texW = trial < 60 ? 8 + int32_t(rng() % 300) : 1 + trial % 3, texH = 2 + int32_t(rng() % 200);
    std::vector<uint16_t> tex(size_t(texW) * size_t(texH));
    ViewRecord v;
    v.eye = 100 + int32_t(rng() % 600);
    v.cameraX = int32_t(rng() % 200000) - 100000;
    v.cameraDepth = int32_t(rng() % 200000) - 100000;
    v.cameraHeight = 50 + int32_t(rng() % 600);
    v.centreColumn = 512 + int32_t(rng() % 200) - 100;
    v.referenceRow = 600;
    // Now and then the area starts right of the centre column: its rows walk the texture
    // forwards toward the horizon, where it otherwise walks backwards.
    const int32_t leftDraw = int32_t(rng() % 300);
    v.leftColumn = trial % 4 == 1 ? v.centreColumn + leftDraw : leftDraw - 50;
    v.firstRow = int32_t(rng() % 100);
    v.rightColumn = v.leftColumn + 1 + int32_t(rng() % 1100);
    v.endRow = 700;
    v.texture = tex.data();
    v.textureWidth = texW;
    v.textureHeight = texH;
    const uint32_t record = drawtest::ProjectGround(&v);
    ASSERT_NE(record, 0u);
    // The rows go in as one entry each; the lists below are what linking them gives.
    if (g_draw.groundN > 0) ++withRecords;
    int32_t rows = 0;
    const DepthRow* table = Gfx_GetDepthTable(&rows);
    const int64_t left = v.leftColumn < 0 ? 0 : v.leftColumn;
    const int64_t right = v.rightColumn > 1024 ? 1024 : v.rightColumn;
    const uint8_t* start = reinterpret_cast<const uint8_t*>(tex.data());
    for (int row = v.firstRow; row < v.endRow; ++row) {
      std::vector<Piece> got;
      for (const RowSpan* s = Gfx_GetRowSpans(row); s && s != g_draw.rowSentinel; s = s->next)
        got.insert(got.begin(), Piece{s->x, s->length, (s->src - start) / 2});  // pushed first is last
      const std::vector<Piece> want =
          table[row].inverse == 0 || left >= right ? std::vector<Piece>{} : Cut(v, table[row], row, left, right);
      ASSERT_EQ(got.size(), want.size()) << "trial " << trial << " row " << row;
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i] == want[i]) << "trial " << trial << " row " << row << " piece " << i << ": x "
                                       << got[i].x << "/" << want[i].x << " length " << got[i].length << "/"
                                       << want[i].length << " texel " << got[i].texel << "/" << want[i].texel;
    }
    Gfx_UnregisterViewRecord(record);
  }
  EXPECT_GT(withRecords, 60);
  Gfx_FreeDepthTable();
  drawtest::StopDrawList();
}

}  // namespace
