// The queued list spanned again without some of its entries renders as a list that never held
// them, over the ground, the sprites and a zoomed one alike; spanned again with none left out it
// renders the frame as shown, so a check that renders a frame without one entry leaves the frame's
// own render as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_state.h"
#include "engine/draw/ground_projection.h"
#include "tests/engine/draw/draw_fixture.h"

namespace respan_draw_list {

constexpr int kW = 320, kH = 240;

struct Frame {
  std::vector<uint16_t> texture;
  ViewRecord view;
  uint32_t handle = 0;
  qvref::ShapeBuf box = drawtest::Solid(24, 30, 0x07E0, 12, 30);
  qvref::ShapeBuf bar = drawtest::Solid(60, 8, 0x001F);
  const ShapeImage noShape{0, 0, 0, 0, 0, 0};

  Frame() {
    std::mt19937 rng(77);
    texture.resize(size_t(128) * 96);
    for (uint16_t& p : texture) p = uint16_t(rng());
    view = drawtest::WideGroundView(kW, kH - 4, texture.data(), 128, 96);
    Gfx_BuildDepthTable(&view);
    handle = Gfx_RegisterViewRecord(&view);
  }

  // The ground, six sprites (every third zoomed) and a bar across them; entry `left` (-1 none)
  // is not queued. The queued entries in order.
  std::vector<const DrawListEntry*> Queue(int left) {
    std::vector<const DrawListEntry*> queued;
    Gfx_ResetDrawList();
    DrawCommand ground;
    ground.flags = kDrawGround;
    ground.plane = 0;
    ground.clipX2 = kW;
    ground.clipY2 = kH;
    ground.shape = &noShape;
    ground.aux = handle;
    queued.push_back(Gfx_AddDrawCommand(&ground));
    for (int i = 0; i < 6; ++i) {
      DrawCommand c = drawtest::Cmd(box.img(), 40 + i * 40, 90 + (i % 2) * 30, 1);
      if (i % 3 == 2) {
        c.flags |= kDrawZoom;
        c.zoomX = c.zoomY = 0x18000;
      }
      if (i + 1 != left) queued.push_back(Gfx_AddDrawCommand(&c));
    }
    DrawCommand across = drawtest::Cmd(bar.img(), 70, 80, 2);
    if (left != 7) queued.push_back(Gfx_AddDrawCommand(&across));
    return queued;
  }
};

class RespanDrawList : public testing::Test {
 protected:
  void SetUp() override { drawtest::StartDrawList(0, kW, kH, 8 << 20); }
  void TearDown() override { drawtest::StopDrawList(); }

  static std::vector<uint16_t> Render() {
    drawtest::Surface s(kW, kH, 0x1234);
    s.Target();
    Gfx_RenderDrawListAlt();
    std::vector<uint16_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(s.at(x, y));
    return out;
  }

  static bool Skip(const DrawListEntry* e, void* context) {
    return static_cast<const std::set<const DrawListEntry*>*>(context)->count(e) != 0;
  }
};

TEST_F(RespanDrawList, WithoutAnEntryAsIfNeverQueuedAndWithNoneAsShown) {
  Frame frame;
  ASSERT_NE(frame.handle, 0u);
  for (int left = 1; left <= 7; ++left) {
    SCOPED_TRACE(testing::Message() << "entry " << left);
    frame.Queue(left);
    Gfx_RenderDrawListScreen();
    const std::vector<uint16_t> never = Render();

    const std::vector<const DrawListEntry*> queued = frame.Queue(-1);
    Gfx_RenderDrawListScreen();
    const std::vector<uint16_t> shown = Render();
    ASSERT_NE(shown, never);  // the entry shows in the frame

    const std::set<const DrawListEntry*> skip{queued[static_cast<size_t>(left)]};
    Gfx_RespanDrawList(&Skip, const_cast<std::set<const DrawListEntry*>*>(&skip));
    EXPECT_EQ(Render(), never);
    Gfx_RespanDrawList(nullptr, nullptr);
    EXPECT_EQ(Render(), shown);
  }
}

}  // namespace respan_draw_list
