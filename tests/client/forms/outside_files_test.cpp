// Outside files under a game file's name that are not regular files (a FIFO someone made, a
// directory) are refused at once by every reader, never waited on.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "client/assistant/settings.h"
#include "client/forms/text_files.h"
#include "engine/platform/os/shared_file.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

struct Reader {
  const char* name;      // the file's name below the game folder
  std::function<void(const fs::path& game)> read;
};

class OutsideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(game_.path());
    fs::create_directories(game_.path() / "Data");
    fs::create_directories(game_.path() / "Profile");
  }
  void TearDown() override { fs::current_path(old_); }

  // Runs `read` with a FIFO under `name`; a reader that waits for a writer is let go by opening
  // the FIFO's writing end, and the case fails.
  void ExpectRefusedAtOnce(const Reader& r) {
    SCOPED_TRACE(r.name);
    const fs::path fifo = game_.path() / r.name;
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] { r.read(game_.path()); });
    std::vector<int> readEnds;
    while (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the reader of " << r.name << " waits on a FIFO";
      // Lets it go: a reader waiting for a writer meets one that leaves at once (end of file),
      // a writer (a log) meets a reading end that stays until it is done.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader >= 0) readEnds.push_back(reader);
    }
    reading.get();
    for (int fd : readEnds) ::close(fd);
    fs::remove(fifo);
  }

  qvtest::TempDir game_;
  fs::path old_;
};

TEST_F(OutsideFiles, AFifoUnderAGameFilesNameIsRefusedByItsReader) {
  const Reader readers[] = {
      // The boot's settings file, through the game's own file layer.
      {"SET.INI", [](const fs::path& g) { EXPECT_EQ(Res_LoadText((g / "SET.INI").c_str()), 0); }},
      // The question bank the quiz opens.
      {"Data/faq.xml", [](const fs::path&) { EXPECT_EQ(Form_LoadTextFile("Data\\faq.xml"), nullptr); }},
      // The profile loader's debug log, appended to at world entry.
      {"gs_load_debug.txt",
       [](const fs::path& g) {
         (void)Assist_LoadProfileIn(g.string(), 1, "Hero");
       }},
      // A profile itself.
      {"Profile/0001_Hero.set",
       [](const fs::path& g) { EXPECT_FALSE(Assist_LoadProfileIn(g.string(), 1, "Hero")); }},
      // The multi-client starter's file.
      {"qvconfig.ini",
       [](const fs::path& g) {
         std::string bytes;
         EXPECT_FALSE(os::ReadWholeFile((g / "qvconfig.ini").string(), 1 << 20, bytes));
       }},
  };
  for (const Reader& r : readers) ExpectRefusedAtOnce(r);
}

TEST_F(OutsideFiles, TheOneReaderTakesRegularFilesOnly) {
  game_.Write("plain.txt", "plain");
  fs::create_directory(game_.path() / "folder");
  fs::create_symlink(game_.path() / "plain.txt", game_.path() / "link.txt");
  const struct {
    std::string path;
    bool opens;
  } cases[] = {
      {(game_.path() / "plain.txt").string(), true},
      {(game_.path() / "folder").string(), false},
      {(game_.path() / "link.txt").string(), false},
      {"/dev/null", false},
      {(game_.path() / "missing.txt").string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int fd = os::OpenRegular(c.path, O_RDONLY);
    EXPECT_EQ(fd >= 0, c.opens);
    if (fd >= 0) {
      // The descriptor answered blocks as usual.
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      ::close(fd);
    }
  }
}

}  // namespace
