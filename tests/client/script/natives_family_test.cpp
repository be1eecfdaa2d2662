// Case tables per family of natives against fixture objects: geometry and packed values,
// objects and frames, script objects, drawing and labels, characters and damage numbers,
// client state and scripts.

#include <algorithm>
#include <filesystem>

#include "client/script/native_services.h"
#include "client/tables/magic_table.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/text_labels.h"
#include "client/world/world_camera.h"
#include "client/world/world_effects.h"
#include "engine/objects/object_pool.h"
#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_bank.h"
#include "engine/sound/sound.h"
#include "engine/resource/shape_names.h"
#include "tests/client/script/native_fixture.h"
#include "tests/client/world/own_soldiers.h"
#include "tests/support/test_env.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

using namespace nativetest;

struct Row {
  const char* what;
  std::int32_t number;
  // 64 bits wide so that negative numbers and words such as 0xFFFFFFFF can stand in one table;
  // both are cut to 32 bits when passed.
  std::vector<std::int64_t> args;
  std::int64_t expected;
};

// Takes the arguments from a vector, which the initializer-list helper of the fixture cannot do.
// It sets number words only, so natives that need a text go through the fixture's helpers.
NativeResult CallWords(std::int32_t number, const std::vector<std::int64_t>& args) {
  NativeArgs a;
  for (std::int64_t v : args) a.arg[a.count++].value = static_cast<std::uint32_t>(v);
  return Script_GetNative(number)(a);
}

void RunRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // Both sides are compared as 32-bit words, so an expected -0x30000 matches the same bits in
    // the unsigned result.
    EXPECT_EQ(CallWords(r.number, r.args).word, static_cast<std::uint32_t>(r.expected)) << r.what;
  }
}

// ---- geometry, fixed point and packed values ----

using GeometryNatives = NativeTest;

// Directions run from 0 to 255 for a full turn, with 0 along +x and 64 along +y; fractions are
// 16.16 fixed point, so 0x10000 is 1. Direction codes are sectors of 32 with the upper edge
// included: 17 to 48 give 2, 49 gives 3. The last sector does not wrap: 250 answers 8, not 1.
TEST_F(GeometryNatives, CaseTable) {
  // Edges are part of the shapes: 3, 4 lies in a circle of radius 5 (9 + 16 = 25) and in a diamond
  // of size 7 (3 + 4). The packed word is 1 * 2048 + 2 * 64 + 3 = 2179. The polar length 0x5000000
  // is 1280 in fixed point. 0x10000 * 0x10001 is 0x100010000, of which the low 32 bits remain.
  // Division by zero answers 0 instead of trapping.
  RunRows({
      {"cos 0", 1, {0}, 0x10000},
      {"cos only the low byte", 1, {256}, 0x10000},
      {"sin 64", 2, {64}, 0x10000},
      {"direction code 250", 81, {250}, 8},
      {"direction code 16", 81, {16}, 1},
      {"direction code 17", 81, {17}, 2},
      {"direction code 48", 81, {48}, 2},
      {"direction code 49", 81, {49}, 3},
      {"direction code 208", 81, {208}, 7},
      {"direction code 209", 81, {209}, 8},
      {"direction code low byte", 81, {0x111}, 2},
      {"direction to +x", 82, {0, 0, 10, 0}, 0},
      {"direction to +y", 82, {0, 0, 0, 10}, 64},
      {"direction to -x", 82, {0, 0, -10, 0}, 128},
      {"direction to -y", 82, {0, 0, 0, -10}, 192},
      {"mirror vertical", 83, {10}, 246},
      {"mirror horizontal", 84, {10}, 118},
      {"in circle", 85, {0, 0, 3, 4, 5}, 1},
      {"outside circle", 85, {0, 0, 3, 4, 4}, 0},
      {"in diamond", 86, {0, 0, 3, 4, 7}, 1},
      {"outside diamond", 86, {0, 0, 3, 4, 6}, 0},
      {"distance", 88, {0, 0, 3, 4}, 5},
      {"add capped", 89, {5, 6, 10}, 10},
      {"add under cap", 89, {5, 4, 10}, 9},
      {"sub floored", 90, {5, 6, 0}, 0},
      {"compare less", 92, {3, 99, 7}, 1},
      {"compare greater", 92, {7, 99, 3}, 5},
      {"compare equal", 92, {5, 99, 5}, 0},
      {"pack word", 93, {1, 2, 3}, 2179},
      {"rgb white", 94, {255, 255, 255}, 65535},
      {"rgb red", 94, {255, 0, 0}, 0xF800},
      {"fixed multiply", 75, {0x18000, 0x20000}, 0x30000},
      {"fixed multiply negative", 75, {-0x18000, 0x20000}, -0x30000},
      {"fixed divide", 76, {0x30000, 0x20000}, 0x18000},
      {"fixed divide by zero", 76, {0x30000, 0}, 0},
      {"float to fixed 1.5", 78, {0x3FC00000}, 0x18000},
      {"distance 3D", 69, {0, 0, 0, 3, 4, 12}, 13},
      {"polar x of direction 64", 70, {64, 0x5000000}, 0},
      {"polar y of direction 64", 71, {64, 0x5000000}, 1280},
      {"unsigned divide", 375, {0xFFFFFFFF, 2}, 0x7FFFFFFF},
      {"unsigned divide by zero", 375, {5, 0}, 0},
      {"unsigned modulo", 376, {0xFFFFFFFF, 10}, 5},
      {"unsigned modulo by zero", 376, {5, 0}, 0},
      {"multiply low bits", 377, {0x10000, 0x10001}, 0x10000},
      {"always one", 354, {}, 1},
      {"reserved 143", 143, {}, 0},
      {"reserved 397", 397, {}, 0},
      {"boot table row out of range", 359, {41, 1}, 0},
      {"boot table column out of range", 359, {0, 26}, 0},
  });
}

TEST_F(GeometryNatives, FixedToFloatAndTexts) {
  // The answer comes back through the float member of the result, so the integer helper cannot be
  // used here.
  EXPECT_EQ(Call(79, {0x18000}).real, 1.5f);
  EXPECT_EQ(Int(378, {"abc"}), 3);
  EXPECT_EQ(Text(395, {"abc", 0}), "900150983cd24fb0d6963f7d28e17f72");
  // The arguments are the value, the base, the width and the fill character. With a fill of 0, as
  // in the flag cases below, the text is not padded up to its width.
  EXPECT_EQ(Text(80, {1234, 10, 6, ' '}), "  1234");
  // The width word's flags: thousands separators and the plus sign.
  EXPECT_EQ(Text(80, {1234567, 10, 0x40000010, 0}), "1,234,567");
  EXPECT_EQ(Text(80, {5, 10, 0x80000009, 0}), "+5");
  // A width past the shared buffer is held to 64 characters, the flags kept.
  EXPECT_EQ(Text(80, {7, 10, 0x8000FFFF, '0'}), std::string(62, '0') + "+7");
}

// Each polar native answers from its own arguments, whatever was asked before it.
TEST_F(GeometryNatives, PolarNativesAnswerTheirOwnArguments) {
  EXPECT_EQ(Int(71, {64, 0x5000000}), 1280);
  EXPECT_EQ(Int(71, {0, 0x5000000}), 0);
  EXPECT_EQ(Int(70, {0, 0x5000000}), 1280);
  // Repeats the first question after answers of 0 and 1280, so a result kept from an earlier call
  // would show.
  EXPECT_EQ(Int(71, {64, 0x5000000}), 1280);
  EXPECT_EQ(Int(66, {0, 100, 0}), 100);
  // The third argument is the elevation: at 64 the whole length of 100 goes into the height, while
  // 66 and 67 with elevation 0 put it into x and y.
  EXPECT_EQ(Int(68, {0, 100, 64}), 100);
  EXPECT_EQ(Int(66, {0, 100, 0}), 100);
  EXPECT_EQ(Int(67, {64, 100, 0}), 100);
}

// ---- objects, frames and links ----

using ObjectNatives = NativeTest;

TEST_F(ObjectNatives, MagicCastActComesFromTheTable) {
  MagicRecord cast{};
  cast.code = 12;
  cast.castAct = 7;
  ASSERT_TRUE(Tbl_PutMagicRecord(cast));
  EXPECT_EQ(Int(301, {12}), 7);
  EXPECT_EQ(Int(301, {13}), 0) << "an unknown code";
  // Besides testing the empty table, this keeps the record from later tests, since the fixture's
  // tear-down does not clear the magic table.
  Tbl_ClearMagicTable();
  EXPECT_EQ(Int(301, {12}), 0) << "no table";
}

TEST_F(ObjectNatives, FieldsByHandle) {
  SceneObject* o = Make();
  SceneObject* other = Make();
  const ObjectHandle h = HandleOf(o);
  // The position natives add the orbit offset to the base: 100 + 5 = 105 and 200 - 5 = 195. The
  // two delay values differ because they share one word, the counter in the low half and the
  // reload in the high half.
  o->baseX = 100;
  o->baseY = 200;
  o->orbitOffsetX = 5;
  o->orbitOffsetY = -5;
  o->baseHeight = 30;
  o->delayCounter = 3;
  o->delayReload = 7;
  o->firstShapeId = 40;
  o->frameCount = 6;
  o->currentZoomX = 0x8000;
  RunRows({
      {"object x", 37, {h}, 105},
      {"object y", 38, {h}, 195},
      {"height", 39, {h}, 30},
      {"scale x", 41, {h}, 0x8000},
      {"frame delay", 111, {h}, 3 | 7 << 16},
      {"frame count", 110, {h}, 6},
      {"handle of itself", 100, {h}, h},
  });
  // A negative frame is held to the first one, so the shape stays 40.
  Int(112, {h, -2});
  EXPECT_EQ(o->shapeId, 40);
  o->stateFlags |= 0x200;
  // Goes to the last frame, 40 + 6 - 1 = 45, and drops the 0x200 state bit set just before.
  Int(113, {h});
  EXPECT_EQ(o->shapeId, 45);
  EXPECT_EQ(o->stateFlags & 0x200, 0u);
  Int(172, {h, -5});
  EXPECT_EQ(o->plane, 0);
  // The number is stored with 0xB000 added and the 0x2000 state bit says it is in use; -1 takes
  // that bit away again.
  Int(207, {h, 3});
  EXPECT_EQ(o->aux, 0xB003u);
  EXPECT_NE(o->stateFlags & 0x2000, 0u);
  Int(207, {h, -1});
  EXPECT_EQ(o->stateFlags & 0x2000, 0u);
  Int(102, {h, 1, 2, 3, 4});
  EXPECT_EQ(o->clipX2, 3);
  EXPECT_NE(o->flags & kDrawOwnClip, 0u);
  // An all-zero rectangle means no clip of its own, so the draw flag goes off rather than clipping
  // everything away.
  Int(102, {h, 0, 0, 0, 0});
  EXPECT_EQ(o->flags & kDrawOwnClip, 0u);
  // The destination handle comes first. The base is copied, not the shown position: x becomes 100
  // and not 105.
  Int(36, {HandleOf(other), h});
  EXPECT_EQ(other->baseX, 100);
  EXPECT_EQ(other->baseHeight, 30);
  Int(178, {h, HandleOf(other)});
  EXPECT_EQ(Int(177, {h}), static_cast<std::int32_t>(HandleOf(other)));
  Int(178, {h, Stale()});
  EXPECT_EQ(o->next, nullptr) << "a stale next handle stores none";
}

TEST_F(ObjectNatives, DataWordsRefuseIndexesOutsideTheRecord) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  Int(176, {h, 0, 77});
  // Word 0 is the hit points and the data array follows it, so index 15 lands in data[14] and 16
  // is the first index outside.
  Int(176, {h, 15, 88});
  EXPECT_EQ(o->hitPoints, 77);
  EXPECT_EQ(o->data[14], 88);
  EXPECT_EQ(Int(175, {h, 15}), 88);
  // A copy of the whole object, compared byte by byte afterwards, catches a write that lands in a
  // neighbouring field and not only in the data words.
  const SceneObject before = *o;
  for (std::int64_t i : {16, -1, 1000, 0x7FFFFFFF}) {
    EXPECT_EQ(Int(176, {h, i, 5}), 0);
    EXPECT_EQ(Int(175, {h, i}), 0);
  }
  EXPECT_EQ(std::memcmp(&before, o, sizeof before), 0);
}

TEST_F(ObjectNatives, MotionCopyKeepsTheDestinationBase) {
  SceneObject* s = Make();
  SceneObject* d = Make();
  s->motionFlags = 0x80000101u;
  s->speed = 9;
  s->baseX = 1;
  s->homingPeriod = 4;
  d->baseX = 50;
  d->baseY = 60;
  // Destination first, then source. The motion words move over, but the base stays at 50, 60, so
  // the object takes on the movement without jumping to the source.
  Int(54, {HandleOf(d), HandleOf(s)});
  EXPECT_EQ(d->motionFlags, 0x80000101u);
  EXPECT_EQ(d->speed, 9);
  EXPECT_EQ(d->homingPeriod, 4);
  EXPECT_EQ(d->baseX, 50);
  EXPECT_EQ(d->baseY, 60);
  d->orbitOffsetX = 3;
  // Clearing the motion keeps the top flag bit: 0x80000101 becomes 0x80000000. The orbit offset
  // goes back to zero with it.
  Int(52, {HandleOf(d)});
  EXPECT_EQ(d->motionFlags, 0x80000000u);
  EXPECT_EQ(d->orbitOffsetX, 0);
}

// The motion setters go through the engine's motion words: a live handle answers non-zero, a
// stale one changes nothing and answers its row's default.
TEST_F(ObjectNatives, MotionSettersMoveTheObject) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  // Direction 64 is +y and 0x20000 is two pixels in fixed point, so the whole speed goes into vy
  // and vx stays 0.
  EXPECT_NE(Int(3, {h, 64, 0x20000}), 0);
  EXPECT_NE(o->motionFlags & 0x1u, 0u);
  EXPECT_EQ(o->vx, 0);
  EXPECT_EQ(o->vy, 0x20000);
  EXPECT_EQ(Int(46, {h}), 0x20000);
  EXPECT_EQ(Int(47, {h}), 64);
  // 26 takes the new direction and 32 follows it; after the pair, the unchanged speed of 0x20000
  // points along -x.
  EXPECT_NE(Int(26, {h, 128}), 0);
  EXPECT_NE(Int(32, {h}), 0);
  EXPECT_EQ(o->vx, -0x20000);
  EXPECT_EQ(o->vy, 0);

  // Clearing the velocity leaves the height pair alone.
  o->vz = 7;
  o->xFraction = 5;
  Int(55, {h});
  EXPECT_EQ(o->vx, 0);
  EXPECT_EQ(o->xFraction, 0);
  EXPECT_EQ(o->vz, 7);

  // A glide step: 100 pixels away moves by the maximum speed; within 3 pixels it arrives.
  o->x = 0;
  o->y = 0;
  // The answer is the speed used, and 0 means arrived. From 0 the step of 0x20000 reaches x = 2;
  // the target 4, 1 is then about 2.2 pixels away, so the next call lands exactly on it.
  EXPECT_EQ(Int(56, {h, 100, 0, 0x20000, 2}), 0x20000);
  EXPECT_EQ(o->x, 2);
  EXPECT_EQ(o->y, 0);
  EXPECT_EQ(Int(56, {h, 4, 1, 0x20000, 2}), 0);
  EXPECT_EQ(o->x, 4);
  EXPECT_EQ(o->y, 1);

  SceneObject* t = Make();
  EXPECT_NE(Int(5, {h, HandleOf(t), 0x10000, 0, 8, 1}), 0);
  // The target is kept as a handle and not as a pointer.
  EXPECT_EQ(o->homingTarget, static_cast<std::int32_t>(HandleOf(t)));

  const ObjectHandle gone = Stale();
  // The default for a stale handle is not 0 throughout: 17, 50 and the glide step 56 answer 1. A
  // script that tests these answers depends on that difference.
  RunRows({
      {"motion vector, stale", 3, {gone, 64, 0x20000}, 0},
      {"homing toward a stale target", 5, {h, gone, 1, 2, 3, 4}, 0},
      {"orbit, stale", 13, {gone, 10, 0, 1}, 0},
      {"zooming, stale", 17, {gone}, 1},
      {"not gliding, stale", 50, {gone}, 1},
      {"glide step, stale", 56, {gone, 1, 1, 1, 1}, 1},
      {"3D glide, stale", 62, {gone, 1, 1, 1, 1, 1}, 0},
  });
}

TEST_F(ObjectNatives, FrameSelection) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  // 103: offset 5, count 4 on six frames shows frame 5 with both counters 1.
  o->shapeId = o->firstShapeId = 100;
  o->frameCount = 6;
  // Starting at frame 5 of six leaves one frame, so the requested count of 4 is cut to 1 and the
  // shape is 100 + 5.
  EXPECT_EQ(Int(103, {h, 5, 4}), 105);
  EXPECT_EQ(o->firstShapeId, 105);
  EXPECT_EQ(o->frameCount, 1);
  EXPECT_EQ(o->framesLeft, 1);
  // 106: eight mirrored directions, direction 160 is sector 5 minus 4.
  o->shapeId = o->firstShapeId = 0;
  // Sectors are 32 wide, so 160 falls in sector 5, which the mirrored layout maps to 5 - 4 = 1.
  // With ten frames per direction the first shape is 1000 + 1 * 10 = 1010.
  EXPECT_EQ(Int(106, {h, 160, 8 | 0x80000000u, 1000, 10}), 1010);
  EXPECT_EQ(o->shapeId, 1010);
  // The same direction again keeps the running frame but resets the counters.
  o->shapeId = 1013;
  o->framesLeft = 2;
  EXPECT_EQ(Int(106, {h, 160, 8 | 0x80000000u, 1000, 10}), 1010);
  EXPECT_EQ(o->shapeId, 1013);
  EXPECT_EQ(o->framesLeft, 10);
  EXPECT_EQ(Int(106, {h, 160, 0, 1000, 10}), 0) << "layout 0";
  EXPECT_EQ(Int(106, {h, 160, 0x10000, 1000, 10}), 0) << "no directions";
  EXPECT_EQ(Int(106, {h, 160, 7 | 0x10, 1000, 10}), 0) << "no sector rule for 7 directions";
  // 107: the scale from the cosine of the scale direction, at least 0.375 in magnitude.
  struct {
    std::int32_t scaleDirection, direction, zoom;
  } scales[] = {{128, 10, -0x10000}, {60, 10, 0x6000}, {68, 10, -0x6000}, {0, 64, 0x10000}, {0, 10, 0x10000}};
  // The cosine at 60 and 68 is only about 0.1 and -0.1, so both are raised to 0.375, which is
  // 0x6000, with the sign kept. At 128 and 0 the full -1 and 1 pass through. The vertical zoom is
  // not touched.
  for (auto c : scales) {
    Int(107, {h, c.scaleDirection, c.direction, 8 | 0x10, 0, 1});
    EXPECT_EQ(o->currentZoomX, c.zoom) << c.scaleDirection;
    EXPECT_EQ(o->currentZoomY, 0x10000);
  }
  // 104 and 105 stay within the frames.
  o->shapeId = o->firstShapeId = 200;
  o->frameCount = 1;
  // With a single frame there is just one possible answer, so it can be checked exactly; with five
  // frames below the test accepts any value from 0 to 4.
  EXPECT_EQ(Int(104, {h}), 200);
  o->frameCount = 5;
  o->framesLeft = 5;
  const std::int32_t skipped = Int(105, {h});
  EXPECT_GE(skipped, 0);
  EXPECT_LT(skipped, 5);
}

TEST_F(ObjectNatives, Translucency) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  // Two levels share the colour word: 9 in the low half and 5 in the high half. The shadow flag
  // selects the high half, and without kDrawLevel the answer is 0.
  o->colour = 0x00050009;
  EXPECT_EQ(Int(205, {h}), 0) << "not drawn translucent";
  o->flags = kDrawLevel;
  EXPECT_EQ(Int(205, {h}), 9);
  o->flags = kDrawLevel | kDrawShadow;
  EXPECT_EQ(Int(205, {h}), 5);
  // Held to 16 (0x10) and written to the high half only, so the 9 below it survives. The -3
  // further down is held to 0 in the low half, and the 0x10 stays.
  Int(206, {h, 20});
  EXPECT_EQ(o->colour, 0x00100009u);
  o->flags = kDrawLevel;
  Int(206, {h, -3});
  EXPECT_EQ(o->colour, 0x00100000u);
}

TEST_F(ObjectNatives, ScreenEffectNests) {
  // Each start answers the new depth and each end the depth that remains, so unbalanced ends stay
  // at 0 and cannot make a later start count from below zero.
  EXPECT_EQ(Int(95, {1, 2, 3, 4, 5}), 1);
  EXPECT_EQ(Int(95, {6, 7, 8, 9, 10}), 2);
  EXPECT_EQ(Int(96), 1);
  EXPECT_EQ(Int(96), 0);
  EXPECT_EQ(Int(96), 0) << "nothing below level 0";
}

// ---- script objects ----

using ScriptObjectNatives = NativeTest;

TEST_F(ScriptObjectNatives, SpawnNamesAndAnimates) {
  // The name is cut at the "@", so the object is called "scBoom". The last two numbers become its
  // score and hit points.
  const std::int32_t h = Int(198, {30, 40, "scBoom@extra", 5, 6});
  SceneObject* o = Native_HandleObject(static_cast<ObjectHandle>(h));
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->name, "scBoom");
  EXPECT_EQ(o->score, 5);
  EXPECT_EQ(o->hitPoints, 6);
  EXPECT_EQ(o->baseHeight, 0);
  // The shape arrives as a text here, and a text made of digits is taken as the shape number
  // itself: "77" gives shape 77, with 4 frames and a delay of 3.
  const std::int32_t h2 = Int(202, {30, 40, 9, "scAnim", 1, 2, "77", 4, 3});
  SceneObject* a = Native_HandleObject(static_cast<ObjectHandle>(h2));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->baseHeight, 9);
  EXPECT_EQ(a->firstShapeId, 77);
  EXPECT_EQ(a->frameCount, 4);
  EXPECT_EQ(a->delayReload, 3);
}

TEST_F(ScriptObjectNatives, EndingLeavesTheOwnRunRunning) {
  std::string error;
  // The function waits and jumps back for ever, so its run cannot finish by itself. Any change in
  // its liveness below comes from native 204.
  const std::vector<std::uint8_t> image = scriptasm::Assemble(".func idle 0 0\ntop:\npush 1\nwait\njmp top\n", &error);
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<std::int32_t>(image.size())), 0);
  SceneObject* o = Make(kScriptObject);
  const ObjectHandle h = HandleOf(o);
  const std::int32_t run = Script_CallFunction(h, "idle");
  ASSERT_NE(run, 0);
  // Native 204 finds an object's run through this field, so the test fills it in by hand.
  o->spare308 = run;
  // The first argument is the calling owner. When it is the object itself, ending the run would
  // stop the very script that is calling, so the object gets both mark bits of 0x18000000 and
  // stays alive.
  Int(204, {h, h});
  EXPECT_EQ(o->stateFlags & 0x18000000u, 0x18000000u);
  EXPECT_TRUE(Script_IsRunLive(run));
  EXPECT_NE(Native_HandleObject(h), nullptr) << "left for its own process";
  // Another owner ends the run.
  Int(204, {12345, h});
  EXPECT_FALSE(Script_IsRunLive(run));
  EXPECT_EQ(o->spare308, 0);
  // Without a run the object goes at once, unless it is already marked.
  SceneObject* plain = Make();
  Int(204, {0, HandleOf(plain)});
  EXPECT_EQ(Native_HandleObject(HandleOf(plain)), nullptr);
}

TEST_F(ScriptObjectNatives, ChainEndsEveryFollower) {
  SceneObject* a = Make();
  SceneObject* b = Make();
  SceneObject* c = Make();
  Obj_AppendLinked(a, b, 0);
  Obj_AppendLinked(b, c, 0);
  // The handles are taken while the objects still exist; after the call they are the means to ask
  // whether each object is gone.
  const ObjectHandle hb = HandleOf(b), hc = HandleOf(c), ha = HandleOf(a);
  // Starts in the middle of a, b, c: the walk follows the next links only, so a in front of b
  // survives.
  Int(184, {0, hb});
  EXPECT_EQ(Native_HandleObject(hb), nullptr);
  EXPECT_EQ(Native_HandleObject(hc), nullptr);
  EXPECT_NE(Native_HandleObject(ha), nullptr);
}

// A script can link an object to itself (178) after marking it (174): the chain walk returns.
TEST_F(ScriptObjectNatives, ChainThatLoopsBackEnds) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  // The current flags are combined with the mark so that the write keeps the other state bits.
  Int(174, {h, 0x08000000u | o->stateFlags});
  Int(178, {h, h});
  ASSERT_EQ(o->next, o);
  Int(184, {0, h});
  EXPECT_NE(Native_HandleObject(h), nullptr) << "a marked object is left for its process";
  Native_DestroyChainPtr(nullptr, o);
  EXPECT_NE(Native_HandleObject(h), nullptr);
  // A loop behind the first object ends the same way, after every object is handled once.
  SceneObject* a = Make();
  SceneObject* b = Make(kScriptObject);
  SceneObject* c = Make(kScriptObject);
  a->next = b;
  b->next = c;
  // The list is now a, b, c and back to b, so neither a null link nor a return to the first object
  // can end the walk. The marks keep b and c in existence, which leaves the loop intact while it
  // is walked.
  c->next = b;
  b->stateFlags |= 0x08000000u;
  c->stateFlags |= 0x08000000u;
  // The unmarked a is destroyed and the marked b and c remain.
  Int(184, {0, HandleOf(a)});
  EXPECT_EQ(Native_HandleObject(HandleOf(a)), nullptr);
  EXPECT_NE(Native_HandleObject(HandleOf(b)), nullptr);
  Native_DestroyChainPtr(nullptr, b);
  EXPECT_NE(Native_HandleObject(HandleOf(c)), nullptr);
}

// ---- drawing and labels ----

class DrawNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    std::filesystem::create_directories(dir_.path() / "SHAPE");
    std::filesystem::create_directories(dir_.path() / "DATA");
    // Shape id 0 means "none" to the shape natives, so the shape under test is the second.
    for (const char* n : {"A.SHP", "B.SHP"}) {
      ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "SHAPE" / n).string(),
                                         shapewriter::EncodeShape(shapewriter::PatternPicture(8, 6, 3, false), {})));
    }
    // Ids follow the order of the table, which makes A.SHP shape 0 and B.SHP shape 1.
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "DATA" / "SHAPENAME.TBL").string(),
                                       shapewriter::EncodeNameTable({"Shape\\A.SHP", "Shape\\B.SHP"})));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0), 1);
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    Gfx_SetDrawListScreenSize(640, 480);
    // The table spells the folder "Shape" and the lookup "SHAPE", so finding the id also depends
    // on the lookup ignoring case.
    shape_ = Shape_LookupName("SHAPE\\B.SHP");
    ASSERT_GT(shape_, 0);
  }
  // Undoes the set-up in reverse: the draw list goes first, since its entries point at shape data
  // of the bank, and the object pool of the base fixture goes last.
  void TearDown() override {
    Gfx_FreeDrawList();
    Shape_FreeBank();
    NativeTest::TearDown();
  }
  static std::int32_t Queued(std::int32_t plane) {
    std::int32_t n = 0;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e; e = e->next) ++n;
    return n;
  }
  // Destroyed with the fixture object, after TearDown has freed the bank, so the shape files stay
  // on disk as long as the bank exists.
  qvtest::TempDir dir_;
  ShapeId shape_ = -1;
};

TEST_F(DrawNatives, SpriteRequests) {
  Gfx_ResetDrawList();
  EXPECT_EQ(Int(121, {0, 10, 20, shape_, 7, 0, 0x10000, 0x10000, 0, 0, 0, 0}), 1);
  ASSERT_EQ(Queued(7), 1);
  EXPECT_EQ(Gfx_GetPlaneHead(7)->shape, Shape_GetData(shape_));
  EXPECT_EQ(Int(121, {0, 0, 0, -1, 8, 0, 0x10000, 0x10000, 0, 0, 0, 0}), 1) << "black screen shape";
  EXPECT_EQ(Gfx_GetPlaneHead(8)->shape, Shape_GetScreenBlack());
  // Refusals are tested as "not positive", because a failed request may answer zero or a negative
  // value.
  EXPECT_LE(Int(121, {0, 10, 20, shape_, 4096, 0, 0x10000, 0x10000, 0, 0, 0, 0}), 0) << "plane past the lists";
  // The own-clip flag with four zero clip values describes an empty area: the request is refused
  // and plane 9 stays empty.
  EXPECT_LE(Int(121, {static_cast<std::uint32_t>(kDrawOwnClip), 10, 20, shape_, 9, 0, 0x10000, 0x10000, 0, 0, 0, 0}), 0) << "empty clip";
  EXPECT_EQ(Queued(9), 0);
  EXPECT_EQ(Int(122, {0, 10, 20, shape_, 11, 0, 0, 0, 0, 0, 5}), 1) << "no stage picture: plain";
  EXPECT_EQ(Queued(11), 1);
}

TEST_F(DrawNatives, ShapeInformation) {
  RunRows({
      {"width", 125, {shape_}, 8},
      {"height", 126, {shape_}, 6},
      {"none for 0", 125, {0}, 0},
      {"none for -1", 126, {-1}, 0},
  });
  EXPECT_EQ(Int(131, {"SHAPE\\B.SHP"}), shape_);
  EXPECT_EQ(Int(131, {""}), 0);
  // A parent step in the path is not resolved; the name is simply not found and answers 0.
  EXPECT_EQ(Int(131, {"..\\SHAPE\\B.SHP"}), 0);
}

TEST_F(DrawNatives, LabelsAndNoticeBox) {
  SceneObject* o = Make();
  // The arguments do not go into the data words in order, so the checked values differ from one
  // another. The second argument is stored inverted: 0 gives 1 in data[7], and 1 gives 0.
  Int(134, {HandleOf(o), 0, 1, 2, 501, 0x1234, 3, 1, 200});
  EXPECT_EQ(o->data[5], 501);
  EXPECT_EQ(o->data[2], 0x1234);
  EXPECT_EQ(o->data[1], 3);
  EXPECT_EQ(o->data[4], 1);
  EXPECT_EQ(o->data[3], 200);
  EXPECT_EQ(o->data[7], 1) << "a large label";
  Int(134, {HandleOf(o), 1, 1, 2, 501, 0x1234, 3, 1, 200});
  EXPECT_EQ(o->data[7], 0);
  // No text table: the notice box has no text to show and is not opened.
  Int(136, {-5, 9});
  EXPECT_EQ(World_GetNoticeBox(), nullptr);
  std::int32_t w = 0, h = 0;
  // For a stale handle the size falls back to 640 by 480, the screen size given in the set-up,
  // instead of leaving the zeros.
  Native_GetObjectSize(Stale(), &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// ---- characters and damage numbers ----

class CharacterNatives : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    record_ = std::make_unique<WorldCharacter>();
    std::memset(record_.get(), 0, sizeof(WorldCharacter));
  }
  // The sprites are attached to this record by pointer. As a member it outlives the object pool,
  // which TearDown frees before the fixture is destroyed.
  std::unique_ptr<WorldCharacter> record_;
};

TEST_F(CharacterNatives, RecordFields) {
  WorldCharacter& r = *record_;
  r.bodyCode = 12;
  r.scaleCode = 34;
  r.facing = 5;
  r.stateFlags = 0x40000;
  r.hpPercent = 0;
  SceneObject* c = MakeCharacter(&r);
  const ObjectHandle h = HandleOf(c);
  // An ordinary object carrying the same record: the natives must go by the object's kind, so it
  // gets the defaults, 0 and 108, although a record is attached.
  SceneObject* plain = Make();
  Shape_AttachOwner(plain, &r);
  RunRows({
      {"character code", 320, {h}, 12},
      {"type code", 321, {h}, 34},
      {"direction code", 313, {h}, 5},
      {"flag 0x40000", 319, {h}, 1},
      {"health zero", 304, {h}, 1},
      {"sex defaults to 1", 316, {h}, 1},
      {"draw height 108 on foot", 315, {h}, 108},
      {"not a character", 320, {HandleOf(plain)}, 0},
      {"not a character's height", 315, {HandleOf(plain)}, 108},
  });
  // The body code 12 and the flag 0x40000 stay set from above, so the second table shows that the
  // officer code and the flag 0x8000000 take precedence over them.
  r.officerCode = 7;
  r.stateFlags |= 0x8000000;
  r.hpPercent = 50;
  CharacterRecord officer;
  // The record's own sex is still 0, so an answer of 2 can come only from the officer's entry in
  // the character table.
  officer.sex = 2;
  officer.code = 7;
  Tbl_PutCharacterRecord(officer);
  RunRows({
      {"officer code wins", 320, {h}, 7},
      {"flag 0x8000000 hides 0x40000", 319, {h}, 0},
      {"health above zero", 304, {h}, 0},
      {"officer's sex", 316, {h}, 2},
  });
  Int(303, {h, 1});
  EXPECT_NE(c->stateFlags & 0x400, 0u);
  Int(303, {h, 0});
  EXPECT_EQ(c->stateFlags & 0x400, 0u);
}

TEST_F(CharacterNatives, WalkActionIsKept) {
  WorldCharacter& r = *record_;
  r.action = 7;
  const ObjectHandle h = HandleOf(MakeCharacter(&r));
  // Action 7 cannot be replaced through this native: the request for 4 answers the running 7 and
  // writes nothing.
  EXPECT_EQ(Int(310, {h, 4, 0}), 7);
  EXPECT_EQ(r.action, 7);
  // The sprite answers 1 when the action set changed, 0 for the action it already shows; the
  // parameter is the facing.
  EXPECT_EQ(Int(310, {h, 3, 0}), 1);
  EXPECT_EQ(r.action, 3);
  EXPECT_EQ(Int(310, {h, 3, 0}), 0);
  EXPECT_EQ(Int(310, {h, 3, 5}), 1);
  EXPECT_EQ(r.facing, 5);
  EXPECT_EQ(Int(310, {HandleOf(Make()), 3, 0}), 0);
}

TEST_F(CharacterNatives, MoveAndZoomAnchor) {
  WorldCharacter& r = *record_;
  r.sizeCells = 1;  // a footprint one or two cells wide answers non-zero
  SceneObject* c = MakeCharacter(&r);
  EXPECT_NE(Int(166, {HandleOf(c), 300, 400}), 0);
  EXPECT_EQ(c->x, 300);
  EXPECT_EQ(c->y, 400);
  EXPECT_EQ(Int(166, {HandleOf(Make()), 1, 2}), 0);
  SceneObject* p = Make();
  p->zoomY = 0x10000;
  // With zoom 1 the answer is 5 - 30 = -25. For the character the 30 is first lowered by 40 to
  // -10, which gives 5 + 10 = 15.
  EXPECT_EQ(Int(318, {HandleOf(p), 10, 20, 5, 30}), -25);
  c->zoomY = 0x10000;
  r.stateFlags = 0x2000000;
  EXPECT_EQ(Int(318, {HandleOf(c), 10, 20, 5, 30}), 15) << "d lowered by 40 on foot";
}

// The damage numbers the world holds, in creation order.
struct MadeNumber {
  std::int32_t style, x, height, xOffset, plane;
  std::string text;
};
std::vector<MadeNumber> MadeNumbers() {
  std::vector<std::pair<std::int32_t, MadeNumber>> found;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    // Other objects share the pool, so a damage number is recognised by being live and having this
    // callback.
    if (o == nullptr || !(o->stateFlags & kObjLive) || o->callback != &World_DamageNumberProc) continue;
    found.push_back({World_DamageNumberSerial(o),
                     {World_DamageNumberKind(o), o->baseX, o->baseHeight, o->data[1], o->plane, World_DamageNumberText(o)}});
  }
  // Slots are reused, so their order says nothing about age. Sorting by serial lets the tests take
  // the last element as the newest number.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MadeNumber> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

TEST_F(CharacterNatives, DamageNumbers) {
  WorldCharacter& r = *record_;
  r.id = 1000;
  SceneObject* c = MakeCharacter(&r);
  c->baseX = 500;
  c->baseY = Win_View_GetCameraY();  // on the camera row: in view
  c->baseHeight = 10;
  const ObjectHandle h = HandleOf(c);
  // The arguments are the character, the amount and the flags. Each call adds to the numbers
  // already in the pool, which is why later checks look at the last one or compare counts.
  Int(302, {h, 1234, 0});
  std::vector<MadeNumber> calls = MadeNumbers();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "1234");
  EXPECT_EQ(calls[0].xOffset, 24);
  EXPECT_EQ(calls[0].style, 1) << "a player's character";
  EXPECT_EQ(calls[0].height, 55 + 10 + 180) << "a character without a body code: 55 above its feet";
  EXPECT_EQ(calls[0].plane, 392);
  // A negative amount loses its sign in the text and is told apart by style 3; a zero is shown as
  // ":" without an offset.
  Int(302, {h, -50, 0});
  calls = MadeNumbers();
  EXPECT_EQ(calls.back().text, "50");
  EXPECT_EQ(calls.back().style, 3);
  Int(302, {h, 0, 0});
  calls = MadeNumbers();
  EXPECT_EQ(calls.back().text, ":");
  EXPECT_EQ(calls.back().xOffset, 0);
  const std::size_t before = calls.size();
  Int(302, {h, 0, 0x40000000});
  Int(302, {h, 5, -1});
  EXPECT_EQ(MadeNumbers().size(), before) << "quiet zero and flags -1 show nothing";
  r.id = 200000000;  // an NPC
  Int(302, {h, 5, 0});
  EXPECT_EQ(MadeNumbers().back().style, 0);
  // The number shown is the third argument, 5, and not the 999 before it.
  Int(307, {h, 999, 5, 0x80000001});
  calls = MadeNumbers();
  EXPECT_EQ(calls.back().style, 2);
  EXPECT_EQ(calls.back().text, "5");
  r.stateFlags = 0x10000000;
  const std::size_t pairAt = calls.size();
  // The state bit 0x10000000 together with flags 2 turns one call into two numbers, placed 384
  // apart and in a style of their own.
  Int(302, {h, 7, 2});
  calls = MadeNumbers();
  ASSERT_EQ(calls.size(), pairAt + 2);
  EXPECT_EQ(calls[pairAt + 1].x - calls[pairAt].x, 384);
  EXPECT_EQ(calls[pairAt].style, 4);
  const std::size_t shown = calls.size();
  c->baseY = Win_View_GetCameraY() - 5000;  // far behind the camera row: out of view
  Int(302, {h, 9, 0});
  EXPECT_EQ(MadeNumbers().size(), shown) << "a number out of view range is not made";
}

// The saved damage-number option filters the numbers of the combat handlers: 0 shows all, 1
// only those the player's character takes part in, anything else none.
TEST_F(CharacterNatives, FilteredDamageNumbersFollowTheSavedOption) {
  WorldCharacter& r = *record_;
  r.id = 1000;
  SceneObject* c = MakeCharacter(&r);
  c->baseX = 500;
  c->baseY = Win_View_GetCameraY();
  const ObjectHandle h = HandleOf(c);
  World_SetPlayerForTest(0, 77);
  struct Case {
    const char* name;
    std::int32_t option, attacker, target;
    bool shown;
  };
  const Case cases[] = {
      {"option 0: strangers' numbers show", 0, 5, 6, true},
      {"option 1: strangers' numbers hide", 1, 5, 6, false},
      {"option 1: the player attacks", 1, 77, 6, true},
      {"option 1: the player is hit", 1, 5, 77, true},
      {"option 2: even the player's hide", 2, 77, 6, false},
  };
  for (const Case& k : cases) {
    Cfg_SetDamageNumberOption(k.option);
    // Numbers of earlier cases are still in the pool, so each case compares the count before and
    // after its own call.
    const std::size_t before = MadeNumbers().size();
    Native_ShowDamageNumberIfEnabled(k.attacker, k.target, h, 12, 0);
    EXPECT_EQ(MadeNumbers().size(), before + (k.shown ? 1u : 0u)) << k.name;
  }
  // The option is not reset by the fixture, so a value left here would hide numbers in later
  // tests.
  Cfg_SetDamageNumberOption(0);
  World_SetPlayerForTest(0, 0);
}

// The combat handlers pass character ids: a number on one of the player's soldiers is found
// through the soldier's object in the world table.
TEST_F(CharacterNatives, FilteredDamageNumbersKnowThePlayersSoldiersById) {
  constexpr std::int32_t kOwnSoldierId = 7200005;
  WorldCharacter& r = *record_;
  r.id = 1000;
  SceneObject* c = MakeCharacter(&r);
  c->baseX = 500;
  c->baseY = Win_View_GetCameraY();
  const ObjectHandle h = HandleOf(c);
  World_SetPlayerForTest(0, 77);
  WorldCharacter soldierRecord{};
  soldierRecord.id = kOwnSoldierId;
  SceneObject* soldier = MakeCharacter(&soldierRecord);
  // Three entries have to agree before the id is recognised: the owner on the object, the table
  // entry from id to object, and the player's own soldier slot.
  World_SetObjectOwner(soldier, kOwnSoldierId);
  World_AddCharacterToTable(HandleOf(soldier), kOwnSoldierId);
  worldtest::GiveOwnSoldier(0, kOwnSoldierId);
  Cfg_SetDamageNumberOption(1);
  // The soldier is tried as target and then as attacker, each time against an id that is not the
  // player's.
  for (auto [attacker, target] : {std::pair{5, kOwnSoldierId}, std::pair{kOwnSoldierId, 6}}) {
    const std::size_t before = MadeNumbers().size();
    Native_ShowDamageNumberIfEnabled(attacker, target, h, 12, 0);
    EXPECT_EQ(MadeNumbers().size(), before + 1) << attacker << " -> " << target;
  }
  // Proves that option 1 still filters, so the two numbers above were shown because of the
  // soldier.
  const std::size_t before = MadeNumbers().size();
  Native_ShowDamageNumberIfEnabled(5, 6, h, 12, 0);
  EXPECT_EQ(MadeNumbers().size(), before) << "strangers stay hidden";
  worldtest::GiveOwnSoldier(0, 0);
  World_ResetCharacterTable();
  World_ClearAllCharacterFields();
  Cfg_SetDamageNumberOption(0);
  World_SetPlayerForTest(0, 0);
}

TEST_F(CharacterNatives, MagicEffectCounterStopsAtZero) {
  // Native 305 counts down. The first call finds 0 and must stay there, not reach -1; after two
  // effects one call leaves 1.
  Int(305);
  EXPECT_EQ(Native_GetMagicEffectCount(), 0);
  Native_CountMagicEffect();
  Native_CountMagicEffect();
  Int(305);
  EXPECT_EQ(Native_GetMagicEffectCount(), 1);
}

// ---- client state, scripts and music ----

using StateNatives = NativeTest;

TEST_F(StateNatives, FlagsAndScriptBits) {
  App_ClearScriptBits();
  // The state flags belong to the whole process, so they are saved, cleared for exact comparisons
  // and put back afterwards.
  const std::uint32_t saved = App_TestStateFlags(0xFFFFFFFFu);
  App_ClearStateFlags(0xFFFFFFFFu);
  EXPECT_EQ(Int(245, {0x30}), 0x30);
  EXPECT_EQ(Int(247, {0x10}), 0x10);
  // Clearing answers the inverted mask and not the flags that remain; the following query shows
  // that 0x20 is still set.
  EXPECT_EQ(static_cast<std::uint32_t>(Int(246, {0x10})), ~0x10u);
  EXPECT_EQ(Int(247, {0x30}), 0x20);
  App_ClearStateFlags(0xFFFFFFFFu);
  App_SetStateFlags(saved);
  Int(243, {511});
  EXPECT_EQ(Int(242, {511}), 1);
  Int(244, {511});
  EXPECT_EQ(Int(242, {511}), 0);
  // Bits 0 to 511 exist. Setting 512 is ignored, and asking for it answers 0 instead of reading
  // past the end.
  Int(243, {512});
  EXPECT_EQ(Int(242, {512}), 0);
  // The pairs leave one possible outcome each, so natives with random answers can be checked
  // exactly; from 5, 6 only the lower value is allowed.
  RunRows({{"random range of a close pair", 250, {5, 6}, 5}, {"two halves of an equal pair", 252, {10, 10}, 10}});
  EXPECT_EQ(Int(358), 0) << "offline";
}

TEST_F(StateNatives, ScriptsStartForTheCallingOwner) {
  std::string error;
  const std::vector<std::uint8_t> image =
      scriptasm::Assemble(".func hold 2 0\ntop:\npush 1\nwait\njmp top\n", &error);
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<std::int32_t>(image.size())), 0);
  // The function declares two parameters but gets five values, and the run still starts.
  const std::int32_t run = Int(230, {"hold", 1, 2, 3, 4, 5});
  ASSERT_NE(run, 0);
  EXPECT_NE(Int(235, {"hold"}), 0);
  // Here the first argument names the owner of the new run, where 230 takes the function name
  // first.
  const std::int32_t as = Int(236, {777, "hold", 1, 2});
  ASSERT_NE(as, 0);
  EXPECT_EQ(Script_GetRunOwner(as), 777u);
  EXPECT_EQ(Int(230, {"missing", 1}), 0);
}

TEST_F(StateNatives, MusicWithoutATrackChangesNothing) {
  const std::int32_t current = Snd_GetMusicTrack();
  EXPECT_EQ(Int(210, {-1, 0, 0}), current);
}

// No native, whatever its arguments, answers the password the player typed.
TEST_F(StateNatives, NoNativeAnswersThePassword) {
  std::snprintf(Login_PasswordText, sizeof Login_PasswordText, "%s", "hunter2pw");
  std::snprintf(Login_AccountText, sizeof Login_AccountText, "%s", "acct");
  // Shows that the login texts are filled and can be reached by a native, so the search below is
  // not passing on empty buffers.
  EXPECT_EQ(Text(450), "acct");
  for (const NativeRow& r : Native_GetRegisteredRows()) {
    if (r.number == 154 || r.number == 249) continue;  // a message box and a scene change
    // The three fills reach different branches: zero, a small number and 1 in fixed point. No text
    // argument is set, so the natives get number words only.
    for (std::uint32_t fill : {0u, 1u, 0x10000u}) {
      NativeArgs a;
      a.count = 12;
      for (auto& x : a.arg) x.value = fill;
      const NativeResult res = r.function(a);
      if (res.text) {
        EXPECT_EQ(std::strstr(res.text, "hunter2pw"), nullptr) << r.name;
      }
    }
  }
  // These buffers are global, so they are wiped to keep the texts out of later tests.
  std::memset(Login_PasswordText, 0, sizeof Login_PasswordText);
  std::memset(Login_AccountText, 0, sizeof Login_AccountText);
}

}  // namespace
