// A row of the ground goes in the push log as one entry, from which the row pass paints its
// pieces and the lists get them when read. Random views under random scenes, rendered three
// ways: with the rows' entries, with every piece pushed and logged on its own (the records used
// up before the pass), and with no log at all (every span pushed as it is made, the rows resolved
// from their lists). Lists, places in the buffer and pixels must agree, also when the log, the
// span area or the records run out partway.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/engine/draw/draw_fixture.h"

using namespace drawtest;

namespace {

constexpr int kGroundW = 160, kGroundH = 120;

// How a frame is made.
enum class Way { kRecords, kPieces, kNoLog };
// What runs out in the span pass.
enum class Short { kNothing, kRecords, kPieces, kLog, kArea };

class GroundRows : public ::testing::TestWithParam<int> {
 public:
  void SetUp() override {
    StartDrawList(GetParam(), kGroundW, kGroundH);
    rng.seed(4663 + GetParam());
    for (int i = 0; i < 3; ++i)
      shapes.push_back(qvref::RandomShape(rng, 8 + int(rng() % 40), 4 + int(rng() % 30), int(rng() % 8),
                                          int(rng() % 8), false, is555()));
    sheet = qvref::RandomGlyphSheet(rng, 4, 10, 14);
  }
  void TearDown() override {
    Gfx_FreeDepthTable();
    for (uint32_t h = 1; h <= uint32_t(kViewRecordSlots); ++h) Gfx_UnregisterViewRecord(h);
    StopDrawList();
  }
  bool is555() const { return GetParam() != 0; }

  // A view over a random texture: narrow ones (one and two pixels wide) and wide ones, cameras
  // far left of zero and far right, the ground area cut on either side or past the screen, and
  // the reference row inside the screen, so that rows below it show the ground magnified.
  ViewRecord RandomView(int trial) {
    const int32_t widths[] = {1, 2, 3, 7, 64, 1 + int32_t(rng() % 300)};
    const int32_t texW = widths[trial % 6], texH = 2 + int32_t(rng() % 40);
    texture.resize(size_t(texW) * size_t(texH));
    for (uint16_t& p : texture) p = qvref::RandomPixel(rng, is555());
    ViewRecord v;
    v.eye = 60 + int32_t(rng() % 600);
    const int32_t cameras[] = {int32_t(rng() % 200000) - 100000, std::numeric_limits<int32_t>::max() - int32_t(rng() % 5000),
                               std::numeric_limits<int32_t>::min() + int32_t(rng() % 5000), -int32_t(rng() % 40)};
    v.cameraX = cameras[rng() % 4];
    v.cameraDepth = int32_t(rng() % 200000) - 100000;
    v.cameraHeight = 20 + int32_t(rng() % 300);
    v.centreColumn = 40 + int32_t(rng() % 80);
    v.referenceRow = 50 + int32_t(rng() % 100);
    v.leftColumn = int32_t(rng() % 120) - 30;
    v.rightColumn = v.leftColumn + 1 + int32_t(rng() % 220);
    v.firstRow = int32_t(rng() % 50) - 5;
    v.endRow = 100 + int32_t(rng() % 60);
    v.texture = texture.data();
    v.textureWidth = texW;
    v.textureHeight = texH;
    return v;
  }

  // The ground's entry and a scene over it: copies, blends, glyphs and zoomed sprites (which
  // push their spans at once), with ripples and silhouettes (rows that are walked) now and then.
  std::vector<DrawCommand> Scene(uint32_t handle, bool walked) {
    static const uint32_t kGroundModes[] = {0,          0,          0,          0x30000000, 0x10000000,
                                            0x20000000, 0x40000000, 0x50000000, 0x60000000, 0x70000000,
                                            0x02000000, 0x04000000, 0x06000000, 0x00100000, kDrawSilhouette};
    std::vector<DrawCommand> cmds;
    DrawCommand g = Cmd(&none, 0, 0, int(rng() % 2), kDrawGround | kGroundModes[rng() % std::size(kGroundModes)]);
    g.aux = handle;
    g.colour = (uint32_t(rng() % 17) << 16) | qvref::RandomPixel(rng, false);
    if (g.flags & (kDrawLevel | kDrawFlag100000)) g.colour = rng() % 17;
    cmds.push_back(g);
    // A second ground over the first, now and then.
    if (rng() % 4 == 0) {
      g.plane = 2;
      cmds.push_back(g);
    }
    const int n = int(rng() % 30);
    for (int i = 0; i < n; ++i) {
      DrawCommand c = Cmd(shapes[rng() % shapes.size()].img(), int(rng() % (kGroundW + 40)) - 20,
                          int(rng() % (kGroundH + 40)) - 20, 1 + int(rng() % 5));
      switch (rng() % 6) {
        case 0:
          c.flags = kDrawLevel;
          c.colour = rng() % 17;
          break;
        case 1:
          c.flags = kDrawZoom;
          c.zoomX = rng() % 2 ? 0x10000 : 0xC000;
          c.zoomY = rng() % 2 ? 0x10000 : 0x14000;
          break;
        case 2:
          c.flags = kDrawGlyphAA;
          c.shape = sheet.asShape();
          c.aux = rng() % 4;
          c.colour = qvref::RandomPixel(rng, false);
          break;
        case 3:
          c.flags = 0x10000000;  // half tint
          c.colour = qvref::RandomPixel(rng, false);
          break;
        default:
          break;
      }
      cmds.push_back(c);
    }
    if (walked) {
      // A ripple and a silhouette over the ground's rows.
      DrawCommand r = Cmd(shapes[0].img(), int(rng() % kGroundW), 60 + int(rng() % 50), 3, 0x16000000);
      r.colour = (rng() << 24) | ((rng() & 0xFF) << 8) | (rng() % 12);
      cmds.push_back(r);
      DrawCommand s = Cmd(shapes[1].img(), int(rng() % kGroundW), 60 + int(rng() % 50), 4, kDrawSilhouette | kDrawLevel);
      s.shape2 = shapes[2].img();
      s.effect[0] = int(rng() % 17);
      s.colour = 16;
      cmds.push_back(s);
    }
    return cmds;
  }

  // Renders the scene one way; the lists and the pixels over `background`.
  void Render(const std::vector<DrawCommand>& cmds, Way way, Short shortOf, size_t amount, uint32_t fill,
              const std::vector<uint16_t>& background, std::vector<std::vector<SeenSpan>>* lists,
              std::vector<uint16_t>* pixels) {
    Gfx_ResetDrawList();
    Gfx_SetDrawListOption(fill);
    if (way == Way::kNoLog) g_draw.pushLogValid = false;
    for (DrawCommand c : cmds) Gfx_AddDrawCommand(&c);
    const size_t cap = g_draw.pushCap;
    uint8_t* const hardEnd = g_draw.spanHardEnd;
    if (way == Way::kPieces) g_draw.groundN = kGroundRecords;
    if (shortOf == Short::kRecords && way == Way::kRecords) g_draw.groundN = kGroundRecords - amount;
    if (shortOf == Short::kPieces && way == Way::kRecords) g_draw.groundPieceN = kGroundPieces - amount;
    const size_t piecesBefore = g_draw.groundPieceN;
    if (shortOf == Short::kLog) g_draw.pushCap = amount;
    if (shortOf == Short::kArea) g_draw.spanHardEnd = g_draw.spanStart + amount * sizeof(RowSpan);
    Gfx_RenderDrawListScreen();
    if (way == Way::kRecords && g_draw.groundN > 0) ++framesWithRecords;
    if (way == Way::kRecords && g_draw.groundPieceN > piecesBefore) ++framesWithKeptPieces;
    g_draw.pushCap = cap;
    g_draw.spanHardEnd = hardEnd;
    Surface out(kGroundW, kGroundH);
    out.px = background;
    out.Target();
    Gfx_RenderDrawListAlt();
    *pixels = out.px;
    *lists = SeenLists(kGroundH);
  }

  std::mt19937 rng;
  std::vector<qvref::ShapeBuf> shapes;
  qvref::GlyphSheet sheet;
  std::vector<uint16_t> texture;
  int framesWithRecords = 0;
  int framesWithKeptPieces = 0;
  const ShapeImage none{0, 0, 0, 0, 0, 0};  // the queue asks for a shape; the ground draws none
};

// Runs `trials` random frames with `shortOf` running out by a random amount from `amounts`.
void CheckFrames(GroundRows& t, int trials, Short shortOf, size_t amountLo, size_t amountHi) {
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    ViewRecord v = t.RandomView(trial);
    Gfx_BuildDepthTable(&v);
    const uint32_t handle = Gfx_RegisterViewRecord(&v);
    ASSERT_NE(handle, 0u);
    const std::vector<DrawCommand> cmds = t.Scene(handle, trial % 3 == 2);
    // Fills of one colour, the target's own pixels and one of two halves (its rows are walked).
    static const uint32_t kFills[] = {0, 0x87654321u, 0x12345678u, 0x5A5A5A5Au};
    const uint32_t fill = kFills[t.rng() % std::size(kFills)];
    const size_t amount = amountLo + t.rng() % (amountHi - amountLo + 1);
    // A clip of the screen's inside now and then (the entries take it when they are queued).
    if (trial % 4 == 3) {
      Gfx_SetClipRect(int(t.rng() % 40), int(t.rng() % 40), kGroundW - int(t.rng() % 40), kGroundH - int(t.rng() % 40));
    } else {
      Gfx_SetClipRect(0, 0, kGroundW, kGroundH);
    }
    std::vector<uint16_t> background(Surface(kGroundW, kGroundH).px.size());
    for (uint16_t& p : background) p = qvref::RandomPixel(t.rng, t.GetParam() != 0);
    std::vector<std::vector<SeenSpan>> lists[3];
    std::vector<uint16_t> pixels[3];
    const Way ways[3] = {Way::kRecords, Way::kPieces, Way::kNoLog};
    for (int w = 0; w < 3; ++w) t.Render(cmds, ways[w], shortOf, amount, fill, background, &lists[w], &pixels[w]);
    for (int w = 1; w < 3; ++w) {
      for (int y = 0; y < kGroundH; ++y) ASSERT_EQ(lists[0][size_t(y)], lists[w][size_t(y)]) << "way " << w << " row " << y;
      for (size_t i = 0; i < pixels[0].size(); ++i)
        ASSERT_EQ(pixels[0][i], pixels[w][i]) << "way " << w << " at " << i % size_t((kGroundW + 7) & ~7) << ","
                                              << i / size_t((kGroundW + 7) & ~7);
    }
    Gfx_UnregisterViewRecord(handle);
  }
  Gfx_SetClipRect(0, 0, kGroundW, kGroundH);
  // Most views show ground: their rows did go in as one entry each.
  EXPECT_GT(t.framesWithRecords, trials / 2);
  // and kept the pieces they were cut into, unless the room for them was made short.
  if (shortOf != Short::kPieces) {
    EXPECT_GT(t.framesWithKeptPieces, trials / 2);
  }
}

TEST_P(GroundRows, RowEntriesGiveThePiecesListsAndPixels) { CheckFrames(*this, 90, Short::kNothing, 0, 0); }

// The records run out partway: the rows after are pushed piece by piece, in order.
TEST_P(GroundRows, RowsPastTheRecordsArePushedPieceByPiece) { CheckFrames(*this, 30, Short::kRecords, 0, 40); }

// The room for the rows' pieces runs out partway: the rows after are cut again where they are
// read, the row that did not fit whole too.
TEST_P(GroundRows, RowsPastThePieceRoomAreCutAgain) { CheckFrames(*this, 30, Short::kPieces, 0, 40); }

// The log fills up partway (a row entry takes one entry where its pieces took one each): it is
// given up, what waits is linked, and the frame is resolved from the lists.
TEST_P(GroundRows, ALogFullPartwayLinksWhatWaited) { CheckFrames(*this, 30, Short::kLog, 1, 400); }

// The span area ends partway: every way stops cutting where the area ends, a row's pieces that
// fit made and the rest not.
TEST_P(GroundRows, TheSpanAreaEndsWhereItDid) { CheckFrames(*this, 30, Short::kArea, 1, 600); }

INSTANTIATE_TEST_SUITE_P(Formats, GroundRows, ::testing::Values(0, 1));

}  // namespace
