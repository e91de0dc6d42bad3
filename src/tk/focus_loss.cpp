#include "tk/focus_loss.h"

#include "tk/x_requests.h"

#include <tk.h>

namespace brelquin::tk {
namespace {

struct Watch {
  Tcl_Interp* interp;
  Display* display;
  Obj command;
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
  Tcl_Obj* word = watch->command.get();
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
  delete static_cast<Watch*>(data);
}

}  // namespace

void when_focus_leaves_program(const Interp& interp, const std::string& command) {
  Display* display = Tk_Display(Tk_MainWindow(interp.raw()));
  auto* watch = new Watch{interp.raw(), display, Obj::text(command)};
  Tk_CreateGenericHandler(on_event, watch);
  Tcl_CallWhenDeleted(interp.raw(), forget, watch);
}

}  // namespace brelquin::tk
