#pragma once
// Programs a test starts: finding and spawning them with their output in files, waiting for
// their output (woken by the writes, not by a clock) and ending them by their own id. Window
// tests reach these through tests/support/x11_session.h; tests without a window include this.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace qvtest::proc {

// The bound on waits for another program's progress. It only ends a program that hangs: on
// a busy machine a window program can take many seconds to start, and a test must not fail
// for that.
inline constexpr int kGenerousMs = 180000;

inline bool Executable(const char* path) { return access(path, X_OK) == 0; }

inline std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    std::string p = dir + "/" + name;
    if (Executable(p.c_str())) return p;
  }
  return {};
}

// A child process we started; ended by its own id when the test is done.
struct Child {
  pid_t pid = -1;
  ~Child() { Stop(); }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitExit(5000) != -1 || pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // Exit status once it ended by itself within `ms`, else -1. Woken by the end itself (a
  // process file descriptor) where the kernel has them.
  int WaitExit(int ms) {
    const int pfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int result = -1;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      if (pfd >= 0) {
        pollfd p{pfd, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    if (pfd >= 0) close(pfd);
    return result;
  }
};

inline std::vector<std::string> EnvWith(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s = *e;
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
    if (!replaced) env.push_back(s);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const char* out_path,
            int fd3 = -1, const char* err_path = nullptr) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_path ? out_path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err_path ? err_path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&fa, fd3, 3);
  std::vector<char*> a, e;
  for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const std::string& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Runs a program to its end and answers its standard output.
inline std::string RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  qvtest::TempDir tmp;
  std::string out = tmp.str() + "/out.txt";
  Child c;
  c.pid = Spawn(argv, env, out.c_str());
  if (c.pid < 0) return {};
  // Helpers such as xdotool end in a moment on an idle machine; on a busy one they only
  // start late, so this waits for the end rather than for a fixed time.
  c.WaitExit(kGenerousMs);
  std::ifstream f(out);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Waits until `done(the output file's text)` holds (WaitForText: until it holds `text`): woken by
// the writer's writes (inotify), not by a clock. False once the writer has closed the file
// without it holding (the program ended) or after `ms`, which only bounds a program that hangs.
template <class Done>
inline bool WaitForFile(const std::string& path, Done done, int ms = kGenerousMs) {
  const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd >= 0) inotify_add_watch(fd, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool found = false, closed = false;
  for (;;) {
    found = done(ReadFile(path));
    if (found || closed) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
      alignas(inotify_event) char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) {
        for (char* at = buf; at < buf + n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(at);
          if (e->mask & IN_CLOSE_WRITE) closed = true;
          at += sizeof(inotify_event) + e->len;
        }
      }
    }
  }
  if (fd >= 0) close(fd);
  return found;
}

inline bool WaitForText(const std::string& path, const std::string& text, int ms = kGenerousMs) {
  return WaitForFile(path, [&](const std::string& now) { return now.find(text) != std::string::npos; }, ms);
}

}  // namespace qvtest::proc
