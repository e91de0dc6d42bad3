#include "x11/implicit_focus.h"

#include "x11/x_requests.h"

#include <algorithm>
#include <vector>

namespace brelquin::x11 {
namespace {

// The windows that take no implicit focus, one list per interpreter.
struct Refusals {
  struct Entry {
    Tk_Window window;
    Window wrapper;  // its parent on the server, None when unknown
  };
  std::vector<Entry> entries;
};

constexpr const char* KEY = "brelquin::implicit_focus_refusals";

// Whether `window` is the X window of one entry or that entry's wrapper.
bool refused(const Refusals& refusals, Display* display, Window window) {
  return std::any_of(refusals.entries.begin(), refusals.entries.end(), [&](const auto& entry) {
    return Tk_Display(entry.window) == display &&
           (Tk_WindowId(entry.window) == window || entry.wrapper == window);
  });
}

int on_event(ClientData data, XEvent* event) {
  auto* refusals = static_cast<Refusals*>(data);
  if (event->type == FocusIn && event->xfocus.detail == NotifyPointer &&
      refused(*refusals, event->xany.display, event->xany.window))
    return 1;
  if (event->type == EnterNotify && event->xcrossing.focus &&
      refused(*refusals, event->xany.display, event->xany.window))
    event->xcrossing.focus = False;
  return 0;
}

void on_structure(ClientData data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  auto* refusals = static_cast<Refusals*>(data);
  auto& entries = refusals->entries;
  // The window being destroyed is the one whose handler runs; Tk passes no
  // Tk_Window, so the entry is found by its X window.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const auto& entry) {
                                 return Tk_WindowId(entry.window) == event->xdestroywindow.window;
                               }),
                entries.end());
}

void forget(ClientData data, Tcl_Interp*) {
  Tk_DeleteGenericHandler(on_event, data);
  delete static_cast<Refusals*>(data);
}

}  // namespace

void refuse_implicit_focus(Tk_Window window) {
  if (!window) return;
  Tcl_Interp* interp = Tk_Interp(window);
  auto* refusals = static_cast<Refusals*>(Tcl_GetAssocData(interp, KEY, nullptr));
  if (!refusals) {
    refusals = new Refusals;
    Tcl_SetAssocData(interp, KEY, forget, refusals);
    Tk_CreateGenericHandler(on_event, refusals);
  }
  for (const auto& entry : refusals->entries)
    if (entry.window == window) return;
  // Tk makes a toplevel's wrapper when it first maps it.
  if (!Tk_IsMapped(window)) return;
  Window wrapper = parent_window(Tk_Display(window), Tk_WindowId(window));
  if (wrapper == RootWindowOfScreen(Tk_Screen(window))) wrapper = None;
  refusals->entries.push_back({window, wrapper});
  Tk_CreateEventHandler(window, StructureNotifyMask, on_structure, refusals);
}

}  // namespace brelquin::x11
