// One world frame: the tiles of a 1024x768 level and 300 standing characters (culled against
// the world camera, their animations stepped, drawn tinted as layered sprites: bare body, body
// animation and weapon), queued and rendered into a 1024x768 target. Reported, like the
// renderer's scene, as a multiple of one memcpy of the frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/client_flags.h"
#include "client/world/character_actions.h"
#include "client/world/character_objects.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/errors.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "client/tables/game_state.h"
#include "tools/levelwriter/level_writer.h"
#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

namespace fs = std::filesystem;
constexpr int kW = 1024, kH = 768, kCharacters = 300;

struct World {
  fs::path dir;
  std::vector<std::uint16_t> target;
  std::vector<std::unique_ptr<WorldCharacter>> records;
  std::vector<SceneObject*> sprites;

  World() {
    Plat_SetErrorCallback([](int32_t, const char*, const char*) { return int32_t(1); });
    dir = fs::temp_directory_path() / ("qv_world_frame_bench_" + std::to_string(getpid()));
    fs::create_directories(dir / "SHAPE");
    // Shape files: 8 stand frames, 8 bare-body frames and 8 weapon frames of 48 x 96 pixels.
    std::vector<std::string> names = {"00SHAPE\\0000NULL.SHP"};
    char buf[64];
    auto add = [&](const char* pattern, int i, uint32_t seed) {
      std::snprintf(buf, sizeof buf, pattern, i);
      names.push_back(buf);
      std::string file = buf;
      for (char& c : file)
        if (c == '\\') c = '/';
      fs::create_directories((dir / file).parent_path());
      shapewriter::WriteFile((dir / file).string(),
                             shapewriter::EncodeShape(shapewriter::PatternPicture(48, 96, seed, false), {}));
    };
    fs::create_directories(dir / "00SHAPE");
    shapewriter::WriteFile((dir / "00SHAPE/0000NULL.SHP").string(),
                           shapewriter::EncodeShape(shapewriter::PatternPicture(2, 2, 1, false), {}));
    for (int i = 0; i < 8; ++i) {
      add("SHAPE\\GENM\\STAND\\S%03d.SHP", i, 10 + i);
      add("SHAPE\\NUDE\\4009\\N%03d.SHP", i, 20 + i);
      add("SHAPE\\ITEMS\\I%03d.SHP", i, 30 + i);
    }
    shapewriter::WriteFile((dir / "NAMES.TBL").string(), shapewriter::EncodeNameTable(names));
    Gfx_InitDrawList(0, 18000000);
    Gfx_SetDrawListScreenSize(kW, kH);
    target.assign(size_t(kW) * kH, 0);
    Gfx_SetRenderTarget(target.data(), kW * 2);
    Shape_InitBank(dir.string().c_str(), (dir.string() + "\\NAMES.TBL").c_str(), 16 << 20, 0);
    std::ofstream(dir / "SHAPETABLE.TXT") << shapewriter::ShapeTableText({{589, "\\SHAPE\\GENM\\STAND\\S*.SHP,#1"}}, 900);
    std::ofstream(dir / "ShapeAutoSet.txt")
        << shapewriter::ShapeDefsText({{502, "\\Shape\\Nude\\%04d\\n*.shp"}, {589, "\\Shape\\Gen%s\\Stand\\s*.shp"}}, 900);
    Shape_LoadShapeTable((dir / "SHAPETABLE.TXT").string().c_str());
    Shape_LoadShapeDefs((dir / "ShapeAutoSet.txt").string().c_str());
    CharacterSpriteAccess access;
    access.itemFlags = [](int32_t code) { return code > 500 ? 1u : 0u; };
    access.itemLayerShape = [](int32_t code, int32_t) {
      return code > 500 ? Shape_LookupName("SHAPE\\ITEMS\\I000.SHP") : 0;
    };
    Shape_SetCharacterAccess(access);
    World_InstallCharacterSpriteAccess();

    // The level: 16 x 12 tiles of 64 pixels.
    levelwriter::Level level;
    std::string error;
    levelwriter::ParseDescription(
        "tilesize 64\ntile 0 checker 0x2C45 0x3CA6 16\ntile 1 stripes 0x8B46 0x9BA8 8\nworld 16 12\nfill 0\n"
        "cells 5 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
        &level, &error);
    const std::string stem = (dir / "LEVEL001").string();
    levelwriter::WriteLevel(level, stem, &error);
    Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64);
    Gfx_LoadWorldMap((stem + ".wrd").c_str());
    Gfx_SetViewSize(kW, kH);
    Gfx_SetCamera(0, 0);

    // The world camera over the level's middle.
    ClientStateFlags |= client_state::kFreeCamera;
    Gfx_SetScreenSize(kW, kH);
    Win_View_Reset();
    Win_View_SetBounds();
    Win_View_ScrollTo(512, 600);
    Win_View_Update();
    Win_View_ClearScroll();

    Obj_InitPool(2000, nullptr, 0);
    SceneObject* d = Obj_NewDefinition(1, 0);
    d->plane = 200;
    d->processCode = 22;
    Obj_CommitBaseDefinitions();
    for (int i = 0; i < kCharacters; ++i) {
      records.push_back(std::make_unique<WorldCharacter>());
      WorldCharacter* r = records.back().get();
      std::memset(r, 0, sizeof *r);
      r->id = 1000 + i;
      r->sex = 1;
      r->directionCode = static_cast<std::uint8_t>(1 + i % 8);
      r->stateFlags = static_cast<std::uint32_t>(i % 5 == 0 ? 0x1 : 0);  // some tinted
      const std::uint16_t weapon = 505;
      std::memcpy(reinterpret_cast<std::uint8_t*>(r) + char_fields::kWeaponOffset, &weapon, 2);
      SceneObject* s = Obj_Create(40 + (i % 20) * 48, 140 + (i / 20) * 40, 1, 0);
      Shape_BindCharacter(s, r, 1);
      sprites.push_back(s);
    }
  }
  ~World() {
    Obj_FreePool();
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Shape_FreeShapeTables();
    Shape_FreeBank();
    Gfx_FreeLevel();
    Gfx_FreeDrawList();
    ClientStateFlags = 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  int visible = 0;
  void Frame() {
    Gfx_ResetDrawList();
    Gfx_DrawTiles(kW / 64, kH / 64, 1, 0, 0);
    visible = 0;
    for (SceneObject* s : sprites) {
      World_CullCharacter(s, 0, 0, 0);
      if (s->stateFlags & char_objects::kHiddenThisFrame) continue;
      ++visible;
      Shape_UpdateCharacterSprite(s);
      World_DrawCharacterTinted(s, 0);
    }
    Gfx_RenderDrawListTo();
  }
};

void BM_WorldFrame300Characters(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    w.Frame();
    benchmark::ClobberMemory();
  }
  // The baseline writes the same target from a frame-sized source, timed the same way.
  const size_t frameBytes = size_t(kW) * kH * 2;
  const std::vector<std::uint16_t> source(size_t(kW) * kH, 0x1234);
  double memcpySecs = 0;
  int reps = 0;
  const auto t0 = std::chrono::steady_clock::now();
  do {
    std::memcpy(w.target.data(), source.data(), frameBytes);
    benchmark::DoNotOptimize(w.target.data());
    benchmark::ClobberMemory();
    ++reps;
    memcpySecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (memcpySecs < 0.2);
  memcpySecs /= reps;
  state.counters["memcpy_frame_us"] = memcpySecs * 1e6;
  state.counters["visible_characters"] = w.visible;
  state.counters["memcpys_per_frame"] =
      benchmark::Counter(memcpySecs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WorldFrame300Characters)->Unit(benchmark::kMillisecond);

}  // namespace
