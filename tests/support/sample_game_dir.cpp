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

// The kept game for `options` (written when missing) in *game; empty on success, else the reason.
std::string KeptGame(const samplegame::Options& options, fs::path* game) {
  std::string program;
  const std::string stamp = ProgramStamp(&program);
  if (stamp.empty()) return "no program stamp";
  const fs::path root = BuildDir() / "test-cache" / "sample-games";
  std::error_code ec;
  fs::create_directories(root, ec);
  const std::string prefix = program + "@" + stamp + "@";
  *game = root / (prefix + OptionsKey(options));

  // One process writes a game while the others of the run wait for it on the lock.
  const fs::path lockPath = root / (program + ".lock");
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return "cannot open " + lockPath.string();
  int locked;
  while ((locked = flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    close(lock);
    return "cannot lock " + lockPath.string();
  }
  std::string why;
  // A game is renamed into place only once whole.
  if (!fs::exists(*game)) {
    RemoveStaleCopies(root, program, stamp);
    const fs::path partial = root / (prefix + "partial");
    fs::remove_all(partial, ec);
    why = samplegame::WriteSampleGame(partial.string(), options);
    if (why.empty()) {
      fs::rename(partial, *game, ec);
      if (ec) why = "cannot keep the sample game: " + ec.message();
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  return why;
}

}  // namespace

std::string CopySampleGame(const std::string& directory, const samplegame::Options& wanted) {
  // The server's port, often a free one a test found, changes server.ini alone: games of any
  // port are copies of the one of the usual port.
  samplegame::Options options = wanted;
  options.serverPort = samplegame::Options{}.serverPort;
  // Files left out (archives, fonts) are removed from a copy of the whole game; only entries
  // left out of an archive need a game of their own.
  samplegame::Options whole = options;
  whole.omit.clear();
  fs::path game;
  if (KeptGame(whole, &game).empty()) {
    for (const std::string& name : options.omit)
      if (!fs::is_regular_file(game / name)) whole.omit.push_back(name);
    if (!whole.omit.empty() && !KeptGame(options, &game).empty()) game.clear();
  } else {
    game.clear();
  }
  if (game.empty()) return samplegame::WriteSampleGame(directory, wanted);

  std::error_code ec;
  fs::create_directories(directory, ec);
  fs::copy(game, directory, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy the sample game: " + ec.message();
  if (whole.omit.empty())
    for (const std::string& name : options.omit) fs::remove(fs::path(directory) / name, ec);
  if (wanted.serverPort != options.serverPort && !samplegame::WriteServerList(directory, wanted.serverPort))
    return "cannot write server.ini";
  return {};
}

}  // namespace qvtest
