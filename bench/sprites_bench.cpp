// Character sprites: queueing the layered pictures of 300 characters (back item, bare body,
// body animation, three equipment layers and the weapon each), and stepping their
// animations. The layers go to a sink that keeps only the last command, so the figure is
// the sprite code's own cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/character_sprites.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/errors.h"
#include "engine/resource/shape_names.h"
#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

namespace fs = std::filesystem;

// Volatile, so the compiler must perform the store for each layer even though nothing reads the
// value.
volatile int32_t g_last = 0;
int64_t g_layers = 0;
void Sink(uint32_t, int32_t, int32_t, int32_t shape, int32_t, uint32_t, int32_t, int32_t) {
  g_last = shape;
  ++g_layers;
}

int32_t g_items = 0;
// Gives each item eight consecutive shape ids starting at g_items: code 501 maps to g_items, 502
// to g_items + 8 and 505 to g_items + 32. Codes up to 500 get 0, the id that means no frame.
int32_t ItemLayer(int32_t code, int32_t) { return code > 500 ? g_items + (code - 501) * 8 : 0; }
uint32_t ItemFlags(int32_t code) { return code > 500 ? 1u : 0u; }

// Sets up process-wide sprite state: names, shape tables, callbacks and the object pool. Each
// benchmark function builds its own, so two must not be alive at once, and the destructor has to
// undo the setup for the next one.
struct Fixture {
  fs::path dir;
  std::vector<SceneObject*> sprites;
  std::vector<SpriteCharacter> records;
  Fixture() {
    Plat_SetErrorCallback([](int32_t, const char*, const char*) { return int32_t(1); });
    dir = fs::temp_directory_path() / ("qv_sprites_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Shape id 0 is the placeholder every name table starts with (0 means "no frame").
    std::vector<std::string> names = {"00SHAPE\\0000NULL.SHP"};
    char buf[64];
    for (int i = 0; i < 8; ++i) {
      std::snprintf(buf, sizeof buf, "SHAPE\\GENM\\STAND\\S%03d.SHP", i);
      names.push_back(buf);
      std::snprintf(buf, sizeof buf, "SHAPE\\NUDE\\4009\\N%03d.SHP", i);
      names.push_back(buf);
    }
    // The 64 item names are added in one run because ItemLayer finds an item's pictures by adding
    // to the first id. That is room for eight items of eight frames; the characters use five.
    for (int i = 0; i < 64; ++i) {
      std::snprintf(buf, sizeof buf, "SHAPE\\ITEMS\\I%03d.SHP", i);
      names.push_back(buf);
    }
    const std::vector<uint8_t> table = shapewriter::EncodeNameTable(names);
    Shape_LoadNameTableImage(table.data(), uint32_t(table.size()));
    g_items = Shape_LookupName("SHAPE\\ITEMS\\I000.SHP");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the loader below opens the file.
    std::ofstream(dir / "SHAPETABLE.TXT") << shapewriter::ShapeTableText({{589, "\\SHAPE\\GENM\\STAND\\S*.SHP,#1"}}, 900);
    std::ofstream(dir / "ShapeAutoSet.txt")
        << shapewriter::ShapeDefsText({{502, "\\Shape\\Nude\\%04d\\n*.shp"}, {589, "\\Shape\\Gen%s\\Stand\\s*.shp"}}, 900);
    Shape_LoadShapeTable((dir / "SHAPETABLE.TXT").string().c_str());
    Shape_LoadShapeDefs((dir / "ShapeAutoSet.txt").string().c_str());
    CharacterSpriteAccess access;
    access.itemLayerShape = ItemLayer;
    access.itemFlags = ItemFlags;
    Shape_SetCharacterAccess(access);
    Shape_SetLayerSink(Sink);
    Obj_InitPool(1000, nullptr, 0);
    Obj_NewDefinition(1, 0)->plane = 200;
    Obj_CommitBaseDefinitions();
    // Sized once before the loop, which hands out the addresses of the elements; growing the
    // vector later would move them.
    records.resize(300);
    for (int i = 0; i < 300; ++i) {
      SpriteCharacter& c = records[size_t(i)];
      c.id = 1000 + i;
      c.direction = static_cast<uint8_t>(1 + i % 8);
      c.backItem = 501;
      c.headItem = 502;
      c.torsoItem = 503;
      c.furtherItem = 504;
      c.weapon = 505;
      SceneObject* s = Obj_Create(i * 3, 300 + i, 1, 0);
      // The cast converts nothing: the pointer still addresses a SpriteCharacter owned by
      // `records`.
      Shape_BindCharacter(s, reinterpret_cast<WorldCharacter*>(&c), 1);
      sprites.push_back(s);
    }
  }
  ~Fixture() {
    Obj_FreePool();
    Shape_SetLayerSink(nullptr);
    // An empty access record replaces the callbacks, so none of this fixture's functions stay
    // installed.
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Shape_FreeShapeTables();
    Shape_FreeNameTable();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_Queue300Characters(benchmark::State& state) {
  Fixture f;
  // The counter is global and the framework may call this function several times with different
  // iteration counts, so each call starts from zero.
  g_layers = 0;
  for (auto _ : state) {
    Shape_ResetDrawCounter();
    for (SceneObject* s : f.sprites) Shape_DrawCharacter(s, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * 300);
  // Averages over every character drawn: 4200 layers from two iterations, or 600 characters, give
  // 7.
  state.counters["layers_per_character"] = double(g_layers) / double(state.iterations() * 300);
}
BENCHMARK(BM_Queue300Characters)->Unit(benchmark::kMicrosecond);

// Nothing rewinds the animations between iterations, so each turn steps the sprites on from where
// the last one left them.
void BM_Step300Characters(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    for (SceneObject* s : f.sprites) Shape_UpdateCharacterSprite(s);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_Step300Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
