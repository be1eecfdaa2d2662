// The plates over characters, read from the draw list of the characters' own draw pass: the
// boxes' frames tinted by side, the officer title on the large box, and the title lines above a
// player's name label.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/shell/saved_settings.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/world/character_objects.h"
#include "client/world/character_overhead.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/shape_names.h"
#include "tests/client/world/world_character_fixture.h"
#include "tests/support/pattern_shapes.h"
#include "tools/fontwriter/font_writer.h"

namespace {

// Renders characters through their normal update and draw passes, then checks the draw list those
// passes filled. The fixture builds small text tables, a font and a two-frame shape bank, so every
// expected glyph count and tint follows from data written here. Helpers create a character from a
// record, run one frame and pick out the box frame or the glyphs of a given row. Screen, tables,
// fonts and hooks are global state, so setup order matters and teardown has to undo it.
constexpr std::int32_t kTitleText = 30001, kGradeTitleText = 30002;

class NamePlates : public worldtest::WorldCharacters {
 protected:
  void SetUp() override {
    WorldCharacters::SetUp();
    OpenScreen(4 << 20);
    // A fatal assertion inside OpenScreen only returns from that function, so setup has to check
    // for it before relying on the screen.
    if (HasFatalFailure()) return;
    // The camera position read at the end of setup places the characters, so the view is brought
    // up to date first.
    Win_View_Update();
    ASSERT_TRUE(qvtest::OpenPatternShapeBank(
        dir_, {"Shape\\Menu\\Sys\\Pilot01_01.SHP", "Shape\\Menu\\Sys\\Pilot01_02.SHP"}));
    // A font whose every letter has a glyph, so that each text queues entries.
    auto dbl = fontwriter::EmptyFont(16, 16, false);
    auto sgl = fontwriter::EmptyFont(16, 16, true);
    // Each glyph is 16 x 16 = 256 bytes of value 15. The range 'A' to 'z' covers no digits or
    // spaces, so the glyph counts below use texts made of letters only.
    for (std::uint32_t ch = 'A'; ch <= 'z'; ++ch) fontwriter::AddGlyph(&sgl, ch, std::vector<std::uint8_t>(256, 15));
    const std::string d = (dir_.path() / "D.FNT").string(), s = (dir_.path() / "S.FNT").string();
    ASSERT_TRUE(fontwriter::WriteFile(d, fontwriter::EncodeFont(dbl)));
    ASSERT_TRUE(fontwriter::WriteFile(s, fontwriter::EncodeFont(sgl)));
    ASSERT_EQ(Gfx_LoadFont(&font_, d.c_str(), s.c_str()), &font_);
    Gfx_SetFontCellWidth(&font_, 8);
    // Both text classes point at the same member font, which therefore has to stay loaded until
    // they are detached.
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, &font_);
    std::string names = "[name]\nitem=30001,Marshal\nitem=30002,Warden\nitem=40001,Axe\nitem=40002,Bow\n"
                        "item=40003,Cap\nitem=40004,Dirk\n";
    // Adds ids 31037 to 31052 as the formats "A%d" to "P%d". A distinct letter per id lets the tip
    // test see which text was chosen for which magic value.
    for (int i = 0; i < 16; ++i) names += "item=" + std::to_string(31037 + i) + "," + char('A' + i) + "%d\n";
    const std::string texts = dir_.Write("TEXT.TXT", names).string();
    Text_ResetTables();
    // The resource tables open the text buffers the name table is read into.
    Text_LoadResourceTables(dir_.Write("RES.TXT", "[wave]\n").string().c_str());
    Text_LoadNameTable(texts.c_str());
    // Officer code 7 is titled "Marshal" at level 1 and code 903 "Warden" at level 2, through the
    // name ids loaded just before.
    Tbl_ApplyOfficerText(DefTextScope("[officer]\ncode=7\nname=30001\nlevel=1\n"
                                      "[officer]\ncode=903\nname=30002\nlevel=2\n",
                                      "Officer.txt"));
    x_ = Win_View_GetCameraX() + 100;
    y_ = Win_View_GetCameraY() + 300;
  }
  void TearDown() override {
    // The label test switches this on; resetting it here also covers a test that stopped early.
    App_SetQuickToggle(0);
    Tbl_ClearCompositeTables();
    Tbl_LoadPlayersTable(nullptr);
    ItemText_ClearTipCache();
    Tbl_ApplyOfficerText(DefTextScope("", "Officer.txt"));
    Text_ResetTables();
    // The text classes hold a pointer to the font, so they let go of it before it is freed.
    for (std::int32_t cls : {0, 1}) Text_SetFont(cls, nullptr);
    Gfx_FreeFont(&font_);
    Shape_FreeBank();
    Gfx_FreeDrawList();
    WorldCharacters::TearDown();
  }
  // A character brought into view the way the appear messages bring them.
  SceneObject* Character(std::int32_t id, std::uint16_t body, std::uint8_t kind, std::uint16_t side,
                         std::uint16_t officer, std::uint32_t flags = 0) {
    // Zero initialisation also ends the name: only the three letters of "Zed" are copied in,
    // without a terminator.
    WorldCharacter r{};
    r.id = id;
    r.kind = kind;
    r.side = side;
    r.officerCode = officer;
    r.stateFlags = flags;
    r.x = x_;
    r.y = y_;
    std::memcpy(r.name, "Zed", 3);
    SceneObject* o = World_CreateCharacterObject(x_, y_, id, body, &r);
    EXPECT_NE(o, nullptr);
    return o;
  }
  // One frame of the character: its update, then its draw pass.
  static void Frame(SceneObject* o) {
    // Empties the list first, so that the entries found afterwards come from this frame alone.
    Gfx_ResetDrawList();
    World_OtherCharacterProc(o, static_cast<std::int32_t>(o->stateFlags));
    World_OtherCharacterProc(o, -1);
  }
  // The frame entry the plate drew (null when none): `which` 0 the large box, 1 the soldiers'.
  static const DrawListEntry* FrameEntry(std::int32_t which) {
    // The two frames are consecutive shapes, so the first id plus the index gives the large box or
    // the soldiers' box.
    const ShapeId first = Shape_LookupName(overhead::kPlateFrameShape);
    for (const DrawListEntry* e : qvtest::PlaneEntries(overhead::kPlane))
      if (e->shape == Shape_Get(first + which, 0)) return e;
    return nullptr;
  }
  // Glyphs queued on the plates' plane within rows [top, bottom).
  static std::vector<const DrawListEntry*> GlyphsIn(std::int32_t top, std::int32_t bottom) {
    // The box frames lie on the same plane as the text, so they are filtered out by shape, and
    // entries whose aux is 0 are dropped too. What remains in the band is counted as glyphs.
    const ShapeId first = Shape_LookupName(overhead::kPlateFrameShape);
    std::vector<const DrawListEntry*> out;
    for (const DrawListEntry* e : qvtest::PlaneEntries(overhead::kPlane))
      if (e->y >= top && e->y < bottom && e->shape != Shape_Get(first, 0) && e->shape != Shape_Get(first + 1, 0) &&
          e->aux != 0)
        out.push_back(e);
    return out;
  }
  qvtest::TempDir dir_;
  BitmapFont font_;
  std::int32_t x_ = 0, y_ = 0;
};

TEST_F(NamePlates, BoxesHaveTheirFrameTintedBySide) {
  struct Case {
    const char* what;
    std::int32_t id;
    std::uint16_t body, side, officer;
    std::uint32_t flags;
    // Box expected, as FrameEntry numbers them: 0 for the large one, 1 for the soldiers'.
    std::int32_t which;
    // Expected colour of the frame entry; 0 stands for an untinted frame.
    std::uint32_t tint;
  } const cases[] = {
      {"player of side 2", 5000, 0, 2, 1, 0, 0, World_PlateFrameTint(2)},
      {"player of no side", 5001, 0, 0, 1, 0, 0, 0},
      {"soldier", worldtest::kSoldierId + 9, 40, 1, 1, 0, 1, 0},
      {"army officer with side rules", worldtest::kMonsterId + 3, 40, 3, 2, overhead::kRecordSideRules, 0,
       World_PlateFrameTint(3)},
      {"army officer without", worldtest::kMonsterId + 4, 40, 3, 2, 0, 0, 0},
  };
  // Two sides must have different tints, or the table could not tell a right side from a wrong
  // one.
  EXPECT_NE(World_PlateFrameTint(1), World_PlateFrameTint(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* o = Character(c.id, c.body, 6, c.side, c.officer, c.flags);
    ASSERT_NE(o, nullptr);
    // Ids above kMonsterId are the army officer rows; they get an army name before the frame is
    // drawn.
    if (c.id > worldtest::kMonsterId) std::memcpy(World_GetCharacterInfo(o)->armyName, "Host", 4);
    Frame(o);
    const DrawListEntry* e = FrameEntry(c.which);
    ASSERT_NE(e, nullptr) << "no frame";
    // With two boxes, 1 - which is the other one, so this checks that only the expected box was
    // drawn.
    EXPECT_EQ(FrameEntry(1 - c.which), nullptr);
    EXPECT_EQ(e->colour, c.tint);
    // The half-tint flag has to agree with the colour: set for a nonzero tint, clear for 0.
    EXPECT_EQ((e->flags & kDrawHalfTint) != 0, c.tint != 0);
    Obj_Destroy(o);
  }
}

TEST_F(NamePlates, TheLargeBoxShowsTheOfficerTitleAboveTheName) {
  SceneObject* o = Character(5000, 0, 6, 1, 7);
  ASSERT_NE(o, nullptr);
  Frame(o);
  // Rows and columns are measured from the frame entry, so the checks don't depend on where the
  // plate lands on the screen.
  const DrawListEntry* frame = FrameEntry(0);
  ASSERT_NE(frame, nullptr);
  // Title row +3, name row +24: "Marshal" is seven glyphs, right of the portrait.
  const std::vector<const DrawListEntry*> title = GlyphsIn(frame->y + 3, frame->y + 4);
  ASSERT_EQ(title.size(), 7u);
  for (const DrawListEntry* g : title) EXPECT_GE(g->x, frame->x + 58);
  // The one-row band matches glyphs whose y is exactly 24 below the frame's top: the three letters
  // of "Zed".
  EXPECT_EQ(GlyphsIn(frame->y + 24, frame->y + 25).size(), 3u) << "the name";
}

// An army officer (body 40) whose character has drop list 3: items 1-4, all but the third
// with chance 1, and magic values 1..8 (attack) and -1..-8 (defence).
void GiveDropList() {
  for (std::int32_t i = 1; i <= 4; ++i) {
    ItemRecord item{};
    item.code = static_cast<std::uint16_t>(i);
    // Name ids 40001 to 40004 resolve to Axe, Bow, Cap and Dirk in the fixture's name table.
    item.name = 40000 + i;
    Tbl_PutItemRecord(item);
  }
  // After the list number 3 come pairs of item and chance: (1,1), (2,1), (3,5), (4,1).
  Tbl_ApplyDropText(DefTextScope("[ini]\nmax=5\n[drop]\ndrop=3,1,1,2,1,3,5,4,1\n", "DropItem_Client.txt"),
                    "DropItem_Client.txt");
  CharacterRecord c{};
  c.code = 40;
  c.drop = 3;
  // Slots are filled from 1 to 8; slot 0 stays zero.
  for (int i = 1; i <= 8; ++i) {
    c.magicAttackType[i] = static_cast<std::uint8_t>(i);
    // The cast wraps a negative value into a byte, -1 becoming 255. The tip is expected to show it
    // as -1 again, so the byte has to be read back as signed.
    c.magicDefenseType[i] = static_cast<std::uint8_t>(-i);
  }
  Tbl_PutCharacterRecord(c);
}

TEST_F(NamePlates, TheTipListsTheDropsOrTheMagicValues) {
  GiveDropList();
  WorldCharacter r{};
  r.bodyCode = 40;
  // Two names share a row and # separates rows. Item 3, Cap, whose chance is 5, does not appear.
  EXPECT_EQ(World_PlateTipText(&r, true), "Axe  Bow#Dirk");
  // Four values share a row. Attack slot 1 uses the first format and gives "A1"; defence slot 1
  // uses the ninth and gives "I-1".
  EXPECT_EQ(World_PlateTipText(&r, false), "A1, B2, C3, D4#E5, F6, G7, H8#I-1, J-2, K-3, L-4#M-5, N-6, O-7, P-8");
  r.bodyCode = 41;
  EXPECT_EQ(World_PlateTipText(&r, true), "") << "no character record, no drop list";
}

TEST_F(NamePlates, AnOfficersPlateCarriesItsTipBelowTheBox) {
  GiveDropList();
  SceneObject* o = Character(worldtest::kMonsterId + 5, 40, 6, 1, 2);
  ASSERT_NE(o, nullptr);
  std::memcpy(World_GetCharacterInfo(o)->armyName, "Host", 4);
  Frame(o);
  const DrawListEntry* frame = FrameEntry(0);
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(ItemText_GetTipFrame().title, "Zed");
  EXPECT_EQ(ItemText_GetTipFrame().x, frame->x);
  EXPECT_EQ(ItemText_GetTipFrame().y, frame->y + 64);
  // A plain character (officer code 1) gets none.
  ItemText_ClearTipCache();
  // Blanks the title by hand, so that a "Zed" found after the next frame could only have been
  // written by that frame.
  ItemText_GetTipFrame().title[0] = '\0';
  // Changes the live record, so the same object is drawn again as a plain character.
  World_GetCharacterInfo(o)->officerCode = 1;
  Frame(o);
  EXPECT_STREQ(ItemText_GetTipFrame().title, "");
}

// What the plate asked of the portrait service.
struct PortraitCall {
  std::int32_t id, x, y, plane;
};
std::vector<PortraitCall>& PortraitCalls() {
  // The hook lambda captures nothing, so it records its calls in this shared vector. The vector
  // outlives a test and must be cleared before use.
  static std::vector<PortraitCall> calls;
  return calls;
}

TEST_F(NamePlates, APlayersPlateShowsThePortraitOfTheRegisteredService) {
  // The hook is global; the previous one is kept so that it can be put back at the end.
  const PlatePortraitFn before = World_GetPlatePortraitHook();
  PortraitCalls().clear();
  World_SetPlatePortraitHook([](std::int32_t id, const WorldCharacter*, std::int32_t x, std::int32_t y,
                                std::int32_t plane) { PortraitCalls().push_back({id, x, y, plane}); });
  SceneObject* o = Character(5000, 0, 6, 1, 7);
  ASSERT_NE(o, nullptr);
  Frame(o);
  const DrawListEntry* frame = FrameEntry(0);
  ASSERT_NE(frame, nullptr);
  // One frame must ask for the portrait exactly once; this also guards the indexing below.
  ASSERT_EQ(PortraitCalls().size(), 1u);
  EXPECT_EQ(PortraitCalls()[0].id, 5000);
  EXPECT_EQ(PortraitCalls()[0].x, frame->x + 2);
  EXPECT_EQ(PortraitCalls()[0].y, frame->y + 2);
  EXPECT_EQ(PortraitCalls()[0].plane, overhead::kPlane);
  World_SetPlatePortraitHook(before);
}

TEST_F(NamePlates, APlayersLabelCarriesItsTitleLines) {
  App_SetQuickToggle(1);
  // Not transformed: no officer title line.
  SceneObject* plain = Character(5000, 0, 0, 1, 903);
  ASSERT_NE(plain, nullptr);
  Frame(plain);
  // Starts far below any screen row, so the first entry replaces it and the loop leaves the
  // topmost row of the label.
  std::int32_t top = 1 << 30;
  for (const DrawListEntry* e : qvtest::PlaneEntries(overhead::kPlane)) top = std::min(top, e->y);
  const std::size_t plainCount = qvtest::PlaneEntries(overhead::kPlane).size();
  ASSERT_GT(plainCount, 0u) << "the label";
  // Transformed: the title of code 903 in grade colour 3, 22 pixels above the label.
  World_GetCharacterInfo(plain)->transformCode = 12;
  Frame(plain);
  std::int32_t titleTop = 1 << 30;
  std::vector<const DrawListEntry*> above;
  for (const DrawListEntry* e : qvtest::PlaneEntries(overhead::kPlane))
    if (e->y < top) above.push_back(e), titleTop = std::min(titleTop, e->y);
  // Only entries higher than the old label top were collected, so the six glyphs are the added
  // line and not the label.
  ASSERT_EQ(above.size(), 6u) << "\"Warden\"";
  // With a label top of 300, for example, the title glyphs are expected at 300 + 2 - 22 = 280.
  EXPECT_EQ(titleTop, top + 2 - 22) << "glyphs sit 2 pixels into their line, like the label's";
  // Only the low 16 bits are compared, so higher bits in either colour value don't matter. Code
  // 903 was loaded with level 2, and its title is expected in grade colour 3.
  for (const DrawListEntry* g : above) EXPECT_EQ(g->colour & 0xFFFF, Tbl_GetGradeColor(3) & 0xFFFF);
}

}  // namespace
