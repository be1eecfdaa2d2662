#include "engine/draw/ground_projection.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/resource/shape_image.h"
#include "tests/engine/draw/draw_fixture.h"

namespace {

// A 640 x 480 screen whose lower part shows ground: horizon at row 100, reference row 400.
ViewRecord MakeView(const std::vector<uint16_t>* texture, int32_t texW, int32_t texH) {
  ViewRecord v;
  v.eye = 300;
  v.cameraX = 1000;
  v.cameraDepth = 2000;
  v.cameraHeight = 300;
  v.centreColumn = 320;
  v.referenceRow = 400;
  v.leftColumn = 0;
  v.firstRow = 0;
  v.rightColumn = 640;
  v.endRow = 480;
  v.texture = texture ? texture->data() : nullptr;
  v.textureWidth = texW;
  v.textureHeight = texH;
  return v;
}

class GroundTest : public ::testing::Test {
 protected:
  void SetUp() override { drawtest::StartDrawList(0, 640, 480); }
  void TearDown() override {
    Gfx_FreeDepthTable();
    for (uint32_t h = 1; h <= uint32_t(kViewRecordSlots); ++h) Gfx_UnregisterViewRecord(h);
    drawtest::StopDrawList();
  }
  // Spans of one row list.
  static std::vector<const RowSpan*> Row(int row, bool listB = false) {
    std::vector<const RowSpan*> out;
    for (const RowSpan* s = listB ? g_draw.rowHeadB[row] : Gfx_GetRowSpans(row);
         s && s != g_draw.rowSentinel && s != g_draw.shadeSentinel; s = s->next)
      out.push_back(s);
    return out;
  }
};

TEST_F(GroundTest, DepthTableRows) {
  ViewRecord v = MakeView(nullptr, 0, 0);
  v.cameraHeight = 20;
  Gfx_BuildDepthTable(&v);
  int32_t n = 0;
  const DepthRow* t = Gfx_GetDepthTable(&n);
  ASSERT_EQ(n, 481);
  struct Case {
    const char* name;
    int32_t row, scale, inverse;
  };
  const Case cases[] = {
      {"reference row", 400, 65536, 65536},
      {"half way", 390, 32768, 131072},
      {"last row above the horizon", 381, 3276, int32_t((uint64_t(1) << 32) / 3276)},
      {"horizon", 380, 0, 0},
      {"sky", 10, 0, 0},
      {"below the reference", 420, 131072, 32768},
      {"end row is not filled", 480, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t[c.row].scale, c.scale) << c.name;
    EXPECT_EQ(t[c.row].inverse, c.inverse) << c.name;
    EXPECT_EQ(Gfx_RowScale(0, c.row), c.inverse) << c.name;
  }
  // With a taller camera the row H - 1 above the reference falls below 3/64: no ground.
  v.cameraHeight = 32;
  Gfx_BuildDepthTable(&v);
  EXPECT_EQ(Gfx_GetDepthTable(nullptr)[400 - 31].scale, 2048);
  EXPECT_EQ(Gfx_RowScale(0, 400 - 31), 0);
  EXPECT_EQ(Gfx_RowScale(0, -1), -1);
  EXPECT_EQ(Gfx_RowScale(0, 481), -1);
  v.endRow = 100000;  // refused rather than allocated
  Gfx_BuildDepthTable(&v);
  EXPECT_EQ(Gfx_RowScale(0, 400), -1);
}

TEST_F(GroundTest, PointsAndRows) {
  const ViewRecord v = MakeView(nullptr, 0, 0);
  Gfx_BuildDepthTable(&v);
  int32_t out[2];
  EXPECT_EQ(Gfx_ProjectScale(0, 2000, &v), 65536);
  EXPECT_EQ(Gfx_ProjectScale(0, 1700, &v), 32768);
  EXPECT_EQ(Gfx_ProjectScale(0, 2300, &v), 0);  // at the eye
  EXPECT_EQ(Gfx_ProjectPoint(1000 - 10001, 2000, 0, 65536, out, &v), 0);
  EXPECT_EQ(out[0], kGroundOff);
  EXPECT_EQ(out[1], kGroundOff);
  EXPECT_EQ(Gfx_ProjectPoint(1100, 1700, 0, Gfx_ProjectScale(0, 1700, &v), out, &v), 0);
  EXPECT_EQ(out[0], 370);
  EXPECT_EQ(out[1], 250);  // 400 - 300 x 300 / 600
  EXPECT_EQ(Gfx_ProjectPoint(1100, 1700, 40, 32768, out, &v), 20);
  EXPECT_EQ(out[1], 230);
  EXPECT_EQ(Gfx_ProjectPoint(1000, 2400, 0, 65536, out, &v), 0);  // behind the eye
  EXPECT_EQ(out[0], kGroundOff);
  Gfx_ProjectRow(320, 900, out, &v);
  EXPECT_EQ(out[1], kGroundOff);
  Gfx_ProjectRow(320, 100, out, &v);  // the horizon row
  EXPECT_EQ(out[1], kGroundOff);
  EXPECT_EQ(Gfx_ScaleAtPoint(1000, 2000, &v), 65536);
  EXPECT_EQ(Gfx_ScaleAtPoint(1000 + 10001, 2000, &v), -1);
  EXPECT_EQ(Gfx_ScaleAtPoint(1000, 2300, &v), -1);

  // Row and point projection are inverse on the ground, within rounding.
  for (int32_t row = 110; row < 480; row += 7) {
    for (int32_t x : {0, 100, 320, 639}) {
      Gfx_ProjectRow(x, row, out, &v);
      ASSERT_NE(out[1], kGroundOff) << row;
      int32_t back[2];
      Gfx_ProjectPoint(out[0], out[1], 0, Gfx_ProjectScale(0, out[1], &v), back, &v);
      // Depths are whole units: below the reference row a unit is about a row.
      const int slack = row <= 400 ? 1 : 2;
      EXPECT_NEAR(back[1], row, slack) << row;
      if (row > 200) {
        EXPECT_NEAR(back[0], x, slack + 1) << row << " " << x;
      }
    }
  }
}

TEST_F(GroundTest, GroundSpansCoverEveryRowInsideTheTexture) {
  const int32_t texW = 48, texH = 40;
  std::vector<uint16_t> tex(size_t(texW) * texH);
  for (size_t i = 0; i < tex.size(); ++i) tex[i] = uint16_t(i * 2654435761u >> 16);
  for (int32_t cameraX : {1000, -777, 13}) {
    ViewRecord v = MakeView(&tex, texW, texH);
    v.cameraX = cameraX;
    v.leftColumn = 10;
    v.rightColumn = 600;
    const uint32_t record = drawtest::ProjectGround(&v);
    ASSERT_NE(record, 0u);
    const uint8_t* lo = reinterpret_cast<const uint8_t*>(tex.data());
    const uint8_t* hi = reinterpret_cast<const uint8_t*>(tex.data() + tex.size());
    for (int row = 0; row < 480; ++row) {
      const auto spans = Row(row);
      if (Gfx_RowScale(0, row) <= 0) {
        EXPECT_TRUE(spans.empty()) << row;
        continue;
      }
      int covered = 0;
      for (const RowSpan* s : spans) {
        EXPECT_GE(s->x, 10);
        EXPECT_LE(s->x + s->length, 600);
        EXPECT_EQ(s->step, Gfx_RowScale(0, row));
        EXPECT_EQ(s->mode, 0x1Bu | 0x8000000u);
        // Every pixel the blitter reads lies inside the texture.
        const uint8_t* last = s->src + 2 * ((int64_t(s->length - 1) * s->step) >> 16);
        EXPECT_GE(s->src, lo);
        EXPECT_LT(last, hi);
        covered += s->length;
      }
      EXPECT_EQ(covered, 590) << row;
    }
    // The reference row shows the texture at scale 1: its first span starts at the world x of
    // the left column.
    const auto ref = Row(400);
    ASSERT_FALSE(ref.empty());
    const RowSpan* first = ref.back();  // pushed first
    const int64_t col = (((int64_t(10 - 320) << 16) + (int64_t(cameraX) << 16)) >> 16) % texW;
    EXPECT_EQ(first->src, lo + 2 * ((2000 % texH) * texW + (col + texW) % texW));
  }
  // No camera height, no texture or a one-row texture: nothing.
  ViewRecord flat = MakeView(&tex, texW, 1);
  Gfx_BuildDepthTable(&flat);
  Gfx_ResetDrawList();
  DrawListEntry e{};
  e.aux = 0;
  Gfx_ProjectSpans(&e, 0x1B);
  for (int row = 0; row < 480; ++row) EXPECT_TRUE(Row(row).empty());
}

TEST_F(GroundTest, GroundSpansRenderTheTexture) {
  const int32_t texW = 8, texH = 8;
  std::vector<uint16_t> tex(size_t(texW) * texH);
  for (int32_t y = 0; y < texH; ++y)
    for (int32_t x = 0; x < texW; ++x) tex[size_t(y) * texW + x] = uint16_t(0x0800 * x + y);
  // Camera depth -> the texture row the reference row shows: the depth modulo the height,
  // except that the last texture row gives way to the one above it.
  const struct {
    int32_t depth, row;
  } cases[] = {{3, 3}, {8, 0}, {7, 6}, {15, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.depth);
    ViewRecord v = MakeView(&tex, texW, texH);
    v.cameraX = 320;  // world x = screen x on the reference row
    v.cameraDepth = k.depth;
    Gfx_BuildDepthTable(&v);
    Gfx_ResetDrawList();
    const ShapeImage none{0, 0, 0, 0, 0, 0};  // the queue asks for a shape; ground draws none
    DrawCommand c = drawtest::Cmd(&none, 0, 0, 0, kDrawGround);
    c.aux = Gfx_RegisterViewRecord(&v);
    // Ground entries are drawn through the renderer.
    DrawListEntry* e = Gfx_AddDrawCommand(&c);
    ASSERT_NE(e, nullptr);
    drawtest::Surface s(640, 480, 0xFFFF);
    s.Target();
    Gfx_RenderDrawListTo();
    // The reference row: that texture row, columns x mod 8.
    for (int x = 0; x < 640; x += 37) EXPECT_EQ(s.at(x, 400), uint16_t(0x0800 * (x % 8) + k.row)) << x;
    Gfx_UnregisterViewRecord(c.aux);
  }
}

TEST_F(GroundTest, DecalsLieFlatOnTheGround) {
  ViewRecord v = MakeView(nullptr, 0, 0);
  Gfx_BuildDepthTable(&v);
  Gfx_RegisterViewRecord(&v);
  // A 20 x 30 shape whose hot spot is its top-left, placed at world x 1000 (the centre) at the
  // reference depth: row r lies r depth units nearer the viewer.
  const qvref::ShapeBuf shape = drawtest::Solid(20, 30, 0x1234);
  DrawListEntry e{};
  e.flags = kDrawGround;
  e.x = 1000;
  e.y = 2000;
  e.shape = shape.img();
  e.aux = 0;  // the table's view
  Gfx_ProjectSpans(&e, 0x1B | 0x2000);
  // Depth 2000 is the reference row 400; depth 2000 + r shows further down.
  const auto top = Row(400);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->x, 320);
  EXPECT_EQ(top[0]->length, 20);
  EXPECT_TRUE(Row(399).empty());
  int rows = 0;
  for (int row = 400; row < 480; ++row) {
    const auto spans = Row(row);
    if (spans.empty()) continue;
    ++rows;
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_GE(spans[0]->length, 20);  // nearer rows are larger
    const int32_t readable = (int64_t(spans[0]->length - 1) * spans[0]->step) >> 16;
    EXPECT_LT(readable, 20) << row;
  }
  // Below the reference row the ground is magnified: every shape row shows, some twice.
  EXPECT_GT(rows, 30);
  EXPECT_LT(rows, 40);

  // Zoom y stretches the decal along the depth (shape row = (depth - entry y) / zoom y): half
  // the zoom covers fewer screen rows, twice the zoom more, and the first row stays in place.
  auto zoomedRows = [&](int32_t zoomY) {
    Gfx_ResetDrawList();
    e.flags = kDrawGround | kDrawZoom;
    e.zoomX = 0x10000;
    e.zoomY = zoomY;
    Gfx_ProjectSpans(&e, 0x1B | 0x2000);
    int n = 0;
    for (int row = 400; row < 480; ++row) {
      const auto spans = Row(row);
      if (spans.empty()) continue;
      ++n;
      EXPECT_EQ(spans.size(), 1u) << row;
    }
    EXPECT_EQ(Row(400).size(), 1u) << zoomY;
    EXPECT_TRUE(Row(399).empty()) << zoomY;
    e.flags = kDrawGround;
    return n;
  };
  EXPECT_EQ(zoomedRows(0x10000), rows);
  const int half = zoomedRows(0x8000), twice = zoomedRows(0x20000);
  EXPECT_LT(half * 3, rows * 2) << half;
  EXPECT_GT(twice * 2, rows * 3) << twice;
  Gfx_ResetDrawList();

  // Behind the eye, or off to the side: nothing.
  Gfx_ResetDrawList();
  e.y = 2400;
  Gfx_ProjectSpans(&e, 0x1B | 0x2000);
  e.y = 2000;
  e.x = 1000 + 5000;
  Gfx_ProjectSpans(&e, 0x1B | 0x2000);
  for (int row = 0; row < 480; ++row) EXPECT_TRUE(Row(row).empty()) << row;

  // A decal cut at the left column reads from inside its runs.
  e.x = 1000 - 330;
  Gfx_ProjectSpans(&e, 0x1B | 0x2000 | kDrawShadeSpan);
  const auto cut = Row(405, true);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0]->x, 0);
  EXPECT_TRUE(Row(405).empty());
}

}  // namespace
