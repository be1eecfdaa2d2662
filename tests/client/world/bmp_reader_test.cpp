// The BMP reader: every depth, both pixel formats, the scaled channels, the row order and
// padding, and refused files (truncated, top-down, too wide, compressed, a small destination).

#include "client/world/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

// Builds a small picture file in memory, by default one 24-bit uncompressed pixel. Nothing here
// checks that the pixel bytes or the palette agree with the header fields, so a test can spoil one
// field and keep the rest.
struct Bmp {
  std::int32_t width = 1, height = 1;
  std::uint16_t bits = 24, planes = 1;
  std::uint32_t compression = 0;
  std::vector<std::uint8_t> palette;  // 1024 bytes for 4 and 8 bits
  std::vector<std::uint8_t> pixels;   // the rows as stored (bottom-up, padded)
  // The sizes and the data offset are computed from the palette and pixels as they are now, so a
  // test may resize either first. The headers are copied as raw bytes and must therefore have the
  // on-disk layout.
  std::vector<std::uint8_t> Bytes() const {
    BmpFileHeader f{};
    BmpInfoHeader i{};
    // 19778 is 0x4D42, stored low byte first as the letters "BM".
    f.type = 19778;
    f.dataOffset = static_cast<std::uint32_t>(sizeof f + sizeof i + palette.size());
    f.fileSize = f.dataOffset + static_cast<std::uint32_t>(pixels.size());
    i.headerSize = 40;
    i.width = width;
    i.height = height;
    i.planes = planes;
    i.bitsPerPixel = bits;
    i.compression = compression;
    std::vector<std::uint8_t> out(sizeof f + sizeof i);
    std::memcpy(out.data(), &f, sizeof f);
    std::memcpy(out.data() + sizeof f, &i, sizeof i);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// Decodes into a buffer sized for the picture. Sides below 1 count as 1, because a negative height
// cast to size_t would ask for a huge buffer. The 0xDEAD fill is renewed on each call, so a pixel
// the reader skipped cannot pass for one left by an earlier decode.
bool Decode(const Bmp& b, std::vector<std::uint16_t>& out, bool f555 = false, bool scaled = false) {
  const std::vector<std::uint8_t> bytes = b.Bytes();
  out.assign(static_cast<std::size_t>(std::max(1, b.width)) * static_cast<std::size_t>(std::max(1, b.height)), 0xDEAD);
  std::int32_t w = 0, h = 0;
  return World_DecodeBmp16(bytes.data(), bytes.size(), out.data(), out.size(), f555, scaled, &w, &h);
}

TEST(BmpReader, WhiteAndChannelConversions) {
  Bmp b;
  // One pixel takes 3 bytes, and the fourth pads the row to a multiple of 4.
  b.pixels = {0xFF, 0xFF, 0xFF, 0};
  std::vector<std::uint16_t> out;
  const struct {
    bool f555, scaled;
    std::uint16_t want;
  } white[] = {{false, false, 0xFFFF}, {false, true, 0xFFFF}, {true, false, 0x7FFF}, {true, true, 0x7FFF}};
  for (const auto& c : white) {
    ASSERT_TRUE(Decode(b, out, c.f555, c.scaled));
    EXPECT_EQ(out[0], c.want) << c.f555 << c.scaled;
  }
  // Blue 4 (bit 2 set) gives 0 >> 3 with the extra bit; scaled it is 4 * 31 / 255 = 0.
  b.pixels = {4, 0, 0, 0};
  ASSERT_TRUE(Decode(b, out));
  EXPECT_EQ(out[0], 1);
  ASSERT_TRUE(Decode(b, out, false, true));
  EXPECT_EQ(out[0], 0);
}

TEST(BmpReader, SixteenBitPixelsMoveRedAndGreenUp) {
  Bmp b;
  b.bits = 16;
  b.pixels = {0xFF, 0x7F, 0, 0};  // 0x7FFF
  std::vector<std::uint16_t> out;
  ASSERT_TRUE(Decode(b, out));
  // The red and green bits shift up by one and blue stays: 0x7FE0 << 1 = 0xFFC0, plus 0x1F gives
  // 0xFFDF. Bit 5, the lowest green bit of 565, is left 0. In 555 the stored value already fits.
  EXPECT_EQ(out[0], 0xFFDF);
  ASSERT_TRUE(Decode(b, out, true));
  EXPECT_EQ(out[0], 0x7FFF);
}

TEST(BmpReader, RowsAreBottomUpAndPadded) {
  // Two rows of two 24-bit pixels: 6 bytes of pixels and 2 of padding each.
  Bmp b;
  b.width = 2;
  b.height = 2;
  // Pixel bytes are in the order blue, green, red. The padding is 9 and not 0, so a reader that
  // ran on into it would get a wrong colour in the next row.
  b.pixels = {0, 0, 0xFF, 0, 0, 0xFF, 9, 9,    // the bottom row: red
              0xFF, 0, 0, 0xFF, 0, 0, 9, 9};  // the top row: blue
  std::vector<std::uint16_t> out;
  ASSERT_TRUE(Decode(b, out));
  EXPECT_EQ(out[0], 0x001F);
  EXPECT_EQ(out[2], 0xF800);
  EXPECT_EQ(out[3], 0xF800);
}

TEST(BmpReader, PaletteDepthsReadNibblesHighFirst) {
  Bmp b;
  b.bits = 4;
  b.width = 3;
  b.palette.assign(1024, 0);
  for (int i = 0; i < 16; ++i) b.palette[4 * i] = static_cast<std::uint8_t>(i * 8);  // blue = i
  // Three pixels fill one and a half bytes. Reading the skipped nibble would give blue 15.
  b.pixels = {0x12, 0x3F, 0, 0};  // 3 pixels: 1, 2, 3 (the last low nibble skipped)
  std::vector<std::uint16_t> out;
  ASSERT_TRUE(Decode(b, out));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 3);
  // Nine pixels wide: rows of 5 bytes and 3 of padding.
  b.width = 9;
  b.height = 2;
  // Nine pixels need 4.5 bytes, so 5, padded to 8. The ones are stored first and are the bottom
  // row, hence the twos at out[0] to out[8] and the first one at out[9].
  b.pixels = {0x11, 0x11, 0x11, 0x11, 0x10, 0, 0, 0, 0x22, 0x22, 0x22, 0x22, 0x20, 0, 0, 0};
  ASSERT_TRUE(Decode(b, out));
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[8], 2);
  EXPECT_EQ(out[9], 1);
  // Eight bits index the palette directly; its channels are plain shifts.
  b.bits = 8;
  b.width = 1;
  b.height = 1;
  // A palette entry is 4 bytes in the order blue, green, red, unused, so entry 200 starts at byte
  // 800.
  b.palette[4 * 200 + 2] = 0xFF;  // red
  b.palette[4 * 200 + 1] = 0x07;  // green 7 >> 2 = 1
  b.pixels = {200, 0, 0, 0};
  ASSERT_TRUE(Decode(b, out));
  EXPECT_EQ(out[0], 0xF800 | (1 << 5));
}

// Each case starts from a copy of a file that decodes and changes one thing.
TEST(BmpReader, RefusedFiles) {
  Bmp good;
  good.width = 2;
  good.height = 2;
  good.pixels.assign(16, 0);
  std::vector<std::uint16_t> out;
  ASSERT_TRUE(Decode(good, out));
  struct Case {
    const char* name;
    Bmp bmp;
  };
  std::vector<Case> cases;
  {
    Bmp b = good;
    // Two rows of 8 bytes are needed, so 12 bytes cut the second row in half.
    b.pixels.resize(12);
    cases.push_back({"truncated rows", b});
  }
  {
    Bmp b = good;
    b.height = -2;
    cases.push_back({"negative height", b});
  }
  {
    Bmp b = good;
    // Decode sizes the destination for 200000 pixels here, so its room is not what gets the file
    // refused.
    b.width = 100000;
    cases.push_back({"a 100000-pixel width", b});
  }
  {
    Bmp b = good;
    b.compression = 1;
    cases.push_back({"run-length compressed", b});
  }
  {
    Bmp b = good;
    b.planes = 2;
    cases.push_back({"two planes", b});
  }
  {
    Bmp b = good;
    // Two padded rows of 8-bit pixels need only 8 of the 16 bytes, so the missing palette is what
    // is tested.
    b.bits = 8;
    cases.push_back({"no palette", b});
  }
  for (const Case& c : cases) EXPECT_FALSE(Decode(c.bmp, out)) << c.name;
  // Too small a destination.
  const std::vector<std::uint8_t> bytes = good.Bytes();
  // The destination's room is counted in pixels, not bytes: 2 by 2 needs 4.
  std::uint16_t small[3];
  EXPECT_FALSE(World_DecodeBmp16(bytes.data(), bytes.size(), small, 3, false, false, nullptr, nullptr));
  // A file shorter than its headers.
  EXPECT_FALSE(World_DecodeBmp16(bytes.data(), 40, out.data(), out.size(), false, false, nullptr, nullptr));
}

TEST(BmpReader, FilesOnDisk) {
  qvtest::TempDir dir;
  Bmp b;
  b.width = 2;
  b.height = 1;
  b.pixels = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0};
  const std::vector<std::uint8_t> bytes = b.Bytes();
  const std::string path = dir.Write("face.bmp", std::string(bytes.begin(), bytes.end())).string();
  std::int32_t w = -1, h = -1;
  EXPECT_EQ(World_ReadBmpHeader(path.c_str(), &w, &h), 1);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  std::uint16_t* p = World_LoadBmp16(path.c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0xFFFF);
  EXPECT_EQ(p[1], 0);
  // With no buffer passed in, the loader allocates one and the caller must free it.
  Plat_Free(p);
  std::uint16_t mine[2] = {};
  // A caller's buffer is returned itself. The third argument selects 555, and the last is the
  // buffer's room in pixels: 2 is enough for this picture, the 1 below is not.
  EXPECT_EQ(World_LoadBmp16(path.c_str(), mine, 1, 0, 2), mine);
  EXPECT_EQ(mine[0], 0x7FFF);
  EXPECT_EQ(World_LoadBmp16(path.c_str(), mine, 0, 0, 1), nullptr);
  // Not "BM": no size.
  const std::string other = dir.Write("face2.bmp", "XX" + std::string(60, '\0')).string();
  // w and h still hold 2 and 1 from the good file, so the zeros show that a failed read clears
  // them.
  EXPECT_EQ(World_ReadBmpHeader(other.c_str(), &w, &h), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(World_ReadBmpHeader((dir.path() / "none.bmp").string().c_str(), &w, &h), 0);
  EXPECT_EQ(World_LoadBmp16((dir.path() / "none.bmp").string().c_str(), nullptr, 0, 0, 0), nullptr);
}

}  // namespace
