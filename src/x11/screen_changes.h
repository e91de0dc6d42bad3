// Changes of the screen a window is fitted to while it is open: the
// screen's size (RandR: a laptop leaving its dock, a monitor unplugged,
// `xrandr --fb`), and the work area the panels leave (_NET_WORKAREA: a
// panel added, moved or grown). Tk follows neither: it does not even learn
// the screen's new size, so each change of the screen is also handed to
// Xlib here. RandR's own events cannot be had through Tk (its event loop
// drops every event past the core ones), so the screen's change is read
// from the root window's own ConfigureNotify, which the server sends with
// every new size. UI thread only.
#pragma once

#include <tk.h>

#include <functional>

namespace brelquin::x11 {

class ScreenChanges {
 public:
  // Calls `on_change` (which must not throw) after each change of the
  // screen of Tk's main window, once Xlib and so Tk know the new size.
  ScreenChanges(Tk_Window main, std::function<void()> on_change);
  ~ScreenChanges();
  ScreenChanges(const ScreenChanges&) = delete;
  ScreenChanges& operator=(const ScreenChanges&) = delete;

 private:
  static int on_event(ClientData data, XEvent* event);

  Display* display_ = nullptr;
  Window root_ = None;
  Atom work_area_ = None, current_desktop_ = None;
  std::function<void()> on_change_;
};

}  // namespace brelquin::x11
