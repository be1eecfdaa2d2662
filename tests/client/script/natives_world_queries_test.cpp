// Natives that read the world's answers: the stage entry (241), the constant (354), the
// player's level (363) and a character's action sounds (306).

#include <gtest/gtest.h>

#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/world/scene_runner.h"
#include "client/world/script_queries.h"
#include "engine/sound/sound.h"
#include "tests/client/script/native_fixture.h"
#include "tests/support/test_env.h"

namespace {

using namespace nativetest;

class NativesWorldQueries : public NativeTest {
 protected:
  void TearDown() override {
    Snd_Shutdown();
    State_FreeAllForTest();
    World_ResetRunnerForTest();
    NativeTest::TearDown();
  }
  qvtest::TempDir dir_;
};

TEST_F(NativesWorldQueries, EntryConstantAndLevel) {
  EXPECT_EQ(Int(354), 1);
  EXPECT_EQ(Int(363), 0);  // no game state yet
  World_GetSceneState().currentLevel = 502;
  EXPECT_EQ(Int(241), 502);
  Tbl_LoadPlayersTable(nullptr);
  State_GetGameState()->own.level = 87;
  EXPECT_EQ(Int(363), 87);
}

TEST_F(NativesWorldQueries, CharacterSoundsComeFromTheRecordsEffects) {
  Snd_LoadEffectList((dir_.str() + "/").c_str(), "");
  for (const char* name : {"STEP.WAV", "SWING.WAV", "CLANG.WAV", "OUCH.WAV", "FALL.WAV"})
    ASSERT_EQ(Snd_AddEffectName("", "", name), 0);
  CharacterRecord c;
  c.code = 40;
  c.sfxMove = 1;  // effect numbers count from 1
  c.sfxAttack = 2;
  c.sfxHit = 3;
  c.sfxHurt = 4;
  c.sfxDead = 5;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  WorldCharacter monster{};
  monster.bodyCode = 40;
  const ObjectHandle h = HandleOf(MakeCharacter(&monster));
  struct Case {
    std::int32_t kind;
    const char* sound;
  };
  // The kinds of the combat sounds: hurt, death, attack, miss.
  for (const Case& k : {Case{0, "OUCH.WAV"}, Case{1, "FALL.WAV"}, Case{2, "SWING.WAV"}, Case{3, "CLANG.WAV"},
                        Case{4, "OUCH.WAV"}})  // the native keeps the kind to 0..3
    EXPECT_EQ(Text(306, {h, k.kind}), k.sound) << k.kind;
  // An officer, a record without a body, a body without effects and a plain object have none.
  WorldCharacter officer = monster;
  officer.officerCode = 3;
  WorldCharacter bodiless{};
  WorldCharacter unknown{};
  unknown.bodyCode = 41;
  // A code without a record of its own (above the table's 15000) borrows the one 10000 below.
  c.code = 5040;
  ASSERT_TRUE(Tbl_PutCharacterRecord(c));
  WorldCharacter variant{};
  variant.bodyCode = 15040;
  EXPECT_EQ(Text(306, {HandleOf(MakeCharacter(&variant)), 1}), "FALL.WAV");
  for (WorldCharacter* r : {&officer, &bodiless, &unknown}) EXPECT_EQ(Text(306, {HandleOf(MakeCharacter(r)), 0}), "");
  EXPECT_EQ(Text(306, {HandleOf(Make()), 0}), "");
  EXPECT_EQ(World_GetCharacterSound(Make(kCharacter), -1), nullptr);
}

}  // namespace
