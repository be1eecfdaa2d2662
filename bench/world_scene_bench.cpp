// The world scene of the player's road, headless: 100 characters in view (brought in by the
// server's presence message, as on the road) walking about a 64 x 64-cell walk grid, each
// given a new walk by the server's walk message every second, the status bar with its chat
// open, and every frame the client's frame: the messages, the objects' update and draw passes,
// the draw list rendered into a 1024 x 768 target.
//   BM_WorldScene100Walking          one frame; items per second are frames per second
//   BM_WorldSceneOneSecondOfPlay     60 frames (one second at the game's rate); its CPU time
//                                    is the CPU time of one second of play
// Whatever of the world is built (characters' processes and drawing, movement legs) runs here;
// the figures grow with it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bench/world_crowd.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/hud_objects.h"
#include "client/world/player_view.h"
#include "client/world/presence_codec.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/process_table.h"
#include "client/world/walk_grid.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kCharacters = 100;
constexpr int kGrid = 64, kCell = 64;
constexpr std::int32_t kFirstId = 100000001;
constexpr std::int32_t kPlayer = 1001;

class Scene {
 public:
  bool Build() {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    World_ResetPlayerViewForTest();
    if (Obj_InitPool(4000, World_GetProcessTable(), kObjClientProcessCodes) != 1) return false;
    if (Obj_NewDefinition(0, 0) == nullptr) return false;
    // The characters' definitions: their processes walk, cull and draw them.
    for (const auto& [definition, process] : {std::pair{kCharacterObjectDefinition, 22}, std::pair{kAppearingObjectDefinition, 28}}) {
      SceneObject* d = Obj_NewDefinition(definition, 0);
      if (d == nullptr) return false;
      d->plane = 20;
      d->processCode = process;
      d->shapeId = -1;
    }
    if (Hud_InstallCallbackDefinitions() != 1) return false;
    World_ResetCharacterTable();
    cells_.assign(std::size_t(kGrid) * kGrid, 0);
    Path_SetGrid(cells_.data(), kGrid, kGrid);
    Path_AllocSearchBuffers();
    World_ResetPresenceState();
    Win_Chat_Reset();
    Menu_Init();
    if (Gfx_InitDrawList(0, 4 << 20) != 1 || Gfx_SetDrawListScreenSize(kW, kH) != 1) return false;
    target_.assign(std::size_t(kW) * kH, 0);
    Gfx_SetRenderTarget(target_.data(), kW * 2);

    WorldCharacter own{};
    own.id = kPlayer;
    own.x = own.y = 32 * kCell;
    own.sizeCells = own.occupancyClass = 1;
    own.bodyCode = 12;
    own.hpPercent = 100;
    own.action = 255;
    SceneObject* o = World_CreateCharacterObject(own.x, own.y, kPlayer, 12, &own);
    if (o == nullptr) return false;
    World_SetPlayerForTest(Obj_GetHandle(o), kPlayer);
    State_GetGameState()->own.head.id = kPlayer;
    Menu_Open(MenuId_StatusBar, nullptr);

    // The characters come in as the server sends them.
    std::vector<WorldCharacter> records;
    for (int i = 0; i < kCharacters; ++i)
      records.push_back(crowd::Record(kFirstId + i, Spot(i, 0) * kCell + 32, Spot(i, 1) * kCell + 32));
    for (const std::vector<std::uint8_t>& in : crowd::InPayloads(records))
      Msg_OnIn(in.data(), static_cast<int>(in.size()), 0, nullptr);
    if (World_GetCharacterTableCount() != kCharacters + 1) return false;
    for (int i = 0; i < kCharacters; ++i) startX_.push_back(Spot(i, 0) * kCell + 32);
    return true;
  }
  // Characters standing somewhere else than where they came in (the walks really move them).
  int Moved() const {
    int n = 0;
    for (int i = 0; i < kCharacters; ++i) {
      const SceneObject* o = World_FindCharacterObject(kFirstId + i);
      n += o != nullptr && o->x != startX_[static_cast<std::size_t>(i)];
    }
    return n;
  }
  ~Scene() {
    Menu_CloseAll();
    Menu_Init();
    World_ResetCharacterTable();
    Path_SetGrid(nullptr, 0, 0);
    Path_ResetRouteBuffers();
    Obj_FreePool();
    State_FreeAllForTest();
    World_ResetPlayerViewForTest();
    World_ResetPresenceState();
    Win_Chat_Reset();
    Gfx_FreeDrawList();
  }

  // One frame: the walks the server sends this frame (each character gets a new one every
  // second of play), the objects' passes and the rendered draw list.
  void Frame() {
    for (int i = frame_ % 60; i < kCharacters; i += 60) Walk(i);
    Obj_RunFrame(0, nullptr);
    Gfx_RenderDrawListTo();
    Gfx_ResetDrawList();
    ++frame_;
  }

 private:
  // A cell for character i, spread over the grid (axis 0: column, 1: row).
  static int Spot(int i, int axis) { return axis == 0 ? 2 + (i * 7) % (kGrid - 4) : 2 + (i * 13 / 7) % (kGrid - 4); }

  void Walk(int i) {
    SceneObject* o = World_FindCharacterObject(kFirstId + i);
    const WorldCharacter* r = o ? World_GetCharacterInfo(o) : nullptr;
    if (r == nullptr) return;
    const std::vector<std::uint8_t> m = crowd::WalkPayload(kFirstId + i, r->x, r->y, Spot(i + frame_ / 7, 0) * kCell + 32,
                                                           Spot(i + frame_ / 5, 1) * kCell + 32);
    Msg_OnWalk(m.data(), static_cast<int>(m.size()), 0, nullptr);
  }

  std::vector<std::uint32_t> cells_;
  std::vector<std::uint16_t> target_;
  std::vector<std::int32_t> startX_;
  int frame_ = 0;
};

void BM_WorldScene100Walking(benchmark::State& state) {
  Scene scene;
  if (!scene.Build()) {
    state.SkipWithError("the world scene could not be built");
    return;
  }
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations());  // frames
  state.counters["characters"] = kCharacters;
  state.counters["moved"] = scene.Moved();
}
BENCHMARK(BM_WorldScene100Walking)->Unit(benchmark::kMicrosecond);

void BM_WorldSceneOneSecondOfPlay(benchmark::State& state) {
  Scene scene;
  if (!scene.Build()) {
    state.SkipWithError("the world scene could not be built");
    return;
  }
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) scene.Frame();
  state.counters["characters"] = kCharacters;
  state.counters["moved"] = scene.Moved();
}
BENCHMARK(BM_WorldSceneOneSecondOfPlay)->Unit(benchmark::kMillisecond);

}  // namespace
