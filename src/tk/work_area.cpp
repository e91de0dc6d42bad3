#include "tk/work_area.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <vector>

namespace brelquin::tk {
namespace {

// Up to `count` 32-bit CARDINALs of `property` on `window`, starting at
// `first`; empty when it is missing or of another type.
std::vector<long> cardinals(Display* display, Window window, const char* property, long first,
                            long count) {
  const Atom atom = XInternAtom(display, property, True);
  if (atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display, window, atom, first, count, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && data) {
    // Xlib hands 32-bit items back as longs.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

}  // namespace

std::optional<ScreenArea> published_work_area(const Interp& interp) {
  const Tk_Window main = Tk_MainWindow(interp.raw());
  if (!main) return std::nullopt;
  Display* display = Tk_Display(main);
  const Window root = RootWindow(display, Tk_ScreenNumber(main));
  // Four values per desktop: x, y, width, height.
  const std::vector<long> desktop = cardinals(display, root, "_NET_CURRENT_DESKTOP", 0, 1);
  const long first = desktop.empty() ? 0 : desktop[0] * 4;
  const std::vector<long> area = cardinals(display, root, "_NET_WORKAREA", first, 4);
  if (area.size() < 4 || area[2] <= 0 || area[3] <= 0) return std::nullopt;
  return ScreenArea{area[0], area[1], area[2], area[3]};
}

}  // namespace brelquin::tk
