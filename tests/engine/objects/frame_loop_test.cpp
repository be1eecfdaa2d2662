#include "engine/objects/frame_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"

namespace {

// ---- frame timer ----

TEST(FrameTimerTest, RateSixtyGivesSeventeenMsAndSixtyTwoFpsUntilTimed) {
  Plat_SetFrameRate(60);
  EXPECT_EQ(Plat_GetFramePeriod(), 17);
  EXPECT_EQ(Plat_GetCurrentFps(), 62);
  Plat_SetFrameRate(0);  // nonsense rates pace at one frame a second instead of dividing by 0
  EXPECT_EQ(Plat_GetFramePeriod(), 1000);
}

TEST(FrameTimerTest, TwelveLateFramesAreSkippedThenTheBacklogIsDropped) {
  Plat_SetFrameRate(60);
  std::vector<int> results;
  for (int i = 0; i < 13; ++i) {
    os::headless::Advance(40);  // more than two periods each time
    results.push_back(Plat_FrameTimer(12));
  }
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // After the drop the timer is at most a period behind, so the next quick frame waits and draws.
  EXPECT_EQ(Plat_GetLateFrameCount(), 0);
  const uint32_t before = os::TickMs();
  EXPECT_EQ(Plat_FrameTimer(12), 1);
  EXPECT_LE(os::TickMs() - before, 17u);
}

TEST(FrameTimerTest, QuickFramesWaitOutThePeriod) {
  Plat_SetFrameRate(60);
  const uint32_t start = os::TickMs();
  for (int i = 0; i < 10; ++i) {
    os::headless::Advance(3);
    ASSERT_EQ(Plat_FrameTimer(12), 1);
  }
  EXPECT_EQ(os::TickMs() - start, 170u);
  EXPECT_EQ(Plat_GetCurrentFps(), 1000 / 17);
}

TEST(FrameTimerTest, StalledRunSkipsTheFramesThePacingRuleGives) {
  Plat_SetFrameRate(60);
  int drawn = 0, skipped = 0;
  std::vector<int> skippedAfterStall;
  for (int frame = 0; frame < 300; ++frame) {
    os::headless::Advance(5);  // the frame's own work
    if (frame == 100) os::headless::Advance(100);
    if (frame == 200) os::headless::Advance(1000);
    if (Plat_FrameTimer(12)) ++drawn;
    else ++skipped;
    if (frame == 110 || frame == 230) skippedAfterStall.push_back(skipped);
  }
  // 100 ms late: 83 left after one period, losing 12 ms per 5 ms frame: 6 frames skipped.
  // 1000 ms late: twelve skips, then the thirteenth frame is drawn and the backlog dropped.
  EXPECT_EQ(skippedAfterStall, (std::vector<int>{6, 18}));
  EXPECT_EQ(skipped, 18);
  EXPECT_EQ(drawn, 282);
}

TEST(FrameTimerTest, ClockWrapDoesNotLookLikeAStall) {
  os::headless::SetTick(0xFFFFFFF0u);
  Plat_SetFrameRate(60);
  os::headless::Advance(30);  // crosses 2^32
  EXPECT_EQ(Plat_FrameTimer(12), 1);
  EXPECT_EQ(Plat_GetLateFrameCount(), 0);
}

// ---- frame passes ----

std::vector<SceneObject*> g_processed;
std::vector<int32_t> g_drawCallX;
std::vector<SceneObject*> g_drawCalls;
SceneObject* g_victim = nullptr;
int32_t g_spawnDefinition = -1;
int g_hitsSeen = -1;

void Record(SceneObject* o, int32_t flags) {
  if (flags == -1) {
    g_drawCalls.push_back(o);
    g_drawCallX.push_back(o->x);
    return;
  }
  g_processed.push_back(o);
}
void DestroyVictim(SceneObject* o, int32_t flags) {
  Record(o, flags);
  if (flags != -1 && g_victim) {
    Obj_Destroy(g_victim);
    g_victim = nullptr;
  }
}
void Spawn(SceneObject* o, int32_t flags) {
  Record(o, flags);
  if (flags != -1 && g_spawnDefinition >= 0) {
    Obj_Create(0, 0, g_spawnDefinition, 0);
    g_spawnDefinition = -1;
  }
}
void Register(SceneObject* o, int32_t flags) {
  Record(o, flags);
  if (flags == -1) return;
  g_hitsSeen = 0;
  for (HitRect* e = Obj_FindHitRectAt(0, 0, -1000, -1000, 1000, 1000); e;
       e = Obj_FindNextHitRectAt(0, 0, -1000, -1000, 1000, 1000))
    ++g_hitsSeen;
  Obj_AddHitRectAt(o, 0, 0, 1, 1);
}
// A process function that runs its own plane iteration, moving the pool's walk position.
void Enumerate(SceneObject* o, int32_t flags) {
  Record(o, flags);
  int32_t next = 0;
  SceneObject* any = nullptr;
  Obj_EnumPlaneLists(0, 4095, &next, &any);
  while (Obj_EnumPlaneLists(-1, 4095, &next, &any)) {
  }
}

const ObjectProcessFn kLoopTable[] = {nullptr, Record, DestroyVictim, Spawn, Register, Enumerate};

enum Def { kPlain0 = 0, kPlain5, kDestroyer, kSpawner, kRegistrar, kEnumerator, kDrawCall, kPlain9 };

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Obj_InitPool(64, kLoopTable, 6), 1);
    Define(kPlain0, 0, 1);
    Define(kPlain5, 5, 1);
    Define(kDestroyer, 5, 2);
    Define(kSpawner, 5, 3);
    Define(kRegistrar, 2, 4);
    Define(kEnumerator, 5, 5);
    SceneObject* d = Define(kDrawCall, 3, 1);
    d->stateFlags |= kObjDrawCall;
    Define(kPlain9, 9, 1);
    Obj_CommitBaseDefinitions();
    g_processed.clear();
    g_drawCalls.clear();
    g_drawCallX.clear();
    g_victim = nullptr;
    g_spawnDefinition = -1;
  }
  void TearDown() override { Obj_FreePool(); }
  static SceneObject* Define(int32_t n, int32_t plane, int32_t code) {
    SceneObject* d = Obj_NewDefinition(n, 0);
    d->plane = plane;
    d->processCode = code;
    d->shapeId = -1;
    return d;
  }
  static SceneObject* Make(int32_t def, int32_t x = 0) { return Obj_Create(x, 0, def, 0); }
};

TEST_F(FrameLoopTest, UpdatePassRunsPlaneByPlaneFromTheFirstPlane) {
  SceneObject* p9 = Make(kPlain9);
  SceneObject* p5 = Make(kPlain5);
  SceneObject* p0 = Make(kPlain0);
  SceneObject* p5b = Make(kPlain5);
  EXPECT_NE(Obj_RunFrame(0, nullptr), 0);
  EXPECT_EQ(g_processed, (std::vector<SceneObject*>{p0, p5, p5b, p9}));
  g_processed.clear();
  Obj_RunFrame(5, nullptr);
  EXPECT_EQ(g_processed, (std::vector<SceneObject*>{p5, p5b, p9}));
}

TEST_F(FrameLoopTest, DestroyingTheNextObjectLosesNoOneElse) {
  SceneObject* a = Make(kDestroyer);
  SceneObject* b = Make(kPlain5);
  SceneObject* c = Make(kPlain5);
  SceneObject* d = Make(kPlain9);
  g_victim = b;
  Obj_RunFrame(0, nullptr);
  EXPECT_EQ(g_processed, (std::vector<SceneObject*>{a, c, d}));
}

TEST_F(FrameLoopTest, CreatedObjectsAreReachedButDrawnOnlyNextFrame) {
  SceneObject* s = Make(kSpawner);
  SceneObject* later = Make(kPlain9);
  // A spawn into plane 3, already passed, waits for the next frame.
  g_spawnDefinition = kDrawCall;
  Obj_RunFrame(0, nullptr);
  EXPECT_EQ(g_processed, (std::vector<SceneObject*>{s, later}));
  EXPECT_TRUE(g_drawCalls.empty());  // created with skip-draw-once
  g_processed.clear();
  Obj_RunFrame(0, nullptr);
  ASSERT_EQ(g_processed.size(), 3u);
  EXPECT_EQ(g_drawCalls.size(), 1u);

  // A spawn into a later plane is processed in the same pass.
  g_processed.clear();
  g_spawnDefinition = kPlain9;
  Obj_RunFrame(0, nullptr);
  EXPECT_EQ(g_processed.size(), 4u);
  EXPECT_EQ(g_processed.back()->listPlane, 9);
}

TEST_F(FrameLoopTest, ProcessFunctionsWithTheirOwnIterationDoNotDerailTheWalk) {
  SceneObject* e = Make(kEnumerator);
  SceneObject* b = Make(kPlain5);
  SceneObject* c = Make(kPlain9);
  SceneObject* a = Make(kPlain0);
  Obj_RunFrame(0, nullptr);
  EXPECT_EQ(g_processed, (std::vector<SceneObject*>{a, e, b, c}));
}

TEST_F(FrameLoopTest, DrawCallWithoutShapeAndChainScaling) {
  SceneObject* head = Make(kPlain0, 60);
  head->stateFlags |= kObjChainStart;
  head->zoomX = 0x8000;
  head->zoomY = 0;
  SceneObject* child = Make(kDrawCall, 100);
  child->stateFlags |= kObjScaledWithChain;
  child->y = 40;
  child->shapeId = 7;  // queued (without an image here), so scaled around the head
  Obj_AddToChain(head, child);
  Obj_RunFrame(0, nullptr);  // first frame: skipped once
  EXPECT_TRUE(g_drawCalls.empty());
  Obj_RunFrame(0, nullptr);
  ASSERT_EQ(g_drawCalls, std::vector<SceneObject*>{child});
  EXPECT_EQ(g_drawCallX, std::vector<int32_t>{80});
  EXPECT_EQ(child->x, 100);
  EXPECT_EQ(child->y, 40);  // zoom 0 leaves the axis alone
}

TEST_F(FrameLoopTest, HitListHoldsOnlyThisFramesEarlierRegistrations) {
  Make(kRegistrar);
  Make(kRegistrar);
  Make(kRegistrar);
  std::vector<int> seen;
  for (int frame = 0; frame < 2; ++frame) {
    g_processed.clear();
    Obj_RunFrame(0, nullptr);
    seen.push_back(Obj_GetHitRectCount());
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 3}));
  EXPECT_EQ(g_hitsSeen, 2);  // the last one saw the two processed before it
}

// The watcher hears each object's call begin (the object) and end (null), in both passes;
// without a watcher nothing is heard.
std::vector<const SceneObject*> g_watched;
void Watch(const SceneObject* o) {
  g_watched.push_back(o);
}

TEST_F(FrameLoopTest, TheVisitWatchBracketsEveryCall) {
  SceneObject* plain = Make(kPlain5);
  SceneObject* drawn = Make(kDrawCall);
  Obj_RunFrame(0, nullptr);  // the draw call's first frame is skipped once
  g_watched.clear();
  Obj_SetVisitWatch(&Watch);
  Obj_RunFrame(0, nullptr);
  Obj_SetVisitWatch(nullptr);
  // Update pass: plane 3 then 5; draw pass the same objects again.
  EXPECT_EQ(g_watched, (std::vector<const SceneObject*>{drawn, nullptr, plain, nullptr, drawn, nullptr, plain, nullptr}));
  g_watched.clear();
  Obj_RunFrame(0, nullptr);
  EXPECT_TRUE(g_watched.empty());
}

TEST_F(FrameLoopTest, AfterProcessRunsBetweenThePasses) {
  static int calls;
  calls = 0;
  Make(kPlain0);
  Obj_RunFrame(0, [] { ++calls; });
  EXPECT_EQ(calls, 1);
  Obj_FreePool();
  ASSERT_EQ(Obj_InitPool(8, kLoopTable, 6), 1);
  EXPECT_EQ(Obj_RunFrame(0, [] { ++calls; }), 1);  // nothing live: nothing runs
  EXPECT_EQ(calls, 1);
}

TEST_F(FrameLoopTest, ArenaResetDropsOneFrameButNeverTwoInARow) {
  EXPECT_EQ(Obj_FrameLoadStatus(), 1);
  Obj_NoteShapeArenaReset();
  EXPECT_EQ(Obj_FrameLoadStatus(), 0);
  Obj_NoteShapeArenaReset();
  EXPECT_EQ(Obj_FrameLoadStatus(), 2);
  EXPECT_EQ(Obj_FrameLoadStatus(), 1);
  Obj_NoteShapeArenaReset();
  EXPECT_EQ(Obj_FrameLoadStatus(), 0);
  // The pool's start-up starts the status afresh.
  Obj_FreePool();
  ASSERT_EQ(Obj_InitPool(8, kLoopTable, 6), 1);
  Obj_NoteShapeArenaReset();
  EXPECT_EQ(Obj_FrameLoadStatus(), 0);
}

}  // namespace
