#pragma once
// Helpers for tests that run a program in a real window under a private X server: finding
// and spawning programs, waiting for their output, and libX11 loaded at run time so test
// programs need no link-time X dependency. qvtest::X11Session at the end holds one test's
// prelude: the checks that skip it when something it needs is not installed, the private X
// server, the program's start and its window. Include it last: Xlib's macros (None, Bool,
// Status ...) would clash with the test framework.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "tests/support/processes.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace qvtest::x11 {

using namespace qvtest::proc;

// libX11 is loaded at run time so the test program needs no link-time X dependency.
struct X11 {
  void* lib = nullptr;
  decltype(&XOpenDisplay) OpenDisplay = nullptr;
  decltype(&XCloseDisplay) CloseDisplay = nullptr;
  decltype(&XGetImage) GetImage = nullptr;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&XQueryTree) QueryTree = nullptr;
  decltype(&XGetClassHint) GetClassHint = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XSelectInput) SelectInput = nullptr;
  decltype(&XPending) Pending = nullptr;
  decltype(&XNextEvent) NextEvent = nullptr;
  decltype(&XSync) Sync = nullptr;
  bool Load() {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(lib, "XOpenDisplay"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(lib, "XCloseDisplay"));
    GetImage = reinterpret_cast<decltype(GetImage)>(dlsym(lib, "XGetImage"));
    GetWindowAttributes = reinterpret_cast<decltype(GetWindowAttributes)>(dlsym(lib, "XGetWindowAttributes"));
    QueryTree = reinterpret_cast<decltype(QueryTree)>(dlsym(lib, "XQueryTree"));
    GetClassHint = reinterpret_cast<decltype(GetClassHint)>(dlsym(lib, "XGetClassHint"));
    Free = reinterpret_cast<decltype(Free)>(dlsym(lib, "XFree"));
    SelectInput = reinterpret_cast<decltype(SelectInput)>(dlsym(lib, "XSelectInput"));
    Pending = reinterpret_cast<decltype(Pending)>(dlsym(lib, "XPending"));
    NextEvent = reinterpret_cast<decltype(NextEvent)>(dlsym(lib, "XNextEvent"));
    Sync = reinterpret_cast<decltype(Sync)>(dlsym(lib, "XSync"));
    return OpenDisplay && CloseDisplay && GetImage && GetWindowAttributes && QueryTree && GetClassHint && Free &&
           SelectInput && Pending && NextEvent && Sync;
  }
};

namespace detail {
// A viewable window of the class among the root's children (and theirs); 0 when none.
inline unsigned long FindViewable(X11& x, Display* d, Window parent, const std::string& cls) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned int count = 0;
  if (!x.QueryTree(d, parent, &root, &up, &kids, &count)) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XClassHint hint{};
    if (x.GetClassHint(d, kids[i], &hint)) {
      const bool match = (hint.res_class && cls == hint.res_class) || (hint.res_name && cls == hint.res_name);
      if (hint.res_name) x.Free(hint.res_name);
      if (hint.res_class) x.Free(hint.res_class);
      XWindowAttributes wa{};
      if (match && x.GetWindowAttributes(d, kids[i], &wa) && wa.map_state == IsViewable) found = kids[i];
    }
    if (!found) found = FindViewable(x, d, kids[i], cls);
  }
  if (kids) x.Free(kids);
  return found;
}
}  // namespace detail

// The first viewable window whose class is `cls`, waiting for the server to announce new and
// mapped windows (structure events on the root) until it is there; 0 after `ms`.
inline unsigned long FindWindowByClass(X11& x, const std::string& display, const std::string& cls,
                                       int ms = kGenerousMs) {
  Display* d = x.OpenDisplay(display.c_str());
  if (!d) return 0;
  const Window root = DefaultRootWindow(d);
  x.SelectInput(d, root, SubstructureNotifyMask);
  x.Sync(d, False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  unsigned long found = 0;
  for (;;) {
    while (x.Pending(d)) {
      XEvent e;
      x.NextEvent(d, &e);
    }
    found = detail::FindViewable(x, d, root, cls);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (found || left.count() <= 0) break;
    // Windows are created and mapped below the root's children too, so any event may matter;
    // the wait is cut to a second so a grandchild mapped without a root event is still seen.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
  x.CloseDisplay(d);
  return found;
}

// The environment of a program shown in the private X server. The session bus is pointed at
// nothing: without an address the bus library would launch a bus daemon per X server (through
// dbus-launch, where installed), which outlives the test and can hold the program up at start.
inline std::vector<std::string> WindowEnv(const std::string& display, std::vector<std::string> extra) {
  std::vector<std::string> e = {"DISPLAY=" + display, "QV_BACKEND=sdl2", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/qv-test-bus",
                                // Window tests start at the login window, past the agreement and logos.
                                "QV_TEST_START_SHOWN=1",
                                // In sanitizer builds: the window system's own libraries (session bus, GL
                                // driver) keep allocations until the process ends; our code's leaks are
                                // caught by the headless tests.
                                "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  e.insert(e.end(), extra.begin(), extra.end());
  return EnvWith(e);
}

// Starts a private Xvfb (1280x1024, 24 bits) as `server`; answers its display name (":n"), or ""
// when it did not start. Xvfb picks a free display number itself and writes it to fd 3.
// -noreset: by default the server starts over whenever its last client disconnects, and a
// client connecting during that restart is dropped. Programs probe the display with a short
// connection before their real one (SDL does), so on a busy machine the window program's own
// connection could land in the restart and fail with "x11 not available".
// -nolisten tcp: no network listener.
inline std::string StartXvfb(const std::string& xvfb, Child& server, const char* err_path = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  server.pid = Spawn({xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                     EnvWith({}), nullptr, fds[1], err_path);
  close(fds[1]);
  std::string num;
  if (server.pid > 0) {
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, kGenerousMs) > 0) {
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

// The colour record of tests that need none of their own.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
using WindowShot = Shot<Rgb>;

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

// Takes screenshots until `good` accepts one (the frame may reach a newly mapped window a
// little later); false after `ms`. There is no event for "the frame is on the screen", so
// this looks again after every short pause.
template <class Rgb, class Good>
bool ScreenshotWhen(X11& x, const std::string& display, unsigned long window, Shot<Rgb>& out, Good good,
                    int ms = 60000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (Screenshot(x, display, window, out) && good(out)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Writes the shot as a binary PPM (every viewer opens it and it needs no library).
template <class Rgb>
bool WritePpm(const std::filesystem::path& path, const Shot<Rgb>& shot) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", shot.w, shot.h);
  for (const Rgb& p : shot.px) {
    const unsigned char c[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                static_cast<unsigned char>(p.b)};
    std::fwrite(c, 1, 3, f);
  }
  return std::fclose(f) == 0;
}

}  // namespace qvtest::x11

namespace qvtest {

// The class name of the game's window (the demos and the client share it).
inline constexpr const char* kWindowClass = "KMTRDE_QRVOL";

// A program shown in an X11Session: its standard output and error go to files in a folder of
// its own; the process is ended when the object dies.
struct WindowProgram {
  TempDir dir;
  x11::Child child;
  std::string log = dir.str() + "/out.log", errs = dir.str() + "/err.log";
  std::string Output() const { return x11::ReadFile(log) + "\n" + x11::ReadFile(errs); }
};

// One window test's private X server with libX11 loaded, and the program under test.
class X11Session {
 public:
  struct Needs {
    bool xdotool = false;  // the test sends keys and clicks
    bool font = false;     // the program draws text with the sample game's TrueType face
    // The program under test, below the build folder ("online", "tools/windemo/windemo").
    // Missing, it fails the test, unless `optional` (a program built only where an optional
    // library is installed): then it skips it.
    std::string program;
    bool optional = false;
  };

  // Checks, in this order, the SDL2 backend, Xvfb (and xdotool), the face, libX11 and the
  // program, then starts Xvfb. True when the session is up; else the test has been skipped with
  // the reason (something it needs is not installed) or has failed (the program is not built,
  // Xvfb did not start), and the caller returns at once.
  bool StartOrSkip(const Needs& needs) {
#ifndef QV_WITH_SDL2
    return Skip("built without the SDL2 backend");
#endif
    const std::string xvfb = x11::FindProgram("Xvfb");
    if (xvfb.empty()) return Skip("Xvfb not installed");
    if (needs.xdotool && (xdotool_ = x11::FindProgram("xdotool")).empty()) return Skip("xdotool not installed");
    if (needs.font && access(samplegame::kDefaultFont, R_OK) != 0)
      return Skip(std::string("no ") + samplegame::kDefaultFont);
    if (!x11_.Load()) return Skip("libX11 not available");
    if (!needs.program.empty()) {
      program_ = (BuildDir() / needs.program).string();
      if (!x11::Executable(program_.c_str()))
        return needs.optional ? Skip(program_ + " is not built") : Fail(program_ + " is not built");
    }
    display_ = x11::StartXvfb(xvfb, server_);
    if (display_.empty()) return Fail("Xvfb did not start");
    return true;
  }

  const std::string& display() const { return display_; }
  const std::string& program() const { return program_; }
  x11::X11& lib() { return x11_; }

  // The environment of a program shown in this session's X server.
  std::vector<std::string> Env(std::vector<std::string> extra = {}) const {
    return x11::WindowEnv(display_, std::move(extra));
  }
  // Runs xdotool to its end with `env` and answers its output.
  std::string Tool(const std::vector<std::string>& args, const std::vector<std::string>& env) const {
    std::vector<std::string> argv = {xdotool_};
    argv.insert(argv.end(), args.begin(), args.end());
    return x11::RunProgram(argv, env);
  }

  // Starts `argv` with `env` and waits until its output holds `ready`; false, with the test
  // failed and the program's output, when it cannot start or ends without it. With `tries` > 1,
  // a program not ready within `ms` is started again: a machine busy with other work can stall
  // the first start of the GL driver, and one more try tells that apart from a program that
  // cannot start at all.
  bool Launch(WindowProgram& app, const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& ready = "ready", int tries = 1, int ms = x11::kGenerousMs) {
    for (int attempt = 0; attempt < tries; ++attempt) {
      app.child.Stop();
      app.child.pid = x11::Spawn(argv, env, app.log.c_str(), -1, app.errs.c_str());
      if (app.child.pid <= 0) return Fail("cannot start " + argv[0]);
      if (x11::WaitForText(app.log, ready, ms)) return true;
    }
    return Fail(argv[0] + " never wrote \"" + ready + "\":\n" + app.Output());
  }

  // The demos' start: the program under test left up far longer than the test needs (on a busy
  // machine its start alone can take many seconds; the test ends it), in 16-bit RGB565, its
  // first frame written to `png`. False as Launch; a missing frame fails the test but goes on.
  bool LaunchDemo(WindowProgram& app, const std::string& png) {
    if (!Launch(app, {program_, "--seconds", "900", "--screenshot", png}, Env({"QV_PIXEL555=0"}))) return false;
    EXPECT_EQ(access(png.c_str(), R_OK), 0) << "no frame written to " << png;
    return true;
  }

  // The game's viewable window, waited for; 0 when none came.
  unsigned long Window() { return x11::FindWindowByClass(x11_, display_, kWindowClass); }
  template <class Rgb>
  bool Screenshot(unsigned long window, x11::Shot<Rgb>& out) {
    return x11::Screenshot(x11_, display_, window, out);
  }
  template <class Rgb, class Good>
  bool ScreenshotWhen(unsigned long window, x11::Shot<Rgb>& out, Good good, int ms = 60000) {
    return x11::ScreenshotWhen(x11_, display_, window, out, good, ms);
  }

 private:
  static bool Skip(const std::string& why) {
    [&] { GTEST_SKIP() << why; }();
    return false;
  }
  static bool Fail(const std::string& why) {
    [&] { FAIL() << why; }();
    return false;
  }

  std::string xdotool_, display_, program_;
  x11::X11 x11_;
  x11::Child server_;
};

}  // namespace qvtest
