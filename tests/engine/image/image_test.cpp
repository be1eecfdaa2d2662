/*
 * Tests the image module's TGA, JPEG and resize functions against pictures built in memory, mostly
 * small enough for the expected pixels to be worked out by hand. Helpers make the file bytes, run
 * a decoder and hand back a vector that the tests compare, as 16-bit pixels for TGA and as several
 * layouts for JPEG. JPEG decoding takes two calls: Img_GetJpegSize prepares the picture and
 * Img_DecodeJpeg then writes its pixels. JPEG quality and sampling are settings that outlast a
 * call, so the fixture resets them around each JPEG test. Pixel buffers the module allocates go
 * back through Plat_Free, encoded JPEG data through std::free.
 */
#include "engine/image/image.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A TGA file: header, optional colour map (256 BGR entries), pixel bytes as given.
Bytes MakeTga(int type, int bits, int w, int h, bool topFirst, const Bytes& data, bool colourMap = false,
              int idLength = 0) {
  // Bytes not set here stay zero, including 3 to 7, where a TGA header describes its colour map.
  // The mapped cases therefore count on the decoder taking the map as 256 three-byte entries
  // without reading those fields.
  Bytes f(18, 0);
  f[0] = static_cast<std::uint8_t>(idLength);
  f[1] = colourMap ? 1 : 0;
  f[2] = static_cast<std::uint8_t>(type);
  // Sizes are stored low byte first in 16 bits, so 60000 (0xEA60) becomes 0x60, 0xEA.
  f[12] = static_cast<std::uint8_t>(w);
  f[13] = static_cast<std::uint8_t>(w >> 8);
  f[14] = static_cast<std::uint8_t>(h);
  f[15] = static_cast<std::uint8_t>(h >> 8);
  f[16] = static_cast<std::uint8_t>(bits);
  // Bit 0x20 of the descriptor marks the top row as stored first; with 0 the rows run from the
  // bottom up.
  f[17] = topFirst ? 0x20 : 0;
  for (int i = 0; i < idLength; ++i) f.push_back('i');
  if (colourMap)
    for (int i = 0; i < 256; ++i) {
      f.push_back(static_cast<std::uint8_t>(255 - i));  // blue
      f.push_back(static_cast<std::uint8_t>(i));        // green
      f.push_back(static_cast<std::uint8_t>(i / 2));    // red
    }
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// A null destination makes Img_DecodeTga allocate the pixels, which are copied out and released
// here. A refused file gives an empty vector, and ok lets a caller test for the refusal itself.
std::vector<std::uint16_t> Decode(const Bytes& f, int is555, int scale, bool* ok = nullptr) {
  int32_t w = 0, h = 0;
  std::uint16_t* p = Img_DecodeTga(f.data(), f.size(), nullptr, is555, scale, &w, &h);
  if (ok) *ok = p != nullptr;
  if (!p) return {};
  std::vector<std::uint16_t> out(p, p + std::size_t(w) * h);
  Plat_Free(p);
  return out;
}

// One blue-green-red pixel whose channels show the rounding bit: R 0x14, G 0x80, B 0x07.
const Bytes kPixA = {0x07, 0x80, 0x14};
// Red 0x14 is 2 after >> 3 and its bit 2 is set, so it rounds up to 3; blue 0x07 goes from 0 to 1
// in the same way. Green 0x80 gives 32 in six bits or 16 in five. So 3 << 11 | 32 << 5 | 1 is
// 0x1C01 and 3 << 10 | 16 << 5 | 1 is 0x0E01. The scaled value holds red 2, green 31 and blue 0.
constexpr std::uint16_t kA565 = 0x1C01, kA555 = 0x0E01, kA565Scaled = 0x13E0;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The expected pixels are listed top row first, whichever way the file stores its rows.
struct TgaCase {
  const char* name;
  Bytes file;
  int is555, scale;
  std::vector<std::uint16_t> expected;
};

TEST(TgaTest, DecodesEveryDepthOrientationAndRunLength) {
  const Bytes white = {0xFF, 0xFF, 0xFF}, black = {0, 0, 0}, red = {0, 0, 0xFF}, blue = {0xFF, 0, 0};
  // In an RLE packet the high bit selects repeat and the low seven bits hold the count less one:
  // 0x01 is two literal pixels, 0x82 one pixel three times, 0xFF one pixel 128 times. Rounding
  // must also stop at the channel's maximum, since white has the rounding bit set and still has to
  // give 31. Map entry 0x80 is blue 127, green 128, red 64; plain shifts make that 15, 32 and 8,
  // with blue's rounding bit ignored.
  const std::vector<TgaCase> cases = {
      {"24-bit bottom-up is returned top row first", MakeTga(2, 24, 2, 2, false, Cat({white, black, red, blue})), 0,
       0, {0xF800, 0x001F, 0xFFFF, 0x0000}},
      {"24-bit top-down", MakeTga(2, 24, 2, 2, true, Cat({white, black, red, blue})), 0, 0,
       {0xFFFF, 0x0000, 0xF800, 0x001F}},
      {"24-bit rounding bit, 565", MakeTga(2, 24, 1, 1, true, kPixA), 0, 0, {kA565}},
      {"24-bit rounding bit, 555", MakeTga(2, 24, 1, 1, true, kPixA), 1, 0, {kA555}},
      {"24-bit scaled", MakeTga(2, 24, 1, 1, true, kPixA), 0, 1, {kA565Scaled}},
      {"32-bit ignores the fourth byte", MakeTga(2, 32, 2, 1, true, Cat({kPixA, {0x55}, white, {0}})), 0, 0,
       {kA565, 0xFFFF}},
      {"16-bit 0x7FFF as 555", MakeTga(2, 16, 1, 1, true, {0xFF, 0x7F}), 1, 0, {0x7FFF}},
      {"16-bit 0x7FFF as 565", MakeTga(2, 16, 1, 1, true, {0xFF, 0x7F}), 0, 0, {0xFFDF}},
      {"8-bit grey ramp", MakeTga(3, 8, 2, 1, true, {0x00, 0xFF}), 0, 0, {0x0000, 0xFFFF}},
      {"8-bit colour map, plain shifts", MakeTga(1, 8, 2, 1, true, {0x00, 0x80}, true), 0, 0,
       {static_cast<std::uint16_t>(0 << 11 | 0 << 5 | 31), static_cast<std::uint16_t>(8 << 11 | 32 << 5 | 15)}},
      {"id field skipped", MakeTga(2, 24, 1, 1, true, kPixA, false, 5), 0, 0, {kA565}},
      {"RLE repeat packet 0x81 writes its pixel twice", MakeTga(10, 24, 2, 1, true, Cat({{0x81}, kPixA})), 0, 0,
       {kA565, kA565}},
      {"RLE literal then repeat, bottom-up", MakeTga(10, 24, 2, 2, false, Cat({{0x01}, white, black, {0x81}, red})),
       0, 0, {0xF800, 0xF800, 0xFFFF, 0x0000}},
      {"RLE repeat longer than the picture is cut", MakeTga(10, 16, 2, 1, true, {0xFF, 0xFF, 0x7F}), 1, 0,
       {0x7FFF, 0x7FFF}},
      {"RLE literal longer than the data gives what is there",
       MakeTga(10, 24, 3, 1, true, Cat({{0x02}, white})), 0, 0, {0xFFFF, 0, 0}},
      {"RLE 8-bit mapped", MakeTga(9, 8, 3, 1, true, {0x82, 0x00}, true), 0, 0, {31, 31, 31}},
      {"short file leaves the rest zero", MakeTga(2, 24, 2, 2, true, Cat({white, white, {0xFF}})), 0, 0,
       {0xFFFF, 0xFFFF, 0, 0}},
  };
  // Files whose pixel data runs out still count as decoded, so ok must be true for every row. In
  // the last case seven bytes give two whole pixels, and the lone third-pixel byte is dropped.
  for (const TgaCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    EXPECT_EQ(Decode(c.file, c.is555, c.scale, &ok), c.expected);
    EXPECT_TRUE(ok);
  }
}

TEST(TgaTest, RefusesHeadersThatDoNotFitTheFile) {
  // The whole file is 18 + 768 + 1 = 787 bytes. The 100 bytes used below hold the header and only
  // 82 bytes of the map.
  const Bytes mapped = MakeTga(1, 8, 1, 1, true, {0}, true);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"unsupported depth", MakeTga(2, 15, 1, 1, true, {0, 0})},
      {"zero width", MakeTga(2, 24, 0, 5, true, kPixA)},
      {"header only", Bytes(18, 0)},
      {"shorter than a header", Bytes(10, 0)},
      {"id field past the end", MakeTga(2, 24, 1, 1, true, {}, false, 0)},
      {"huge picture from a tiny file", MakeTga(10, 32, 60000, 60000, true, {0xFF, 1, 2, 3, 4})},
      {"colour map cut short", Bytes(mapped.begin(), mapped.begin() + 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as true so that the check passes only if Decode has really reported a refusal.
    bool ok = true;
    Decode(c.file, 0, 0, &ok);
    EXPECT_FALSE(ok);
  }
}

TEST(TgaTest, FilesRoundTripThroughTheWriterAndReaders) {
  qvtest::TempDir dir;
  const std::vector<std::uint16_t> frame = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0x8410};
  const std::string path = (dir.path() / "shot.tga").string();
  ASSERT_EQ(Img_WriteTga(path.c_str(), 3, 2, frame.data()), 1);
  int32_t w = 0, h = 0;
  ASSERT_EQ(Img_ReadTgaHeader(path.c_str(), &w, &h), 1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Img_GetLastTgaHeader reports the header kept from the latest read, so these checks must follow
  // Img_ReadTgaHeader. Type 2 is uncompressed true colour, and descriptor 0 means the writer
  // stores the bottom row first.
  EXPECT_EQ(Img_GetLastTgaHeader().imageType, 2);
  EXPECT_EQ(Img_GetLastTgaHeader().descriptor, 0);
  std::uint16_t* p = Img_LoadTgaFromFile(path.c_str(), nullptr, 0, 0);
  ASSERT_NE(p, nullptr);
  // The writer leaves the low three bits of red and blue clear, so the rounding bit of the
  // reader never fires and the 565 pixels come back as they were.
  EXPECT_EQ(std::vector<std::uint16_t>(p, p + 6), frame);
  Plat_Free(p);
  // The filler value occurs nowhere in the frame, so a pixel the loader failed to write would
  // show. When given a buffer, the loader must return that same pointer rather than a new
  // allocation.
  std::vector<std::uint16_t> mine(6, 0x1234);
  EXPECT_EQ(Img_LoadTga(path.c_str(), mine.data(), 0, 0), mine.data());
  EXPECT_EQ(mine, frame);
  EXPECT_EQ(Img_LoadTga((dir.path() / "missing.tga").string().c_str(), nullptr, 0, 0), nullptr);
  EXPECT_EQ(Img_ReadTgaHeader((dir.path() / "missing.tga").string().c_str(), &w, &h), 0);
}

// ---- JPEG ----

std::vector<std::uint16_t> TestFrame(int w, int h) {
  // Red ramps from 0 to 31 across, green from 0 to 63 down and blue from 0 to 31 along the
  // diagonal, giving smooth content that JPEG keeps well. Both sizes must be at least 2, because w
  // - 1 and h - 1 are divisors.
  std::vector<std::uint16_t> f(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = (x * 31) / (w - 1), g = (y * 63) / (h - 1), b = ((x + y) * 31) / (w + h - 2);
      f[std::size_t(y) * w + x] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
    }
  return f;
}

// A file that can't be opened gives an empty vector.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Decodes to 32-bit pixels; empty on failure.
std::vector<std::uint32_t> DecodeJpeg(const Bytes& data, int32_t* w, int32_t* h) {
  // The size call must come first: Img_DecodeJpeg is given no file data and works on the picture
  // prepared here. The pitch passed to it is counted in pixels, not bytes.
  if (Img_GetJpegSize(data.data(), std::int32_t(data.size()), w, h) != 1) return {};
  std::vector<std::uint32_t> out(std::size_t(*w) * *h);
  if (Img_DecodeJpeg(0, 0, out.data(), *w, kJpegOutXrgb32) != 1) return {};
  return out;
}

// Peak signal-to-noise ratio in decibels over all three channels; got must hold at least as many
// pixels as frame. A mean squared error of about 20.6, or some 4.5 levels per channel, gives 35
// dB.
double Psnr(const std::vector<std::uint16_t>& frame, const std::vector<std::uint32_t>& got) {
  double sum = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::uint32_t p = frame[i];
    // The reference repeats the widening the encoder applies: red and blue through Img_Expand5,
    // green by a plain shift that tops out at 252. Blue passes the whole pixel, so it relies on
    // Img_Expand5 using only the low five bits.
    const int ref[3] = {Img_Expand5(p >> 11), int(((p >> 5) & 0x3F) << 2), Img_Expand5(p)};
    const int out[3] = {int(got[i] >> 16 & 0xFF), int(got[i] >> 8 & 0xFF), int(got[i] & 0xFF)};
    for (int k = 0; k < 3; ++k) sum += double(ref[k] - out[k]) * (ref[k] - out[k]);
  }
  const double mse = sum / (frame.size() * 3.0);
  // Identical pictures would divide by zero, so they get a fixed high score.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class JpegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Img_SetJpegQuality(75);
    Img_SetJpegSampling(0, 0);
  }
  // The reset runs after a failed assertion too, so one test's quality or sampling can't reach the
  // next.
  void TearDown() override { SetUp(); }
};

TEST_F(JpegTest, WrittenFrameReadsBackAbove35Db) {
  qvtest::TempDir dir;
  const std::vector<std::uint16_t> frame = TestFrame(160, 120);
  const std::string path = (dir.path() / "QRVO0001.JPG").string();
  Img_SetJpegQuality(92);
  ASSERT_EQ(Img_WriteJpeg(path.c_str(), 160, 120, frame.data()), 1);
  int32_t w = 0, h = 0;
  const std::vector<std::uint32_t> got = DecodeJpeg(ReadFile(path), &w, &h);
  ASSERT_EQ(w, 160);
  ASSERT_EQ(h, 120);
  ASSERT_EQ(got.size(), frame.size());
  EXPECT_GE(Psnr(frame, got), 35.0);
}

TEST_F(JpegTest, WhiteFeedsTheCompressorFullRedAndBlueAndShiftedGreen) {
  EXPECT_EQ(Img_Expand5(31), 255);
  // 3 * 255 / 31 is 24.7, rounded to 25. Repeating the high bits instead (3 << 3 | 3 >> 2) would
  // give 24.
  EXPECT_EQ(Img_Expand5(3), 25);
  EXPECT_EQ(Img_Expand5(0), 0);
  const std::vector<std::uint16_t> white(16 * 16, 0xFFFF);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  Img_SetJpegQuality(100);
  ASSERT_EQ(Img_EncodeJpeg(16, 16, white.data(), &data, &size), 1);
  const Bytes file(data, data + size);
  std::free(data);
  int32_t w = 0, h = 0;
  const std::vector<std::uint32_t> got = DecodeJpeg(file, &w, &h);
  ASSERT_EQ(got.size(), white.size());
  EXPECT_NEAR(int(got[0] >> 16 & 0xFF), 255, 1);
  // Green 63 is only shifted left by two, giving 252, so white comes back slightly short of full
  // green.
  EXPECT_NEAR(int(got[0] >> 8 & 0xFF), 252, 1);
  EXPECT_NEAR(int(got[0] & 0xFF), 255, 1);
}

TEST_F(JpegTest, OutputFormatsAndPitch) {
  const std::vector<std::uint16_t> frame(8 * 8, 0xF800);  // red
  unsigned char* data = nullptr;
  unsigned long size = 0;
  Img_SetJpegQuality(100);
  ASSERT_EQ(Img_EncodeJpeg(8, 8, frame.data(), &data, &size), 1);
  const Bytes file(data, data + size);
  std::free(data);
  const struct {
    int format;
    int redShift;  // where the 5-bit red sits
  } cases[] = {{kJpegOut565, 11}, {kJpegOut555, 10}, {kJpegOut565Rounded, 11}, {kJpegOut555Rounded, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    int32_t w = 0, h = 0;
    ASSERT_EQ(Img_GetJpegSize(file.data(), std::int32_t(file.size()), &w, &h), 1);
    std::vector<std::uint16_t> out(std::size_t(12) * h, 0xABCD);  // pitch 12 leaves 4 per row
    ASSERT_EQ(Img_DecodeJpeg(0, 0, out.data(), 12, c.format), 1);
    EXPECT_EQ((out[0] >> c.redShift) & 31, 31);
    // Index 11 is the last padding pixel of the first row and must keep its filler; index 12 * 7 +
    // 7 is the last picture pixel of the last row, which shows that the pitch is honoured.
    EXPECT_EQ(out[11], 0xABCD);
    EXPECT_EQ((out[12 * 7 + 7] >> c.redShift) & 31, 31);
    EXPECT_EQ(out[12 * 7 + 7] & 0x1F, 0);
  }
  int32_t w = 0, h = 0;
  ASSERT_EQ(Img_GetJpegSize(file.data(), std::int32_t(file.size()), &w, &h), 1);
  std::vector<std::uint8_t> bgr(std::size_t(8) * 8 * 3);
  ASSERT_EQ(Img_DecodeJpeg(0, 0, bgr.data(), 8, kJpegOutBgr24), 1);
  EXPECT_LE(bgr[0], 2);
  EXPECT_GE(bgr[2], 250);
}

// An 8 x 8 greyscale JPEG of one grey value.
Bytes GreyJpeg(std::uint8_t grey) {
  // Encodes with libjpeg directly, giving a one-component file. At quality 100 the quantiser steps
  // are 1, so a flat block comes back exactly and the test can compare for equality.
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &data, &size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  // The input colour space must be set before this call, which derives the file's components from
  // it. The quality comes after, as the defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(8, grey);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // The buffer pointer and size are final only after jpeg_finish_compress. Destroying the
  // compressor leaves the buffer to the caller, hence the free.
  Bytes out(data, data + size);
  std::free(data);
  return out;
}

// A one-component picture is read as grey (g, g, g) in every output format.
TEST_F(JpegTest, GreyscalePicturesConvertToEveryFormat) {
  const std::uint32_t g = 0xC4;  // bit 2 set, bit 3 clear: the rounded forms round up to 0xCC
  const Bytes file = GreyJpeg(static_cast<std::uint8_t>(g));
  const struct {
    int format;
    std::uint16_t pixel;
  } cases[] = {
      {kJpegOut565, static_cast<std::uint16_t>((g >> 2) << 5 | (g >> 3) << 11 | g >> 3)},
      {kJpegOut555, static_cast<std::uint16_t>((g >> 3) * 0x421)},
      {kJpegOut565Rounded, static_cast<std::uint16_t>(25 << 11 | (g >> 2) << 5 | 25)},
      {kJpegOut555Rounded, static_cast<std::uint16_t>(25 << 10 | 25 << 5 | 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    int32_t w = 0, h = 0;
    ASSERT_EQ(Img_GetJpegSize(file.data(), std::int32_t(file.size()), &w, &h), 1);
    ASSERT_EQ(w, 8);
    std::vector<std::uint16_t> out(std::size_t(8) * 8);
    ASSERT_EQ(Img_DecodeJpeg(0, 0, out.data(), 8, c.format), 1);
    EXPECT_EQ(out[0], c.pixel);
    EXPECT_EQ(out[63], c.pixel);
  }
  int32_t w = 0, h = 0;
  ASSERT_EQ(Img_GetJpegSize(file.data(), std::int32_t(file.size()), &w, &h), 1);
  std::vector<std::uint8_t> bgr(std::size_t(8) * 8 * 3);
  ASSERT_EQ(Img_DecodeJpeg(0, 0, bgr.data(), 8, kJpegOutBgr24), 1);
  EXPECT_EQ(bgr[0], g);
  EXPECT_EQ(bgr[1], g);
  EXPECT_EQ(bgr[2], g);
  const std::vector<std::uint32_t> xrgb = DecodeJpeg(file, &w, &h);
  ASSERT_EQ(xrgb.size(), 64u);
  // Index 9 is the second pixel of the second row. The unused top byte must be 0xFF, and the
  // multiplication repeats the grey in the other three.
  EXPECT_EQ(xrgb[9], 0xFF000000u | g * 0x10101u);
}

TEST_F(JpegTest, CommentAndApp12SegmentsAreSkipped) {
  const std::vector<std::uint16_t> frame = TestFrame(16, 16);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(Img_EncodeJpeg(16, 16, frame.data(), &data, &size), 1);
  Bytes file(data, data + size);
  std::free(data);
  // A comment segment (0xFFFE) and an APP12 segment (0xFFEC). Each length counts its own two
  // bytes: 5 covers "abc" and 4 covers two data bytes. They go in after the two-byte start marker,
  // which has to remain first.
  const Bytes segments = {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c', 0xFF, 0xEC, 0x00, 0x04, 0x01, 0x02};
  file.insert(file.begin() + 2, segments.begin(), segments.end());
  int32_t w = 0, h = 0;
  EXPECT_EQ(DecodeJpeg(file, &w, &h).size(), 256u);
}

TEST_F(JpegTest, BadDataFailsWithoutLeavingADecoder) {
  int32_t w = 0, h = 0;
  const Bytes junk(100, 0x42);
  EXPECT_EQ(Img_GetJpegSize(junk.data(), std::int32_t(junk.size()), &w, &h), 0);
  std::uint16_t out[4];
  EXPECT_EQ(Img_DecodeJpeg(0, 0, out, 2, kJpegOut565), 0);  // nothing prepared
  EXPECT_EQ(Img_GetJpegSize(nullptr, 10, &w, &h), 0);
  // A cut picture: the header reads, the scan ends early and libjpeg fills the rest.
  const std::vector<std::uint16_t> frame = TestFrame(160, 120);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(Img_EncodeJpeg(160, 120, frame.data(), &data, &size), 1);
  const Bytes cut(data, data + size * 3 / 4);
  std::free(data);
  std::vector<std::uint32_t> pixels(160 * 120);
  ASSERT_EQ(Img_GetJpegSize(cut.data(), std::int32_t(cut.size()), &w, &h), 1);
  EXPECT_EQ(Img_DecodeJpeg(0, 0, pixels.data(), 160, kJpegOutXrgb32), 1);
  // Unusable sampling factors are a libjpeg error, reported as a failure.
  Img_SetJpegSampling(9, 9);
  EXPECT_EQ(Img_EncodeJpeg(32, 32, frame.data(), &data, &size), 0);
  // The pointer still held the buffer freed above, so this checks that a failed encode clears it
  // and leaves nothing for the caller to free. The encode that follows shows that the failure
  // doesn't block later ones.
  EXPECT_EQ(data, nullptr);
  Img_SetJpegSampling(1, 1);
  EXPECT_EQ(Img_EncodeJpeg(32, 32, frame.data(), &data, &size), 1);
  std::free(data);
}

TEST_F(JpegTest, WriterFailsOnAnUnwritablePath) {
  const std::vector<std::uint16_t> frame(4, 0);
  EXPECT_EQ(Img_WriteJpeg("/nonexistent-dir/x/y.jpg", 2, 2, frame.data()), 0);
}

// ---- resize ----

TEST(ResizeTest, EqualSizesCopy) {
  const std::vector<std::uint16_t> src = {1, 2, 3, 4, 5, 6};
  // A null target asks the function to allocate the result and store it there; a non-null one, as
  // in the next test, is written in place and returned.
  void* target = nullptr;
  ASSERT_NE(Img_ResizePixels(3, 2, src.data(), 3, 2, &target, kResize565), nullptr);
  EXPECT_EQ(std::memcmp(target, src.data(), 12), 0);
  Plat_Free(target);
}

TEST(ResizeTest, BilinearValuesAndChannelOrder) {
  // Red 0 and 31 side by side: the middle of three is 15 (15.5 truncated).
  const std::vector<std::uint16_t> src = {0x0000, 0xF800};
  std::vector<std::uint16_t> out(3);
  void* target = out.data();
  ASSERT_EQ(Img_ResizePixels(2, 1, src.data(), 3, 1, &target, kResize565), out.data());
  EXPECT_EQ(out, (std::vector<std::uint16_t>{0x0000, 15 << 11, 0xF800}));
  // 555: green 0 and 31.
  const std::vector<std::uint16_t> g555 = {0x0000, 0x03E0};
  ASSERT_EQ(Img_ResizePixels(2, 1, g555.data(), 3, 1, &target, kResize555), out.data());
  EXPECT_EQ(out[1], 15 << 5);
  // Three bytes per pixel come out with their byte order reversed.
  const std::vector<std::uint8_t> rgb = {10, 20, 30, 10, 20, 30};
  std::vector<std::uint8_t> o3(9);
  void* t3 = o3.data();
  ASSERT_EQ(Img_ResizePixels(2, 1, rgb.data(), 3, 1, &t3, kResize24), o3.data());
  EXPECT_EQ(o3, (std::vector<std::uint8_t>{30, 20, 10, 30, 20, 10, 30, 20, 10}));
}

TEST(ResizeTest, OnePixelAxesStayInsideTheSource) {
  const struct {
    const char* name;
    int sw, sh, w, h;
  } cases[] = {
      {"1x1 target", 4, 4, 1, 1}, {"1-row source", 4, 1, 2, 3}, {"1-column source", 1, 4, 3, 2},
      {"1x1 source", 1, 1, 3, 3}, {"1-row target", 5, 5, 7, 1}, {"portrait", 640, 480, 50, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly sized source: ASan catches any read past it.
    std::vector<std::uint16_t> src(std::size_t(c.sw) * c.sh, 0xFFFF);
    void* target = nullptr;
    ASSERT_NE(Img_ResizePixels(c.sw, c.sh, src.data(), c.w, c.h, &target, kResize565), nullptr);
    const auto* t = static_cast<const std::uint16_t*>(target);
    for (int i = 0; i < c.w * c.h; ++i) ASSERT_EQ(t[i], 0xFFFF) << i;
    Plat_Free(target);
  }
  // A zero source width, a zero target width and a null source must each be refused with null.
  void* target = nullptr;
  const std::uint16_t one = 0;
  EXPECT_EQ(Img_ResizePixels(0, 1, &one, 1, 1, &target, kResize565), nullptr);
  EXPECT_EQ(Img_ResizePixels(1, 1, &one, 0, 1, &target, kResize565), nullptr);
  EXPECT_EQ(Img_ResizePixels(1, 1, nullptr, 1, 1, &target, kResize565), nullptr);
}

}  // namespace
