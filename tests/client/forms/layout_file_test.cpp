// The form data readers: the CR-LF line splitter and key matcher, the id-set file with its error
// lines, and the resource layout file's key lines, records and save-reload round trip. Errors
// are read from the headless message boxes.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client/forms/id_sets.h"
#include "client/forms/layout_file.h"
#include "client/forms/layout_windows.h"
#include "client/forms/text_files.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/game_state.h"
#include "client/windows/trade/npc_shop.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/text.h"
#include "tests/support/hud_pool.h"

namespace {

// Feeds short texts to the line reader, the id-set parser and the layout parser, then looks at the
// records and messages they leave. The id sets and layout records are program-wide, so the
// fixtures empty them around each test, and records are looked up again after a parse. The two
// parsers report differently: the id-set parser returns 1 and fills an IdSetError, while the
// layout parser shows an ASSERT box and still gives a record. Texts are passed by value here
// because the reader and the id-set parser take writable characters.
std::vector<std::string> ReadAllLines(std::string text) {
  std::vector<std::string> lines;
  // The reader moves this cursor forward itself. Each returned line is copied into a std::string
  // before the next call, so the list does not depend on how long the reader's result stays valid.
  char* cursor = text.data();
  while (const char* line = Form_ReadLine(&cursor)) lines.push_back(line);
  return lines;
}

struct ReadLineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(FormTextFile, ReadLineSplitsOnCrLfOnly) {
  // One byte over the limit and exactly at it, to pin the boundary from both sides. An overlong
  // line comes back empty instead of cut, and when a CR-LF follows it the reading ends there, so
  // the z after it is never returned.
  const std::string longLine(2001, 'x');
  const std::string fullLine(2000, 'y');
  const ReadLineCase cases[] = {
      {"two letters", "a\r\nb", {"a", "b"}},
      {"ends with CR-LF: no empty extra line", "a\r\nb\r\n", {"a", "b"}},
      {"empty line is a line, not the end", "a\r\n\r\nb", {"a", "", "b"}},
      {"lone LF stays in the line", "a\nb\r\nc", {"a\nb", "c"}},
      {"2000 bytes fit", fullLine + "\r\nz", {fullLine, "z"}},
      {"2001 bytes before CR-LF: empty, then the end", longLine + "\r\nz", {""}},
      {"2001 bytes as last line: empty", "a\r\n" + longLine, {"a", ""}},
      {"empty text", "", {}},
  };
  for (const ReadLineCase& c : cases) EXPECT_EQ(ReadAllLines(c.text), c.lines) << c.name;
  // A cursor that holds null and a missing cursor both count as the end of the text.
  char* none = nullptr;
  EXPECT_EQ(Form_ReadLine(&none), nullptr);
  EXPECT_EQ(Form_ReadLine(nullptr), nullptr);
}

// The text is compared only after the whole walk: a terminator written over a CR and not put back
// would show here.
TEST(FormTextFile, ReadLineLeavesTheTextAsItWas) {
  std::string text = "ab\r\ncd\r\n";
  const std::string before = text;
  char* cursor = text.data();
  while (Form_NextTextLine(&cursor) != nullptr) {
  }
  EXPECT_EQ(text, before);
}

// The size is checked against the whole line and not just the value: "Name=value" has 10
// characters, so 9 is refused although "value" needs only 6 bytes with its terminator. Blanks
// around the = are skipped, those at the end of the value stay.
TEST(FormTextFile, MatchKeyValue) {
  struct Case {
    const char* line;
    const char* key;
    std::size_t size;
    int result;
    const char* value;
  } cases[] = {
      {"Name   =   value  ", "Name", 64, 1, "value  "},
      {"Name=v", "Name", 64, 1, "v"},
      {"Name2=v", "Name", 64, 0, ""},
      {"Name v", "Name", 64, 0, ""},
      {"Other=v", "Name", 64, 0, ""},
      {"Name=value", "Name", 9, 0, ""},   // smaller than the line
      {"Name=value", "Name", 10, 1, "value"},
  };
  for (const Case& c : cases) {
    char value[64];
    // Filled with a letter so that the empty string expected on a failed match proves the matcher
    // wrote the terminator itself.
    std::memset(value, 'Q', sizeof value);
    EXPECT_EQ(Form_MatchKeyValue(c.line, c.key, value, c.size), c.result) << c.line;
    EXPECT_STREQ(value, c.value) << c.line;
  }
}

// The result is the number of the section, 0 for none. The name must stand at the very start of
// the line, but text after the bracket does no harm. Table sections are matched by a separate
// function that does not know [PAGE].
TEST(FormTextFile, Sections) {
  EXPECT_EQ(Form_MatchSection("[PAGE] more"), 1);
  EXPECT_EQ(Form_MatchSection(" [PAGE]"), 0);
  EXPECT_EQ(Form_MatchSection("[TEXT]"), 6);
  EXPECT_EQ(Form_MatchSection("[OTHER]"), 0);
  EXPECT_EQ(Form_MatchTableSection("[TBL]"), 2);
  EXPECT_EQ(Form_MatchTableSection("[PAGE]"), 0);
}

// With a delay of 1 each step moves one frame on, so 3 frames shown twice take 6 steps before
// repeats reaches 0.
TEST(FormTextFile, AnimationWithTwoRepeatsStopsAfterItsLastFrameTwice) {
  FormSpriteAnim anim;
  anim.frameCount = 3;
  anim.delay = 1;
  anim.repeats = 2;
  std::vector<int> shown;
  // The bound of 10 ends the loop even if repeats never gets to 0; the test then fails on the list
  // instead of hanging.
  for (int i = 0; i < 10 && anim.repeats != 0; ++i) {
    shown.push_back(anim.frame);
    Form_AnimStep(&anim);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  Form_AnimClear(&anim);
  EXPECT_EQ(anim.frameCount, 0);
}

TEST(FormTextFile, ShopKind15OpensTheStatueShopInBuyMode) {
  State_FreeAllForTest();
  ASSERT_TRUE(qvtest::StartHudPool(512));
  Menu_Init();
  Win_NpcShop_ResetState();
  SceneObject* shop = Form_OpenShopKind15();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Menu_Get(MenuId_NpcShop), shop) << "the registry knows the window";
  EXPECT_EQ(Win_NpcShop_GetShopKind(), 15);
  EXPECT_EQ(Win_NpcShop_GetMode(), 0);
  // Closed while the pool still runs; only then are the pool stopped and the registry and shop
  // state reset for the tests that follow.
  Menu_Close(MenuId_NpcShop);
  Win_NpcShop_ResetState();
  qvtest::StopHudPool();
  Menu_Init();
  State_FreeAllForTest();
}

// ---- id sets ----

class IdSetFile : public ::testing::Test {
 protected:
  // The parsed sets outlive a test, and a key that is already there counts as a repeated key, so
  // the table is emptied on both sides.
  void SetUp() override { ResEdit_ClearIdSets(); }
  void TearDown() override { ResEdit_ClearIdSets(); }
  static std::int32_t Parse(std::string text, IdSetError* error) { return ResEdit_ParseIdSets(text.data(), error); }
};

TEST_F(IdSetFile, ItemsMagicRangesAndLinks) {
  IdSetError error;
  // Key 3 has no ids of its own and reaches key 1 only through key 2, which makes m7 a find two
  // links away.
  ASSERT_EQ(Parse("# comment\r\n1:i1-3,m7\r\n2:c1,i9\r\n3:c2\r\n4: i5\r\n5:i20-20,i64999\r\n", &error), 0) << error.text;
  struct Case {
    const char* name;
    std::uint32_t key;
    char kind;
    std::int32_t id;
    std::int32_t in;
  } cases[] = {
      {"range start", 1, 'i', 1, 1},          {"range end", 1, 'i', 3, 1},
      {"past the range", 1, 'i', 4, 0},       {"magic id is no item", 1, 'i', 7, 0},
      {"magic", 1, 'm', 7, 1},                {"item id is no magic", 1, 'm', 1, 0},
      {"own id beside a link", 2, 'i', 9, 1}, {"through a link", 2, 'i', 2, 1},
      {"through a link's link", 3, 'm', 7, 1}, {"other kinds only search links", 3, 'x', 7, 0},
      {"blank after the colon: empty", 4, 'i', 5, 0}, {"one-id range", 5, 'i', 20, 1},
      {"past a one-id range", 5, 'i', 21, 0}, {"last id", 5, 'i', 64999, 1},
      {"65000 is never in", 5, 'i', 65000, 0}, {"unknown key", 99, 'i', 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ResEdit_InParamSet(c.key, c.kind, c.id), c.in) << c.name;
  // Key 4 exists with nothing in it: its 0 above comes from an empty set, not from a missing key
  // as with 99.
  ASSERT_NE(ResEdit_FindIdSet(4), nullptr);
}

TEST_F(IdSetFile, EntriesInAnyOrderMergeAndAnswerAlike) {
  // Out of order, overlapping, touching and repeated entries against a plain list of the ids.
  IdSetError error;
  // The entries come neither sorted nor apart: i40-45 and i44-52 run into the earlier i50-60, and
  // i99 arrives after i100 and has to join it from below.
  ASSERT_EQ(Parse("1:i50-60,i10-20,i21-22,i15-30,i5,i100,i99,i40-45,i44-52,i10-20,m3\r\n", &error), 0) << error.text;
  std::vector<bool> expected(200, false);
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{
           {50, 60}, {10, 20}, {21, 22}, {15, 30}, {5, 5}, {100, 100}, {99, 99}, {40, 45}, {44, 52}})
    for (int id = a; id <= b; ++id) expected[static_cast<std::size_t>(id)] = true;
  for (int id = 0; id < 200; ++id)
    EXPECT_EQ(ResEdit_InParamSet(1, 'i', id), expected[static_cast<std::size_t>(id)] ? 1 : 0) << id;
  const IdSet* set = ResEdit_FindIdSet(1);
  ASSERT_NE(set, nullptr);
  // Neighbours join as well as overlaps: 10-20, 21-22 and 15-30 end as one range, 99 and 100 as
  // another. The magic id 3 is kept apart and adds no range to the items.
  EXPECT_EQ(set->items.RangeCount(), 4u);  // 5, 10-30, 40-60, 99-100
}

TEST_F(IdSetFile, MemoryGrowsWithTheFileNotWithTheIdSpace) {
  // A 1 MB file of keys with one item and one magic id each: the table holds far less than the
  // two 8 KB bit sets a key would take in a dense form.
  std::string text;
  for (std::uint32_t key = 1; text.size() < (1u << 20); ++key) text += std::to_string(key) + ":i1,m64999\r\n";
  // uordblks is the number of heap bytes in use. The copy of the text made for Parse is gone
  // before the second reading, so the difference shows what the table keeps.
  const std::size_t before = mallinfo2().uordblks;
  IdSetError error;
  ASSERT_EQ(Parse(text, &error), 0) << error.text;
  const std::size_t after = mallinfo2().uordblks;
  // The counters are unsigned; without this test a smaller second reading would wrap to a huge
  // number.
  const std::size_t grown = after > before ? after - before : 0;
  // A line is about 17 bytes, so the limit is roughly 800 bytes a key. The dense form would take
  // 16 KB for each of some 62000 keys, about 1 GB.
  EXPECT_LT(grown, 48u * text.size()) << grown << " bytes for a file of " << text.size();
  EXPECT_EQ(ResEdit_InParamSet(7, 'm', 64999), 1);
}

TEST_F(IdSetFile, ChainedLinksAreEachAskedOnce) {
  // Every key links nine times to the key before it (and once to the first): walked per path,
  // the last key would ask more than 9^62 sets.
  std::string text = "1:i5\r\n";
  for (int key = 2; key <= 64; ++key) {
    text += std::to_string(key) + ":";
    // Nine links here and one to key 1 below make ten, the most a set accepts.
    for (int n = 0; n < 9; ++n) text += "c" + std::to_string(key - 1) + ",";
    text += "c1\r\n";
  }
  IdSetError error;
  ASSERT_EQ(Parse(text, &error), 0) << error.text;
  EXPECT_EQ(ResEdit_InParamSet(64, 'i', 5), 1);
  // The misses are the hard case: a hit may end the search early, but a miss has to rule out each
  // linked set first.
  EXPECT_EQ(ResEdit_InParamSet(64, 'i', 6), 0);
  EXPECT_EQ(ResEdit_InParamSet(64, 'm', 5), 0);
}

TEST_F(IdSetFile, CircularLinksEnd) {
  // The file cannot make a circle (a link names an earlier key), but the sets do not rely on it.
  IdSet a, b, c;
  // Linked by hand because the parser refuses such links: a to b, b to c and back to a, c back to
  // b and to itself.
  a.links[0] = &b;
  b.links[0] = &c;
  b.links[1] = &a;
  c.links[0] = &b;
  c.links[1] = &c;
  // No set holds 5 yet, so the search has to go round the whole circle and still come to an end.
  EXPECT_FALSE(IdSet_Contains(&a, 'i', 5));
  c.items.Add(5, 5);
  EXPECT_TRUE(IdSet_Contains(&a, 'i', 5));
  EXPECT_FALSE(IdSet_Contains(&a, 'm', 5));
}

TEST_F(IdSetFile, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    std::uint32_t line;
    const char* message;  // UTF-8
  } cases[] = {
      {"1:i1\r\n\r\n2:i2\r\n", 2, "無效的key"},
      {"0:i1\r\n", 1, "無效的key"},
      {"#c\r\n1:i1\r\n1:i2\r\n", 3, "重複的key"},
      {"1:i0\r\n", 1, "物件id錯誤!"},
      {"1:i65000\r\n", 1, "物件id過大!"},
      {"1:i5-65000\r\n", 1, "物件id過大!"},
      {"1:i5-4\r\n", 1, "物件範圍值不合理!"},
      {"1:c2\r\n2:i1\r\n", 1, "物件鏈結不存在!"},
      {"1:i1\r\n2:c1,c1,c1,c1,c1,c1,c1,c1,c1,c1,c1\r\n", 2, "物件鏈結太多!"},
      {"1:i1\r\n2:c1-1,c1,c1,c1,c1,c1,c1,c1,c1,c1\r\n", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Nearly all cases define key 1, which would be a repeated key if the sets of the case before
    // were still there.
    ResEdit_ClearIdSets();
    IdSetError error;
    EXPECT_EQ(Parse(c.text, &error), c.message ? 1 : 0) << c.text;
    if (c.message == nullptr) continue;
    EXPECT_EQ(error.line, c.line) << c.text;
    // The expected messages are UTF-8 in this source, while the parser's text is Big5, so the
    // whole line is converted before comparing.
    EXPECT_EQ(error.text, os::Big5("line:" + std::to_string(c.line) + ", " + c.message)) << c.text;
  }
}

TEST_F(IdSetFile, StopShowsTheLineInABoxAndEndsThroughTheFatalPath) {
  os::headless::ClearBoxes();
  os::headless::SetBoxEcho(false);
  IdSetError error;
  // Shows that the text itself is refused, apart from whether the loader below can find its file.
  ASSERT_EQ(Parse("1:i1\r\n1:i2\r\n", &error), 1);
  // The kept error is the loader's; fill it as the loader does.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv_idset_" + std::to_string(::getpid()));
  // The loader takes data/only_param_set2.txt relative to the working directory, so the test
  // builds that path in a directory of its own; the process id keeps parallel runs apart.
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "only_param_set2.txt", std::ios::binary) << "1:i1\r\n1:i2\r\n";
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::int32_t loaded = ResEdit_LoadIdSets();
  // The directory is restored and removed before the skip and the asserts, which leave the
  // function at once.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  if (loaded == -1) GTEST_SKIP() << "no loose data path resolution in this program";
  ASSERT_EQ(loaded, 1);
  // The stop call does not return normally: the fatal path unwinds to this recovery point, which
  // then gives -1.
  const std::int32_t unwound = Plat_SetRecoveryPoint([] { ResEdit_StopForIdSetError(); });
  EXPECT_EQ(unwound, -1);
  ASSERT_EQ(os::headless::Boxes().size(), 1u);
  EXPECT_EQ(os::headless::Boxes()[0].caption, "data/only_param_set2.txt");
  EXPECT_EQ(os::headless::Boxes()[0].text, os::Big5("line:2, 重複的key"));
  // The mask picks out the icon bits of the box type, so the choice of buttons does not matter
  // here.
  EXPECT_EQ(os::headless::Boxes()[0].type & 0xF0u, mb::kIconError);
}

// ---- the layout file ----

class LayoutFile : public ::testing::Test {
 protected:
  void SetUp() override {
    os::headless::ClearBoxes();
    os::headless::SetBoxEcho(false);
    // Each parse replaces the records of the one before, so an empty text leaves none.
    ResEdit_ParseLayouts("");
  }
  void TearDown() override { ResEdit_ParseLayouts(""); }
  // The one control of a one-window file made of `keys`.
  static const LayoutRecord* Control(const std::string& keys) {
    // The keys follow ID=7 and so belong to the control, not to the window. Searching in lower
    // case for an upper-case ID also shows that class names match without regard to case.
    ResEdit_ParseLayouts(("[CLASS]\r\nID=CLASSTEST\r\n[BASE]\r\nID=7\r\n" + keys).c_str());
    const LayoutRecord* w = ResEdit_FindClass("classtest");
    return w ? ResEdit_FindControlRecord(w, 7) : nullptr;
  }
  // Counts the reports by their caption, since other boxes may be in the list too.
  static std::size_t Asserts() {
    std::size_t n = 0;
    for (const auto& b : os::headless::Boxes()) n += b.caption == "ASSERT" ? 1 : 0;
    return n;
  }
};

// RBSTYLE_WIDTH_HEIGHT is 1 and RBSTYLE_SHAPE is 2, so both together give 3. Width is judged once
// the control is complete: Width=40 is kept although its style line comes later. In "RGB(257,2"
// red is 257 modulo 256 = 1, green 2 and the missing blue 0, which gives 1 + 512 = 513. RGB(5,0,0)
// gives plain 5, the same number as a palette index.
TEST_F(LayoutFile, KeyLines) {
  struct Case {
    const char* name;
    std::string keys;
    std::int32_t x, width;
    std::uint32_t style, custom, color, param;
    std::int32_t font;
  } cases[] = {
      {"blanks before = are no key", "X =10\r\nX = 10\r\n", 0, 0, 0, 0, 0, 0, 0},
      {"no blanks", "X=10\r\n", 10, 0, 0, 0, 0, 0, 0},
      {"minus and junk", "X=-12abc\r\n", -12, 0, 0, 0, 0, 0, 0},
      {"ORed style", "Style=RBSTYLE_SHAPE|RBSTYLE_WIDTH_HEIGHT\r\n", 0, 0, 3, 0, 0, 0, 0},
      {"second style line ORs", "Style=RBSTYLE_SHAPE\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\n", 0, 0, 3, 0, 0, 0, 0},
      {"button|combo is a combo", "Custom=CUSTOM_BUTTON|CUSTOM_COMBO\r\n", 0, 0, 0, 5, 0, 0, 0},
      {"unknown names add nothing", "Param=PARAM_ONLY_ITEM|NOPE|16\r\n", 0, 0, 0, 0, 0, 2, 0},
      {"names are case-sensitive", "Param=param_only_item\r\n", 0, 0, 0, 0, 0, 0, 0},
      {"RGB", "Color=RGB(1,2,3)\r\n", 0, 0, 0, 0, 1 + 2 * 256 + 3 * 65536, 0, 0},
      {"RGB modulo 256, missing 0", "Color=RGB(257,2\r\n", 0, 0, 0, 0, 1 + 2 * 256, 0, 0},
      {"RGB(5,0,0) is the yellow index", "Color=RGB(5,0,0)\r\n", 0, 0, 0, 0, 5, 0, 0},
      {"palette name", "Color=clrFONT_SKY\r\n", 0, 0, 0, 0, 7, 0, 0},
      {"font name", "Font=fontBIG3\r\n", 0, 0, 0, 0, 0, 0, 4},
      {"unknown font", "Font=fontHUGE\r\n", 0, 0, 0, 0, 0, 0, 0},
      {"Width without its style is cleared", "Width=40\r\nHeight=20\r\n", 0, 0, 0, 0, 0, 0, 0},
      {"Width with its style stays", "Width=40\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\n", 0, 40, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LayoutRecord* r = Control(c.keys);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->x, c.x) << c.name;
    EXPECT_EQ(r->width, c.width) << c.name;
    EXPECT_EQ(r->style, c.style) << c.name;
    EXPECT_EQ(r->custom, c.custom) << c.name;
    EXPECT_EQ(r->color, c.color) << c.name;
    EXPECT_EQ(r->param, c.param) << c.name;
    EXPECT_EQ(r->font, c.font) << c.name;
  }
  // Unknown names in Param and Font are passed over without a report.
  EXPECT_EQ(Asserts(), 0u);
}

TEST_F(LayoutFile, ShapeNeedsItsStyleAndFunctionsBindByName) {
  // This control has no RBSTYLE_SHAPE, so its shape and number are dropped; the same two lines are
  // kept further down, where the style is given.
  const LayoutRecord* r = Control("Shape=a.SHP\r\nShapeNumber=3\r\nOnMain=ResourceControlLoop\r\n"
                                  "OnClick=GameAssistant_OnClickPage2\r\nOnCreate=\r\n");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->shape, "");
  EXPECT_EQ(r->shapeNumber, 0);
  EXPECT_EQ(ResEdit_ElementMain(r->onMain), &ResourceControlLoop);
  // The record holds a number instead of a function pointer. The callback found through the parsed
  // number must be the one found through 2, and an empty name, as for OnCreate, gives 0.
  EXPECT_EQ(ResEdit_ControlCallback(LayoutKey::OnClick, r->onClick), ResEdit_ControlCallback(LayoutKey::OnClick, 2));
  EXPECT_EQ(r->onCreate, 0);
  EXPECT_EQ(Asserts(), 0u);
  r = Control("Style=RBSTYLE_SHAPE\r\nShape=a.SHP\r\nShapeNumber=3\r\n");
  EXPECT_STREQ(r->shape, "a.SHP");
  EXPECT_EQ(r->shapeNumber, 3);
}

TEST_F(LayoutFile, ReportsOverlongTextsManyChildrenAndUnknownOnMain) {
  struct Case {
    const char* name;
    std::string keys;
    std::size_t reports;
  } cases[] = {
      {"title of 127", "Title=" + std::string(127, 't') + "\r\n", 0},
      {"title of 128 is reported and kept", "Title=" + std::string(128, 't') + "\r\n", 1},
      {"shape of 200 is cut", "Shape=" + std::string(200, 's') + "\r\n", 1},
      {"eleven children", "Child=1,2,3,4,5,6,7,8,9,10,11\r\n", 0},
      {"twelve children", "Child=1,2,3,4,5,6,7,8,9,10,11,12\r\n", 1},
      {"thirteen children", "Child=1,2,3,4,5,6,7,8,9,10,11,12,13\r\n", 1},
      {"unknown OnMain", "OnMain=Nope\r\n", 1},
      {"unknown OnClick is quiet", "OnClick=Nope\r\n", 0},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that a count holds only the reports of its own text.
    os::headless::ClearBoxes();
    const LayoutRecord* r = Control(c.keys);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(Asserts(), c.reports) << c.name;
  }
  // The three limits act differently: a title of 129 is dropped whole, a shape of 200 is cut to
  // 128 characters, and of thirteen children the first twelve are kept, although the twelfth
  // already brings a report.
  const LayoutRecord* r = Control("Title=" + std::string(129, 't') + "\r\nShape=" + std::string(200, 's') +
                                  "\r\nStyle=RBSTYLE_SHAPE\r\nChild=1,2,3,4,5,6,7,8,9,10,11,12,13\r\n");
  EXPECT_STREQ(r->title, "");  // longer than 128: not stored
  EXPECT_EQ(std::strlen(r->shape), 128u);
  EXPECT_EQ(r->child[11], 12u);
  const auto& box = os::headless::Boxes().back();
  EXPECT_EQ(box.caption, "ASSERT");
  // rfind from position 0 tests for a beginning; the rest of the text names a place in the source
  // and is left open.
  EXPECT_EQ(box.text.rfind(os::Big5("程式發生必要的錯誤!\nFILE="), 0), 0u);
}

TEST_F(LayoutFile, BlocksIdsAndTitles) {
  ResEdit_ParseLayouts(
      "Title=before\r\nID=CLASSFIRST\r\n[BASE]\r\nID=1\r\n[BASE]\r\nTitle=no id\r\n[OTHER]\r\nID=99\r\n"
      "[CLASS]\r\nTitle=*1\r\n[BASE]\r\nID=5\r\n[CLASS]\r\nID=CLASSTHIRD\r\nTitle=*20877\r\n[BASE]\r\nID=2x\r\n");
  const LayoutRecord* first = ResEdit_FirstWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->id, "CLASSFIRST");
  // Lines ahead of any [CLASS] line already belong to a window, which is why this one has a title
  // and an id.
  EXPECT_STREQ(first->title, "before");
  ASSERT_NE(first->next, nullptr);
  // Controls hang on their window's next chain, in file order, while ResEdit_NextWindow goes from
  // window to window.
  EXPECT_EQ(ResEdit_RecordId(*first->next), 1u);
  EXPECT_EQ(first->next->next, nullptr);  // the record without ID is dropped, [OTHER] ignored
  const LayoutRecord* third = ResEdit_NextWindow(first);  // the window without ID went with its control
  ASSERT_NE(third, nullptr);
  EXPECT_STREQ(third->id, "CLASSTHIRD");
  // A title that starts with a star is stored as written.
  EXPECT_STREQ(third->title, "*20877");
  // "2x" is read as a number up to the first character that is no digit.
  EXPECT_EQ(ResEdit_RecordId(*third->next), 2u);
  EXPECT_EQ(ResEdit_FindClass("classthird"), third);
  EXPECT_EQ(ResEdit_FindClass("CLASSNONE"), nullptr);
}

TEST_F(LayoutFile, AWindowOfManyControlsKeepsThemInFileOrder) {
  // 100000 controls in one window (about 1.5 MB): adding each at the end of its window's chain
  // must not walk the chain, or the read takes minutes.
  constexpr std::uint32_t kControls = 100000;
  std::string text = "[CLASS]\r\nID=CLASSMANY\r\n";
  for (std::uint32_t id = 1; id <= kControls; ++id) text += "[BASE]\r\nID=" + std::to_string(id) + "\r\n";
  // A second window shows that the place to add at moves on with it: control 7 must hang here and
  // not at the end of the long chain.
  text += "[CLASS]\r\nID=CLASSAFTER\r\n[BASE]\r\nID=7\r\n";
  ResEdit_ParseLayouts(text.c_str());
  const LayoutRecord* many = ResEdit_FindClass("CLASSMANY");
  ASSERT_NE(many, nullptr);
  std::uint32_t expected = 1;
  for (const LayoutRecord* c = many->next; c != nullptr; c = c->next, ++expected)
    ASSERT_EQ(ResEdit_RecordId(*c), expected);
  // Ends at kControls + 1 only when no control is missing and none was added from the next window.
  EXPECT_EQ(expected, kControls + 1);
  const LayoutRecord* after = ResEdit_FindClass("CLASSAFTER");
  ASSERT_NE(after, nullptr);
  ASSERT_NE(after->next, nullptr);
  EXPECT_EQ(ResEdit_RecordId(*after->next), 7u);
  EXPECT_EQ(after->next->next, nullptr);
}

TEST_F(LayoutFile, SaveAndReloadGiveTheSameRecordsWithAPlaneLine) {
  const std::string text =
      "[CLASS]\r\nID=CLASSROUND\r\nTitle=*5\r\nStyle=RBSTYLE_WIDTH_HEIGHT|RBSTYLE_SHAPE\r\nShape=w.SHP\r\n"
      "ShapeNumber=2\r\nWidth=300\r\nHeight=-4\r\nAttrib=RBATTRIB_SHOW_TITLE|RBATTRIB_AUTO_ONDRAW\r\n"
      "Color=RGB(1,2,3)\r\nOnMain=CB_GA_Menu\r\nOnCreate=GameAssistant_OnCreatePage3\r\n"
      "[BASE]\r\nID=10\r\nX=-5\r\nY=7\r\nCustom=CUSTOM_COMBO\r\nChild=11,12\r\nColor=RGB(5,0,0)\r\nFont=fontSMALL12\r\n"
      "Param=PARAM_ONLY_ITEM|PARAM_ONLY_KEY\r\nParam2=3\r\nOnClick=GameAssistant_OnClickPage5\r\n"
      "[BASE]\r\nID=11\r\nParent=10\r\nCustom=CUSTOM_COMBO_CHILD\r\nTitle=a b \r\n";
  ResEdit_ParseLayouts(text.c_str());
  const auto path = std::filesystem::temp_directory_path() / ("qv_layout_round_" + std::to_string(::getpid()));
  ASSERT_EQ(ResEdit_SaveFile(path.c_str()), 1);
  std::ifstream in(path, std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  std::filesystem::remove(path);
  const std::string first = saved.str();
  // Three records, three Plane lines; every line ends with CR-LF.
  std::size_t planes = 0;
  // The input has no Plane key, so these lines come from the save itself, one for each record.
  for (std::size_t at = first.find("\r\nPlane=0\r\n"); at != std::string::npos; at = first.find("\r\nPlane=0\r\n", at + 1))
    ++planes;
  EXPECT_EQ(planes, 3u);
  EXPECT_EQ(first.find('\n') - 1, first.find('\r'));
  EXPECT_NE(first.find("\r\nColor=RGB(1,2,3)\r\n"), std::string::npos);
  // RGB(5,0,0) and palette index 5 are the same stored number, so the save writes the name.
  // RGB(1,2,3) is stored as 197121 and comes back as RGB.
  EXPECT_NE(first.find("\r\nColor=clrFONT_YELLOW\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\nStyle=RBSTYLE_WIDTH_HEIGHT|RBSTYLE_SHAPE\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\nChild=11,12\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\nTitle=*5\r\n"), std::string::npos);
  // Reloading the saved text and saving again gives the same bytes.
  ResEdit_ParseLayouts(first.c_str());
  const auto again = std::filesystem::temp_directory_path() / ("qv_layout_again_" + std::to_string(::getpid()));
  ASSERT_EQ(ResEdit_SaveFile(again.c_str()), 1);
  std::ifstream in2(again, std::ios::binary);
  std::stringstream saved2;
  saved2 << in2.rdbuf();
  std::filesystem::remove(again);
  // Equal bytes also show that the reload replaced the old records; added ones would be saved
  // twice.
  EXPECT_EQ(saved2.str(), first);
  const LayoutRecord* w = ResEdit_FindClass("CLASSROUND");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->height, -4);
  // Compared through the lookup, as the record keeps only the number of the window function.
  EXPECT_EQ(ResEdit_WindowMain(w->onMain), ResEdit_WindowMain(2));
  const LayoutRecord* item = ResEdit_FindControlRecord(w, 11);
  ASSERT_NE(item, nullptr);
  // The blank at the end of a title survives both the save and the reload.
  EXPECT_STREQ(item->title, "a b ");
  EXPECT_EQ(item->parent, 10u);
  EXPECT_EQ(Asserts(), 0u);
}

TEST_F(LayoutFile, SaveToAPlaceThatCannotBeCreatedIsReported) {
  ResEdit_ParseLayouts("[CLASS]\r\nID=CLASSX\r\n");
  // No directory or file can be created under /proc, not even by root, so the save fails whatever
  // rights the test runs with.
  EXPECT_EQ(ResEdit_SaveFile("/proc/no-such-dir/resource_edit.ini"), 0);
  EXPECT_EQ(Asserts(), 1u);
}

TEST_F(LayoutFile, ColourTo565) {
  // A small number such as 9 passes through unchanged; converted as a red of 9 it would be 0x0800.
  EXPECT_EQ(ResEdit_ColourTo565(9), 9u);
  EXPECT_EQ(ResEdit_ColourTo565(0xFFFFFF), 0xFFFFu);
  // Red is the low byte of the colour but the top five bits of the 565 value; green goes to the
  // six bits in the middle.
  EXPECT_EQ(ResEdit_ColourTo565(255), 0xF800u);
  EXPECT_EQ(ResEdit_ColourTo565(255u << 8), 0x07E0u);
}

}  // namespace
