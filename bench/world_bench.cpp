// World engine: motion update of 5,000 moving objects per frame, the depth table rebuild, and
// the ground projection of a full 1024 x 768 screen (span pass alone, and spans plus the row
// pass that writes the pixels).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/ground_projection.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_image.h"

namespace {

// A mix of what moving objects do: velocity, glides, orbits, homing, ramps, all animated.
std::vector<SceneObject*> MakeMovers(int n) {
  // The pool must hold the n movers and the anchor; 15000 leaves ample room for the 5,000 used
  // here.
  Obj_InitPool(15000, nullptr, 0);
  Obj_NewDefinition(1, 0);
  Obj_CommitBaseDefinitions();
  std::vector<SceneObject*> out;
  // The target of the homing objects. It is left out of the returned list, so the benchmark never
  // updates it.
  SceneObject* anchor = Obj_Create(500, 500, 1, 0);
  Obj_InitMotion(anchor);
  for (int i = 0; i < n; ++i) {
    SceneObject* o = Obj_Create(i % 1000, i / 5, 1, 0);
    Obj_InitMotion(o);
    Obj_SetAnimation(o, 100, 8, i % 3);
    // Five equal groups, so 5,000 movers give 1,000 of each kind. The animation start above uses i
    // % 3, which mixes its values through every group.
    switch (i % 5) {
      case 0: Obj_SetMotionVector(o, i & 255, 0x18000); Obj_AnimLoop(o); break;
      // The multipliers scatter the targets within 1000 by 800: i = 101 glides to (707, 513).
      case 1: Obj_StartGlide(o, (i * 7) % 1000, (i * 13) % 800, 0x30000, 3); Obj_AnimPingPong(o); break;
      case 2: Obj_StartOrbit(o, 40 << 16, i & 255, 3); Obj_AnimLoop(o); break;
      case 3:
        Obj_StartHoming(o, anchor, 0x10000, i & 255, 4, 2);
        Obj_SetMotionVector(o, -1, -1);
        Obj_AnimLoopBackward(o);
        break;
      default: Obj_SetMotionVector(o, i & 255, 0x8000); Obj_SetSpeedRampUp(o, 0x100, 0x40000); Obj_AnimLoop(o);
    }
    out.push_back(o);
  }
  return out;
}

void BM_MotionUpdate5000(benchmark::State& state) {
  std::vector<SceneObject*> movers = MakeMovers(5000);
  for (auto _ : state) {
    // Objects are not reset between turns, so each turn continues from the positions and animation
    // steps the last one left.
    for (SceneObject* o : movers) benchmark::DoNotOptimize(Obj_UpdateMotion(o));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(movers.size()));
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Must come after the last use of `movers`, whose pointers refer to objects in the pool.
  Obj_FreePool();
}
BENCHMARK(BM_MotionUpdate5000)->Unit(benchmark::kMicrosecond);

// The view and the render target hold raw pointers into these vectors, so neither vector may be
// resized, nor the struct copied, while in use.
struct GroundScreen {
  std::vector<uint16_t> texture = std::vector<uint16_t>(256 * 256);
  std::vector<uint16_t> screen = std::vector<uint16_t>(1024 * 768);
  ViewRecord view;
  ShapeImage none{0, 0, 0, 0, 0, 0};  // the queue asks for a shape; ground draws none
  GroundScreen() {
    // The multiplier is odd, so the low 16 bits differ for all 65,536 texels: 1 gives 40503 and 2
    // gives 15470.
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = uint16_t(i * 40503u);
    view.eye = 400;
    view.cameraX = 5000;
    view.cameraDepth = 9000;
    view.cameraHeight = 700;
    // Middle column and last row of the 1024 x 768 screen; the right column and end row below are
    // one past the last pixel.
    view.centreColumn = 512;
    view.referenceRow = 767;
    view.leftColumn = 0;
    view.firstRow = 0;
    view.rightColumn = 1024;
    view.endRow = 768;
    view.texture = texture.data();
    view.textureWidth = 256;
    view.textureHeight = 256;
    Gfx_InitDrawList(0, 18000000);
    Gfx_SetDrawListScreenSize(1024, 768);
    Gfx_SetViewOrigin(0, 0);
    // The table is built from the view, so this has to follow the assignments above.
    Gfx_BuildDepthTable(&view);
    // The row pitch is in bytes: 1024 pixels of two bytes each.
    Gfx_SetRenderTarget(screen.data(), 1024 * 2);
  }
  ~GroundScreen() {
    Gfx_FreeDepthTable();
    Gfx_FreeDrawList();
  }
  // Prepares one frame: an emptied list holding a single ground command. The view is registered
  // again after each reset, and the command carries the value that returns.
  void Queue() {
    Gfx_ResetDrawList();
    DrawCommand c;
    c.flags = kDrawGround;
    c.shape = &none;
    c.aux = Gfx_RegisterViewRecord(&view);
    Gfx_AddDrawCommand(&c);
  }
};

void BM_DepthTableRebuild(benchmark::State& state) {
  GroundScreen g;
  // The constructor has already built the table once, so every turn measures a rebuild from an
  // unchanged view.
  for (auto _ : state) Gfx_BuildDepthTable(&g.view);
}
BENCHMARK(BM_DepthTableRebuild)->Unit(benchmark::kMicrosecond);

void BM_GroundSpans1024x768(benchmark::State& state) {
  GroundScreen g;
  for (auto _ : state) {
    // Queueing is inside the timed loop here and in BM_GroundFrame1024x768, so the difference
    // between the two is the row pass.
    g.Queue();
    Gfx_RenderDrawListScreen();
  }
  state.counters["pixels_per_s"] =
      benchmark::Counter(double(state.iterations()) * 1024 * 768, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundSpans1024x768)->Unit(benchmark::kMicrosecond);

void BM_GroundFrame1024x768(benchmark::State& state) {
  GroundScreen g;
  for (auto _ : state) {
    g.Queue();
    Gfx_RenderDrawListTo();
    // Reads one pixel, at the start of row 700, so the result of the drawing counts as used.
    benchmark::DoNotOptimize(g.screen[1024 * 700]);
  }
  state.counters["pixels_per_s"] =
      benchmark::Counter(double(state.iterations()) * 1024 * 768, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundFrame1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
