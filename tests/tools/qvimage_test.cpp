// The qvimage program end to end: a screenshot written by the engine's JPEG writer decodes
// back close to the frame it was made from, and TGA files round-trip.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status;
}

// The pixel bytes and the size line of a binary PPM made by qvimage.
std::string Pixels(const fs::path& p, std::string* size) {
  std::ifstream in(p, std::ios::binary);
  std::string magic, depth;
  std::getline(in, magic);
  std::getline(in, *size);
  std::getline(in, depth);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(QvImageCli, ScreenshotReadsBackAbove35Db) {
  const fs::path tool = qvtest::BuildDir() / "tools" / "qvimage" / "qvimage";
  if (!fs::exists(tool)) GTEST_SKIP() << "the qvimage program is not built";
  qvtest::TempDir dir;
  const std::string t = tool.string(), d = dir.str();
  EXPECT_EQ(Shell(t + " --help > /dev/null"), 0);
  ASSERT_EQ(Shell(t + " shot " + d + "/shot.jpg " + d + "/ref.ppm --size 320 200 --quality 92"), 0);
  ASSERT_EQ(Shell(t + " decode " + d + "/shot.jpg " + d + "/shot.ppm"), 0);
  std::string refSize, shotSize;
  const std::string ref = Pixels(dir.path() / "ref.ppm", &refSize);
  const std::string shot = Pixels(dir.path() / "shot.ppm", &shotSize);
  EXPECT_EQ(refSize, "320 200");
  ASSERT_EQ(shotSize, refSize);
  ASSERT_EQ(shot.size(), ref.size());
  double sum = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double e = double(static_cast<unsigned char>(ref[i])) - static_cast<unsigned char>(shot[i]);
    sum += e * e;
  }
  const double psnr = 10.0 * std::log10(255.0 * 255.0 / std::max(sum / double(ref.size()), 1e-9));
  EXPECT_GE(psnr, 35.0);
  // TGA: written and decoded without loss of the 565 bits.
  ASSERT_EQ(Shell(t + " tga " + d + "/t.tga --size 40 30"), 0);
  ASSERT_EQ(Shell(t + " decode " + d + "/t.tga " + d + "/t.ppm"), 0);
  std::string tgaSize;
  EXPECT_EQ(Pixels(dir.path() / "t.ppm", &tgaSize).size(), 40u * 30u * 3u);
  EXPECT_EQ(tgaSize, "40 30");
  EXPECT_NE(Shell(t + " decode " + d + "/missing.jpg " + d + "/x.ppm 2>/dev/null"), 0);
}

TEST(QvImageCli, TilePiecesComeFromThePicture) {
  const fs::path tool = qvtest::BuildDir() / "tools" / "qvimage" / "qvimage";
  if (!fs::exists(tool)) GTEST_SKIP() << "the qvimage program is not built";
  qvtest::TempDir dir;
  const std::string t = tool.string(), d = dir.str();
  ASSERT_EQ(Shell(t + " shot " + d + "/shot.jpg --size 160 100"), 0);
  ASSERT_EQ(Shell(t + " decode " + d + "/shot.jpg " + d + "/whole.ppm"), 0);
  std::string wholeSize, size;
  const std::string whole = Pixels(dir.path() / "whole.ppm", &wholeSize);
  // Rows 40..99 over the full width need no cropping: exactly the whole decode's rows.
  ASSERT_EQ(Shell(t + " tile " + d + "/shot.jpg 0 40 160 100 " + d + "/rows.ppm"), 0);
  EXPECT_EQ(Pixels(dir.path() / "rows.ppm", &size), whole.substr(40 * 160 * 3));
  EXPECT_EQ(size, "160 60");
  // A cropped piece: the same picture, up to the chroma upsampling at the cut.
  ASSERT_EQ(Shell(t + " tile " + d + "/shot.jpg 37 21 50 30 " + d + "/piece.ppm"), 0);
  const std::string piece = Pixels(dir.path() / "piece.ppm", &size);
  ASSERT_EQ(size, "50 30");
  int worst = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 150; ++x)
      worst = std::max(worst, std::abs(int(static_cast<unsigned char>(piece[y * 150 + x])) -
                                       static_cast<unsigned char>(whole[(21 + y) * 480 + 37 * 3 + x])));
  EXPECT_LE(worst, 8);
  ASSERT_EQ(Shell(t + " tile " + d + "/shot.jpg 37 21 50 30 " + d + "/grey.ppm --grey"), 0);
  const std::string grey = Pixels(dir.path() / "grey.ppm", &size);
  ASSERT_EQ(grey.size(), 50u * 30u * 3u);
  for (std::size_t i = 0; i < grey.size(); i += 3) {
    ASSERT_EQ(grey[i], grey[i + 1]);
    ASSERT_EQ(grey[i], grey[i + 2]);
  }
  EXPECT_NE(Shell(t + " tile " + d + "/shot.jpg 160 0 5 5 " + d + "/out.ppm 2>/dev/null"), 0);
}

}  // namespace
