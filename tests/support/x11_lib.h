#pragma once
// libX11's entry points for the window tests, loaded at run time so test programs need no
// link-time X dependency. Only tests that call libX11 themselves include this; it brings Xlib's
// macros (None, Bool, Status ...), so include it last, and such a test file is compiled on its
// own rather than in a unity batch.

#include <dlfcn.h>

#include "tests/support/x11_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qvtest::x11 {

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
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  // Windows of other programs come and go while a test walks the tree or reads their pixels: a
  // request about one that has just gone fails (the call answers 0 or null) rather than ending
  // the test program, as Xlib's own handler would.
  static int IgnoreGoneWindows(Display*, XErrorEvent*) { return 0; }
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
    SetErrorHandler = reinterpret_cast<decltype(SetErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    if (SetErrorHandler) SetErrorHandler(&IgnoreGoneWindows);
    return OpenDisplay && CloseDisplay && GetImage && GetWindowAttributes && QueryTree && GetClassHint && Free &&
           SelectInput && Pending && NextEvent && Sync;
  }
};

}  // namespace qvtest::x11
