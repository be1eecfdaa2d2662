// The shapewriter program: PNG pictures and name lists in, shape files and tables the bank
// reads back out.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// A 6 x 3 RGBA picture: a transparent column, translucent and opaque pixels.
std::vector<uint8_t> Rgba() {
  // Gives 6 * 3 * 4 = 72 bytes, row by row from the top. The largest values are 200, 160 and 200,
  // so no colour wraps around in a byte.
  std::vector<uint8_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      uint8_t a = x == 2 ? 0 : (x == 5 ? 128 : 255);
      px.insert(px.end(), {uint8_t(x * 40), uint8_t(y * 80), uint8_t(200 - x * 30), a});
    }
  return px;
}

// The caller must pass at least w * h * 4 bytes, as the size is not checked here.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = unsigned(w);
  image.height = unsigned(h);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows follow each other without padding.
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Returns -100 if the program was not built, so that the caller can skip. Otherwise it is the raw
// result of std::system, which is only compared with 0. Paths inside args must be quoted by the
// caller.
int RunTool(const std::string& args) {
  std::string tool = (qvtest::BuildDir() / "tools" / "shapewriter" / "shapewriter").string();
  if (!std::filesystem::exists(tool)) return -100;
  return std::system(("'" + tool + "' " + args + " >/dev/null 2>&1").c_str());
}

TEST(ShapeWriterTool, PngBecomesAShapeTheBankReadsBack) {
  qvtest::TempDir dir;
  std::string png = dir.str() + "/in.png";
  ASSERT_TRUE(WritePng(png, Rgba(), 6, 3));
  std::filesystem::create_directories(dir.path() / "SHAPE");
  int rc = RunTool("shape '" + png + "' '" + dir.str() + "/SHAPE/P.SHP' --levels --hot 2 1 --packed");
  if (rc == -100) GTEST_SKIP() << "shapewriter not built";
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(RunTool("pattern 9 4 3 '" + dir.str() + "/SHAPE/Q.SHP' --kind4"), 0);
  // Each four backslashes are two in the string, and the shell turns those into one.
  ASSERT_EQ(RunTool("names '" + dir.str() + "/NAMES.TBL' Shape\\\\P.SHP shape\\\\q.shp"), 0);
  EXPECT_NE(RunTool("shape '" + dir.str() + "/missing.png' '" + dir.str() + "/X.SHP'"), 0);
  EXPECT_NE(RunTool("bogus"), 0);

  ASSERT_EQ(Shape_InitBank(dir.str().c_str(), (dir.str() + "\\NAMES.TBL").c_str(), 2 << 20, 0), 1);
  const ShapeImage* img = Shape_Get(Shape_LookupName("SHAPE\\P.SHP"));
  ASSERT_NE(img, nullptr);
  // The unary plus hands the check a plain integer value instead of a reference to the field.
  EXPECT_EQ(+img->width, 6);
  EXPECT_EQ(+img->hotX, 2);
  EXPECT_EQ(+img->runCount, 6);  // two runs per row around the transparent column
  std::vector<uint8_t> rgba = Rgba();
  const ShapeRun* r = ShapeImage_FirstRun(img);
  // Run positions are relative to the hot point (2, 1), so the pixel at (0, 0) is at (-2, -1).
  EXPECT_EQ(+r->x, -2);
  EXPECT_EQ(+r->y, -1);
  EXPECT_EQ(+r->count, 2);
  r = ShapeRun_Next(r);
  ASSERT_EQ(+r->count, 3);  // x 3..5
  const uint8_t* px = &rgba[4 * 5];
  // Pixel 5 of the top row is (200, 0, 50), which in 5-6-5 bits is 25 << 11 | 0 | 6 = 51206. It is
  // the third pixel of the run.
  uint16_t want = uint16_t(((px[0] >> 3) << 11) | ((px[1] >> 2) << 5) | (px[2] >> 3));
  EXPECT_EQ(ShapePixel_Load(ShapeRun_Pixels(r) + 2), want);
  EXPECT_EQ(ShapeRun_Levels(r)[0], 16);
  EXPECT_EQ(ShapeRun_Levels(r)[2], 8);  // alpha 128
  const ShapeImage* q = Shape_Get(Shape_LookupName("SHAPE\\Q.SHP"));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(ShapeImage_HasLevels(q));
  Shape_FreeBank();
}

TEST(ShapeWriterLibrary, RefusesInconsistentPictures) {
  shapewriter::Picture p = shapewriter::PatternPicture(4, 4, 1, false);
  // Leaves 15 pixels for a 4 x 4 picture; an empty result means refusal.
  p.pixels.pop_back();
  EXPECT_TRUE(shapewriter::EncodeShape(p, {}).empty());
  shapewriter::Options packed512;
  packed512.layout = shapewriter::Layout::kItems512;
  // This layout cannot be combined with compression, although the picture itself is sound.
  packed512.compress = true;
  EXPECT_TRUE(shapewriter::EncodeShape(shapewriter::PatternPicture(4, 4, 1, false), packed512).empty());
  for (int level = 0; level <= 16; ++level)
    EXPECT_EQ(shapewriter::LevelOfStored(shapewriter::StoredLevel(level)), level);
  // Goes through all 256 byte values, not just the 17 that StoredLevel is asked for above, so the
  // engine and the tool must decode every byte alike.
  for (int m = 0; m < 256; ++m) EXPECT_EQ(Shape_LevelOfStored(uint8_t(m)), shapewriter::LevelOfStored(uint8_t(m)));
}

}  // namespace
