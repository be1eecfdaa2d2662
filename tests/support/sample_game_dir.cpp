#include "tests/support/sample_game_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/support/test_env.h"

namespace qvtest {
namespace {

namespace fs = std::filesystem;

// The test program's own build: a rebuilt program may write another sample game, so its copies
// are named after the program file's time and size.
std::string ProgramStamp(std::string* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  struct stat st {};
  if (n <= 0 || stat((self[n] = '\0', self), &st) != 0) return {};
  *name = fs::path(self).filename().string();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%lld.%09ld-%lld", static_cast<long long>(st.st_mtim.tv_sec),
                st.st_mtim.tv_nsec, static_cast<long long>(st.st_size));
  return stamp;
}

std::string OptionsKey(const samplegame::Options& o) {
  std::string all = o.fontPath + '\n' + (o.withFonts ? "fonts" : "no fonts");
  for (const std::string& omitted : o.omit) all += '\n' + omitted;
  char key[32];
  std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(all));
  return key;
}

// Other builds' copies of this program's games are never read again.
void RemoveStaleCopies(const fs::path& root, const std::string& program, const std::string& stamp) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(program + "@", 0) == 0 && name.rfind(program + "@" + stamp + "@", 0) != 0)
      fs::remove_all(e.path(), ec);
  }
}

}  // namespace

std::string CopySampleGame(const std::string& directory, const samplegame::Options& wanted) {
  // The server's port, often a free one a test found, changes server.ini alone: games of any
  // port are copies of the one of the usual port.
  samplegame::Options options = wanted;
  options.serverPort = samplegame::Options{}.serverPort;
  std::string program;
  const std::string stamp = ProgramStamp(&program);
  if (stamp.empty()) return samplegame::WriteSampleGame(directory, wanted);
  const fs::path root = BuildDir() / "test-cache" / "sample-games";
  std::error_code ec;
  fs::create_directories(root, ec);
  const std::string prefix = program + "@" + stamp + "@";
  const fs::path game = root / (prefix + OptionsKey(options));

  // One process writes a game while the others of the run wait for it on the lock.
  const fs::path lockPath = root / (program + ".lock");
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return samplegame::WriteSampleGame(directory, wanted);
  int locked;
  while ((locked = flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    close(lock);
    return samplegame::WriteSampleGame(directory, wanted);
  }
  std::string why;
  // A game is renamed into place only once whole.
  if (!fs::exists(game)) {
    RemoveStaleCopies(root, program, stamp);
    const fs::path partial = root / (prefix + "partial");
    fs::remove_all(partial, ec);
    why = samplegame::WriteSampleGame(partial.string(), options);
    if (why.empty()) {
      fs::rename(partial, game, ec);
      if (ec) why = "cannot keep the sample game: " + ec.message();
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  if (!why.empty()) return why;

  fs::create_directories(directory, ec);
  fs::copy(game, directory, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy the sample game: " + ec.message();
  if (wanted.serverPort != options.serverPort && !samplegame::WriteServerList(directory, wanted.serverPort))
    return "cannot write server.ini";
  return {};
}

}  // namespace qvtest
