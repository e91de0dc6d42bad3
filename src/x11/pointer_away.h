// The pointer gone to a surface the X server does not own, under XWayland.
// There a press on a Wayland program's window, on the compositor's title
// bars, bars and panels or on the empty desktop reaches no X client at all
// (no event, not even XInput 2's raw ones, and the focus stays), so a
// pop-up menu that holds no grab cannot hear of it. What X does tell is
// that the pointer left our windows for a point where no X window lies:
// then, once it has stayed away a moment (no EnterNotify on ours), the user
// has turned elsewhere. UI thread only.
#pragma once

#include <X11/Xlib.h>
#include <tcl.h>
#include <tk.h>

#include <string>

namespace brelquin::x11 {

// Whether the display is XWayland's: its RandR outputs are named
// XWAYLAND..., or it has the XWAYLAND extension.
bool is_xwayland(Display* display);

class PointerAway {
 public:
  // Runs the Tcl command `command` (no arguments) once the pointer, while
  // started, left the windows of `main`'s application for no X window and
  // stayed there for a moment. On a display that is not XWayland's it
  // never runs: the press watch sees every press there.
  PointerAway(Tcl_Interp* interp, Tk_Window main, std::string command);
  ~PointerAway();
  PointerAway(const PointerAway&) = delete;
  PointerAway& operator=(const PointerAway&) = delete;

  void start();
  void stop();

 private:
  static int on_event(ClientData data, XEvent* event);
  static void on_stayed_away(ClientData data);
  void disarm();
  bool over_no_x_window(int x, int y) const;

  Tcl_Interp* interp_;
  Display* display_ = nullptr;  // Tk's; null without a main window
  Window root_ = None;
  std::string command_;
  int xwayland_ = -1;  // unknown until the first start, then 0 or 1
  bool started_ = false;
  Tcl_TimerToken timer_ = nullptr;  // pending once the pointer left
};

}  // namespace brelquin::x11
