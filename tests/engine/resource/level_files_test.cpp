/*
 * Checks how a level is loaded from its tile set, world map and event file, and what the engine
 * then makes of it: camera limits, cell lookups, event walks, object chains and rendered frames.
 * Levels are written from short text descriptions, so a test can state its world in a few lines.
 * The loaded level, the camera and the draw list are shared state. Limits come from the world size
 * and the screen size together, so a draw list with a known size is started before loading.
 */
#include "engine/resource/level_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_image.h"
#include "engine/start/engine_start.h"
#include "tests/engine/draw/draw_fixture.h"
#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"
#include "tools/pak/pak_tool.h"

namespace {

// Copies by range, so zero bytes in binary files are kept.
std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Starts a 640 by 480 draw list, the screen size on which the expected camera limits rest. Level,
// camera and archives are shared by all tests of the process and are reset afterwards.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override { drawtest::StartDrawList(0, 640, 480); }
  void TearDown() override {
    Gfx_FreeLevel();
    Gfx_SetCamera(0, 0);
    Pak_CloseAllArchives();
    drawtest::StopDrawList();
  }

  levelwriter::Level Parse(const std::string& text) {
    levelwriter::Level level;
    std::string error;
    // A fatal assertion cannot be used in a function that returns a value, so a bad description is
    // reported here and the test goes on with whatever was parsed.
    EXPECT_TRUE(levelwriter::ParseDescription(text, &level, &error)) << error;
    return level;
  }
  // Writes the level's files as <dir>/<name>.* and answers the stem.
  std::string Write(const levelwriter::Level& level, const std::string& name = "LEVEL001") {
    const std::string stem = (dir_.path() / name).string();
    std::string error;
    EXPECT_TRUE(levelwriter::WriteLevel(level, stem, &error)) << error;
    return stem;
  }
  int LoadAll(const std::string& stem, int is555 = 0) {
    // The loaders answer 0 or -1, so joining the results with "or" gives 0 only if all three
    // succeeded. The second and third run even when an earlier one failed.
    int r = Gfx_LoadTileSet((stem + ".ico").c_str(), is555, 64);
    r |= Gfx_LoadWorldMap((stem + ".wrd").c_str());
    r |= Res_LoadLevelEvents((stem + ".bin").c_str());
    return r;
  }
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    return dir_.Write(name, Str(bytes)).string();
  }

  qvtest::TempDir dir_;
};

TEST(LevelNames, ThreeDigitsThenUnderscoreAndFour) {
  char out[64];
  ASSERT_TRUE(Res_FormatLevelName(out, sizeof out, "DATA\\LEVEL", 999, "obs"));
  EXPECT_STREQ(out, "DATA\\LEVEL999.obs");
  ASSERT_TRUE(Res_FormatLevelName(out, sizeof out, "DATA\\LEVEL", 1000, "wrd"));
  EXPECT_STREQ(out, "DATA\\LEVEL_1000.wrd");
  ASSERT_TRUE(Res_FormatLevelName(out, sizeof out, "DATA\\LEVEL", 7, "bin"));
  EXPECT_STREQ(out, "DATA\\LEVEL007.bin");
  // The prefix alone has ten characters, too many for eight bytes, so the call refuses instead of
  // cutting the name.
  EXPECT_FALSE(Res_FormatLevelName(out, 8, "DATA\\LEVEL", 7, "bin"));
  EXPECT_EQ(levelwriter::LevelStem("g", 1000), "g/DATA/LEVEL_1000");
}

TEST_F(LevelTest, SampleLevelLoadsWithItsLimits) {
  const std::string stem = Write(Parse(levelwriter::SampleDescription()));
  ASSERT_EQ(LoadAll(stem), 0) << Res_LevelProblem();
  EXPECT_STREQ(Res_LevelProblem(), "");
  EXPECT_EQ(Gfx_GetTileSize(), 32);
  EXPECT_EQ(Gfx_GetTileCount(), 8);
  int32_t w, h, cb;
  ASSERT_NE(Gfx_GetWorldCells(&w, &h, &cb), nullptr);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(cb, 4);
  // The world is 40 x 32 = 1280 by 30 x 32 = 960 pixels. Taking off the screen leaves 640 and 480
  // as the farthest camera position, and half a screen more, 640 + 320 = 960 and 480 + 240 = 720,
  // gives the centre values.
  const CameraLimits L = Gfx_GetCameraLimits();
  EXPECT_EQ(L.worldW, 1280);
  EXPECT_EQ(L.worldH, 960);
  EXPECT_EQ(L.maxX, 640);
  EXPECT_EQ(L.maxY, 480);
  EXPECT_EQ(L.centreX, 960);
  EXPECT_EQ(L.centreY, 720);
  EXPECT_EQ(L.halfW, 320);
  EXPECT_EQ(L.halfH, 240);
  // Positions are world pixels, not cell numbers; dividing by the tile size gives the cell. The
  // next line adds 5 and 31, which still lies inside cell (7, 20).
  EXPECT_EQ(Gfx_GetCellAt(20 * 32, 5 * 32), 4);
  EXPECT_EQ(Gfx_GetCellAt(7 * 32 + 5, 20 * 32 + 31), 0x10007);
  EXPECT_EQ(Gfx_GetTileShape(0x10007), Gfx_GetTileShape(7));  // low 12 bits name the tile
  EXPECT_EQ(Gfx_GetCellAt(-1, 0), -1);
  // 1280 is the first pixel past the right edge. Both sides answer -1, which callers must tell
  // apart from a cell value.
  EXPECT_EQ(Gfx_GetCellAt(1280, 0), -1);
  EXPECT_EQ(Gfx_GetTileAt(0, 0), Gfx_GetTileShape(3));
  EXPECT_EQ(Res_LevelEventCount(), 4);
  EXPECT_EQ(Res_LevelGroupCount(), 1);

  // The templates file reads as object definitions.
  ASSERT_EQ(Obj_InitPool(16, nullptr, 0), 1);
  Res_LoadObjectDefinitions((stem + ".obs").c_str(), 1 | kDefNeverLoadShapes, nullptr);
  ASSERT_NE(Obj_GetDefinition(102), nullptr);
  EXPECT_STREQ(Obj_GetDefinition(102)->name, "lamp");
  EXPECT_EQ(Obj_GetDefinition(102)->plane, 11);
  EXPECT_EQ(Obj_GetDefinition(102)->data[0], 7);
  Obj_FreePool();
}

TEST_F(LevelTest, CameraStopsAtTheWorldsEdges) {
  ASSERT_EQ(LoadAll(Write(Parse(levelwriter::SampleDescription()))), 0);
  struct Case {
    const char* name;
    int32_t x, y, wantX, wantY;
  };
  // The two axes are limited separately, to 0..640 and 0..480, so a move too far on one does not
  // disturb the other.
  const Case cases[] = {{"inside", 100, 100, 100, 100},
                        {"before the edges", -5, -5, 0, 0},
                        {"past the far edges", 5000, 5000, 640, 480},
                        {"one axis", 700, 10, 640, 10}};
  for (const auto& c : cases) {
    Gfx_SetCamera(c.x, c.y);
    int32_t x, y;
    Gfx_GetCamera(&x, &y);
    EXPECT_EQ(x, c.wantX) << c.name;
    EXPECT_EQ(y, c.wantY) << c.name;
    int ox, oy;
    Gfx_GetViewOrigin(&ox, &oy);
    // The view origin is the camera position negated: it is what has to be added to a world
    // position to get a screen position.
    EXPECT_EQ(ox, -c.wantX) << c.name;
    EXPECT_EQ(oy, -c.wantY) << c.name;
  }
  Gfx_SetCamera(600, 400);
  // 600 + 100 passes the limit of 640, and 400 - 500 falls below 0, so a relative move is clamped
  // just like a set position.
  Gfx_MoveCamera(100, -500);
  int32_t x, y;
  Gfx_GetCamera(&x, &y);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 0);
  // A larger screen leaves less room.
  ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
  // The view size has to follow the new screen size. 1280 - 1024 leaves 256 as the farthest x, and
  // half the view is 512.
  Gfx_SetViewSize(1024, 768);
  EXPECT_EQ(Gfx_GetCameraLimits().maxX, 256);
  EXPECT_EQ(Gfx_GetCameraLimits().halfW, 512);
}

// A display-mode change moves the camera's limits with the screen: the world's far edge stays
// reachable and nothing lies past it.
TEST_F(LevelTest, ResizingTheScreenMovesTheCameraLimits) {
  ASSERT_EQ(LoadAll(Write(Parse(levelwriter::SampleDescription()))), 0);
  const struct {
    int width, height;
    // 1280 - 1024 = 256 and 960 - 768 = 192. The second row returns to the first size, so the
    // limits have to grow again as well as shrink.
    int32_t maxX, maxY;
  } sizes[] = {{1024, 768, 256, 192}, {640, 480, 640, 480}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.width);
    Gfx_ResizeScreen(s.width, s.height);
    EXPECT_EQ(Gfx_GetCameraLimits().maxX, s.maxX);
    EXPECT_EQ(Gfx_GetCameraLimits().maxY, s.maxY);
    Gfx_SetCamera(5000, 5000);
    EXPECT_EQ(Gfx_GetCameraX(), s.maxX);
    EXPECT_EQ(Gfx_GetCameraY(), s.maxY);
  }
}

TEST_F(LevelTest, WorldSmallerThanTheScreenPinsTheCamera) {
  // Four by three tiles of 32 make 128 by 96 pixels. 128 - 640 is negative, so the limit is held
  // at 0 and the camera has a single position.
  ASSERT_EQ(LoadAll(Write(Parse("tilesize 32\ntile 0 solid 1\nworld 4 3\n"))), 0);
  EXPECT_EQ(Gfx_GetCameraLimits().maxX, 0);
  EXPECT_EQ(Gfx_GetCameraLimits().centreX, 0);
  Gfx_SetCamera(100, 100);
  int32_t x, y;
  Gfx_GetCamera(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Records one visit in a form that can be compared. The event pointer is reduced to whether it was
// given, because its address differs from run to run.
struct Seen {
  int32_t x, y, code, kind;
  bool event;
  bool operator==(const Seen&) const = default;
};
// The walk takes a plain function without user data, so the visits are gathered here. Tests clear
// it before each walk.
std::vector<Seen> g_seen;
void Record(int32_t x, int32_t y, int32_t code, int32_t kind, const LevelEvent* e) {
  g_seen.push_back({x, y, code, kind, e != nullptr});
}

TEST_F(LevelTest, EventWalkPlacesGroupsAndMarksKinds) {
  ASSERT_EQ(LoadAll(Write(Parse(levelwriter::SampleDescription()))), 0);
  g_seen.clear();
  Res_ForEachLevelEvent(0, Record);
  // A plain event gives one visit. The group at (320, 640) gives four, 32 pixels apart: the first
  // has kind 0 and carries the event, the second has kind 1, and the rest have kind 2. Visits
  // after the first get no event pointer.
  const std::vector<Seen> level0 = {{200, 150, 100, 0, true},
                                    {320, 640, 101, 0, true},
                                    {352, 640, 102, 1, false},
                                    {384, 640, 101, 2, false},
                                    {416, 640, 101, 2, false}};
  EXPECT_EQ(g_seen, level0);
  g_seen.clear();
  Res_ForEachLevelEvent(1, Record);
  EXPECT_EQ(g_seen.size(), 6u);
  g_seen.clear();
  Res_ForEachLevelEvent(-1, Record);
  EXPECT_TRUE(g_seen.empty());
  Res_ForEachLevelEvent(5, nullptr);  // no callback: nothing

  // A group number past the table is skipped.
  ASSERT_EQ(LoadAll(Write(Parse("tile 0 blank\nworld 1 1\ngroup 0\nmember 5 0 0\ngroupevent 0 3 1 1\n"
                                "event 0 9 2 2\n"))),
            0);
  g_seen.clear();
  Res_ForEachLevelEvent(0, Record);
  EXPECT_EQ(g_seen, (std::vector<Seen>{{2, 2, 9, 0, true}}));
}

TEST_F(LevelTest, EventObjectsAreChainedGroups) {
  ASSERT_EQ(LoadAll(Write(Parse(levelwriter::SampleDescription()))), 0);
  ASSERT_EQ(Obj_InitPool(32, nullptr, 0), 1);
  // Objects are made from definitions, so every code used by these events needs one before the
  // walk, and the definitions are committed first.
  for (int32_t code : {100, 101, 102}) Obj_NewDefinition(code, 0);
  Obj_CommitBaseDefinitions();
  // A lambda without captures can be passed as a plain function pointer. It can still reach a
  // static variable, but that keeps its content between runs and so needs clearing.
  static std::vector<SceneObject*> firsts;
  firsts.clear();
  Res_ForEachLevelEventObject(0, [](SceneObject* o, const LevelEvent*) { firsts.push_back(o); });
  ASSERT_EQ(firsts.size(), 2u);
  SceneObject* g = firsts[1];
  EXPECT_EQ(g->x, 320);
  ASSERT_NE(g->next, nullptr);
  EXPECT_EQ(g->next->x, 352);
  // The second member starts the chain; it is the one that the plain walk reports as kind 1.
  EXPECT_NE(g->next->stateFlags & kObjChainStart, 0u);
  int chained = 0;
  for (SceneObject* o = g; o; o = o->next) ++chained;
  // The callback saw only the first object of the group. The other three members hang on it
  // through next.
  EXPECT_EQ(chained, 4);
  Obj_FreePool();
}

TEST_F(LevelTest, TilesGetRoomForEveryRun) {
  // A one-pixel checkerboard has s * s / 2 runs, far more than s + s / 2.
  const std::string stem = Write(Parse("tilesize 16\ntile 0 blank\ntile 1 checker 0 0xFFFF 1\nworld 2 1\n"));
  ASSERT_EQ(Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64), 0);
  EXPECT_EQ(Gfx_GetTileShape(0)->runCount, 0);  // all black: no runs
  const ShapeImage* busy = Gfx_GetTileShape(1);
  ASSERT_NE(busy, nullptr);
  // 16 x 16 / 2 = 128 runs, where a guess of one and a half times the tile size would allow just
  // 24.
  EXPECT_EQ(busy->runCount, 128);
  const ShapeRun* r = ShapeImage_FirstRun(busy);
  // The checker starts with colour 0, which is not drawn, so the first run begins at pixel 1 and
  // is one pixel long.
  EXPECT_EQ(r->x, 1);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(ShapeRun_Pixels(r)[0], 0xFFFF);
  // A tile set without tiles loads; no cell finds a tile in it.
  const std::string none = Write(Parse("tilesize 16\nworld 1 1\n"), "EMPTY");
  ASSERT_EQ(Gfx_LoadTileSet((none + ".ico").c_str(), 0, 64), 0);
  EXPECT_EQ(Gfx_GetTileCount(), 0);
  EXPECT_EQ(Gfx_GetTileShape(0), nullptr);
}

// The tile map takes every 4th pixel of each tile on both axes (shift 2), cell by cell, and
// leaves the parts of the picture under cells outside the map alone.
TEST_F(LevelTest, TileMapSamplesEveryFourthPixel) {
  ASSERT_EQ(LoadAll(Write(Parse("tilesize 16\ntile 1 checker 0xF800 0x001F 3\ntile 2 solid 0x07E0\n"
                                "world 2 1\ncells 0 1 2\n"))),
            0);
  // A 16-pixel tile sampled at every 4th pixel becomes 4 pixels wide, so three columns give a
  // pitch of 12.
  const int side = 4, pitch = 3 * side;  // columns -1, 0 and 1; rows 0 and 1
  // The filling lets the test see which pixels were never written: column -1 and row 1 lie outside
  // the 2 by 1 world.
  std::vector<uint16_t> map(size_t(pitch) * 2 * side, 0x1234);
  Gfx_RenderTileMap(map.data(), pitch, -1, 0, 3, 2, 2);
  for (int y = 0; y < 2 * side; ++y)
    for (int x = 0; x < pitch; ++x) {
      uint16_t want = 0x1234;  // outside the map
      if (y < side && x >= side && x < 2 * side) {
        // Turns a map pixel back into the tile pixel it was taken from. For x = 5, y = 0 that is
        // tile pixel 4; 4 / 3 = 1 is odd, so the second checker colour, 0x001F, is expected.
        const int tx = (x - side) * 4, ty = y * 4;
        want = ((tx / 3 + ty / 3) & 1) ? 0x001F : 0xF800;
      } else if (y < side && x >= 2 * side) {
        want = 0x07E0;
      }
      EXPECT_EQ(map[size_t(y) * pitch + x], want) << x << "," << y;
    }
}

TEST_F(LevelTest, NarrowCellsAndThe555Tiles) {
  levelwriter::Level level = Parse("tilesize 2\ntile 1 solid 0xF800\nworld 3 2 2\nfill 0x1001\n");
  const std::string stem = Write(level);
  ASSERT_EQ(LoadAll(stem, 1), 0);
  // With tiles of 2 pixels, position (5, 3) is cell (2, 1), the last of the map, so two-byte cells
  // must be stepped through correctly. The value comes back whole, with its upper bits.
  EXPECT_EQ(Gfx_GetCellAt(5, 3), 0x1001);
  // The low 12 bits of 0x1001 name tile 1. Its full red, 0xF800 in 565, must be stored as 0x7C00
  // for the 555 format.
  EXPECT_EQ(ShapeRun_Pixels(ShapeImage_FirstRun(Gfx_GetTileShape(0x1001)))[0], 0x7C00);
}

TEST_F(LevelTest, LevelsComeFromTheArchives) {
  const levelwriter::Level level = Parse(levelwriter::SampleDescription());
  const std::string pak = (dir_.path() / "level.pak").string();
  ASSERT_EQ(paktool::BuildArchive(pak,
                                  {{"DATA\\LEVEL001.ico", Str(levelwriter::EncodeTileSet(level)), false},
                                   {"DATA\\LEVEL001.wrd", Str(levelwriter::EncodeWorldMap(level)), true},
                                   {"DATA\\LEVEL001.bin", Str(levelwriter::EncodeEvents(level)), false}},
                                  {}),
            "");
  ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
  EXPECT_EQ(Gfx_LoadTileSet("@:\\DATA\\LEVEL001.ico", 0, 64), 0) << Res_LevelProblem();
  // Stored in upper case and asked for in lower case; the archive lookup has to ignore this.
  EXPECT_EQ(Gfx_LoadWorldMap("@:\\DATA\\level001.wrd"), 0) << Res_LevelProblem();
  EXPECT_EQ(Res_LoadLevelEvents("#:\\DATA\\LEVEL001.bin"), 0) << Res_LevelProblem();
  EXPECT_EQ(Gfx_GetCameraLimits().worldW, 1280);
  EXPECT_EQ(Res_LevelEventCount(), 4);
}

// Every damaged file is refused with a problem text, and nothing of the earlier level of that
// kind stays.
TEST_F(LevelTest, DamagedFilesAreRefusedCleanly) {
  const levelwriter::Level good = Parse(levelwriter::SampleDescription());
  using Bytes = std::vector<uint8_t>;
  // Takes the bytes by value, so each case damages its own copy and the good file stays usable.
  // The copy works at any offset, aligned or not.
  auto put32 = [](Bytes b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  const Bytes ico = levelwriter::EncodeTileSet(good), wrd = levelwriter::EncodeWorldMap(good),
              bin = levelwriter::EncodeEvents(good);
  // The group table starts after the 16-byte header and the sample's four events of 208 bytes, at
  // 848. The cases below put a bad group offset there and a bad member count four bytes later.
  const size_t table = 16 + 4 * 208;
  struct Case {
    const char* name;
    char kind;  // t tiles, w world, e events
    Bytes bytes;
    const char* problem;
  };
  // Each row spoils one part of a good file or cuts it short. In the overflow row, 0x10000 x
  // 0x10000 is 2 to the 32nd, which becomes 0 in 32 bits; the size has to be worked out wider or
  // the file would seem long enough.
  const Case cases[] = {
      {"empty tiles", 't', {}, "shorter than the tile set header"},
      {"tile magic", 't', put32(ico, 0, 0x4E4F4358), "magic"},
      {"tile size 0", 't', put32(ico, 12, 0), "tile size"},
      {"tile count huge", 't', put32(ico, 16, 0x7FFFFFFF), "tile count"},
      {"tile count negative", 't', put32(ico, 16, 0xFFFFFFFF), "tile count"},
      {"tile pixels short", 't', Bytes(ico.begin(), ico.end() - 2), "past the end"},
      {"world short header", 'w', Bytes(wrd.begin(), wrd.begin() + 20), "header"},
      {"world magic", 'w', put32(wrd, 0, 0), "magic"},
      {"world negative", 'w', put32(wrd, 12, 0xFFFFFFF0), "negative"},
      {"cell bytes 0", 'w', put32(wrd, 20, 0), "cell size"},
      {"cell bytes huge", 'w', put32(wrd, 20, 0x40000000), "cell size"},
      {"cells past the end", 'w', Bytes(wrd.begin(), wrd.end() - 1), "past the end"},
      {"w x h overflows", 'w', put32(put32(wrd, 12, 0x10000), 16, 0x10000), "past the end"},
      {"events magic", 'e', put32(bin, 0, 0), "magic"},
      {"event count past the end", 'e', put32(bin, 4, 5), "past the end"},
      {"event count negative", 'e', put32(bin, 4, 0x80000000), "past the end"},
      {"group table past the end", 'e', put32(bin, 12, uint32_t(bin.size() - 2)), "group table"},
      {"group table negative", 'e', put32(bin, 12, 0x80000000), "group table"},
      {"group offset past the end", 'e', put32(bin, table, 0x7FFFFFF0), "group offset"},
      {"group members past the end", 'e', put32(bin, table + 4, 1000), "members"},
      {"group count negative", 'e', put32(bin, 8, 0xFFFFFFFF), "group count"},
  };
  for (const auto& c : cases) {
    // A good level is loaded again before each case. The empty answers below therefore show that
    // the refused load dropped the old data, not that there was none.
    ASSERT_EQ(LoadAll(Write(good)), 0);
    const std::string path = File(std::string("bad_") + c.kind, c.bytes);
    int r = 0;
    if (c.kind == 't') {
      r = Gfx_LoadTileSet(path.c_str(), 0, 64);
      EXPECT_EQ(Gfx_GetTileCount(), 0) << c.name;
      // The sample's tile size is 32, so reading 64 shows that the old size did not survive the
      // refusal.
      EXPECT_EQ(Gfx_GetTileSize(), 64) << c.name;
    } else if (c.kind == 'w') {
      r = Gfx_LoadWorldMap(path.c_str());
      EXPECT_EQ(Gfx_GetWorldCells(nullptr, nullptr, nullptr), nullptr) << c.name;
      EXPECT_EQ(Gfx_GetCameraLimits().worldW, 0) << c.name;
      EXPECT_EQ(Gfx_GetCellAt(0, 0), -1) << c.name;
    } else {
      r = Res_LoadLevelEvents(path.c_str());
      EXPECT_EQ(Res_LevelEventCount(), 0) << c.name;
    }
    EXPECT_EQ(r, -1) << c.name;
    EXPECT_NE(std::string(Res_LevelProblem()).find(c.problem), std::string::npos)
        << c.name << ": " << Res_LevelProblem();
  }
  EXPECT_EQ(Gfx_LoadWorldMap((dir_.path() / "missing.wrd").string().c_str()), -1);
  EXPECT_NE(std::string(Res_LevelProblem()).find("cannot be opened"), std::string::npos);
}

// The camera view of the sample level, rendered headless: golden checksums of the frame in
// both pixel formats, and the view at a clamped position equals the view at the edge.
uint32_t RenderView(int is555, const std::string& stem, int32_t camX, int32_t camY,
                    std::vector<uint16_t>* pixels = nullptr) {
  // The pixel format is fixed when the draw list starts, so the fixture's list is replaced by one
  // in the wanted format. This comes before loading and moving the camera, which depend on the
  // screen size.
  drawtest::StopDrawList();
  drawtest::StartDrawList(is555, 640, 480);
  EXPECT_EQ(Gfx_LoadTileSet((stem + ".ico").c_str(), is555, 64), 0);
  EXPECT_EQ(Gfx_LoadWorldMap((stem + ".wrd").c_str()), 0);
  Gfx_SetCamera(camX, camY);
  Gfx_ResetDrawList();
  // With 32-pixel tiles the screen holds 20 by 15 of them.
  const int32_t s = Gfx_GetTileSize();
  EXPECT_GT(Gfx_DrawTiles(640 / s, 480 / s, 0, 0, 0), 0);
  drawtest::Surface surface(640, 480, 0x0841);
  surface.Target();
  Gfx_RenderDrawListTo();
  if (pixels) {
    pixels->clear();
    // Rows are copied one at a time, because the surface's pitch may be larger than the 640
    // visible pixels. The checksum below skips the padding in the same way, with 640 x 2 bytes per
    // row.
    for (int y = 0; y < 480; ++y)
      pixels->insert(pixels->end(), surface.data() + size_t(y) * surface.pitch,
                     surface.data() + size_t(y) * surface.pitch + 640);
  }
  uLong crc = crc32(0, nullptr, 0);
  for (int y = 0; y < 480; ++y)
    crc = crc32(crc, reinterpret_cast<const Bytef*>(surface.data() + size_t(y) * surface.pitch), 640 * 2);
  return static_cast<uint32_t>(crc);
}

TEST_F(LevelTest, CameraViewRendersToTheGoldenFrame) {
  const std::string stem = Write(Parse(levelwriter::SampleDescription()));
  const uint32_t c565 = RenderView(0, stem, 100, 100);
  const uint32_t c555 = RenderView(1, stem, 100, 100);
  // The checksum covers all visible pixels, so a change in tile loading, cell lookup or drawing
  // order can alter it. On failure the new value is printed in hex, ready to compare.
  EXPECT_EQ(c565, 0xafe6847fu) << std::hex << c565;
  EXPECT_EQ(c555, 0x88eefcb2u) << std::hex << c555;
  // What the frame shows: world (100, 100) at the top left is the meadow checker; from the
  // camera at (0, 480) the hole tile (cell 5, 20) shows the background through its middle
  // and the blank tile (cell 7, 20, upper cell bits set) shows nothing.
  std::vector<uint16_t> px;
  RenderView(0, stem, 100, 100, &px);
  EXPECT_EQ(px[0], 0x2C45);
  EXPECT_EQ(px[4], 0x3CA6);  // world x 104 is the next 8-pixel square
  RenderView(0, stem, 0, 480, &px);
  auto at = [&](int x, int y) { return px[size_t(y) * 640 + size_t(x)]; };
  // With the camera at (0, 480), cell (5, 20) appears at x = 5 x 32 = 160 and y = 640 - 480 = 160,
  // and cell (7, 20) at x = 224.
  EXPECT_EQ(at(160 + 2, 160 + 2), 0xC618);
  EXPECT_EQ(at(160 + 16, 160 + 16), at(224 + 5, 160 + 5));  // hole = blank tile = background
  EXPECT_NE(at(160 + 16, 160 + 16), 0xC618);
  EXPECT_EQ(RenderView(0, stem, 9999, 9999), RenderView(0, stem, 640, 480));
  // One pixel of camera movement must change the frame. This shows that the equal frames around it
  // come from clamping and not from a picture that ignores the camera.
  EXPECT_NE(RenderView(0, stem, 640, 480), RenderView(0, stem, 639, 480));
  EXPECT_EQ(RenderView(0, stem, -50, 0), RenderView(0, stem, 0, 0));
}

}  // namespace
