#include "x11/focus_loss.h"

#include "x11/x_requests.h"

#include <tk.h>

namespace brelquin::x11 {
namespace {

struct Watch {
  Tcl_Interp* interp;
  Display* display;
  Tcl_Obj* command;  // holds a reference
};

// Whether the keyboard goes to one of our windows now. With the focus at
// PointerRoot (where releasing a pop-up menu's grab can leave it) it goes
// to the window under the pointer.
bool focus_is_ours(Display* display) {
  XErrorTrap trap(display);
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(display, &focus, &revert_to);
  if (focus == PointerRoot) {
    Window root = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &focus, &root_x, &root_y, &x,
                       &y, &mask))
      focus = None;
  }
  return focus != None && Tk_IdToWindow(display, focus) != nullptr;
}

void run_command(ClientData data) {
  auto* watch = static_cast<Watch*>(data);
  if (focus_is_ours(watch->display)) return;
  Tcl_Obj* word = watch->command;
  if (Tcl_EvalObjv(watch->interp, 1, &word, TCL_EVAL_GLOBAL) != TCL_OK)
    Tcl_BackgroundException(watch->interp, TCL_ERROR);
}

// A focus change the server made (not one Tk made up between its own
// windows, nor a grab's) that took the focus from one of our windows; where
// it went shows once the events at hand are handled.
bool server_moved_focus(const XEvent& event) {
  if (event.type != FocusOut || event.xfocus.send_event) return false;
  return event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed;
}

int on_event(ClientData data, XEvent* event) {
  if (server_moved_focus(*event) && Tk_IdToWindow(event->xany.display, event->xfocus.window)) {
    Tcl_CancelIdleCall(run_command, data);
    Tcl_DoWhenIdle(run_command, data);
  }
  return 0;  // Tk goes on handling the event as ever
}

void forget(ClientData data, Tcl_Interp*) {
  Tk_DeleteGenericHandler(on_event, data);
  Tcl_CancelIdleCall(run_command, data);
  auto* watch = static_cast<Watch*>(data);
  Tcl_DecrRefCount(watch->command);
  delete watch;
}

}  // namespace

void when_focus_leaves_program(Tcl_Interp* interp, const std::string& command) {
  Display* display = Tk_Display(Tk_MainWindow(interp));
  auto* watch = new Watch{interp, display,
                          Tcl_NewStringObj(command.data(), static_cast<int>(command.size()))};
  Tcl_IncrRefCount(watch->command);
  Tk_CreateGenericHandler(on_event, watch);
  Tcl_CallWhenDeleted(interp, forget, watch);
}

}  // namespace brelquin::x11
