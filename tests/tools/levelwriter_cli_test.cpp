// The levelwriter program end to end: usage, a level from a description into a game
// directory, the sample level, and the check of a damaged file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"
#include "tools/levelwriter/level_writer.h"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns stdout and stderr as one text, since popen reads
// stdout alone. The status is what pclose reports, a wait status and not the plain exit code (exit
// 1 arrives as 256 on Linux), so callers compare it with 0 only; -1 means the shell could not be
// started.
std::string RunTool(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  // Reads to the end before pclose, so a tool with much output does not stall on a full pipe;
  // appending by length keeps zero bytes too.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  *status = pclose(p);
  return out;
}

TEST(LevelWriterCli, WritesChecksAndExplains) {
  const fs::path tool = qvtest::BuildDir() / "tools" / "levelwriter" / "levelwriter";
  // The library test below links the parser directly and still runs when this one is skipped.
  if (!fs::exists(tool)) GTEST_SKIP() << "the levelwriter program is not built";
  qvtest::TempDir dir;
  const std::string exe = tool.string();
  int status = 0;
  EXPECT_NE(RunTool(exe + " --help", &status).find("usage: levelwriter"), std::string::npos);
  EXPECT_EQ(status, 0);
  RunTool(exe, &status);
  EXPECT_NE(status, 0);

  const fs::path desc = dir.Write("small.txt", "template 5 crate\ntilesize 8\ntile 1 solid 0x001F\nworld 3 2\n"
                                               "fill 1\nevent 0 5 4 4 hello\n");
  fs::create_directories(dir.path() / "game" / "DATA");
  const std::string out = RunTool(exe + " --level 1000 " + desc.string() + " " + (dir.path() / "game").string(), &status);
  EXPECT_EQ(status, 0) << out;
  const std::string stem = (dir.path() / "game" / "DATA" / "LEVEL_1000").string();
  for (const char* ext : {".obs", ".ico", ".wrd", ".bin"}) EXPECT_TRUE(fs::exists(stem + ext)) << ext;
  const std::string check = RunTool(exe + " --check " + stem, &status);
  EXPECT_EQ(status, 0) << check;
  // The numbers follow from the description: tilesize 8, world 3 2, one event line and no group.
  // The tile count is 2 although only tile 1 is described.
  EXPECT_NE(check.find("tiles 2 of 8, cells 3x2 of 4 bytes, events 1, groups 0"), std::string::npos) << check;

  const std::string sample = (dir.path() / "sample").string();
  RunTool(exe + " --sample " + sample, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(RunTool(exe + " --check " + sample, &status).find("events 4, groups 1"), std::string::npos);

  // The camera view, clamped at the world's edges, as a 640 x 480 24-bit picture.
  const std::string bmp = (dir.path() / "view.bmp").string();
  // With a view 640 wide, x 9999 clamped to 640 means a world 1280 pixels wide; y -4 comes up to
  // 0.
  EXPECT_NE(RunTool(exe + " --render " + sample + " 9999 -4 " + bmp, &status).find("camera 640,0"), std::string::npos);
  EXPECT_EQ(status, 0);
  // 54 bytes of BMP headers, then rows of 1920 bytes, already a multiple of 4 and so without
  // padding.
  EXPECT_EQ(fs::file_size(bmp), 54u + 640u * 480u * 3u);

  // A damaged world map: the check names the file and the problem.
  fs::resize_file(sample + ".wrd", fs::file_size(sample + ".wrd") - 3);
  // The cut ruins the sample, so it has to follow the check and the render above.
  const std::string bad = RunTool(exe + " --check " + sample, &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(bad.find("sample.wrd: cell grid runs past the end of the file"), std::string::npos) << bad;

  const fs::path broken = dir.Write("broken.txt", "tile 1 sparkle 3\n");
  EXPECT_NE(RunTool(exe + " " + broken.string() + " " + (dir.path() / "x").string(), &status)
                .find("tile 1: unknown or incomplete tile pattern"),
            std::string::npos);
  EXPECT_NE(status, 0);
}

TEST(LevelWriterLibrary, DescriptionErrorsNameTheLine) {
  levelwriter::Level level;
  std::string error;
  struct Case {
    const char* text;
    const char* error;
  };
  // The first case names row 5 in a world of two rows; the last gives row 0 three cells where two
  // fit.
  const Case cases[] = {{"world 2 2\ncells 5 1 1\n", "line 2"},
                        {"bogus 1\n", "unknown directive 'bogus'"},
                        {"member 1 2 3\n", "member before any group"},
                        {"tile 1 checker 1 2\n", "tile 1"},
                        {"world 2 2\ncells 0 1 1 1\n", "wide"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(levelwriter::ParseDescription(c.text, &level, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

}  // namespace
