// The floor animation (process code 24; see stage_layers.h): the stage's floor pictures shown
// in turn as the view's backdrop.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/tables/stage_table.h"
#include "client/world/level_pictures.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/stage_layers.h"
#include "client/world/world_camera.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"

namespace {

constexpr std::uint32_t kRemakePictures = 0x200000u;  // client state: pictures re-made this pass
constexpr std::int32_t kFloorPlane = 3;

struct Frame {
  const std::uint16_t* pixels = nullptr;
  std::int32_t width = 0, height = 0;
};

// One floor animation a scene: the frames it holds and where it is.
struct FloorAnimation {
  std::int32_t first = 0;  // first shape slot; 0 none
  std::vector<Frame> frames;
  std::int32_t delay = 0, countdown = 0, shown = -1;
  // The scene's reset frees every picture slot: frames of an earlier pool are gone already.
  std::uint32_t generation = 0;
};
FloorAnimation g_floor;

void ShowFrame(std::int32_t i) {
  g_floor.shown = i;
  const Frame& f = g_floor.frames[static_cast<std::size_t>(i)];
  if (f.pixels != nullptr) Win_View_SetBackdrop(f.pixels, f.width, f.height);
}

// Loads every frame into its slot; false (and every slot freed) when one fails.
bool LoadFrames(const StageRecord& stage, bool again) {
  const std::int32_t n = static_cast<std::int32_t>(g_floor.frames.size());
  for (std::int32_t i = 0; i < n; ++i) {
    char name[300];
    Text_FormatSafe(name, sizeof name, stage.floorAni, {i + 1});
    const std::int32_t slot = g_floor.first + i;
    if (World_LoadPicture(name, slot) != slot) {
      if (!again) World_FreeFloorAnimation();
      return false;
    }
    Frame& f = g_floor.frames[static_cast<std::size_t>(i)];
    f.pixels = World_GetLastPicture(&f.width, &f.height);
  }
  return true;
}

void Start(SceneObject* o) {
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= kObjDrawCall;
  o->plane = kFloorPlane;
  o->shapeId = -1;
  World_FreeFloorAnimation();
  const StageRecord* stage = Tbl_GetStageRecord(World_GetStageCode());
  if (stage == nullptr || stage->floorAniNumber <= 0 || stage->floorAni[0] == '\0') return;
  const std::int32_t n = std::min(stage->floorAniNumber, kFloorAnimationMaxFrames);
  const std::int32_t first = Shape_FindFreeSlots(n);
  if (first == 0) return;
  g_floor.first = first;
  g_floor.generation = Obj_GetPoolGeneration();
  g_floor.frames.assign(static_cast<std::size_t>(n), Frame{});
  if (!LoadFrames(*stage, false)) return;
  g_floor.delay = g_floor.countdown = std::max(stage->floorAniDelay, 0);
  ShowFrame(0);
}

}  // namespace

void World_FreeFloorAnimation() {
  if (g_floor.first > 0 && !g_floor.frames.empty() && g_floor.generation == Obj_GetPoolGeneration()) {
    Win_View_SetBackdrop(nullptr, 1, 1);
    Shape_FreeSlots(g_floor.first, static_cast<std::int32_t>(g_floor.frames.size()));
  }
  g_floor = FloorAnimation{};
}

std::int32_t World_GetFloorFrameCount() { return static_cast<std::int32_t>(g_floor.frames.size()); }
std::int32_t World_GetFloorFrame() { return g_floor.shown; }

void World_FloorAnimationProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    if (!g_floor.frames.empty()) World_DrawStageGround(o);
    return;
  }
  if (flags == -2 || flags == -3) return;
  if (o->stateFlags & kObjFirstFrame) {
    Start(o);
    return;
  }
  if (g_floor.frames.empty()) return;
  if (ClientStateFlags & kRemakePictures) {
    const StageRecord* stage = Tbl_GetStageRecord(World_GetStageCode());
    if (stage != nullptr) LoadFrames(*stage, true);
    ShowFrame(g_floor.shown < 0 ? 0 : g_floor.shown);
  }
  if (--g_floor.countdown >= 0) return;
  g_floor.countdown = g_floor.delay;
  ShowFrame((g_floor.shown + 1) % static_cast<std::int32_t>(g_floor.frames.size()));
}
