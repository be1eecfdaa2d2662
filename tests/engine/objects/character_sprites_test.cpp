#include "engine/objects/character_sprites.h"
#include "engine/objects/game_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/tables/magic_table.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/errors.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

void AddSet(std::vector<std::string>& names, const char* dir, char letter, int n) {
  char buf[96];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s\\%c%03d.SHP", dir, letter, i);
    names.push_back(buf);
  }
}

std::vector<std::string> SpriteFixtureNames() {
  // Shape id 0 is the placeholder every name table starts with (0 means "no frame").
  std::vector<std::string> names = {"00SHAPE\\0000NULL.SHP"};
  AddSet(names, "SHAPE\\GENM\\STAND", 'S', 8);
  AddSet(names, "SHAPE\\GENM\\STAND2", 'S', 8);
  AddSet(names, "SHAPE\\GENM\\FIGHT", 'F', 6);
  AddSet(names, "SHAPE\\GENM\\MOUNT2", 'R', 4);
  AddSet(names, "SHAPE\\NUDE\\4009", 'N', 8);
  AddSet(names, "SHAPE\\NUDE\\0600", 'N', 8);
  AddSet(names, "SHAPE\\SOLM\\RIDE", 'R', 8);
  AddSet(names, "SHAPE\\ITEMS", 'I', 80);
  AddSet(names, "SHAPE\\CHAR0042", 'S', 4);
  AddSet(names, "SHAPE\\NUDE\\0042", 'N', 4);
  return names;
}

// The definition patterns the fixtures use.
const char* const kDefs =
    "[shape_def]\n"
    "def_max = 900\n"
    "item = 502, \\Shape\\Nude\\%04d\\n*.shp\n"
    "item = 589, \\Shape\\Gen%s\\Stand\\s*.shp\n"
    "item = 599, \\Shape\\Gen%s\\Stand2\\s*.shp\n"
    "item = 593, \\Shape\\Gen%s\\Fight\\f*.shp\n"
    "item = 533, \\Shape\\Gen%s\\Mount2\\r*.shp\n"
    "item = 767, \\Shape\\Sol%s\\Ride\\r*.shp\n"
    "item = 609, \\Shape\\Char%04d\\s*.shp\n";
const char* const kScripts =
    "[shape_table]\n"
    "shp_max = 900\n"
    "shp = 589, \\SHAPE\\GENM\\STAND\\S*.SHP, #1\n"
    "shp = 593, \\SHAPE\\GENM\\FIGHT\\F*.SHP, #0\n"
    "shp = 533, \\SHAPE\\GENM\\MOUNT2\\R*.SHP, #1\n"
    "shp = 767, \\SHAPE\\SOLM\\RIDE\\R*.SHP, #1\n"
    "shp = 609, \\SHAPE\\CHAR0042\\S*.SHP, #1\n";

struct Command {
  uint32_t flags;
  int32_t x, y, shape, plane;
  uint32_t level;
  int32_t zoomX, zoomY;
  bool operator==(const Command&) const = default;
};
std::vector<Command> g_queued;
void Record(uint32_t flags, int32_t x, int32_t y, int32_t shape, int32_t plane, uint32_t level, int32_t zx, int32_t zy) {
  g_queued.push_back({flags, x, y, shape, plane, level, zx, zy});
}
void PrintTo(const Command& c, std::ostream* os) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "{0x%08X, %d, %d, shape %d, plane %d, level %u, %d, %d}", c.flags, c.x, c.y, c.shape,
                c.plane, c.level, c.zoomX, c.zoomY);
  *os << buf;
}

// Item layers: the item code minus 500 picks a frame set of SHAPE\ITEMS (10 frames each).
int32_t g_itemsFirst = 0;
int32_t ItemLayerShape(int32_t code, int32_t) { return code > 500 ? g_itemsFirst + (code - 501) * 10 : 0; }
uint32_t ItemFlags(int32_t code) {
  if (code == 510) return 0x800000u;   // weapon kind 2
  if (code == 511) return 0x4000000u;  // weapon kind 3
  return code > 500 ? 1u : 0u;
}
int32_t MountHeight(int32_t item) { return item == 600 ? 20 : 0; }
int32_t MountAction(int32_t item) { return item == 700 ? 2 : 0; }

class CharacterSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_SetErrorCallback([](int32_t, const char*, const char*) { return int32_t(1); });
    const std::vector<uint8_t> table = shapewriter::EncodeNameTable(SpriteFixtureNames());
    ASSERT_EQ(Shape_LoadNameTableImage(table.data(), uint32_t(table.size())), 1);
    ASSERT_EQ(Shape_LoadShapeTable(dir_.Write("SHAPETABLE.TXT", kScripts).string().c_str()), 1);
    ASSERT_EQ(Shape_LoadShapeDefs(dir_.Write("ShapeAutoSet.txt", kDefs).string().c_str()), 1);
    g_itemsFirst = Shape_LookupName("SHAPE\\ITEMS\\I000.SHP");
    ASSERT_GE(g_itemsFirst, 0);
    CharacterSpriteAccess access;
    access.itemLayerShape = ItemLayerShape;
    access.itemFlags = ItemFlags;
    access.mountHeight = MountHeight;
    access.mountAction = MountAction;
    Shape_SetCharacterAccess(access);
    Shape_SetLayerSink(Record);
    // The figures stand where no world camera looks: every point counts as in view here.
    savedWorld_ = Shape_GetWorldHooks();
    CharacterWorldHooks world = savedWorld_;
    world.pointInView = [](std::int32_t, std::int32_t, std::int32_t) -> std::int32_t { return 1; };
    Shape_SetWorldHooks(world);
    ASSERT_EQ(Obj_InitPool(32, nullptr, 0), 1);
    SceneObject* d = Obj_NewDefinition(1, 0);
    d->plane = 200;
    d->shapeId = -1;
    Obj_CommitBaseDefinitions();
    g_queued.clear();
    Shape_ResetDrawCounter();
    Shape_ResetDrawCounter();
  }
  void TearDown() override {
    Tbl_SetLightState(16, 16);
    Obj_FreePool();
    Shape_SetLayerSink(nullptr);
    Shape_SetWorldHooks(savedWorld_);
    Shape_SetCharacterAccess(CharacterSpriteAccess{});
    Shape_FreeShapeTables();
    Shape_FreeNameTable();
    Plat_SetErrorCallback(nullptr);
  }
  SceneObject* Bind(SpriteCharacter& c) {
    SceneObject* s = Obj_Create(300, 400, 1, 0);
    EXPECT_NE(s, nullptr);
    // Binding with a start replays the record's action through the world.
    Shape_BindCharacter(s, reinterpret_cast<WorldCharacter*>(&c), 1);
    return s;
  }
  int32_t Id(const char* name) { return Shape_LookupName(name); }
  qvtest::TempDir dir_;
  CharacterWorldHooks savedWorld_;
};

TEST_F(CharacterSpriteTest, PlainCharacterQueuesItsLayersInOrderForEveryDirection) {
  for (int direction = 1; direction <= 8; ++direction) {
    SCOPED_TRACE(direction);
    SpriteCharacter c;
    c.id = 7000;
    c.direction = static_cast<uint8_t>(direction);
    c.backItem = 501;
    c.headItem = 502;
    c.torsoItem = 503;
    c.furtherItem = 504;
    c.weapon = 505;
    SceneObject* s = Bind(c);
    ASSERT_EQ(s->aux, uint32_t(Id("SHAPE\\GENM\\STAND\\S000.SHP")));
    EXPECT_EQ(Shape_GetScriptNumber(s), 589);
    EXPECT_EQ(s->shapeId, -1);
    g_queued.clear();
    Shape_DrawCharacter(s, 0, 0);
    const int32_t zx = direction >= 4 && direction <= 6 ? -0x10000 : 0x10000;
    auto cmd = [&](int32_t shape) { return Command{0x8000000u, 300, 400, shape, 200, 16, zx, 0x10000}; };
    const std::vector<Command> golden = {
        cmd(g_itemsFirst + 0),                          // back item
        cmd(Id("SHAPE\\NUDE\\4009\\N000.SHP")),         // bare body
        cmd(Id("SHAPE\\GENM\\STAND\\S000.SHP")),        // body animation
        cmd(g_itemsFirst + 10),                         // head
        cmd(g_itemsFirst + 20),                         // torso
        cmd(g_itemsFirst + 30),                         // further item
        cmd(g_itemsFirst + 40),                         // weapon
    };
    EXPECT_EQ(g_queued, golden);
    // The next frame shows the next frame of every layer.
    for (int i = 0; i < 2; ++i) Shape_UpdateCharacterSprite(s);
    g_queued.clear();
    Shape_DrawCharacter(s, 0, 0);
    ASSERT_EQ(g_queued.size(), golden.size());
    for (std::size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(g_queued[i].shape, golden[i].shape + 1) << i;
    Obj_Destroy(s);
  }
}

TEST_F(CharacterSpriteTest, SoldierRiderDrawsItsMountLast) {
  for (int direction = 1; direction <= 8; ++direction) {
    SCOPED_TRACE(direction);
    SpriteCharacter c;
    c.id = 120000000;
    c.kind = 5;
    c.direction = static_cast<uint8_t>(direction);
    c.mountItem = 600;
    c.weapon = 505;
    SceneObject* s = Bind(c);
    ASSERT_EQ(s->aux, uint32_t(Id("SHAPE\\SOLM\\RIDE\\R000.SHP")));
    EXPECT_EQ(Shape_GetScriptNumber(s), 767);
    g_queued.clear();
    Shape_DrawCharacter(s, 0, 0);
    const int32_t zx = direction >= 4 && direction <= 6 ? -0x10000 : 0x10000;
    auto cmd = [&](int32_t y, int32_t shape) { return Command{0x8000000u, 300, y, shape, 200, 16, zx, 0x10000}; };
    const std::vector<Command> golden = {
        cmd(400, Id("SHAPE\\NUDE\\0600\\N000.SHP")),  // bare body of the mount, at the ground
        cmd(420, Id("SHAPE\\SOLM\\RIDE\\R000.SHP")),  // rider, moved by the mount height
        cmd(420, g_itemsFirst + 40),                  // weapon
        cmd(420, g_itemsFirst + 990),                 // mount, last
    };
    EXPECT_EQ(g_queued, golden);
    Obj_Destroy(s);
  }
}

TEST_F(CharacterSpriteTest, NightLightAndShadowPasses) {
  SpriteCharacter c;
  c.id = 7000;
  c.direction = 1;
  SceneObject* s = Bind(c);
  g_queued.clear();
  Shape_DrawCharacter(s, 0, 0x10000u | 0x1234u);  // shadow flag and an overlay colour
  const int32_t body = Id("SHAPE\\GENM\\STAND\\S000.SHP");
  const int32_t bare = Id("SHAPE\\NUDE\\4009\\N000.SHP");
  const std::vector<Command> golden = {
      {0x8000000u, 300, 400, bare, 200, 16, 0x10000, 0x10000},
      {0x2C000000u, 300, 400, bare, 200, 8, 0x10000, 0x10000},
      {0x48000000u, 300, 400, bare, 200, 0x1234, 0x10000, 0x10000},
      {0x8000000u, 300, 400, body, 200, 16, 0x10000, 0x10000},
      {0x2C000000u, 300, 400, body, 200, 8, 0x10000, 0x10000},
      {0x48000000u, 300, 400, body, 200, 0x1234, 0x10000, 0x10000},
  };
  EXPECT_EQ(g_queued, golden);
  // A glow in daylight: the body becomes a positive-glow pass at level 16.
  g_queued.clear();
  Shape_DrawCharacter(s, 0x10000, 0);
  ASSERT_EQ(g_queued.size(), 2u);
  EXPECT_EQ(g_queued[1].flags, 0x8000000u | 0x4000000u);
  EXPECT_EQ(g_queued[1].level, 16u);
}

TEST_F(CharacterSpriteTest, ActionsPickTheirRowsAndScripts) {
  SpriteCharacter c;
  c.id = 7000;
  c.direction = 1;
  SceneObject* s = Bind(c);
  // Action 12 on foot uses row 4: definition and script 593.
  EXPECT_EQ(Shape_SetCharacterAction(s, 12, 0), 1);
  EXPECT_EQ(Shape_GetScriptNumber(s), 593);
  EXPECT_EQ(s->aux, uint32_t(Id("SHAPE\\GENM\\FIGHT\\F000.SHP")));
  EXPECT_EQ(s->frameCount, 6);
  EXPECT_EQ(c.action, 12);
  EXPECT_EQ(Shape_SetCharacterAction(s, 12, 0), 0);  // unchanged
  EXPECT_EQ(Shape_GetSpriteAction(s), 12);
  // The score word is half the distance from the action set to the standard set.
  EXPECT_EQ(s->score, (s->data[1] - int32_t(s->aux)) / 2);
  // A rider whose action is 0 shows its mount's action row.
  SpriteCharacter r;
  r.id = 7001;
  r.direction = 1;
  r.mountItem = 700;
  SceneObject* rs = Bind(r);
  EXPECT_EQ(Shape_GetScriptNumber(rs), 533);
  EXPECT_EQ(rs->aux, uint32_t(Id("SHAPE\\GENM\\MOUNT2\\R000.SHP")));
}

TEST_F(CharacterSpriteTest, BindingAndSmallRules) {
  SpriteCharacter c;
  c.id = 7000;
  c.typeCode = 989;
  c.action = 0;
  SceneObject* s = Obj_Create(0, 0, 1, 0);
  EXPECT_EQ(Shape_BindCharacter(s, reinterpret_cast<WorldCharacter*>(&c), 1), 1);
  EXPECT_EQ(c.direction, 1);
  EXPECT_EQ(Shape_GetSpriteOwner(s), reinterpret_cast<WorldCharacter*>(&c));
  EXPECT_EQ(s->homingTarget, 256);  // no shape information without a bank
  EXPECT_EQ(Shape_WeaponKind(510), 2);
  EXPECT_EQ(Shape_WeaponKind(0), 1);
  EXPECT_EQ(Shape_WeaponKind(999999), 1);
  // A sprite without a record draws nothing.
  SceneObject* bare = Obj_Create(0, 0, 1, 0);
  bare->aux = 5;
  g_queued.clear();
  Shape_DrawCharacter(bare, 0, 0);
  EXPECT_TRUE(g_queued.empty());
  EXPECT_EQ(Shape_GetSpriteAction(bare), 0);
  // The draw counter.
  Shape_ResetDrawCounter();
  Shape_DrawCharacter(s, 0, 0);
  Shape_DrawCharacter(s, 0, 0);
  EXPECT_EQ(Shape_GetDrawCount(0), 2);
  Shape_ResetDrawCounter();
  EXPECT_EQ(Shape_GetDrawCount(1), 2);
  EXPECT_EQ(Shape_GetDrawCount(0), 0);
}

// The record a sprite shows: a pool sprite's by its slot word, a sprite outside the pool by its
// address; a slot word that names another slot, or an object never attached, has none.
TEST_F(CharacterSpriteTest, SpriteOwnersByPoolSlotAndByAddress) {
  SpriteCharacter a, b;
  auto* ra = reinterpret_cast<WorldCharacter*>(&a);
  auto* rb = reinterpret_cast<WorldCharacter*>(&b);
  SceneObject* first = Obj_Create(0, 0, 1, 0);
  SceneObject* second = Obj_Create(0, 0, 1, 0);
  SceneObject* never = Obj_Create(0, 0, 1, 0);
  ASSERT_NE(never, nullptr);
  Shape_AttachOwner(first, ra);
  Shape_AttachOwner(second, rb);
  SceneObject outside{};
  Shape_AttachOwner(&outside, rb);
  SceneObject stale{};
  struct Case {
    const char* what;
    SceneObject* sprite;
    std::int32_t slotWord;  // written before the lookup when not -1
    WorldCharacter* owner;
  };
  const Case cases[] = {
      {"first pool sprite", first, -1, ra},
      {"second pool sprite", second, -1, rb},
      {"pool sprite never attached", never, -1, nullptr},
      {"slot word naming the other slot", first, second->data[3], nullptr},
      {"slot word cleared", second, 0, nullptr},
      {"sprite outside the pool", &outside, -1, rb},
      {"unknown sprite outside the pool", &stale, -1, nullptr},
      {"no sprite", nullptr, -1, nullptr},
  };
  for (const Case& c : cases) {
    std::int32_t kept = 0;
    if (c.sprite != nullptr) kept = c.sprite->data[3];
    if (c.slotWord != -1) c.sprite->data[3] = c.slotWord;
    EXPECT_EQ(Shape_GetSpriteOwner(c.sprite), c.owner) << c.what;
    if (c.sprite != nullptr) c.sprite->data[3] = kept;
  }
  Shape_ReleaseSprite(&outside);
  EXPECT_EQ(Shape_GetSpriteOwner(&outside), nullptr);
}

TEST_F(CharacterSpriteTest, OwnBareBodyIsLeftOutInCrowds) {
  SpriteCharacter c;
  c.id = 7000;
  c.direction = 1;
  c.characterCode = 42;
  SceneObject* s = Bind(c);
  ASSERT_EQ(s->aux, uint32_t(Id("SHAPE\\CHAR0042\\S000.SHP")));
  EXPECT_EQ(Shape_GetScriptNumber(s), 609);
  g_queued.clear();
  Shape_DrawCharacter(s, 0, 0);
  ASSERT_EQ(g_queued.size(), 2u);  // the code's own bare body, then the body
  EXPECT_EQ(g_queued[0].shape, Id("SHAPE\\NUDE\\0042\\N000.SHP"));
  // 120 characters drawn in the previous frame: the bare body is left out.
  for (int i = 0; i < 119; ++i) Shape_DrawCharacter(s, 0, 0);
  Shape_ResetDrawCounter();
  g_queued.clear();
  Shape_DrawCharacter(s, 0, 0);
  ASSERT_EQ(g_queued.size(), 1u);
  EXPECT_EQ(g_queued[0].shape, int32_t(s->aux));
}

TEST_F(CharacterSpriteTest, ObjectsQueueTheirShapeShadowFrameAndOverlay) {
  SceneObject* s = Obj_Create(10, 20, 1, 0);
  s->aux = 40;
  s->firstShapeId = 40;
  s->data[1] = 60;   // shadow frames
  s->data[10] = 80;  // overlay frames
  s->data[11] = 0x1F;
  s->colour = 0;
  s->flags = kDrawZoom;
  s->zoomX = s->zoomY = 0x10000;
  g_queued.clear();
  Shape_DrawObject(s, 0);
  const std::vector<Command> golden = {
      {0x8000000u, 10, 20, 40, 200, 0, 0x10000, 0x10000},                // the shape
      {0x48000000u, 10, 20, 60, 4, 0, 0x10000, 0x10000},                 // its shadow frame
      {0x78000000u, 10, 20, 80, 200, 15u << 16 | 0x1F, 0x10000, 0x10000},  // overlay in daylight
  };
  EXPECT_EQ(g_queued, golden);
  // Mirrored ground shadow: on plane 3 at the base position, nothing else.
  s->baseX = 11;
  s->baseY = 22;
  g_queued.clear();
  Shape_DrawObject(s, static_cast<int32_t>(0x80000000u | 0x40000000u));
  ASSERT_EQ(g_queued.size(), 1u);
  EXPECT_EQ(g_queued[0].zoomX, -0x10000);
  g_queued.clear();
  Shape_DrawObject(s, 0x40000000);
  ASSERT_EQ(g_queued.size(), 1u);
  EXPECT_EQ(g_queued[0], (Command{kDrawZoom | 0x6000u, 11, 22, 40, 3, 0, 0x10000, 0x10000}));
  // In full light the object effect draws nothing.
  g_queued.clear();
  Shape_DrawObjectEffect(s);
  EXPECT_TRUE(g_queued.empty());
}

// At night the object effect queues the object itself with the light sample as its level, in
// the high half of the level word.
TEST_F(CharacterSpriteTest, ObjectEffectAtNight) {
  Tbl_SetLightState(10, 5);
  SceneObject* s = Obj_Create(10, 20, 1, 0);
  s->shapeId = 40;
  s->flags = kDrawZoom;
  s->zoomX = s->zoomY = 0x10000;
  g_queued.clear();
  Shape_DrawObjectEffect(s);
  EXPECT_NE(s->stateFlags & kObjSkipDrawOnce, 0u);
  EXPECT_EQ(g_queued, (std::vector<Command>{{0x8001000u, 10, 20, 40, 200, 5u << 16, 0x10000, 0x10000}}));
  // An object drawn with colour flags: itself with its colour word, then the dark pass.
  SceneObject* tinted = Obj_Create(10, 20, 1, 0);
  tinted->shapeId = 40;
  tinted->flags = 0x40000000u;
  tinted->colour = 0x1234;
  tinted->zoomX = tinted->zoomY = 0x10000;
  g_queued.clear();
  Shape_DrawObjectEffect(tinted);
  const std::vector<Command> golden = {
      {0x50000000u, 10, 20, 40, 200, 0x1234, 0x10000, 0x10000},
      {0x68000000u, 10, 20, 40, 200, 11u << 16, 0x10000, 0x10000},
  };
  EXPECT_EQ(g_queued, golden);
}

// A weapon-bearing character's frames move by four per weapon kind past the first.
TEST_F(CharacterSpriteTest, WeaponFramesShiftByKind) {
  const struct {
    int32_t weapon, characterCode, officerCode, first;
  } cases[] = {
      {0, 0, 0, 40},     // no weapon: kind 1
      {505, 0, 0, 40},   // kind 1
      {510, 0, 0, 44},   // kind 2
      {511, 0, 0, 48},   // kind 3
      {511, 42, 7, 48},  // an officer with body shapes of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weapon);
    SpriteCharacter record;
    record.weapon = c.weapon;
    record.characterCode = c.characterCode;
    record.officerCode = c.officerCode;
    SceneObject* s = Obj_Create(0, 0, 1, 0);
    s->aux = 40;
    s->firstShapeId = 40;
    Shape_SelectWeaponFrames(s, reinterpret_cast<WorldCharacter*>(&record));
    EXPECT_EQ(int32_t(s->aux), c.first);
    EXPECT_EQ(s->firstShapeId, c.first);
    EXPECT_EQ(s->framesLeft, 4);
    EXPECT_EQ(s->frameCount, 4);
  }
  // Characters with body shapes of their own and no officer code, and riders, keep theirs.
  for (const bool riding : {false, true}) {
    SpriteCharacter record;
    record.weapon = 510;
    record.characterCode = riding ? 0 : 42;
    record.mountItem = riding ? 600 : 0;
    SceneObject* s = Obj_Create(0, 0, 1, 0);
    s->aux = 40;
    s->firstShapeId = 40;
    s->frameCount = 9;
    Shape_SelectWeaponFrames(s, reinterpret_cast<WorldCharacter*>(&record));
    EXPECT_EQ(int32_t(s->aux), 40) << riding;
    EXPECT_EQ(s->frameCount, 9) << riding;
  }
}

}  // namespace
