#include "tk/monitors.h"

#include "tk/x_requests.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <tk.h>

namespace brelquin::tk {

std::vector<Monitor> screen_monitors(const Interp& interp) {
  const Tk_Window main = Tk_MainWindow(interp.raw());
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

std::optional<Point> pointer_position(const Interp& interp) {
  const std::vector<Obj> where = interp.call({"winfo", "pointerxy", "."}).elements();
  if (where.size() != 2) return std::nullopt;
  const std::optional<long> x = where[0].as_long();
  const std::optional<long> y = where[1].as_long();
  // Tk answers -1 -1 when the pointer is on another screen.
  if (!x || !y || (*x == -1 && *y == -1)) return std::nullopt;
  return Point{*x, *y};
}

}  // namespace brelquin::tk
