// The client's boot installs its answers to the engine's hooks: before it the engine answers as a
// game with no data, after it the engine asks the client.
#include <gtest/gtest.h>

#include "client/shell/boot.h"
#include "client/shell/engine_hooks.h"
#include "client/tables/magic_table.h"
#include "engine/image/image.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/game_hooks.h"
#include "engine/platform/errors.h"
#include "engine/sound/sound_hooks.h"
#include "tests/support/sample_game_dir.h"

namespace {

class EngineHooksBoot : public qvtest::SampleGameInProcess {
 protected:
  void SetUp() override {
    SampleGameInProcess::SetUp();
    // The engine's own defaults, as in a program without the client.
    Shape_SetScriptHooks(ShapeScriptHooks{});
    Shape_SetWorldHooks(CharacterWorldHooks{});
    Snd_SetHooks(SoundHooks{});
    Obj_SetClipboardReader(nullptr);
    Img_SetDataPathResolver(nullptr);
  }
  void TearDown() override {
    Tbl_SetLightState(16, 16);
    Plat_SetErrorCallback(nullptr);
    App_InstallEngineHooks();
    SampleGameInProcess::TearDown();
  }
};

TEST_F(EngineHooksBoot, TheEarlyBootHandsTheEngineTheClientsNightLight) {
  Tbl_SetLightState(8, 8);
  EXPECT_EQ(Shape_ScaleByLight(16), 16);  // the engine alone sees full light
  ASSERT_EQ(Boot_EarlyInit(), 1);
  EXPECT_EQ(Shape_ScaleByLight(16), 8);
}

}  // namespace
