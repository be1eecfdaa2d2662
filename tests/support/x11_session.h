#pragma once
// Helpers for tests that run a program in a real window under a private X server: finding
// and spawning programs, waiting for their output, and libX11 loaded at run time so test
// programs need no link-time X dependency. qvtest::X11Session at the end holds one test's
// prelude: the checks that skip it when something it needs is not installed, the private X
// server, the program's start and its window. Xlib itself stays in x11_session.cpp: its macros
// (None, Bool, Status ...) would clash with the test framework and with the files after this
// one in a unity batch. A test that calls libX11 itself includes tests/support/x11_lib.h.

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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

extern char** environ;

namespace qvtest::x11 {

using namespace qvtest::proc;

// libX11's entry points, loaded at run time (defined in tests/support/x11_lib.h).
struct X11;

// The first viewable window whose class is `cls`, waiting for the server to announce new and
// mapped windows (structure events on the root) until it is there; 0 after `ms`.
unsigned long FindWindowByClass(X11& x, const std::string& display, const std::string& cls, int ms = kGenerousMs);

// The environment of a program shown in the private X server. The session bus is pointed at
// nothing: without an address the bus library would launch a bus daemon per X server (through
// dbus-launch, where installed), which outlives the test and can hold the program up at start.
std::vector<std::string> WindowEnv(const std::string& display, std::vector<std::string> extra);

// Starts a private Xvfb (1280x1024, 24 bits) as `server`, with `extra` arguments (a font path
// "-fp ..."); answers its display name (":n"), or "" when it did not start.
std::string StartXvfb(const std::string& xvfb, Child& server, const char* err_path = nullptr,
                      const std::vector<std::string>& extra = {});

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
bool Screenshot(X11& x, const std::string& display, unsigned long window, WindowShot& out);

template <class Rgb>
bool Screenshot(X11& x, const std::string& display, unsigned long window, Shot<Rgb>& out) {
  WindowShot shot;
  if (!Screenshot(x, display, window, shot)) return false;
  out.w = shot.w;
  out.h = shot.h;
  out.px.resize(shot.px.size());
  for (size_t i = 0; i < shot.px.size(); ++i) out.px[i] = Rgb{shot.px[i].r, shot.px[i].g, shot.px[i].b};
  return true;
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
  X11Session();
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  struct Needs {
    bool xdotool = false;  // the test sends keys and clicks
    bool font = false;     // the program draws text with the sample game's TrueType face
    // The program under test, below the build folder ("online", "tools/windemo/windemo").
    // Missing, it fails the test, unless `optional` (a program built only where an optional
    // library is installed): then it skips it.
    std::string program;
    bool optional = false;
    // More arguments of the X server, e.g. {"-fp", "built-ins"}: the core fonts it offers.
    std::vector<std::string> serverArgs{};
  };

  // Checks, in this order, the SDL2 backend, Xvfb (and xdotool), the face, libX11 and the
  // program, then starts Xvfb. True when the session is up; else the test has been skipped with
  // the reason (something it needs is not installed) or has failed (the program is not built,
  // Xvfb did not start), and the caller returns at once.
  bool StartOrSkip(const Needs& needs);

  const std::string& display() const { return display_; }
  const std::string& program() const { return program_; }
  x11::X11& lib() { return *x11_; }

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
  unsigned long Window() { return x11::FindWindowByClass(*x11_, display_, kWindowClass); }
  template <class Rgb>
  bool Screenshot(unsigned long window, x11::Shot<Rgb>& out) {
    return x11::Screenshot(*x11_, display_, window, out);
  }
  template <class Rgb, class Good>
  bool ScreenshotWhen(unsigned long window, x11::Shot<Rgb>& out, Good good, int ms = 60000) {
    return x11::ScreenshotWhen(*x11_, display_, window, out, good, ms);
  }

 private:
  // The test skipped (Skip) or failed (Fail) with `why`; both answer false.
  static bool Skip(const std::string& why) {
    [&] { GTEST_SKIP() << why; }();
    return false;
  }
  static bool Fail(const std::string& why) {
    [&] { FAIL() << why; }();
    return false;
  }

  std::string xdotool_, display_, program_;
  std::unique_ptr<x11::X11> x11_;
  x11::Child server_;
};

}  // namespace qvtest
