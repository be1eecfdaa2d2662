// A target given a mark that follows on from the last render keeps the rows of plain ground it
// showed: they are painted again only where something stood on them, from the ground image once
// the ground stays put. Every frame of a run in which sprites move, the camera moves, the clip
// changes, the texture is written and the target is written behind the renderer's back must
// come out as a render into a fresh target does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/ground_projection.h"
#include "tests/engine/draw/draw_fixture.h"

namespace ground_kept_frames {

constexpr int kW = 320, kH = 240;
constexpr uint16_t kPoison = 0xF81F;

struct Scene {
  std::vector<uint16_t> texture;
  ViewRecord view;
  uint32_t handle = 0;
  qvref::ShapeBuf box = drawtest::Solid(24, 30, 0x07E0, 12, 30);
  qvref::ShapeBuf wide = drawtest::Solid(40, 8, 0x001F);
  const ShapeImage noShape{0, 0, 0, 0, 0, 0};

  Scene() {
    std::mt19937 rng(4242);
    texture.resize(size_t(128) * 96);
    for (uint16_t& p : texture) p = uint16_t(rng());
    view = drawtest::WideGroundView(kW, kH - 4, texture.data(), 128, 96);
    Gfx_BuildDepthTable(&view);
    handle = Gfx_RegisterViewRecord(&view);
  }

  // The frame's list: the ground on plane 0, then the sprites (one of them zoomed) and a bar.
  void Queue(const std::vector<std::pair<int, int>>& standing) {
    Gfx_ResetDrawList();
    DrawCommand ground;
    ground.flags = kDrawGround;
    ground.plane = 0;
    ground.clipX2 = kW;
    ground.clipY2 = kH;
    ground.shape = &noShape;
    ground.aux = handle;
    ASSERT_NE(Gfx_AddDrawCommand(&ground), nullptr);
    for (size_t i = 0; i < standing.size(); ++i) {
      DrawCommand c = drawtest::Cmd(box.img(), standing[i].first, standing[i].second, 1);
      if (i % 3 == 2) {
        c.flags |= kDrawZoom;
        c.zoomX = c.zoomY = 0x18000;
      }
      ASSERT_NE(Gfx_AddDrawCommand(&c), nullptr);
    }
    DrawCommand bar = drawtest::Cmd(wide.img(), 10 + int(standing.size()) * 7, 60, 2);
    ASSERT_NE(Gfx_AddDrawCommand(&bar), nullptr);
  }
};

class GroundKeptFrames : public testing::Test {
 protected:
  void SetUp() override { drawtest::StartDrawList(0, kW, kH, 8 << 20); }
  void TearDown() override { drawtest::StopDrawList(); }

  // Renders the queued list into the kept target with `mark`, and into a fresh one.
  void Render(uint64_t mark) {
    Gfx_RenderDrawListScreen();
    kept.Target();
    Gfx_SetRenderTargetMark(mark);
    Gfx_RenderDrawListAlt();
    drawtest::Surface fresh(kW, kH, 0x1234);
    fresh.Target();
    Gfx_RenderDrawListAlt();
    // Outside the clip a target keeps what it held.
    int clip[4];
    Gfx_GetClipRect(clip);
    for (int y = std::max(clip[1], 0); y < std::min(clip[3], kH); ++y)
      for (int x = std::max(clip[0], 0); x < std::min(clip[2], kW); ++x)
        ASSERT_EQ(kept.at(x, y), fresh.at(x, y)) << "x " << x << " y " << y;
  }

  drawtest::Surface kept{kW, kH, 0x5555};
};

TEST_F(GroundKeptFrames, EveryFrameMatchesAFreshRender) {
  Scene scene;
  ASSERT_NE(scene.handle, 0u);
  std::mt19937 rng(99);
  uint64_t mark = 1;
  for (int frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    std::vector<std::pair<int, int>> standing;
    const int count = 3 + int(rng() % 6);
    for (int i = 0; i < count; ++i) standing.push_back({int(rng() % (kW + 40)) - 20, 40 + int(rng() % (kH - 20))});
    switch (frame < 6 ? 0 : rng() % 8) {
      case 1:  // the camera moves: every ground row changes
        scene.view.cameraX += int32_t(rng() % 40) - 20;
        break;
      case 2:  // the texture is written where it lies
        scene.texture[rng() % scene.texture.size()] ^= 0xFFFF;
        scene.texture[size_t(rng() % 96) * 128] ^= 0x0F0F;
        Gfx_NoteTexturePixelsWritten();
        break;
      case 3:  // something else wrote the target and locked it once more
        kept.px[size_t(rng() % kH) * kept.pitch + rng() % kW] = kPoison;
        ++mark;
        break;
      case 4:  // a narrower clip for a frame
        Gfx_SetClipRect(8, 4, kW - 16, kH - 2);
        break;
      case 5:
        Gfx_SetClipRect(0, 0, kW, kH);
        break;
      default:
        break;
    }
    ASSERT_NO_FATAL_FAILURE(scene.Queue(standing));
    ASSERT_NO_FATAL_FAILURE(Render(mark++));
  }
}

TEST_F(GroundKeptFrames, OnlyWhatStoodOnTheGroundIsPaintedAgain) {
  Scene scene;
  ASSERT_NE(scene.handle, 0u);
  scene.Queue({{100, 120}});
  ASSERT_NO_FATAL_FAILURE(Render(7));
  // Far from the sprite, a ground pixel the renderer would not paint again: it relies on the
  // target holding it from the last frame, which only a mark that follows on vouches for.
  const size_t far = size_t(200) * kept.pitch + 280;
  kept.px[far] = kPoison;
  scene.Queue({{60, 100}});
  Gfx_RenderDrawListScreen();
  kept.Target();
  Gfx_SetRenderTargetMark(8);
  Gfx_RenderDrawListAlt();
  EXPECT_EQ(kept.px[far], kPoison);
  // The sprite's old place shows the ground again: a fresh render gives the same there.
  drawtest::Surface fresh(kW, kH, 0x1234);
  fresh.Target();
  Gfx_RenderDrawListAlt();
  for (int y = 90; y < 125; ++y)
    for (int x = 80; x < 120; ++x) ASSERT_EQ(kept.at(x, y), fresh.at(x, y)) << "x " << x << " y " << y;
  // A mark that skips one (another lock between) paints every row again.
  scene.Queue({{60, 100}});
  ASSERT_NO_FATAL_FAILURE(Render(10));
  // So does a target set without a mark, and the next marked render after it.
  kept.px[far] = kPoison;
  Gfx_RenderDrawListScreen();
  kept.Target();
  Gfx_RenderDrawListAlt();
  EXPECT_NE(kept.px[far], kPoison);
  kept.px[far] = kPoison;
  ASSERT_NO_FATAL_FAILURE(Render(11));
}

}  // namespace ground_kept_frames
