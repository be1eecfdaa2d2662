#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace {

namespace fs = std::filesystem;

// Every file below `dir` with its size (archives carry their writing time, so bytes differ).
std::map<std::string, std::uintmax_t> GameFileSizes(const fs::path& dir) {
  std::map<std::string, std::uintmax_t> sizes;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) sizes[fs::relative(e.path(), dir).string()] = e.file_size();
  return sizes;
}

std::string GameFileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A shared copy stands in for a fresh write: the same files, and a server.ini of the port asked
// for even though the kept game was written for the usual one.
TEST(SampleGameCopy, MatchesAFreshWriteWhateverThePort) {
  for (const std::uint16_t port : {samplegame::Options{}.serverPort, std::uint16_t{4321}}) {
    SCOPED_TRACE(port);
    samplegame::Options o;
    o.withFonts = false;
    o.serverPort = port;
    qvtest::TempDir written, copied, again;
    ASSERT_EQ(samplegame::WriteSampleGame(written.str(), o), "");
    ASSERT_EQ(qvtest::CopySampleGame(copied.str(), o), "");
    ASSERT_EQ(qvtest::CopySampleGame(again.str(), o), "");
    EXPECT_EQ(GameFileSizes(copied.path()), GameFileSizes(written.path()));
    EXPECT_EQ(GameFileSizes(again.path()), GameFileSizes(written.path()));
    EXPECT_EQ(GameFileText(copied.path() / "server.ini"), GameFileText(written.path() / "server.ini"));
  }
}

// Leaving a file out of the game makes a game of its own, not the whole one.
TEST(SampleGameCopy, OmittedFilesStayOut) {
  samplegame::Options o;
  o.withFonts = false;
  o.omit = {samplegame::kUpdateArchive};
  qvtest::TempDir copied;
  ASSERT_EQ(qvtest::CopySampleGame(copied.str(), o), "");
  EXPECT_FALSE(fs::exists(copied.path() / samplegame::kUpdateArchive));
  EXPECT_TRUE(fs::exists(copied.path() / "server.ini"));
}

}  // namespace
