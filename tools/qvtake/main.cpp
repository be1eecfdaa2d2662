// qvtake: a stand-in client for the starter's tests. It runs the client's own start-up step on
// qvconfig.ini (read, free dead bindings, take the first ticked free entry, bind this process,
// write back), prints what it took, and stays alive.
//
//   qvtake [--dir DIR] [--hold SECONDS | --hold-until FILE] [--window] [--dialog TITLE]...
//
// --window opens a window of the client's class (WM_CLASS KMTRDE_QRVOL, _NET_WM_PID) and each
// --dialog a dialog-type window with that title; a dialog asked to close prints "closed TITLE"
// and goes. Output: "took N ACCOUNT" or "took none", then "ready" once the windows are mapped.
// Without --hold or --hold-until it stays until it is ended.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/auto_login.h"
#include "engine/platform/os/process.h"

#ifdef QV_QVTAKE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: qvtake [--dir DIR] [--hold SECONDS | --hold-until FILE] [--window] [--dialog TITLE]...\n"
               "Takes an auto-login entry of DIR/qvconfig.ini as a starting client does (binding this\n"
               "process's id), prints \"took N ACCOUNT\" or \"took none\", then \"ready\", and stays alive.\n"
               "  --hold SECONDS     end after that long      --hold-until FILE  end once FILE exists\n"
               "  --window           a window of the client's class   --dialog TITLE  a dialog window\n");
}

struct Options {
  std::string dir = ".";
  int holdSeconds = -1;
  std::string holdUntil;
  bool window = false;
  std::vector<std::string> dialogs;
};

bool Held(const Options& o, std::chrono::steady_clock::time_point start) {
  if (g_stop) return false;
  if (o.holdSeconds >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(o.holdSeconds)) return false;
  if (!o.holdUntil.empty() && access(o.holdUntil.c_str(), F_OK) == 0) return false;
  return true;
}

#ifdef QV_QVTAKE_X11
struct Windows {
  Display* d = nullptr;
  std::vector<std::pair<Window, std::string>> all;  // the main window has an empty name here
  Atom deleteWindow = 0;
};

Window MakeWindow(Windows& w, const std::string& title, bool dialog, int x) {
  Display* d = w.d;
  const Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), x, 10, dialog ? 240 : 320, dialog ? 80 : 200, 0, 0,
                                         dialog ? 0xc0c0c0 : 0x3060a0);
  XClassHint hint{};
  hint.res_name = const_cast<char*>(dialog ? "qvtake" : "online");
  hint.res_class = const_cast<char*>(dialog ? "QvtakeDialog" : "KMTRDE_QRVOL");
  XSetClassHint(d, win, &hint);
  XStoreName(d, win, title.c_str());
  XChangeProperty(d, win, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  const long pid = static_cast<long>(getpid());
  XChangeProperty(d, win, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  if (dialog) {
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
  }
  XSetWMProtocols(d, win, &w.deleteWindow, 1);
  XSelectInput(d, win, StructureNotifyMask);
  XMapWindow(d, win);
  return win;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--dir" && i + 1 < argc) o.dir = argv[++i];
    else if (a == "--hold" && i + 1 < argc) o.holdSeconds = std::atoi(argv[++i]);
    else if (a == "--hold-until" && i + 1 < argc) o.holdUntil = argv[++i];
    else if (a == "--window") o.window = true;
    else if (a == "--dialog" && i + 1 < argc) o.dialogs.push_back(argv[++i]);
    else {
      Usage(stderr);
      return 2;
    }
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  if (chdir(o.dir.c_str()) != 0) {
    std::fprintf(stderr, "qvtake: cannot enter %s\n", o.dir.c_str());
    return 2;
  }
  // The client's own start-up step, in the current directory.
  Assist_ReadQvConfig();
  const QvConfigEntry* e = Assist_GetQvConfigEntry();
  if (e->autoLogin == 1) std::printf("took %d %s\n", static_cast<int>(os::ProcessId()), e->username);
  else std::printf("took none\n");
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
#ifdef QV_QVTAKE_X11
  Windows w;
  if (o.window || !o.dialogs.empty()) {
    w.d = XOpenDisplay(nullptr);
    if (w.d == nullptr) {
      std::fprintf(stderr, "qvtake: no X display\n");
      return 1;
    }
    w.deleteWindow = XInternAtom(w.d, "WM_DELETE_WINDOW", False);
    int x = 10;
    if (o.window) w.all.emplace_back(MakeWindow(w, "online", false, x), "");
    for (const std::string& title : o.dialogs) w.all.emplace_back(MakeWindow(w, title, true, x += 250), title);
    std::size_t mapped = 0;
    while (mapped < w.all.size()) {
      XEvent ev;
      XNextEvent(w.d, &ev);
      if (ev.type == MapNotify) ++mapped;
    }
  }
#else
  if (o.window || !o.dialogs.empty()) {
    std::fprintf(stderr, "qvtake: built without X11\n");
    return 1;
  }
#endif
  std::printf("ready\n");
  std::fflush(stdout);
  while (Held(o, start)) {
#ifdef QV_QVTAKE_X11
    while (w.d != nullptr && XPending(w.d)) {
      XEvent ev;
      XNextEvent(w.d, &ev);
      if (ev.type == ClientMessage && static_cast<Atom>(ev.xclient.data.l[0]) == w.deleteWindow) {
        for (auto it = w.all.begin(); it != w.all.end(); ++it) {
          if (it->first != ev.xclient.window) continue;
          // The window is gone on the server before the line says so: a reader who sees the line
          // and then lists the windows must not still find it.
          XDestroyWindow(w.d, it->first);
          XSync(w.d, False);
          std::printf("closed %s\n", it->second.empty() ? "online" : it->second.c_str());
          std::fflush(stdout);
          w.all.erase(it);
          break;
        }
      }
    }
    pollfd p{w.d != nullptr ? ConnectionNumber(w.d) : -1, POLLIN, 0};
    poll(&p, 1, 100);
#else
    usleep(100000);
#endif
  }
#ifdef QV_QVTAKE_X11
  if (w.d) XCloseDisplay(w.d);
#endif
  return 0;
}
