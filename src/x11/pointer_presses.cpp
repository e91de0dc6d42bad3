#include "x11/pointer_presses.h"

// Xlib's interface for extensions: the per-connection error hook.
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>

#include <array>

namespace brelquin::x11 {
namespace {

// Tk's error handler serves Tk's own connections only; for any other it
// hands the error to Xlib's default, which ends the process. Every error
// on our connection is dropped here first, by the per-connection hook Xlib
// gives extensions: none of our requests has a result an error could spoil
// beyond the press it was about.
Bool drop_error(Display*, XErrorEvent*, xError*) { return False; }

}  // namespace

PointerPresses::PointerPresses(Tcl_Interp* interp, Tk_Window main, std::string command)
    : interp_(interp), command_(std::move(command)) {
  if (!main) {
    unavailable_ = true;
    return;
  }
  display_name_ = DisplayString(Tk_Display(main));
  screen_ = Tk_ScreenNumber(main);
}

PointerPresses::~PointerPresses() {
  if (!display_) return;
  Tcl_DeleteFileHandler(ConnectionNumber(display_));
  XCloseDisplay(display_);
}

bool PointerPresses::open() {
  if (display_) return true;
  if (unavailable_) return false;
  // A server full of clients refuses the connection for now only: the
  // next start tries again.
  display_ = XOpenDisplay(display_name_.c_str());
  if (!display_) return false;
  unavailable_ = true;
  for (int code = 1; code < 256; ++code) XESetWireToError(display_, code, &drop_error);
  int event_base = 0, error_base = 0;
  int major = 2, minor = 1;  // what we speak
  if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event_base, &error_base) ||
      XIQueryVersion(display_, &major, &minor) != Success || major < 2) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return false;
  }
  Tcl_CreateFileHandler(ConnectionNumber(display_), TCL_READABLE, &PointerPresses::on_readable,
                        this);
  unavailable_ = false;
  return true;
}

void PointerPresses::select_presses(bool on) {
  std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
  if (on) XISetMask(mask.data(), XI_RawButtonPress);
  XIEventMask events{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
  XISelectEvents(display_, RootWindow(display_, screen_), &events, 1);
  XFlush(display_);
}

void PointerPresses::start() {
  if (started_ || !open()) return;
  started_ = true;
  select_presses(true);
}

void PointerPresses::stop() {
  if (!started_) return;
  started_ = false;
  select_presses(false);
}

void PointerPresses::on_readable(ClientData data, int) {
  static_cast<PointerPresses*>(data)->read_events();
}

void PointerPresses::read_events() {
  bool pressed = false;
  // XPending reads what the server sent; a connection the server closed
  // ends in Xlib's I/O error handler, as Tk's own does.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    XGenericEventCookie& cookie = event.xcookie;
    if (cookie.type != GenericEvent || cookie.extension != opcode_) continue;
    if (cookie.evtype == XI_RawButtonPress) pressed = true;
  }
  if (!pressed || !started_) return;
  Window root = None, child = None;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned buttons = 0;
  if (!XQueryPointer(display_, RootWindow(display_, screen_), &root, &child, &x, &y, &window_x,
                     &window_y, &buttons))
    return;  // on another screen: not over anything of ours
  Tcl_Obj* words[] = {Tcl_NewStringObj(command_.data(), static_cast<int>(command_.size())),
                      Tcl_NewIntObj(x), Tcl_NewIntObj(y)};
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  if (Tcl_EvalObjv(interp_, 3, words, TCL_EVAL_GLOBAL) != TCL_OK)
    Tcl_BackgroundException(interp_, TCL_ERROR);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
}

}  // namespace brelquin::x11
