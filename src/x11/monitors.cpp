#include "x11/monitors.h"

#include "x11/x_requests.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tk.h>

namespace brelquin::x11 {

std::vector<Monitor> screen_monitors(Tk_Window main) {
  if (!main) return {};
  Display* display = Tk_Display(main);
  std::vector<Monitor> monitors;
  XErrorTrap trap(display);
  // Asked first so that a server without RandR is no error; its answer is
  // kept by Xlib, so the monitors request needs no second look.
  int event_base = 0;
  int error_base = 0;
  if (!XRRQueryExtension(display, &event_base, &error_base)) return monitors;
  // Before RandR 1.5 the request fails (BadRequest, caught): no monitors.
  int count = 0;
  XRRMonitorInfo* info =
      XRRGetMonitors(display, RootWindow(display, Tk_ScreenNumber(main)), True, &count);
  if (!info) return monitors;
  for (int i = 0; i < count; ++i)
    if (info[i].width > 0 && info[i].height > 0)
      monitors.push_back({{info[i].x, info[i].y, info[i].width, info[i].height},
                          info[i].primary != 0});
  XRRFreeMonitors(info);
  return monitors;
}

std::optional<Point> pointer_position(Tk_Window main) {
  if (!main) return std::nullopt;
  Display* display = Tk_Display(main);
  XErrorTrap trap(display);
  Window root = None, child = None;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned mask = 0;
  // False when the pointer is on another screen.
  if (!XQueryPointer(display, RootWindow(display, Tk_ScreenNumber(main)), &root, &child, &root_x,
                     &root_y, &x, &y, &mask))
    return std::nullopt;
  return Point{root_x, root_y};
}

}  // namespace brelquin::x11
