/*
 * Checks the arithmetic behind object movement, the frame animation modes, the per-frame motion
 * update and the building of rotated pictures. Directions run from 0 to 255 for a full turn, with
 * 0 to the right and 64 down, and speeds are 16.16 fixed point, so 0x10000 is one pixel per frame.
 * The object tests follow one path: a Start or Set call stores the parameters and raises motion
 * flags, then each Obj_UpdateMotion or Obj_UpdateMotion3D call advances one frame, and the test
 * reads the fields back. Fractions of a pixel are carried between frames, which is why many
 * expected positions look uneven.
 */
#include "engine/objects/motion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_image.h"

namespace {

class MotionTest : public ::testing::Test {
 protected:
  // Definition 1 has to exist before a test body runs, because Make creates its objects from that
  // code.
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
    Obj_NewDefinition(1, 0);
    Obj_CommitBaseDefinitions();
  }
  void TearDown() override { Obj_FreePool(); }
  // Creates an object from definition 1 and prepares its motion fields, so a test can go straight
  // on to a Start or Set call.
  static SceneObject* Make(int32_t x, int32_t y) {
    SceneObject* o = Obj_Create(x, y, 1, 0);
    EXPECT_NE(o, nullptr);
    Obj_InitMotion(o);
    return o;
  }
};

struct DirCase {
  const char* name;
  int32_t x1, y1, x2, y2, want;
};

// The y axis points down, so directions grow clockwise on screen: (10, 10) is an eighth of a turn,
// 256 / 8 = 32. Two equal points have no direction and yield 64. In the extremes row the
// difference INT32_MAX - INT32_MIN does not fit in 32 signed bits, yet the answer must still be
// right, 0.
TEST(MotionGeometry, DirectionOfAVector) {
  const DirCase cases[] = {
      {"right", 0, 0, 10, 0, 0},        {"down", 0, 0, 0, 10, 64},
      {"left", 0, 0, -10, 0, 128},      {"up", 0, 0, 0, -10, 192},
      {"diagonal", 0, 0, 10, 10, 32},   {"up-left", 0, 0, -10, -10, 160},
      {"up-right", 0, 0, 10, -10, 224}, {"down-left", 0, 0, -10, 10, 96},
      {"same point", 5, 5, 5, 5, 64},   {"shallow", 0, 0, 1000, 1, 0},
      // |dy| << 16 passes 32 bits: still straight down, not right.
      {"steep far", 0, 0, 1, 100000, 64}, {"steep far up", 0, 0, -1, -100000, 192},
      {"extremes", INT32_MIN, 0, INT32_MAX, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Obj_Direction256(c.x1, c.y1, c.x2, c.y2), c.want) << c.name;
}

// The tangent entries are unsigned but hold negative values in two's complement: entry 65,
// 0xFFAE844A, is -5340086, the negative of entry 64. Sine and cosine use 65536 for 1.0.
TEST(MotionGeometry, TablesHoldTheRoundedValues) {
  const uint32_t* tan = Obj_TangentTable();
  EXPECT_EQ(tan[0], 0xFFFFF9B8u);
  EXPECT_EQ(tan[1], 804u);
  EXPECT_EQ(tan[2], 2414u);
  EXPECT_EQ(tan[3], 4026u);
  EXPECT_EQ(tan[64], 5340086u);
  EXPECT_EQ(tan[65], 0xFFAE844Au);
  EXPECT_EQ(tan[66], 0xFFE4D98Eu);
  EXPECT_EQ(Obj_CosineTable()[0], 65536);
  EXPECT_EQ(Obj_CosineTable()[64], 0);
  EXPECT_EQ(Obj_SineTable()[64], 65536);
  EXPECT_EQ(Obj_SineTable()[192], -65536);
}

TEST(MotionGeometry, SmallHelpers) {
  struct Case {
    const char* name;
    int32_t got, want;
  };
  int32_t dx = 0, dy = 0, dz = 0;
  // 0x5000000 is 1280 in 16.16, and direction 64 puts the whole length on y.
  Obj_PolarToXY(0x5000000, 64, &dx, &dy);
  // Saved here because the calls below write into the same variables.
  const int32_t polarX = dx, polarY = dy;
  Obj_PolarToXY(0x18000, 0, &dx, &dy);  // 1.5 rounds up
  const int32_t halfX = dx;
  // The length goes in and comes out in the same unit, 100 to 100, unlike the call above, which
  // turns 16.16 into whole pixels. Elevation 64 is straight up, so nothing is left for x.
  Obj_PolarToXYZ(100, 0, 64, &dx, &dy, &dz);
  const int32_t upX = dx, upZ = dz;
  // Turning takes the shorter way round: from 10 to 250 it goes down through 0, and 10 - 20 wraps
  // to 246. A turn that would overshoot stops on the target. The diamond test adds the two axis
  // distances, 3 + 4 = 7, while the circle test uses the straight distance, 5. The wide distance
  // is 4000000000 and is held at 2147483647 instead of wrapping.
  const Case cases[] = {
      {"turn the short way", Obj_TurnToward(10, 250, 20), 246},
      {"turn arrives", Obj_TurnToward(246, 250, 20), 250},
      {"turn across 0 upward", Obj_TurnToward(250, 10, 20), 14},
      {"turn limited", Obj_TurnToward(0, 64, 16), 16},
      {"mirror vertical", Obj_MirrorDirectionVertical(64), 192},
      {"mirror vertical 0", Obj_MirrorDirectionVertical(0), 0},
      {"mirror horizontal", Obj_MirrorDirectionHorizontal(0), 128},
      {"mirror horizontal 32", Obj_MirrorDirectionHorizontal(32), 96},
      {"polar x", polarX, 0},
      {"polar y", polarY, 1280},
      {"polar rounding", halfX, 2},
      {"polar3d straight up x", upX, 0},
      {"polar3d straight up z", upZ, 100},
      {"in circle edge", Obj_InCircle(0, 0, 3, 4, 5), 1},
      {"out of circle", Obj_InCircle(0, 0, 3, 4, 4), 0},
      {"in diamond", Obj_InDiamond(0, 0, 3, -4, 7), 1},
      {"out of diamond", Obj_InDiamond(0, 0, 3, -4, 6), 0},
      {"distance", Obj_Distance(0, 0, 3, 4), 5},
      {"distance truncated", Obj_Distance(0, 0, 1, 1), 1},
      {"distance wide", Obj_Distance(-2000000000, 0, 2000000000, 0), 2147483647},
      {"add capped", Obj_AddCapped(5, 10, 12), 12},
      {"add under cap", Obj_AddCapped(5, 1, 12), 6},
      {"sub floored", Obj_SubFloored(5, 10, 0), 0},
      {"ratio", Obj_Ratio16(1, 2), 0x8000},
      {"ratio by zero", Obj_Ratio16(1, 0), 0},
      {"speed to arrive", Obj_SpeedToArrive(0, 0, 100, 0, 0), 100 << 16},
      {"int sqrt", Obj_Distance(0, 0, 0, 99), 99},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Covers two ways of nearing a point. StepToward treats the axes separately and returns 1 on
// arrival; MoveToward works along the straight line and returns the distance covered, 0 on
// arrival.
TEST(MotionGeometry, StepAndMoveToward) {
  int32_t nx, ny;
  // Half of 100 is 50, which the limit cuts to 20. The y step stays under the limit, and the shift
  // rounds -7 down to -4 where a division would give -3.
  EXPECT_EQ(Obj_StepToward(0, 0, 100, -7, 2, 20, &nx, &ny), 0);
  EXPECT_EQ(nx, 20);
  EXPECT_EQ(ny, -4);  // -7 >> 1
  // Close enough to land: half steps would give 1 and -1, but the target itself is stored.
  EXPECT_EQ(Obj_StepToward(0, 0, 2, -2, 2, 20, &nx, &ny), 1);
  EXPECT_EQ(nx, 2);
  EXPECT_EQ(ny, -2);
  // A shift of 0 asks for the full 100, so the limit of 10 decides.
  EXPECT_EQ(Obj_MoveToward(0, 0, 100, 0, 10, 0, &nx, &ny), 10);
  EXPECT_EQ(nx, 10);
  EXPECT_EQ(ny, 0);
  EXPECT_EQ(Obj_MoveToward(0, 0, 0, 100, 50, 3, &nx, &ny), 12);  // 100 >> 3
  EXPECT_EQ(ny, 12);
  EXPECT_EQ(Obj_MoveToward(0, 0, 1, 1, 50, 3, &nx, &ny), 0);  // distance 1 arrives
  EXPECT_EQ(nx, 1);
}

// The position is computed from the angle passed in, and the return value is the angle for the
// next call. The first step therefore lands at angle 0, (100, 0), while returning 64.
TEST(MotionGeometry, OrbitAndRotation) {
  int32_t x, y;
  EXPECT_EQ(Obj_OrbitStep(0, 100 << 16, 64, &x, &y), 64);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(Obj_OrbitStep(128, 100 << 16, 200, &x, &y), (128 + 200) & 255);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, 0);
  // Angle and step are 16.16 here, so an orbit can advance by half a direction unit per call.
  EXPECT_EQ(Obj_OrbitStepFine(64 << 16, 10 << 16, 0x8000, &x, &y), (64 << 16) + 0x8000);
  EXPECT_EQ(y, 10);
  int32_t out[2];
  Obj_RotateVector(0, 100, 0, out);  // s = cos 0, c = sin 0
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 100);
}

// Shape ids over 12 steps of an animation mode, and the steps reporting 1.
struct AnimRun {
  // Begins with the picture shown before the first step, so it has one entry more than there were
  // steps.
  std::vector<int32_t> frames;
  // Steps are counted from 1, so an end of n belongs to frames[n].
  std::vector<int> ends;
};

// Runs one mode on a bare object. Obj_SetAnimation must come first, because the mode call picks
// its starting picture from the range: a backward mode over three frames starts at 2.
AnimRun RunAnimation(void (*mode)(SceneObject*), int32_t count, int32_t delay, int steps) {
  SceneObject o;
  Obj_SetAnimation(&o, 0, count, delay);
  mode(&o);
  AnimRun r;
  r.frames.push_back(o.shapeId);
  for (int i = 0; i < steps; ++i) {
    // Raised before each step, so a one-shot that has ended still goes through the update and is
    // seen to hold its last picture without reporting again.
    o.motionFlags |= kMotionActive;
    if (Obj_UpdateMotion(&o)) r.ends.push_back(i + 1);
    r.frames.push_back(o.shapeId);
  }
  return r;
}

TEST(MotionAnimation, ModesStepTheirFrames) {
  struct Case {
    const char* name;
    void (*mode)(SceneObject*);
    int32_t count, delay;
    std::vector<int32_t> frames;
    std::vector<int> ends;
  };
  // A delay of 1 shows each frame for two steps. Loops report on the step that wraps, so four
  // frames report at 4 and 8. Ping-pong does not repeat its end frames: a round of four takes 2 *
  // (4 - 1) = 6 steps, and a single frame reports at each step. One-shots report on the step after
  // the last frame appeared: three frames show 2 at step 2 and report at step 3.
  const Case cases[] = {
      {"loop 4", Obj_AnimLoop, 4, 0, {0, 1, 2, 3, 0, 1, 2, 3, 0}, {4, 8}},
      {"loop 2 delay 1", Obj_AnimLoop, 2, 1, {0, 0, 1, 1, 0, 0, 1, 1, 0}, {4, 8}},
      {"ping-pong 4", Obj_AnimPingPong, 4, 0, {0, 1, 2, 3, 2, 1, 0, 1, 2}, {6}},
      {"ping-pong 3", Obj_AnimPingPong, 3, 0, {0, 1, 2, 1, 0, 1, 2, 1, 0}, {4, 8}},
      {"ping-pong 2", Obj_AnimPingPong, 2, 0, {0, 1, 0, 1, 0, 1, 0, 1, 0}, {2, 4, 6, 8}},
      {"ping-pong 1", Obj_AnimPingPong, 1, 0, {0, 0, 0, 0, 0}, {1, 2, 3, 4}},
      {"once 3", Obj_AnimOnce, 3, 0, {0, 1, 2, 2, 2, 2}, {3}},
      {"loop backward 3", Obj_AnimLoopBackward, 3, 0, {2, 1, 0, 2, 1, 0, 2}, {3, 6}},
      {"once backward 3", Obj_AnimOnceBackward, 3, 0, {2, 1, 0, 0, 0}, {3}},
  };
  for (const auto& c : cases) {
    const AnimRun r = RunAnimation(c.mode, c.count, c.delay, int(c.frames.size()) - 1);
    EXPECT_EQ(r.frames, c.frames) << c.name;
    EXPECT_EQ(r.ends, c.ends) << c.name;
  }
}

// Calling the step function directly differs from the update: it returns 1 each time it is called
// at the end, where the update reported a single time. The picture stays at 10 + 2 - 1 = 11.
TEST(MotionAnimation, OneShotsReportAgainWhenStepped) {
  SceneObject o;
  Obj_SetAnimation(&o, 10, 2, 0);
  EXPECT_EQ(Obj_AnimOnceStep(&o), 0);
  EXPECT_EQ(Obj_AnimOnceStep(&o), 1);
  EXPECT_EQ(o.shapeId, 11);
  EXPECT_EQ(Obj_AnimOnceStep(&o), 1);
  EXPECT_EQ(o.shapeId, 11);
  Obj_RestartAnimation(&o);
  EXPECT_EQ(o.shapeId, 10);
  EXPECT_EQ(o.framesLeft, 2);
}

// Speed falls with distance: it is the distance shifted right by 2, held between a minimum and the
// limit of one pixel. From 4 pixels on, 4 >> 2 = 1 already reaches the limit; at 3 the shift gives
// 0 and the minimum takes over.
TEST_F(MotionTest, GlideEasesAndLands) {
  SceneObject* o = Make(0, 0);
  Obj_StartGlide(o, 100, 0, 0x10000, 2);
  std::vector<int32_t> xs;
  // The bound of 200 ends the loop even if the glide never reports its end; the size check below
  // then fails.
  for (int i = 0; i < 200 && !Obj_IsNotGliding(o); ++i) {
    Obj_UpdateMotion(o);
    xs.push_back(o->x);
  }
  // One pixel per frame while at least 4 pixels away, a quarter pixel per frame at 3, then
  // the target once closer than 3.
  ASSERT_EQ(xs.size(), 102u);
  for (size_t i = 0; i < 97; ++i) EXPECT_EQ(xs[i], int32_t(i) + 1) << i;
  for (size_t i = 97; i < 100; ++i) EXPECT_EQ(xs[i], 97) << i;
  // Four quarter steps make 97 into 98. That leaves 2 pixels, so the next frame jumps to 100.
  EXPECT_EQ(xs[100], 98);
  EXPECT_EQ(xs[101], 100);
  EXPECT_TRUE(Obj_IsNotGliding(o));
  EXPECT_EQ(o->y, 0);
}

TEST_F(MotionTest, GlideMinimumAboveTwoPixelsPerFrame) {
  MotionVector v;
  int32_t nx, ny;
  // 10 >> 4 is 0, so the minimum speed decides, and here it is two pixels. With the lower limit of
  // the test above it was a quarter pixel, so the minimum depends on the limit.
  EXPECT_EQ(Obj_GlideToward(&v, 0, 0, 0, 10, 0x30000, 4, &nx, &ny), 0x20000);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, 2);
  // The distance from (0, 0) to (2, 2) truncates to 2, under the landing distance of 3, so the
  // target is stored and the speed returned is 0.
  EXPECT_EQ(Obj_GlideToward(&v, 0, 0, 2, 2, 0x30000, 4, &nx, &ny), 0);
  EXPECT_EQ(nx, 2);
}

TEST_F(MotionTest, VelocityRampsAndAxisAcceleration) {
  SceneObject* o = Make(10, 20);
  // 1.5 pixels per frame: 10 becomes 11.5 and then 13, and x shows the whole part.
  Obj_SetMotionVector(o, 0, 0x18000);
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->x, 11);
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->x, 13);
  EXPECT_EQ(o->y, 20);
  // The ramp adds one pixel per frame to the speed before the move: 13 + 2.5 = 15.5. The next sum,
  // 3.5, is cut to the limit of 3, giving 18.5, and reaching the limit clears the ramp flag.
  Obj_SetSpeedRampUp(o, 0x10000, 0x30000);
  Obj_UpdateMotion(o);  // speed 2.5
  EXPECT_EQ(o->speed, 0x28000);
  EXPECT_EQ(o->x, 15);
  Obj_UpdateMotion(o);  // speed 3 reaches the limit; the half pixel was carried
  EXPECT_EQ(o->speed, 0x30000);
  EXPECT_EQ(o->motionFlags & kMotionRampUp, 0u);
  EXPECT_EQ(o->x, 18);
  Obj_SetSpeed(o, 0);
  EXPECT_EQ(o->motionFlags & kMotionVelocity, 0u);

  SceneObject* a = Make(0, 0);
  // Speed 0 leaves x still, so whatever movement follows comes from the y acceleration.
  Obj_SetMotionVector(a, 0, 0);
  Obj_SetMoveY(a, 0x10000, 0x28000);
  for (int i = 0; i < 4; ++i) Obj_UpdateMotion(a);
  EXPECT_EQ(a->vy, 0x28000);  // 1, 2, 2.5, 2.5
  EXPECT_EQ(a->y, 8);  // 1, 3, 5 and a half carried, 8
  EXPECT_EQ(a->x, 0);
}

TEST_F(MotionTest, HomingTurnsTowardTheTarget) {
  SceneObject* target = Make(0, 100);
  SceneObject* o = Make(0, 0);
  // The target is straight below, direction 64, and a turn is limited to 16, so it takes four
  // updates to face it and the fifth changes nothing.
  Obj_StartHoming(o, target, 0x10000, 0, 16, 1);
  std::vector<int32_t> dirs;
  for (int i = 0; i < 5; ++i) {
    Obj_UpdateMotion(o);
    dirs.push_back(o->direction);
  }
  EXPECT_EQ(dirs, (std::vector<int32_t>{16, 32, 48, 64, 64}));
  // Homing only turns; the object moves when velocity motion is on too.
  EXPECT_EQ(o->x, 0);
  EXPECT_EQ(o->y, 0);
  // Passing -1 for both keeps the direction and speed set by homing, 64 and one pixel, so one
  // update moves the object down by 1.
  Obj_SetMotionVector(o, -1, -1);
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->y, 1);

  // A target that is gone leaves the direction alone.
  SceneObject* h = Make(0, 0);
  Obj_StartHoming(h, target, 0x10000, 0, 16, 2);
  // Destroyed before the first update of h. A live target at this place would have pulled the
  // direction toward 64.
  Obj_Destroy(target);
  Obj_UpdateMotion(h);
  Obj_UpdateMotion(h);
  EXPECT_EQ(h->direction, 0);
}

// The creation point (200, 100) stays the centre while x and y circle it. An update places the
// object at the current angle and then advances it by 64, so the fourth leaves the angle at 0
// again.
TEST_F(MotionTest, OrbitAroundTheBase) {
  SceneObject* o = Make(200, 100);
  Obj_StartOrbit(o, 50 << 16, 0, 64);
  std::vector<std::pair<int32_t, int32_t>> at;
  for (int i = 0; i < 4; ++i) {
    Obj_UpdateMotion(o);
    at.emplace_back(o->x, o->y);
  }
  EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{{250, 100}, {200, 150}, {150, 100}, {200, 50}}));
  // The x radius is halved, 50 >> 1 = 25, so angle 0 gives 225, and y stays on the centre line.
  Obj_SetOrbitShift(o, 1, 40);  // an ellipse; 32 or more flattens the axis
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->x, 225);
  EXPECT_EQ(o->y, 100);
  // 64 - 100 would be negative, so the orbit speed stops at 0 and does not reverse.
  EXPECT_EQ(Obj_AddOrbitSpeed(o, -100), 0);
  Obj_PlaceOnOrbit(o, -1, 64);
  EXPECT_EQ(o->y, 100);  // shifted away
  Obj_ClearMotionFlags(o, kMotionOrbit);
  EXPECT_EQ(o->orbitOffsetX, 0);
}

TEST_F(MotionTest, ZoomInOutAndPulse) {
  SceneObject* o = Make(0, 0);
  // A start value of 0 leaves the zoom at 1.0. Steps of 0x4000 reach the limit of 0x18000 on the
  // second update, and the third must not pass it.
  Obj_StartZoomIn(o, 0, 0x4000, 0x18000);
  EXPECT_NE(o->flags & kDrawZoom, 0u);
  EXPECT_EQ(o->zoomX, 0x10000);
  EXPECT_TRUE(Obj_IsZooming(o));
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->zoomX, 0x14000);
  Obj_UpdateMotion(o);
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->zoomY, 0x18000);
  EXPECT_EQ(o->currentZoomX, 0x18000);
  EXPECT_FALSE(Obj_IsZooming(o));
  EXPECT_NE(o->motionFlags & kMotionZoomIn, 0u);  // stays set

  Obj_StartZoomOut(o, 0x8000, 0x4000, 0x1000);
  Obj_UpdateMotion(o);
  EXPECT_EQ(o->zoomX, 0x4000);

  // The first leg is half as long as the later ones, which centres the swing on the start value:
  // 0x10000 plus and minus 2 * 0x1000.
  Obj_StartZoomTo(o, 0x10000, 0x1000, 2);
  std::vector<int32_t> z;
  for (int i = 0; i < 8; ++i) {
    Obj_UpdateMotion(o);
    z.push_back(o->zoomX);
  }
  // Grows for 2 frames, then shrinks for 4, then grows for 4.
  EXPECT_EQ(z, (std::vector<int32_t>{0x11000, 0x12000, 0x11000, 0x10000, 0xF000, 0xE000, 0xF000, 0x10000}));
}

TEST_F(MotionTest, InvisibleSkipsTheDraw) {
  SceneObject* o = Make(0, 0);
  Obj_SetInvisible(o, 1);
  // Cleared by hand so that the check below proves that the update itself sets the bit again.
  o->stateFlags &= ~kObjSkipDrawOnce;
  Obj_UpdateMotion(o);
  EXPECT_NE(o->stateFlags & kObjSkipDrawOnce, 0u);
  Obj_SetInvisible(o, 0);
  EXPECT_EQ(o->motionFlags & kMotionInvisible, 0u);
  SceneObject still;
  EXPECT_EQ(Obj_UpdateMotion(&still), 0);  // no motion at all
}

TEST_F(MotionTest, ThreeDimensionalMotion) {
  SceneObject* o = Make(0, 0);
  // Elevation 64 turns the whole speed into height, so vx is 0 and two pixels are added to
  // baseHeight per frame.
  Obj_SetMotion3D(o, 0, 0x20000, 64);  // straight along +z
  EXPECT_EQ(o->vx, 0);
  EXPECT_EQ(o->vz, 0x20000);
  Obj_UpdateMotion3D(o);
  EXPECT_EQ(o->baseHeight, 2);
  EXPECT_EQ(o->x, 0);

  SceneObject* g = Make(0, 0);
  Obj_StartGlide3D(g, 40, 0, 40, 0x10000, 0);
  for (int i = 0; i < 200 && !Obj_IsNotGliding(g); ++i) Obj_UpdateMotion3D(g);
  EXPECT_TRUE(Obj_IsNotGliding(g));
  EXPECT_EQ(g->baseX, 40);
  EXPECT_EQ(g->baseHeight, 40);

  // 3D homing turns the direction and the elevation, each by at most the turn limit a step.
  SceneObject* target = Make(100, 0);
  target->baseHeight = 100;
  SceneObject* m = Make(0, 0);
  // The target is 100 away and 100 higher, an elevation of 32. With a limit of 8 that takes four
  // updates, while the direction is right from the start.
  Obj_StartHoming3D(m, target, 0x10000, 0, 8, 0, 1);
  std::vector<int32_t> elevations;
  for (int i = 0; i < 5; ++i) {
    Obj_UpdateMotion3D(m);
    elevations.push_back(m->elevation);
    EXPECT_EQ(m->direction, 0);
  }
  EXPECT_EQ(elevations, (std::vector<int32_t>{8, 16, 24, 32, 32}));

  SceneObject* a = Make(0, 0);
  // Aiming has no turn limit: the elevation of 32 is there at once, without an update.
  Obj_AimAt3D(a, 100, 0, 100, 0x10000);
  EXPECT_EQ(a->direction, 0);
  EXPECT_EQ(a->elevation, 32);
  EXPECT_NE(a->motionFlags & kMotion3D, 0u);
}

// The picture is one solid colour, so its two rows give two runs. A quarter turn swaps width and
// height. The caller owns the returned image and releases it with Plat_Free; a width of 0 returns
// null and leaves nothing to release.
TEST(MotionShapes, RotatedPictureKeepsItsPixels) {
  std::vector<uint16_t> px(4 * 2, 0x1234);
  ShapeImage* same = Shape_CreateRotated(0, 4, 2, 4, px.data(), 0, 0, 0, -1);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->width, 4);
  EXPECT_EQ(same->height, 2);
  EXPECT_EQ(same->runCount, 2);
  EXPECT_EQ(ShapeRun_Pixels(ShapeImage_FirstRun(same))[0], 0x1234);
  ShapeImage* quarter = Shape_CreateRotated(64, 4, 2, 4, px.data(), 0, 0, 0, -1);
  ASSERT_NE(quarter, nullptr);
  EXPECT_EQ(quarter->width, 2);
  EXPECT_EQ(quarter->height, 4);
  Plat_Free(same);
  Plat_Free(quarter);
  EXPECT_EQ(Shape_CreateRotated(0, 0, 2, 4, px.data(), 0, 0, 0, -1), nullptr);
}

}  // namespace
