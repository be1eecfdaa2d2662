#pragma once
// Helpers for tests that run a program in a real window under a private X server: finding
// and spawning programs, waiting for their output, and libX11 loaded at run time so test
// programs need no link-time X dependency. Include it last: Xlib's macros (None, Bool,
// Status ...) would clash with the test framework.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_env.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace qvtest::x11 {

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
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // Exit status once it ended by itself within `ms`, else -1.
  int WaitExit(int ms) {
    for (int i = 0; i < ms / 20; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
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
  c.WaitExit(10000);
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

inline bool WaitForText(const std::string& path, const std::string& text, int ms) {
  for (int i = 0; i < ms / 20; ++i) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// libX11 is loaded at run time so the test program needs no link-time X dependency.
struct X11 {
  void* lib = nullptr;
  decltype(&XOpenDisplay) OpenDisplay = nullptr;
  decltype(&XCloseDisplay) CloseDisplay = nullptr;
  decltype(&XGetImage) GetImage = nullptr;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  bool Load() {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(lib, "XCloseDisplay"));
    GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(lib, "XGetImage"));
    GetWindowAttributes = reinterpret_cast<decltype(GetWindowAttributes)>(dlsym(lib, "XGetWindowAttributes"));
    return OpenDisplay && CloseDisplay && GetImage && GetWindowAttributes;
  }
};

// Starts a private Xvfb (1280x1024, 24 bits) as `server`; answers its display name (":n"), or ""
// when it did not start. Xvfb picks a free display number itself and writes it to fd 3.
inline std::string StartXvfb(const std::string& xvfb, Child& server) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  server.pid = Spawn({xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, EnvWith({}),
                     nullptr, fds[1]);
  close(fds[1]);
  std::string num;
  if (server.pid > 0) {
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      num += c;
    }
  }
  close(fds[0]);
  return num.empty() ? "" : ":" + num;
}

// A window's pixels as 8-bit channels, in the caller's colour record (any aggregate of int r, g, b).
template <class Rgb>
struct Shot {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Reads the window's pixels from a 32-bit X server; false when it cannot.
template <class Rgb>
bool Screenshot(X11& x, const std::string& display, unsigned long window, Shot<Rgb>& out) {
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return false;
  XWindowAttributes wa{};
  bool ok = false;
  if (x.GetWindowAttributes(d, window, &wa) && wa.width > 0 && wa.height > 0) {
    XImage* img = x.GetImage(d, window, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
    if (img && img->bits_per_pixel == 32) {
      out.w = wa.width;
      out.h = wa.height;
      out.px.resize(static_cast<size_t>(out.w) * out.h);
      for (int yy = 0; yy < out.h; ++yy) {
        const auto* row = reinterpret_cast<const uint32_t*>(img->data + static_cast<size_t>(yy) * img->bytes_per_line);
        for (int xx = 0; xx < out.w; ++xx) {
          const uint32_t p = row[xx];
          out.px[static_cast<size_t>(yy) * out.w + xx] = Rgb{static_cast<int>((p & img->red_mask) >> 16),
                                                             static_cast<int>((p & img->green_mask) >> 8),
                                                             static_cast<int>(p & img->blue_mask)};
        }
      }
      ok = true;
    }
    if (img) img->f.destroy_image(img);
  }
  x.CloseDisplay(d);
  return ok;
}

}  // namespace qvtest::x11
