/*
 * Builds small fonts in memory, writes them as font files, loads them back and checks what drawing
 * text puts into the draw list, so no pixels have to be compared. A font is made of two files, one
 * for double-byte pairs and one for single bytes. SetUp prepares the draw list and the text mode,
 * which are global, and TearDown undoes them along with the fonts. A load without a caller's
 * record takes one of two default slots, which is why those have to be freed between tests.
 */
#include "engine/resource/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "tests/support/test_env.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/pak/pak_tool.h"

namespace {

constexpr uint32_t kLead = 0xA4, kTrail = 0x40;  // a Big5 pair

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    Gfx_SetDrawListScreenSize(640, 480);
    Gfx_SetTextMode(0);
    dbl_ = fontwriter::EmptyFont(16, 16, false);
    sgl_ = fontwriter::EmptyFont(16, 16, true);
    fontwriter::AddGlyph(&dbl_, (kLead << 8) | kTrail, std::vector<uint8_t>(256, 15));
    glyphA_ = fontwriter::AddGlyph(&sgl_, 'A', std::vector<uint8_t>(256, 9));
    // Widths are the gap before the glyph, its own width and the gap after it: 'A' is drawn 1
    // pixel in and advances 1 + 6 + 2 = 9.
    sgl_.widths['A'] = {1, 6, 2};
    sgl_.widths[' '] = {0, 4, 0};
    // The bytes 0x80 and kLead get single glyphs too, for the tests where they stand alone instead
    // of opening a pair.
    fontwriter::AddGlyph(&sgl_, 0x80, std::vector<uint8_t>(256, 3));
    fontwriter::AddGlyph(&sgl_, kLead, std::vector<uint8_t>(256, 3));
  }
  void TearDown() override {
    Gfx_FreeDefaultFonts();
    Gfx_FreeFont(&own_);
    Gfx_FreeDrawList();
    Gfx_SetTextMode(0);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_.path() / name).string();
    EXPECT_TRUE(fontwriter::WriteFile(path, bytes));
    return path;
  }
  // Both files are encoded again on each call, so a change to sgl_ or dbl_ has to be made before
  // it. With no record given, the loader picks a default slot.
  BitmapFont* Load(BitmapFont* record = nullptr) {
    return Gfx_LoadFont(record, Write("D.FNT", fontwriter::EncodeFont(dbl_)).c_str(),
                        Write("S.FNT", fontwriter::EncodeFont(sgl_)).c_str());
  }
  static std::vector<const DrawListEntry*> Queued(int plane) {
    std::vector<const DrawListEntry*> out;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e; e = e->next) out.push_back(e);
    return out;
  }
  // A failed load answers the pointer value -1, so a check against null would miss it.
  static BitmapFont* Failed() { return reinterpret_cast<BitmapFont*>(intptr_t(-1)); }

  qvtest::TempDir dir_;
  fontwriter::FontSpec dbl_, sgl_;
  uint16_t glyphA_ = 0;
  BitmapFont own_;
};

TEST_F(FontTest, TwoDefaultSlotsThenRefusal) {
  BitmapFont* a = Load();
  BitmapFont* b = Load();
  ASSERT_NE(a, Failed());
  ASSERT_NE(b, Failed());
  EXPECT_NE(a, b);
  EXPECT_EQ(Load(), Failed());
  EXPECT_EQ(a->doubleAdvance, 16);
  EXPECT_EQ(a->singleAdvance, 8);
  EXPECT_EQ(Load(&own_), &own_);
  EXPECT_EQ(Load(&own_), &own_);  // a given record is loaded over
}

TEST_F(FontTest, ReloadingADefaultRecordKeepsItsSlotTaken) {
  BitmapFont* a = Load();
  BitmapFont* b = Load();
  ASSERT_NE(a, Failed());
  ASSERT_NE(b, Failed());
  // Reloading must not release the slot the record already holds; the refusal on the next line
  // shows that both are still taken.
  EXPECT_EQ(Load(a), a);  // the text layer reloads its fonts this way
  EXPECT_EQ(Load(), Failed());
}

TEST_F(FontTest, FreeingTheShapeBankFreesTheDefaultFonts) {
  ASSERT_NE(Load(), Failed());
  ASSERT_NE(Load(), Failed());
  // Both slots are taken at this point, so the load after it succeeds only if freeing the bank
  // released them.
  Shape_FreeBank();
  BitmapFont* again = Load();
  ASSERT_NE(again, Failed());
  EXPECT_NE(again->doubleBlock, nullptr);
}

TEST_F(FontTest, BrokenFilesAreRefused) {
  std::vector<uint8_t> good = fontwriter::EncodeFont(sgl_);
  // Overwrites four bytes at the given offset, lowest byte first, in a fresh copy of the good
  // file, so each patched case differs from it in one field.
  auto with = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"magic", with(0, 0x58585858)},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"table past end", with(72, uint32_t(good.size()))},
      {"data past end", with(76, 0xFFFFFFF0u)},
      {"zero height", with(68, 0)},
      {"width beyond rows", with(64, 1000)},
      {"width table past end", with(44, uint32_t(good.size() - 8))},
  };
  std::string dbl = Write("D.FNT", fontwriter::EncodeFont(dbl_));
  for (const Case& c : cases) {
    EXPECT_EQ(Gfx_LoadFont(&own_, dbl.c_str(), Write("S.FNT", c.bytes).c_str()), Failed()) << c.what;
    EXPECT_EQ(Gfx_LoadFont(&own_, Write("X.FNT", c.bytes).c_str(), dbl.c_str()), Failed()) << c.what;
  }
  EXPECT_EQ(Gfx_LoadFont(&own_, (dir_.str() + "/none.FNT").c_str(), dbl.c_str()), Failed());
}

TEST_F(FontTest, AdvancesBlanksPairsAndTheTrailingLeadByte) {
  BitmapFont* f = Load();
  ASSERT_NE(f, Failed());
  // 'A' with widths: 1 + (6 + 2) + 1 extra; blank 4 + 1; tab 8 + 1; pair 16 + 2; the lone
  // lead byte at the end is a single-byte character: 8 + 1.
  const char text[] = {'A', ' ', '\t', char(kLead), char(kTrail), char(kLead), 0};
  int32_t end = Gfx_DrawText(f, 0, 100, 50, text, 7, 0xFFFF, 1, 0, 0, 639, 479);
  EXPECT_EQ(end, 100 + 10 + 5 + 9 + 18 + 9);
  std::vector<const DrawListEntry*> q = Queued(7);
  ASSERT_EQ(q.size(), 3u);  // blanks and tabs queue nothing
  EXPECT_EQ(q[0]->aux, glyphA_);
  EXPECT_EQ(q[0]->x, 101);
  EXPECT_EQ(q[1]->aux, 2u);
  EXPECT_EQ(q[1]->shape, reinterpret_cast<const ShapeImage*>(&f->doubleBlock->head));
  EXPECT_EQ(q[2]->shape, reinterpret_cast<const ShapeImage*>(&f->singleBlock->head));
  EXPECT_TRUE(q[0]->flags & kDrawGlyphAA);

  Gfx_ResetDrawList();
  // Fixed width ignores the width table: 'A' advances 8 instead of 9.
  Gfx_SetFixedWidthText(1);
  EXPECT_EQ(Gfx_DrawText(f, 0, 0, 0, "AA", 7, 0, 2, 0, 0, 639, 479), 20);  // (8 + 2) x 2
  // A single byte takes half the cell, so a cell of 12 gives an advance of 6.
  Gfx_SetFontCellWidth(f, 12);
  EXPECT_EQ(Gfx_DrawText(f, 0, 0, 0, "A", 7, 0, 0, 0, 0, 639, 479), 6);
}

// A font file on disk is drawn from a view of the file, which stays as it is (the widths the
// loader adjusts are its own copy); the same font in an archive is read whole and draws alike.
TEST_F(FontTest, FontsOnDiskAreViewedAndFontsInArchivesReadWhole) {
  const std::vector<uint8_t> single = fontwriter::EncodeFont(sgl_);
  const std::vector<uint8_t> pair = fontwriter::EncodeFont(dbl_);
  const char text[] = {'A', ' ', char(kLead), char(kTrail), 'A', 0};
  BitmapFont* disk = Load();
  ASSERT_NE(disk, Failed());
  EXPECT_NE(disk->singleBlock->view, nullptr);
  EXPECT_NE(disk->doubleBlock->view, nullptr);
  EXPECT_TRUE(disk->singleBlock->file.empty());
  EXPECT_EQ(std::vector<uint8_t>(disk->singleBlock->bytes, disk->singleBlock->bytes + single.size()), single);
  // With one extra pixel per byte the line ends at 10 + 10 + 5 + 18 + 10 = 53.
  const int32_t diskEnd = Gfx_DrawText(disk, 0, 10, 20, text, 7, 0xFFFF, 1, 0, 0, 639, 479);
  const std::vector<const DrawListEntry*> fromDisk = Queued(7);

  const std::string pak = (dir_.path() / "fonts.pak").string();
  ASSERT_EQ(paktool::BuildArchive(pak,
                                  {{"FONT\\D.FNT", std::string(pair.begin(), pair.end()), false},
                                   {"FONT\\S.FNT", std::string(single.begin(), single.end()), false}},
                                  {}),
            "");
  ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
  BitmapFont* packed = Gfx_LoadFont(&own_, "@:\\FONT\\D.FNT", "@:\\FONT\\S.FNT");
  // The archive is closed before the font is drawn, which works because the font was read whole
  // and keeps its own bytes.
  Pak_CloseAllArchives();
  ASSERT_EQ(packed, &own_);
  EXPECT_EQ(own_.singleBlock->view, nullptr);
  EXPECT_EQ(own_.singleBlock->file.size(), single.size());
  Gfx_ResetDrawList();
  EXPECT_EQ(Gfx_DrawText(&own_, 0, 10, 20, text, 7, 0xFFFF, 1, 0, 0, 639, 479), diskEnd);
  const std::vector<const DrawListEntry*> fromArchive = Queued(7);
  ASSERT_EQ(fromArchive.size(), fromDisk.size());
  ASSERT_EQ(fromArchive.size(), 3u);
  for (std::size_t i = 0; i < fromDisk.size(); ++i) {
    EXPECT_EQ(fromArchive[i]->x, fromDisk[i]->x) << i;
    EXPECT_EQ(fromArchive[i]->aux, fromDisk[i]->aux) << i;
  }
}

TEST_F(FontTest, Byte0x80IsSingleUnlessShiftJis) {
  BitmapFont* f = Load();
  ASSERT_NE(f, Failed());
  const char text[] = {char(0x80), 'A', 0};
  EXPECT_EQ(Gfx_DrawText(f, 0, 0, 0, text, 3, 0, 0, 0, 0, 639, 479), 17);  // two single bytes: 8, 1 + 8
  Gfx_SetTextMode(3);  // fixed width, Shift-JIS singles: 0x80 starts a pair
  // The two bytes now form one pair with the double advance of 16. The earlier entries are still
  // queued, so the new one is at the back.
  EXPECT_EQ(Gfx_DrawText(f, 0, 0, 0, text, 3, 0, 0, 0, 0, 639, 479), 16);
  EXPECT_EQ(Queued(3).back()->shape, reinterpret_cast<const ShapeImage*>(&f->doubleBlock->head));
  Gfx_SetTextSingleByte(1);
  EXPECT_TRUE(Gfx_GetTextFlags() & kTextSingleOnly);
}

TEST_F(FontTest, ShadowIsQueuedFirstWithTheHighColour) {
  BitmapFont* f = Load();
  ASSERT_NE(f, Failed());
  Gfx_DrawText(f, kDrawFlag80000 | kDrawZoom, 10, 20, "A", 4, 0x12345678u, 0, 0, 0, 639, 479);
  std::vector<const DrawListEntry*> q = Queued(4);
  ASSERT_EQ(q.size(), 2u);
  // The shadow sits one pixel right of and below the text: the glyph is at x = 10 + 1 = 11, the
  // shadow at 12.
  EXPECT_EQ(q[0]->x, 12);  // A = 1, then +1
  EXPECT_EQ(q[0]->y, 21);
  EXPECT_TRUE(q[0]->flags & kDrawFlag80000);
  EXPECT_FALSE(q[1]->flags & kDrawFlag80000);
  EXPECT_FALSE(q[1]->flags & kDrawZoom);  // only own clip and shadow are kept
  EXPECT_EQ(q[1]->x, 11);
}

TEST_F(FontTest, GlyphNumbersOutsideTheFontDrawTheMissingGlyph) {
  // A glyph number this large does not make the load fail; drawing falls back to glyph 0. The
  // table is changed before Load, which encodes it.
  sgl_.table['B'] = 60000;
  BitmapFont* f = Load();
  ASSERT_NE(f, Failed());
  Gfx_DrawText(f, 0, 0, 0, "B", 2, 0, 0, 0, 0, 639, 479);
  std::vector<const DrawListEntry*> q = Queued(2);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0]->aux, 0u);
}

// Half the divisor is added first, the sum is cut to its low byte and then divided, and the second
// argument is added last. For 255 and 8, 259 becomes 3 and 3 / 8 = 0; for -1 and 64, 31 / 64 = 0,
// which leaves 1.
TEST(FontMath, AddDivRoundsWithinTheLowByte) {
  EXPECT_EQ(Gfx_AddDiv4(5, 10), 10 + 7 / 4);
  EXPECT_EQ(Gfx_AddDiv8(255, 0), (255 + 4) % 256 / 8);
  EXPECT_EQ(Gfx_AddDiv64(-1, 1), 1 + ((-1 + 32) & 255) / 64);
  // 0x81 opens a pair and 0xA0 does not; 0x7F is a gap in the range of trail bytes.
  EXPECT_EQ(Gfx_IsSjisPair(0x81, 0x40), 1);
  EXPECT_EQ(Gfx_IsSjisPair(0xA0, 0x40), 0);
  EXPECT_EQ(Gfx_IsSjisPair(0x81, 0x7F), 0);
}

}  // namespace
