// The stage picture in the world view: its floor goes out as one ground entry on the object's
// plane, shaded by the light map at night and plain by day.

#include <gtest/gtest.h>

#include <vector>

#include "client/tables/magic_table.h"
#include "client/world/level_pictures.h"
#include "client/world/world_camera.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/scene_object.h"

namespace {

class StagePictureFloor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
    ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
    Win_View_Reset();
    Win_View_SetBackdrop(floor_.data(), 64, 64);
  }
  void TearDown() override {
    Win_View_SetBackdrop(nullptr, 1, 1);
    Win_View_Reset();
    Tbl_SetLightState(16, 16);
    Gfx_FreeDrawList();
  }
  std::vector<std::uint16_t> floor_ = std::vector<std::uint16_t>(64 * 64, 0x1234);
};

TEST_F(StagePictureFloor, TheFloorIsLitByTheLightMapAtNight) {
  SceneObject picture{};
  picture.plane = 3;
  picture.data[8] = 1;  // the view shows the picture
  struct Case {
    const char* name;
    std::int32_t level;
    std::uint32_t flags;
  };
  for (const Case& c : {Case{"day", 16, 0x4000u}, Case{"night", 5, 0x10C000u}}) {
    Tbl_SetLightState(c.level, c.level);
    Gfx_ResetDrawList();
    World_StagePictureProc(&picture, -1);
    const DrawListEntry* e = Gfx_GetPlaneHead(3);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->flags, c.flags) << c.name;
    EXPECT_NE(e->aux, 0u) << c.name << ": the entry names the view";
  }
}

}  // namespace
