/*
 * Lists and steers other programs' windows over a private X connection. TopLevelWindows walks the
 * root's children, swaps a window manager's frame for the client inside it, adds what the client
 * list names besides, and has Describe read each window's properties. The action methods send a
 * message or request and flush it without waiting for the outcome. Windows may vanish at any
 * moment, so X errors are swallowed and a failed query leaves a field at its default.
 */
#include "companion/rt/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace crt::x11 {

namespace {

Display* D(void* p) { return static_cast<Display*>(p); }

// Swallows the errors of windows that vanish while they are looked at.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// With only_if_exists False the server creates a missing atom, so the result can be compared and
// sent even when no other program has used the name yet.
Atom Intern(Display* d, const char* name) { return XInternAtom(d, name, False); }

// A property's items (32-bit format: longs) or bytes (8-bit); empty when absent.
bool GetProperty(Display* d, Window w, Atom property, Atom type, std::vector<unsigned char>* bytes,
                 std::vector<unsigned long>* items) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // At most 4096 32-bit units (16384 bytes) are read. A property of another type than the one
  // asked for still answers Success with zero items, so a true result can come with an empty list.
  if (XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) != Success)
    return false;
  bool ok = data != nullptr && actualType != None;
  if (ok && format == 32 && items != nullptr) {
    // Xlib hands out 32-bit items as C longs, 8 bytes each on 64-bit Linux, so the data must be
    // read as longs and not as 32-bit integers.
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    items->assign(longs, longs + count);
  } else if (ok && format == 8 && bytes != nullptr) {
    bytes->assign(data, data + count);
  } else {
    ok = false;
  }
  if (data) XFree(data);
  return ok;
}

// Reads at most one unit, since only the reported type matters: it is None when the property does
// not exist.
bool HasProperty(Display* d, Window w, Atom property) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool ok = XGetWindowProperty(d, w, property, 0, 1, False, AnyPropertyType, &actualType, &format, &count, &after,
                                     &data) == Success &&
                  actualType != None;
  if (data) XFree(data);
  return ok;
}

// Prefers the UTF-8 title and falls back to WM_NAME, whose bytes are passed on without conversion
// from their own encoding.
std::string Title(Display* d, Window w) {
  std::vector<unsigned char> bytes;
  if (GetProperty(d, w, Intern(d, "_NET_WM_NAME"), Intern(d, "UTF8_STRING"), &bytes, nullptr))
    return std::string(bytes.begin(), bytes.end());
  if (GetProperty(d, w, XA_WM_NAME, AnyPropertyType, &bytes, nullptr)) return std::string(bytes.begin(), bytes.end());
  return {};
}

ForeignWindow Describe(Display* d, Window w) {
  ForeignWindow f;
  f.id = w;
  XClassHint hint{};
  if (XGetClassHint(d, w, &hint)) {
    // Class and instance name are joined by a line break, as in "Launcher\nlauncher"; a missing
    // half stays empty but the break remains.
    f.className = std::string(hint.res_class ? hint.res_class : "") + "\n" + (hint.res_name ? hint.res_name : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  f.title = Title(d, w);
  XWindowAttributes wa{};
  // IsViewable also requires every ancestor to be mapped, so a mapped client inside an unmapped
  // frame counts as not visible.
  f.visible = XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable;
  Window owner = 0;
  f.hasParent = XGetTransientForHint(d, w, &owner) && owner != 0;
  std::vector<unsigned long> items;
  // The mask keeps the low 32 bits, because Xlib may sign-extend an item when it widens it to a
  // long.
  if (GetProperty(d, w, Intern(d, "_NET_WM_PID"), XA_CARDINAL, nullptr, &items) && !items.empty())
    f.pid = static_cast<std::int64_t>(items[0] & 0xffffffffu);
  items.clear();
  if (GetProperty(d, w, Intern(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, nullptr, &items)) {
    const Atom dialog = Intern(d, "_NET_WM_WINDOW_TYPE_DIALOG");
    f.standardDialog = std::find(items.begin(), items.end(), dialog) != items.end();
  }
  return f;
}

// EWMH requests name their target in the event's window field but go to the root; the two
// substructure masks bring them to the window manager listening there.
void SendToRoot(Display* d, Window w, Atom type, long a0, long a1, long a2) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1;
  e.xclient.data.l[2] = a2;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

Desktop::Desktop(const std::string& display) {
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
}

Desktop::~Desktop() {
  if (display_) XCloseDisplay(D(display_));
}

std::vector<ForeignWindow> Desktop::TopLevelWindows() {
  std::vector<ForeignWindow> out;
  if (!display_) return out;
  Display* d = D(display_);
  const Window root = DefaultRootWindow(d);
  const Atom wmState = Intern(d, "WM_STATE");
  // Keeps a window from being listed twice when it turns up both in the tree and in
  // _NET_CLIENT_LIST.
  std::set<Window> seen;
  Window r = 0, up = 0, *kids = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, root, &r, &up, &kids, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      Window w = kids[i];
      if (!HasProperty(d, w, wmState)) {
        // A frame of a window manager holds the client one level down.
        Window r2 = 0, up2 = 0, *inner = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, w, &r2, &up2, &inner, &n)) {
          for (unsigned int k = 0; k < n; ++k)
            if (HasProperty(d, inner[k], wmState)) {
              w = inner[k];
              break;
            }
          if (inner) XFree(inner);
        }
      }
      if (seen.insert(w).second) out.push_back(Describe(d, w));
    }
    if (kids) XFree(kids);
  }
  // Catches clients the walk misses, such as those nested more than one level below a root child.
  std::vector<unsigned long> clients;
  if (GetProperty(d, root, Intern(d, "_NET_CLIENT_LIST"), XA_WINDOW, nullptr, &clients))
    for (unsigned long w : clients)
      if (seen.insert(w).second) out.push_back(Describe(d, w));
  return out;
}

void Desktop::PostClose(std::uint64_t window) {
  if (!display_) return;
  Display* d = D(display_);
  const Window w = static_cast<Window>(window);
  const Atom protocols = Intern(d, "WM_PROTOCOLS"), deleteWindow = Intern(d, "WM_DELETE_WINDOW");
  Atom* list = nullptr;
  int n = 0;
  bool takesDelete = false;
  if (XGetWMProtocols(d, w, &list, &n)) {
    takesDelete = std::find(list, list + n, deleteWindow) != list + n;
    XFree(list);
  }
  if (takesDelete) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(deleteWindow);
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask delivers the message to the client that created the window.
    XSendEvent(d, w, False, NoEventMask, &e);
  } else {
    // The time comes first here and the source indication (2, a pager) second; _NET_ACTIVE_WINDOW
    // takes them the other way round.
    SendToRoot(d, w, Intern(d, "_NET_CLOSE_WINDOW"), CurrentTime, 2, 0);
  }
  XFlush(d);
}

void Desktop::Activate(std::uint64_t window) {
  if (!display_) return;
  Display* d = D(display_);
  const Window w = static_cast<Window>(window);
  SendToRoot(d, w, Intern(d, "_NET_ACTIVE_WINDOW"), 2, CurrentTime, 0);
  // Without a window manager nobody answers the message: raise and focus by hand.
  XRaiseWindow(d, w);
  XWindowAttributes wa{};
  // Focusing a window that is not viewable is an X error, hence the check.
  if (XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable) XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XFlush(d);
}

void Desktop::ShowNormal(std::uint64_t window) {
  if (!display_) return;
  Display* d = D(display_);
  XMapRaised(d, static_cast<Window>(window));
  XFlush(d);
}

void Desktop::Hide(std::uint64_t window) {
  if (!display_) return;
  Display* d = D(display_);
  // Withdrawing also sends the root a synthetic UnmapNotify, which tells a window manager to let
  // go of the window even if it was already unmapped.
  XWithdrawWindow(d, static_cast<Window>(window), DefaultScreen(d));
  XFlush(d);
}

}  // namespace crt::x11
