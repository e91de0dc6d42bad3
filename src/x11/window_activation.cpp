#include "x11/window_activation.h"

#include "x11/x_requests.h"

namespace brelquin::x11 {
namespace {

// _NET_ACTIVE_WINDOW's source indication for pagers and window lists.
constexpr long SOURCE_PAGER = 2;

}  // namespace

void request_activation(Tk_Window main) {
  if (!main || Tk_WindowId(main) == None) return;
  Display* display = Tk_Display(main);
  // Tk's wrapper is the parent of the main window for good, inside a window
  // manager's frame too.
  const Window toplevel = parent_window(display, Tk_WindowId(main));
  if (toplevel == None) return;
  // No timestamp of a user event is ours to give: the click happened in
  // another program.
  send_to_window_manager(display, RootWindow(display, Tk_ScreenNumber(main)), toplevel,
                         "_NET_ACTIVE_WINDOW", {SOURCE_PAGER, CurrentTime, None, 0, 0});
}

}  // namespace brelquin::x11
