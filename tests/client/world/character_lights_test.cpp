// The lights the characters carry at night: the own character always, the other characters by
// the player's light option, simple characters when they are lit. A light is drawn straight into
// the light map, which otherwise holds the night's level everywhere.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/tables/magic_table.h"
#include "client/world/character_objects.h"
#include "client/world/server_switch.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "tests/client/world/own_soldiers.h"
#include "tests/client/world/world_character_fixture.h"
#include "engine/resource/shape_bank.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

using worldtest::kMonsterId;
using worldtest::kOwnId;
using worldtest::kSoldierId;

constexpr std::int32_t kNight = 5;

class CharacterLights : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    OpenScreen(4 << 20);
    if (HasFatalFailure()) return;
    Win_View_Update();
    // A light sprite as large as the game's, so that it reaches the screen wherever it falls.
    std::filesystem::create_directories(dir_.path() / "DATA");
    std::filesystem::create_directories(dir_.path() / "Shape");
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "Shape" / "light.shp").string(),
                                       shapewriter::EncodeShape(shapewriter::PatternPicture(256, 256, 1, false), {})));
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(),
                                       shapewriter::EncodeNameTable({"Shape\\light.shp"})));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
    Tbl_LoadLight();
    World_ResetServerSwitch();
    // On the screen, a little in front of the camera.
    x_ = Win_View_GetCameraX() + 100;
    y_ = Win_View_GetCameraY() + 300;
  }
  void TearDown() override {
    App_SetLightOption(0);
    Tbl_SetLightState(16, 16);
    Tbl_SetLightShape(-1);
    Shape_FreeBank();
    Gfx_FreeDrawList();
    World_ResetServerSwitch();
    *Msg_GetWorldEntryRecord() = ServerSwitchRecord{};
    WorldCharacters::TearDown();
  }
  // Whether one update of the object's process lit the light map: at night the map holds the
  // night's level everywhere until a light is drawn into it.
  static bool LitBy(SceneObject* o, std::int32_t level = kNight) {
    Tbl_SetLightState(level, level);
    Gfx_FillShadeMap(level);
    Gfx_ResetDrawList();  // a new frame
    const std::int32_t code = o->processCode & 0xFFFF;
    const std::int32_t flags = static_cast<std::int32_t>(o->stateFlags);
    if (code == 21) World_OwnCharacterProc(o, flags);
    else if (code == 22) World_OtherCharacterProc(o, flags);
    else if (code == 29) World_LitCharacterProc(o, flags);
    else World_SimpleCharacterProc(o, flags);
    Gfx_UpdateShadeMap(-1);  // the frame's lights go into the map
    for (std::int32_t row = 0; row < 768; ++row)
      if (Tbl_SampleLightMap(512, row, 4096, 0x10000) != level) return true;
    return false;
  }
  SceneObject* Character(std::int32_t id, std::uint16_t body, bool simple = false) {
    WorldCharacter r{};
    r.id = id;
    r.side = 2;
    r.x = x_;
    r.y = y_;
    SceneObject* o = simple ? World_CreateAppearingObject(x_, y_, id, body, &r)
                            : World_CreateCharacterObject(x_, y_, id, body, &r);
    EXPECT_NE(o, nullptr);
    if (o != nullptr && simple) o->processCode = 23;
    return o;
  }
  qvtest::TempDir dir_;
  std::int32_t x_ = 0, y_ = 0;
};

TEST_F(CharacterLights, TheOwnCharacterCarriesItsLight) {
  WorldCharacter& head = State_GetGameState()->own.head;
  head.id = kOwnId;
  head.x = x_;
  head.y = y_;
  SceneObject* own = Obj_Create(x_, y_, kCharacterObjectDefinition, 0);
  ASSERT_NE(own, nullptr);
  own->processCode = kOwnProcessCode;
  own->stateFlags |= kObjFirstFrame;
  LitBy(own);  // its first frame sets the game time, and with it the light level
  EXPECT_TRUE(LitBy(own));
  EXPECT_FALSE(LitBy(own, 16)) << "by day no light is drawn";
}

TEST_F(CharacterLights, TheLightOptionChoosesWhomItLights) {
  worldtest::GiveOwnSoldier(0, kSoldierId);
  SceneObject* player = Character(5000, 0);
  SceneObject* ownSoldier = Character(kSoldierId, 40);
  SceneObject* otherSoldier = Character(kSoldierId + 4, 40);
  SceneObject* talkNpc = Character(kMonsterId + 7, 40);
  ASSERT_EQ(World_IsTalkNpc(talkNpc), 1);
  struct Case {
    std::uint32_t option;
    bool player, ownSoldier, otherSoldier;
  } const cases[] = {{0, false, false, false},
                     {1, false, true, false},
                     {2, true, false, false},
                     {4, false, false, true},
                     {7, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    App_SetLightOption(c.option);
    EXPECT_EQ(LitBy(player), c.player);
    EXPECT_EQ(LitBy(ownSoldier), c.ownSoldier);
    EXPECT_EQ(LitBy(otherSoldier), c.otherSoldier);
    EXPECT_FALSE(LitBy(talkNpc)) << "talk NPCs carry none";
  }
}

TEST_F(CharacterLights, SimpleCharactersCarryALightWhenLit) {
  App_SetLightOption(7);
  SceneObject* plain = Character(kMonsterId, 40, true);
  EXPECT_FALSE(LitBy(plain));
  // An army's officer is lit.
  SceneObject* officer = Character(kMonsterId + 1, 40, true);
  WorldCharacter* r = World_GetCharacterInfo(officer);
  std::memcpy(reinterpret_cast<std::uint8_t*>(r) + 62, "army", 4);
  r->officerCode = 2;
  EXPECT_TRUE(LitBy(officer));
  // A lit-process character always is.
  SceneObject* lit = Character(kMonsterId + 2, 40, true);
  lit->processCode = 29;
  EXPECT_TRUE(LitBy(lit));
}

}  // namespace
