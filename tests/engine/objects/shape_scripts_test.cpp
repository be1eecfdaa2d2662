/*
 * Loads small shape tables written as text and checks the words their rows compile to and how
 * scene objects play them. The fixture first loads a table of shape names, whose positions are the
 * ids that rows refer to. Load then compiles the rows, Shape_StartScript puts an object on a row,
 * and Shape_StepAnimation advances it one step at a time. The tables and the error callback are
 * shared state, so the fixture undoes them after a test body. The last test covers filename
 * patterns and needs none of this.
 */
#include "engine/objects/shape_scripts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/shell/problem_reports.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// Shape ids of the fixture name table (sorted names): SHAPE\DIR\D000..D015 are 0..15,
// SHAPE\FX\A000..A003 16..19, SHAPE\FX\B000..B001 20..21, SHAPE\ONE.SHP 22.
std::vector<std::string> FixtureNames() {
  // The tests write ids as plain numbers taken from these positions, so inserting a name shifts
  // the ids after it and breaks their expected values.
  std::vector<std::string> names;
  char buf[64];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "SHAPE\\DIR\\D%03d.SHP", i);
    names.push_back(buf);
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(buf, sizeof buf, "SHAPE\\FX\\A%03d.SHP", i);
    names.push_back(buf);
  }
  names.push_back("SHAPE\\FX\\B000.SHP");
  names.push_back("SHAPE\\FX\\B001.SHP");
  names.push_back("SHAPE\\ONE.SHP");
  return names;
}

std::vector<int32_t> g_problems;
int32_t Quiet(int32_t code, const char*, const char*) {
  g_problems.push_back(code);
  return 1;
}

class ShapeScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_problems.clear();
    Plat_SetErrorCallback(Quiet);
    Plat_SuppressMessageBoxes(1);
    const std::vector<uint8_t> table = shapewriter::EncodeNameTable(FixtureNames());
    // The names have to be in place before Load, because rows are resolved to shape ids as they
    // are compiled.
    ASSERT_EQ(Shape_LoadNameTableImage(table.data(), uint32_t(table.size())), 1);
  }
  void TearDown() override {
    Shape_FreeShapeTables();
    Shape_FreeNameTable();
    Shape_ResetNameSettings();
    Plat_SuppressMessageBoxes(0);
    Plat_SetErrorCallback(nullptr);
  }
  // Writes a table file with a single section and loads it. shp_max sets the highest index, so by
  // default rows 1 to 20 are valid.
  void Load(const std::string& rows, int max = 20) {
    const std::string text = "[shape_table]\nshp_max = " + std::to_string(max) + "\n" + rows;
    const std::string path = dir_.Write("SHAPETABLE.TXT", text).string();
    ASSERT_EQ(Shape_LoadShapeTable(path.c_str()), 1);
  }
  // Copies a row as whole 32-bit words, or returns an empty vector if the index has no row. A byte
  // count that is not a multiple of 4 would lose its tail here, so the row with a procedure call
  // is read bytewise instead.
  std::vector<uint32_t> Words(int n) {
    const int32_t* row = Shape_GetScriptRow(n);
    if (!row) return {};
    std::vector<uint32_t> w(Shape_GetScriptRowBytes(n) / 4);
    std::memcpy(w.data(), row, w.size() * 4);
    return w;
  }
  qvtest::TempDir dir_;
};

TEST_F(ShapeScriptTest, ItemsCompileToTheirWords) {
  Load("shp = 1, \\SHAPE\\FX\\A*.SHP, #3, $nosuch.wav, {0xFFFC, 2, 77,  , \\SHAPE\\ONE.SHP 5\n"
       "shp = 2, \\SHAPE\\DIR\\D*.SHP 8\n"
       "shp = 3, \\SHAPE\\NONE*.SHP 4\n"
       "shp = 4, \\SHAPE\\ONE.SHP\n");
  // The high half of an item's first word is the ASCII code of its lead character: 0x5C backslash,
  // 0x23 #, 0x24 $, 0x7B {. The low half is the frame count, the number, 0xFFFF for the name that
  // was not found, or the control code. A group adds its direction count and first id, and a 0
  // ends the row. The blank item between two commas leaves no word.
  EXPECT_EQ(Words(1), (std::vector<uint32_t>{0x5C0004, 1, 16, 0x230003, 0x24FFFF, 0x7BFFFC, 2, 77, 0x5C0005, 1, 22, 0}));
  // After a wildcard the number counts directions, so 16 matches / 8 gives 2 frames each. After
  // the plain name in row 1, the 5 became the frame count instead.
  EXPECT_EQ(Words(2), (std::vector<uint32_t>{0x5C0002, 8, 0, 0}));  // 16 frames in 8 directions
  // No match: the default shape, one frame, one direction.
  EXPECT_EQ(Words(3), (std::vector<uint32_t>{0x5C0001, 1, uint32_t(Shape_GetFallbackId()), 0}));
  EXPECT_EQ(Words(4), (std::vector<uint32_t>{0x5C0001, 1, 22, 0}));
  int32_t first = 0, f = 0, e = 0;
  ASSERT_EQ(Shape_GetScriptEntry(2, &first, &f, &e), 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(f, 2);
  EXPECT_EQ(e, 8);
  EXPECT_EQ(Shape_GetScriptEntry(5, &first, &f, &e), 0);
  EXPECT_EQ(Shape_GetScriptRow(0), nullptr);
  EXPECT_EQ(Shape_GetScriptRow(21), nullptr);
}

TEST_F(ShapeScriptTest, ProcedureCallsKeepTheirNameBytes) {
  Load("shp = 1, \\SHAPE\\ONE.SHP, !scHit 5 6\n");
  const int32_t* row = Shape_GetScriptRow(1);
  ASSERT_NE(row, nullptr);
  const auto* b = reinterpret_cast<const uint8_t*>(row);
  uint32_t w;
  // The group takes three words, so the call starts at byte 12 with 0x21 for ! and the name length
  // 5. The name follows at 16 with its terminating zero, 6 bytes in total, which puts the next
  // word at 22.
  std::memcpy(&w, b + 12, 4);
  EXPECT_EQ(w, 0x210005u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 16)), "scHit");
  const uint32_t expected[] = {2, 5, 6, 0};
  for (int i = 0; i < 4; ++i) {
    // Offset 22 is not a multiple of 4, so memcpy is used where reading through a word pointer
    // would be misaligned. The words are the parameter count 2, the parameters 5 and 6, and the
    // end mark.
    std::memcpy(&w, b + 22 + 4 * i, 4);
    EXPECT_EQ(w, expected[i]) << i;
  }
  EXPECT_EQ(Shape_GetScriptRowBytes(1), 22u + 16u);
}

TEST_F(ShapeScriptTest, BadIndexesAreReportedAndIgnored) {
  // The reports, with the catalogue's texts for their codes, reach the player as boxes.
  Text_LoadErrorCatalogue(
      dir_.Write("ERRORMESSAGE.TXT", "[error_message_chinese]\nerr_msg = 210,outside\nerr_msg = 211,repeated\n")
          .string()
          .c_str());
  // Boxes are let through for this test and read back from the headless dialog layer. Its list is
  // cleared first so that it holds only what this load reports.
  Plat_SuppressMessageBoxes(0);
  os::headless::SetBoxEcho(false);
  os::headless::ClearBoxes();
  Load("shp = 0, \\SHAPE\\ONE.SHP\nshp = 3, \\SHAPE\\ONE.SHP\nshp = 1, \\SHAPE\\ONE.SHP\nshp = 1, \\SHAPE\\FX\\B*.SHP\n",
       2);
  EXPECT_EQ(Shape_GetScriptCount(), 2);
  // The second row 1 wins: B000 and B001 give two frames starting at id 20.
  EXPECT_EQ(Words(1), (std::vector<uint32_t>{0x5C0002, 1, 20, 0}));  // the repeat replaces
  EXPECT_EQ(Shape_GetScriptRow(2), nullptr);
  // Indexes 0 and 3 lie outside 1..2 (210); the second index 1 is a repeat (211).
  std::vector<std::string> reports;
  // The first five characters are the code in brackets, so the comparison does not depend on the
  // texts.
  for (const os::headless::BoxRecord& b : os::headless::Boxes()) reports.push_back(b.text.substr(0, 5));
  os::headless::ClearBoxes();
  os::headless::SetBoxEcho(true);
  // Suppression is back on before the missing file is loaded below, so a report from that load
  // opens no box.
  Plat_SuppressMessageBoxes(1);
  Text_ClearErrorCatalogue();
  EXPECT_EQ(reports, (std::vector<std::string>{"(210)", "(210)", "(211)"}));
  // A missing file leaves the table as it was.
  EXPECT_EQ(Shape_LoadShapeTable((dir_.path() / "missing.txt").string().c_str()), 0);
  EXPECT_NE(Shape_GetScriptRow(1), nullptr);
}

TEST_F(ShapeScriptTest, DirectionPicksTheSectorOfTheGroup) {
  Load("shp = 2, \\SHAPE\\DIR\\D*.SHP 8\n");
  SceneObject o;
  ASSERT_NE(Shape_StartScript(&o, 2, 3), nullptr);  // direction code 3: angle 64, sector 2
  // The row has 2 frames for each of 8 directions, so sector 2 starts at id 0 + 2 * 2 = 4.
  EXPECT_EQ(o.shapeId, 4);
  EXPECT_EQ(o.firstShapeId, 4);
  EXPECT_EQ(o.frameCount, 2);
  EXPECT_TRUE(o.stateFlags & kObjRunsScript);
  EXPECT_EQ(Shape_GetScriptNumber(&o), 2);
  // Codes 3 and 8 both fit (code - 1) * 32, giving 64 and 224, whereas 9 is taken as an angle
  // already.
  EXPECT_EQ(Shape_DirectionAngle(3), 64);
  EXPECT_EQ(Shape_DirectionAngle(9), 9);
  EXPECT_EQ(Shape_DirectionAngle(8), 224);
  SceneObject untouched;
  untouched.shapeId = 7;
  EXPECT_EQ(Shape_StartScript(&untouched, 9, 1), nullptr);
  EXPECT_EQ(untouched.shapeId, 7);
  EXPECT_FALSE(untouched.stateFlags & kObjRunsScript);
}

// One line per step: shape, frames left, wait state, counter, result.
std::string Line(const SceneObject& o, int32_t result) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "s%d f%d w%d c%d r%d", o.shapeId, o.framesLeft, Shape_GetScriptWait(&o),
                Shape_GetScriptCounter(&o), result);
  return buf;
}

// Records the state right after the start and then after each step. The first line has -1 as its
// result because no step has run yet.
std::vector<std::string> Trace(int script, int steps, SceneObject& o) {
  std::vector<std::string> out;
  Shape_StartScript(&o, script, 0);
  out.push_back(Line(o, -1));
  for (int i = 0; i < steps; ++i) {
    const int32_t r = Shape_StepAnimation(&o);
    out.push_back(Line(o, r));
  }
  return out;
}

struct TraceCase {
  const char* name;
  const char* row;
  int steps;
  std::vector<std::string> expected;
};

TEST_F(ShapeScriptTest, ControlCodesFollowTheirTraces) {
  // In the plain case the two-frame group goes 20, 21 and back to 20, and the step that wraps
  // answers 1. On the four frames 16 to 19, 0xFFFD with 2 goes from 19 back to 18, the first of
  // the last two, while 0xFFFE with 1 goes back to 17, frame 1 counted from 0. 0xFFFA with 3 walks
  // from 19 down to 16 while its counter runs 2, 1, 0.
  const std::vector<TraceCase> cases = {
      {"plain group loops through the header once per pass",
       "\\SHAPE\\FX\\B*.SHP, #0", 4,
       {"s20 f2 w0 c0 r-1", "s21 f1 w0 c0 r0", "s20 f2 w0 c0 r1", "s21 f1 w0 c0 r0", "s20 f2 w0 c0 r1"}},
      {"0xFFF4 pauses p + 1 steps, then the next group runs",
       "\\SHAPE\\FX\\A*.SHP, #0, {0xFFF4, 1, \\SHAPE\\FX\\B*.SHP", 5,
       {"s16 f4 w35 c1 r-1", "s16 f4 w35 c0 r0", "s16 f4 w0 c0 r0", "s20 f2 w0 c0 r0", "s21 f1 w0 c0 r0",
        "s16 f4 w35 c1 r0"}},
      {"0xFFFC holds its place for p passes, counting them",
       "\\SHAPE\\FX\\B*.SHP, #0, {0xFFFC, 1", 4,
       {"s20 f2 w0 c1 r-1", "s21 f1 w0 c0 r0", "s20 f2 w0 c1 r1", "s21 f1 w0 c0 r0", "s20 f2 w0 c1 r1"}},
      {"0xFFFD loops the last p frames",
       "\\SHAPE\\FX\\A*.SHP, #0, {0xFFFD, 2", 6,
       {"s16 f4 w0 c0 r-1", "s17 f3 w0 c0 r0", "s18 f2 w0 c0 r0", "s19 f1 w0 c0 r0", "s18 f2 w0 c0 r1",
        "s19 f1 w0 c0 r0", "s18 f2 w0 c0 r1"}},
      {"0xFFFE loops from frame p",
       "\\SHAPE\\FX\\A*.SHP, #0, {0xFFFE, 1", 5,
       {"s16 f4 w0 c0 r-1", "s17 f3 w0 c0 r0", "s18 f2 w0 c0 r0", "s19 f1 w0 c0 r0", "s17 f3 w0 c0 r1",
        "s18 f2 w0 c0 r0"}},
      {"0xFFF8 holds the last frame",
       "\\SHAPE\\FX\\B*.SHP, #0, {0xFFF8, 0", 3,
       {"s20 f2 w0 c0 r-1", "s21 f1 w0 c0 r0", "s21 f1 w0 c0 r1", "s21 f1 w0 c0 r0"}},
      {"0xFFF7 waits for a frame, then goes on",
       "\\SHAPE\\FX\\A*.SHP, #0, {0xFFF7, 18, \\SHAPE\\ONE.SHP", 3,
       {"s16 f4 w0 c0 r-1", "s17 f3 w0 c0 r0", "s22 f1 w0 c0 r0", "s16 f4 w0 c0 r1"}},
      {"0xFFFA plays the group backward",
       "\\SHAPE\\FX\\A*.SHP, #0, {0xFFFA, 3", 7,
       {"s16 f4 w0 c0 r-1", "s17 f3 w0 c0 r0", "s18 f2 w0 c0 r0", "s19 f1 w0 c0 r0", "s18 f2 w0 c2 r0",
        "s17 f2 w0 c1 r0", "s16 f4 w0 c0 r1", "s17 f3 w0 c0 r0"}},
  };
  std::string rows;
  // Rows count from 1 and cases from 0, hence the + 1 here and in the call to Trace. More than 20
  // cases would need a larger maximum in Load.
  for (std::size_t i = 0; i < cases.size(); ++i) rows += "shp = " + std::to_string(i + 1) + ", " + cases[i].row + "\n";
  Load(rows);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each case gets a new object, so no wait or counter is carried over from the script before.
    SceneObject o;
    EXPECT_EQ(Trace(int(i + 1), cases[i].steps, o), cases[i].expected);
  }
}

// 0xFFF5 pauses only on the last frame of an object whose frame count reads 0; elsewhere it
// holds its place.
TEST_F(ShapeScriptTest, ControlCodeFff5PausesOnlyOnTheLastFrameOfAnEmptyCount) {
  Load("shp = 1, \\SHAPE\\FX\\B*.SHP, #0, {0xFFF5, 2, \\SHAPE\\ONE.SHP\n");
  SceneObject o;
  Shape_StartScript(&o, 1, 0);
  const int32_t at = Shape_GetScriptPosition(&o);
  EXPECT_EQ(Shape_RunScript(&o, 1, o.shapeId), 1);  // two frames counted: it stays
  EXPECT_EQ(Shape_GetScriptWait(&o), 0);
  EXPECT_EQ(Shape_GetScriptPosition(&o), at);
  // Sets by hand the state in which the code pauses: a frame count of 0 on the last frame.
  o.frameCount = 0;
  o.framesLeft = 1;
  EXPECT_EQ(Shape_RunScript(&o, 1, o.shapeId), 1);
  EXPECT_EQ(Shape_GetScriptWait(&o), 35);
  EXPECT_EQ(Shape_GetScriptCounter(&o), 2);
  // The position counts bytes: 4 for the code word and 4 for its parameter.
  EXPECT_EQ(Shape_GetScriptPosition(&o), at + 8);  // after its parameter
  // The pause takes p + 1 steps; then the next group runs.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Shape_GetScriptWait(&o), 0) << i;
    // The counter starts at 2, so three steps pass before the wait state is back at 0.
    EXPECT_EQ(Shape_StepAnimation(&o), 0);
  }
  EXPECT_EQ(Shape_GetScriptWait(&o), 0);
  Shape_RunScript(&o, 0, o.shapeId);
  EXPECT_EQ(o.shapeId, 22);
}

TEST_F(ShapeScriptTest, FlipsGlideAndSwitch) {
  Load("shp = 1, \\SHAPE\\ONE.SHP, {0xFFF3, {0xFFF3, {0xFFF2\n"
       "shp = 2, \\SHAPE\\ONE.SHP, {0xFFF1, 10, -4, 0x30000, -3\n"
       "shp = 3, \\SHAPE\\FX\\B*.SHP, #0, {0xFFF6, 4\n"
       "shp = 4, \\SHAPE\\FX\\A*.SHP\n");
  SceneObject o;
  Shape_StartScript(&o, 1, 0);
  // Flips work through the zoom factors, so kDrawZoom has to be on. The two 0xFFF3 cancel out on
  // x, and the single 0xFFF2 leaves y negated.
  EXPECT_TRUE(o.flags & kDrawZoom);
  EXPECT_EQ(o.zoomX, 0x10000);  // flipped twice
  EXPECT_EQ(o.zoomY, -0x10000);
  SceneObject g;
  g.baseX = 100;
  g.baseY = 50;
  g.flags = kDrawZoom;
  g.zoomX = -0x10000;  // mirrored: a negative shift follows the mirror
  Shape_StartScript(&g, 2, 0);
  EXPECT_TRUE(g.motionFlags & 0x1000);
  // The row asks for a shift of 10 and -4. On the mirrored object x becomes 100 - 10 = 90, while y
  // is 50 - 4 = 46 with or without the mirror.
  EXPECT_EQ(g.glideX, 90);  // dx negated
  EXPECT_EQ(g.glideY, 46);
  EXPECT_EQ(g.limit, 0x30000);
  EXPECT_EQ(g.step, 0xFFFD);  // the shift's low 16 bits
  SceneObject plain;  // not mirrored: dx as it is
  plain.baseX = 100;
  plain.baseY = 50;
  Shape_StartScript(&plain, 2, 0);
  EXPECT_EQ(plain.glideX, 110);
  EXPECT_EQ(plain.glideY, 46);
  SceneObject s;
  Shape_StartScript(&s, 3, 0);
  // This step reaches the second and last frame of the group; the next one ends it and moves to
  // script 4, which starts at id 16 with four frames.
  Shape_StepAnimation(&s);
  EXPECT_EQ(Shape_StepAnimation(&s), 0);  // group ended: switched to script 4
  EXPECT_EQ(Shape_GetScriptNumber(&s), 4);
  EXPECT_EQ(s.shapeId, 16);
  EXPECT_EQ(s.frameCount, 4);
}

TEST_F(ShapeScriptTest, CopyAndDefaultShapes) {
  Load("shp = 1, \\SHAPE\\FX\\A*.SHP, #2\n");
  SceneObject a, b;
  Shape_StartScript(&a, 1, 0);
  // The source is stepped before the copy, so the copy has to carry over a script in progress and
  // not just its start.
  Shape_StepAnimation(&a);
  Shape_CopyAnimation(&a, &b);
  EXPECT_EQ(b.shapeId, a.shapeId);
  EXPECT_EQ(b.delayCounter, a.delayCounter);
  EXPECT_EQ(Shape_GetScriptNumber(&b), 1);
  EXPECT_EQ(Shape_GetScriptPosition(&b), Shape_GetScriptPosition(&a));
  EXPECT_TRUE(b.stateFlags & kObjRunsScript);
  SceneObject none;
  none.shapeId = -1;
  // An object without a shape answers 1, the same as at the end of a pass, so a caller waiting for
  // that result goes on. A null object answers 0 instead.
  EXPECT_EQ(Shape_StepAnimation(&none), 1);
  SceneObject fallback;  // the engine's default shape also counts as ended
  fallback.shapeId = Shape_GetFallbackId();
  EXPECT_EQ(Shape_StepAnimation(&fallback), 1);
  EXPECT_EQ(Shape_StepAnimation(nullptr), 0);
}

// Arguments are matched by type and not by order: %s takes "M" even when it comes before the %d
// that takes 42. A second placeholder of the same type is refused, and a refused pattern leaves an
// empty string in the buffer.
TEST(ShapePatternTest, PatternsAreDataNeverFormats) {
  char out[64];
  const struct {
    const char* pattern;
    bool ok;
    const char* expected;
  } cases[] = {
      {"Shape\\Char\\%04d\\a*.shp", true, "Shape\\Char\\0042\\a*.shp"},
      {"Shape\\%s\\%d_*.shp", true, "Shape\\M\\42_*.shp"},
      {"100%% %d", true, "100% 42"},
      {"%n", false, ""},
      {"%x", false, ""},
      {"%s%s", false, ""},
      {"%d%d", false, ""},
      {"%010d", false, ""},
      {"%*d", false, ""},
      {"%", false, ""},
      {"%0d", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Shape_FormatPattern(out, sizeof out, c.pattern, {42, "M"}), c.ok);
    EXPECT_STREQ(out, c.expected);
  }
  EXPECT_TRUE(Shape_FormatPattern(out, sizeof out, "%03d", {-5}));
  // The sign counts towards the width of three, so one zero is added and not two.
  EXPECT_STREQ(out, "-05");
  char tiny[4];
  // "0001" needs five bytes with its terminator and the buffer has four, so the call reports
  // failure.
  EXPECT_FALSE(Shape_FormatPattern(tiny, sizeof tiny, "%04d", {1}));
}

}  // namespace
