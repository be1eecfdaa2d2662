/*
 * Builds a small world from generated files and draws it one frame at a time. Build writes shapes,
 * tables and a level into a folder, loads them through the engine's own loaders, sets up the view
 * and fills the object pool with characters. Frame then draws the tiles and the characters left
 * after culling, so it needs a Build that returned an empty string. The engine state is shared by
 * the whole process, and the destructor releases it together with the folder.
 */
#include "tools/worlddemo/world_scene.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "client/tables/client_flags.h"
#include "client/tables/game_state.h"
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
#include "tools/levelwriter/level_writer.h"
#include "tools/shapewriter/shape_tables.h"
#include "tools/shapewriter/shape_writer.h"

namespace worlddemo {

namespace fs = std::filesystem;

namespace {

// A figure of 40 x 88 pixels: head, body and legs in the given colour, transparent around.
shapewriter::Picture Figure(std::uint16_t colour, int frame) {
  shapewriter::Picture p;
  p.width = 40;
  p.height = 88;
  // The hot spot is the bottom centre, one row below the last (87), so a figure is placed by its
  // feet.
  p.hotX = 20;
  p.hotY = 88;
  p.pixels.assign(40 * 88, 0);
  p.opaque.assign(40 * 88, 0);
  for (int y = 0; y < 88; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int cx = x - 20;
      bool in = false;
      // A circle of radius 9 (81 is 9 squared) centred on row 10.
      if (y < 20) in = cx * cx + (y - 10) * (y - 10) <= 81;        // head
      else if (y < 60) in = cx >= -12 && cx <= 12;                  // body
      else in = (cx >= -10 && cx <= -3) || (cx >= 3 && cx <= 10);   // legs
      // Odd frames lose the four lowest rows of the legs, so that the animation can be seen to
      // move.
      if (y >= 60 && frame % 2 == 1) in = in && y < 84;
      p.pixels[static_cast<std::size_t>(y) * 40 + x] = in ? colour : 0;
      p.opaque[static_cast<std::size_t>(y) * 40 + x] = in ? 1 : 0;
    }
  }
  return p;
}

}  // namespace

std::string WorldScene::Build(const fs::path& dir, std::int32_t width, std::int32_t height, std::int32_t characters) {
  // Kept before anything can fail, so the destructor removes the folder after an early return too.
  dir_ = dir;
  width_ = width;
  height_ = height;
  Plat_SetErrorCallback([](int32_t, const char*, const char*) { return int32_t(1); });
  fs::create_directories(dir / "SHAPE");
  // The null shape takes the first entry and `add` appends the rest in call order; the list must
  // be complete before NAMES.TBL is written from it.
  std::vector<std::string> names = {"00SHAPE\\0000NULL.SHP"};
  char buf[64];
  // The table lists the name with backslashes while the file needs slashes: entry
  // SHAPE\GENM\STAND\S003.SHP is written to SHAPE/GENM/STAND/S003.SHP under `dir`.
  auto add = [&](const char* pattern, int i, const shapewriter::Picture& picture) {
    std::snprintf(buf, sizeof buf, pattern, i);
    names.push_back(buf);
    std::string file = buf;
    for (char& c : file)
      if (c == '\\') c = '/';
    fs::create_directories((dir / file).parent_path());
    shapewriter::WriteFile((dir / file).string(), shapewriter::EncodeShape(picture, {}));
  };
  fs::create_directories(dir / "00SHAPE");
  shapewriter::WriteFile((dir / "00SHAPE/0000NULL.SHP").string(),
                         shapewriter::EncodeShape(shapewriter::PatternPicture(2, 2, 1, false), {}));
  for (int i = 0; i < 8; ++i) {
    add("SHAPE\\GENM\\STAND\\S%03d.SHP", i, Figure(0xF800, i));  // the body animation, red
    add("SHAPE\\NUDE\\4009\\N%03d.SHP", i, Figure(0xFFE0, i));   // the bare body under it
    add("SHAPE\\ITEMS\\I%03d.SHP", i, shapewriter::PatternPicture(8, 40, 40 + i, false));
  }
  shapewriter::WriteFile((dir / "NAMES.TBL").string(), shapewriter::EncodeNameTable(names));
  if (!Gfx_InitDrawList(0, 18000000)) return "no draw list";
  Gfx_SetDrawListScreenSize(width, height);
  if (!Shape_InitBank(dir.string().c_str(), (dir.string() + "\\NAMES.TBL").c_str(), 16 << 20, 0)) return "no shape bank";
  // Both texts find the shapes written above by pattern, so a path changed there has to change
  // here as well.
  std::ofstream(dir / "SHAPETABLE.TXT") << shapewriter::ShapeTableText({{589, "\\SHAPE\\GENM\\STAND\\S*.SHP,#1"}}, 900);
  std::ofstream(dir / "ShapeAutoSet.txt")
      << shapewriter::ShapeDefsText({{502, "\\Shape\\Nude\\%04d\\n*.shp"}, {589, "\\Shape\\Gen%s\\Stand\\s*.shp"}}, 900);
  Shape_LoadShapeTable((dir / "SHAPETABLE.TXT").string().c_str());
  Shape_LoadShapeDefs((dir / "ShapeAutoSet.txt").string().c_str());
  CharacterSpriteAccess access;
  // Codes above 500 count as items with a shape; the weapon code 505 given to the characters below
  // is one, while 0 gets neither flags nor shape.
  access.itemFlags = [](int32_t code) { return code > 500 ? 1u : 0u; };
  access.itemLayerShape = [](int32_t code, int32_t) { return code > 500 ? Shape_LookupName("SHAPE\\ITEMS\\I000.SHP") : 0; };
  Shape_SetCharacterAccess(access);
  World_InstallCharacterSpriteAccess();

  // Rounded up so that a part of a tile at the edge is covered: a width of 800 gives 863 / 64 = 13
  // columns, or 832 pixels.
  const std::int32_t cols = (width + 63) / 64, rows = (height + 63) / 64;
  std::string description = "tilesize 64\ntile 0 checker 0x2C45 0x3CA6 16\ntile 1 stripes 0x8B46 0x9BA8 8\nworld " +
                            std::to_string(cols) + " " + std::to_string(rows) + "\nfill 0\ncells " +
                            std::to_string(rows / 2);
  // One entry for each column, so the `cells` line is as long as the world is wide.
  for (std::int32_t c = 0; c < cols; ++c) description += " 1";
  description += "\n";
  levelwriter::Level level;
  std::string error;
  if (!levelwriter::ParseDescription(description, &level, &error)) return error;
  const std::string stem = (dir / "LEVEL001").string();
  if (!levelwriter::WriteLevel(level, stem, &error)) return error;
  if (Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64) != 0 || Gfx_LoadWorldMap((stem + ".wrd").c_str()) != 0)
    return "the level did not load";
  Gfx_SetViewSize(width, height);
  Gfx_SetCamera(0, 0);

  ClientStateFlags |= client_state::kFreeCamera;
  Gfx_SetScreenSize(width, height);
  Win_View_Reset();
  Win_View_SetBounds();
  Win_View_ScrollTo(width / 2, height - 168);
  Win_View_Update();
  Win_View_ClearScroll();

  if (!Obj_InitPool(characters + 100, nullptr, 0)) return "no object pool";
  // Obj_Create below asks for the same pair (1, 0), so this definition is made and committed
  // before the first character.
  SceneObject* d = Obj_NewDefinition(1, 0);
  d->plane = 200;
  d->processCode = 22;
  Obj_CommitBaseDefinitions();
  // At least 1, since the positions below divide by it even for a window narrower than 48 pixels.
  const std::int32_t perRow = width / 48 > 0 ? width / 48 : 1;
  for (std::int32_t i = 0; i < characters; ++i) {
    // Each record has its own allocation, so the pointer given to Shape_BindCharacter stays good
    // while records_ grows.
    records_.push_back(std::make_unique<WorldCharacter>());
    WorldCharacter* r = records_.back().get();
    std::memset(r, 0, sizeof *r);
    r->id = 1000 + i;
    r->sex = 1;
    // Runs through 1 to 8 and starts again: i = 7 faces 8 and i = 8 faces 1.
    r->facing = static_cast<std::uint8_t>(1 + i % 8);
    r->stateFlags = static_cast<std::uint32_t>(i % 5 == 0 ? 0x1 : 0);  // every fifth one tinted
    const std::uint16_t weapon = 505;
    // The field is reached by its byte offset, and memcpy writes it without regard to alignment.
    std::memcpy(reinterpret_cast<std::uint8_t*>(r) + char_fields::kWeaponOffset, &weapon, 2);
    // With 16 to a row, i = 17 is column 1 of row 1 and stands at (72, 160).
    SceneObject* s = Obj_Create(24 + (i % perRow) * 48, 120 + (i / perRow) * 40, 1, 0);
    if (s == nullptr) return "the pool is full";
    Shape_BindCharacter(s, r, 1);
    sprites_.push_back(s);
  }
  built_ = true;
  return {};
}

WorldScene::~WorldScene() {
  if (built_) {
    // The pool was set up last and goes first, ahead of the shapes and tables its characters use;
    // from here on the pointers in sprites_ are dead.
    Obj_FreePool();
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Shape_FreeShapeTables();
    Shape_FreeBank();
    Gfx_FreeLevel();
    Gfx_FreeDrawList();
    ClientStateFlags = 0;
  }
  // The error code keeps a removal that fails from throwing a filesystem error out of the
  // destructor.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

// `pixels` has to stay locked for the whole call, as the draw list is rendered into it at the end.
// Answers how many characters were drawn.
std::int32_t WorldScene::Frame(void* pixels, std::int32_t pitchBytes) {
  Gfx_SetRenderTarget(pixels, pitchBytes);
  Gfx_ResetDrawList();
  // One tile more than fits whole, for the part tile at the edge: 800 / 64 + 1 = 13.
  Gfx_DrawTiles(width_ / 64 + 1, height_ / 64 + 1, 1, 0, 0);
  std::int32_t drawn = 0;
  for (SceneObject* s : sprites_) {
    World_CullCharacter(s, 0, 0, 0);
    // Read straight after culling; a hidden character is neither counted nor has its sprite
    // updated in this frame.
    if (s->stateFlags & char_objects::kHiddenThisFrame) continue;
    ++drawn;
    Shape_UpdateCharacterSprite(s);
    World_DrawCharacterTinted(s, 0);
  }
  Gfx_RenderDrawListTo();
  return drawn;
}

}  // namespace worlddemo
