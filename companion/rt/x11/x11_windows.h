#pragma once
// Other programs' top-level windows on an X11 desktop, for the companion run time: listing them
// (class, title, visibility, owner, window type, process id), asking one to close, activating,
// showing and hiding. Works with a window manager (EWMH) and without one (a bare X server such as
// Xvfb, where top-level windows are the root's children).
//
// - Listing: the root's children in stacking order; a child without WM_STATE that has a child
//   with WM_STATE is a window manager's frame and stands for that child. Windows listed only in
//   _NET_CLIENT_LIST follow. Hidden (withdrawn) windows are still the root's children, so they are
//   listed too.
// - Close: WM_DELETE_WINDOW when the window takes it, else _NET_CLOSE_WINDOW to the root.
// - Activate: _NET_ACTIVE_WINDOW to the root (as a pager), then raise and focus the window.
// - Show: map and raise; hide: withdraw. Neither waits.
//
// Threading: one connection of its own, used from one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "companion/rt/runtime.h"

namespace crt::x11 {

class Desktop {
 public:
  // Connects to `display` (empty: $DISPLAY). connected() is false when there is no X server;
  // every call then does nothing and the list is empty.
  explicit Desktop(const std::string& display = {});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool connected() const { return display_ != nullptr; }
  std::vector<ForeignWindow> TopLevelWindows();
  void PostClose(std::uint64_t window);
  void Activate(std::uint64_t window);
  void ShowNormal(std::uint64_t window);
  void Hide(std::uint64_t window);

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace crt::x11
