#include "x11/pointer_away.h"

#include "x11/x_requests.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace brelquin::x11 {
namespace {

// Long enough for a pointer that overshot the window to come back, short
// enough that a click on a bar closes the menu at once as far as a user
// can tell.
constexpr int STAY_AWAY_MS = 400;

bool named_xwayland(const char* name) { return std::strncmp(name, "XWAYLAND", 8) == 0; }

}  // namespace

bool is_xwayland(Display* display) {
  XErrorTrap trap(display);
  int opcode = 0, event_base = 0, error_base = 0;
  if (XQueryExtension(display, "XWAYLAND", &opcode, &event_base, &error_base)) return true;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
  XRRScreenResources* resources =
      XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return false;
  bool found = false;
  for (int i = 0; i < resources->noutput && !found; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (!output) continue;
    found = output->name && named_xwayland(output->name);
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return found;
}

PointerAway::PointerAway(Tcl_Interp* interp, Tk_Window main, std::string command)
    : interp_(interp), command_(std::move(command)) {
  if (!main) return;
  display_ = Tk_Display(main);
  root_ = RootWindow(display_, Tk_ScreenNumber(main));
  Tk_CreateGenericHandler(on_event, this);
}

PointerAway::~PointerAway() {
  disarm();
  if (display_) Tk_DeleteGenericHandler(on_event, this);
}

void PointerAway::start() {
  if (!display_) return;
  if (xwayland_ < 0) xwayland_ = is_xwayland(display_) ? 1 : 0;
  started_ = xwayland_ == 1;
}

void PointerAway::stop() {
  started_ = false;
  disarm();
}

void PointerAway::disarm() {
  if (timer_) Tcl_DeleteTimerHandler(timer_);
  timer_ = nullptr;
}

// Whether no X window lies at `x`, `y` on the screen: the point belongs to
// a Wayland surface, a bar or the compositor's decorations.
bool PointerAway::over_no_x_window(int x, int y) const {
  XErrorTrap trap(display_);
  int at_x = 0, at_y = 0;
  Window child = None;
  return XTranslateCoordinates(display_, root_, root_, x, y, &at_x, &at_y, &child) &&
         child == None;
}

int PointerAway::on_event(ClientData data, XEvent* event) {
  auto* away = static_cast<PointerAway*>(data);
  if (!away->started_ || (event->type != LeaveNotify && event->type != EnterNotify) ||
      event->xany.display != away->display_ ||
      !Tk_IdToWindow(away->display_, event->xcrossing.window))
    return 0;
  if (event->type == EnterNotify) {
    // Back on a window of ours.
    away->disarm();
    return 0;
  }
  // Gone to the root window (detail NotifyAncestor or NotifyVirtual), which
  // under XWayland lies wherever no X window does; or to a point where no X
  // window lies.
  const int detail = event->xcrossing.detail;
  if (detail == NotifyInferior) return 0;
  if (detail != NotifyAncestor && detail != NotifyVirtual &&
      !away->over_no_x_window(event->xcrossing.x_root, event->xcrossing.y_root))
    return 0;
  // It counts once the pointer has stayed away for a moment. XWayland
  // leaves its own view of the pointer where it last was, so the point is
  // the one this event names.
  away->disarm();
  away->timer_ = Tcl_CreateTimerHandler(STAY_AWAY_MS, on_stayed_away, away);
  return 0;
}

void PointerAway::on_stayed_away(ClientData data) {
  auto* away = static_cast<PointerAway*>(data);
  away->timer_ = nullptr;
  if (!away->started_) return;
  Tcl_Obj* word = Tcl_NewStringObj(away->command_.data(), static_cast<int>(away->command_.size()));
  Tcl_IncrRefCount(word);
  if (Tcl_EvalObjv(away->interp_, 1, &word, TCL_EVAL_GLOBAL) != TCL_OK)
    Tcl_BackgroundException(away->interp_, TCL_ERROR);
  Tcl_DecrRefCount(word);
}

}  // namespace brelquin::x11
