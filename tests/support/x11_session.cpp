// The window tests' calls into libX11 (loaded at run time) and the private X server's start.

#include "tests/support/x11_session.h"

#include "tests/support/x11_lib.h"

namespace qvtest::x11 {

namespace {
// A viewable window of the class among the root's children (and theirs); 0 when none.
unsigned long FindViewable(X11& x, Display* d, Window parent, const std::string& cls) {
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
}  // namespace

unsigned long FindWindowByClass(X11& x, const std::string& display, const std::string& cls, int ms) {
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
    found = FindViewable(x, d, root, cls);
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

std::vector<std::string> WindowEnv(const std::string& display, std::vector<std::string> extra) {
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

// Xvfb picks a free display number itself and writes it to fd 3.
// -noreset: by default the server starts over whenever its last client disconnects, and a
// client connecting during that restart is dropped. Programs probe the display with a short
// connection before their real one (SDL does), so on a busy machine the window program's own
// connection could land in the restart and fail with "x11 not available".
// -nolisten tcp: no network listener.
std::string StartXvfb(const std::string& xvfb, Child& server, const char* err_path,
                      const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::vector<std::string> argv = {xvfb, "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  server.pid = Spawn(argv, EnvWith({}), nullptr, fds[1], err_path);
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

bool Screenshot(X11& x, const std::string& display, unsigned long window, WindowShot& out) {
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

namespace qvtest {

X11Session::X11Session() : x11_(std::make_unique<x11::X11>()) {}
X11Session::~X11Session() = default;

bool X11Session::StartOrSkip(const Needs& needs) {
#ifndef QV_WITH_SDL2
  return Skip("built without the SDL2 backend");
#endif
  const std::string xvfb = x11::FindProgram("Xvfb");
  if (xvfb.empty()) return Skip("Xvfb not installed");
  if (needs.xdotool && (xdotool_ = x11::FindProgram("xdotool")).empty()) return Skip("xdotool not installed");
  if (needs.font && access(samplegame::kDefaultFont, R_OK) != 0)
    return Skip(std::string("no ") + samplegame::kDefaultFont);
  if (!x11_->Load()) return Skip("libX11 not available");
  if (!needs.program.empty()) {
    program_ = (BuildDir() / needs.program).string();
    if (!x11::Executable(program_.c_str()))
      return needs.optional ? Skip(program_ + " is not built") : Fail(program_ + " is not built");
  }
  display_ = x11::StartXvfb(xvfb, server_, nullptr, needs.serverArgs);
  if (display_.empty()) return Fail("Xvfb did not start");
  return true;
}

}  // namespace qvtest
