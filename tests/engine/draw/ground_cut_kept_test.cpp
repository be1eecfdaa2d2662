// The ground's cut into rows and pieces is kept from one frame to the next while the view stays
// as it was. A run of frames whose view changes one thing at a time (the camera, the area, the
// eye, the depth table rebuilt or left stale, another texture, a colour, an earlier view again)
// must give each frame the spans a plain cutting of that frame's view gives, piece for piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/ground_projection.h"
#include "tests/engine/draw/draw_fixture.h"

namespace ground_cut_kept {

struct Piece {
  int64_t x, length;
  const uint8_t* src;
  int32_t step;
  uint32_t colour;
  bool operator==(const Piece&) const = default;
};

int64_t PlainMod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

// One row's pieces, left to right, cut with a true modulo at every piece.
std::vector<Piece> PlainCut(const ViewRecord& v, const DepthRow& r, int row, int64_t left, int64_t right,
                            uint32_t colour) {
  std::vector<Piece> out;
  const int64_t texW = v.textureWidth, texH = v.textureHeight;
  const int64_t k = int64_t(v.referenceRow) - row;
  int64_t texRow = PlainMod(int64_t(v.cameraDepth) - int64_t(v.eye) * k / (int64_t(v.cameraHeight) - k), texH);
  if (texRow == texH - 1) --texRow;
  const uint16_t* base = v.texture + texRow * texW;
  const int64_t inverse = r.inverse, scale = r.scale;
  int64_t t = PlainMod((inverse * (left - v.centreColumn) + (int64_t(v.cameraX) << 16)) >> 16, texW);
  int64_t w = right - left, u = (w * inverse) >> 16, f = 0, x = left;
  auto piece = [&](int64_t at, int64_t len, int64_t texel) {
    out.push_back({at, len, reinterpret_cast<const uint8_t*>(base + texel), int32_t(inverse), colour});
  };
  while (t + u > texW && w > 0) {
    const int64_t run = scale * (texW - t) + f;
    const int64_t L = (run >> 16) > w ? w : run >> 16;
    const int64_t next = scale < 65536 ? PlainMod(t + ((inverse * L) >> 16), texW) : 0;
    if (L > 0) piece(x, L, t);
    w -= L;
    u -= texW - t;
    x += L;
    f = run & 0xFFFF;
    t = next;
  }
  if (w > 0) piece(x, w, t);
  return out;
}

// The frame's ground spans against the plain cut of `v` with the table as it stands.
void ExpectPlainCut(const ViewRecord& v, uint32_t colour, int screenW, int screenH, int frame) {
  int32_t rows = 0;
  const DepthRow* table = Gfx_GetDepthTable(&rows);
  ASSERT_NE(table, nullptr);
  const int64_t left = v.leftColumn < 0 ? 0 : v.leftColumn;
  const int64_t right = v.rightColumn > screenW ? screenW : v.rightColumn;
  const int firstRow = v.firstRow < 0 ? 0 : v.firstRow;
  int endRow = v.endRow < rows - 1 ? v.endRow : rows - 1;
  if (endRow > screenH) endRow = screenH;
  for (int row = 0; row < screenH; ++row) {
    std::vector<Piece> got;
    for (const RowSpan* s = Gfx_GetRowSpans(row); s && s != g_draw.rowSentinel; s = s->next)
      got.insert(got.begin(), Piece{s->x, s->length, s->src, s->step, s->colour});  // pushed first is last
    const bool ground = row >= firstRow && row < endRow && left < right && table[row].inverse != 0;
    const std::vector<Piece> want =
        ground ? PlainCut(v, table[row], row, left, right, colour) : std::vector<Piece>{};
    ASSERT_EQ(got.size(), want.size()) << "frame " << frame << " row " << row;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_TRUE(got[i] == want[i]) << "frame " << frame << " row " << row << " piece " << i << ": x " << got[i].x
                                     << "/" << want[i].x << " length " << got[i].length << "/" << want[i].length;
  }
}

TEST(GroundCutKept, EveryFrameCutsAsItsOwnViewWould) {
  constexpr int kW = 320, kH = 240;
  drawtest::StartDrawList(0, kW, kH, 8 << 20);
  std::mt19937 rng(8080);
  std::vector<uint16_t> textures[2];
  for (auto& t : textures) t.assign(size_t(300) * 200, 0);
  ViewRecord v = drawtest::WideGroundView(kW, kH - 10, textures[0].data(), 64, 48);
  Gfx_BuildDepthTable(&v);
  const uint32_t handle = Gfx_RegisterViewRecord(&v);
  ASSERT_NE(handle, 0u);
  std::vector<ViewRecord> seen;
  uint32_t colour = 0;
  int32_t builtReference = v.referenceRow;
  for (int frame = 0; frame < 120; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    bool rebuild = false;
    switch (frame < 4 ? 0 : rng() % 12) {
      case 0:  // the same view again
        break;
      case 1:
        v.cameraX += int32_t(rng() % 200) - 100;
        break;
      case 2:
        v.cameraDepth += int32_t(rng() % 200) - 100;
        break;
      case 3:
        v.eye = 100 + int32_t(rng() % 500);
        break;
      case 4:
        v.centreColumn = int32_t(rng() % kW);
        break;
      case 5:
        v.leftColumn = int32_t(rng() % 100) - 20;
        v.rightColumn = v.leftColumn + 1 + int32_t(rng() % (kW + 40));
        break;
      case 6:  // the camera's height and rows, the table rebuilt
        v.cameraHeight = 60 + int32_t(rng() % 200);
        v.referenceRow = 150 + int32_t(rng() % 80);
        v.firstRow = int32_t(rng() % 60);
        rebuild = true;
        break;
      case 7:  // the reference row moved a little, the table left as it was built before
        v.referenceRow = builtReference + int32_t(rng() % 5) - 2;
        break;
      case 8:  // another texture of the same size, or the same texture cut to another size
        if (rng() % 2) {
          v.texture = v.texture == textures[0].data() ? textures[1].data() : textures[0].data();
        } else {
          v.textureWidth = 1 + int32_t(rng() % 300);
          v.textureHeight = 2 + int32_t(rng() % 199);
        }
        break;
      case 9:
        colour = rng() & 0xFFFF;
        break;
      case 10:  // an earlier view again, its table rebuilt
        if (!seen.empty()) v = seen[rng() % seen.size()];
        rebuild = true;
        break;
      default:  // the table rebuilt from the same words
        rebuild = true;
        break;
    }
    if (rebuild) {
      Gfx_BuildDepthTable(&v);
      builtReference = v.referenceRow;
    }
    seen.push_back(v);
    Gfx_ResetDrawList();
    DrawListEntry e{};
    e.flags = kDrawGround;
    e.aux = handle;
    e.colour = colour;
    Gfx_ProjectSpans(&e, 0x1B);
    ExpectPlainCut(v, colour, kW, kH, frame);
    if (HasFatalFailure()) break;
  }
  Gfx_UnregisterViewRecord(handle);
  Gfx_FreeDepthTable();
  drawtest::StopDrawList();
}

}  // namespace ground_cut_kept
