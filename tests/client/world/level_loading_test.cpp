/*
 * Writes small levels and pictures into a temporary game directory and runs the real loaders over
 * them. A level goes from its files into the camera limits, event list and object definitions; the
 * event callback then turns events into live objects, blocked walk cells or city gates. Pictures
 * go from a JPEG, with an optional SPL cut-out, into dynamic shape slots that picture objects hold
 * in their data words. Level, walk grid, gates, shape bank, object pool and current directory are
 * program-wide, so each case sets up what it uses and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/shell/boot.h"
#include "client/tables/client_flags.h"
#include "client/world/level_loading.h"
#include "client/world/level_pictures.h"
#include "client/world/walk_grid.h"
#include "engine/draw/draw.h"
#include "engine/image/image.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "engine/resource/pak.h"
#include "tools/levelwriter/level_writer.h"
#include "tools/samplegame/sample_game.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Codes up to 999 are padded to three digits, codes from 1000 on take an underscore and their
// plain digits, and a negative code gives an empty name.
TEST(LevelFiles, NamesForShortAndLongStageCodes) {
  const struct {
    std::int32_t level;
    const char* ext;
    const char* want;
  } cases[] = {
      {7, ".obs", "DATA\\LEVEL007.obs"},   {7, ".ico", "DATA\\LEVEL007.ico"},
      {7, ".wrd", "DATA\\LEVEL007.wrd"},   {7, ".bin", "DATA\\LEVEL007.bin"},
      {0, ".wrd", "DATA\\LEVEL000.wrd"},   {999, ".bin", "DATA\\LEVEL999.bin"},
      {1000, ".obs", "DATA\\LEVEL_1000.obs"}, {1234, ".obs", "DATA\\LEVEL_1234.obs"},
      {1234, ".bin", "DATA\\LEVEL_1234.bin"}, {-1, ".obs", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(World_LevelFileName(c.level, c.ext), c.want) << c.level << c.ext;
}

// A game directory of its own as the start directory, with a shape bank and an object pool.
class LevelDir : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_.path() / "DATA");
    std::filesystem::create_directories(dir_.path() / "SPL");
    // The name table is empty, so the bank holds no named shapes and the pictures loaded by the
    // cases go into dynamic slots.
    shapewriter::WriteFile((dir_.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable({}));
    std::filesystem::current_path(dir_.path());
    // The directories are set up after the change of the current one, so that relative names such
    // as SPL\PLAIN.JPG are found in the temporary directory.
    Plat_InitDirectories();
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
    ASSERT_EQ(Obj_InitPool(200, nullptr, 0), 1);
  }
  void TearDown() override {
    // Dynamic shapes are released while the bank that holds their slots still exists.
    Shape_FreeDynamic(0);
    Obj_FreePool();
    Shape_FreeBank();
    Gfx_FreeLevel();
    // The walk grid is taken from the level, so it is set again once the level is gone; otherwise
    // the next case would start with this level's cells.
    Path_SetGridFromLevel();
    World_ClearCityGates();
    // The old directory is restored first and the platform directories follow it, the same order
    // as in SetUp.
    std::filesystem::current_path(saved_);
    Plat_InitDirectories();
  }
  void WriteLevel(std::int32_t number, const std::string& description) {
    levelwriter::Level level;
    std::string error;
    ASSERT_TRUE(levelwriter::ParseDescription(description, &level, &error)) << error;
    ASSERT_TRUE(levelwriter::WriteLevel(level, levelwriter::LevelStem(dir_.str(), number), &error)) << error;
  }
  void WriteJpeg(const std::string& name, std::int32_t w, std::int32_t h) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
    // The pixels are 5-6-5: red rises from 0 on the left towards 31 on the right, and green is
    // full throughout. In a 40 pixel wide picture column 39 gets red 39 * 31 / 40 = 30.
    for (std::int32_t i = 0; i < w * h; ++i) px[i] = static_cast<std::uint16_t>(((i % w) * 31 / w) << 11 | 0x07E0);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(Img_EncodeJpeg(w, h, px.data(), &data, &size), 1);
    dir_.Write(name, std::string(reinterpret_cast<char*>(data), size));
    // The encoder hands over a buffer that the caller has to free; dir_.Write has already taken
    // its own copy through the string.
    std::free(data);
  }
  // An SPL shape of w x h whose middle rows are cut away on the left half.
  void WriteSpl(const std::string& name, std::int32_t w, std::int32_t h) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h, 0xFFFF);
    // For a 40 x 32 shape this clears rows 8 to 15 in columns 0 to 19, which is 160 pixels.
    for (std::int32_t y = h / 4; y < h / 2; ++y)
      for (std::int32_t x = 0; x < w / 2; ++x) px[y * w + x] = 0;
    const auto bytes = World_EncodeSpl(px.data(), w, h, 0);
    dir_.Write(name, std::string(bytes.begin(), bytes.end()));
  }
  // Only opaque pixels are stored in runs, so the sum of the run lengths is the opaque area. An
  // empty slot gives -1, which no real shape can give.
  static std::int32_t OpaquePixels(ShapeId slot) {
    ShapeImage* img = Shape_GetData(slot);
    if (!img) return -1;
    std::int32_t n = 0;
    const ShapeRun* r = ShapeImage_FirstRun(img);
    for (std::int32_t i = 0; i < img->runCount; ++i, r = ShapeRun_Next(r)) n += r->count;
    return n;
  }
  qvtest::TempDir dir_;
  std::filesystem::path saved_;
};

// The world is 20 x 12 tiles of 64 pixels. Only the wall, the sprite and the keep are placed by
// events; the carrier and the gate are templates that a case places itself by calling the event
// callback.
const char kLevel[] =
    "template 100 carrier obj_Data2=55\n"
    "template 101 wall obj_Process_Code=25 obj_X1=0 obj_Y1=0 obj_X2=128 obj_Y2=64\n"
    "template 102 gate obj_Process_Code=26\n"
    "template 103 sign obj_Process_Code=27\n"
    "template 104 sprite obj_Process_Code=23\n"
    "template 105 keep obj_Process_Code=28\n"
    "tilesize 64\n"
    "tile 0 solid 0x2C45\n"
    "world 20 12\n"
    "event 0 101 192 128\n"
    "event 0 104 300 300\n"
    "event 0 105 400 400\n";

TEST_F(LevelDir, LoadsTheFourFilesOfShortAndLongLevelNumbers) {
  WriteLevel(7, kLevel);
  WriteLevel(1234, "tilesize 64\ntile 0 solid 1\nworld 30 10\nevent 0 100 64 64\n");
  EXPECT_EQ(World_LoadLevel(7), 1);
  EXPECT_EQ(World_GetLevelNumber(), 7);
  EXPECT_EQ(Gfx_GetCameraLimits().worldW, 20 * 64);
  EXPECT_EQ(Res_LevelEventCount(), 3);
  ASSERT_NE(Obj_GetDefinition(101), nullptr);
  EXPECT_EQ(Obj_GetDefinition(101)->processCode, 25);
  EXPECT_EQ(World_LoadLevel(1234), 1);
  EXPECT_EQ(Gfx_GetCameraLimits().worldW, 30 * 64);
  EXPECT_EQ(Res_LevelEventCount(), 1);
  EXPECT_EQ(World_LoadLevel(8), 0);  // no files
}

TEST_F(LevelDir, EventsAreTreatedByTheirProcessCode) {
  WriteLevel(7, kLevel);
  ASSERT_EQ(World_LoadLevel(7), 1);
  Res_ForEachLevelEvent(0, World_LevelEventCallback);
  // The wall's 128 x 64 rectangle at the tile corner (192, 128) blocks the two cells whose
  // centres lie inside it, and no neighbour.
  EXPECT_NE(Path_GetCell(3, 2) & 0x4000, 0u);
  // The wall starts at column 192 / 64 = 3 and row 128 / 64 = 2, and its 128 pixels of width cover
  // columns 3 and 4.
  EXPECT_NE(Path_GetCell(4, 2) & 0x4000, 0u);
  EXPECT_EQ(Path_GetCell(5, 2) & 0x4000, 0u);
  EXPECT_EQ(Path_GetCell(3, 3) & 0x4000, 0u);
  EXPECT_EQ(Path_GetCell(2, 2) & 0x4000, 0u);
  // The wall and the kept object stay; the simple sprite is destroyed at once.
  std::int32_t live = 0, codes = 0;
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    if (o == nullptr || !(o->stateFlags & kObjLive)) continue;
    ++live;
    // Each process code becomes one bit, counted from 20: the wall's 25 sets bit 5 and the keep's
    // 28 sets bit 8. A surviving sprite, code 23, would set bit 3.
    codes |= 1 << ((o->processCode & 0xFFFF) - 20);
  }
  EXPECT_EQ(live, 2);
  EXPECT_EQ(codes, (1 << 5) | (1 << 8));
}

TEST_F(LevelDir, GatesJoinTheCityGateListOnceAndCarriersLeave) {
  WriteLevel(7, kLevel);
  ASSERT_EQ(World_LoadLevel(7), 1);
  LevelEvent e{};
  LevelEventData d{};
  d.value = 9;
  d.gateId = 4;
  // An event carries its gate values as raw bytes, so the struct is copied into them again after
  // each change of the id.
  std::memcpy(e.data, &d, sizeof d);
  World_LevelEventCallback(640, 320, 102, 0, &e);
  World_LevelEventCallback(700, 320, 102, 0, &e);  // same id: not added again
  // These are twenty further ids, enough to fill the list; the gates beyond kCityGateCount are
  // dropped and the first one keeps its place.
  for (std::int32_t id = 10; id < 30; ++id) {
    d.gateId = id;
    std::memcpy(e.data, &d, sizeof d);
    World_LevelEventCallback(64, 64, 102, 0, &e);
  }
  std::int32_t n = 0;
  const CityGate* gates = World_GetCityGates(&n);
  EXPECT_EQ(n, kCityGateCount);
  EXPECT_EQ(gates[0].id, 4);
  // The gate stores its tile, not its pixel position: 640 / 64 = 10 and 320 / 64 = 5.
  EXPECT_EQ(gates[0].column, 10);
  EXPECT_EQ(gates[0].row, 5);
  const std::int32_t before = Obj_GetCount();
  World_LevelEventCallback(64, 64, 100, 0, &e);  // a carrier is destroyed after its offers
  World_LevelEventCallback(64, 64, 8999, 0, &e);  // no such template
  EXPECT_EQ(Obj_GetCount(), before);
}

// The gates are the loaded level's own: after the next level's load the earlier level's gates are
// gone, so nothing walks to a gate of a level the player left.
TEST_F(LevelDir, ALevelChangeEmptiesTheGateListOfTheLevelBefore) {
  WriteLevel(7, kLevel);
  WriteLevel(1234, "tilesize 64\ntile 0 solid 1\nworld 30 10\nevent 0 100 64 64\n");
  ASSERT_EQ(World_LoadLevel(7), 1);
  LevelEvent e{};
  LevelEventData d{};
  d.gateId = 4;
  std::memcpy(e.data, &d, sizeof d);
  World_LevelEventCallback(640, 320, 102, 0, &e);
  std::int32_t n = 0;
  World_GetCityGates(&n);
  // Without a gate in the list at this point, the empty list after the level change would prove
  // nothing.
  ASSERT_EQ(n, 1);
  ASSERT_EQ(World_LoadLevel(1234), 1);
  Res_ForEachLevelEvent(0, World_LevelEventCallback);
  World_GetCityGates(&n);
  EXPECT_EQ(n, 0);
}

TEST_F(LevelDir, PictureWithoutSplIsAnOpaqueCanvasOfItsSize) {
  WriteJpeg("SPL/PLAIN.JPG", 40, 30);
  const std::int32_t slot = World_LoadPicture("SPL\\PLAIN.JPG", 0);
  ASSERT_GE(slot, kShapeDynamicFirst) << World_PictureProblem();
  EXPECT_EQ(OpaquePixels(slot), 40 * 30);
  std::int32_t w = 0, h = 0;
  EXPECT_NE(World_GetLastPicture(&w, &h), nullptr);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  // Loaded again into its own slot, the shape is reused.
  EXPECT_EQ(World_LoadPicture("SPL\\PLAIN.JPG", slot), slot);
}

TEST_F(LevelDir, PictureWithSplKeepsItsTransparentRows) {
  WriteJpeg("SPL/CUT.JPG", 40, 32);
  WriteSpl("SPL/CUT.SPL", 40, 32);
  const std::int32_t slot = World_LoadPicture("SPL\\CUT.JPG", 0);
  ASSERT_GE(slot, kShapeDynamicFirst) << World_PictureProblem();
  // The JPEG has 1280 pixels and the SPL cuts 20 x 8 of them away, which leaves 1120.
  EXPECT_EQ(OpaquePixels(slot), 40 * 32 - 20 * 8);
  // The JPEG filled the runs: a pixel of the right half carries the picture's red ramp.
  ShapeImage* img = Shape_GetData(slot);
  const ShapeRun* r = ShapeImage_FirstRun(img);
  // The top row is not cut, so index 39 is its right end, where the ramp is close to full red.
  // JPEG does not keep exact values, so only a red part other than zero is asked for.
  EXPECT_NE(ShapeRun_Pixels(r)[39] & 0xF800, 0);
}

TEST_F(LevelDir, APictureWhoseSizeDisagreesFailsCleanly) {
  WriteJpeg("SPL/BIG.JPG", 64, 48);
  WriteSpl("SPL/BIG.SPL", 32, 16);  // the shape is smaller than the picture
  WriteJpeg("SPL/SMALL.JPG", 16, 16);
  WriteSpl("SPL/SMALL.SPL", 32, 32);  // and larger
  // The first free slot is noted before the failing loads. If one of them kept its slot, the same
  // search would give another number afterwards.
  const ShapeId free = Shape_FindFreeSlots(1);
  EXPECT_EQ(World_LoadPicture("SPL\\BIG.JPG", 0), 0);
  EXPECT_STRNE(World_PictureProblem(), "");
  EXPECT_EQ(World_LoadPicture("SPL\\SMALL.JPG", 0), 0);
  EXPECT_EQ(Shape_FindFreeSlots(1), free);  // the new slot was emptied again
  // A slot that holds a shape of another size keeps it.
  WriteJpeg("SPL/A.JPG", 20, 20);
  WriteJpeg("SPL/B.JPG", 30, 20);
  const std::int32_t slot = World_LoadPicture("SPL\\A.JPG", 0);
  ASSERT_NE(slot, 0);
  // The replacement is 30 pixels wide and the slot's shape 20, so the load is refused and the old
  // shape stays in place.
  EXPECT_EQ(World_LoadPicture("SPL\\B.JPG", slot), 0);
  EXPECT_EQ(Shape_GetData(slot)->width, 20);
}

TEST_F(LevelDir, PictureObjectsLoadOnceAndKeepTheirPlaceOnScreen) {
  WriteJpeg("SPL/BOARD.JPG", 24, 16);
  ASSERT_NE(Obj_NewDefinition(7, 0), nullptr);
  SceneObject* o = Obj_Create(0, 0, 7, 0);
  ASSERT_NE(o, nullptr);
  o->stateFlags &= ~kObjFirstFrame;  // as the natives make them
  // The screen position is packed into one word, x in the high half and y in the low half: 40 and
  // 30 are added to the view origin below.
  o->data[6] = (40 << 16) | 30;
  World_SetObjectPicture(o, "SPL\\BOARD.JPG", 1);
  const std::int32_t slot = o->data[2];
  ASSERT_NE(slot, 0) << World_PictureProblem();
  EXPECT_EQ(o->shapeId, slot);
  EXPECT_EQ(World_PictureProc(o, static_cast<std::int32_t>(o->stateFlags)), slot);
  EXPECT_EQ(o->data[2], slot);  // not loaded again
  int ox = 0, oy = 0;
  Gfx_GetViewOrigin(&ox, &oy);
  EXPECT_EQ(o->x, ox + 40);
  EXPECT_EQ(o->y, oy + 30);
  // Re-made pictures go back into the same slot.
  ClientStateFlags |= 0x200000u;
  EXPECT_EQ(World_PictureProc(o, static_cast<std::int32_t>(o->stateFlags)), slot);
  // The flags are shared by the whole program, so the bit is cleared again before the remaining
  // steps and later cases.
  ClientStateFlags &= ~0x200000u;
  // Flag 0 shows a bank shape by name instead.
  World_SetObjectPicture(o, "NO\\SUCH.SHP", 0);
  EXPECT_EQ(o->data[5], 0);
}

TEST_F(LevelDir, OutsideTheWorldViewTheStagePictureDrawsASecondShapeOverItsPixels) {
  WriteJpeg("SPL/STAGE001.JPG", 32, 24);
  ASSERT_NE(Obj_NewDefinition(8, 0), nullptr);
  SceneObject* o = Obj_Create(0, 0, 8, 0);
  ASSERT_NE(o, nullptr);
  // The stage picture procedure gets no file name as an argument; it takes the picture from the
  // object's name.
  std::strcpy(o->name, "SPL\\STAGE001.JPG");
  ClientStateFlags &= ~client_state::kFreeCamera;
  // Read back from a save: the words name slots of another run; they are freed, not kept.
  World_StagePictureProc(o, -3);
  const std::int32_t first = o->data[6], second = o->data[7];
  ASSERT_NE(first, 0) << World_PictureProblem();
  ASSERT_NE(second, 0);
  EXPECT_EQ(o->plane, 3);
  EXPECT_EQ(o->shapeId, -1);  // the object shows nothing of its own
  // Both shapes point at the same pixel memory, so the second one is a header of its own over the
  // first one's picture and not a copy.
  EXPECT_EQ(Shape_GetPixels(Shape_GetData(second)), Shape_GetPixels(Shape_GetData(first)));
  EXPECT_EQ(static_cast<int>(Shape_GetData(second)->width), 32);
  World_StagePictureProc(o, -3);  // a second read-back reuses the freed slots
  // Getting the same slots again shows that the first pair was freed before the new load;
  // otherwise each read-back would use up two more slots.
  EXPECT_EQ(o->data[6], first);
  EXPECT_EQ(o->data[7], second);
  // The draw pass puts the second shape on plane 0.
  ASSERT_NE(Gfx_InitDrawList(0, 1 << 20), 0);
  ASSERT_NE(Gfx_SetDrawListScreenSize(1024, 768), 0);
  Gfx_ResetDrawList();
  World_StagePictureProc(o, -1);
  EXPECT_NE(Gfx_GetPlaneHead(0), nullptr);
  Gfx_FreeDrawList();
}

TEST_F(LevelDir, BadPicturesFailWithoutASlot) {
  dir_.Write("SPL/NOTJPEG.JPG", "plain text, not a picture");
  WriteJpeg("SPL/TORN.JPG", 20, 20);
  // The length of 12 is given because the data contains zero bytes, at the first of which a plain
  // literal would end. The file stops after these bytes, with no run data behind them.
  dir_.Write("SPL/TORN.SPL", std::string("\x05\x00\x00\x00\x14\x00\x00\x00\x14\x00\x00\x00", 12));
  const ShapeId free = Shape_FindFreeSlots(1);
  EXPECT_EQ(World_LoadPicture("SPL\\MISSING.JPG", 0), 0);
  EXPECT_EQ(World_LoadPicture("SPL\\NOTJPEG.JPG", 0), 0);
  EXPECT_EQ(World_LoadPicture("SPL\\TORN.JPG", 0), 0);
  EXPECT_EQ(World_LoadPicture("", 0), 0);
  EXPECT_EQ(World_LoadPicture("SPL\\TORN.JPG", -1), 0);
  EXPECT_EQ(Shape_FindFreeSlots(1), free);
}

// The sample game's stage 1 loads from its archives: the four level files and both pictures.
TEST(SampleGameStage, LevelAndPicturesLoadFromTheArchives) {
  qvtest::TempDir tmp;
  samplegame::Options o;
  o.withFonts = false;
  // The copy returns its error text, so an empty string means success.
  ASSERT_EQ(qvtest::CopySampleGame(tmp.str(), o), "");
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(tmp.path());
  Plat_InitDirectories();
  Boot_ResetForTests();
  // The archives are mounted before the level load, since the level files and pictures come from
  // them.
  ASSERT_EQ(Boot_MountArchives(-1), 1);
  shapewriter::WriteFile((tmp.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable({}));
  ASSERT_EQ(Shape_InitBank(tmp.str().c_str(), (tmp.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
  ASSERT_EQ(Obj_InitPool(200, nullptr, 0), 1);

  EXPECT_EQ(World_LoadLevel(1), 1);
  EXPECT_EQ(Gfx_GetCameraLimits().worldW, 25 * 64);
  EXPECT_EQ(Gfx_GetCameraLimits().worldH, 19 * 64);
  EXPECT_EQ(Res_LevelEventCount(), 3);  // the lamp, the wall and the bank's shop sign
  Res_ForEachLevelEvent(0, World_LevelEventCallback);
  // The cell is the wall's position in tiles: 1024 / 64 = 16 and 256 / 64 = 4.
  EXPECT_NE(Path_GetCell(16, 4) & 0x4000, 0u);  // the wall at (1024, 256)
  std::int32_t shopSigns = 0;
  for (std::int32_t i = 0; i <= Obj_GetMaximum(); ++i) {
    const SceneObject* o = Obj_GetSlot(i);
    // Slots can be empty or hold an object that is no longer live, so both are passed over. The
    // process code is read from the low 16 bits only.
    if (o != nullptr && (o->stateFlags & kObjLive) && (o->processCode & 0xFFFF) == 27) {
      ++shopSigns;
      EXPECT_EQ(o->data[0], 1) << "the sign names shop 1";
    }
  }
  EXPECT_EQ(shopSigns, 1);
  const std::int32_t stage = World_LoadPicture("SPL\\STAGE001.JPG", 0);
  EXPECT_NE(stage, 0) << World_PictureProblem();
  std::int32_t w = 0, h = 0;
  World_GetLastPicture(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  const std::int32_t sign = World_LoadPicture("SPL\\SIGN001.JPG", 0);
  ASSERT_NE(sign, 0) << World_PictureProblem();
  EXPECT_EQ(Shape_GetData(sign)->width, 96);
  std::int32_t opaque = 0;
  const ShapeRun* r = ShapeImage_FirstRun(Shape_GetData(sign));
  for (std::int32_t i = 0; i < Shape_GetData(sign)->runCount; ++i, r = ShapeRun_Next(r)) opaque += r->count;
  // The sign has 96 * 64 = 6144 pixels, of which 4 * 64 = 256 are transparent, so 5888 remain in
  // the runs.
  EXPECT_EQ(opaque, 96 * 64 - 4 * 8 * 8);

  // This case has no fixture and undoes its set-up itself, in the order LevelDir uses. The
  // archives are closed as well before the old directory comes back.
  Shape_FreeDynamic(0);
  Obj_FreePool();
  Shape_FreeBank();
  Gfx_FreeLevel();
  Path_SetGridFromLevel();
  Pak_CloseAllArchives();
  Boot_ResetForTests();
  std::filesystem::current_path(saved);
  Plat_InitDirectories();
}

}  // namespace
