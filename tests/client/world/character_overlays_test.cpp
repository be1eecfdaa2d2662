// Overlays over characters: the stall text and bubble splits, one bubble per speaker and its
// reach, the side-marker offsets and the target list mode's pace.

#include "client/world/character_overlays.h"

#include <vector>

#include "client/world/character_creation.h"
#include "client/world/hud_objects.h"
#include "client/world/presence_messages.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

// Adds nothing to WorldFixture. Tests that put characters into a world use it, while the text,
// offset and target list tests need no characters and use plain TEST.
class Overlays : public WorldFixture {};

TEST(OverlayTexts, StallLines) {
  struct Case {
    const char* name;
    std::string text, first, second;
  };
  // The first line holds 14 bytes, counted from 0 to 13. A pair starting at byte 12 just fits, but
  // one starting at byte 13 would need byte 14, so the whole pair moves down and the first line
  // ends after 13 bytes.
  const Case cases[] = {
      {"fourteen single bytes stay on one line", "abcdefghijklmn", "abcdefghijklmn", ""},
      {"a fifteenth starts the second line", "abcdefghijklmno", "abcdefghijklmn", "o"},
      {"a double-byte character at byte 13 moves down", "abcdefghijklm\xA4\xA4z", "abcdefghijklm", "\xA4\xA4z"},
      {"a double-byte character at byte 12 stays", "abcdefghijkl\xA4\xA4z", "abcdefghijkl\xA4\xA4", "z"},
  };
  for (const Case& k : cases) {
    std::string a, b;
    World_SplitStallText(k.text.c_str(), &a, &b);
    EXPECT_EQ(a, k.first) << k.name;
    EXPECT_EQ(b, k.second) << k.name;
  }
}

TEST(OverlayTexts, BubbleLinesNeverSplitACharacter) {
  // The 31 letters put the lead byte at index 31, the last place of a 32-byte line, so the pair
  // would straddle the break and the line has to end one byte short.
  std::string text(31, 'a');
  text += "\xA4\xA4";
  text += "bc";
  std::string a, b;
  World_SplitBubbleText(text.c_str(), &a, &b);
  EXPECT_EQ(a, std::string(31, 'a'));
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // \xA4 escape.
  EXPECT_EQ(b, "\xA4\xA4" "bc");
  // Of 100 bytes, 64 fill the two lines and the other 36 are dropped. The strings still hold the
  // previous result, so the sizes also show that the call replaces their contents.
  World_SplitBubbleText(std::string(100, 'x').c_str(), &a, &b);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(b.size(), 32u) << "at most two lines";
}

TEST(OverlayTexts, MarkerOffsets) {
  struct Case {
    std::int32_t kind, side, offset;
  };
  for (const Case k : {Case{1, 1, 10}, Case{1, 2, 0}, Case{2, 1, 5}, Case{2, 0, 0}, Case{3, 1, 10}, Case{3, 2, 5},
                       Case{4, 1, 0}})
    EXPECT_EQ(World_StageMarkerOffset(k.kind, k.side), k.offset) << k.kind << "/" << k.side;
}

TEST_F(Overlays, BubbleReachAndReplacement) {
  // The reach is uneven: this speaker stands at y 2560 - 641 = 1919 and gets no bubble, while the
  // one at 4560 does.
  SceneObject* far = Enter(Record(kMonster, 40 * 64, 40 * 64 - 641));
  SceneObject* below = Enter(Record(kMonster + 1, 40 * 64, 40 * 64 + 2000));
  ASSERT_NE(far, nullptr);
  ASSERT_NE(below, nullptr);
  World_ShowSpeechBubble(far, "hello");
  EXPECT_EQ(World_GetSpeechBubble(far), nullptr) << "641 pixels above the player: no bubble";
  World_ShowSpeechBubble(below, "first");
  SceneObject* first = World_GetSpeechBubble(below);
  ASSERT_NE(first, nullptr) << "2000 pixels below still gets one";
  World_ShowSpeechBubble(below, "second");
  SceneObject* second = World_GetSpeechBubble(below);
  ASSERT_NE(second, nullptr);
  // Bubbles are recognised by sharing the second one's callback. The whole pool is counted, so a
  // first bubble left alive would make this 2.
  std::int32_t live = 0;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    if (o != nullptr && (o->stateFlags & kObjLive) && o->callback == second->callback) ++live;
  }
  EXPECT_EQ(live, 1) << "two lines of one speaker leave one bubble";
}

// The dizzy effect rides above its character while it stays dizzy: one at a time, gone (and the
// character free for another) once the dizziness ends or the character is gone.
TEST_F(Overlays, DizzyEffectLastsWhileDizzy) {
  SceneObject* dizzy = Enter(Record(kMonster, 40 * 64, 40 * 64));
  ASSERT_NE(dizzy, nullptr);
  WorldCharacter* info = World_GetCharacterInfo(dizzy);
  ASSERT_NE(info, nullptr);
  // Scans the pool afresh on each call, matching objects whose first data word holds the
  // character's handle. The character itself is excluded, and a callback is required because the
  // test calls it directly.
  const auto effects = [&] {
    std::vector<SceneObject*> out;
    for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
      SceneObject* o = Obj_GetSlot(i);
      if (o != nullptr && (o->stateFlags & kObjLive) && o->data[0] == static_cast<std::int32_t>(Hud_GetHandle(dizzy)) &&
          o != dizzy && o->callback != nullptr && o->data[6] == 36)
        out.push_back(o);
    }
    return out;
  };
  World_AttachEffect(dizzy, 7, 1, 35);
  EXPECT_TRUE(effects().empty()) << "only the looping kind attaches";
  info->stateFlags |= char_flags::kDizzy;
  World_AttachEffect(dizzy, 7, 3, 35);
  World_AttachEffect(dizzy, 7, 3, 35);
  ASSERT_EQ(effects().size(), 1u) << "one effect at a time";
  SceneObject* effect = effects()[0];
  // Calling the callback by hand stands in for a frame; it looks at the character's dizzy flag to
  // decide whether the effect lives on.
  effect->callback(effect, 0);
  EXPECT_EQ(effects().size(), 1u) << "still dizzy";
  info->stateFlags &= ~char_flags::kDizzy;
  effect->callback(effect, 0);
  EXPECT_TRUE(effects().empty()) << "the dizziness is over";
  info->stateFlags |= char_flags::kDizzy;
  // This attaches only if the ended effect also released the character; otherwise the
  // one-at-a-time rule would refuse it.
  World_AttachEffect(dizzy, 7, 3, 35);
  EXPECT_EQ(effects().size(), 1u) << "a new dizziness shows again";
}

TEST(TargetList, ModeChangesAtMostEvery600ms) {
  // The mode outlives a single test, so expectations are relative to the starting value and wrap
  // at three: from 2 it goes to 0, then 1.
  const std::int32_t start = Hud_GetTargetListMode();
  EXPECT_EQ(Hud_StepTargetListMode(), 1);
  EXPECT_EQ(Hud_StepTargetListMode(), 0) << "a second press within 600 ms";
  EXPECT_EQ(Hud_GetTargetListMode(), (start + 1) % 3);
  // Moves the headless clock just past the 600 ms limit, so the test needs no real waiting.
  os::headless::Advance(601);
  EXPECT_EQ(Hud_StepTargetListMode(), 1);
  EXPECT_EQ(Hud_GetTargetListMode(), (start + 2) % 3);
}

}  // namespace
