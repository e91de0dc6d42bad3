#include "x11/focus_loss.h"

#include "x11/x_requests.h"

#include <X11/Xatom.h>
#include <tk.h>

namespace brelquin::x11 {
namespace {

// Long enough for a window manager's focus hand-over to end (metacity's
// takes about 20 ms), short enough to feel immediate.
constexpr int SETTLE_MS = 100;

constexpr const char* ACTIVE_WINDOW = "_NET_ACTIVE_WINDOW";

struct Watch {
  Tcl_Interp* interp;
  Display* display;
  Window root;
  Atom active_window;  // the atom, None until a window manager made it
  Tcl_Obj* command;    // holds a reference
  Tcl_TimerToken settle = nullptr;
};

}  // namespace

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

namespace {

// Whether the window manager, when it names an active window, names one
// of ours (Tk's wrapper of a toplevel).
bool active_window_is_ours(const Watch& watch) {
  const Property active = read_property(watch.display, watch.root, ACTIVE_WINDOW, 1);
  if (active.type != XA_WINDOW || active.format != 32 || active.items.size() != 1) return true;
  const Window window = static_cast<Window>(cardinal(active.items[0]));
  return window != None && Tk_IdToWindow(watch.display, window) != nullptr;
}

void on_settled(ClientData data) {
  auto* watch = static_cast<Watch*>(data);
  watch->settle = nullptr;
  if (focus_is_ours(watch->display) && active_window_is_ours(*watch)) return;
  Tcl_Obj* word = watch->command;
  if (Tcl_EvalObjv(watch->interp, 1, &word, TCL_EVAL_GLOBAL) != TCL_OK)
    Tcl_BackgroundException(watch->interp, TCL_ERROR);
}

// A focus change the server made (not one Tk made up between its own
// windows, nor a grab's) to or from one of our windows.
bool server_moved_focus(const XEvent& event) {
  if (event.type != FocusOut && event.type != FocusIn) return false;
  if (event.xfocus.send_event) return false;
  if (event.xfocus.mode != NotifyNormal && event.xfocus.mode != NotifyWhileGrabbed) return false;
  return Tk_IdToWindow(event.xany.display, event.xfocus.window) != nullptr;
}

bool active_window_changed(const Watch& watch, const XEvent& event) {
  return event.type == PropertyNotify && event.xproperty.window == watch.root &&
         watch.active_window != None && event.xproperty.atom == watch.active_window;
}

int on_event(ClientData data, XEvent* event) {
  auto* watch = static_cast<Watch*>(data);
  if (event->xany.display != watch->display) return 0;
  if (server_moved_focus(*event) || active_window_changed(*watch, *event)) {
    // Checked once the focus has been still for a moment.
    if (watch->settle) Tcl_DeleteTimerHandler(watch->settle);
    watch->settle = Tcl_CreateTimerHandler(SETTLE_MS, on_settled, watch);
  }
  return 0;  // Tk goes on handling the event as ever
}

void forget(ClientData data, Tcl_Interp*) {
  Tk_DeleteGenericHandler(on_event, data);
  auto* watch = static_cast<Watch*>(data);
  if (watch->settle) Tcl_DeleteTimerHandler(watch->settle);
  Tcl_DecrRefCount(watch->command);
  delete watch;
}

}  // namespace

void when_focus_leaves_program(Tcl_Interp* interp, const std::string& command) {
  const Tk_Window main = Tk_MainWindow(interp);
  if (!main) return;
  Display* display = Tk_Display(main);
  const Window root = RootWindow(display, Tk_ScreenNumber(main));
  auto* watch = new Watch{interp, display, root, intern_atom(display, ACTIVE_WINDOW),
                          Tcl_NewStringObj(command.data(), static_cast<int>(command.size()))};
  Tcl_IncrRefCount(watch->command);
  select_root_events(display, root, PropertyChangeMask);
  Tk_CreateGenericHandler(on_event, watch);
  Tcl_CallWhenDeleted(interp, forget, watch);
}

}  // namespace brelquin::x11
