/*
 * Loads object definition text from temporary files and checks the templates it becomes. The
 * loader depends on several modules, so the fixture first sets up the draw list, then a shape bank
 * over four small pictures and their name table, and last the object pool that holds the
 * templates. A test writes its text, calls Res_LoadObjectDefinitions with flags and an optional
 * name resolver, and reads the templates back by code. The error and resolver callbacks are plain
 * functions, so they record into globals that are cleared before each test.
 */
#include "engine/objects/object_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/errors.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

std::vector<int32_t> g_errors;
int32_t RecordError(int32_t code, const char*, const char*) {
  g_errors.push_back(code);
  return 1;
}
std::vector<std::string> g_resolved;
// Returns a fixed, recognisable number, so a template field holding 4242 must have come through
// here.
int32_t Resolver(const char* text) {
  g_resolved.push_back(text);
  return 4242;
}

class DefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    g_resolved.clear();
    Plat_SetErrorCallback(RecordError);
    ASSERT_EQ(Gfx_InitDrawList(0, 4000000), 1);
    // Must be set before any definitions are loaded: a template without its own right and bottom
    // clip edges takes 800 and 600 from here.
    ASSERT_EQ(Gfx_SetDrawListScreenSize(800, 600), 1);
    // Two shapes for obj_Shape_Name, four frames of a series.
    std::filesystem::create_directories(dir_.path() / "SHAPE");
    std::vector<std::string> names;
    // The four names stand next to each other in the table, so a definition that names one picture
    // and asks for two frames gets the following one as well.
    for (int i = 0; i < 4; ++i) {
      std::string n = "RUN0" + std::to_string(i) + ".SHP";
      shapewriter::WriteFile((dir_.path() / "SHAPE" / n).string(),
                             shapewriter::EncodeShape(shapewriter::PatternPicture(8, 8, i, false), {}));
      names.push_back("SHAPE\\" + n);
    }
    shapewriter::WriteFile((dir_.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable(names));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
    ASSERT_EQ(Obj_InitPool(100, nullptr, 0), 1);
  }
  // Undoes the set-up in reverse order, with the error callback kept until the other modules are
  // freed.
  void TearDown() override {
    Obj_FreePool();
    Shape_FreeBank();
    Gfx_FreeDrawList();
    Plat_SetErrorCallback(nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    return dir_.Write(name, text).string();
  }
  qvtest::TempDir dir_;
};

TEST_F(DefsTest, BlocksBecomeTemplates) {
  // Four blocks, of which two survive: 8999 is the highest code accepted, 9000 is dropped, and so
  // is a block without a code. Neither drop is reported as an error.
  std::string path = Write("GLOBAL.OBS",
                           "[object]\n"
                           "obj_Code = 12\n"
                           "obj_Name = Window With A Name Longer Than Thirty-One\n"
                           "obj_Mode = 0x8000000\n"
                           "obj_Plane = 300\n"
                           "obj_X1 = 5 ; a comment\n"
                           "obj_ZoomX = 0x10000\n"
                           "obj_Data = -1\n"
                           "obj_Process_Code = 7\n"
                           "obj_Collide_X2 = 31\n"
                           "obj_Shape_Delay = 3\n"
                           "obj_Attribute = 0x40000001\n"
                           "obj_HitPoint = 99\n"
                           "obj_Data1 = 1\n"
                           "obj_DataF = 15\n"
                           "obj_Shape_Number = 4\n"
                           "obj_Shape_Name = shape\\run01.shp\n"
                           "[object]\n"
                           "obj_Code = 8999\n"
                           "[object]\n"
                           "obj_Code = 9000\n"
                           "[object]\n"
                           "obj_Name = no code\n");
  Res_LoadObjectDefinitions(path.c_str(), 0x80000000u, nullptr);
  EXPECT_TRUE(g_errors.empty());
  EXPECT_EQ(Obj_CountDefinitions(), 2);
  const SceneObject* d = Obj_GetDefinition(12);
  ASSERT_NE(d, nullptr);
  // The name is cut to 31 characters.
  EXPECT_EQ(std::string(d->name), std::string("Window With A Name Longer Than Thirty-One").substr(0, 31));
  EXPECT_EQ(d->flags, 0x8000000u);
  EXPECT_EQ(d->plane, 300);
  EXPECT_EQ(d->clipX1, 5);
  EXPECT_EQ(d->clipX2, 800);  // the screen at load time
  EXPECT_EQ(d->clipY2, 600);
  EXPECT_EQ(d->zoomX, 0x10000);
  // Setting obj_ZoomX does not spill over: a key that is missing from the block leaves zoomY at 0.
  EXPECT_EQ(d->zoomY, 0);
  EXPECT_EQ(d->colour, 0xFFFFFFFFu);
  EXPECT_EQ(d->processCode, 7);
  EXPECT_EQ(d->collideX2, 31);
  // One key, obj_Shape_Delay, fills both the running counter and the value it is reloaded from.
  EXPECT_EQ(d->delayCounter, 3);
  EXPECT_EQ(d->delayReload, 3);
  EXPECT_EQ(d->stateFlags, 0x40000001u);
  EXPECT_EQ(d->hitPoints, 99);
  EXPECT_EQ(d->data[0], 1);
  // The digit in the key is hexadecimal and starts at 1, so obj_Data1 is index 0 and obj_DataF is
  // index 14.
  EXPECT_EQ(d->data[14], 15);
  EXPECT_EQ(d->framesLeft, 4);
  EXPECT_EQ(d->frameCount, 4);
  // The file spells the name in lower case and the table in upper case, and both lead to the same
  // shape.
  EXPECT_EQ(d->shapeId, Shape_LookupName("SHAPE\\RUN01.SHP"));
  EXPECT_EQ(d->firstShapeId, d->shapeId);
  const SceneObject* last = Obj_GetDefinition(8999);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->shapeId, 0);  // no shape name: the bank's first shape, not -1
  EXPECT_EQ(last->framesLeft, 1);
  EXPECT_EQ(Obj_GetDefinition(9000), nullptr);
  // The cursor is the code found plus one, so it can be passed straight back in: a search from 0
  // finds 12 and gives 13, and a search from 13 finds 8999 and gives 9000.
  EXPECT_EQ(Obj_NextDefinition(13), 9000);
  EXPECT_EQ(Obj_DefinitionOfCursor(Obj_NextDefinition(0)), d);
  // Objects are made from the template with the live bits added.
  SceneObject* o = Obj_Create(1, 2, 12, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->listPlane, 300);
  EXPECT_EQ(o->stateFlags, 0x40000001u | kObjLive | kObjFirstFrame | kObjSkipDrawOnce);
}

// Blocks loaded with 0x80000000 form the base. A later level load first goes back to that base and
// then adds its own blocks, which may hide a base code for as long as that level is loaded.
TEST_F(DefsTest, LevelTemplatesReplaceEachOtherAndTheBaseStays) {
  std::string global = Write("GLOBAL.OBS", "[object]\nobj_Code = 1\nobj_Plane = 1\n");
  std::string level = Write("LEVEL001.obs",
                            "[object]\nobj_Code = 2\n[object]\nobj_Code = 3\n"
                            "[object]\nobj_Code = 1\nobj_Plane = 9\n");
  std::string other = Write("LEVEL002.obs", "[object]\nobj_Code = 4\n");
  Res_LoadObjectDefinitions(global.c_str(), 0x80000000u, nullptr);
  Res_LoadObjectDefinitions(level.c_str(), 1, nullptr);
  EXPECT_EQ(Obj_CountDefinitions(), 3);
  EXPECT_EQ(Obj_GetDefinition(1)->plane, 9);  // the later block wins
  Res_LoadObjectDefinitions(level.c_str(), 1, nullptr);
  EXPECT_EQ(Obj_CountDefinitions(), 3);
  Res_LoadObjectDefinitions(other.c_str(), 1, nullptr);
  // Codes 1 and 4: the blocks of the first level are gone, and code 1 shows its base plane again.
  EXPECT_EQ(Obj_CountDefinitions(), 2);
  EXPECT_EQ(Obj_GetDefinition(1)->plane, 1);
  EXPECT_EQ(Obj_GetDefinition(2), nullptr);
  // The flag skips the return to the base, so code 4 from the previous level stays beside the new
  // blocks.
  Res_LoadObjectDefinitions(level.c_str(), 1 | kDefKeepEarlier, nullptr);
  EXPECT_NE(Obj_GetDefinition(4), nullptr);
  EXPECT_NE(Obj_GetDefinition(2), nullptr);
  // A missing file leaves the tables as the restore made them.
  Res_LoadObjectDefinitions((dir_.str() + "/missing.obs").c_str(), 1, nullptr);
  EXPECT_EQ(Obj_CountDefinitions(), 1);
  // Loading the same level many times never runs the storage out.
  for (int i = 0; i < 3100; ++i) Res_LoadObjectDefinitions(level.c_str(), 1, nullptr);
  EXPECT_EQ(Obj_CountDefinitions(), 3);
}

TEST_F(DefsTest, NamesGoToTheResolverOrAreReported) {
  std::string path = Write("A.OBS", "[object]\nobj_Code = 5\nobj_Data3 = SOUND\\HIT.WAV\n");
  Res_LoadObjectDefinitions(path.c_str(), 0x80000000u, Resolver);
  // The value is not a number, so the text goes to the resolver and its result is stored;
  // obj_Data3 is index 2.
  EXPECT_EQ(Obj_GetDefinition(5)->data[2], 4242);
  EXPECT_EQ(g_resolved, std::vector<std::string>{"SOUND\\HIT.WAV"});
  // Without a resolver the name is reported with code 11 and the load is broken off. The recovery
  // point catches that and returns -1, so the test can continue.
  EXPECT_EQ(Plat_SetRecoveryPoint([&] { Res_LoadObjectDefinitions(path.c_str(), 0x80000000u, nullptr); }), -1);
  EXPECT_EQ(g_errors, std::vector<int32_t>{11});
}

TEST_F(DefsTest, ReadShapeSwitchLoadsFramesNow) {
  // The switch works the other way round from its name: 0 loads the frames during the call and 1
  // does not. It holds until another block changes it, so block 3 still loads.
  std::string path = Write("F.OBS",
                           "[object]\nobj_Code = 1\nobj_ReadShape = 1\nobj_Shape_Number = 2\n"
                           "obj_Shape_Name = SHAPE\\RUN00.SHP\n"
                           "[object]\nobj_Code = 2\nobj_ReadShape = 0\nobj_Shape_Number = 2\n"
                           "obj_Shape_Name = SHAPE\\RUN02.SHP\n"
                           "[object]\nobj_Code = 3\nobj_Shape_Number = 1\n"
                           "obj_Shape_Name = SHAPE\\RUN00.SHP\n");
  size_t before = Shape_GetBankStats().currentOffset;
  Res_LoadObjectDefinitions(path.c_str(), 1, nullptr);
  // Read before the Shape_Get calls below, since those could load a missing shape themselves and
  // move the offset.
  size_t after = Shape_GetBankStats().currentOffset;
  // Block 2 loads RUN02 and RUN03; block 3 (switch carried over) loads RUN00; nothing else.
  size_t sum = 0;
  for (const char* n : {"SHAPE\\RUN02.SHP", "SHAPE\\RUN03.SHP", "SHAPE\\RUN00.SHP"})
    sum += size_t(Shape_Get(Shape_LookupName(n))->byteSize);
  EXPECT_EQ(Shape_GetBankStats().currentOffset, after);  // all three were there already
  EXPECT_EQ(after - before, sum);
  size_t again = Shape_GetBankStats().currentOffset;
  Res_LoadObjectDefinitions(path.c_str(), 0x80000000u | 1, nullptr);
  EXPECT_EQ(Shape_GetBankStats().currentOffset, again);  // never loads now
}

}  // namespace
