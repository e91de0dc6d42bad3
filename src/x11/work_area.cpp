#include "x11/work_area.h"

#include "x11/x_requests.h"

#include <X11/Xatom.h>

namespace brelquin::x11 {
namespace {

bool is_cardinals(const Property& property) {
  return property.type == XA_CARDINAL && property.format == 32;
}

}  // namespace

std::optional<ScreenArea> published_work_area(Tk_Window main) {
  if (!main) return std::nullopt;
  Display* display = Tk_Display(main);
  const Window root = RootWindow(display, Tk_ScreenNumber(main));
  // Whole properties, indexed here: a read past a property's end is an X
  // error, and both come from whoever last set them.
  const Property desktop = read_property(display, root, "_NET_CURRENT_DESKTOP");
  const Property areas = read_property(display, root, "_NET_WORKAREA");
  if (!is_cardinals(areas)) return std::nullopt;
  const unsigned long current = is_cardinals(desktop) && !desktop.items.empty()
                                    ? static_cast<unsigned long>(cardinal(desktop.items[0]))
                                    : 0;
  // Four values per desktop: x, y, width, height.
  if (current >= areas.items.size() / 4) return std::nullopt;
  const auto value = [&](unsigned long index) { return cardinal(areas.items[current * 4 + index]); };
  const ScreenArea area{value(0), value(1), value(2), value(3)};
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return area;
}

}  // namespace brelquin::x11
