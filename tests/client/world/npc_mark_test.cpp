// The mark over a talk NPC that the pointer flags: one of the four frames of the mark sprite,
// above the NPC's plate; characters that are no talk NPCs get none.

#include <gtest/gtest.h>

#include "client/world/character_objects.h"
#include "client/world/character_overhead.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_names.h"
#include "tests/client/world/world_character_fixture.h"
#include "tests/support/pattern_shapes.h"

namespace {

class NpcMark : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    OpenScreen(1 << 20);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(qvtest::OpenPatternShapeBank(
        dir_, {"Shape\\Menu\\Sys\\NpcMark01_01.SHP", "Shape\\Menu\\Sys\\NpcMark01_02.SHP",
               "Shape\\Menu\\Sys\\NpcMark01_03.SHP", "Shape\\Menu\\Sys\\NpcMark01_04.SHP"}));
  }
  void TearDown() override {
    Shape_FreeBank();
    Gfx_FreeDrawList();
    WorldCharacters::TearDown();
  }
  // Whether the overhead of the character drew a frame of the mark.
  static bool Marked(SceneObject* o) {
    Gfx_ResetDrawList();
    o->stateFlags &= ~char_objects::kHiddenThisFrame;  // in view this frame
    World_DrawOverhead(o);
    const ShapeId first = Shape_LookupName(overhead::kNpcMarkShape);
    for (const DrawListEntry* e : qvtest::PlaneEntries(overhead::kPlane))
      for (ShapeId f = first; f < first + 4; ++f)
        if (e->shape == Shape_Get(f, 0)) return true;
    return false;
  }
  SceneObject* Flagged(std::int32_t id, std::uint16_t body) {
    WorldCharacter r{};
    r.id = id;
    r.x = 300;
    r.y = 400;
    r.kind = 6;  // kind 6 is always flagged for its plate
    return World_CreateCharacterObject(r.x, r.y, id, body, &r);
  }
  qvtest::TempDir dir_;
};

TEST_F(NpcMark, AFlaggedTalkNpcGetsTheMarkOthersNone) {
  SceneObject* npc = Flagged(worldtest::kMonsterId + 7, 40);
  ASSERT_NE(npc, nullptr);
  ASSERT_EQ(World_IsTalkNpc(npc), 1);
  EXPECT_TRUE(Marked(npc));
  SceneObject* player = Flagged(5000, 0);
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(Marked(player));
}

}  // namespace
