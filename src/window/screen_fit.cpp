// Fitting the window on a small screen. The packer squeezes the widgets
// packed last when the window gets less height than it asks for, and those
// are the status line and the footer: on a 1366x768 laptop with a panel
// they ended up 0-1 pixels high. So before the window is first mapped,
// the output pane, then the format list, give up lines until it fits.
//
// When: Tk maps a new toplevel from an idle handler that first runs every
// other pending idle handler, so that its geometry is settled before the
// window manager sees it. The fit is one of those handlers: it measures
// the geometry that is being worked out anyway and shrinks before the map,
// with no extra layout pass (withdrawing the window to measure it cost
// about 2 ms of start-up).
#include "tk/work_area.h"
#include "window/riri_vido.h"

#include <algorithm>

namespace brelquin {

namespace {

using tk::Obj;

// A title bar and frame borders, which the window manager adds around the
// window: Mint-Y's title bar with its borders takes about 35 pixels.
constexpr long DECORATIONS = 40;
// Without a published work area, a bottom panel as well: Cinnamon's default
// panel is 40 pixels high.
constexpr long PANEL = 40;

constexpr long MIN_WIDTH = 1000;
constexpr long MIN_HEIGHT = 420;
constexpr long PANE_MIN_LINES = 3;
constexpr long LIST_MIN_LINES = 4;

long number(const Obj& value) { return value.as_long().value_or(0); }

}  // namespace

RIRIV_IDO::ScreenSpace RIRIV_IDO::space_for_window() const {
  if (const std::optional<tk::ScreenArea> area = tk::published_work_area(tk_))
    return {area->width, area->height - DECORATIONS};
  return {number(tk_.call({"winfo", "screenwidth", "."})),
          number(tk_.call({"winfo", "screenheight", "."})) - PANEL - DECORATIONS};
}

void RIRIV_IDO::fit_to_screen() {
  const ScreenSpace space = space_for_window();
  tk_.call({"wm", "minsize", ".", Obj::number(std::clamp(space.width, 1L, MIN_WIDTH)),
            Obj::number(std::clamp(space.height, 1L, MIN_HEIGHT))});
  // The geometry the packer works out when idle.
  const auto requested_height = [&] {
    tk_.call({"update", "idletasks"});
    return number(tk_.call({"winfo", "reqheight", "."}));
  };
  struct Shrinkable {
    const char* widget;
    long min_lines;
  };
  for (const Shrinkable& part :
       {Shrinkable{widget::log_box, PANE_MIN_LINES}, Shrinkable{widget::fmt_list, LIST_MIN_LINES}}) {
    long lines = number(tk_.call({part.widget, "cget", "-height"}));
    while (lines > part.min_lines && requested_height() > space.height)
      tk_.call({part.widget, "configure", "-height", Obj::number(--lines)});
  }
}

void RIRIV_IDO::on_fit_idle(ClientData data) {
  auto* window = static_cast<RIRIV_IDO*>(data);
  window->fit_pending_ = false;
  window->run_reported(&RIRIV_IDO::fit_to_screen);
}

}  // namespace brelquin
