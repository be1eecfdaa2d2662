#pragma once
// The pieces the road tests share: the test server (testpeer's sample road) as a program of its
// own, with its transcript read back from the file it appends to, and the client run as a
// program of its own in a game directory.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace roadtest {

namespace fs = std::filesystem;

inline std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Environment without the test-only switches of the parent, plus `extra`.
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_TEST_", 8) != 0) envs.emplace_back(*e);
  envs.insert(envs.end(), extra.begin(), extra.end());
  return envs;
}

// testpeer serving its default scenario (`--scenario -`: the sample road) on a free port.
class TestServer {
 public:
  TestServer() {
    transcript_ = dir_.path() / "transcript.txt";
    const std::string program = (qvtest::BuildDir() / "tools" / "testpeer" / "testpeer").string();
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string t = transcript_.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--scenario"),
                               const_cast<char*>("-"), const_cast<char*>("--transcript"),
                               const_cast<char*>(t.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port_ = line.empty() ? 0 : std::atoi(line.c_str());
  }
  ~TestServer() { Kill(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // Ends the server at once, the way a crashed or unplugged server goes.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::vector<std::string> Transcript() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadWhole(transcript_));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The first transcript line holding every part, empty when none does.
  std::string Find(std::initializer_list<const char*> parts) const {
    for (const std::string& l : Transcript()) {
      bool all = true;
      for (const char* p : parts) all = all && l.find(p) != std::string::npos;
      if (all) return l;
    }
    return {};
  }
  bool Has(std::initializer_list<const char*> parts) const { return !Find(parts).empty(); }
  std::string Dump() const {
    std::string s;
    for (const std::string& l : Transcript()) s += "  " + l + "\n";
    return s;
  }

 private:
  qvtest::TempDir dir_;
  fs::path transcript_;
  pid_t pid_ = -1;
  int port_ = 0;
};

struct ClientRun {
  int exit = -1000;
  std::string out, err;
};

// Runs a copy of online from `dir` (the client takes its own directory as the game directory)
// headless for `frames` frames.
inline ClientRun RunClient(const fs::path& dir, int frames, const std::string& slotStem) {
  const fs::path prog = dir / "online";
  fs::copy_file(qvtest::BuildDir() / "online", prog, fs::copy_options::overwrite_existing);
  ClientRun r;
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  std::vector<std::string> envs =
      ChildEnvironment({"QV_TEST_FRAMES=" + std::to_string(frames), "QV_TEST_SLOT_STEM=" + slotStem,
                        // The frames go to the login window, past the agreement and logos.
                        "QV_TEST_START_SHOWN=1"});
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string p = prog.string(), headless = "--headless";
  char* argv[] = {p.data(), headless.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, p.c_str(), &fa, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadWhole(out);
  r.err = ReadWhole(err);
  return r;
}

}  // namespace roadtest
