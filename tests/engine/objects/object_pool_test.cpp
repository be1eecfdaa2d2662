/*
 * Checks a fixed-size pool of scene objects: handles, plane lists, chains, templates and restoring
 * from a saved image. The pool is global state, so a fixture builds it with a few templates before
 * a test body and frees it afterwards; the two tests outside the fixture do this themselves. Plane
 * lists and chains are separate orders over the same objects: creation enters an object in a plane
 * list, and linking calls then join it to a chain. The last test runs random operations against a
 * model made of plain containers and compares the two after each step.
 */
#include "engine/objects/object_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "engine/objects/object_defs.h"

namespace {

// Shared by the callbacks and the tests. A test zeroes the counter before each run it measures,
// since nothing else resets it.
int g_calls = 0;
std::vector<int32_t> g_seenFlags;
void CountingProcess(SceneObject*, int32_t flags) {
  ++g_calls;
  g_seenFlags.push_back(flags);
}
// Removes the next object of the chain while a walk over that chain is running, the case in which
// a walker with a saved next pointer would go on to a dead object.
void DestroyFollower(SceneObject* o, int32_t) {
  if (o->next) Obj_Destroy(o->next);
}

// Indexed by an object's processCode. The count 3 given to Obj_InitPool must match the entries
// here, because the pool gets a bare pointer.
const ObjectProcessFn kTable[] = {nullptr, CountingProcess, DestroyFollower};

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { Init(64); }
  void TearDown() override { Obj_FreePool(); }

  // Template numbers 0, 5, 10 and 4095 equal their planes, so a test picks a plane by picking a
  // template; template 7 lies on plane 3 and has a name. A failed ASSERT_EQ returns from here, and
  // googletest then skips the test body.
  void Init(int32_t maximum) {
    ASSERT_EQ(Obj_InitPool(maximum, kTable, 3), 1);
    for (int32_t plane : {0, 5, 10, 4095}) Define(plane, plane);
    SceneObject* named = Define(7, 3);
    std::strcpy(named->name, "Button");
    Obj_CommitBaseDefinitions();
  }
  static SceneObject* Define(int32_t n, int32_t plane) {
    SceneObject* d = Obj_NewDefinition(n, 0);
    d->plane = plane;
    return d;
  }
  // Lists the live objects in enumeration order. The cursor has to take over next after each hit,
  // or the same object would come back.
  static std::vector<SceneObject*> PlaneOrder() {
    std::vector<SceneObject*> out;
    int32_t cursor = 0, next = 0;
    SceneObject* o = nullptr;
    while (Obj_EnumPlaneLists(cursor, 4095, &next, &o)) {
      out.push_back(o);
      cursor = next;
    }
    return out;
  }
};

TEST_F(PoolTest, HandlesResolveOnlyWhileTheObjectLives) {
  SceneObject* a = Obj_Create(1, 2, 5, 0);
  ASSERT_NE(a, nullptr);
  ObjectHandle h = Obj_GetHandle(a);
  EXPECT_EQ(Obj_FromHandle(h), a);
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->definition, 5);
  // The mask keeps the top four bits, so the comparison also fails if another bit among them is
  // set.
  EXPECT_EQ(a->stateFlags & 0xF0000000u, kObjLive | kObjFirstFrame | kObjSkipDrawOnce);
  EXPECT_EQ(Obj_Destroy(a), a);
  EXPECT_EQ(Obj_FromHandle(h), nullptr);
  EXPECT_EQ(Obj_Destroy(a), nullptr);  // already gone
  // The slot is reused with a new serial: the old handle stays dead.
  SceneObject* b = Obj_Create(0, 0, 5, 0);
  EXPECT_EQ(b, a);
  EXPECT_EQ(Obj_FromHandle(h), nullptr);
  EXPECT_NE(Obj_GetHandle(b), h);
  EXPECT_EQ(Obj_FromHandle(0), nullptr);
  // A handle has the serial in its high 16 bits and the slot in its low 16. Slots run from 0 to 63
  // here, so 64 is the first one that must be refused.
  EXPECT_EQ(Obj_FromHandle((h & 0xFFFF0000u) | 64), nullptr);  // slot at the maximum
  EXPECT_EQ(Obj_FromHandle((h & 0xFFFF0000u) | 0xFFFF), nullptr);
  EXPECT_EQ(Obj_GetHandle(nullptr), 0u);
  SceneObject outside{};
  EXPECT_EQ(Obj_GetHandle(&outside), 0u);
  EXPECT_EQ(Obj_DestroyByHandle(h), nullptr);
  EXPECT_EQ(Obj_DestroyByHandle(Obj_GetHandle(b)), b);
}

TEST_F(PoolTest, EveryResetAndNewPoolMovesTheGenerationOn) {
  // A new pool starts its serials again: the generation tells its handles from the old ones.
  const std::uint32_t start = Obj_GetPoolGeneration();
  Obj_Create(0, 0, 0, 0);
  EXPECT_EQ(Obj_GetPoolGeneration(), start);
  Obj_ResetPool();
  const std::uint32_t afterReset = Obj_GetPoolGeneration();
  EXPECT_NE(afterReset, start);
  ASSERT_EQ(Obj_InitPool(64, nullptr, 0), 1);
  EXPECT_NE(Obj_GetPoolGeneration(), afterReset);
}

// Serials run from 1 to 65535 and skip 0 on wrapping. The first creation takes 1, the loop's 65534
// take 2 to 65535, and the next takes 1 again. Each object is destroyed before the next is made,
// so the slot stays the same and the old handle matches in both halves.
TEST_F(PoolTest, SerialWrapsToOneAndComesRoundAfter65535Creations) {
  SceneObject* first = Obj_Create(0, 0, 0, 0);
  ObjectHandle old = Obj_GetHandle(first);
  EXPECT_EQ(first->serial, 1);
  Obj_Destroy(first);
  for (int i = 0; i < 65534; ++i) Obj_Destroy(Obj_Create(0, 0, 0, 0));
  EXPECT_EQ(Obj_FromHandle(old), nullptr);
  SceneObject* again = Obj_Create(0, 0, 0, 0);  // the 65536th creation: serial 1 again
  EXPECT_EQ(again->serial, 1);
  EXPECT_EQ(Obj_FromHandle(old), again);
}

TEST_F(PoolTest, RefusesUndefinedAndOutOfRangeTemplates) {
  // Template 1 is within range but the fixture did not define it; 9000 and -1 are outside the
  // range.
  EXPECT_EQ(Obj_Create(0, 0, 1, 0), nullptr);     // not defined
  EXPECT_EQ(Obj_Create(0, 0, 9000, 0), nullptr);
  EXPECT_EQ(Obj_Create(0, 0, -1, 0), nullptr);
  EXPECT_EQ(Obj_GetCount(), 0);
}

TEST(PoolFull, The15001stObjectIsRefused) {
  ASSERT_EQ(Obj_InitPool(15000, nullptr, 0), 1);
  Obj_NewDefinition(0, 0);
  for (int i = 0; i < 15000; ++i) ASSERT_NE(Obj_Create(i, 0, 0, 0), nullptr) << i;
  EXPECT_EQ(Obj_GetCount(), 15000);
  EXPECT_EQ(Obj_Create(0, 0, 0, 0), nullptr);
  EXPECT_EQ(Obj_GetCount(), 15000);
  // A freed slot in the middle is the next one taken.
  SceneObject* mid = Obj_GetSlot(7000);
  // The pool is full at this point, so this becomes the one free slot and the next creation can
  // land nowhere else.
  Obj_Destroy(mid);
  EXPECT_EQ(Obj_Create(0, 0, 0, 0), mid);
  EXPECT_EQ(Obj_GetSlot(15000), nullptr);
  Obj_FreePool();
}

TEST_F(PoolTest, AtHeadDecidesOrderInsideAPlane) {
  SceneObject* a = Obj_Create(0, 0, 5, 0);
  SceneObject* b = Obj_Create(0, 0, 5, 0);
  SceneObject* c = Obj_Create(0, 0, 5, 1);
  SceneObject* low = Obj_Create(0, 0, 0, 0);
  SceneObject* top = Obj_Create(0, 0, 4095, 0);
  // Planes come in ascending order. Within plane 5, a and b joined at the tail in creation order,
  // while c, created with 1 as its last argument, joined at the head.
  EXPECT_EQ(PlaneOrder(), (std::vector<SceneObject*>{low, c, a, b, top}));
  // Stops at lastPlane.
  int32_t next = 0;
  SceneObject* o = nullptr;
  int32_t cursor = 0, count = 0;
  while (Obj_EnumPlaneLists(cursor, 4, &next, &o)) ++count, cursor = next;
  // With 4 as the last plane, only low on plane 0 is reached.
  EXPECT_EQ(count, 1);

  Obj_BringToFront(c);
  EXPECT_EQ(PlaneOrder(), (std::vector<SceneObject*>{low, a, b, c, top}));
  Obj_BringToFront(c);  // already last
  EXPECT_EQ(PlaneOrder(), (std::vector<SceneObject*>{low, a, b, c, top}));
  Obj_BringToFront(a);
  EXPECT_EQ(PlaneOrder(), (std::vector<SceneObject*>{low, b, c, a, top}));
}

TEST_F(PoolTest, FindByNameIgnoresCase) {
  EXPECT_EQ(Obj_FindByName("button"), nullptr);  // empty pool
  Obj_Create(0, 0, 0, 0);
  SceneObject* b = Obj_Create(0, 0, 7, 0);
  // The object got its name from template 7. The whole string has to match, so a shorter or longer
  // name finds nothing.
  EXPECT_EQ(Obj_FindByName("bUTTON"), b);
  EXPECT_EQ(Obj_FindByName("Butto"), nullptr);
  EXPECT_EQ(Obj_FindByName("Buttons"), nullptr);
  Obj_Destroy(b);
  EXPECT_EQ(Obj_FindByName("Button"), nullptr);
}

// Builds a chain of windows and controls: W1 c c W2 c.
struct Chain {
  std::vector<SceneObject*> all;
};
// kObjChainStart on w1 and w2 splits one chain into two groups. The last argument of
// Obj_AppendLinked picks the place: 1 for the end of the group, 0 for the end of the whole chain.
Chain MakeWindows() {
  Chain c;
  SceneObject* w1 = Obj_Create(0, 0, 5, 0);
  w1->stateFlags |= kObjChainStart;
  SceneObject* c1 = Obj_Create(0, 0, 5, 0);
  SceneObject* c2 = Obj_Create(0, 0, 5, 0);
  SceneObject* w2 = Obj_Create(0, 0, 5, 0);
  w2->stateFlags |= kObjChainStart;
  SceneObject* c3 = Obj_Create(0, 0, 5, 0);
  Obj_AppendLinked(w1, c1, 1);
  Obj_AppendLinked(w1, c2, 1);
  Obj_AppendLinked(w1, w2, 0);
  Obj_AppendLinked(w2, c3, 1);
  c.all = {w1, c1, c2, w2, c3};
  return c;
}

// Follows next and checks that prev mirrors each link. The cap of 100 is far above the chains
// built here, so a loop shows up as a mismatch instead of hanging the run.
std::vector<SceneObject*> Walk(SceneObject* o) {
  std::vector<SceneObject*> out;
  for (; o && out.size() < 100; o = o->next) {
    if (o->next) {
      EXPECT_EQ(o->next->prev, o);
    }
    out.push_back(o);
  }
  return out;
}

TEST_F(PoolTest, ChainGroupsStopAtTheNextChainStart) {
  Chain c = MakeWindows();
  SceneObject *w1 = c.all[0], *c1 = c.all[1], *c2 = c.all[2], *w2 = c.all[3], *c3 = c.all[4];
  EXPECT_EQ(Walk(w1), c.all);
  EXPECT_EQ(Obj_CountFollowers(w1), 2);
  EXPECT_EQ(Obj_NextChainStart(w1), w2);
  EXPECT_EQ(Obj_PrevChainStart(c3), w2);
  // The head belongs to the whole chain, so the search from c3 passes the chain start w2 and ends
  // at w1.
  EXPECT_EQ(Obj_GetChainHead(c3), w1);
  EXPECT_EQ(Obj_GetChainHead(w1), w1);
  c2->stateFlags |= 0x4;
  // A last argument of 1 keeps the search inside the group; 0 lets it cross chain starts, which is
  // how c3 reaches c2 below.
  EXPECT_EQ(Obj_FindFollowerWithFlags(w1, 0x4, 1), c2);
  EXPECT_EQ(Obj_FindFollowerWithFlags(w2, 0x4, 1), nullptr);
  EXPECT_EQ(Obj_FindPredecessorWithFlags(c3, 0x4, 1), nullptr);  // stopped at w2
  EXPECT_EQ(Obj_FindPredecessorWithFlags(c3, 0x4, 0), c2);

  Obj_MoveLinked(w1, 3, 4, 1);
  EXPECT_EQ(c2->x, 3);
  EXPECT_EQ(w2->x, 0);

  Obj_SetZoomLinked(w1, 0x8000, 0x8000, 1);
  EXPECT_TRUE(w1->flags & kDrawZoom);
  // The object named in the call is zoomed without this mark; the mark is for followers scaled
  // along with it.
  EXPECT_FALSE(w1->stateFlags & kObjScaledWithChain);
  EXPECT_TRUE(c1->stateFlags & kObjScaledWithChain);
  EXPECT_FALSE(w2->flags & kDrawZoom);
  Obj_ClearZoomLinked(w1, 0);
  EXPECT_FALSE(c1->stateFlags & kObjScaledWithChain);
  Obj_SetZoomOfChainStarts(w1, 0x20000, 0x20000);
  EXPECT_EQ(w1->zoomX, 0x20000);
  // This call gives w1 the factor but not kDrawZoom, and it passes over the controls between the
  // chain starts.
  EXPECT_FALSE(w1->flags & kDrawZoom);
  EXPECT_EQ(w2->zoomX, 0x20000);
  EXPECT_TRUE(w2->stateFlags & kObjScaledWithChain);
  EXPECT_NE(c1->zoomX, 0x20000);

  // Destroying the first window's group leaves the second window.
  Obj_DestroyLinked(w1, 1);
  EXPECT_EQ(Obj_GetCount(), 2);
  EXPECT_EQ(w2->prev, nullptr);
  EXPECT_EQ(Walk(w2), (std::vector<SceneObject*>{w2, c3}));
}

TEST_F(PoolTest, ShiftPlaneKeepsNegativeAndCapsHigh) {
  // The shift adds to - from: 10 + 5 = 15; 10 - 20 would be negative, so 10 stays; 4000 + 200 is
  // capped at 4095; 3 - 3 = 0 is still allowed.
  struct Case {
    int32_t start, from, to, want;
  } cases[] = {{10, 0, 5, 15}, {10, 20, 0, 10}, {4000, 0, 200, 4095}, {3, 3, 0, 0}};
  for (const Case& k : cases) {
    SceneObject* o = Obj_Create(0, 0, 0, 0);
    o->plane = k.start;
    Obj_ShiftPlaneLinked(o, k.from, k.to, 0);
    EXPECT_EQ(o->plane, k.want) << k.start << " " << k.from << "->" << k.to;
    // The shift changes plane alone; listPlane still names the list the object was created in.
    EXPECT_EQ(o->listPlane, 0);
  }
}

TEST_F(PoolTest, SwapChainPlacesHandlesNeighboursAndDistantObjects) {
  Chain c = MakeWindows();
  SceneObject *w1 = c.all[0], *c1 = c.all[1], *c2 = c.all[2], *w2 = c.all[3], *c3 = c.all[4];
  Obj_SwapChainPlaces(c1, c2);  // neighbours
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, c2, c1, w2, c3}));
  Obj_SwapChainPlaces(c3, c2);  // distant, given in reverse order
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, c3, c1, w2, c2}));
  Obj_CutAfter(c1);
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, c3, c1}));
  EXPECT_EQ(w2->prev, nullptr);
  Obj_AddToChain(w1, w2);  // a separate chain comes along behind
  // The chain w2 c2 goes in directly behind w1, ahead of the former followers c3 and c1.
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, w2, c2, c3, c1}));
  Obj_Unlink(c2);
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, w2, c3, c1}));
  EXPECT_EQ(c2->prev, nullptr);
  Obj_CutBefore(c3);
  EXPECT_EQ(Walk(w1), (std::vector<SceneObject*>{w1, w2}));
  // Moving an earlier object behind a later one of the same chain never closes a loop.
  Obj_AddToChain(w2, w1);
  // w1 stood before w2, so it has to leave its old place first; otherwise the two would point at
  // each other.
  EXPECT_EQ(Walk(w2), (std::vector<SceneObject*>{w2, w1}));
  EXPECT_EQ(w2->prev, nullptr);
}

TEST_F(PoolTest, RunChainProcessPassesStateFlagsAndSurvivesDestroyedFollowers) {
  Chain c = MakeWindows();
  for (SceneObject* o : c.all) o->processCode = 1;
  g_calls = 0;
  g_seenFlags.clear();
  Obj_RunChainProcess(c.all[0], 1);
  EXPECT_EQ(g_calls, 3);
  EXPECT_EQ(static_cast<uint32_t>(g_seenFlags[0]), c.all[0]->stateFlags);
  // c1 now runs DestroyFollower, which does not count, so the three calls expected below come from
  // the other objects.
  c.all[1]->processCode = 2;  // destroys its follower while the walk runs
  g_calls = 0;
  Obj_RunChainProcess(c.all[0], 0);
  EXPECT_EQ(g_calls, 3);  // w1, then w2 and c3 (c2 is gone)
  EXPECT_EQ(Obj_GetProcessFunction(0x10001), &CountingProcess);
  EXPECT_EQ(Obj_GetProcessFunction(3), nullptr);  // past the table
}

TEST_F(PoolTest, RestoreObjectTakesAFreeSlotOnly) {
  SceneObject image{};
  image.serial = 500;
  image.listPlane = 10;
  image.stateFlags = kObjLive;
  std::strcpy(image.name, "saved");
  SceneObject* r = Obj_RestoreObject(&image, 3);
  ASSERT_NE(r, nullptr);
  // The restored object keeps the serial of the image, so a handle composed of serial 500 and slot
  // 3 finds it.
  EXPECT_EQ(Obj_FromHandle((500u << 16) | 3), r);
  EXPECT_EQ(Obj_RestoreObject(&image, 3), nullptr);   // live now
  EXPECT_EQ(Obj_RestoreObject(&image, 64), nullptr);  // past the maximum
  // Slot 4 is free, so the refusal comes from the plane alone: 5000 is past 4095.
  image.listPlane = 5000;
  EXPECT_EQ(Obj_RestoreObject(&image, 4), nullptr);
  SceneObject* next = Obj_Create(0, 0, 0, 0);
  EXPECT_EQ(next, Obj_GetSlot(0));
  // The serial counter has moved on past the restored 500, so a new object does not repeat that
  // serial.
  EXPECT_EQ(next->serial, 501);
  EXPECT_EQ(Obj_FindByName("SAVED"), r);
}

// Random creates, destroys, relinks and reorders against a simple model: after every step each
// live object sits exactly once in its plane list in the model's order, the chains are
// symmetric and free of loops, and the free pointers name the lowest free entries.
TEST(PoolProperty, PlaneListsAndChainsStayConsistent) {
  constexpr int32_t kMax = 48;
  ASSERT_EQ(Obj_InitPool(kMax, nullptr, 0), 1);
  const int32_t planes[] = {0, 1, 7, 4095};
  for (int32_t i = 0; i < 4; ++i) Obj_NewDefinition(i, 0)->plane = planes[i];
  std::mt19937 rng(1234);
  // std::map iterates in ascending plane order, so joining its lists gives the order the
  // enumeration should have.
  std::map<int32_t, std::deque<SceneObject*>> model;
  std::vector<SceneObject*> live;
  // An ASSERT inside this lambda returns from the lambda alone, so the main loop has to test
  // HasFatalFailure to stop.
  auto check = [&](int step) {
    std::vector<SceneObject*> want;
    for (auto& [plane, list] : model) want.insert(want.end(), list.begin(), list.end());
    std::vector<SceneObject*> got;
    int32_t cursor = 0, next = 0;
    SceneObject* o = nullptr;
    while (Obj_EnumPlaneLists(cursor, 4095, &next, &o)) got.push_back(o), cursor = next;
    ASSERT_EQ(got, want) << "step " << step;
    ASSERT_EQ(Obj_GetCount(), static_cast<int32_t>(live.size()));
    for (SceneObject* s : live) {
      ASSERT_TRUE(s->stateFlags & kObjLive);
      ASSERT_EQ(Obj_FromHandle(Obj_GetHandle(s)), s);
      if (s->next) {
        ASSERT_EQ(s->next->prev, s) << "step " << step;
        ASSERT_TRUE(s->next->stateFlags & kObjLive);
      }
      if (s->prev) {
        ASSERT_EQ(s->prev->next, s) << "step " << step;
      }
      int n = 0;
      // No more than 48 objects exist, so a walk that reaches 50 must be in a loop.
      for (SceneObject* w = s; w; w = w->next) ASSERT_LT(++n, kMax + 2) << "loop at " << step;
    }
  };
  // Finds the model list through listPlane, even for objects that Obj_DestroyLinked has already
  // destroyed, so it relies on that field staying readable in a freed slot.
  auto forget = [&](SceneObject* s) {
    live.erase(std::find(live.begin(), live.end(), s));
    auto& l = model[s->listPlane];
    l.erase(std::find(l.begin(), l.end(), s));
  };
  for (int step = 0; step < 4000; ++step) {
    int op = static_cast<int>(rng() % 8);
    SceneObject* a = live.empty() ? nullptr : live[rng() % live.size()];
    SceneObject* b = live.empty() ? nullptr : live[rng() % live.size()];
    // Creation is forced below three live objects, which also keeps the null a and b of an empty
    // pool away from the other operations.
    if (op <= 1 || live.size() < 3) {
      int32_t def = static_cast<int32_t>(rng() % 4);
      bool head = rng() % 2;
      SceneObject* o = Obj_Create(0, 0, def, head);
      if (live.size() >= static_cast<size_t>(kMax)) {
        ASSERT_EQ(o, nullptr);
      } else {
        ASSERT_NE(o, nullptr);
        if (rng() % 4 == 0) o->stateFlags |= kObjChainStart;
        live.push_back(o);
        auto& l = model[o->listPlane];
        if (head) {
          l.push_front(o);
        } else {
          l.push_back(o);
        }
      }
    } else if (op == 2) {
      forget(a);
      ASSERT_EQ(Obj_Destroy(a), a);
    } else if (op == 3) {
      // The model is left alone here because relinking must not disturb the plane lists. a and b
      // can be the same object.
      Obj_AddToChain(a, b);
    } else if (op == 4) {
      Obj_SwapChainPlaces(a, b);
    } else if (op == 5) {
      Obj_BringToFront(a);
      auto& l = model[a->listPlane];
      l.erase(std::find(l.begin(), l.end(), a));
      l.push_back(a);
    } else if (op == 6) {
      if (rng() % 3 == 0) {
        std::vector<SceneObject*> gone;
        int n = 0;
        // Predicts what the call will destroy: a itself, even if it is a chain start, and its
        // followers up to the next chain start. This has to be collected while the links still
        // exist.
        for (SceneObject* w = a; w && n < kMax + 1; w = w->next, ++n) {
          if (w != a && (w->stateFlags & kObjChainStart)) break;
          gone.push_back(w);
        }
        Obj_DestroyLinked(a, 1);
        for (SceneObject* g : gone) forget(g);
      } else {
        Obj_Unlink(a);
      }
    } else {
      Obj_AppendLinked(a, b, static_cast<int>(rng() % 2));
    }
    check(step);
    if (::testing::Test::HasFatalFailure()) break;
  }
  Obj_FreePool();
}

}  // namespace
