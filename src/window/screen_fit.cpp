// Fitting the window to the desktop it opens on. The packer squeezes the
// widgets packed last when the window gets less height than it asks for,
// and those are the status line and the footer: on a 1366x768 laptop with a
// panel they ended up 0-1 pixels high. So before the window is first
// mapped, it is fitted to the space the desktop leaves it.
//
// When: Tk maps a new toplevel from an idle handler that first runs every
// other pending idle handler, so that its geometry is settled before the
// window manager sees it. The fit is one of those handlers: it measures
// the geometry that is being worked out anyway and changes it before the
// map, with one layout pass more only when the options row moves to two
// rows (withdrawing the window to measure it cost about 2 ms of start-up).
#include "tk/frame_extents.h"
#include "tk/monitors.h"
#include "tk/work_area.h"
#include "window/ririv_ido.h"

#include <algorithm>
#include <chrono>

namespace brelquin {

namespace {

using tk::Obj;

// How long a window manager that says it tells its frame may take to
// answer; they answer within milliseconds.
constexpr std::chrono::milliseconds FRAME_ANSWER_WAIT{200};

constexpr long MIN_WIDTH = 1000;
constexpr long MIN_HEIGHT = 420;

long number(const Obj& value) { return value.as_long().value_or(0); }

}  // namespace

WindowSpace RIRIV_IDO::space_for_window() const {
  // Asked first: the window manager works out its answer while the rest is
  // read.
  tk::FrameExtentsQuery frame(tk_);
  DesktopView desktop;
  desktop.screen = {0, 0, number(tk_.call({"winfo", "screenwidth", "."})),
                    number(tk_.call({"winfo", "screenheight", "."}))};
  desktop.work_area = tk::published_work_area(tk_);
  desktop.monitors = tk::screen_monitors(tk_);
  desktop.pointer = tk::pointer_position(tk_);
  desktop.frame = frame.extents(std::chrono::steady_clock::now() + FRAME_ANSWER_WAIT);
  return brelquin::space_for_window(desktop);
}

void RIRIV_IDO::fit_to_screen() {
  space_ = space_for_window();
  // The geometry the packer works out when idle.
  tk_.call({"update", "idletasks"});
  one_row_options_width_ = number(tk_.call({"winfo", "reqwidth", widget::options_row}));
  fit_options_row(space_.width);
  narrow_text_fields(space_.width);
  if (options_two_rows_) tk_.call({"update", "idletasks"});
  measure_line_heights();
  fit_height(space_.height);
}

void RIRIV_IDO::set_min_size(long fixed_height, const LineBlocks& blocks) {
  // The fewest lines of the pane and the list above the status line and
  // the footer: a window any lower would cut them.
  const long whole = height_with(FEWEST_LINES, fixed_height, blocks);
  const long width = std::clamp(space_.width, 1L, MIN_WIDTH);
  const long height = std::clamp(std::max(whole, MIN_HEIGHT), 1L, std::max(space_.height, 1L));
  const std::vector<Obj> now = tk_.call({"wm", "minsize", "."}).elements();
  if (now.size() == 2 && number(now[0]) == width && number(now[1]) == height) return;
  tk_.call({"wm", "minsize", ".", Obj::number(width), Obj::number(height)});
}

}  // namespace brelquin
