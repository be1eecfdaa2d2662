// The tiled JPEG reader: pieces decode to the same pixels as the whole picture, are cut to the
// picture, and the reader's options change only its own output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "engine/image/image.h"

namespace {

// Encodes small synthetic pictures in memory, decodes each one whole as the reference, and
// compares pieces cut by the tiled reader with it pixel by pixel. The open file and the decode
// options are state held by the image library and not by the test, so a test opens a file before
// asking for pieces, and the fixture closes it and zeroes the options afterwards. Buffers are
// filled with a marker value where a write outside the piece has to show.
struct Picture {
  std::vector<std::uint8_t> file;
  std::int32_t w = 0, h = 0;
};

// A picture with edges in every block, written with 1x1 sampling so that a cropped row needs
// no neighbouring block to be exact.
Picture MakePicture(std::int32_t w, std::int32_t h) {
  // Pixels are 5-6-5 words. At x = 1, y = 2 the fields are red 5, green 2 * 3 + 1 = 7 and blue 1 ^
  // 2 = 3, so neighbouring pixels differ both across and down.
  std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      px[std::size_t(y) * w + x] = static_cast<std::uint16_t>(((x * 5) & 31) << 11 | ((y * 3 + x) & 63) << 5 | ((x ^ y) & 31));
  // Sampling is a global encoder setting, so it is put back to 0, 0 right after the encode to keep
  // it from reaching later pictures.
  Img_SetJpegSampling(1, 1);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(Img_EncodeJpeg(w, h, px.data(), &data, &size), 1);
  Img_SetJpegSampling(0, 0);
  // The encoder hands over a malloc'ed buffer that the caller owns; the bytes must be copied into
  // the vector before the free below.
  Picture p{std::vector<std::uint8_t>(data, data + size), w, h};
  std::free(data);
  return p;
}

std::vector<std::uint32_t> Whole(const Picture& p) {
  std::vector<std::uint32_t> out(std::size_t(p.w) * p.h);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(Img_GetJpegSize(p.file.data(), std::int32_t(p.file.size()), &w, &h), 1);
  // The pitch is counted in pixels, not bytes, and here equals the width the header reported,
  // which leaves no gap between rows.
  EXPECT_EQ(Img_DecodeJpeg(0, 0, out.data(), w, kJpegOutXrgb32), 1);
  return out;
}

class JpegTiles : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT as well, so an open file or a changed option cannot leak into the
  // next test.
  void TearDown() override {
    Img_CloseJpegTiles();
    Img_SetJpegOptions(0, 0, 0, 0, 0);
  }
};

TEST_F(JpegTiles, PiecesMatchTheWholePicture) {
  const Picture p = MakePicture(70, 45);
  const std::vector<std::uint32_t> whole = Whole(p);
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(Img_OpenJpegTiles(p.file.data(), std::int32_t(p.file.size()), &w, &h), 1);
  EXPECT_EQ(w, 70);
  EXPECT_EQ(h, 45);
  struct Case {
    const char* name;
    std::int32_t x, y, w, h;
  };
  // The picture is 70 x 45, so neither side is a multiple of the 8-pixel block. The piece at (60,
  // 40) of 10 x 5 ends exactly on the last column and row.
  const Case cases[] = {{"first block", 0, 0, 8, 8},      {"inside a block", 3, 5, 2, 2},
                        {"across blocks", 13, 9, 21, 17}, {"last rows and columns", 60, 40, 10, 5},
                        {"whole", 0, 0, 70, 45},           {"one column", 69, 0, 1, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three spare pixels per row separate the pitch from the width, so a decoder that mixed the
    // two up would put the second row in the wrong place.
    const std::int32_t pitch = c.w + 3;
    std::vector<std::uint32_t> piece(std::size_t(pitch) * c.h, 0xDEADBEEFu);
    ASSERT_EQ(Img_DecodeJpegTile(c.x, c.y, c.w, c.h, piece.data(), pitch, kJpegOutXrgb32), 1);
    for (std::int32_t y = 0; y < c.h; ++y) {
      for (std::int32_t x = 0; x < c.w; ++x)
        ASSERT_EQ(piece[std::size_t(y) * pitch + x], whole[std::size_t(c.y + y) * p.w + c.x + x]) << x << "," << y;
      // The first spare pixel of the row must still hold the fill value. For the 8-wide piece the
      // pitch is 11 and this is index 8 of the row.
      EXPECT_EQ(piece[std::size_t(y) * pitch + c.w], 0xDEADBEEFu) << "row " << y << " ran past the piece";
    }
  }
}

TEST_F(JpegTiles, APieceIsCutToThePictureAndOutsidePiecesAreRefused) {
  const Picture p = MakePicture(20, 12);
  const std::vector<std::uint32_t> whole = Whole(p);
  // The size outputs are optional: null pointers are accepted for both.
  ASSERT_EQ(Img_OpenJpegTiles(p.file.data(), std::int32_t(p.file.size()), nullptr, nullptr), 1);
  // 8 x 8 asked at (16, 8): 4 x 4 exist; the pitch need only hold what exists.
  std::vector<std::uint32_t> piece(4 * 8, 0xDEADBEEFu);
  ASSERT_EQ(Img_DecodeJpegTile(16, 8, 8, 8, piece.data(), 4, kJpegOutXrgb32), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(piece[y * 4 + x], whole[(8 + y) * 20 + 16 + x]);
  // Four rows at pitch 4 fill indices 0 to 15, so index 16 is the first pixel a fifth, nonexistent
  // row would overwrite.
  EXPECT_EQ(piece[16], 0xDEADBEEFu);
  // Columns run from 0 to 19 and rows from 0 to 11, so x = 20 here and y = 12 below are the first
  // positions with nothing left to cut to.
  EXPECT_EQ(Img_DecodeJpegTile(20, 0, 1, 1, piece.data(), 4, kJpegOutXrgb32), 0);
  EXPECT_EQ(Img_DecodeJpegTile(0, 12, 1, 1, piece.data(), 4, kJpegOutXrgb32), 0);
  EXPECT_EQ(Img_DecodeJpegTile(-1, 0, 1, 1, piece.data(), 4, kJpegOutXrgb32), 0);
  // All 8 columns exist at x = 0, so pitch 4 is too small here, although the same requested width
  // passed at x = 16 where only 4 columns remained.
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 8, 1, piece.data(), 4, kJpegOutXrgb32), 0) << "pitch below the width";
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 1, 1, nullptr, 4, kJpegOutXrgb32), 0);
  Img_CloseJpegTiles();
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 1, 1, piece.data(), 4, kJpegOutXrgb32), 0) << "nothing open";
}

TEST_F(JpegTiles, BrokenFilesAreRefusedAndABrokenBodyFailsOnlyThePiece) {
  Picture p = MakePicture(32, 32);
  std::vector<std::uint8_t> junk(100, 0x5A);
  EXPECT_EQ(Img_OpenJpegTiles(junk.data(), 100, nullptr, nullptr), 0);
  EXPECT_EQ(Img_OpenJpegTiles(nullptr, 100, nullptr, nullptr), 0);
  // The header reads; the body is cut short, which libjpeg pads: the piece still decodes.
  ASSERT_EQ(Img_OpenJpegTiles(p.file.data(), std::int32_t(p.file.size()) / 2, nullptr, nullptr), 1);
  std::vector<std::uint16_t> piece(32 * 32);
  EXPECT_EQ(Img_DecodeJpegTile(0, 24, 32, 8, piece.data(), 32, kJpegOut565), 1);
  // This piece lies above the one just decoded, so the reader has to serve rows in any order from
  // a single open.
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 8, 8, piece.data(), 32, kJpegOut565), 1);
}

TEST_F(JpegTiles, OptionsReachOnlyTheTiledReader) {
  const Picture p = MakePicture(40, 24);
  ASSERT_EQ(Img_OpenJpegTiles(p.file.data(), std::int32_t(p.file.size()), nullptr, nullptr), 1);
  // Sized for the whole picture and reused by all the decodes below. The loops read only the rows
  // and columns just requested, because the rest may hold pixels of an earlier piece.
  std::vector<std::uint32_t> piece(40 * 24);

  Img_SetJpegOptions(0, 0, 0, kJpegOptGrey, 0);
  ASSERT_EQ(Img_DecodeJpegTile(5, 3, 30, 20, piece.data(), 40, kJpegOutXrgb32), 1);
  bool anyColour = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const std::uint32_t v = piece[y * 40 + x];
      // Grey means the three channels are equal; red and green are each compared with blue.
      EXPECT_EQ((v >> 16) & 0xFF, v & 0xFF);
      EXPECT_EQ((v >> 8) & 0xFF, v & 0xFF);
    }
  // The whole-picture decoder keeps libjpeg's defaults: still in colour.
  for (std::uint32_t v : Whole(p)) anyColour |= ((v >> 16) & 0xFF) != (v & 0xFF);
  EXPECT_TRUE(anyColour);

  struct Case {
    const char* name;
    std::int32_t colours, dct, dither, flags;
    // Upper bound on distinct pixel values in the decoded piece, equal to the number of colours
    // asked for.
    std::size_t most;
  };
  const Case cases[] = {{"two-pass, 8 colours", 8, 0, 0, 0, 8},
                        {"one-pass, 12 colours, ordered", 12, 0, 3, kJpegOptOnePassQuant, 12},
                        {"one-pass, 8 colours, no dither", 8, 1, 2, kJpegOptOnePassQuant, 8},
                        {"fast preset asked to quantise", 27, 0, 0, kJpegOptFast, 27},
                        {"floating point, Floyd-Steinberg", 16, 3, 1, kJpegOptNoFancy, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file stays open from the top of the test, so each new set of options has to take effect
    // on the next piece without reopening.
    Img_SetJpegOptions(c.colours, c.dct, c.dither, c.flags, 0);
    ASSERT_EQ(Img_DecodeJpegTile(7, 9, 30, 15, piece.data(), 40, kJpegOutXrgb32), 1);
    std::set<std::uint32_t> seen;
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 30; ++x) seen.insert(piece[y * 40 + x]);
    EXPECT_LE(seen.size(), c.most);
    // The lower bound keeps a blank, single-colour piece from passing the limit above.
    EXPECT_GE(seen.size(), 2u);
  }
  // Options libjpeg refuses fail the piece, never the process: two-pass quantising needs at
  // least 8 colours.
  Img_SetJpegOptions(6, 0, 0, 0, 0);
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 40, 24, piece.data(), 40, kJpegOutXrgb32), 0);
  // Zero colours turns quantising off again. The decode that follows also shows that the refused
  // piece left the reader open and usable.
  Img_SetJpegOptions(0, 2, 0, 0, 0);
  EXPECT_EQ(Img_DecodeJpegTile(0, 0, 40, 24, piece.data(), 40, kJpegOutXrgb32), 1);
}

}  // namespace
