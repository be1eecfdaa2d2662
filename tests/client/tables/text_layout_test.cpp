#include "client/tables/text_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Drawn {
  int32_t x, y;
  std::string text;
  uint32_t colour;
  uint32_t kind;
};
// Global because the callback is a plain function with no argument through which a test could hand
// it a container.
std::vector<Drawn> g_drawn;

// The colour is not among the arguments, so it is read from the text module while the segment is
// being drawn; afterwards a later code may have changed it.
intptr_t Record(BitmapFont*, int32_t x, int32_t y, const char* segment, int32_t, int32_t, const int32_t*,
                uint32_t kind, int32_t level) {
  if (!*segment || level == 0) return 0;
  g_drawn.push_back({x, y, segment, Text_GetCurrentColour(), kind});
  return 1;
}

// Wide enough that no segment here is clipped.
const int32_t kClip[4] = {0, 0, 300000, 300000};

std::vector<Drawn> Render(const char* text, uint32_t flags = 1, int centred = 0, int32_t box = 0,
                          uint32_t colour = 1, int32_t level = 16) {
  g_drawn.clear();
  std::string copy = text;
  Text_Render(1, flags, 100, 50, text, 3, 0, kClip, colour, box, centred, level, Record);
  EXPECT_EQ(copy, text);  // the caller's text is never written to
  // Returns a copy, so a result stays valid when the next call clears the global list.
  return g_drawn;
}

TEST(TextLayout, CodesChangeColourAndTakeNoCells) {
  auto d = Render("@3abc@Adef", 1, 0, 0, 0x12345678u);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].text, "abc");
  EXPECT_EQ(d[0].x, 100);
  EXPECT_EQ(d[0].colour, 0x016037E6u);  // green
  EXPECT_EQ(d[1].text, "def");
  EXPECT_EQ(d[1].x, 100 + 3 * 8);
  // @A goes back to the colour passed to the call, while a digit such as @3 picks a fixed one.
  EXPECT_EQ(d[1].colour, 0x12345678u);
  // Fixed colours, and codes removed without colour changes under bit 31.
  d = Render("a@Cb");
  EXPECT_EQ(d[1].colour, 0x4000F800u);
  d = Render("a@Cb", 0x80000001u);
  EXPECT_EQ(d[1].colour, Text_ColourAtLevel(1, 0, 16));
  // The code still splits the text in two under bit 31, yet takes no cell: b stands 8 pixels
  // behind a.
  EXPECT_EQ(d[1].x, 108);
}

TEST(TextLayout, LowerCaseAfterAtIsOrdinaryText) {
  auto d = Render("x@ay");
  ASSERT_EQ(d.size(), 1u);
  // One segment of four characters shows that the @ neither ends a segment nor vanishes.
  EXPECT_EQ(d[0].text, "x@ay");
}

// Bit 28 draws the # as a character, bit 29 drops it without a new line, and bit 30 leaves codes
// and breaks alike as text.
TEST(TextLayout, HashBreaksLinesUnlessDrawnOrRemoved) {
  auto d = Render("ab#cd");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].text, "cd");
  EXPECT_EQ(d[1].x, 100);
  EXPECT_EQ(d[1].y, 50 + 16);
  d = Render("ab#cd", 0x10000001u);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "ab#cd");
  d = Render("ab#cd", 0x20000001u);  // removed, same line, no cell
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].y, 50);
  EXPECT_EQ(d[1].x, 100 + 2 * 8);
  d = Render("a@3b#c", 0x40000001u);  // raw: nothing interpreted
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "a@3b#c");
}

// A trail byte can have the value of @, so the scan has to step over whole characters. The lead
// byte takes the first @ with it; the second starts the code @1, and b follows after three cells.
TEST(TextLayout, DoubleByteCharactersAreNeverSplitByCodes) {
  const char text[] = {'a', char(0xA4), '@', '@', '1', 'b', 0};  // 0xA4 '@' is one character
  auto d = Render(text);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].text, std::string("a\xA4@", 3));
  EXPECT_EQ(d[1].text, "b");
  EXPECT_EQ(d[1].x, 100 + 3 * 8);
}

TEST(TextLayout, CentredLinesUseTheirOwnCellCounts) {
  auto d = Render("abcd#ab", 1, 1, 80);
  ASSERT_EQ(d.size(), 2u);
  // Each line is centred by itself: four cells leave 48 of 80 pixels, so it starts at 24, and two
  // cells leave 64, so it starts at 32.
  EXPECT_EQ(d[0].x, 100 + (80 - 4 * 8) / 2);
  EXPECT_EQ(d[1].x, 100 + (80 - 2 * 8) / 2);
}

TEST(TextLayout, SpacesSkippedAfterACodeKeepTheirCellsWhenCentred) {
  // Five cells centred in 80 pixels start at 20; the two spaces are not drawn but keep their room.
  auto d = Render("@3  abc", 1, 1, 80);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].text, "abc");
  // The offset of 36 is the start at 20 plus two cells of 8.
  EXPECT_EQ(d[0].x, 100 + 36);
}

TEST(TextLayout, FadingAndLevelZero) {
  EXPECT_EQ(Render("abc", 1, 0, 0, 1, 0).size(), 0u);
  // At level 8 red and blue lose 16, green 32.
  EXPECT_EQ(Text_ScaleColour(0xFFFF, 8), (15 << 11) | (31 << 5) | 15);
  // The parts are 1, 2 and 1, smaller than what is taken off, so each stops at 0 and borrows
  // nothing from its neighbour.
  EXPECT_EQ(Text_ScaleColour(0x0841, 8), 0);
  EXPECT_EQ(Text_ColourAtLevel(0x00050000u, 0, 16), 0x2965FFFFu);  // low half 0..9 but not whole: entry 1
  // A small whole number is a palette index: 3 gives the green that the code @3 selects.
  EXPECT_EQ(Text_ColourAtLevel(3, 0, 16), 0x016037E6u);
}

TEST(TextLayout, Measuring) {
  int32_t lines = -1;
  EXPECT_EQ(Text_MeasureLines("abc#", 1, 0, &lines), 24);
  // A break at the very end opens no further line.
  EXPECT_EQ(lines, 1);
  // The width is that of the widest line: the code before abcd takes no room, so its four cells
  // give 32.
  EXPECT_EQ(Text_MeasureLines("ab#@1abcd#x", 1, 0, &lines), 32);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(Text_MeasureLines("", 1, 0, &lines), 0);
  EXPECT_EQ(lines, 0);
  // The last argument makes # count as a cell: three cells of 10 pixels in font 0.
  EXPECT_EQ(Text_MeasureWidth("a#b", 0, 1), 30);
  int32_t w = 0, h = 0;
  Text_MeasureBox("ab#cd", 2, 0, 3, &w, &h);
  EXPECT_EQ(w, 12);
  // Each of the two lines is 13 high plus the gap of 3 that was passed in.
  EXPECT_EQ(h, 2 * (3 + 13));
  const char pair[] = {char(0xA4), char(0x40), 'a', 0};
  // The result is in bytes. The pair needs 16 pixels, so with 15 none fits, and with 24 both its
  // bytes and the letter do.
  EXPECT_EQ(Text_FitChars(pair, 1, 15), 0);
  EXPECT_EQ(Text_FitChars("ab", 1, 15), 1);
  EXPECT_EQ(Text_FitChars(pair, 1, 24), 3);
  EXPECT_EQ(Text_CountCells("@xa#b"), 2);
  // Stops at the first break, where Text_CountCells goes on through the whole text.
  EXPECT_EQ(Text_CountLineCells("@1ab#cde"), 2);
  EXPECT_EQ(Text_CenterX(10, "abc", 1, 100, 0), 10 + 50 - 12);
  EXPECT_EQ(Text_CenterY(0, "a#b", 1, 100, 4), (100 - 4 - 32) / 2);
  EXPECT_EQ(Text_CharsWidth(4, 3, nullptr), 72);
}

// With flags 0 the codes go and the text ends at the first #. Flag 1 keeps the # and what follows,
// and flag 2 keeps the codes but still cuts.
TEST(TextLayout, StripCodesInPlace) {
  struct Case {
    const char* in;
    uint32_t flags;
    const char* out;
  } cases[] = {
      {"@1ab@Kc#de", 0, "abc"}, {"@1ab#de", 1, "ab#de"}, {"@1ab#de", 2, "@1ab"}, {"@xy", 1, "@xy"},
  };
  for (const Case& c : cases) {
    char buf[32];
    // Stripping writes into the text itself, so the literal is copied into a buffer first.
    std::strcpy(buf, c.in);
    Text_StripCodes(buf, c.flags);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

// Expects font 0 to have no file for variant 3 in the working directory, which is what brings up
// the 00 name. Font 2 has a name without a variant, and the unknown font 7 gets the 16 name.
TEST(TextLayout, FontFileNamesFallBackToVariantZero) {
  char name[64];
  EXPECT_STREQ(Text_FontFileName(2, 3, 0, name, sizeof name), "DATA\\FONT12.FNT");
  EXPECT_STREQ(Text_FontFileName(1, 0, 1, name, sizeof name), "DATA\\FONTASC16-00.FNT");
  EXPECT_STREQ(Text_FontFileName(0, 3, 0, name, sizeof name), "DATA\\FONT20-00.FNT");  // no such file here
  EXPECT_STREQ(Text_FontFileName(7, 0, 0, name, sizeof name), "DATA\\FONT16-00.FNT");
}

}  // namespace

// ---- a whole line queued with a generated font ----
#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"
#include "tests/support/test_env.h"
#include "tools/fontwriter/font_writer.h"

namespace {

// One queued draw-list entry in comparable form. The field pair tells whether the glyph came from
// the double-byte half of the font.
struct Glyph {
  int32_t x, y;
  uint32_t aux, colour;
  bool pair;
  bool operator==(const Glyph&) const = default;
};

// The list needs room beyond the renderer's span reserve, hence 8 MiB.
std::vector<Glyph> QueueLine(int is555, uint64_t* frameHash) {
  qvtest::TempDir dir;
  fontwriter::FontSpec dbl = fontwriter::EmptyFont(16, 16, false);
  fontwriter::FontSpec sgl = fontwriter::EmptyFont(16, 16, true);
  // Every pixel of a glyph gets the value 15, so a misplaced or missing glyph changes the frame
  // and its hash.
  for (uint32_t code : {0xA4A4u, 0xA4E5u}) fontwriter::AddGlyph(&dbl, code, std::vector<uint8_t>(256, 15));
  for (uint32_t c : {'a', 'b', 'c', 'd'}) fontwriter::AddGlyph(&sgl, c, std::vector<uint8_t>(256, 15));
  std::string d = (dir.path() / "D.FNT").string(), s = (dir.path() / "S.FNT").string();
  EXPECT_TRUE(fontwriter::WriteFile(d, fontwriter::EncodeFont(dbl)));
  EXPECT_TRUE(fontwriter::WriteFile(s, fontwriter::EncodeFont(sgl)));
  BitmapFont font;
  EXPECT_EQ(Gfx_LoadFont(&font, d.c_str(), s.c_str()), &font);
  Gfx_SetFontCellWidth(&font, 16);
  EXPECT_EQ(Gfx_InitDrawList(is555, 8 << 20), 1);
  EXPECT_EQ(Gfx_SetDrawListScreenSize(96, 48), 1);
  Gfx_SetViewOrigin(0, 0);
  Gfx_SetDrawListOption(0);
  Text_SetFont(1, &font);
  // Green "ab中", a break, then "文" and, after the reset code, "cd" in the call's colour.
  const char text[] = "@3ab\xA4\xA4#\xA4\xE5@Acd";
  Text_Draw(1, 0, 2, 4, text, 1, 0, 0, 0, 300000, 300000, 1);
  std::vector<Glyph> out;
  // The entries belong to the draw list and are freed with it below, so they are copied out here.
  for (const DrawListEntry* e = Gfx_GetPlaneHead(1); e; e = e->next)
    out.push_back({e->x, e->y, e->aux, e->colour,
                   e->shape == reinterpret_cast<const ShapeImage*>(&font.doubleBlock->head)});
  std::vector<uint16_t> px(96 * 48, 0);
  // The pitch is in bytes, two for each of the 96 pixels in a row, and the buffer matches the
  // screen size set above.
  Gfx_SetRenderTarget(px.data(), 96 * 2);
  Gfx_RenderDrawListTo();
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the frame's pixels
  for (uint16_t v : px) h = (h ^ v) * 1099511628211ull;
  *frameHash = h;
  // The text module holds the address of a local font, so the slot is emptied before that font is
  // freed.
  Text_SetFont(1, nullptr);
  Gfx_FreeDrawList();
  Gfx_FreeFont(&font);
  Gfx_SetTextMode(0);
  return out;
}

TEST(TextFrame, Big5LineWithCodesAndBreakGivesTheExpectedFrame) {
  const uint32_t green565 = 0x016037E6u, white565 = 0x2965FFFFu;
  // The same colours in 5-5-5 form: green loses its lowest bit, turning 0x37E6 into 0x1BE6, and
  // the upper half stays.
  const uint32_t green555 = 0x01601BE6u, white555 = 0x29657FFFu;
  uint64_t hashes[2] = {};
  for (int is555 : {0, 1}) {
    const uint32_t g = is555 ? green555 : green565, w = is555 ? white555 : white565;
    // A letter advances 8 pixels and a double-byte character 16; the break returns to x 2 and adds
    // 16 to y. The third number counts glyphs within each half of the font, starting at 2 in the
    // order they were added.
    std::vector<Glyph> want = {
        {2, 4, 2, g, false}, {10, 4, 3, g, false}, {18, 4, 2, g, true},
        {2, 20, 3, g, true},  {18, 20, 4, w, false}, {26, 20, 5, w, false},
    };
    EXPECT_EQ(QueueLine(is555, &hashes[is555]), want) << is555;
  }
  // On a mismatch the actual hash is printed in hex, the same form as the constant.
  EXPECT_EQ(hashes[0], 0xc917dd0169735583ull) << std::hex << hashes[0];
  EXPECT_EQ(hashes[1], 0xdbf586d425c28d83ull) << std::hex << hashes[1];
}

}  // namespace
